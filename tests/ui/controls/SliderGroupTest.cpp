/*
 * Checks slider groups in a frame, without a native window: how positions, values and texts
 * convert into one another, and what mouse, wheel, keys, menu and clipboard do to the bound
 * parameter. A test makes a parameter, has the fixture build a group on it, then calls the group,
 * emits its slider's signals or sends mouse events to the frame. Results are read from the
 * parameter's value and its begin and end counts, from the readout, and from the undo texts that
 * the fixture collects. Many tests are tables of cases that build a new parameter and group for
 * each row.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/system/Clipboard.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/DialogBase.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/Menu.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {
namespace {

// A float parameter that counts its gestures and may stand for minus infinity at its minimum.
class RecordingParam : public Controller::FloatParamMemory {
public:
    RecordingParam(float value, value_range<float> range, bool minusInfinity = false)
        : Controller::FloatParamMemory(value, range), minusInfinity_(minusInfinity)
    {
    }
    // Answering true turns the range's minimum into the group's minimum override, which reads
    // "-Inf" and owns position 0.
    bool MinimumIsMinusInfinity() const override { return minusInfinity_; }
    void OnBeginChange() override { ++begins; }
    void OnEndChange() override { ++ends; }
    int begins = 0;
    int ends = 0;

private:
    bool minusInfinity_;
};

// Modifier bits as the group's mouse handlers take them. On the wheel Shift makes a step ten times
// larger and Ctrl ten times smaller; on a left click Shift swaps the value with the remembered
// one.
constexpr uint32_t kShift = 16;
constexpr uint32_t kControl = 8;

struct SliderGroups : ::testing::Test {
    // The frame comes before root because root is built on it. Groups made by a test are its
    // locals, so they are gone before both.
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    std::vector<String> undoTexts;

    SliderGroups()
    {
        root.SetBounds(0, 0, 400, 300);
        // The clipboard outlives a single test, so it is emptied here; otherwise a number left by
        // one test could affect the next.
        Win::OpenClipboard(this);
        Win::EmptyClipboard();
        Win::CloseClipboard();
    }

    // A group of the root, 41 x 100 when vertical: its slider's positions run from 0 to 85.
    std::unique_ptr<SimpleSliderGroup> Make(Controller::FloatParam* param, Orientation orientation = kVertical,
                                            const char* label = "Width")
    {
        // At (100, 50) the 41 x 100 vertical group covers x 100 to 140 and y 50 to 149 of the
        // root. At position 0 the 15-pixel handle covers y 135 to 149, so its centre is (120,
        // 142), the point the drag tests press. One position up is one pixel less in y.
        auto group = std::make_unique<SimpleSliderGroup>(&f.frame, &root, "Width", label, orientation, param);
        group->SetPosition(100, 50);
        // The texts of all groups made in a test land in the one list, in the order they were
        // sent.
        group->GetUndoTextSignal().Connect(root, [this](String& text) { undoTexts.push_back(text); });
        return group;
    }
    static String Readout(const SliderGroup& group) { return group.GetSlider()->GetReadout()->GetText(); }
    static void PutText(const char* text) { Util::SetClipboard(nullptr, std::nullopt, {}, String(text)); }
    static void PutBytes(uint32_t format, std::vector<uint8_t> bytes)
    {
        Util::SetClipboard(nullptr, format, bytes, String());
    }
    std::vector<String> MenuTexts(Menu& menu)
    {
        std::vector<String> texts;
        // Rows whose window is not a Text are left out, so the result can be shorter than the item
        // list.
        for (const Menu::Item& item : menu.GetItems()) {
            if (auto* text = dynamic_cast<Text*>(item.window.get()))
                texts.push_back(text->GetText());
        }
        return texts;
    }
};

TEST_F(SliderGroups, PositionsMapToValuesAndBackThroughTheScaleType)
{
    // The range equals the slider's 85 positions, so one position is exactly 1.0 and values can be
    // compared without tolerance.
    RecordingParam param(0.0f, {0.0f, 85.0f});
    auto group = Make(&param);
    ASSERT_EQ(group->GetSlider()->GetRange(), 85u);
    EXPECT_EQ(group->PositionToValue(0), 0.0f);
    EXPECT_EQ(group->PositionToValue(85), 85.0f);
    EXPECT_EQ(group->ValueToPosition(40.0f), 40);
    EXPECT_EQ(group->ValueToPosition(1000.0f), 85) << "capped at the range";

    param.SetValue(17.0f);
    EXPECT_EQ(group->GetSlider()->GetPosition(), 17u) << "the handle follows the value";

    group->GetSlider()->SetPosition(30);
    EXPECT_EQ(param.GetValue(), 30.0f) << "and the value the handle";

    group->SetStringProperty(SliderGroup::kScaleType, String("x"));
    EXPECT_EQ(group->GetScaleType(), SliderScaleType::Linear) << "a string is no scale type";
    // On the log scale 10 lies at ln 10 / ln 100 = 0.5 of the way from 1 to 100, and 0.5 * 85 =
    // 42.5 rounds up to position 43.
    group->SetTypedProperty(SliderGroup::kScaleType, SliderScaleType::Log);
    param.SetRange({1.0f, 100.0f});
    param.SetValue(10.0f);
    EXPECT_EQ(group->GetSlider()->GetPosition(), 43u) << "log: 10 lies half way between 1 and 100";
}

TEST_F(SliderGroups, TheSlidersSignalsReachTheEditingPaths)
{
    RecordingParam param(0.25f, {0.0f, 1.0f});
    // The default differs from the starting value, so a reset can be told from no change at all.
    param.SetDefault(0.75f);
    auto group = Make(&param);
    Slider* slider = group->GetSlider();
    std::vector<std::string> heard;
    group->GetResetSignal().Connect(root, [&heard](SliderGroup*) { heard.push_back("reset"); });
    group->GetFocusInSignal().Connect(root, [&heard] { heard.push_back("in"); });
    group->GetFocusOutSignal().Connect(root, [&heard] { heard.push_back("out"); });
    group->GetDraggingSignal().Connect(root, [&heard] { heard.push_back("dragging"); });

    // Signals are emitted directly, which tests the group's wiring without the mouse or keyboard
    // handling that would normally raise them.
    slider->TextEntered.Emit(String("0.5"));
    EXPECT_EQ(param.GetValue(), 0.5f);
    slider->DoubleClicked.Emit();
    EXPECT_EQ(param.GetValue(), 0.75f);
    // The value is moved away first, or the Alt-click would have nothing to restore and would pass
    // without doing its work.
    param.SetValue(0.1f);
    slider->AltClicked.Emit();
    EXPECT_EQ(param.GetValue(), 0.75f);
    slider->FocusGained.Emit();
    slider->FocusLost.Emit();
    slider->MouseActivity.Emit();
    EXPECT_EQ(heard, (std::vector<std::string>{"reset", "reset", "in", "out", "dragging"}));

    // A value the handle cannot show exactly stays as it is: the group does not hear its own move.
    param.SetValue(0.123f);
    // 0.123 * 85 = 10.455, so the handle goes to position 10, which stands for about 0.1176. If
    // the group took its own handle move for user input, that number would overwrite 0.123.
    EXPECT_EQ(param.GetValue(), 0.123f);
    EXPECT_EQ(static_cast<int>(slider->GetPosition()), group->ValueToPosition(0.123f));

    // A Ctrl drag reports distances from its start; the group steps the value finely.
    param.SetValue(0.5f);
    // The steps count from the value of the handle's position, not from 0.5, which falls between
    // positions 42 and 43. One position is about 0.0118, its decade is 0.01 and a fine step is a
    // tenth of that, so two steps down take off 0.002.
    slider->DragDelta.Emit(slider->GetPosition(), -2);
    EXPECT_FLOAT_EQ(param.GetValue(), group->PositionToValue(slider->GetPosition()) - 0.002f);
}

TEST_F(SliderGroups, AGroupDestroyedMidDragLeavesNoGestureOpen)
{
    RecordingParam param(0.0f, {0.0f, 85.0f});
    auto group = Make(&param);
    int focusOut = 0;
    group->GetFocusOutSignal().Connect(root, [&focusOut] { ++focusOut; });
    // The press on the handle opens a gesture, takes the mouse capture and gives the slider the
    // focus. Destroying the group has to undo all three.
    ASSERT_TRUE(f.frame.HandleMouseEvent(Frame::kLeftDown, Point(120, 142), Frame::kLeftButton, 0, 0));
    f.frame.HandleMouseEvent(Frame::kMouseMove, Point(120, 130), Frame::kLeftButton, 0, 0);
    ASSERT_EQ(f.frame.GetFocus().GetFocusWindow(), group->GetSlider());
    group.reset();
    EXPECT_EQ(param.begins, param.ends);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    // The labels are children of root and not of the group, so the group has to remove them
    // itself.
    EXPECT_EQ(root.FindChild("Width Label"), nullptr);
    EXPECT_EQ(root.FindChild("Width Slider Readout Text"), nullptr);
    // The release arrives when the group no longer exists; the frame must cope with an event whose
    // target is gone.
    f.frame.HandleMouseEvent(Frame::kLeftUp, Point(120, 130), 0, 0, 0);
}

TEST_F(SliderGroups, SnappingRoundsHalfAwayFromZero)
{
    RecordingParam param(0.0f, {-10.0f, 10.0f});
    auto group = Make(&param);
    group->SetBoolProperty(SliderGroup::kSnapToInteger, true);
    EXPECT_EQ(group->SnapValue(2.5f), 3.0f);
    EXPECT_EQ(group->SnapValue(-2.5f), -3.0f);
    EXPECT_EQ(group->SnapValue(2.49f), 2.0f);
    group->SetStringProperty(SliderGroup::kSnapToInteger, String("yes"));
    EXPECT_EQ(group->SnapValue(2.5f), 3.0f) << "a value of another type keeps the setting";

    // A dragged position snaps, and the handle jumps to the snapped value.
    group->GetSlider()->SetPosition(44);
    // Position 44 on this range is -10 + 20 * 44 / 85, about 0.35, which snaps to 0. The handle
    // must then leave 44 for the position of the snapped value.
    EXPECT_EQ(param.GetValue(), std::round(param.GetValue()));
    EXPECT_EQ(static_cast<int>(group->GetSlider()->GetPosition()), group->ValueToPosition(param.GetValue()));
}

TEST_F(SliderGroups, TheMinimumOverrideOwnsPositionZeroAndItsText)
{
    // The last argument makes -60 stand for minus infinity.
    RecordingParam param(-12.0f, {-60.0f, 0.0f}, true);
    auto group = Make(&param);
    EXPECT_EQ(group->GetMinimumOverrideValue(), std::optional<float>(-60.0f));
    EXPECT_EQ(group->PositionToValue(0), -60.0f);
    EXPECT_EQ(group->ValueToPosition(-60.0f), 0);

    // Case and surrounding spaces do not matter in the typed form.
    for (const char* typed : {"-inf", "  -INF ", "-Inf"}) {
        SCOPED_TRACE(typed);
        // Moving off the override before each text makes sure that the text itself brings the
        // value there.
        param.SetValue(-12.0f);
        group->SetValueFromText(typed);
        EXPECT_EQ(param.GetValue(), -60.0f);
        EXPECT_EQ(Readout(*group), String("-Inf"));
        EXPECT_EQ(group->GetSlider()->GetPosition(), 0u);
    }

    // Off the override, the readout shows numbers again; a plain range has no override.
    param.SetValue(-6.0f);
    EXPECT_EQ(Readout(*group), String("-6.0"));
    // The range is the same but the minimum is an ordinary number, so the override comes from the
    // parameter's answer and not from the range. Binding must also refresh the readout at once.
    RecordingParam plain(0.0f, {-60.0f, 0.0f});
    group->BindParam(&plain);
    EXPECT_FALSE(group->GetMinimumOverrideValue());
    EXPECT_EQ(Readout(*group), String("0.0"));
}

TEST_F(SliderGroups, TypedTextFollowsTheRatioSignAndScaleRules)
{
    struct Case {
        const char* text;
        value_range<float> range;
        SliderScaleType type;
        float readoutScale;
        float expected;
    };
    // On ratio types "(2)" and "-2" both mean 1/2, and 0 ends at the range's minimum. Elsewhere
    // parentheses are not a number and change nothing. On a range ending at 0 a plain 6 is read as
    // -6. A readout scale of 100 divides what was typed, so "50" gives 0.5, and "250" is clamped
    // to 100.
    const Case cases[] = {
        {"(2)", {0.25f, 4.0f}, SliderScaleType::RatioLinear, 1.0f, 0.5f},
        {"-2", {0.25f, 4.0f}, SliderScaleType::RatioLinear, 1.0f, 0.5f},
        {"0", {0.25f, 4.0f}, SliderScaleType::RatioLinear, 1.0f, 0.25f},
        {"3", {0.25f, 4.0f}, SliderScaleType::RatioLog, 1.0f, 3.0f},
        {"(2)", {-10.0f, 10.0f}, SliderScaleType::Linear, 1.0f, 1.0f},
        {"6", {-30.0f, 0.0f}, SliderScaleType::Linear, 1.0f, -6.0f},
        {"-6", {-30.0f, 0.0f}, SliderScaleType::Linear, 1.0f, -6.0f},
        {"50", {0.0f, 1.0f}, SliderScaleType::Linear, 100.0f, 0.5f},
        {"250", {0.0f, 100.0f}, SliderScaleType::Linear, 1.0f, 100.0f},
        {" 12.5 ", {0.0f, 100.0f}, SliderScaleType::Linear, 1.0f, 12.5f},
        // Unparsable and non-finite texts leave the value where it was.
        {"abc", {0.0f, 100.0f}, SliderScaleType::Linear, 1.0f, 1.0f},
        {"nan", {0.0f, 100.0f}, SliderScaleType::Linear, 1.0f, 1.0f},
        {"inf", {0.0f, 100.0f}, SliderScaleType::Linear, 1.0f, 1.0f},
        {"", {0.0f, 100.0f}, SliderScaleType::Linear, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingParam param(1.0f, c.range);
        // The start is 1.0 where the range allows it and the range's maximum otherwise, so rows on
        // -30 to 0 start at 0. That is why an expected 1.0 in the rows with unusable text means
        // the value was left alone.
        param.SetValue(c.range.minimum > 1.0f || c.range.maximum < 1.0f ? c.range.maximum : 1.0f);
        const float before = param.GetValue();
        auto group = Make(&param);
        group->SetTypedProperty(SliderGroup::kScaleType, c.type);
        group->SetFloatProperty(SliderGroup::kReadoutScaleAmount, c.readoutScale);
        group->SetValueFromText(c.text);
        EXPECT_FLOAT_EQ(param.GetValue(), c.expected);
        // The value before the edit is remembered for a later swap. Rows that change nothing say
        // nothing about the remembered value.
        if (param.GetValue() != before) {
            EXPECT_EQ(group->GetRememberedValue(), before);
        }
    }
}

TEST_F(SliderGroups, SetValueOfTheSimpleGroupGoesThroughTheTextRules)
{
    RecordingParam param(-20.0f, {-30.0f, 0.0f});
    auto group = Make(&param);
    group->SetValue(-6.0f);
    EXPECT_EQ(param.GetValue(), -6.0f);
    // Going back to -20 keeps the next check from passing on the -6 that is already there.
    param.SetValue(-20.0f);
    group->SetValue(6.0f);
    EXPECT_EQ(param.GetValue(), -6.0f) << "a positive value on a range ending at 0 means its negative";
    group->SetValue(-100.0f);
    EXPECT_EQ(param.GetValue(), -30.0f);
}

TEST_F(SliderGroups, WheelNotchesStepByTheReadoutDecimals)
{
    // One notch is a delta of 120 and moves the value by 10^(1 - decimals): 10 with no decimals, 1
    // with one, 0.1 with two.
    struct Case {
        int delta;
        uint32_t modifiers;
        unsigned decimals;
        float expected;
    };
    // -240 is two notches, so 50 goes to 48. 1200 with Shift is ten notches of 10, which would
    // reach 150 and is clamped to 100.
    const Case cases[] = {
        {120, 0, 1, 51.0f}, {120, kControl, 1, 50.1f}, {120, kShift, 1, 60.0f},   {-240, 0, 1, 48.0f},
        {120, 0, 0, 60.0f}, {120, 0, 2, 50.1f},        {1200, kShift, 1, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta << " " << c.modifiers << " " << c.decimals);
        RecordingParam param(50.0f, {0.0f, 100.0f});
        auto group = Make(&param);
        group->SetUIntProperty(SliderGroup::kNumReadoutDecimals, c.decimals);
        int dragging = 0;
        group->GetDraggingSignal().Connect(root, [&dragging] { ++dragging; });
        EXPECT_TRUE(group->OnMouseWheelDelta(Point(0, 0), c.delta, c.modifiers));
        EXPECT_FLOAT_EQ(param.GetValue(), c.expected);
        // The signal comes once per wheel event, however many notches the event carries.
        EXPECT_EQ(dragging, 1);
        EXPECT_FALSE(group->IsParamChanging()) << "a notch opens no gesture of its own";
    }
}

TEST_F(SliderGroups, TheWheelGoesEvenlyBelowOneOnRatiosAndReachesTheOverride)
{
    RecordingParam ratio(1.0f, {0.25f, 4.0f});
    auto group = Make(&ratio);
    group->SetTypedProperty(SliderGroup::kScaleType, SliderScaleType::RatioLinear);
    group->OnMouseWheelDelta(Point(0, 0), -120, 0);
    EXPECT_FLOAT_EQ(ratio.GetValue(), 0.5f) << "one notch down from 1 is 1 / (1 + 1)";

    // One notch down would lead to -60.5. Clamping makes that -60, the override, and the readout
    // changes to its text.
    RecordingParam level(-59.5f, {-60.0f, 0.0f}, true);
    auto withOverride = Make(&level);
    withOverride->OnMouseWheelDelta(Point(0, 0), -120, 0);
    EXPECT_EQ(level.GetValue(), -60.0f);
    EXPECT_EQ(Readout(*withOverride), String("-Inf"));
}

TEST_F(SliderGroups, KeyStepsMoveByDecadesToTheEndsOrAlongSnapPositions)
{
    // A step number s moves by 10^(s - decimals). With the one decimal that groups start with,
    // step 1 is 1.0 and step 2 is 10, so 51 goes down to 41.
    RecordingParam param(50.0f, {0.0f, 100.0f});
    auto group = Make(&param);
    group->AdjustByKey(true, checked_value<unsigned int>(1u));
    EXPECT_FLOAT_EQ(param.GetValue(), 51.0f) << "step 1 with 1 decimal: 10^(1-1)";
    group->AdjustByKey(false, checked_value<unsigned int>(2u));
    EXPECT_FLOAT_EQ(param.GetValue(), 41.0f);
    group->AdjustByKey(true, checked_value<unsigned int>());
    EXPECT_EQ(param.GetValue(), 100.0f) << "no step: to the end";
    group->AdjustByKey(false, checked_value<unsigned int>());
    EXPECT_EQ(param.GetValue(), 0.0f);
    // The value is at 0 from the jump to the lower end, so a single upward step shows the delta
    // itself.
    group->SetTypedProperty(SliderGroup::kFixedKeyAdjustDelta, checked_value<float>(7.0f));
    group->AdjustByKey(true, checked_value<unsigned int>(1u));
    EXPECT_EQ(param.GetValue(), 7.0f) << "a fixed delta replaces the decade";
    // Five key calls were made so far; the gesture opened by the first stays open until
    // EndKeyAdjust closes it.
    EXPECT_EQ(param.begins, 1) << "one gesture for the whole key sequence";
    group->EndKeyAdjust();
    EXPECT_EQ(param.ends, 1);
    EXPECT_FALSE(group->IsKeyGestureOpen());

    // Snap positions are walked one by one and the walk stops at the ends.
    group->GetSlider()->snapPositions = {60, 20, 40};
    // The list is out of order on purpose of the check: the walk goes by position, 20, 40, 60. The
    // fixed delta of 7 is still set, which shows that snap positions take precedence over it.
    param.SetValue(group->PositionToValue(20));
    std::vector<unsigned int> walked;
    for (bool up : {true, true, true, false, false, false}) {
        group->AdjustByKey(up, checked_value<unsigned int>(1u));
        walked.push_back(group->GetSlider()->GetPosition());
    }
    EXPECT_EQ(walked, (std::vector<unsigned int>{40, 60, 60, 40, 20, 20}));
}

TEST_F(SliderGroups, KeyStepsOnRatiosAndFromTheOverride)
{
    RecordingParam ratio(1.0f, {0.25f, 4.0f});
    auto group = Make(&ratio);
    group->SetTypedProperty(SliderGroup::kScaleType, SliderScaleType::RatioLinear);
    // With no decimals, step 0 is 10^0 = 1. The inverse of 1.0 goes from 1 to 2, so the value
    // becomes 1/2 and the readout shows the inverse in parentheses.
    group->SetUIntProperty(SliderGroup::kNumReadoutDecimals, 0u);
    group->AdjustByKey(false, checked_value<unsigned int>(0u));
    EXPECT_FLOAT_EQ(ratio.GetValue(), 0.5f) << "below 1 the steps are even in the inverse";
    EXPECT_EQ(Readout(*group), String("(2)"));

    RecordingParam level(-60.0f, {-60.0f, 0.0f}, true);
    auto atOverride = Make(&level);
    atOverride->AdjustByKey(false, checked_value<unsigned int>(1u));
    EXPECT_EQ(level.GetValue(), -60.0f) << "down from the override does nothing";
    // From the override the first step up goes to position 1, here -60 + 60 / 85 or about -59.3,
    // and not by the decade step of 1.0, which would give -59.
    atOverride->AdjustByKey(true, checked_value<unsigned int>(1u));
    EXPECT_EQ(level.GetValue(), atOverride->PositionToValue(1));
    EXPECT_FALSE(atOverride->IsKeyGestureOpen()) << "the step off the override opens no gesture";
}

TEST_F(SliderGroups, UndoTextsNeedAPrefixAndAnActualChange)
{
    RecordingParam param(50.0f, {0.0f, 100.0f});
    auto group = Make(&param);
    group->SetValueFromText("20");
    EXPECT_TRUE(undoTexts.empty()) << "no prefix, no text";

    // An undo text is the prefix, a colon and a space, the value as the readout writes it, and the
    // units.
    group->SetStringProperty("UndoPrefix", String("Width"));
    group->SetStringProperty("UndoUnits", String(" %"));
    group->SetValueFromText("25");
    // No default was set, so the reset returns to the 50 the parameter was made with.
    group->ResetToDefault();
    EXPECT_EQ(undoTexts, (std::vector<String>{String("Width: 25.0 %"), String("Width: 50.0 %")}));

    // A drag back to its start, and a Shift-click with an unchanged remembered value, say nothing.
    undoTexts.clear();
    // 50 is remembered, the value goes to 70 and back, and the commit compares only start and end,
    // so it finds no change.
    group->RememberValue();
    param.SetValue(70.0f);
    param.SetValue(50.0f);
    group->CommitIfChanged();
    EXPECT_FALSE(group->OnLeftDown(Point(1, 1), 0)) << "a plain click remembers and passes";
    // The Shift-click is taken although there is nothing to swap, so it does not pass on as an
    // ordinary click.
    EXPECT_TRUE(group->OnLeftDown(Point(1, 1), kShift));
    EXPECT_TRUE(undoTexts.empty());

    // A Shift-click swaps between the last two values.
    group->RememberValue();
    // The remembered value is 50 and the current one 80. Each Shift-click restores the remembered
    // value and remembers the one it replaced, so a second click undoes the first.
    param.SetValue(80.0f);
    EXPECT_TRUE(group->OnLeftDown(Point(1, 1), kShift));
    EXPECT_EQ(param.GetValue(), 50.0f);
    EXPECT_TRUE(group->OnLeftDown(Point(1, 1), kShift));
    EXPECT_EQ(param.GetValue(), 80.0f);
    EXPECT_EQ(undoTexts, (std::vector<String>{String("Width: 50.0 %"), String("Width: 80.0 %")}));

    // The readout's text stands for the value while the readout is visible.
    undoTexts.clear();
    // With the readout hidden the text is formatted from the value. 12.25 is exact in binary, so
    // one decimal is a true tie, and it goes to the even digit: 12.2.
    group->SetReadoutVisible(false);
    group->SetValueFromText("12.25");
    EXPECT_EQ(undoTexts, std::vector<String>{String("Width: 12.2 %")});
}

TEST_F(SliderGroups, ADragIsOneGestureAndOneUndoStep)
{
    RecordingParam param(0.0f, {0.0f, 85.0f});
    auto group = Make(&param);
    group->SetStringProperty("UndoPrefix", String("Width"));
    Slider* slider = group->GetSlider();
    // Frame coordinates of the handle at position 0 of the vertical slider: its bottom 15 pixels.
    const Point handle(120, 50 + 92);
    // The range matches the 85 positions, so pixels moved upwards equal the value: 40 pixels give
    // 40.0.
    ASSERT_TRUE(f.frame.HandleMouseEvent(Frame::kLeftDown, handle, Frame::kLeftButton, 0, 0));
    EXPECT_EQ(param.begins, 1);
    f.frame.HandleMouseEvent(Frame::kMouseMove, Point(120, 142 - 30), Frame::kLeftButton, 0, 0);
    f.frame.HandleMouseEvent(Frame::kMouseMove, Point(120, 142 - 40), Frame::kLeftButton, 0, 0);
    EXPECT_EQ(slider->GetPosition(), 40u);
    EXPECT_EQ(param.GetValue(), 40.0f);
    // The gesture ends with the release, and the undo text is sent for the whole drag, not for the
    // stop at 30 on the way.
    f.frame.HandleMouseEvent(Frame::kLeftUp, Point(120, 142 - 40), 0, 0, 0);
    EXPECT_EQ(param.begins, 1);
    EXPECT_EQ(param.ends, 1);
    EXPECT_EQ(undoTexts, std::vector<String>{String("Width: 40.0")});

    // Back to where it started: no undo step, but a gesture all the same.
    f.frame.HandleMouseEvent(Frame::kLeftDown, Point(120, 102), Frame::kLeftButton, 0, 0);
    // The handle is grabbed at y 102, its centre at position 40, moved 12 pixels up and brought
    // back before the release.
    f.frame.HandleMouseEvent(Frame::kMouseMove, Point(120, 90), Frame::kLeftButton, 0, 0);
    f.frame.HandleMouseEvent(Frame::kMouseMove, Point(120, 102), Frame::kLeftButton, 0, 0);
    f.frame.HandleMouseEvent(Frame::kLeftUp, Point(120, 102), 0, 0, 0);
    EXPECT_EQ(param.begins, 2);
    EXPECT_EQ(param.ends, 2);
    EXPECT_EQ(undoTexts.size(), 1u);
}

TEST_F(SliderGroups, AFineDragStepsInTenthsOfTheMiddleDecade)
{
    RecordingParam param(10.0f, {0.0f, 85.0f});
    auto group = Make(&param);
    group->StepFromPosition(10, 3);
    EXPECT_FLOAT_EQ(param.GetValue(), 10.3f) << "one position is 1.0, so a step is 0.1";
    // A hundred steps of 0.1 from 85 would give 95; the result is held at the maximum.
    group->StepFromPosition(85, 100);
    EXPECT_EQ(param.GetValue(), 85.0f);
}

TEST_F(SliderGroups, TheContextMenuOffersPasteOnlyForANumberOrTheValueFormat)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param);
    auto* menu = new Menu(&f.frame, nullptr, "Menu");
    f.frame.SetSharedContextMenu(menu);
    // On the handle (the bottom of the vertical track at value 0.5 is at position 42).
    const Point onHandle(20, 100 - 42 - 7);

    // "nan" is in the table because a number parser may accept it, yet it must not bring up the
    // Paste row.
    struct Case {
        const char* text;
        bool paste;
    };
    const Case cases[] = {{"0.25", true}, {"abc", false}, {"", false}, {"nan", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PutText(c.text);
        // Hiding the menu first makes the visibility check depend on this click and not on the row
        // before.
        menu->Hide();
        ASSERT_TRUE(group->OnRightDown(onHandle, 0));
        const std::vector<String> expected =
            c.paste ? std::vector<String>{"Copy", "Paste", "Edit"} : std::vector<String>{"Copy", "Edit"};
        EXPECT_EQ(MenuTexts(*menu), expected);
        EXPECT_TRUE(menu->IsVisible());
    }
    menu->Hide();
    // Two bytes are too few for a float, but the menu looks at the presence of the format and not
    // at its content. Pasting such data changes nothing, as the copy and paste test shows.
    PutBytes(group->GetClipboardFormat(), {1, 2});
    ASSERT_TRUE(group->OnRightDown(onHandle, 0));
    EXPECT_EQ(MenuTexts(*menu), (std::vector<String>{"Copy", "Paste", "Edit"}));
    menu->Hide();

    // Off the handle and off the label the click is not taken; nor is it without a menu.
    EXPECT_FALSE(group->OnRightDown(Point(20, 80), 0));
    // The frame lets go of the menu before the test deletes it, so it is not left with a pointer
    // to a destroyed window.
    f.frame.SetSharedContextMenu(nullptr);
    EXPECT_FALSE(group->OnRightDown(onHandle, 0));
    delete menu;
}

TEST_F(SliderGroups, CopyWritesTextAndTheFourByteFloatAndPasteReadsThemBack)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param);
    group->SetStringProperty("UndoPrefix", String("Width"));
    group->RunContextCommand(SliderGroup::kCopy);
    // The text carries five decimals, more than the single one in the readout, so a copy loses
    // less than the display does.
    EXPECT_EQ(Util::GetClipboardText(nullptr, 1000), String("0.50000"));
    std::vector<uint8_t> bytes;
    Util::GetClipboardData(nullptr, group->GetClipboardFormat(), bytes, 100);
    // 0.5f is 0x3F000000, stored with its lowest byte first.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x3F}));
    // Registering a name again returns the id it already has, so this comparison fixes the name
    // under which the bytes are exchanged.
    EXPECT_EQ(group->GetClipboardFormat(), Win::RegisterClipboardFormatW(u"Tavrion_Audio_SliderValue"));

    const auto floatBytes = [](float value) {
        std::vector<uint8_t> out(4);
        std::memcpy(out.data(), &value, 4);
        return out;
    };
    // A row with no bytes leaves the private format off the clipboard, and a null text stands for
    // no text. The last field tells whether an undo text is expected, which is so in the NaN row
    // too, although its value stays at 0.5.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
        float expected;
        bool pasted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // When both forms are present the bytes win over the text: 0.75 and not 0.1. Data of the wrong
    // length is ignored.
    const Case cases[] = {
        {"format", floatBytes(0.25f), nullptr, 0.25f, true},
        {"format first", floatBytes(0.75f), "0.1", 0.75f, true},
        {"short format", {1, 2, 3}, nullptr, 0.5f, false},
        {"text", {}, "0.125", 0.125f, true},
        {"bad text", {}, "zero", 0.5f, false},
        // Not a fault here: the parameter refuses a NaN and clamps what lies beyond its range.
        {"NaN bytes", floatBytes(nan), nullptr, 0.5f, true},
        {"out of range", floatBytes(7.0f), nullptr, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        param.SetValue(0.5f);
        undoTexts.clear();
        Util::SetClipboard(nullptr,
                           c.bytes.empty() ? std::nullopt : std::optional<uint32_t>(group->GetClipboardFormat()),
                           c.bytes, c.text != nullptr ? String(c.text) : String());
        // The undo prefix was set above; without it no row would send a text and the count would
        // tell nothing.
        group->RunContextCommand(SliderGroup::kPaste);
        EXPECT_EQ(param.GetValue(), c.expected);
        EXPECT_FALSE(std::isnan(param.GetValue()));
        EXPECT_EQ(undoTexts.size(), c.pasted ? 1u : 0u);
    }
}

TEST_F(SliderGroups, EditFromTheMenuHidesItAndAsksForTheInlineEditor)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param);
    auto* menu = new Menu(&f.frame, nullptr, "Menu");
    f.frame.SetSharedContextMenu(menu);
    int requests = 0;
    group->GetEditRequestedSignal().Connect(root, [&requests] { ++requests; });
    // With the slider's own inline editing turned off the command must still send the request, so
    // that a listener can supply an editor.
    group->GetSlider()->inlineEditingEnabled = false;
    // The menu is filled and shown by hand, which leaves the right click out and tests the command
    // alone.
    menu->AddTextItem("x");
    menu->Show();
    group->RunContextCommand(SliderGroup::kEdit);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(requests, 1);
    // As in the menu test, the frame's pointer is cleared before the menu is deleted.
    f.frame.SetSharedContextMenu(nullptr);
    delete menu;
}

TEST_F(SliderGroups, TheReadoutFormatsByDecimalsScaleAndType)
{
    struct Case {
        float value;
        value_range<float> range;
        SliderScaleType type;
        unsigned decimals;
        bool autoAdjust;
        float scale;
        const char* expected;
    };
    using T = SliderScaleType;
    // A result that rounds to zero loses its minus sign, so -0.04 reads "0.0" with one decimal.
    // Ratios below 1 show their inverse, and the ratio row with scale 100 and auto adjust still
    // reads "(2.0)". With auto adjust the decimals set are not used: smaller values get more, up
    // to two in these rows, so on 0 to 24 the value 20 reads "20", 5 reads "5.0" and 0.5 reads
    // "0.50"; zero itself reads "0".
    const Case cases[] = {
        {-0.04f, {-1.0f, 1.0f}, T::Linear, 1, false, 1.0f, "0.0"},
        {-0.04f, {-1.0f, 1.0f}, T::Linear, 2, false, 1.0f, "-0.04"},
        {-0.001f, {-1.0f, 1.0f}, T::Linear, 2, false, 1.0f, "0.00"},
        {0.25f, {0.0f, 1.0f}, T::Linear, 0, false, 100.0f, "25"},
        {0.5f, {0.25f, 4.0f}, T::RatioLinear, 1, false, 1.0f, "(2.0)"},
        {2.0f, {0.25f, 4.0f}, T::RatioLinear, 1, false, 1.0f, "2.0"},
        {0.5f, {0.25f, 4.0f}, T::RatioLog, 1, true, 100.0f, "(2.0)"},
        {50.0f, {0.0f, 100.0f}, T::Linear, 0, true, 1.0f, "50.0"},
        {5.0f, {0.0f, 100.0f}, T::Linear, 0, true, 1.0f, "5.00"},
        {0.004f, {0.0f, 100.0f}, T::Linear, 0, true, 1.0f, "0.00"},
        {0.0f, {0.0f, 100.0f}, T::Linear, 0, true, 1.0f, "0"},
        {20.0f, {0.0f, 24.0f}, T::Linear, 0, true, 1.0f, "20"},
        {5.0f, {0.0f, 24.0f}, T::Linear, 0, true, 1.0f, "5.0"},
        {0.5f, {0.0f, 24.0f}, T::Linear, 0, true, 1.0f, "0.50"},
        {3.0f, {1.0f, 10.0f}, T::Log, 3, false, 1.0f, "3.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RecordingParam param(c.value, c.range);
        auto group = Make(&param);
        group->SetTypedProperty(SliderGroup::kScaleType, c.type);
        group->SetBoolProperty(SliderGroup::kAutoAdjustDecimals, c.autoAdjust);
        group->SetFloatProperty(SliderGroup::kReadoutScaleAmount, c.scale);
        group->SetUIntProperty(SliderGroup::kNumReadoutDecimals, c.decimals);
        EXPECT_EQ(Readout(*group), String(c.expected));
    }
}

TEST_F(SliderGroups, TheReadoutFreezesBeyondTwentyFiveDecimalsAndKeepsThePrecisionText)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param);
    EXPECT_EQ(Readout(*group), String("0.5"));
    // 26 decimals are above the limit, so the readout keeps its old text even though the value
    // moves on to 0.75.
    group->SetUIntProperty(SliderGroup::kNumReadoutDecimals, 26u);
    param.SetValue(0.75f);
    EXPECT_EQ(Readout(*group), String("0.5"));
    group->SetUIntProperty(SliderGroup::kNumReadoutDecimals, 25u);
    // 25 decimals are still written: the digit before the point, the point and 25 more make 27
    // bytes.
    EXPECT_EQ(Readout(*group).Bytes().size(), 27u);

    EXPECT_FALSE(group->GetInlineEditPrecision()) << "unset until the property first changes";
    // The precision shows in the text the slider measures for its inline editor: three decimals
    // for 3, and six when it is set back to kNoPrecision.
    group->SetUIntProperty(SliderGroup::kInlineEditPrecision, 3u);
    param.SetValue(0.25f);
    EXPECT_EQ(group->GetSlider()->inlineEditMeasuringText.ValueOr(String()), String("0.250"));
    group->SetUIntProperty(SliderGroup::kInlineEditPrecision, SliderGroup::kNoPrecision);
    param.SetValue(0.5f);
    EXPECT_EQ(group->GetSlider()->inlineEditMeasuringText.ValueOr(String()), String("0.500000"));
}

TEST_F(SliderGroups, AReadoutEnumControllerNamesTheValueAndTakesNamesTyped)
{
    Controller::KeyValueCodingMap dsp;
    Controller::EnumParamMemory mode(0, std::vector<String>{"Off", "Velvet", "Haas"});
    // boost::any gives a value back only as the exact type that was stored, so the pointers are
    // cast to their interface types before they go in.
    dsp.SetValueForKey("Mode", boost::any(static_cast<Controller::EnumParam*>(&mode)));
    f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));

    // The value's whole numbers serve as indices into the names: 1.0 is "Velvet" and 2.0 is
    // "Haas".
    RecordingParam param(1.0f, {0.0f, 2.0f});
    auto group = Make(&param);
    group->SetStringProperty(SliderGroup::kReadoutEnumController, String("dsp.Nothing"));
    EXPECT_EQ(group->GetReadoutEnumParam(), nullptr);
    EXPECT_EQ(Readout(*group), String("1.0")) << "an unresolved path falls back to numbers";

    group->SetStringProperty(SliderGroup::kReadoutEnumController, String("dsp.Mode"));
    EXPECT_EQ(group->GetReadoutEnumParam(), &mode);
    EXPECT_EQ(Readout(*group), String("Velvet"));
    // The leading space and the lower case are both ignored when a typed name is matched.
    group->SetValueFromText(" haas");
    EXPECT_EQ(param.GetValue(), 2.0f);
    EXPECT_EQ(Readout(*group), String("Haas"));
    group->SetValueFromText("1");
    EXPECT_EQ(param.GetValue(), 2.0f) << "with names, only names are taken";

    // An empty path takes the names away again and brings back the numeric readout.
    group->SetStringProperty(SliderGroup::kReadoutEnumController, String(""));
    EXPECT_EQ(Readout(*group), String("2.0"));

    // Values no index holds name nothing, rather than going through an undefined conversion.
    RecordingParam wide(-3.0f, {-5.0f, 1e10f});
    auto beyond = Make(&wide);
    beyond->SetStringProperty(SliderGroup::kReadoutEnumController, String("dsp.Mode"));
    // -0.6 rounds to -1, which is below the first index, and 5e9 is more than a 32-bit int can
    // hold. In both cases the readout is empty.
    for (const float value : {-3.0f, -0.6f, 5e9f}) {
        SCOPED_TRACE(value);
        wide.SetValue(value);
        EXPECT_TRUE(Readout(*beyond).IsEmpty()) << Readout(*beyond).Bytes();
    }
    wide.SetValue(-0.4f);
    EXPECT_EQ(Readout(*beyond), String("Off")) << "rounds to index 0";
}

TEST_F(SliderGroups, TheEnumerationTypesReadNamesWithoutRegardToCase)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param);
    const Util::PropertySerializer& registry = f.canvas.GetPropertyTypeRegistry();
    struct Case {
        const char* type;
        const char* text;
        std::optional<int> expected;
    };
    // An empty expected value means the text must be refused. The numbers pin the enumerators'
    // values as well as the names, so reordering an enumeration would fail here.
    const Case cases[] = {
        {"Scale Type", "linear", 0},           {"Scale Type", "Ratio - Log", 3}, {"Scale Type", "MIRRORED LOG", 7},
        {"Scale Type", "Exponential", {}},     {"Orientation", "vertical", 1},   {"Orientation", "Diagonal", {}},
        {"Font", "defaultfont_monospace", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = registry.Deserialize(c.type, c.text);
        // A fatal check, since the code below reads both the result and the expected value.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (!result)
            continue;
        // any_cast needs the exact type, so each property type has its own branch, and a value of
        // a wrong type throws and fails the test.
        if (std::string(c.type) == "Scale Type")
            EXPECT_EQ(static_cast<int>(boost::any_cast<SliderScaleType>(result->value)), *c.expected);
        else if (std::string(c.type) == "Orientation")
            EXPECT_EQ(static_cast<int>(boost::any_cast<Orientation>(result->value)), *c.expected);
        else
            EXPECT_EQ(static_cast<int>(boost::any_cast<DefaultFont>(result->value)), *c.expected);
    }
}

TEST_F(SliderGroups, TheOrientationPropertyTurnsTheSlider)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param, kHorizontal);
    Slider& slider = *group->GetSlider();
    ASSERT_FALSE(slider.IsVertical());
    std::vector<bool> keySteps;
    // Only the direction of a key step is recorded; the step size and the last argument do not
    // matter here.
    slider.KeyStep.Connect(root,
                           [&](bool increase, checked_value<unsigned int>, bool) { keySteps.push_back(increase); });
    group->SetTypedProperty(String("Orientation"), kVertical);
    EXPECT_TRUE(slider.IsVertical());
    EXPECT_EQ(slider.GetOrientation(), 1);
    // The top of a vertical slider is its maximum and the left end of a horizontal one its
    // minimum, so the same key asks for an increase first and for a decrease after the turn.
    slider.OnKeyDown(0x24 /* Home */, 0, false);
    group->SetTypedProperty(String("Orientation"), kHorizontal);
    EXPECT_FALSE(slider.IsVertical());
    slider.OnKeyDown(0x24, 0, false);
    // Home goes to the top of a vertical slider and to the left of a horizontal one.
    EXPECT_EQ(keySteps, (std::vector<bool>{true, false}));
}

