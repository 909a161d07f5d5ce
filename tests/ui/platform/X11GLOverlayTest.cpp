#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/graphics/GLTestPixels.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/graphics/gl/GLPlatform.h"
#include "ui/graphics/gl/GLSurface.h"

// Under an X server: the OpenGL overlay's child window is an X11 child of the host's window, and
// its window surface shows what the render thread draws.
namespace {

// Real OpenGL on the X server, which the thread sanitizer does not run.
class X11GLOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "real OpenGL is not run under the thread sanitizer";
#endif
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
    }
};

TEST_F(X11GLOverlayTest, ChildWindowShowsTheBackground)
{
    TestSupport::X11Parent x11;
    ASSERT_TRUE(x11.Open(200, 100));
    const Win::HWND parent = x11.Handle();
    const X11Client::WindowId parentX = x11.Id();
    // Forced on: Xvfb's OpenGL is Mesa's software rasteriser, which the overlay refuses by itself.
    const TestSupport::ScopedEnvironment on("QX_GL_OVERLAY", std::string("on"));
    std::shared_ptr<Lumavane::LumavaneInterface> service =
        Lumavane::CreateGLPlatform(parent, [](std::function<void()>, float) { return boost::any(0); });
    ASSERT_NE(service, nullptr) << "no OpenGL 2.0 through EGL on this X server";
    service->UpdateBackground(TestSupport::FilledPixels(200, 100, 0xFFFF0000u));
    // The render thread draws at the display's rate; the server shows the frame once it swapped.
    uint32_t shown = 0;
    for (int i = 0; i < 500 && shown != 0xFF0000u; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Win::PumpMessages();
        shown = X11Client::PixelAt(parentX, 50, 50);
    }
    EXPECT_EQ(shown, 0xFF0000u);
    service.reset();
}

