#include "ui/graphics/gl/GLSurface.h"

// GLEW first: it must come before any other OpenGL header.
#include <GL/glew.h>
//
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/win/X11Backend.h"

namespace Lumavane {

struct GLSurface::Egl {
    Display* x11 = nullptr;
    // The X11 window of a window surface, watched on the shared connection (WatchedWindows).
    xcb_window_t window = 0;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

namespace {

PFNEGLGETPLATFORMDISPLAYEXTPROC PlatformDisplayEntry()
{
    return reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
}

// The process's headless display: Mesa's surfaceless platform, initialised once and kept, since
// EGL counts no references and every headless surface shares it.
EGLDisplay HeadlessDisplay()
{
    static const EGLDisplay display = [] {
        const PFNEGLGETPLATFORMDISPLAYEXTPROC entry = PlatformDisplayEntry();
        if (entry == nullptr)
            return EGL_NO_DISPLAY;
        EGLDisplay found = entry(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (found == EGL_NO_DISPLAY || eglInitialize(found, &major, &minor) != EGL_TRUE)
            return EGL_NO_DISPLAY;
        return found;
    }();
    return display;
}

// What the server said on the shared window connection about the windows that surfaces draw into.
// Nothing else reads that connection's events, so the surfaces read them here: unread, the errors
// of every frame drawn into a window that the server destroyed (its host destroyed the editor's
// parent) piled up in the connection, and the next Xlib call that read them handed them all to
// the process's error handler, which may be the host's. Read here, they reach no handler, and a
// surface whose window went makes no more requests on it.
class WatchedWindows {
public:
    // Never destroyed: the render thread of an editor left open at exit may still ask. In static
    // storage, so that nothing of it is left on the heap once no window is watched.
    static WatchedWindows& Of()
    {
        alignas(WatchedWindows) static unsigned char storage[sizeof(WatchedWindows)];
        static WatchedWindows* const watched = new (storage) WatchedWindows;
        return *watched;
    }

    // [any-thread] From now on the server's DestroyNotify, or an error about the window, marks it
    // gone.
    void Watch(Display* x11, xcb_window_t window)
    {
        xcb_connection_t* const connection = XGetXCBConnection(x11);
        const std::lock_guard<std::mutex> held(lock_);
        TakeEvents(connection);
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const xcb_void_cookie_t cookie = xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        windows_[window] = Watched{cookie.sequence, false};
        xcb_flush(connection);
    }

    // [any-thread] Whether the server destroyed the window since Watch.
    bool IsGone(Display* x11, xcb_window_t window)
    {
        const std::lock_guard<std::mutex> held(lock_);
        TakeEvents(XGetXCBConnection(x11));
        const auto found = windows_.find(window);
        return found != windows_.end() && found->second.gone;
    }

    // [any-thread] After the surface's last request: waits until the server has handled them all,
    // takes what it answered, and watches the window no more.
    void Forget(Display* x11, xcb_window_t window)
    {
        xcb_connection_t* const connection = XGetXCBConnection(x11);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        const std::lock_guard<std::mutex> held(lock_);
        TakeEvents(connection);
        windows_.erase(window);
    }

private:
    struct Watched {
        // The sequence number of the request that started the watch: a report with a lower one is
        // about an earlier window of the same id.
        uint32_t since = 0;
        bool gone = false;
    };

    // Every event and error the connection has read, without Xlib's queue or its error handler.
    void TakeEvents(xcb_connection_t* connection)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7F;
            xcb_window_t about = 0;
            if (type == 0) {
                const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
                if (error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE)
                    about = error->resource_id;
            } else if (type == XCB_DESTROY_NOTIFY) {
                about = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            }
            const auto found = windows_.find(about);
            if (about != 0 && found != windows_.end() &&
                static_cast<int32_t>(event->full_sequence - found->second.since) >= 0)
                found->second.gone = true;
            std::free(event);
        }
    }

