/*
 * Runs the imager page from audio input to pixels on the screen. It embeds a window in an X11
 * parent, builds the page on a plugin instance's DSP set, plays a sine and polls the window's
 * pixels until the vectorscope's ray appears. Setup goes from parent to canvas, host, window and
 * page, and teardown runs the other way while the instance is still alive.
 */
#include <cstdint>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "flex/FlexWindow.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ProductInstance.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "tests/views/shell/ShellControlsTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/graphics/LumavaneInterface.h"
#include "views/imager/SmoothVectorscope.h"
#include "views/imager/ZyImagerModuleView.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "views/shell/EmbeddedView.h"

// The imager page in a real X11 window with the animation service on (the OpenGL one, or the
// software one when OpenGL cannot start): the vectorscope's area shows the processed signal.
namespace {

using UI::Rect;

TEST(X11ImagerPage, TheVectorscopeShowsTheProcessedSignal)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    ModulesTest::ProductInstance instance;
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(630, 300));
    auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    ShellTest::PrepareCanvas(*canvas);
    canvas->SetKeyValueRoot(instance.Roots());
    std::shared_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    host->SetAnimationMode(0);
    {
        // The inner scope releases the window and the page before the canvas loses its roots and
        // the host is reset.
        const std::shared_ptr<Brisvel::Window> window =
            Brisvel::Window::Create({0, 0, 630, 300}, canvas, host, {}, parent.Handle());
        ASSERT_NE(host->GetAnimationService(), nullptr) << "mode 0 always has a service";
        // The test accepts either service, so the log records which one ran.
        std::cout << "animation service: "
                  << (host->GetAnimationService()->IsHardwareAccelerated() ? "OpenGL" : "software") << "\n";
        auto page = std::make_shared<UI::ZyImagerModuleView>(Brisvel::View::Rect{0.0f, 0.0f, 100.0f, 100.0f});
        page->Setup();
        page->CreateImpl();
        page->Build(Quendle::GetHoldingFrame(*canvas), instance.GetPlugin().GetTransform()->GetDSPSet());
        window->SetRootView(page);
        const X11Client::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(x, 0u);
        TestSupport::SettleX11(2);
        UI::SmoothVectorscope& scope = *page->GetImpl().vectorscopeView->GetWindow();
        // The scope must already be subscribed before the audio starts.
        ASSERT_EQ(scope.GetReceiver().GetSubscriptionCount(), 1u);

        // Polar Level: the mono signal's ray stands straight up from the base line's centre.
        page->GetImpl().modeParam->SetValue(2);
        const Brisvel::View::Rect& view = page->GetImpl().vectorscopeView->GetFrame();
        const auto cx = static_cast<int32_t>(view.x + view.width / 2);
        // Y grows downwards, so the base line lies GetPictureY above the frame's bottom. With y 0,
        // height 200 and a picture offset of 20 it is at 180, and the probes read rows 120 and 60.
        const auto base = static_cast<int32_t>(view.y + view.height - scope.GetPictureY());
        // Blue must beat red by more than 40, which rules out greys: 0x303030 fails as 48 is not
        // above 88, while 0x2060C0 passes with 192 against 72.
        const auto blue = [&x](int32_t px, int32_t py) {
            const uint32_t pixel = X11Client::PixelAt(x, px, py);
            return (pixel & 0xFF) > ((pixel >> 16) & 0xFF) + 40;
        };
        instance.Start(ModulesTest::ProductInstance::Sine(440.0f, 1.0f));
        // Each try asks for a redraw and lets X11 settle before reading. Two heights must be blue
        // at once, so a spot near the base line is not enough.
        const bool shown = instance.PumpUntil([&] {
            host->RequestUpdate();
            TestSupport::SettleX11();
            return blue(cx, base - 60) && blue(cx, base - 120);
        });
        instance.Stop();
        // These are EXPECTs, so the teardown below still runs when the picture is wrong.
        EXPECT_TRUE(shown) << "hardware service: " << host->GetAnimationService()->IsHardwareAccelerated();
        EXPECT_FALSE(blue(cx - 150, base - 60)) << "nothing far from the ray";
        window->SetRootView(nullptr);
    }
    canvas->SetKeyValueRoot(nullptr);
    // The host goes before the last pump, so messages left by its destruction are handled within
    // this test.
    host.reset();
    Win::PumpMessages();
}

}  // namespace
