#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"

namespace {

using UI::Frame;
using UI::Point;
using UI::Window;

// A frame with one window at (10, 10) 100 x 100, and a second frame where the tips would show.
struct FrameToolTip : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    TestSupport::ManualTickCount clock{5000};
    Win::ScopedTickClock installed{clock};
    Frame tipFrame{&f.canvas, Point(), UI::Rect(0, 99, 0, 99)};
    Window* w = new Window(&f.frame, nullptr, "w");
    UI::ToolTipState& tip = f.canvas.GetToolTipState();

    FrameToolTip()
    {
        w->SetBounds(10, 10, 100, 100);
        f.canvas.SetToolTipHostFrame(&tipFrame);
    }
    void Mouse(uint32_t kind, Point p) { f.frame.HandleMouseEvent(kind, p, 0, 0, 0); }
};

TEST_F(FrameToolTip, MouseActivityArmsTheHoverOnlyWhenTheMouseMovedOrClicked)
{
    Mouse(Frame::kMouseMove, Point(20, 20));
    EXPECT_TRUE(tip.hasLastActivity);
    EXPECT_EQ(tip.lastActivityTick, 5000u);
    EXPECT_EQ(tip.lastMousePoint, Point(20, 20));
    clock.Advance(100);
    Mouse(Frame::kMouseMove, Point(20, 20));
    EXPECT_EQ(tip.lastActivityTick, 5000u) << "resting is no activity";
    Mouse(Frame::kLeftDown, Point(20, 20));
    EXPECT_EQ(tip.lastActivityTick, 5100u);

    // The tips' own frame keeps no state.
    clock.Advance(100);
    tipFrame.AttachHost(&f.dc, &f.dc);
    tipFrame.HandleMouseEvent(Frame::kMouseMove, Point(50, 50), 0, 0, 0);
    EXPECT_EQ(tip.lastMousePoint, Point(20, 20));
}

TEST_F(FrameToolTip, AShownTipGoesWithAClickOrAMoveOutsideItsWindow)
{
    tip.candidate = w;
    tip.shownFor = w;
    tip.recentlyHidden = false;
    Mouse(Frame::kMouseMove, Point(50, 50));
    EXPECT_EQ(tip.shownFor, w) << "a move inside keeps it";
    Mouse(Frame::kMouseMove, Point(150, 150));
    EXPECT_EQ(tip.shownFor, nullptr);
    EXPECT_EQ(tip.candidate, nullptr);
    EXPECT_TRUE(tip.recentlyHidden);
    EXPECT_EQ(tip.hideTick, 5000u);

    tip.shownFor = w;
    Mouse(Frame::kLeftDown, Point(50, 50));
    EXPECT_EQ(tip.shownFor, nullptr);
    EXPECT_FALSE(tip.recentlyHidden) << "anything but a move starts the delay over";
}

TEST_F(FrameToolTip, ARemovedWindowLeavesNoToolTipReference)
{
    Window* owner = new Window(&f.frame, nullptr, "tip window");
    f.canvas.SetToolTipWindow(owner);
    tip.candidate = w;
    tip.shownFor = w;
    delete w;
    EXPECT_EQ(tip.candidate, nullptr);
    EXPECT_EQ(tip.shownFor, nullptr);
    tip.shownFor = owner;
    clock.Advance(40);
    delete owner;
    EXPECT_EQ(tip.toolTipWindow, nullptr);
    EXPECT_EQ(tip.shownFor, nullptr);
    // Losing the tip window starts the state over: no quick re-show is owed to a new one.
    EXPECT_FALSE(tip.recentlyHidden);
    EXPECT_EQ(tip.hideTick, 0u);
}

}  // namespace
