/*
 * Tests the window that marks the keyboard focus: when it is made, shown, moved and hidden. Time
 * comes from a manual clock, so positions during a slide and the moment of hiding can be checked
 * to the millisecond. Tab shows the indicator or starts a slide, but nothing moves until the
 * canvas ticks. TickAfter advances the clock and then ticks, which moves the slides and applies
 * the timeout.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/WindowAnimator.h"

namespace {

using UI::Frame;
using UI::Rect;
using UI::Window;

// Takes clicks; its focus style is settable.
class Control : public Window {
public:
    Control(Frame* frame, const char* name, int x) : Window(frame, nullptr, name) { SetBounds(x, 10, 40, 20); }
    int GetFocusStyle() const override { return style; }
    bool OnLeftDown(const UI::Point&, uint32_t) override
    {
        ++clicks;
        return true;
    }
    int style = 0;
    int clicks = 0;
};

// Three controls in a focus chain, side by side, on a frame with the default indicator.
struct Indicator : ::testing::Test {
    TestSupport::FrameOnCanvas f{true};
    TestSupport::ManualTickCount clock{1000};
    // Declared after the clock it refers to, so it is destroyed first and the clock is never left
    // installed after its end.
    Win::ScopedTickClock installed{clock};
    std::vector<Control*> c;

    Indicator()
    {
        // The controls start at x = 0, 100 and 200, the distances on which the slide positions in
        // the tests are based.
        for (int i = 0; i < 3; ++i)
            c.push_back(new Control(&f.frame, ("c" + std::to_string(i)).c_str(), 100 * i));
        f.frame.SetFocusChain({c[0], c[1], c[2]});
    }
    Window* IndicatorWindow() { return f.frame.GetFocusIndicatorWindow(); }
    // With a focus set and the indicator hidden, the first Tab only shows the indicator; the next
    // one moves the focus. That is why many tests call this twice before a slide starts.
    void Tab() { f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, 0, false); }
    // The canvas tick moves the animations.
    void TickAfter(uint32_t ms)
    {
        // The clock has to move first, because the tick works out positions and the timeout from
        // the current time.
        clock.Advance(ms);
        f.canvas.Tick();
    }
};

TEST_F(Indicator, TheFactoryMakesAHiddenTopmostIndicatorAtEveryAttachment)
{
    Window* indicator = IndicatorWindow();
    ASSERT_NE(indicator, nullptr);
    EXPECT_NE(dynamic_cast<UI::FocusIndicator*>(indicator), nullptr);
    EXPECT_EQ(indicator->GetName(), "FocusIndicator");
    EXPECT_EQ(indicator->GetDesignerMode(), UI::FocusIndicator::kDesignerMode);
    EXPECT_FALSE(indicator->IsVisible());
    EXPECT_EQ(f.frame.GetTopLevelWindows().back(), indicator);

    // It stays on top whatever joins or moves.
    Window late(&f.frame, nullptr, "late");
    EXPECT_EQ(f.frame.GetTopLevelWindows().back(), indicator);
    // Even an explicit request for the place above the indicator must not displace it.
    Window::PlaceAbove(&late, indicator);
    Window::PlaceAbove(c[0], nullptr);
    EXPECT_EQ(f.frame.GetTopLevelWindows().back(), indicator);

    // A new attachment makes a new one; without a factory there is none.
    bool gone = false;
    Trackable owner;
    indicator->GetDestroyedSignal().Connect(owner, [&] { gone = true; });
    // Attaching to no host counts as an attachment too: the old indicator is destroyed and a new
    // one takes its place. The count below makes sure that exactly one is left.
    f.frame.AttachHost(nullptr, nullptr);
    EXPECT_TRUE(gone);
    ASSERT_NE(IndicatorWindow(), nullptr);
    EXPECT_EQ(std::count_if(f.frame.GetTopLevelWindows().begin(), f.frame.GetTopLevelWindows().end(),
                            [](Window* w) { return dynamic_cast<UI::FocusIndicator*>(w) != nullptr; }),
              1);
    f.canvas.SetFocusIndicatorFactory(nullptr);
    f.frame.AttachHost(&f.dc, &f.dc);
    EXPECT_EQ(f.frame.GetFocus().GetFocusIndicator(), nullptr);
    Tab();
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), c[0]) << "focus moves without an indicator";
}

// An indicator that would take every click.
class GreedyIndicator : public UI::FocusIndicator {
public:
    using UI::FocusIndicator::FocusIndicator;
    bool OnLeftDown(const UI::Point&, uint32_t) override
    {
        ++clicks;
        return true;
    }
    int clicks = 0;
};

TEST_F(Indicator, TheTopmostIndicatorIsNeverHit)
{
    GreedyIndicator* greedy = nullptr;
    // The factory is called at attachment, so the frame has to be attached again before the new
    // one counts. Each call overwrites the captured pointer, which ends up at the indicator of the
    // last attachment.
    f.canvas.SetFocusIndicatorFactory([&](Frame* frame) { return greedy = new GreedyIndicator(frame, nullptr); });
    f.frame.AttachHost(nullptr, nullptr);
    f.frame.AttachHost(&f.dc, &f.dc);
    ASSERT_EQ(IndicatorWindow(), greedy);
    f.frame.SetFocusWindow(c[0]);
    Tab();
    ASSERT_TRUE(IndicatorWindow()->IsVisible());
    // The point lies inside c[0], which spans x 0 to 39 and y 10 to 29, and the visible indicator
    // is over it. The click must pass through to the control.
    EXPECT_TRUE(f.frame.HandleMouseEvent(Frame::kLeftDown, UI::Point(5, 15), 0, 0, 0));
    EXPECT_EQ(c[0]->clicks, 1);
    EXPECT_EQ(greedy->clicks, 0);
}

TEST_F(Indicator, ItAppearsOverTheFocusThenSlidesAndHidesAfterTheTimeout)
{
    f.frame.SetFocusWindow(c[0]);
    EXPECT_FALSE(IndicatorWindow()->IsVisible()) << "a click shows no indicator";
    Tab();
    EXPECT_TRUE(IndicatorWindow()->IsVisible());
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[0]->GetFocusRect()) << "appears at once";
    Tab();
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), c[1]);
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[0]->GetFocusRect()) << "slides from where it was";
    TickAfter(UI::FocusIndicatorBase::kMoveDurationMs / 2 + 1);  // 63 of 125
    // The slide is linear and rounds down: 63 of 125 ms over a distance of 100 gives 50.4, hence
    // 50.
    EXPECT_EQ(IndicatorWindow()->GetBounds().x1, 50);
    TickAfter(UI::FocusIndicatorBase::kMoveDurationMs);
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[1]->GetFocusRect());
    EXPECT_FALSE(f.frame.GetFocus().GetFocusIndicator()->IsMoving());

    // 3000 ms after the last navigation the canvas tick hides it.
    TickAfter(Frame::kFocusIndicatorTimeoutMs - 63 - 125 - 1);
    EXPECT_TRUE(IndicatorWindow()->IsVisible());
    TickAfter(1);
    EXPECT_FALSE(IndicatorWindow()->IsVisible());
}

TEST_F(Indicator, OfTwoQuickMovesTheFirstStopsWhereItIsAndTheSecondStartsThere)
{
    f.frame.SetFocusWindow(c[0]);
    Tab();
    Tab();
    TickAfter(50);  // 40 % of the way from c0 to c1
    const Rect between = IndicatorWindow()->GetBounds();
    EXPECT_EQ(between.x1, 40);
    // The new slide starts at the indicator's current place, x = 40, and gets a full 125 ms of its
    // own for the way to x = 200.
    Tab();
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), c[2]);
    EXPECT_EQ(IndicatorWindow()->GetBounds(), between) << "neither jumps to c1 nor to c2";
    EXPECT_TRUE(f.frame.GetFocus().GetFocusIndicator()->IsMoving());
    TickAfter(50);
    // After 50 of 125 ms two fifths of the remaining 160 are covered: 40 + 64 = 104.
    EXPECT_EQ(IndicatorWindow()->GetBounds().x1, 40 + (200 - 40) * 2 / 5);
    TickAfter(75);
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[2]->GetFocusRect());
    // The interrupted slide must be gone from the animator as well, not just the finished one.
    EXPECT_EQ(f.frame.GetWindowAnimator().GetAnimationCount(), 0u);
}

TEST_F(Indicator, ANewFocusStyleOrAnimationOffJumps)
{
    f.frame.SetFocusWindow(c[0]);
    Tab();
    // The focus moves from style 0 to style 1; a change of style makes the indicator jump instead
    // of sliding.
    c[1]->style = 1;
    Tab();
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[1]->GetFocusRect());
    EXPECT_EQ(f.frame.GetFocus().GetFocusIndicator()->GetLastStyle(), 1);

    // Same style as c[1], so the jump below can come only from the animation being switched off.
    c[2]->style = 1;
    f.frame.GetWindowAnimator().SetAnimateFocusIndicator(false);
    Tab();
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[2]->GetFocusRect());
    EXPECT_EQ(f.frame.GetWindowAnimator().GetAnimationCount(), 0u);
}

TEST_F(Indicator, HidingDuringASlideCancelsItAndTheNextShowingStartsClean)
{
    f.frame.SetFocusWindow(c[0]);
    Tab();
    Tab();
    TickAfter(50);
    ASSERT_TRUE(f.frame.GetFocus().GetFocusIndicator()->IsMoving());
    // Hidden by the timeout mid-slide, then shown again over another window at once.
    clock.Advance(Frame::kFocusIndicatorTimeoutMs);
    // Called directly instead of through a canvas tick, so that the cancelled slide's completion
    // is still waiting when the next slide begins.
    f.frame.GetFocus().CheckFocusIndicatorTimeout();
    EXPECT_FALSE(IndicatorWindow()->IsVisible());
    f.frame.SetFocusWindow(c[2]);
    f.frame.ShowFocusIndicator();
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[2]->GetFocusRect());
    EXPECT_FALSE(f.frame.GetFocus().GetFocusIndicator()->IsMoving());
    // A slide begun now is not ended by the cancelled one's completion, which runs at this tick.
    Tab();
    ASSERT_TRUE(f.frame.GetFocus().GetFocusIndicator()->IsMoving());
    TickAfter(10);
    EXPECT_TRUE(f.frame.GetFocus().GetFocusIndicator()->IsMoving());
    // This makes 135 ms since the last Tab, past the slide's 125; from c[2] the chain has wrapped
    // round to c[0].
    TickAfter(125);
    EXPECT_EQ(IndicatorWindow()->GetBounds(), c[0]->GetFocusRect());
}

TEST_F(Indicator, AnIndicatorDestroyedMidSlideLeavesNothingBehind)
{
    f.frame.SetFocusWindow(c[0]);
    Tab();
    Tab();
    TickAfter(50);
    f.frame.AttachHost(nullptr, nullptr);
    f.frame.AttachHost(&f.dc, &f.dc);
    // Long enough to pass the end of the old slide, so anything still tied to the destroyed
    // indicator would run during this tick.
    TickAfter(200);
    EXPECT_EQ(f.frame.GetWindowAnimator().GetAnimationCount(), 0u);
    EXPECT_FALSE(IndicatorWindow()->IsVisible());
}

}  // namespace
