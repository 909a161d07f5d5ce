/*
 * Drives a Slider through keys, mouse events on its inner primitive, typed text, properties and
 * timers, then checks the value that lands in the bound parameter and what the slider shows for
 * it. Input passes through the slider to the parameter, and the new value comes back as readout
 * text and as a primitive position from 0 to 1. GoogleTest builds a fresh fixture for each test,
 * so nothing carries over between tests, but rows of a case table may build on the value the row
 * before them left. Hover and timeout tests run on a clock that they move by hand.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "flex/Slider.h"
#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/support/ManualTickCount.h"
#include "ui/core/Window.h"

namespace {

using Brisvel::EnumOrFloatController;
using Brisvel::ModifierEvent;
using Brisvel::Slider;
using FlexTestSupport::Rect;

// A float parameter that counts the host's gesture hooks.
class CountingFloatParam : public Controller::FloatParamMemory {
public:
    using FloatParamMemory::FloatParamMemory;
    // Compared as a pair with ends: equal counts after an interaction mean that each opened
    // gesture was also closed.
    int begins = 0;
    int ends = 0;

protected:
    void OnBeginChange() override { ++begins; }
    void OnEndChange() override { ++ends; }
};

// Members are destroyed in reverse order, so the parameters go away before the slider that may
// still be bound to them. Parameters local to a test body go earlier still.
struct FlexSlider : ::testing::Test {
    void Bind(Controller::FloatParam& param) { slider->SetProperty("Controller", EnumOrFloatController(&param)); }
    void Bind(Controller::EnumParam& param) { slider->SetProperty("Controller", EnumOrFloatController(&param)); }
    // Returns the handler's own result, so a test can tell a handled key from 0, which leaves the
    // key to the host. Pass down = false for the release.
    int Key(int key, uint32_t modifiers = 0, bool down = true)
    {
        Brisvel::KeyboardCompositeEvent event;
        event.key = key;
        event.modifiers = modifiers;
        return down ? slider->OnKeyDown(event) : slider->OnKeyUp(event);
    }
    std::string Readout() const { return slider->GetReadout()->GetText().Bytes(); }

    std::shared_ptr<Slider> slider = Slider::Create(Rect{});
    // The first argument is also the default that a reset returns to, which is why the double
    // click and Alt-click tests expect 50. The range of 100 makes one percent of the track equal
    // to one unit.
    CountingFloatParam level{50.0f, value_range<float>(0.0f, 100.0f), String("dB")};
    // The range includes both ends, so five labels cover the indexes 0 to 4 and index i sits at
    // track position i / 4.
    Controller::EnumParamMemory choice{
        0u, value_range<unsigned int>(0u, 4u),
        std::vector<String>{String("Off"), String("Low"), String("Mid"), String("High"), String("Max")}};
};

TEST_F(FlexSlider, ANewSliderDrivesAPrivateParameterOfItsOwn)
{
    const EnumOrFloatController controller = slider->CurrentController();
    // Given a pointer, boost::get returns null when the variant holds the other type, so the
    // ASSERT below can stop the test. The reference form used for the second slider would throw
    // instead.
    Controller::FloatParam* const* param = boost::get<Controller::FloatParam*>(&controller);
    ASSERT_NE(param, nullptr);
    ASSERT_NE(*param, nullptr);
    EXPECT_EQ((*param)->GetRange(), value_range<float>(0.0f, 100.0f));
    EXPECT_EQ((*param)->GetValue(), 0.0f);
    EXPECT_EQ(Readout(), "0.00");
    EXPECT_EQ(slider->GetLabel()->GetText(), String(""));
    EXPECT_TRUE(slider->GetReadout()->GetBackingWindow()->IsVisible());
    EXPECT_FALSE(slider->GetLabel()->GetBackingWindow()->IsVisible());
    const auto& primitive = *slider->GetPrimitive();
    EXPECT_EQ(primitive.GetValue(), 0.0f);
    ASSERT_TRUE(primitive.GetDrawnTrack().has_value());
    EXPECT_EQ(primitive.GetDrawnTrack()->width, 7.0f);
    ASSERT_TRUE(primitive.GetDrawnHandle().has_value());
    EXPECT_EQ(primitive.GetDrawnHandle()->size, 16.0f);
    EXPECT_EQ(primitive.GetLength(), 100.0f);
    EXPECT_EQ(primitive.GetAngle(), 0.0f);
    EXPECT_FLOAT_EQ(primitive.GetSensitivity(), 0.4f);
    // Children top to bottom: the track, the readout, the label over it.
    const auto& children = slider->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], slider->GetPrimitive());
    EXPECT_EQ(children[1], slider->GetReadout());
    EXPECT_EQ(children[2], slider->GetLabel());
    EXPECT_EQ(slider->GetReadout()->GetEditConfig().trigger, 1);
    EXPECT_TRUE(slider->SkipsChildrenInFocusWalk());

    // Two sliders never share their private parameters.
    const auto other = Slider::Create(Rect{});
    const EnumOrFloatController second = other->CurrentController();
    EXPECT_NE(boost::get<Controller::FloatParam*>(second), *param);
}

TEST_F(FlexSlider, KeysStepAFloatParameter)
{
    Bind(level);
    struct Case {
        int key;
        uint32_t modifiers;
        float from;
        float expected;
    };
    const uint32_t shift = ModifierEvent::kShift;
    const uint32_t control = ModifierEvent::kControl;
    // The plain step is 1 on this range. Shift multiplies it by 10, Control or the Windows key
    // divides it by 10, and Shift with Control cancels out to 1. A page is 10 steps, so Shift with
    // Page Up asks for 50 + 100 and is clamped to 100. The last two rows clamp as well: 0 - 1
    // stays 0 and 99.5 + 1 stops at 100.
    const Case cases[] = {
        {Slider::kUp, 0, 50, 51},
        {Slider::kRight, 0, 50, 51},
        {Slider::kUp, shift, 50, 60},
        {Slider::kUp, control, 50, 50.1f},
        {Slider::kUp, ModifierEvent::kWindowsKey, 50, 50.1f},
        {Slider::kUp, shift | control, 50, 51},
        {Slider::kDown, 0, 50, 49},
        {Slider::kLeft, shift, 50, 40},
        {Slider::kPageUp, 0, 50, 60},
        {Slider::kPageDown, 0, 50, 40},
        {Slider::kPageUp, shift, 50, 100},
        {Slider::kHome, 0, 50, 100},
        {Slider::kEnd, 0, 50, 0},
        {Slider::kDown, 0, 0, 0},
        {Slider::kUp, 0, 99.5f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " with " + std::to_string(c.modifiers) + " from " +
                     std::to_string(c.from));
        // Each row sets its own start value, so the rows do not depend on their order.
        level.SetValue(c.from);
        EXPECT_EQ(Key(c.key, c.modifiers), Brisvel::KeyboardListener::kHandled);
        EXPECT_FLOAT_EQ(level.GetValue(), c.expected);
        // The release is handled too, even in the row where the press could not move the value,
        // and it ends the key's gesture before the next row.
        EXPECT_EQ(Key(c.key, c.modifiers, false), Brisvel::KeyboardListener::kHandled);
    }
    EXPECT_EQ(Key('A'), 0) << "other keys are the host's";
    EXPECT_EQ(Key('A', 0, false), 0);
}

TEST_F(FlexSlider, KeysStepAnEnumParameterByWholeChoices)
{
    Bind(choice);
    struct Case {
        int key;
        unsigned from;
        unsigned expected;
    };
    // Up and Down move one choice, the page keys two, and Home and End go to the last and first.
    // Steps past an end stop there: Page Down from 0 stays 0 and Page Up from 4 stays 4.
    const Case cases[] = {
        {Slider::kUp, 0, 1},       {Slider::kPageUp, 0, 2}, {Slider::kDown, 0, 0}, {Slider::kPageDown, 0, 0},
        {Slider::kPageDown, 3, 1}, {Slider::kHome, 0, 4},   {Slider::kEnd, 3, 0},  {Slider::kPageUp, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " from " + std::to_string(c.from));
        choice.SetValue(c.from);
        // Shift is held for all rows and must not scale a step: Up from 0 gives 1, where the
        // tenfold step of a float would run to 4.
        Key(c.key, ModifierEvent::kShift);
        EXPECT_EQ(choice.GetValue(), c.expected);
    }
    // The last row leaves the parameter at 4, so the readout shows the label of that index and not
    // the number.
    EXPECT_EQ(Readout(), "Max");
}

TEST_F(FlexSlider, F2ChangesNothingAndOnlyAHandledPressOpensTheEditorOnRelease)
{
    Bind(level);
    // Outside a window the editor cannot open (the picture test opens it); the value stays.
    EXPECT_EQ(Key(Slider::kF2), Brisvel::KeyboardListener::kHandled);
    EXPECT_EQ(level.GetValue(), 50.0f);
    EXPECT_EQ(Key(Slider::kF2, 0, false), 0);
    EXPECT_EQ(Key(Slider::kF2, 0, false), 0) << "a release without a press";
    EXPECT_EQ(Key(Slider::kKeypadEnter), Brisvel::KeyboardListener::kHandled);
    EXPECT_EQ(level.GetValue(), 50.0f);
}

TEST_F(FlexSlider, EnumPositionsRoundToTheNearestChoice)
{
    Bind(choice);
    // The position is scaled by the span of 4 and halves round up: 0.625 gives 2.5 and so 3, 0.125
    // gives 0.5 and so 1, while 0.1 gives 0.4 and so 0.
    for (const auto& [position, index] :
         {std::pair{0.625f, 3u}, std::pair{0.125f, 1u}, std::pair{0.1f, 0u}, std::pair{1.0f, 4u}}) {
        SCOPED_TRACE(position);
        slider->ValueChanged(position);
        EXPECT_EQ(choice.GetValue(), index);
        // The primitive snaps to the chosen index instead of staying where it was put: 0.625 ends
        // up at 3 / 4 = 0.75.
        EXPECT_FLOAT_EQ(slider->GetPrimitive()->GetValue(), static_cast<float>(index) / 4.0f);
    }
    // With a single choice the span is 0, so the position cannot come from dividing by it. The
    // slider has to report 0 and keep the one legal value wherever the handle is put.
    Controller::EnumParamMemory single{2u, value_range<unsigned int>(2u, 2u)};
    Bind(single);
    EXPECT_EQ(slider->GetPrimitive()->GetValue(), 0.0f);
    slider->ValueChanged(0.7f);
    EXPECT_EQ(single.GetValue(), 2u);
}

TEST_F(FlexSlider, TheInlineEditorShowsAndTakesTypedValues)
{
    Controller::FloatParamMemory frequency{0.123f, value_range<float>(0.0f, 20000.0f), String("Hz")};
    slider->SetProperty("Controller", EnumOrFloatController(&frequency));
    EXPECT_EQ(slider->TextForEditing(), String("0.12"));
    struct Case {
        const char* typed;
        float expected;
    };
    // Rows run in order on one parameter. Typing back the displayed "0.12" keeps the more exact
    // 0.123, while "0.13" is a real change. A k multiplies by 1000, with or without the unit, and
    // text that holds no number leaves the 12 set just before.
    const Case cases[] = {
        {"0.12", 0.123f},   {"0.13", 0.13f}, {"2k", 2000.0f},   {"440 Hz", 440.0f},
        {"2 kHz", 2000.0f}, {"12", 12.0f},   {"volume", 12.0f}, {"", 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Stands for opening the editor. It comes before each commit because the typed text is
        // judged against the text the editor opened with.
        slider->TextForEditing();
        slider->Commit(String(c.typed));
        EXPECT_FLOAT_EQ(frequency.GetValue(), c.expected);
    }
    slider->SetProperty("Inline Edit Decimal Places", 3);
    EXPECT_EQ(slider->GetInlineFormat(), "{:.3f}");
    // The value is still 12 from the table. The editing text takes the new number of decimals and
    // carries no unit, unlike the readout.
    EXPECT_EQ(slider->TextForEditing(), String("12.000"));
}

TEST_F(FlexSlider, AnEnumTakesTheTruncatedNumberClampedAndIgnoresWhatIsNoNumber)
{
    Bind(choice);
    choice.SetValue(2u);
    EXPECT_EQ(slider->TextForEditing(), String("Mid"));
    struct Case {
        const char* typed;
        unsigned expected;
    };
    // The fraction is cut, not rounded, so "3.9" gives 3, and finite numbers out of range are
    // clamped: "-1" to 0 and "1e30" to 4. The row "2" sets the value that the rows after it must
    // leave alone, as infinities and NaN are ignored rather than clamped and the k suffix is not
    // accepted here.
    const Case cases[] = {
        {"3.9", 3}, {"1", 1},    {"-1", 0},  {"1e30", 4}, {"2", 2},
        {"inf", 2}, {"-inf", 2}, {"nan", 2}, {"Mid", 2},  {"3k", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        slider->Commit(String(c.typed));
        EXPECT_EQ(choice.GetValue(), c.expected);
    }
}

TEST_F(FlexSlider, ADragIsOneGestureOfTheHost)
{
    Bind(level);
    const auto primitive = slider->GetPrimitive();
    // The slider was made with an empty rectangle, so the primitive needs a real frame before
    // positions mean anything. The width of 116 is the track length of 100 plus the 16 of the
    // handle, half of it at each end.
    primitive->ModifyFrame([](Rect& frame) { frame = Rect{0, 0, 116, 16}; });
    Brisvel::MouseCompositeEvent event;
    // The track starts 8 in from the left, so x = 33 is 25 along a track of 100 and sets the value
    // to 25.
    event.location = {8 + 25, 8};
    event.clickCount = 1;
    primitive->OnMouseDown(event);
    EXPECT_TRUE(slider->IsGestureOpen());
    EXPECT_FLOAT_EQ(level.GetValue(), 25.0f);
    // The same event object is reused, so the pointer goes from x = 33 to 83 and the value from 25
    // to 75.
    event.location.x += 50;
    primitive->OnMouseMove(event);
    EXPECT_FLOAT_EQ(level.GetValue(), 75.0f);
    EXPECT_EQ(Readout(), "75.00 dB");
    EXPECT_FLOAT_EQ(primitive->GetValue(), 0.75f);
    primitive->OnMouseUp(event);
    EXPECT_FALSE(slider->IsGestureOpen());
    EXPECT_EQ(level.begins, 1);
    EXPECT_EQ(level.ends, 1);

    // A double click: the first click is a gesture, the second resets to the default.
    event.clickCount = 1;
    primitive->OnMouseDown(event);
    primitive->OnMouseUp(event);
    event.clickCount = 2;
    primitive->OnMouseDown(event);
    primitive->OnMouseUp(event);
    EXPECT_EQ(level.GetValue(), 50.0f);
    // One pair comes from the drag, one from the first click and one from the reset. The second
    // press therefore adds a single pair, not one for a gesture and another for the set inside it.
    EXPECT_EQ(level.begins, 3) << "the gesture and the reset's own set";
    EXPECT_EQ(level.ends, 3);
}

// What the undo history hears: one report per change the user finished, none for a gesture that
// left the value as it found it, and none for the steps inside a gesture.
TEST_F(FlexSlider, EachFinishedChangeIsReportedOnceAsNameAndReadout)
{
    Bind(level);
    slider->SetInteractionName(String("Level"));
    std::vector<std::string> reports;
    // Reports are collected in order, so the comparison below also catches a report that is
    // doubled or comes at the wrong moment.
    slider->SetInteractionFinishedWithDesc([&reports](std::string text) { reports.push_back(std::move(text)); });
    const auto primitive = slider->GetPrimitive();
    primitive->ModifyFrame([](Rect& frame) { frame = Rect{0, 0, 116, 16}; });
    // The track runs from x 8 to 108 over the range 0 to 100.
    const auto mouse = [&primitive](float value, int clickCount = 1, uint32_t modifiers = 0) {
        Brisvel::MouseCompositeEvent event;
        event.location = {8 + value, 8};
        event.clickCount = clickCount;
        event.modifiers = modifiers;
        event.button = Brisvel::MouseEvent::kLeftButton;
        return event;
    };
    const auto down = [&](float value, int clickCount = 1, uint32_t modifiers = 0) {
        auto event = mouse(value, clickCount, modifiers);
        primitive->OnMouseDown(event);
    };
    const auto move = [&](float value) {
        auto event = mouse(value);
        primitive->OnMouseMove(event);
    };
    const auto up = [&](float value) {
        auto event = mouse(value);
        primitive->OnMouseUp(event);
    };
    // Wheel notches have no press or release to group them, so each one counts as a finished
    // change of its own.
    const auto wheel = [&primitive] {
        Brisvel::ScrollCompositeEvent event;
        event.deltaY = 120.0f;
        primitive->OnScroll(event);
    };
    struct Case {
        const char* gesture;
        float from;
        std::function<void()> play;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"a drag over several moves",
         70,
         [&] {
             // The press lands on the current value, so the moves alone change it. Only the value
             // at release is reported, not the 20 and 35 on the way.
             down(70);
             move(20);
             move(35);
             move(40);
             up(40);
         },
         {"Level : 40.00 dB"}},
        {"a drag back to where it began",
         70,
         [&] {
             // The value does change to 20 during the drag, so the missing report shows that the
             // start and end of the gesture are compared, not its steps.
             down(70);
             move(20);
             move(70);
             up(70);
         },
         {}},
        {"a press and release where the value is",
         70,
         [&] {
             down(70);
             up(70);
         },
         {}},
        {"a click on the track",
         70,
         [&] {
             down(30);
             up(30);
         },
         {"Level : 30.00 dB"}},
        {"a double click on the handle",
         70,
         [&] {
             // The first click leaves 70 as it is and reports nothing. The second press resets to
             // the default of 50, which gives the only report.
             down(70);
             up(70);
             down(70, 2);
             up(70);
         },
         {"Level : 50.00 dB"}},
        {"a double click at the default",
         50,
         [&] {
             down(50);
             up(50);
             down(50, 2);
             up(50);
         },
         {}},
        {"an Alt-click",
         70,
         [&] {
             // With Alt the position of the press is ignored: a plain press here would set 10, but
             // this one resets to 50.
             down(10, 1, Brisvel::ModifierEvent::kAlt);
             up(10);
         },
         {"Level : 50.00 dB"}},
        {"Up held with its repeats",
         70,
         [&] {
             // Repeated presses without a release stay in one gesture, so 71 and 72 go unreported
             // and the release reports 73.
             Key(Slider::kUp);
             Key(Slider::kUp);
             Key(Slider::kUp);
             Key(Slider::kUp, 0, false);
         },
         {"Level : 73.00 dB"}},
        {"Up and Down held together",
         70,
         [&] {
             // The value goes from 70 to 71 and back to 70. Both keys share one gesture; if each
             // had its own, the step to 71 would be reported.
             Key(Slider::kUp);
             Key(Slider::kDown);
             Key(Slider::kUp, 0, false);
             Key(Slider::kDown, 0, false);
         },
         {}},
        {"two wheel notches",
         70,
         [&] {
             wheel();
             wheel();
         },
         {"Level : 71.50 dB", "Level : 73.00 dB"}},
        {"a typed value",
         70,
         [&] {
             slider->TextForEditing();
             slider->Commit(String("62"));
         },
         {"Level : 62.00 dB"}},
        {"the text the editor opened with",
         70,
         [&] {
             // The editor opens with the value rounded to its decimals, so committing that text
             // unchanged must not count as a change.
             const std::optional<String> text = slider->TextForEditing();
             slider->Commit(text.value_or(String("")));
         },
         {}},
        {"F2 pressed and released",
         70,
         [&] {
             Key(Slider::kF2);
             Key(Slider::kF2, 0, false);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        // The start value is set before the list is cleared, so a report caused by this set-up
        // could not be mistaken for one from the gesture.
        level.SetValue(c.from);
        reports.clear();
        c.play();
        EXPECT_EQ(reports, c.reports);
        // A gesture left open would swallow the reports of the next row, so each row has to end
        // with none.
        EXPECT_FALSE(slider->IsGestureOpen());
    }

    slider->SetInteractionName(String(""));
    reports.clear();
    // The value stood at 70, so this click to 10 is a real change and only the empty name can keep
    // it silent.
    down(10);
    up(10);
    EXPECT_TRUE(reports.empty()) << "a slider without a name reports nothing";
}

TEST_F(FlexSlider, AParameterGoneDuringADragLeavesAnInertGesture)
{
    auto gone = std::make_unique<CountingFloatParam>(10.0f, value_range<float>(0.0f, 100.0f));
    Bind(*gone);
    slider->BeginGesture();
    EXPECT_EQ(gone->begins, 1);
    // The slider is bound to another parameter while the gesture on the first is open, and then
    // the first is destroyed. EndGesture must not reach the old one through a kept pointer, so its
    // end count cannot be checked here.
    Bind(level);
    gone.reset();
    slider->EndGesture();
    EXPECT_FALSE(slider->IsGestureOpen());
}

TEST_F(FlexSlider, TheReadoutFollowsItsPropertiesAndTheParameter)
{
    Bind(level);
    EXPECT_EQ(Readout(), "50.00 dB");
    // This field is set directly and not through SetProperty, so the text is rebuilt by the
    // explicit call that follows.
    slider->blankBeforeUnits = false;
    slider->UpdateInlineEditText();
    EXPECT_EQ(Readout(), "50.00dB");
    slider->SetProperty("Show Units", false);
    level.SetValue(12.3449f);
    EXPECT_EQ(Readout(), "12.34");
    // Precision counts significant digits, not decimals: three of them turn 12.3449 into 12.3.
    // Setting the decimal places to 0 afterwards shortens it to 12.
    slider->SetProperty("Readout Precision", std::optional<int>(3));
    EXPECT_EQ(Readout(), "12.3");
    slider->SetProperty("Readout Decimal Places", 0);
    EXPECT_EQ(Readout(), "12");

    // The leading plus repaints now and shows with the next text.
    slider->SetProperty("Display Leading Plus", true);
    EXPECT_EQ(Readout(), "12");
    level.SetValue(3.0f);
    EXPECT_EQ(Readout(), "+3");
}

TEST_F(FlexSlider, FillDirectionTakesOnlyItsTwoValues)
{
    slider->SetProperty("Fill Direction", 1);
    EXPECT_EQ(slider->GetPrimitive()->GetFillDirection(), Brisvel::Primitive::Slider::Bipolar);
    // The invalid 2 is tried while Bipolar is set, so ignoring it can be told apart from falling
    // back to Unipolar.
    slider->SetProperty("Fill Direction", 2);
    EXPECT_EQ(slider->GetPrimitive()->GetFillDirection(), Brisvel::Primitive::Slider::Bipolar);
    slider->SetProperty("Fill Direction", 0);
    EXPECT_EQ(slider->GetPrimitive()->GetFillDirection(), Brisvel::Primitive::Slider::Unipolar);
}

TEST_F(FlexSlider, TrackPropertiesReachThePrimitive)
{
    // Angles are clamped to the range from 0 to a full turn and not wrapped: 7 becomes 2π, where
    // wrapping would give about 0.72.
    slider->SetProperty("Angle", 7.0f);
    EXPECT_EQ(slider->GetPrimitive()->GetAngle(), 6.2831855f);
    slider->SetProperty("Angle", -1.0f);
    EXPECT_EQ(slider->GetPrimitive()->GetAngle(), 0.0f);
    // The intrinsic width is the length plus the handle size, 60 + 16 = 76, and the height below
    // follows the handle when that grows to 20.
    slider->SetProperty("Length", 60.0f);
    EXPECT_EQ(slider->GetPrimitive()->GetIntrinsicSize().width, 76.0f);
    slider->SetProperty("Sensitivity", 0.8f);
    EXPECT_EQ(slider->GetPrimitive()->GetSensitivity(), 0.8f);
    slider->SetProperty("Handle", Brisvel::Primitive::Slider::Handle(
                                      Brisvel::Primitive::Slider::DrawnHandle{Brisvel::Color{}, std::nullopt, 20.0f}));
    EXPECT_EQ(slider->GetPrimitive()->GetIntrinsicSize().height, 20.0f);
}

TEST_F(FlexSlider, TheLabelFontMovesTheLabelUpByItsHeight)
{
    const auto topMargin = [this] { return YGNodeStyleGetMargin(slider->GetLabel()->GetYogaNode(), YGEdgeTop); };
    // The negative top margin equals the label's own height, which pulls the label up over the
    // readout. It has to be worked out again whenever the font changes that height.
    const float before = topMargin().value;
    EXPECT_LT(before, 0.0f);
    EXPECT_FLOAT_EQ(before, -slider->GetLabel()->IntrinsicSize().height);
    const Brisvel::Typeface large(Brisvel::GenericFontFamily::SansSerif, 3.0f * Brisvel::Typeface::kDefaultSize);
    slider->SetProperty("Label Font", large);
    EXPECT_LT(topMargin().value, before);
    EXPECT_FLOAT_EQ(topMargin().value, -slider->GetLabel()->IntrinsicSize().height);
    EXPECT_EQ(slider->GetReadout()->GetTextRecord().typeface, large);
}

TEST(FlexSliderSetup, SetupAppliesTheLabelTextButNotTheLabelColour)
{
    // Values that stand in the properties when Setup runs, whatever the label shows by then (a
    // style sheet's value reaches the holder without running any handler).
    auto slider = std::make_shared<Slider>(Rect{});
    slider->SetProperty("Label Text", String("Width"));
    slider->SetProperty("Label Text Color", Brisvel::Color{1.0f, 0.0f, 0.0f, 1.0f});
    slider->GetLabel()->SetText(String("stale"));
    const Brisvel::Color labelDefault{0.0f, 0.0f, 0.0f, 1.0f};
    slider->GetLabel()->SetTextColor(labelDefault);
    slider->Setup();
    EXPECT_EQ(slider->GetLabel()->GetText(), String("Width"));
    EXPECT_EQ(slider->GetLabel()->GetTextRecord().color.red, labelDefault.red);
    // Set again, the colour applies to the label and the readout.
    slider->SetProperty("Label Text Color", Brisvel::Color{0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(slider->GetLabel()->GetTextRecord().color.green, 1.0f);
    EXPECT_EQ(slider->GetReadout()->GetTextRecord().color.green, 1.0f);
}

// The display state with a clock the test moves.
struct FlexSliderTimers : FlexSlider {
    // The label and the readout take turns only with this off; otherwise the readout would stay
    // visible in the idle state.
    FlexSliderTimers() { slider->alwaysShowReadout = false; }
    void Wait(uint32_t milliseconds)
    {
        // Time moves in steps of 10 ms, with due timers and messages handled after each, so a
        // timer started by another one still runs within the same wait. A length that is no
        // multiple of 10 is rounded up.
        for (uint32_t i = 0; i < milliseconds; i += 10) {
            clock.Advance(10);
            Win::FlushTimerQueue();
            Win::PumpMessages();
        }
    }
    bool ReadoutShown() const { return slider->GetReadout()->GetBackingWindow()->IsVisible(); }
    bool LabelShown() const { return slider->GetLabel()->GetBackingWindow()->IsVisible(); }
    void Enter()
    {
        Brisvel::MouseCompositeEvent event;
        slider->OnMouseEnter(event);
    }
    void Exit()
    {
        Brisvel::MouseCompositeEvent event;
        slider->OnMouseExit(event);
    }

    TestSupport::ManualTickCount clock{1000};
    // Declared after the clock it refers to, so it is destroyed first and never outlives it.
    Win::ScopedTickClock installed{clock};
};

TEST_F(FlexSliderTimers, HoveringShowsTheReadoutAfterADelay)
{
    // The constructor changed the setting directly, so the visibility of the label and readout has
    // to be applied once by hand for the current state.
    slider->UpdateReadoutVisibility(slider->GetDisplayState());
    EXPECT_TRUE(LabelShown());
    EXPECT_FALSE(ReadoutShown());
    Enter();
    Wait(60);
    // Leaving after 60 ms must cancel the pending change. A timer still running would make the
    // slider Hovered during the next 300 ms, with no exit left to undo it.
    Exit();
    Wait(300);
    EXPECT_EQ(slider->GetDisplayState(), Slider::Idle);
    EXPECT_TRUE(LabelShown());
    Enter();
    Wait(300);
    EXPECT_EQ(slider->GetDisplayState(), Slider::Hovered);
    EXPECT_TRUE(ReadoutShown());
    EXPECT_FALSE(LabelShown());
    Exit();
    Wait(150);
    EXPECT_EQ(slider->GetDisplayState(), Slider::Idle);
    EXPECT_TRUE(LabelShown());
}

TEST_F(FlexSliderTimers, AfterADragTheReadoutStaysForOneActivityTimeout)
{
    Bind(level);
    slider->BeginGesture();
    EXPECT_EQ(slider->GetDisplayState(), Slider::Active);
    EXPECT_TRUE(ReadoutShown());
    slider->EndGesture();
    // The two waits bracket the timeout: still active 900 ms after the gesture ended, idle at 1100
    // ms.
    Wait(900);
    EXPECT_EQ(slider->GetDisplayState(), Slider::Active);
    Wait(200);
    EXPECT_EQ(slider->GetDisplayState(), Slider::Idle);
    EXPECT_TRUE(LabelShown());

    // Hovered while active: the readout stays for the hover once the activity ends.
    slider->BeginGesture();
    Enter();
    Wait(300);
    // The hover delay has passed by now, but an open gesture outranks hovering, so the state must
    // not drop to Hovered.
    EXPECT_EQ(slider->GetDisplayState(), Slider::Active);
    slider->EndGesture();
    Wait(1100);
    EXPECT_EQ(slider->GetDisplayState(), Slider::Hovered);
    // A typed value ends the activity the same way.
    slider->TextForEditing();
    EXPECT_EQ(slider->GetDisplayState(), Slider::Active);
    slider->Commit(String("20"));
    Wait(1100);
    EXPECT_EQ(slider->GetDisplayState(), Slider::Hovered);
    EXPECT_FLOAT_EQ(level.GetValue(), 20.0f);
}

}  // namespace