TEST_F(SliderGroups, ALineFeedInTheLabelMakesASecondLabelUntilItGoes)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param, kVertical, "Band\nWidth");
    auto* label = static_cast<Text*>(group->GetLabel());
    ASSERT_NE(group->GetSecondLabel(), nullptr);
    EXPECT_EQ(label->GetText(), String("Band"));
    EXPECT_EQ(group->GetSecondLabel()->GetText(), String("Width"));
    EXPECT_EQ(group->GetSecondLabel()->GetParent(), &root) << "labels are siblings of the group";
    EXPECT_EQ(group->GetSecondLabel()->GetName(), String("Width Second Label"));
    // The second line starts two pixels above the last row of the first, so the two labels overlap
    // slightly instead of leaving a gap.
    EXPECT_EQ(group->GetSecondLabel()->GetBounds().y1, label->GetBounds().y2 - 2);

    // A text without a line feed removes the second window from the root altogether; it is not
    // just hidden or emptied.
    group->SetLabel("Width");
    EXPECT_EQ(group->GetSecondLabel(), nullptr);
    EXPECT_EQ(root.FindChild("Width Second Label"), nullptr);
    EXPECT_EQ(label->GetText(), String("Width"));
    EXPECT_EQ(group->GetAccessibleLabel(), String("Width"));
}

