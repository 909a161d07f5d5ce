/*
 * Tests how changes to a window's geometry, visibility, enabled state and wheel input reach the
 * rest of the frame. A change is judged by the frame's dirty rectangles, the probe's call log and
 * counted signals, so what the setup left behind is cleared before the step being measured.
 * Rectangles are given as left, right, top, bottom with both ends included, whereas the
 * four-number SetBounds takes x, y, width, height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/Window.h"

namespace {

using TestSupport::CallLog;
using TestSupport::ProbeWindow;
using UI::Point;
using UI::Rect;
using UI::Window;
using Rects = std::vector<Rect>;

class WindowGeometry : public testing::Test, protected TestSupport::FrameOnCanvas {
protected:
    WindowGeometry()
    {
        window.SetBounds(10, 20, 30, 40);
        // Connected after the first SetBounds, so the counter still stands at 0 when a test
        // begins.
        window.GetBoundsSignal().Connect(window, [this] { ++boundsSignals; });
        ClearDirty();
        log.clear();
    }

    // Declared before window, which holds its address and must not outlive it.
    CallLog log;
    ProbeWindow window{&frame, nullptr, "W", &log};
    int boundsSignals = 0;
};

TEST_F(WindowGeometry, SetBoundsInvalidatesWhatChanged)
{
    struct Case {
        const char* what;
        int32_t x, y, width, height;
        Rects dirty;
    };
    // The old place is x 10 to 39, y 20 to 59. One pixel to the right is 11 to 40, which overlaps,
    // so a single box from 10 to 40 is dirtied; at (200, 200) nothing overlaps and two rectangles
    // stay separate. Width 0 puts the right edge at 9, an empty rectangle that adds nothing.
    const Case cases[] = {
        {"a 1-pixel move: one bounding box", 11, 20, 30, 40, {Rect(10, 40, 20, 59)}},
        {"a disjoint move: both places", 200, 200, 30, 40, {Rect(10, 39, 20, 59), Rect(200, 229, 200, 239)}},
        {"growing: the bounding box", 10, 20, 50, 40, {Rect(10, 59, 20, 59)}},
        {"width 0: only the old place", 10, 20, 0, 40, {Rect(10, 39, 20, 59)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the common starting place, since the dirty area depends on where the window was
        // before.
        window.SetBounds(10, 20, 30, 40);
        ClearDirty();
        log.clear();
        boundsSignals = 0;
        window.SetBounds(c.x, c.y, c.width, c.height);
        EXPECT_EQ(frame.GetDirtyRects(), c.dirty);
        EXPECT_EQ(log, CallLog{"layout W"});
        EXPECT_EQ(boundsSignals, 1);
        EXPECT_EQ(window.GetBounds(), Rect(c.x, c.x + c.width - 1, c.y, c.y + c.height - 1));
    }
}

TEST_F(WindowGeometry, TheSameRectangleDoesNothing)
{
    window.SetBounds(10, 20, 30, 40);
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(boundsSignals, 0);
}

TEST_F(WindowGeometry, AHiddenWindowMovesWithoutInvalidating)
{
    Window child(&frame, &window, "Child");
    child.SetBounds(1, 2, 5, 5);
    int moves = 0;
    child.GetMovedSignal().Connect(window, [&] { ++moves; });
    window.Hide();
    ClearDirty();
    log.clear();

    // The child keeps its own bounds but lands at (100 + 1, 100 + 2) in the frame, so its moved
    // signal fires although nothing is dirtied.
    window.SetBounds(100, 100, 30, 40);
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    EXPECT_EQ(log, CallLog{"layout W"});
    EXPECT_EQ(boundsSignals, 1);
    EXPECT_EQ(child.GetFramePosition(), Point(101, 102));
    EXPECT_EQ(moves, 1);

    child.SetBounds(3, 3, 5, 5);
    EXPECT_TRUE(frame.GetDirtyRects().empty()) << "an ancestor is hidden";
}

TEST_F(WindowGeometry, FixedExtentsSurviveSetBounds)
{
    // The fixed 70 wins over the 5 passed next, which puts the right edge at 69; the height is not
    // fixed and takes the 6.
    window.SetWidth(70);
    window.SetBounds(0, 0, 5, 6);
    EXPECT_EQ(window.GetBounds(), Rect(0, 69, 0, 5));
    window.ResizeWidth(9);
    EXPECT_EQ(window.GetWidth(), 70) << "ResizeWidth keeps the fixed width";

    Window other(&frame, nullptr, "Other");
    other.SetBounds(0, 0, 10, 10);
    other.ResizeWidth(20);
    other.SetBounds(0, 0, 30, 10);
    EXPECT_EQ(other.GetWidth(), 30) << "ResizeWidth does not fix the width";
    other.SetSize(4, 5);
    other.SetBounds(1, 1, 50, 50);
    EXPECT_EQ(other.GetBounds(), Rect(1, 4, 1, 5));
    other.SetHeight(8);
    EXPECT_EQ(other.GetHeight(), 8);
    // This layout rectangle is 12 by 13, but SetSize and SetHeight have fixed 4 by 8, so restoring
    // changes nothing.
    other.SetLayoutRect(Rect(0, 11, 0, 12));
    other.RestoreLayoutSize();
    EXPECT_EQ(other.GetBounds(), Rect(1, 4, 1, 8)) << "both extents are fixed";
}

TEST_F(WindowGeometry, VisibleFrameRectIsClippedByAncestors)
{
    Window child(&frame, &window, "Child");
    // In the frame the child spans x 30 to 59 and y 15 to 24. The parent's 10 to 39 and 20 to 59
    // cut that down to 30 to 39 and 20 to 24.
    child.SetBounds(20, -5, 30, 10);
    EXPECT_EQ(child.GetFrameRect(), Rect(30, 59, 15, 24));
    EXPECT_EQ(child.GetVisibleFrameRect(), Rect(30, 39, 20, 24));
    child.SetPosition(100, 100);
    EXPECT_TRUE(child.GetVisibleFrameRect().IsEmpty());
    EXPECT_EQ(child.GetClientRect(), Rect(0, 29, 0, 9));
}

TEST_F(WindowGeometry, ShowAndHideInvalidateOnlyOnScreen)
{
    Window child(&frame, &window, "Child");
    child.SetBounds(0, 0, 5, 5);
    log.clear();
    std::vector<bool> shown;
    child.GetVisibilitySignal().Connect(window, [&](bool visible) { shown.push_back(visible); });
    ClearDirty();

    child.Hide();
    EXPECT_EQ(frame.GetDirtyRects(), Rects{Rect(10, 14, 20, 24)});
    ClearDirty();
    child.Hide();
    EXPECT_EQ(shown, std::vector<bool>{false}) << "already hidden: nothing";

    window.Hide();
    ClearDirty();
    // The visibility signal follows the child's own flag, so it fires under a hidden parent too,
    // though nothing is dirtied.
    child.Show();
    EXPECT_TRUE(frame.GetDirtyRects().empty()) << "the parent is hidden";
    child.Hide();
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "hide W"), 1);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

TEST_F(WindowGeometry, DisablingMovesTheFocusOnlyFromTheFocusedWindow)
{
    Window child(&frame, &window, "Child");
    frame.SetFocusWindow(&child);
    EXPECT_TRUE(child.IsFocused());
    EXPECT_TRUE(window.IsFocusWithin());

    window.SetEnabled(false);
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), &child) << "a descendant holds the focus";
    EXPECT_TRUE(child.IsEnabled()) << "the flag is per window";
    child.SetEnabled(false);
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_FALSE(child.IsFocused());
    EXPECT_FALSE(window.IsFocusWithin());
}

TEST_F(WindowGeometry, HidingTheFocusWithinMovesTheFocus)
{
    Window child(&frame, &window, "Child");
    std::vector<bool> focus;
    child.GetFocusSignal().Connect(window, [&](bool focused) { focus.push_back(focused); });
    frame.SetFocusWindow(&child);
    // Unlike disabling, hiding an ancestor does take the focus from a descendant, which hears
    // false after the earlier true.
    window.Hide();
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));
}

// Records the whole-number deltas that OnMouseWheel passes on, so a movement that is not forwarded
// leaves the vector empty.
class WheelProbe : public Window {
public:
    using Window::Window;
    bool OnMouseWheelDelta(const Point&, int delta, uint32_t) override
    {
        deltas.push_back(delta);
        return true;
    }
    std::vector<int> deltas;
};

TEST_F(WindowGeometry, WheelMovementsBecomeVerticalDeltas)
{
    struct Case {
        float dx, dy;
        bool handled;
        int delta;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Halves round away from zero: -60.5 gives -61, 0.5 gives 1 and -2.5 gives -3. A horizontal
    // movement whose vertical part is exactly 0 is left unhandled, while no movement at all is
    // handled with 0. A NaN vertical part is handled too, with delta 0.
    const Case cases[] = {
        {0.0f, 120.0f, true, 120}, {0.0f, -60.5f, true, -61}, {0.0f, 0.5f, true, 1},   {0.0f, 0.0f, true, 0},
        {120.0f, 0.0f, false, 0},  {30.0f, nan, true, 0},     {5.0f, -2.5f, true, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        WheelProbe probe(&frame, nullptr, "Wheel");
        EXPECT_EQ(probe.OnMouseWheel(Point(0, 0), c.dx, c.dy, 0), c.handled);
        EXPECT_EQ(probe.deltas, c.handled ? std::vector<int>{c.delta} : std::vector<int>{});
    }
}

}  // namespace
