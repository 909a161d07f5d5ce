#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/win/Window.h"
#include "ui/graphics/LumavaneInterface.h"
#include "ui/graphics/gl/GLSurface.h"
#include "ui/graphics/gl/LumavaneImpl.h"

// The OpenGL overlay platform: a child window covering the host window, with
// its context, and the render thread that draws the background and the layers
// into it once per display refresh.
namespace Lumavane {

class PlatformImpl;

// The window, its context and the display's refresh rate; all empty when
// creation failed.
struct GLWindow {
    Win::HWND window = nullptr;
    Win::HWND deviceContextWindow = nullptr;
    std::unique_ptr<GLSurface> surface;
    float refreshRate = 0.0f;
    bool success = false;
};

// [ui-thread] Covers the parent with a child window of class
// "QxLumavaneWindow_%1" (the window procedure's address in decimal) and makes
// its context; the platform becomes the window's user data. All empty on any
// failure, with nothing left behind.
GLWindow CreateGLWindow(PlatformImpl* platform, Win::HWND parent);

// [ui-thread] The child window's procedure: its destruction stops the render
// thread and lets go of the context.
Win::LRESULT GLWindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);

// [ui-thread] The parent was resized: its overlay window takes the parent's size now, before the
// render thread has a picture of that size (other children ignore the message), though never more
// than the maximum (the frame's limits in pixels; 0 for none on that side) nor than its drawable
// may be.
void FollowParentSize(Win::HWND parent, int32_t maximumWidth = 0, int32_t maximumHeight = 0);

// [ui-thread] The OpenGL service over the parent window, its render thread
// "SmoothAnimation Render Thread" started; empty when OpenGL cannot start
// there. The pointer keeps the platform (context and thread) alive; the child
// window belongs to the parent.
std::shared_ptr<LumavaneInterface> CreateGLPlatform(Win::HWND parent, TimerFactory timerFactory);

// The refresh rate a display reports, as the overlay counts it: 60 when unknown
// or below 2.
float RefreshRateOf(std::optional<int32_t> reportedHz);

// [ui-thread] The headless drawable of a service that CreateGLPlatform made,
// which tests read the frames from; null for any other service or under a
// display.
const GLSurface* GetHeadlessSurface(const LumavaneInterface* service);

// The render thread's loop over a service and a delegate, on a thread of its
// own until stopped; the platform runs it over its window, tests over their own
// delegates.
class RenderLoop {
public:
    ~RenderLoop();
    // [ui-thread] Starts the thread; the drawing is made on it, before the first
    // frame.
    void Start(LumavaneImpl* service, LumavaneImpl::DrawingDelegate* delegate,
               std::function<std::unique_ptr<FrameDrawing>()> makeDrawing);
    // [ui-thread] Ends the loop after its current frame and waits for the thread.
    void Stop();
    bool IsRunning() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Lumavane
