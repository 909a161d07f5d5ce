/*
 * Drives keyboard focus from the message queue to the screen: tab keys posted to a host window
 * reach its frame, the frame moves its focus along the chain, and the indicator window follows.
 * Time comes from a manual clock installed for the test, so the slide depends on how far the test
 * advances that clock before it ticks the canvas.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace {

using UI::Window;

// Tab keys posted to a host window move the focus, and the canvas tick slides the indicator that
// the canvas's default factory made.
TEST(HostFocusIndicator, PostedTabsShowTheIndicatorAndTheTickSlidesIt)
{
    TestSupport::ManualTickCount clock{1000};
    Win::ScopedTickClock installed{clock};
    Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
    UI::Canvas canvas("UI/Layouts");
    std::unique_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr));
    host->OpenAt(nullptr, nullptr, "Main", UI::Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(), false);
    UI::Frame* frame = host->GetFrame();
    auto* first = new Window(frame, nullptr, "first");
    first->SetBounds(0, 0, 40, 20);
    auto* second = new Window(frame, nullptr, "second");
    second->SetBounds(100, 0, 40, 20);
    frame->SetFocusChain({first, second});
    frame->SetFocusWindow(first);
    Window* indicator = frame->GetFocusIndicatorWindow();
    ASSERT_NE(dynamic_cast<UI::FocusIndicator*>(indicator), nullptr);
    EXPECT_FALSE(indicator->IsVisible());

    const auto tab = [&] {
        // Key 9 is Tab. Posting merely queues the key, so the focus does not change until the pump
        // delivers it.
        Win::PostMessageW(host->GetNativeHandle(), Win::WM_KEYDOWN, 9, 0);
        Win::PumpMessages();
    };
    tab();
    EXPECT_TRUE(indicator->IsVisible());
    EXPECT_EQ(indicator->GetBounds(), first->GetFocusRect());
    tab();
    EXPECT_EQ(frame->GetFocus().GetFocusWindow(), second);
    // The whole duration passes before the one tick, so that tick finds the slide complete and the
    // indicator exactly on the second window's focus rectangle.
    clock.Advance(UI::FocusIndicatorBase::kMoveDurationMs);
    canvas.Tick();
    EXPECT_EQ(indicator->GetBounds(), second->GetFocusRect());

    host->Close();
    host.reset();
    Win::PumpMessages();
}

}  // namespace