    std::mutex lock_;
    std::map<xcb_window_t, Watched> windows_;
};

// What the server answers about the window, asked over XCB, so that Xlib never reads the connection
// (and never hands its errors to the process's handler); null when the window cannot be asked
// about.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply, typename Cookie>
std::unique_ptr<Reply, FreeReply> Answer(xcb_connection_t* connection, Cookie cookie,
                                         Reply* (*take)(xcb_connection_t*, Cookie, xcb_generic_error_t**))
{
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<Reply, FreeReply> reply(take(connection, cookie, &error));
    std::free(error);
    return reply;
}

// The window's visual.
std::optional<EGLint> VisualOf(Display* x11, xcb_window_t window)
{
    xcb_connection_t* const connection = XGetXCBConnection(x11);
    const auto reply =
        Answer(connection, xcb_get_window_attributes(connection, window), &xcb_get_window_attributes_reply);
    if (reply == nullptr)
        return std::nullopt;
    return static_cast<EGLint>(reply->visual);
}

// The window's size as the server has it now.
std::optional<std::pair<int32_t, int32_t>> SizeOf(Display* x11, xcb_window_t window)
{
    xcb_connection_t* const connection = XGetXCBConnection(x11);
    const auto reply = Answer(connection, xcb_get_geometry(connection, window), &xcb_get_geometry_reply);
    if (reply == nullptr)
        return std::nullopt;
    return std::make_pair(int32_t{reply->width}, int32_t{reply->height});
}

// The process's display for window surfaces: a connection of its own (render threads draw through
// it while the UI thread's backend goes on with its own) and one EGL display on it, initialised
// once and kept. Terminating it with each surface unloaded and loaded the GL driver with every
// editor, and each load left the driver's exit handlers behind.
struct X11EglDisplay {
    Display* x11 = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
};

std::atomic<bool> g_windowDisplayStarted{false};

const X11EglDisplay& WindowDisplay()
{
    static const X11EglDisplay made = [] {
        g_windowDisplayStarted.store(true);
        X11EglDisplay display;
        const PFNEGLGETPLATFORMDISPLAYEXTPROC entry = PlatformDisplayEntry();
        if (entry == nullptr)
            return display;
        display.x11 = XOpenDisplay(nullptr);
        if (display.x11 == nullptr)
            return display;
        Win::MarkOwnX11Connection(display.x11, true);
        display.display = entry(EGL_PLATFORM_X11_KHR, display.x11, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (display.display == EGL_NO_DISPLAY || eglInitialize(display.display, &major, &minor) != EGL_TRUE) {
            display.display = EGL_NO_DISPLAY;
            Win::MarkOwnX11Connection(display.x11, false);
            XCloseDisplay(display.x11);
            display.x11 = nullptr;
        }
        return display;
    }();
    return made;
}

// The pixel format the overlay asks for: 8 bits a colour channel and 16 depth bits, with alpha
// for a pbuffer. A window surface must match the window's own visual, which an X server of 24 bits
// gives without alpha: a config of that visual, when `visual` is set.
EGLConfig ChooseConfig(EGLDisplay display, EGLint surfaceType, std::optional<EGLint> visual)
{
    // clang-format off
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, visual ? 0 : 8,
        EGL_DEPTH_SIZE, 16, EGL_NONE};
    // clang-format on
    EGLConfig configs[64];
    EGLint count = 0;
    if (eglChooseConfig(display, attributes, configs, 64, &count) != EGL_TRUE || count < 1)
        return nullptr;
    if (!visual)
        return configs[0];
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &id) == EGL_TRUE && id == *visual)
            return configs[i];
    }
    return nullptr;
}

// A config that EGL itself calls slow is not accelerated (Mesa marks its software configs so on
// some platforms).
bool IsSlowConfig(EGLDisplay display, EGLConfig config)
{
    EGLint caveat = EGL_NONE;
    return eglGetConfigAttrib(display, config, EGL_CONFIG_CAVEAT, &caveat) == EGL_TRUE && caveat == EGL_SLOW_CONFIG;
}

// Whether the space-separated list names the extension, as a whole word.
bool HasExtension(std::string_view list, std::string_view name)
{
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(' ', start), list.size());
        if (list.substr(start, end - start) == name)
            return true;
        start = end + 1;
    }
    return false;
}

