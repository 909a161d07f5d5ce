#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

TEST(X11GLOverlayTest, ChildWindowShowsTheBackground)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "real OpenGL is not run under the thread sanitizer";
#endif
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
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
TEST(X11GLOverlayTest, ASoftwareRendererIsRefusedUnlessTheOverlayIsForcedOn)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "real OpenGL is not run under the thread sanitizer";
#endif
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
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

}  // namespace
