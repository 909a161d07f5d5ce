#include <vector>

#include <gtest/gtest.h>

#include "platform/win/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"

namespace {

using UI::Frame;
using UI::Window;

struct CanvasTick : ::testing::Test {
    TestSupport::ManualTickCount clock{1000};
    Win::ScopedTickClock installed{clock};
    UI::Canvas canvas{"UI/Layouts"};
    Frame first{&canvas, UI::Point(), UI::Rect(0, 99, 0, 99)};
    Frame second{&canvas, UI::Point(), UI::Rect(0, 99, 0, 99)};
    Window* a = new Window(&first, nullptr, "a");
    Window* b = new Window(&second, nullptr, "b");
};

TEST_F(CanvasTick, EachTickStepsTheAnimationsOfEveryFrame)
{
    first.GetWindowAnimator().FadeIn(std::nullopt, a, 100);
    second.GetWindowAnimator().FadeOut(std::nullopt, b, 100);
    clock.Advance(50);
    canvas.Tick();
    EXPECT_EQ(a->GetOwnAlpha(), 128);
    EXPECT_EQ(b->GetOwnAlpha(), 128);
    clock.Advance(50);
    canvas.Tick();
    EXPECT_EQ(a->GetOwnAlpha(), 255);
    EXPECT_EQ(b->GetOwnAlpha(), 0);
}

TEST_F(CanvasTick, TheTimerTicksOnlyOnceEnabledAndRunsThePreTickHookFirst)
{
    std::vector<int> order;
    canvas.preTickHook = [&] { order.push_back(a->GetOwnAlpha()); };
    first.GetWindowAnimator().FadeIn(std::nullopt, a, 100);
    canvas.StartTickTimer();
    EXPECT_FALSE(canvas.IsTickTimerRunning());
    canvas.SetTickInterval(20, true);
    canvas.StartTickTimer();
    ASSERT_TRUE(canvas.IsTickTimerRunning());
    for (int i = 0; i < 10 && a->GetOwnAlpha() < 255; ++i) {
        clock.Advance(20);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    }
    EXPECT_EQ(a->GetOwnAlpha(), 255);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), 0) << "the hook runs before the tick's step";
}

}  // namespace