bool EnumeratesDevices(std::string_view clientExtensions)
{
    // EGL_EXT_device_base is the older name of the two together.
    return HasExtension(clientExtensions, "EGL_EXT_device_base") ||
           (HasExtension(clientExtensions, "EGL_EXT_device_enumeration") &&
            HasExtension(clientExtensions, "EGL_EXT_device_query"));
}

std::atomic<GLAutomaticRefusal> g_automaticRefusal{GLAutomaticRefusal::kNone};

void RememberRefusal(GLAutomaticRefusal refusal)
{
    GLAutomaticRefusal none = GLAutomaticRefusal::kNone;
    g_automaticRefusal.compare_exchange_strong(none, refusal);
}

// [ui-thread] Whether the automatic choice may make a window surface: not after a refusal, nor
// when the devices say that only a software rasteriser could draw. The devices are asked once:
// what a process's EGL lists does not change while it runs.
bool AutomaticMayTry()
{
    if (g_automaticRefusal.load() != GLAutomaticRefusal::kNone)
        return false;
    static const bool devices = MayHaveAcceleratedDevice(QueryGLDevices());
    if (!devices)
        RememberRefusal(GLAutomaticRefusal::kNoAcceleratedDevice);
    return devices;
}

}  // namespace

bool MayHaveAcceleratedDevice(const GLDeviceReport& report)
{
    if (!EnumeratesDevices(report.clientExtensions) || !report.deviceExtensions || report.deviceExtensions->empty())
        return true;
    // Mesa's software device also claims other device extensions (a render node it does not
    // have): its own marks it, whatever else it lists.
    return std::any_of(report.deviceExtensions->begin(), report.deviceExtensions->end(),
                       [](const std::string& extensions) { return !HasExtension(extensions, "EGL_MESA_device_software"); });
}

GLDeviceReport QueryGLDevices()
{
    GLDeviceReport report;
    // On no display: the client extensions, which need no initialised display.
    if (const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS))
        report.clientExtensions = client;
    if (!EnumeratesDevices(report.clientExtensions))
        return report;
    const auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    const auto queryString =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (queryDevices == nullptr || queryString == nullptr)
        return report;
    EGLint count = 0;
    if (queryDevices(0, nullptr, &count) != EGL_TRUE || count < 0)
        return report;
    std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
    if (count > 0 && queryDevices(count, devices.data(), &count) != EGL_TRUE)
        return report;
    devices.resize(static_cast<size_t>(std::max<EGLint>(count, 0)));
    std::vector<std::string> extensions;
    for (const EGLDeviceEXT device : devices) {
        const char* text = queryString(device, EGL_EXTENSIONS);
        extensions.emplace_back(text != nullptr ? text : "");
    }
    report.deviceExtensions = std::move(extensions);
    return report;
}

GLAutomaticRefusal AutomaticRefusal()
{
    return g_automaticRefusal.load();
}

bool WindowDisplayStarted()
{
    return g_windowDisplayStarted.load();
}

GLOverlayChoice GLOverlayChoiceOf(const char* value)
{
    if (value == nullptr)
        return GLOverlayChoice::kAutomatic;
    std::string text(value);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "on")
        return GLOverlayChoice::kOn;
    if (text == "off")
        return GLOverlayChoice::kOff;
    return GLOverlayChoice::kAutomatic;
}

GLOverlayChoice GLOverlayChoiceFromEnvironment()
{
    return GLOverlayChoiceOf(std::getenv("QX_GL_OVERLAY"));
}

bool IsSoftwareRenderer(std::string_view renderer)
{
    std::string lower(renderer);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Mesa's rasterisers on the CPU: llvmpipe, softpipe and the classic swrast, which calls
    // itself "Software Rasterizer".
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (lower.find(name) != std::string::npos)
            return true;
    }
    return false;
}

bool glewContextInit()
{
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    return result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY;
}

GLSurface::GLSurface() : egl_(std::make_unique<Egl>())
{
}

