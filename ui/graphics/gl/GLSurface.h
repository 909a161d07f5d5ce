#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/Window.h"

// The OpenGL context and its drawable, over EGL and Mesa, where the target platform has its pixel
// formats, rendering contexts and buffer swaps. A window that the X11 backend mirrors gets an EGL
// window surface on its X11 window, with vertical synchronisation when the driver gives it.
// Headless, the frames go into a pbuffer, and every swap copies its pixels into an image that
// tests read back; a pbuffer never waits for a display, so it has no vertical synchronisation.
namespace Lumavane {

// What a swap left in a headless surface: top-down 0xAARRGGBB rows, `width` pixels each.
struct GLFrameImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    // Swaps so far.
    uint64_t frames = 0;
    // Frames finished so far: swapped, or kept because they would have shown the same picture.
    uint64_t seen = 0;

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Whether the overlay starts, as the environment variable QX_GL_OVERLAY says: "on" on any
// renderer, a software one too (tests on machines without a GPU); "off" never; anything else
// (unset) on an accelerated renderer only, since a software rasteriser costs more than the
// software path it would replace.
enum class GLOverlayChoice { kAutomatic, kOn, kOff };
GLOverlayChoice GLOverlayChoiceOf(const char* value);
// [any-thread] QX_GL_OVERLAY's choice, read at each call.
GLOverlayChoice GLOverlayChoiceFromEnvironment();
// Whether the GL_RENDERER text names one of Mesa's software rasterisers.
bool IsSoftwareRenderer(std::string_view renderer);

// What EGL says about the machine's devices before any display is initialised, that is before a
// driver is loaded: its client extensions, and the extension string of each device it enumerates
// (none when it cannot enumerate them, or the query failed).
struct GLDeviceReport {
    std::string clientExtensions;
    std::optional<std::vector<std::string>> deviceExtensions;
};
// Whether the automatic choice may try the window system's OpenGL at all: false only when EGL
// enumerates its devices and every one is Mesa's software device (EGL_MESA_device_software), so
// that initialising a display could only load a software rasteriser (with LLVM and its threads,
// which stay loaded for the process's lifetime, since a GL driver cannot be unloaded safely).
// Any device of another kind (a DRM render node, a vendor's own) may be accelerated; EGL without
// device enumeration, or one that lists no device, cannot tell: both try, and the renderer decides.
bool MayHaveAcceleratedDevice(const GLDeviceReport& report);
// [any-thread] What this process's EGL reports. Loads the EGL library and its vendors' front ends,
// never a driver.
GLDeviceReport QueryGLDevices();

// Why the automatic choice refused window surfaces in this process; remembered, so that later
// editors refuse at once instead of making a context each (the driver, once loaded, stays).
enum class GLAutomaticRefusal { kNone, kNoAcceleratedDevice, kSoftwareRenderer };
// [any-thread]
GLAutomaticRefusal AutomaticRefusal();
// [any-thread] Whether the process initialised EGL for window surfaces (and so loaded its driver).
bool WindowDisplayStarted();

class GLSurface {
public:
    // [ui-thread] A context of OpenGL 2.0 or later with its drawable, for the window at that size,
    // made current on the calling thread once to start the extension loader and left not current;
    // null when any step fails (no EGL display, no config, no context, OpenGL below 2.0). A window
    // surface is refused on a config that EGL marks slow or a software renderer, unless the
    // choice is kOn; with kAutomatic, before any display is initialised when EGL lists no device
    // that may be accelerated, and at once for the rest of the process after either refusal
    // (AutomaticRefusal). A headless one (tests' read-back, benchmarks) takes any renderer.
    static std::unique_ptr<GLSurface> Create(Win::HWND window, int32_t width, int32_t height,
                                             GLOverlayChoice choice = GLOverlayChoiceFromEnvironment());
    ~GLSurface();
    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;

    // [any-thread, one at a time] Current on the calling thread; a headless drawable is made anew
    // first when the size differs from its own. False when that fails. Once the server destroyed
    // the window, the context is made current without it, and swaps show nothing: no request
    // names the window any more.
    bool MakeCurrent(int32_t width, int32_t height);
    // [the thread it is current on] The size the frame draws at: a pbuffer's own; a window's
    // drawable's. The driver fetches a window's drawable only when it is made current after a swap
    // (Mesa's software path, and a frame that is kept swaps nothing): its size is the one the X
    // server had for the window then, asked on the driver's connection just before.
    std::pair<int32_t, int32_t> DrawableSize() const { return {width_, height_}; }
    // [the thread it is current on] Whether the X server had another size for the window when the
    // context was last made current than the drawable has: only a swap makes the driver fetch
    // the drawable again. The window system's size may be newer still; the server follows it.
    bool DrawableTrails() const { return !headless_ && displayed_ != DrawableSize(); }
    // [the thread it is current on] Whether it is the calling thread's context.
    bool IsCurrent() const;
    // [the thread it is current on] Shows the frame; headless, copies it into the image.
    void SwapBuffers();
    // [the thread it is current on] The frame was not drawn, since it would show what the last
    // swap shows: nothing is swapped, but it counts as finished for WaitForFrames.
    void KeepFrame();
    // [the thread it is current on] Not current any more.
    void ReleaseCurrent();
    // Whether a swap waits for the display's vertical blank (swap interval 1 was accepted on a
    // window surface).
    bool HasVerticalSync() const { return verticalSync_; }
    bool IsHeadless() const { return headless_; }
    // The context's GL_RENDERER text.
    const std::string& Renderer() const { return renderer_; }
    // Beyond this no drawable is asked for: the driver's largest viewport, and never more than
    // kMaximumSide (a software rasteriser that claims more fails on a window that size).
    static constexpr int32_t kMaximumSide = 8192;
    std::pair<int32_t, int32_t> MaximumSize() const { return maximumSize_; }
    // [any-thread] Whether the X server destroyed the window (with its host's parent, say), as it
    // told the overlay's own connection; false headless.
    bool WindowGone() const;

    // [any-thread] A copy of the last frame swapped (headless); empty before the first.
    GLFrameImage CopyImage() const;
    // [any-thread] Waits until `frames` frames have been finished (GLFrameImage::seen), at most
    // `timeoutMs`; false when the time ran out. For tests, which otherwise could only guess when the render thread has drawn.
    bool WaitForFrames(uint64_t frames, uint32_t timeoutMs) const;

private:
    struct Egl;
    GLSurface();
    bool CreatePbuffer(int32_t width, int32_t height);
    bool MakeCurrentWithoutWindow();
    // Asks the X server the window's size; `fetched`: the driver fetches the drawable next.
    void AskDisplayedSize(bool fetched);

    std::unique_ptr<Egl> egl_;
    bool headless_ = true;
    bool verticalSync_ = false;
    std::string renderer_;
    std::pair<int32_t, int32_t> maximumSize_{kMaximumSide, kMaximumSide};
    int32_t width_ = 0;
    int32_t height_ = 0;
    // A window's: its size on the X server at the last MakeCurrent, and whether the driver
    // fetches the drawable at the next (a swap was made since).
    std::pair<int32_t, int32_t> displayed_{0, 0};
    bool fetchDue_ = false;

    mutable std::mutex imageLock_;
    mutable std::condition_variable swapped_;
    GLFrameImage image_;
};

// [the thread a context is current on] What glewContextInit does: loads the entry points of the
// current context. Debian's GLEW is built for GLX, so its glewInit loads them and then fails on
// the missing GLX display: that one answer counts as success here.
bool glewContextInit();

}  // namespace Lumavane