TEST_F(SliderGroups, NewGroupsTakeTheirSizeAndPlaceTheirLabels)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto vertical = Make(&param, kVertical);
    EXPECT_EQ(vertical->GetWidth(), 41);
    EXPECT_EQ(vertical->GetHeight(), 100);
    // A Rect takes x1, x2, y1, y2 with inclusive ends, so 0 to 40 is 41 pixels wide and 0 to 99 is
    // 100 high: the slider fills the group.
    EXPECT_EQ(vertical->GetSlider()->GetBounds(), Rect(0, 40, 0, 99));
    EXPECT_TRUE(vertical->GetSlider()->IsVertical());
    Text* unit = vertical->GetUnitLabel();
    // Group and labels share a parent, so their bounds can be compared directly. The inclusive y2
    // makes + 1 the first row below the group.
    EXPECT_EQ(unit->GetBounds().y1, vertical->GetBounds().y2 + 1);

    auto horizontal = Make(&param, kHorizontal);
    EXPECT_EQ(horizontal->GetWidth(), 100);
    EXPECT_EQ(horizontal->GetHeight(), 21);
    Text* label = static_cast<Text*>(horizontal->GetLabel());
    const int middle = horizontal->GetBounds().y1 + 21 / 2;
    EXPECT_LT(label->GetBounds().y2, middle) << "the label sits above the track's middle";
    // The default offset lifts the label by its own height and two pixels more; a label 13 pixels
    // high would get -15.
    EXPECT_EQ(horizontal->GetIntProperty(SliderGroup::kLabelYOffset), -label->GetHeight() - 2);
    EXPECT_EQ(label->GetBounds().x1, horizontal->GetBounds().x1);
    EXPECT_EQ(horizontal->GetUnitLabel()->GetBounds().x1, horizontal->GetBounds().x2 + 1);

    // The offset is added to the label's usual place just right of the group: 1 + 4 = 5 pixels
    // past x2.
    horizontal->SetIntProperty(SliderGroup::kUnitLabelXOffset, 4);
    EXPECT_EQ(horizontal->GetUnitLabel()->GetBounds().x1, horizontal->GetBounds().x2 + 5);
    horizontal->SetUnitLabelText("dB");
    EXPECT_EQ(horizontal->GetUnitLabel()->GetText(), String("dB"));
}

