#include "ui/graphics/gl/GLSurface.h"

// GLEW first: it must come before any other OpenGL header.
#include <GL/glew.h>
//
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/win/X11Backend.h"

namespace Lumavane {

struct GLSurface::Egl {
    Display* x11 = nullptr;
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

// The process's display for window surfaces: a connection of its own (render threads draw through
// it while the UI thread's backend goes on with its own) and one EGL display on it, initialised
// once and kept. Terminating it with each surface unloaded and loaded the GL driver with every
// editor, and each load left the driver's exit handlers behind.
struct X11EglDisplay {
    Display* x11 = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
};

const X11EglDisplay& WindowDisplay()
{
    static const X11EglDisplay made = [] {
        X11EglDisplay display;
        const PFNEGLGETPLATFORMDISPLAYEXTPROC entry = PlatformDisplayEntry();
        if (entry == nullptr)
            return display;
        display.x11 = XOpenDisplay(nullptr);
        if (display.x11 == nullptr)
            return display;
        display.display = entry(EGL_PLATFORM_X11_KHR, display.x11, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (display.display == EGL_NO_DISPLAY || eglInitialize(display.display, &major, &minor) != EGL_TRUE) {
            display.display = EGL_NO_DISPLAY;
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

}  // namespace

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
}

std::unique_ptr<GLSurface> GLSurface::Create(Win::HWND window, int32_t width, int32_t height, GLOverlayChoice choice)
{
    if (choice == GLOverlayChoice::kOff)
        return nullptr;
    std::unique_ptr<GLSurface> made(new GLSurface());
    Egl& egl = *made->egl_;
    const Win::X11WindowId x11Window = Win::X11WindowOf(window);
    if (x11Window != 0) {
        const X11EglDisplay& shared = WindowDisplay();
        if (shared.display == EGL_NO_DISPLAY)
            return nullptr;
        egl.x11 = shared.x11;
        egl.display = shared.display;
        made->headless_ = false;
    } else {
        egl.display = HeadlessDisplay();
        if (egl.display == EGL_NO_DISPLAY)
            return nullptr;
    }
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
        return nullptr;
    std::optional<EGLint> visual;
    if (!made->headless_) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(egl.x11, x11Window, &attributes) == 0 || attributes.visual == nullptr)
            return nullptr;
        visual = static_cast<EGLint>(XVisualIDFromVisual(attributes.visual));
    }
    egl.config = ChooseConfig(egl.display, made->headless_ ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT, visual);
    if (egl.config == nullptr)
        return nullptr;
    const bool refuseSoftware = !made->headless_ && choice != GLOverlayChoice::kOn;
    if (refuseSoftware && IsSlowConfig(egl.display, egl.config))
        return nullptr;
    egl.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, nullptr);
    if (egl.context == EGL_NO_CONTEXT)
        return nullptr;
    if (made->headless_) {
        if (!made->CreatePbuffer(width, height))
            return nullptr;
    } else {
        egl.surface =
            eglCreateWindowSurface(egl.display, egl.config, static_cast<EGLNativeWindowType>(x11Window), nullptr);
        if (egl.surface == EGL_NO_SURFACE)
            return nullptr;
        made->width_ = width;
        made->height_ = height;
    }
    if (eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context) != EGL_TRUE)
        return nullptr;
    const bool loaded = glewContextInit() && GLEW_VERSION_2_0;
    if (const GLubyte* renderer = loaded ? glGetString(GL_RENDERER) : nullptr)
        made->renderer_ = reinterpret_cast<const char*>(renderer);
    if (refuseSoftware && IsSoftwareRenderer(made->renderer_)) {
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
    width_ = width;
    height_ = height;
    if (IsCurrent() && eglGetCurrentSurface(EGL_DRAW) == egl_->surface)
        return true;
    return eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context) == EGL_TRUE;
}

bool GLSurface::IsCurrent() const
{
    return eglGetCurrentContext() == egl_->context;
}

void GLSurface::SwapBuffers()
{
    if (!headless_) {
        eglSwapBuffers(egl_->display, egl_->surface);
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
