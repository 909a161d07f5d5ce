#include <memory>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

// The repaint request's renewal time runs across the tick count's wrap: a post made just before it
// is neither renewed at once nor kept for 49 days.
TEST(UpdateRequestWrap, ThePendingPostIsRenewedAfterThreeSecondsAcrossTheWrap)
{
    TestSupport::ManualTickCount clock(0xFFFFF800u);
    const Win::ScopedTickClock installed(clock);
    UI::Canvas canvas("UI/Layouts");
    std::unique_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Wrap", nullptr, nullptr));
    host->OpenAt(nullptr, nullptr, "Wrap", UI::Rect(0, 99, 0, 99), false, UI::Native::HostWindowOptions(), false);
    const uint32_t update = UI::Native::HostWindowWindows::GetCanvasUpdateMessage();
    auto takeWaiting = [&] {
        size_t count = 0;
        Win::MSG message;
        while (Win::PeekMessageW(&message, host->GetNativeHandle(), update, update, Win::PM_REMOVE))
            ++count;
        return count;
    };
    takeWaiting();
    host->ResetUpdateThrottle();
    host->RequestUpdate();
    EXPECT_EQ(takeWaiting(), 1u);
    // 2999 ms later, past the wrap: still pending, no second post.
    clock.Advance(2999);
    host->RequestUpdate();
    EXPECT_EQ(takeWaiting(), 0u);
    clock.Advance(1);
    host->RequestUpdate();
    EXPECT_EQ(takeWaiting(), 1u);
    host->Close();
    host.reset();
    Win::PumpMessages();
}

}  // namespace