TEST_F(SliderGroups, LabelsFollowTheGroupsVisibilityStateAndColours)
{
    // Because the labels are siblings of the group, they do not inherit its visibility, enabled
    // state or colour. The group has to pass these on, and that is what the test looks at.
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param, kVertical, "A\nB");
    auto* label = static_cast<Text*>(group->GetLabel());
    EXPECT_EQ(label->GetColor(), 0xFF000000u) << "the palette's black";

    group->Hide();
    EXPECT_FALSE(label->IsVisible());
    EXPECT_FALSE(group->GetSecondLabel()->IsVisible());
    EXPECT_FALSE(group->GetUnitLabel()->IsVisible());
    group->Show();
    EXPECT_TRUE(label->IsVisible());

    group->SetEnabled(false);
    EXPECT_FALSE(label->IsEnabled());
    EXPECT_FALSE(group->GetSlider()->IsEnabled());
    // A disabled group is drawn at alpha 120 of 255, and enabling it must bring back full opacity.
    EXPECT_EQ(group->GetSubtreeAlpha(), 120);
    group->SetEnabled(true);
    EXPECT_EQ(group->GetSubtreeAlpha(), 255);

    group->SetUIntProperty(SliderGroup::kLabelColor, 0xFF123456u);
    EXPECT_EQ(label->GetColor(), 0xFF123456u);
    EXPECT_EQ(group->GetSecondLabel()->GetColor(), 0xFF123456u);
    group->SetUIntProperty(SliderGroup::kUnitLabelColor, 0xFF00FF00u);
    EXPECT_EQ(group->GetUnitLabel()->GetColor(), 0xFF00FF00u);

    // The simple group's colour reaches only its slider, unless its labels follow it.
    group->SetColorProperty(0xFFAA0000u);
    // The colour has reached the slider, while the label keeps the one set through its own
    // property.
    EXPECT_EQ(group->GetSlider()->GetColor(), 0xFFAA0000u);
    EXPECT_EQ(label->GetColor(), 0xFF123456u);
    // Once labels follow, the next group colour replaces even a label colour that was set
    // explicitly.
    group->SetLabelColorFollows(true);
    group->SetColorProperty(0xFF00AA00u);
    EXPECT_EQ(label->GetColor(), 0xFF00AA00u);
    EXPECT_EQ(group->GetSecondLabel()->GetColor(), 0xFF00AA00u);
    EXPECT_EQ(group->GetUnitLabel()->GetColor(), 0xFF00FF00u) << "never the unit label";

    group->SetTypedProperty(SliderGroup::kLabelFont, DEFAULTFONT_LARGE);
    EXPECT_EQ(label->GetFontId(), std::optional<unsigned int>(DEFAULTFONT_LARGE));
}