GLSurface::~GLSurface()
{
    if (egl_->display != EGL_NO_DISPLAY) {
        if (eglGetCurrentContext() == egl_->context)
            eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (egl_->surface != EGL_NO_SURFACE)
            eglDestroySurface(egl_->display, egl_->surface);
        if (egl_->context != EGL_NO_CONTEXT)
            eglDestroyContext(egl_->display, egl_->context);
        // Both displays are the process's and stay; what this thread holds of EGL goes, unless
        // another surface is current on it.
        if (eglGetCurrentContext() == EGL_NO_CONTEXT)
            eglReleaseThread();
    }
    if (egl_->window != 0)
        WatchedWindows::Of().Forget(egl_->x11, egl_->window);
}

bool GLSurface::WindowGone() const
{
    // A connection that broke (the server went away) reaches no window any more: a swap over it
    // would never end.
    return !headless_ && (xcb_connection_has_error(XGetXCBConnection(egl_->x11)) != 0 ||
                          WatchedWindows::Of().IsGone(egl_->x11, egl_->window));
}

bool GLSurface::MakeCurrentWithoutWindow()
{
    // Surfaceless (EGL_KHR_surfaceless_context): the context and its names stay for the loop to
    // let go, and drawing reaches no window.
    return eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context) == EGL_TRUE;
}

std::unique_ptr<GLSurface> GLSurface::Create(Win::HWND window, int32_t width, int32_t height, GLOverlayChoice choice)
{
    if (choice == GLOverlayChoice::kOff)
        return nullptr;
    std::unique_ptr<GLSurface> made(new GLSurface());
    Egl& egl = *made->egl_;
    const Win::X11WindowId x11Window = Win::X11WindowOf(window);
    if (x11Window != 0) {
        // Decided before the window system's display is initialised: that loads the driver.
        if (choice == GLOverlayChoice::kAutomatic && !AutomaticMayTry())
            return nullptr;
        const X11EglDisplay& shared = WindowDisplay();
        if (shared.display == EGL_NO_DISPLAY)
            return nullptr;
        egl.x11 = shared.x11;
        egl.display = shared.display;
        made->headless_ = false;
        egl.window = static_cast<xcb_window_t>(x11Window);
        // The window was made on the backend's connection, and the server may read this one's
        // requests first: a round trip there, so that the server knows the window before this
        // connection names it. Named too early, it answers that no such window exists, and the
        // watch takes the new window for gone: the overlay showed black from its first frame.
        Win::SyncX11Display();
        WatchedWindows::Of().Watch(egl.x11, egl.window);
    } else {
        egl.display = HeadlessDisplay();
        if (egl.display == EGL_NO_DISPLAY)
            return nullptr;
    }
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
        return nullptr;
    std::optional<EGLint> visual;
    if (!made->headless_) {
        visual = VisualOf(egl.x11, egl.window);
        if (!visual)
            return nullptr;
    }
    egl.config = ChooseConfig(egl.display, made->headless_ ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT, visual);
    if (egl.config == nullptr)
        return nullptr;
    const bool refuseSoftware = !made->headless_ && choice != GLOverlayChoice::kOn;
    if (refuseSoftware && IsSlowConfig(egl.display, egl.config)) {
        RememberRefusal(GLAutomaticRefusal::kSoftwareRenderer);
        return nullptr;
    }
    egl.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, nullptr);
    if (egl.context == EGL_NO_CONTEXT)
        return nullptr;
    if (made->headless_) {
        if (!made->CreatePbuffer(width, height))
            return nullptr;
    } else {
        made->width_ = width;
        made->height_ = height;
        // The driver fetches the drawable as the surface is made and made current below.
        made->AskDisplayedSize(true);
        egl.surface =
            eglCreateWindowSurface(egl.display, egl.config, static_cast<EGLNativeWindowType>(x11Window), nullptr);
        if (egl.surface == EGL_NO_SURFACE)
            return nullptr;
    }
    if (eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context) != EGL_TRUE)
        return nullptr;
    const bool loaded = glewContextInit() && GLEW_VERSION_2_0;
    if (const GLubyte* renderer = loaded ? glGetString(GL_RENDERER) : nullptr)
        made->renderer_ = reinterpret_cast<const char*>(renderer);
    if (loaded) {
        GLint dims[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        if (dims[0] > 0 && dims[1] > 0)
            made->maximumSize_ = {std::min<int32_t>(dims[0], kMaximumSide), std::min<int32_t>(dims[1], kMaximumSide)};
    }
    if (refuseSoftware && IsSoftwareRenderer(made->renderer_)) {
        RememberRefusal(GLAutomaticRefusal::kSoftwareRenderer);
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        return nullptr;
    }
    // A pbuffer accepts the interval and still never waits: only a window surface has a display.
    made->verticalSync_ = loaded && !made->headless_ && eglSwapInterval(egl.display, 1) == EGL_TRUE;
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!loaded)
        return nullptr;
    return made;
}

