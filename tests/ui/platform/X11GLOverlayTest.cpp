#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/ui/graphics/GLTestPixels.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/graphics/gl/GLPlatform.h"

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

}  // namespace