// A window surface on a renderer that draws on the CPU costs more than the software path: it is
// refused unless forced on, and never made when turned off; the platform over the window follows
// the variable the same way, so that the host window falls back to its software service.
TEST_F(X11GLOverlayTest, ASoftwareRendererIsRefusedUnlessTheOverlayIsForcedOn)
{
    TestSupport::X11Parent x11;
    ASSERT_TRUE(x11.Open(200, 100));
    const std::unique_ptr<Lumavane::GLSurface> forced =
        Lumavane::GLSurface::Create(x11.Handle(), 200, 100, Lumavane::GLOverlayChoice::kOn);
    ASSERT_NE(forced, nullptr) << "no OpenGL 2.0 through EGL on this X server";
    const bool software = Lumavane::IsSoftwareRenderer(forced->Renderer());
    SCOPED_TRACE(forced->Renderer());
    EXPECT_EQ(Lumavane::GLSurface::Create(x11.Handle(), 200, 100, Lumavane::GLOverlayChoice::kAutomatic) != nullptr,
              !software);
    EXPECT_EQ(Lumavane::GLSurface::Create(x11.Handle(), 200, 100, Lumavane::GLOverlayChoice::kOff), nullptr);

    struct Case {
        std::optional<std::string> variable;
        bool starts;
    };
    const Case cases[] = {{std::nullopt, !software}, {std::string("on"), true}, {std::string("off"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable.value_or("(unset)"));
        const TestSupport::ScopedEnvironment variable("QX_GL_OVERLAY", c.variable);
        std::shared_ptr<Lumavane::LumavaneInterface> service =
            Lumavane::CreateGLPlatform(x11.Handle(), [](std::function<void()>, float) { return boost::any(0); });
        EXPECT_EQ(service != nullptr, c.starts);
        TestSupport::SettleX11();
        EXPECT_EQ(X11Client::Children(x11.Id()).size(), c.starts ? 1u : 0u) << "a refused overlay leaves no window";
        service.reset();
        // The overlay's window belongs to its parent until the parent goes.
        Win::EnumDirectChildWindows(x11.Handle(), [](Win::HWND child) {
            Win::DestroyWindow(child);
            return true;
        });
        TestSupport::SettleX11();
    }
}

// The overlay's surface draws over a connection of its own, while its window is made on the
// backend's, and the server may read the surface's first requests before the window's making.
// Here the server holds the backend's connection (it awaits a counter of the test's own) while
// the window is made, and lets it go half a second after the surface began: the surface must
// still find its window. Before, the surface named a window the server did not know yet, took it
// for destroyed, and an editor's overlay stayed black for as long as it was open.
TEST_F(X11GLOverlayTest, ASurfaceFindsAWindowThatTheServerHasNotMadeYet)
{
    TestSupport::X11Parent x11;
    ASSERT_TRUE(x11.Open(400, 300));
    ASSERT_TRUE(Win::EnsureWindowClass("QxTestOverlayChild", &Win::DefWindowProcW));
    Display* const releaser = XOpenDisplay(nullptr);
    ASSERT_NE(releaser, nullptr);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(XSyncQueryExtension(releaser, &eventBase, &errorBase) && XSyncInitialize(releaser, &major, &minor))
        << "the X server's SYNC extension";
    XSyncValue zero;
    XSyncIntToValue(&zero, 0);
    const XSyncCounter counter = XSyncCreateCounter(releaser, zero);
    XSync(releaser, False);
    ASSERT_TRUE(Win::WithX11Display([&](void* display) {
        XSyncWaitCondition condition{};
        condition.trigger.counter = counter;
        condition.trigger.value_type = XSyncAbsolute;
        XSyncIntToValue(&condition.trigger.wait_value, 1);
        condition.trigger.test_type = XSyncPositiveComparison;
        XSyncIntToValue(&condition.event_threshold, 0);
        XSyncAwait(static_cast<Display*>(display), &condition, 1);
        XFlush(static_cast<Display*>(display));
    }));
    const Win::HWND child = Win::CreateWindowExW(0, "QxTestOverlayChild", u"", Win::WS_CHILD | Win::WS_VISIBLE, 0, 0,
                                                 400, 300, x11.Handle(), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // Released at once should the surface come back before: it could not have found the window.
    std::mutex lock;
    std::condition_variable ended;
    bool made = false;
    std::thread release([&] {
        {
            std::unique_lock<std::mutex> held(lock);
            ended.wait_for(held, std::chrono::milliseconds(500), [&] { return made; });
        }
        XSyncValue one;
        XSyncIntToValue(&one, 1);
        XSyncSetCounter(releaser, counter, one);
        XSync(releaser, False);
    });
    std::unique_ptr<Lumavane::GLSurface> surface =
        Lumavane::GLSurface::Create(child, 400, 300, Lumavane::GLOverlayChoice::kOn);
    {
        const std::lock_guard<std::mutex> held(lock);
        made = true;
    }
    ended.notify_all();
    release.join();
    TestSupport::SettleX11();
    ASSERT_NE(surface, nullptr) << "the surface found no window";
    EXPECT_FALSE(surface->WindowGone()) << "the surface took its new window for destroyed";
    surface.reset();
    Win::DestroyWindow(child);
    XSyncDestroyCounter(releaser, counter);
    XCloseDisplay(releaser);
    TestSupport::SettleX11();
}

// [child process] The automatic choice over this server, in a process that has not touched the
// window system's OpenGL yet. Exits with 0 when it held, with 1 when it did not (said on stderr),
// with 2 when the server has no OpenGL 2.0 through EGL at all.
[[noreturn]] void ChooseAutomaticallyInAFreshProcess()
{
    bool held = true;
    const auto expect = [&held](bool condition, const char* what) {
        if (!condition) {
            std::fprintf(stderr, "did not hold: %s\n", what);
            held = false;
        }
    };
    TestSupport::X11Parent x11;
    if (!x11.Open(200, 100))
        std::_Exit(2);
    const auto timers = [](std::function<void()>, float) { return boost::any(0); };
    const bool devices = Lumavane::MayHaveAcceleratedDevice(Lumavane::QueryGLDevices());
    bool started = false;
    {
        const TestSupport::ScopedEnvironment unset("QX_GL_OVERLAY", std::nullopt);
        std::shared_ptr<Lumavane::LumavaneInterface> service = Lumavane::CreateGLPlatform(x11.Handle(), timers);
        started = service != nullptr;
        if (started) {
            // An accelerated renderer on this server: nothing was refused.
            expect(devices, "an overlay started although no device may be accelerated");
            expect(Lumavane::AutomaticRefusal() == Lumavane::GLAutomaticRefusal::kNone, "no refusal remembered");
        } else if (devices) {
            expect(Lumavane::AutomaticRefusal() == Lumavane::GLAutomaticRefusal::kSoftwareRenderer,
                   "the renderer's refusal is remembered");
        } else {
            expect(Lumavane::AutomaticRefusal() == Lumavane::GLAutomaticRefusal::kNoAcceleratedDevice,
                   "the devices' refusal is remembered");
            expect(!Lumavane::WindowDisplayStarted(), "no display was initialised, so no driver loaded");
        }
        service.reset();
        // A later editor of the process decides as the first did, without another try.
        const bool startedBefore = Lumavane::WindowDisplayStarted();
        service = Lumavane::CreateGLPlatform(x11.Handle(), timers);
        expect((service != nullptr) == started, "a later editor decides as the first");
        expect(Lumavane::WindowDisplayStarted() == startedBefore, "a later refusal initialises nothing");
    }
    // Forced on, the overlay starts on any renderer, a refused one too; the automatic choice
    // stays as it was once a forced overlay has loaded the driver.
    const std::unique_ptr<Lumavane::GLSurface> forced =
        Lumavane::GLSurface::Create(x11.Handle(), 200, 100, Lumavane::GLOverlayChoice::kOn);
    if (forced == nullptr)
        std::_Exit(2);
    expect(Lumavane::WindowDisplayStarted(), "the forced overlay initialised the display");
    expect((Lumavane::GLSurface::Create(x11.Handle(), 200, 100, Lumavane::GLOverlayChoice::kAutomatic) != nullptr) ==
               started,
           "the automatic choice after a forced overlay");
    std::_Exit(held ? 0 : 1);
}

// The automatic choice refuses a renderer on the CPU without loading it when EGL lists no device
// that may be accelerated (Xvfb on a machine without a GPU): the driver, with LLVM and its worker
// threads, would stay loaded for the process's lifetime. On a machine with a GPU the server's
// renderer is refused after it was read, as before. Either refusal is remembered. In a process
// of its own, since other tests of this program load the driver.
TEST_F(X11GLOverlayTest, TheAutomaticChoiceRefusesOnceAndLoadsNoDriverWithoutAnAcceleratedDevice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ChooseAutomaticallyInAFreshProcess(), testing::ExitedWithCode(0), "");
}

}  // namespace
