/*
 * Drives a slider through its mouse, key and layout handlers and compares its state, the signals
 * it emits and its pixels with exact expected values. The fixture builds a panel with one slider
 * and routes the signals into lists; a test acts and then reads those lists next to the slider's
 * own getters. The lists grow through a whole test, so a test clears one before the stretch it
 * wants to compare alone. Most numbers rest on one geometry: a horizontal handle at position p
 * covers p to p + 14, so a pointer at x stands for x - 14. Timed steps depend on the hosted
 * frame's clock being advanced by hand.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "tests/support/HostedFrame.h"
#include "tests/support/WindowPixels.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Slider.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"

namespace UI {
namespace {

using Step = std::tuple<bool, int, bool>;
using KeyStepRecord = std::tuple<bool, std::optional<unsigned int>, bool>;

// A slider whose first and last ten pixels are arrow areas outside its hit area.
class ArrowSlider : public Slider {
public:
    using Slider::Slider;
    // Rect takes x1, x2, y1, y2 with inclusive ends. At width 115 this is x 10 to 104, which meets
    // the arrow areas 0 to 9 and 105 to 114 without gap or overlap.
    Rect GetHitRect() const override { return Rect(10, GetWidth() - 11, 0, GetHeight() - 1); }
    Rect GetDecrementArrowRect() const override { return Rect(0, 9, 0, GetHeight() - 1); }
    Rect GetIncrementArrowRect() const override { return Rect(GetWidth() - 10, GetWidth() - 1, 0, GetHeight() - 1); }
    // The handle at position 0 covers x 0 to 14 and so lies over the decrement arrow. Limiting it
    // to the hit area lets a press at x 3 reach the arrow instead of grabbing the handle.
    bool AcceptsHandlePoint(const Point& point) const override { return GetHitRect().Contains(point); }
};

// A horizontal slider 115 x 20 at (10, 10) of a panel, range 100, with its signals recorded.
struct Sliders : ::testing::Test {
    // Members are initialised in the order they are declared. frame refers into hosted and panel
    // takes the address of frame, so these three must keep this order.
    TestSupport::HostedFrame hosted;
    Frame& frame = *hosted.frame;
    Window panel{&frame, nullptr, "Panel"};
    // Two tests delete this slider themselves: one to put an ArrowSlider in its place, the other
    // while the window it was moved to still exists.
    Slider* slider = nullptr;
    // The connections of each slider that goes through Record are made with this one owner, so a
    // test with two recorded sliders gets both their signals in the same lists.
    Trackable owner;
    // Names in the order the signals arrived, so comparing the list checks their order as well as
    // their presence.
    std::vector<std::string> events;
    std::vector<unsigned int> user;
    std::vector<std::pair<unsigned int, int>> deltas;
    std::vector<Step> pages;
    std::vector<Step> arrows;
    // The middle element is empty when the signal carried an invalid step, which keys 36 and 35
    // do.
    std::vector<KeyStepRecord> keys;
    std::vector<String> entered;

    Sliders()
    {
        panel.SetBounds(0, 0, 400, 300);
        slider = Make<Slider>(0);
    }
    // Width and height swap with the orientation, so the track is 115 long either way and the
    // range is 100 for both. T lets a test pass a subclass, as with ArrowSlider.
    template <typename T>
    T* Make(int orientation)
    {
        auto* made = new T(&frame, &panel, "Pan Slider", orientation);
        // Recording starts before the bounds are set. The press test compares events and user
        // without clearing them first, so it would also notice a signal caused by sizing.
        Record(*made);
        made->SetBounds(10, 10, orientation == 0 ? 115 : 20, orientation == 0 ? 20 : 115);
        return made;
    }
    void Record(Slider& s)
    {
        const auto note = [this](Signal<>& signal, const char* name) {
            // name is kept as a bare pointer after this call returns. That works because the names
            // passed below are string literals, which last as long as the program.
            signal.Connect(owner, [this, name] { events.push_back(name); });
        };
        note(s.MouseReleased, "released");
        note(s.EditRequested, "edit requested");
        note(s.Captured, "captured");
        note(s.InteractionEnded, "ended");
        note(s.RightPressed, "right");
        note(s.DoubleClicked, "double");
        note(s.AltClicked, "alt");
        note(s.FocusRequested, "focus requested");
        note(s.Pressed, "pressed");
        note(s.MouseActivity, "activity");
        // Signals with arguments go to lists of their own, so events does not show where a
        // position change fell between, say, captured and pressed.
        s.UserPositionChanged.Connect(owner, [this](unsigned int p) { user.push_back(p); });
        s.DragDelta.Connect(owner, [this](unsigned int start, int delta) { deltas.emplace_back(start, delta); });
        s.PageStep.Connect(owner, [this](bool up, int target, bool repeat) { pages.emplace_back(up, target, repeat); });
        s.ArrowStep.Connect(owner,
                            [this](bool up, int target, bool repeat) { arrows.emplace_back(up, target, repeat); });
        s.KeyStep.Connect(owner, [this](bool up, checked_value<unsigned int> step, bool repeat) {
            // Get is called on a valid step only; an invalid one becomes nullopt, which can then
            // be compared with == like the rest of the tuple.
            keys.emplace_back(up, step.IsValid() ? std::optional<unsigned int>(step.Get()) : std::nullopt, repeat);
        });
        s.TextEntered.Connect(owner, [this](String text) { entered.push_back(text); });
    }
};

TEST_F(Sliders, TheRangeIsTheTrackLessTheHandleAndNeverWrapsBelowZero)
{
    struct Case {
        int orientation;
        int32_t length;
        unsigned int range;
    };
    // The handle takes 15 pixels of the length: 115 leaves 100, 16 leaves 1 and 15 leaves nothing.
    const Case cases[] = {
        {1, 115, 100},
        {0, 115, 100},
        {0, 16, 1},
        // Shorter than the handle: no room, not a range near 2^32.
        {0, 15, 0},
        {0, 14, 0},
        {0, 10, 0},
        {1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", length " << c.length);
        Slider s(&frame, &panel, "S", c.orientation);
        s.SetBounds(0, 0, c.orientation == 0 ? c.length : 20, c.orientation == 0 ? 20 : c.length);
        EXPECT_EQ(s.GetRange(), c.range);
        // 1000 is above each range in the table, so the position read back must be the range
        // itself, including 0 where there is no room.
        s.SetPosition(1000);
        EXPECT_EQ(s.GetPosition(), c.range);
    }
    Slider thin(&frame, &panel, "Thin", 0);
    thin.SetBounds(0, 0, 115, 2);
    EXPECT_EQ(thin.GetRange(), 1u) << "below 3 pixels the old range stays";
}

// The vertical axis is turned round: position is the range minus y. With range 100, y 100 gives 0
// and y 114 gives -14, so here the handle's top end is what lies under the pointer.
TEST_F(Sliders, AVerticalSliderHasPositionZeroAtTheBottom)
{
    Slider* vertical = Make<Slider>(1);
    EXPECT_EQ(vertical->GetRange(), 100u);
    EXPECT_EQ(vertical->GetHandleRect(), Rect(0, 19, 100, 114));
    vertical->SetPosition(100);
    EXPECT_EQ(vertical->GetHandleRect(), Rect(0, 19, 0, 14));
    EXPECT_EQ(vertical->PositionFromPoint(Point(5, 114), false), 0 - 14);
    EXPECT_EQ(vertical->PositionFromPoint(Point(5, 100), false), 0);
    // The last argument asks for clamping. y -50 works out as 150 and comes back as 100, while the
    // two calls above pass false and may return a negative value.
    EXPECT_EQ(vertical->PositionFromPoint(Point(5, -50), true), 100);
    EXPECT_TRUE(vertical->HitsHandle(Point(5, 5)));
}

// The position is scaled by new range over old range. 33 of 100 at width 65, where the range is
// 50, is 16.5 and becomes 17; 50 at width 215, where the range is 200, becomes 100.
TEST_F(Sliders, ResizingKeepsThePositionsRelativePlace)
{
    struct Case {
        unsigned int position;
        int32_t newWidth;
        unsigned int expected;
    };
    const Case cases[] = {
        {33, 65, 17},                                            // 16.5, away from zero
        {100, 65, 50}, {0, 65, 0}, {50, 215, 100}, {40, 10, 0},  // no room left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " to width " << c.newWidth);
        // Each case starts from range 100 again. Without this the position would be set and scaled
        // from the range the previous case left.
        slider->SetBounds(10, 10, 115, 20);
        slider->SetPosition(c.position);
        slider->SetBounds(10, 10, c.newWidth, 20);
        EXPECT_EQ(slider->GetPosition(), c.expected);
    }
    // The last case left a width of 10 and so a range of 0. There is no ratio to scale by then,
    // and the 40 it began with does not come back.
    slider->SetBounds(10, 10, 115, 20);
    EXPECT_EQ(slider->GetPosition(), 0u) << "from a range of 0 the position starts at 0";
}

TEST_F(Sliders, PressingTheTrackJumpsAndDraggingFollowsThePointer)
{
    // The handle is where the pointer is, with its right end under it.
    EXPECT_TRUE(slider->OnLeftDown(Point(64, 10), 0));
    // The handle stood at 0 to 14, so x 64 is bare track and the press jumps to 64 - 14 = 50.
    EXPECT_EQ(slider->GetPosition(), 50u);
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), slider);
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), slider);
    EXPECT_EQ(slider->GetMode(), Slider::kDragging);
    EXPECT_EQ(slider->GetDragStart(), checked_value<unsigned int>(50u));
    EXPECT_EQ(events, (std::vector<std::string>{"captured", "pressed", "activity"}));
    // x 74 gives 60. x 500 gives 486, which is clamped to the range, so a drag may leave the
    // slider and still ends at 100.
    slider->OnMouseMove(Point(74, 10), 0);
    slider->OnMouseMove(Point(500, 10), 0);
    EXPECT_EQ(user, (std::vector<unsigned int>{50, 60, 100}));
    events.clear();
    EXPECT_TRUE(slider->OnLeftUp(Point(500, 10), 0));
    EXPECT_EQ(events, (std::vector<std::string>{"released", "ended"}));
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_FALSE(slider->GetDragStart().IsValid());
    EXPECT_FALSE(slider->OnMouseMove(Point(20, 10), 0)) << "no capture, no drag";

    // Grabbing the handle keeps the grab offset: no jump at the press.
    slider->SetPosition(50);
    user.clear();
    slider->OnLeftDown(Point(60, 10), 0);
    // At position 50 the handle's right end is x 64, and 60 - 64 is -4. The move to x 70 takes
    // that offset out again: 70 - 14 + 4 = 60. user then holds 60 alone, so the press itself
    // reported no position.
    EXPECT_EQ(slider->GetDragOffset(), checked_value<int>(-4));
    slider->OnMouseMove(Point(70, 10), 0);
    EXPECT_EQ(user, (std::vector<unsigned int>{60}));
    slider->OnLeftUp(Point(70, 10), 0);
}

TEST_F(Sliders, SnapPositionsTakeTheNearestAndTheLaterOfTwoEquals)
{
    // x 29 stands for 15, equally far from 10 and 20, and takes 20; x 39 stands for 25 and takes
    // 30. Values outside the list go to its ends: x 14 stands for 0 and takes 10, x 300 takes 30.
    slider->snapPositions = {10, 20, 30};
    struct Case {
        int32_t x;
        unsigned int expected;
    };
    // x = position + 14 under the pointer.
    for (const Case c : {Case{29, 20}, Case{14, 10}, Case{27, 10}, Case{300, 30}, Case{38, 20}, Case{39, 30}}) {
        SCOPED_TRACE(c.x);
        slider->MoveToPoint(Point(c.x, 5));
        EXPECT_EQ(slider->GetPosition(), c.expected);
    }
}

// An unset sensitivity and one of 0 both mean a direct drag, where x 85 gives 71. Any other value
// here, or Ctrl during the move, leaves the slider at 50 and emits the drag start with a signed
// pixel delta.
TEST_F(Sliders, SensitivityAndControlDragsReportDeltasInsteadOfMoving)
{
    struct Case {
        std::optional<float> sensitivity;
        uint32_t modifiers;
        unsigned int position;
        std::vector<std::pair<unsigned int, int>> deltas;
    };
    const Case cases[] = {
        {std::nullopt, 0, 71, {}},
        {0.0f, 0, 71, {}},
        // From 50 (x 64) to x 85: 85 - 50 - 1 = 34 pixels, a quarter is 8.5, truncated.
        {0.25f, 0, 50, {{50, 8}}},
        {-0.25f, 0, 50, {{50, -8}}},
        // Ctrl: the point is moved back by the handle's extent first.
        {std::nullopt, Frame::kCtrl, 50, {{50, 34 - 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sensitivity.value_or(-1) << " " << c.modifiers);
        // Back at 0 the handle ends at x 14, so each press at x 64 falls on the track and starts
        // its drag from 50 with no grab offset.
        slider->SetPosition(0);
        if (c.sensitivity)
            slider->SetCheckedFloatProperty(Slider::kSensitivity, *c.sensitivity);
        else
            slider->SetCheckedFloatProperty(Slider::kSensitivity, checked_value<float>());
        // Cleared per case so that a direct drag can be checked for reporting no delta at all.
        deltas.clear();
        slider->OnLeftDown(Point(64, 5), 0);
        slider->OnMouseMove(Point(85, 5), c.modifiers);
        EXPECT_EQ(slider->GetPosition(), c.position);
        EXPECT_EQ(deltas, c.deltas);
        // After a direct drag the start is 71, where the slider now is. After a delta drag it is
        // still 50, so deltas are measured from the press.
        EXPECT_EQ(slider->GetDragStart().ValueOr(999), c.position) << "a direct move carries the start along";
        slider->OnLeftUp(Point(85, 5), 0);
    }
}

TEST_F(Sliders, APagePressStepsAtOnceThenAfterHalfASecondThenEveryTenth)
{
    slider->trackPressPages = true;
    // Repeats come from a timer and carry no point of their own, so the hosted pointer is placed
    // where the press will be.
    hosted.PointerAt(*slider, Point(80, 10));
    EXPECT_TRUE(slider->OnLeftDown(Point(80, 10), 0));
    EXPECT_EQ(slider->GetPosition(), 0u) << "the group moves it, not the press";
    EXPECT_EQ(slider->GetMode(), Slider::kPageWaiting);
    // The target is 80 - 14 = 66. It lies above the current 0, so the step goes up, and false
    // marks it as the press itself, not a repeat.
    EXPECT_EQ(pages, (std::vector<Step>{{true, 66, false}}));
    // Resting 499 and then 1 pins the first delay to exactly 500; 99 and then 1 does the same for
    // the 100 between later repeats.
    hosted.Rest(499);
    EXPECT_EQ(pages.size(), 1u);
    hosted.Rest(1);
    EXPECT_EQ(pages, (std::vector<Step>{{true, 66, false}, {true, 66, true}}));
    EXPECT_EQ(slider->GetMode(), Slider::kPageRepeating);
    hosted.Rest(99);
    EXPECT_EQ(pages.size(), 2u);
    // Towards wherever the pointer is now.
    slider->SetPosition(80);
    hosted.Rest(1);
    EXPECT_EQ(pages.back(), (Step{false, 66, true}));
    hosted.Rest(100);
    EXPECT_EQ(pages.size(), 4u);
    slider->OnLeftUp(Point(80, 10), 0);
    hosted.Rest(1000);
    EXPECT_EQ(pages.size(), 4u) << "the release ends the repeat";
    EXPECT_EQ(slider->GetMode(), Slider::kIdle);
    // No timer may be left behind, beyond the silence checked above.
    EXPECT_TRUE(hosted.canvas.GetTimers().empty());
}

TEST_F(Sliders, AnArrowPressStepsAndRepeatsLikeAPagePress)
{
    // The fixture's slider has the same bounds in the same panel, so it is removed before the
    // arrowed one takes its place.
    delete slider;
    auto* arrowed = Make<ArrowSlider>(0);
    hosted.PointerAt(*arrowed, Point(110, 10));
    EXPECT_TRUE(arrowed->OnLeftDown(Point(110, 10), 0));
    // x 110 lies in the increment arrow, 105 to 114, and its target is 110 - 14 = 96. An arrow
    // press captures the mouse just as a drag does.
    EXPECT_EQ(arrows, (std::vector<Step>{{true, 96, false}}));
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), arrowed);
    // One step at the press, one after 500 and one after a further 100 make the three counted
    // below.
    hosted.Rest(500);
    hosted.Rest(100);
    EXPECT_EQ(arrows.size(), 3u);
    EXPECT_EQ(arrowed->GetMode(), Slider::kArrowRepeating);
    arrowed->OnLeftUp(Point(110, 10), 0);
    EXPECT_TRUE(arrowed->OnLeftDown(Point(3, 10), 0));
    // x 3 would give -11, so the reported target is clamped to 0.
    EXPECT_EQ(arrows.back(), (Step{false, 0, false}));
    arrowed->OnLeftUp(Point(3, 10), 0);

    // Outside every area: consumed, or left to the parent.
    events.clear();
    // y 40 is below the slider's 20 pixels, so neither track nor arrow is hit. The press is still
    // announced and consumed, but nothing is captured.
    EXPECT_TRUE(arrowed->OnLeftDown(Point(60, 40), 0));
    EXPECT_EQ(events, (std::vector<std::string>{"pressed", "activity"}));
    arrowed->pressOutsideConsumed = false;
    EXPECT_FALSE(arrowed->OnLeftDown(Point(60, 40), 0));
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(Sliders, ModifiedPressesAltClickOrPassShiftToTheParent)
{
    // Alt is read from the keyboard state set here; the modifiers argument of the presses below
    // stays 0.
    Win::SetKeyDown(Win::VK_MENU, true);
    EXPECT_TRUE(slider->OnLeftDown(Point(64, 10), 0));
    EXPECT_EQ(events, (std::vector<std::string>{"alt", "pressed", "activity"}));
    EXPECT_EQ(slider->GetPosition(), 0u);
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
    Win::SetKeyDown(Win::VK_SHIFT, true);
    events.clear();
    slider->OnLeftDown(Point(64, 10), 0);
    EXPECT_EQ(events.front(), "captured") << "Alt with Shift is an ordinary press";
    slider->OnLeftUp(Point(64, 10), 0);
    Win::SetKeyDown(Win::VK_CONTROL, true);
    events.clear();
    slider->OnLeftDown(Point(64, 10), 0);
    EXPECT_EQ(events.front(), "alt") << "Alt, Shift and Ctrl together";
    // The simulated keys stay down until reset, and Alt would otherwise turn the later presses of
    // this test into Alt clicks.
    Win::ResetInputState();

    slider->SetPassShiftClicks(true);
    events.clear();
    EXPECT_FALSE(slider->OnLeftDown(Point(64, 10), Frame::kShift));
    EXPECT_FALSE(slider->OnLeftDoubleClick(Point(64, 10), Frame::kShift));
    EXPECT_TRUE(events.empty());
    slider->takesFocus = false;
    // An ordinary press takes the focus, as the Alt with Shift press above did. It is dropped here
    // so that the check below shows this press did not take it.
    frame.SetFocusWindow(nullptr);
    EXPECT_TRUE(slider->OnLeftDown(Point(64, 10), 0));
    EXPECT_EQ(events, (std::vector<std::string>{"focus requested", "captured", "pressed", "activity"}));
    EXPECT_NE(frame.GetFocus().GetFocusWindow(), slider);
    slider->OnLeftUp(Point(64, 10), 0);

    EXPECT_FALSE(slider->OnRightDown(Point(64, 10), 0));
    slider->rightPressMoves = true;
    EXPECT_TRUE(slider->OnRightDown(Point(64, 10), 0));
    EXPECT_EQ(slider->GetPosition(), 50u);
    // Both right presses emit the signal, whether or not they were consumed. Counting is used
    // because events still holds the entries of the left press.
    EXPECT_EQ(std::count(events.begin(), events.end(), "right"), 2);
}

// A step of 1 for key 38 becomes 2 with Shift, 0 with Ctrl and 1 with both; key 33 starts at 2.
// Key 36 heads for the left or top end, which is down for a horizontal slider but up for a
// vertical one, since position 0 is at the bottom there. Key 35 does the reverse.
TEST_F(Sliders, KeysStepByModifiersAndHomeAndEndFollowTheOrientation)
{
    struct Case {
        int orientation;
        uint32_t key;
        uint32_t modifiers;
        std::optional<KeyStepRecord> step;
    };
    constexpr uint32_t shift = 0x10;
    constexpr uint32_t ctrl = 0x08;
    const Case cases[] = {
        {0, 38, 0, KeyStepRecord{true, 1u, false}},
        {0, 39, shift, KeyStepRecord{true, 2u, false}},
        {0, 37, ctrl, KeyStepRecord{false, 0u, false}},
        {0, 38, ctrl | shift, KeyStepRecord{true, 1u, false}},
        {0, 40, 0, KeyStepRecord{false, 1u, false}},
        {0, 33, 0, KeyStepRecord{true, 2u, false}},
        {0, 34, ctrl, KeyStepRecord{false, 1u, false}},
        {0, 36, 0, KeyStepRecord{false, std::nullopt, false}},
        {0, 35, 0, KeyStepRecord{true, std::nullopt, false}},
        {1, 36, 0, KeyStepRecord{true, std::nullopt, false}},
        {1, 35, 0, KeyStepRecord{false, std::nullopt, false}},
        {0, 65, 0, std::nullopt},
        {0, 32, 0, std::nullopt},
        {0, 41, 0, std::nullopt},
    };
    Slider* vertical = Make<Slider>(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers);
        keys.clear();
        Slider* target = c.orientation == 0 ? slider : vertical;
        // The return value says whether the key was consumed, and it must agree with whether a
        // step was emitted.
        EXPECT_EQ(target->OnKeyDown(c.key, c.modifiers, true), c.step.has_value());
        if (c.step) {
            KeyStepRecord expected = *c.step;
            // The table is written with false, but the key is sent as a repeat, so the flag has to
            // arrive unchanged in the signal.
            std::get<2>(expected) = true;
            EXPECT_EQ(keys, std::vector<KeyStepRecord>{expected});
        } else {
            EXPECT_TRUE(keys.empty());
        }
    }
    slider->ignoredKeys = {38};
    EXPECT_FALSE(slider->OnKeyDown(38, 0, false));
    // A key on the ignored list is turned away when pressed, yet its release is still consumed.
    EXPECT_TRUE(slider->OnKeyUp(38, 0));
}

TEST_F(Sliders, F2AsksTheGroupWithoutAReadoutBoxAndEditsInlineWithOne)
{
    slider->horizontalReadoutHeightOverride = 0;
    // The override is a plain field, and assigning it moves nothing. Layout has to run before the
    // readout box and the text's visibility follow.
    slider->Layout();
    ASSERT_TRUE(slider->GetHorizontalReadoutRect().IsEmpty());
    EXPECT_FALSE(slider->GetReadout()->IsVisible()) << "an override of 0 hides the readout";
    EXPECT_TRUE(slider->OnKeyDown(113, 0, false));
    EXPECT_TRUE(slider->OnKeyDown(4096, 0, false));
    EXPECT_EQ(events, (std::vector<std::string>{"edit requested", "edit requested"}));
    EXPECT_TRUE(entered.empty()) << "no editor opened";
    EXPECT_FALSE(slider->OnKeyDown(113, 0x08, false)) << "Ctrl+F2 is not the edit key";

    // A readout box: the editor opens over it and commits what was typed, letters refused.
    slider->horizontalReadoutHeightOverride = 14;
    slider->Layout();
    slider->SetReadoutText("0.5");
    for (const char16_t unit : std::u16string(u"\b\b\b-2k5"))
        Win::EditBox::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    // The input is queued before the editor opens, because the call that opens it reads the queue
    // and comes back once Return has closed it. The three backspaces above match the three
    // characters of 0.5.
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
    EXPECT_TRUE(slider->OnKeyDown(113, 0, false));
    EXPECT_EQ(entered, std::vector<String>{String("-2-5")});
    // The editor hands the focus back to the slider when it closes.
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), slider);

    // Cancelled: nothing entered; inline editing off: nothing opens.
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_ESCAPE, 0);
    slider->EditReadoutInline();
    EXPECT_EQ(entered.size(), 1u);
    slider->inlineEditingEnabled = false;
    // No input is queued for this call, since no editor should open to read it.
    slider->EditReadoutInline();
    EXPECT_EQ(entered.size(), 1u);
}

TEST_F(Sliders, DoubleClicksEditTheReadoutOrReportThemselves)
{
    slider->horizontalReadoutHeightOverride = 14;
    slider->Layout();
    const Rect box = slider->GetHorizontalReadoutRect();
    Win::EditBox::PostKeyboardInput(Win::WM_CHAR, u'7', 0);
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
    // Two pixels inside the readout box, so the double click edits. It adds nothing to events,
    // which is why the list below holds only the second double click.
    EXPECT_TRUE(slider->OnLeftDoubleClick(Point(box.x1 + 2, box.y1 + 2), 0));
    EXPECT_EQ(entered, std::vector<String>{String("7")});
    EXPECT_TRUE(slider->OnLeftDoubleClick(Point(60, 5), 0));
    EXPECT_EQ(events, (std::vector<std::string>{"double"}));
    slider->doubleClickEdits = false;
    events.clear();
    slider->OnLeftDoubleClick(Point(60, 5), 0);
    EXPECT_EQ(events.front(), "captured") << "a plain press";
    slider->OnLeftUp(Point(60, 5), 0);
}

TEST_F(Sliders, TheInlineEditorRefusesLettersBlanksSignsAndSymbolsButNotNumbers)
{
    const std::vector<char> rejected = slider->GetRejectedEditCharacters();
    const auto refused = [&](int c) {
        // Codes above 0x7F turn negative where char is signed. Casting the sought value to char as
        // well gives both sides of the comparison the same form.
        return std::find(rejected.begin(), rejected.end(), static_cast<char>(c)) != rejected.end();
    };
    for (const int c :
         std::initializer_list<int>{'a', 'Z', ' ', '\t', '\r', '!', '+', '(', '%', 0xA0, 0xB5, 0xD7, 0xE9, 0xAB}) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_TRUE(refused(c));
    }
    // Digits, the three number signs, control characters and other numbers (superscripts, fractions).
    for (const int c :
         std::initializer_list<int>{'0', '9', ',', '-', '.', 0x01, 0x7F, 0x9F, 0xAD, 0xB2, 0xB9, 0xBD, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_FALSE(refused(c));
    }
}

TEST_F(Sliders, TheReadoutSitsBesideTheTrackInTheParentsParent)
{
    // Horizontal: anchored at (w + 5, h / 2), by the alignment.
    slider->SetReadoutText("50 %");
    Text* readout = slider->GetReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetName(), String("Pan Slider Readout Text"));
    EXPECT_EQ(readout->GetParent(), &panel);
    const int32_t tw = readout->GetWidth();
    const int32_t th = readout->GetHeight();
    ASSERT_GT(tw, 0);
    struct Case {
        const char* alignment;
        int32_t left;
    };
    // 130 is the slider's left edge 10, its width 115 and the gap of 5. The alignment decides
    // which part of the text sits there: its left end, its middle or its right end.
    for (const Case c : {Case{"Left", 130}, Case{"Center", 130 - tw / 2}, Case{"Right", 130 - tw}}) {
        SCOPED_TRACE(c.alignment);
        HAlignment value = HAlignment::Left;
        // Turned into a std::string so that == compares the characters and not two addresses.
        if (std::string(c.alignment) == "Center")
            value = HAlignment::Center;
        else if (std::string(c.alignment) == "Right")
            value = HAlignment::Right;
        slider->SetTypedProperty(Slider::kReadoutHorizontalAlignment, value);
        EXPECT_EQ(readout->GetBounds().x1, c.left);
        EXPECT_EQ(readout->GetBounds().y1, 10 + 10 - th / 2);
    }

    // In a group the readout is the group's parent's; it follows the slider when that moves.
    auto* group = new SimpleSliderGroup(&frame, &panel, "Width SliderGroup", "", kVertical);
    EXPECT_EQ(group->GetSlider()->GetReadout()->GetParent(), &panel);
    // Moving the slider puts its readout under the new parent's parent: inner leads to other, and
    // other, which has no parent, leads to null.
    Window other(&frame, nullptr, "Other");
    Window inner(&frame, &other, "Inner");
    Window::SetParent(slider, &inner);
    EXPECT_EQ(readout->GetParent(), &other);
    Window::SetParent(slider, &other);
    EXPECT_EQ(readout->GetParent(), nullptr) << "the frame's top level";
    // The slider now belongs under the local window other, so it is deleted here while that parent
    // still exists.
    delete slider;
    slider = nullptr;

    // The height override 0 hides it at the next placement.
    Slider* vertical = Make<Slider>(1);
    vertical->SetReadoutText("-6.0");
    EXPECT_TRUE(vertical->GetReadout()->IsVisible());
    const Rect box = vertical->GetVerticalReadoutRect();
    // In the slider's own coordinates: 10 + 5 - 15 = 0, so the box is 30 pixels wide from x 0 to
    // 29. It begins at y 115, right below the track, and is as high as the text.
    EXPECT_EQ(box, Rect(20 / 2 + 5 - 15, 20 / 2 + 5 - 15 + 29, 115, 115 + vertical->GetReadout()->GetHeight() - 1));
    vertical->horizontalReadoutHeightOverride = 0;
    vertical->PlaceReadoutHorizontal();
    EXPECT_FALSE(vertical->GetReadout()->IsVisible());
    // The override is still 0 at this point. Setting the property shows the text again without a
    // placement.
    vertical->SetBoolProperty(Slider::kReadoutVisible, true);
    EXPECT_TRUE(vertical->GetReadout()->IsVisible());

    // A horizontal slider: the override empties its readout box and hides the text when the
    // slider is next laid out, not before.
    Slider* horizontal = Make<Slider>(0);
    horizontal->SetReadoutText("50 %");
    horizontal->horizontalReadoutHeightOverride = 0;
    EXPECT_TRUE(horizontal->GetReadout()->IsVisible());
    // The change of bounds brings on the layout that applies the override.
    horizontal->SetBounds(10, 40, 115, 20);
    EXPECT_FALSE(horizontal->GetReadout()->IsVisible());
    EXPECT_TRUE(horizontal->GetHorizontalReadoutRect().IsEmpty());
}

TEST_F(Sliders, DisablingDimsTheSliderAndItsReadout)
{
    slider->SetEnabled(false);
    EXPECT_EQ(slider->GetSubtreeAlpha(), 120);
    // The readout is a child of the panel and not of the slider, so it cannot inherit the dimming
    // and has to be given the same alpha itself.
    EXPECT_EQ(slider->GetReadout()->GetSubtreeAlpha(), 120);
    slider->SetEnabled(true);
    EXPECT_EQ(slider->GetReadout()->GetSubtreeAlpha(), 255);
    slider->SetUIntProperty(Slider::kReadoutTextColor, 0xFF123456u);
    EXPECT_EQ(slider->GetReadout()->GetColor(), 0xFF123456u);
    // The focus rectangle is in the panel's coordinates, with inclusive ends: 10 + 115 - 1 = 124
    // and 10 + 20 - 1 = 29.
    EXPECT_EQ(slider->GetFocusRect(), Rect(10, 124, 10, 29));
}

TEST_F(Sliders, TheBaseLookIsAGreyTrackWithALighterHandle)
{
    // The handle then covers x 50 to 64. The samples below take its two outline columns, its
    // middle at 57, and the track on both sides at 20 and 70.
    slider->SetPosition(50);
    const TestSupport::WindowPixels pixels(*slider);
    const auto at = [&](int32_t x, int32_t y) { return pixels.At(x, y); };
    EXPECT_EQ(at(0, 0), 0xFF000000u);
    EXPECT_EQ(at(20, 10), 0xFF888888u);
    EXPECT_EQ(at(50, 10), 0xFF000000u) << "the handle's outline";
    EXPECT_EQ(at(57, 10), 0xFFAAAAAAu);
    EXPECT_EQ(at(64, 10), 0xFF000000u);
    EXPECT_EQ(at(70, 10), 0xFF888888u);
}

}  // namespace
}  // namespace UI