bool GLSurface::CreatePbuffer(int32_t width, int32_t height)
{
    if (egl_->surface != EGL_NO_SURFACE)
        eglDestroySurface(egl_->display, egl_->surface);
    const EGLint attributes[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE};
    egl_->surface = eglCreatePbufferSurface(egl_->display, egl_->config, attributes);
    width_ = width;
    height_ = height;
    return egl_->surface != EGL_NO_SURFACE;
}

bool GLSurface::MakeCurrent(int32_t width, int32_t height)
{
    eglBindAPI(EGL_OPENGL_API);
    if (headless_ && (width != width_ || height != height_)) {
        if (IsCurrent())
            eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (!CreatePbuffer(width, height))
            return false;
    }
    if (WindowGone())
        return MakeCurrentWithoutWindow();
    if (IsCurrent() && eglGetCurrentSurface(EGL_DRAW) == egl_->surface)
        return true;
    if (!headless_)
        AskDisplayedSize(std::exchange(fetchDue_, false));
    return eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context) == EGL_TRUE;
}

void GLSurface::AskDisplayedSize(bool fetched)
{
    // Asked before the driver fetches the drawable, on its connection: the server answers in
    // order, so what the driver fetches is never older than this.
    const std::optional<std::pair<int32_t, int32_t>> shown = SizeOf(egl_->x11, egl_->window);
    if (!shown)
        return;
    displayed_ = *shown;
    if (fetched)
        std::tie(width_, height_) = *shown;
}

bool GLSurface::IsCurrent() const
{
    return eglGetCurrentContext() == egl_->context;
}

void GLSurface::SwapBuffers()
{
    if (!headless_) {
        if (!WindowGone())
            eglSwapBuffers(egl_->display, egl_->surface);
        fetchDue_ = true;
        return;
    }
    const int32_t width = width_ > 0 ? width_ : 1;
    const int32_t height = height_ > 0 ? height_ : 1;
    std::vector<uint32_t> bottomUp(static_cast<size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    {
        const std::lock_guard<std::mutex> held(imageLock_);
        image_.width = width;
        image_.height = height;
        image_.pixels.resize(bottomUp.size());
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(&image_.pixels[static_cast<size_t>(row) * width],
                        &bottomUp[static_cast<size_t>(height - 1 - row) * width], sizeof(uint32_t) * width);
        ++image_.frames;
        ++image_.seen;
    }
    swapped_.notify_all();
}

void GLSurface::KeepFrame()
{
    if (!headless_)
        return;
    {
        const std::lock_guard<std::mutex> held(imageLock_);
        ++image_.seen;
    }
    swapped_.notify_all();
}

void GLSurface::ReleaseCurrent()
{
    eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

GLFrameImage GLSurface::CopyImage() const
{
    const std::lock_guard<std::mutex> held(imageLock_);
    return image_;
}

bool GLSurface::WaitForFrames(uint64_t frames, uint32_t timeoutMs) const
{
    std::unique_lock<std::mutex> held(imageLock_);
    return swapped_.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] { return image_.seen >= frames; });
}

}  // namespace Lumavane