TEST_F(SliderGroups, FocusGivenToTheGroupGoesToItsSliderAndALabelClickFocusesIt)
{
    RecordingParam param(0.5f, {0.0f, 1.0f});
    auto group = Make(&param);
    EXPECT_EQ(group->GetFocusProxy(), group->GetSlider());
    EXPECT_NE(AsFocusable(group.get()), nullptr);
    int clicked = 0;
    group->GetLabelClickedSignal().Connect(root, [&clicked] { ++clicked; });
    // The label's signal stands in for a real click. The group reacts by focusing its slider and
    // by sending its own signal once.
    static_cast<Text*>(group->GetLabel())->GetMouseDownSignal().Emit();
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), group->GetSlider());
    EXPECT_EQ(clicked, 1);
}

TEST_F(SliderGroups, TheCatalogueAndTheCreatorSetMakeSimpleSliderGroups)
{
    // The factory makes groups by type name, and the word at the end of the name decides the
    // orientation.
    WindowFactory factory;
    RegisterLayoutWidgetTypes(factory);
    for (const char* type : {"SimpleSliderGroup Horizontal", "SimpleSliderGroup Vertical"}) {
        SCOPED_TRACE(type);
        Quendle::DesignInterface* made = factory.CreateWindow(type, &f.frame, root.GetDesignInterface(), "G");
        ASSERT_NE(made, nullptr);
        auto* group = dynamic_cast<SimpleSliderGroup*>(made->GetWindow());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(factory.GetRegisteredTypeName(made), String(type));
        // A group made by name starts with this label text and with label colours that follow the
        // group, unlike one built directly, where following has to be turned on.
        EXPECT_EQ(group->GetLabelText(), String("SimpleSliderGroup"));
        EXPECT_TRUE(group->GetLabelColorFollows());
        EXPECT_EQ(group->GetSlider()->IsVertical(), std::string(type).find("Vertical") != std::string::npos);
        // The test deletes the group it asked for before it makes the next one under the same
        // root.
        delete group;
    }

    RecordingParam param(0.5f, {0.0f, 1.0f});
    // The second way to make a group is the canvas's set of creators, which takes the label and
    // the parameter directly and returns the base type.
    const BasicWindowCreators& creators = f.canvas.GetBasicWindowCreators();
    ASSERT_TRUE(creators.sliderGroup);
    std::unique_ptr<SliderGroupBase> made(creators.sliderGroup(&f.frame, &root, "Made", "Gain", kVertical, &param));
    auto* simple = dynamic_cast<SimpleSliderGroup*>(made.get());
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->GetParam(), &param);
    EXPECT_EQ(simple->GetLabelText(), String("Gain"));
}

TEST_F(SliderGroups, AnInWindowDialogFadesItsSliderGroupsWithItsContent)
{
    // The local dialog adds no windows to the focus chain, as only the fade of its content matters
    // here.
    struct OneGroupDialog : Dialog::Base {
        OneGroupDialog(Frame* frame) : Dialog::Base(frame, "Options", "Caption", 0) {}
        void GetFocusChain(std::vector<Window*>&) override {}
    } dialog(&f.frame);
    // A null parameter and an empty label are enough, since neither plays a part in the fade.
    auto* group = new SimpleSliderGroup(&f.frame, &dialog, "Width", "", kVertical, nullptr);
    dialog.Show();
    // The state is checked right after Show, while the fade is still running; the alpha below
    // tells something only during that time.
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShowing);
    EXPECT_LT(group->GetOwnAlpha(), 255) << "the group fades in from transparent";
}

}  // namespace
}  // namespace UI
