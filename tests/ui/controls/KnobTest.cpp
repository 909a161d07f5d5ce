/*
 * Checks the knob control by driving it with mouse, wheel, key, clipboard and inline entry input
 * and looking at four things: its position, the bound parameter's value, the gestures counted on
 * that parameter and the undo texts it sends out. The fixture owns the frame, a root window and a
 * recording parameter, and its Make function connects each new knob to the fixture's lists and
 * counters. Expected steps are parts of 20000 positions, so 200 is one percent. Key state and
 * clipboard are shared between tests and are reset before and after each one.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "controller/ParamTypes.h"
#include "platform/system/Clipboard.h"
#include "platform/win/Window.h"
#include "tests/support/GestureCountingParam.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/FloatClipboard.h"
#include "ui/controls/Knob.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"

namespace UI {
namespace {

constexpr uint32_t kCtrl = Frame::kCtrl;
constexpr uint32_t kRight = Frame::kRightButton;

using RecordingParam = TestSupport::GestureCountingParam;

// The clipboard has to be open to be emptied, and closed again before others can use it. The Win::
// in front matters: without it the middle call would be this function calling itself.
void EmptyClipboard()
{
    Win::OpenClipboard(nullptr);
    Win::EmptyClipboard();
    Win::CloseClipboard();
}

// The knobs are locals of the tests and are destroyed before these members, so the parameter they
// are bound to and the counters their callbacks write to are still there.
struct Knobs : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    RecordingParam param{0.5f, {0.0f, 1.0f}};
    std::vector<std::string> undo;
    int resets = 0;
    int rightClicks = 0;

    // Both resets run here as well as in TearDown, so a test does not depend on what ran before it
    // and leaves nothing behind for others.
    void SetUp() override
    {
        Win::ResetInputState();
        EmptyClipboard();
        f.frame.SetRootWindow(&root);
        root.SetBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        Win::ResetInputState();
        EmptyClipboard();
    }

    // A null parameter means the fixture's own. The name only tells windows apart; the caption,
    // the undo prefix and the undo units are the same for every knob made here.
    std::unique_ptr<Knob> Make(Controller::FloatParam* bound = nullptr, const char* name = "Drive")
    {
        auto knob = std::make_unique<Knob>(&f.frame, &root, name, "Drive");
        knob->SetBounds(10, 10, 100, 60);
        knob->BindParam(bound != nullptr ? bound : &param);
        knob->SetStringProperty("UndoPrefix", "Drive");
        knob->SetStringProperty("UndoUnits", " dB");
        knob->GetUndoTextSignal().Connect(*knob, [this](String& text) { undo.push_back(text.CString()); });
        knob->resetByAltClick.Connect(*knob, [this] { ++resets; });
        knob->rightClicked.Connect(*knob, [this] { ++rightClicks; });
        return knob;
    }
    // A press, moves by the offsets (with the flags) and a release, at the knob's centre.
    void Drag(Knob& knob, const std::vector<int>& upwards, uint32_t flags = 0)
    {
        Point at(30, 30);
        knob.OnLeftDown(at, Frame::kLeftButton);
        for (const int step : upwards) {
            // Rows count downwards, so a positive step moves the mouse up. Each step starts from
            // the last place, so {1, 1} ends two pixels above the press.
            at.y -= step;
            knob.OnMouseMove(at, Frame::kLeftButton | flags);
        }
        knob.OnLeftUp(at, 0);
    }
};

// One pixel is a hundredth of the 20000 positions, 200, and Ctrl makes it a tenth of that, 20. The
// knob is kept for both rows, so the starting position is read again and the gesture counters are
// cleared before each drag.
TEST_F(Knobs, AnUpwardPixelMovesTwoHundredPositionsAndATenthWithCtrl)
{
    auto knob = Make();
    const int start = knob->GetKnobPosition();
    EXPECT_EQ(start, knob->ValueToPosition(0.5f));
    struct Case {
        uint32_t flags;
        int moved;
    };
    for (const Case& c : {Case{0, 200}, Case{kCtrl, 20}}) {
        SCOPED_TRACE(c.flags);
        const int before = knob->GetKnobPosition();
        param.begins = param.ends = 0;
        Drag(*knob, {1}, c.flags);
        EXPECT_EQ(knob->GetKnobPosition(), before + c.moved);
        EXPECT_FLOAT_EQ(param.GetValue(), knob->PositionToValue(before + c.moved));
        EXPECT_EQ(param.begins, 1) << "one gesture for the drag";
        EXPECT_EQ(param.ends, 1);
    }
    EXPECT_EQ(undo.size(), 2u) << "each drag that moved says so once";
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
}

// With positions 1 to 10 a pixel is worth 10 / 100 = 0.1. Six single pixels add up to 0.6, which
// would round to a step if the remainders were kept; taken one at a time each rounds to 0. Five
// pixels in one move are 0.5 and give the step.
TEST_F(Knobs, DragStepsRoundFromTheCurrentPositionWithoutAccumulating)
{
    auto knob = Make();
    knob->SetPositionRange(1, 10);
    const int start = knob->GetKnobPosition();
    // Each 1-pixel move is 0.1 of a position: rounded away, and the next starts again from there.
    Drag(*knob, {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(knob->GetKnobPosition(), start);
    // A drag that ends without having changed the position sends no undo text.
    EXPECT_TRUE(undo.empty());
    Drag(*knob, {5});
    EXPECT_EQ(knob->GetKnobPosition(), start + 1) << "half a position rounds up";
}

// The right button wins over the left: while it is down, moves do nothing. Pressing it takes the
// mouse capture, and the click is reported on release, even when the mouse has moved 30 pixels in
// between.
TEST_F(Knobs, TheRightButtonNeverTurnsTheKnobAndItsReleaseReportsTheClick)
{
    auto knob = Make();
    const int start = knob->GetKnobPosition();
    knob->OnLeftDown(Point(30, 30), Frame::kLeftButton);
    knob->OnMouseMove(Point(30, 10), Frame::kLeftButton | kRight);
    EXPECT_EQ(knob->GetKnobPosition(), start) << "a drag with the right button held stands still";
    knob->OnLeftUp(Point(30, 10), 0);

    knob->OnRightDown(Point(30, 30), kRight);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), knob.get());
    knob->OnMouseMove(Point(30, 0), kRight);
    EXPECT_EQ(knob->GetKnobPosition(), start);
    EXPECT_EQ(rightClicks, 0);
    knob->OnRightUp(Point(30, 0), 0);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.5f);
}

// The rows run on one knob, so each expected position includes all the steps before it.
TEST_F(Knobs, KeysStepByAHundredthPagesByTenAndHomeAndEndGoToTheEnds)
{
    auto knob = Make();
    struct Case {
        uint32_t key;
        uint32_t flags;
        int expected;
    };
    const int start = knob->GetKnobPosition();
    // A plain step is 200, Shift makes it 2000 and Ctrl 20, and a page is 2000. Traced from start:
    // +200, +400, +200, then -2000 gives -1800, +20 gives -1780, a page up +220, a page down -1780
    // again. The last two rows jump to the ends of the position range whatever came before.
    const Case cases[] = {
        {0x26, 0, start + 200},
        {0x27, 0, start + 400},
        {0x28, 0, start + 200},
        {0x25, Frame::kShift, start - 1800},
        {0x26, kCtrl, start - 1780},
        {0x21, 0, start + 220},
        {0x22, 0, start - 1780},
        {0x24, 0, 20000},
        {0x23, 0, 1},
    };
    std::vector<int> steps;
    knob->userStep.Connect(*knob, [&steps](int position) { steps.push_back(position); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(knob->OnKeyDown(c.key, c.flags, false));
        EXPECT_EQ(knob->GetKnobPosition(), c.expected);
    }
    EXPECT_FLOAT_EQ(param.GetValue(), 0.0f) << "End is the value range's minimum";
    // Nine keys are pressed, and the two that jump to the ends do not send the signal.
    EXPECT_EQ(steps.size(), 7u) << "Home and End are no user steps";
    EXPECT_EQ(param.begins, 1) << "the keys until the release are one gesture";
    EXPECT_TRUE(undo.empty());
    // The gesture stays open over all the keys and ends with the first release, so this is also
    // the moment when the single undo text appears. It is built from the prefix, the value and the
    // units set in Make.
    knob->OnKeyUp(0x23, 0);
    EXPECT_EQ(param.ends, 1);
    EXPECT_EQ(undo, std::vector<std::string>{"Drive: 0 dB"});

    EXPECT_FALSE(knob->OnKeyDown('A', 0, false)) << "other keys go on";
    EXPECT_EQ(param.begins, 1);
}

// When the lowest position lies above the highest there is no span to take a step from, so a key,
// a notch and a drag all have to leave the position alone.
TEST_F(Knobs, AReversedPositionRangeGivesNoSteps)
{
    auto knob = Make();
    knob->SetPositionRange(10, 5);
    const int start = knob->GetKnobPosition();
    knob->OnKeyDown(0x26, 0, false);
    knob->OnMouseWheelDelta(Point(), 120, 0);
    Drag(*knob, {30});
    EXPECT_EQ(knob->GetKnobPosition(), start);
}

// A delta of 120 is one notch and moves 500 of the 20000 positions. Two notches down with Shift
// are 2 * 500 * 10 = 10000. With the sensitivity at 2 and Ctrl held, one notch is 500 * 2 / 10 =
// 100. Each wheel call sends its own undo text.
TEST_F(Knobs, TheWheelMovesTwoAndAHalfPercentANotch)
{
    auto knob = Make();
    const int start = knob->GetKnobPosition();
    knob->OnMouseWheelDelta(Point(), 120, 0);
    EXPECT_EQ(knob->GetKnobPosition(), start + 500);
    knob->OnMouseWheelDelta(Point(), -240, Frame::kShift);
    // The result holds only because start is near the middle; from below 9501 the knob would stop
    // at position 1 first.
    EXPECT_EQ(knob->GetKnobPosition(), start + 500 - 10000);
    knob->SetFloatProperty(Knob::kWheelSensitivity, 2.0f);
    knob->OnMouseWheelDelta(Point(), 120, kCtrl);
    EXPECT_EQ(knob->GetKnobPosition(), start + 500 - 10000 + 100);
    EXPECT_EQ(undo.size(), 3u);
}

TEST_F(Knobs, TheReadoutDropsTheSignOfZeroAndLeadsWithPlusWhenAsked)
{
    Controller::FloatParamMemory wide(0.0f, {-10.0f, 10.0f});
    auto knob = Make(&wide);
    struct Case {
        float value;
        bool plus;
        int decimals;
        const char* expected;
    };
    // The sign is judged after rounding: -0.2 without decimals is shown as "0" and not "-0", and
    // zero gets no plus either. With two decimals -0.004 becomes "0.00".
    const Case cases[] = {
        {-0.2f, false, 0, "0"},   {3.0f, true, 0, "+3"},    {0.0f, true, 0, "0"},        {-3.0f, true, 0, "-3"},
        {2.26f, false, 1, "2.3"}, {1.5f, true, 2, "+1.50"}, {-0.004f, false, 2, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        knob->SetReadoutDecimals(c.decimals);
        knob->SetBoolProperty(Knob::kLeadingPlus, c.plus);
        wide.SetValue(c.value);
        knob->UpdateReadout();
        EXPECT_EQ(knob->GetReadout()->GetText(), String(c.expected));
    }
    // A text set by hand replaces the value until an empty one is set. The value that then returns
    // is the last row's, -0.004 with two decimals.
    knob->SetReadoutText("Off");
    EXPECT_EQ(knob->GetReadout()->GetText(), String("Off"));
    knob->SetReadoutText("");
    EXPECT_EQ(knob->GetReadout()->GetText(), String("0.00")) << "the value again";
}

TEST_F(Knobs, ShiftClickTogglesAndAltClickAndDoubleClickReset)
{
    param.SetDefault(0.25f);
    auto knob = Make();
    Drag(*knob, {10});
    const float dragged = param.GetValue();
    ASSERT_NE(dragged, 0.5f);
    // The drag has sent its own undo text; from here on only the clicks are counted.
    undo.clear();

    // The platform's key state is set together with the flags of the click, and cleared again
    // before the next step so that Shift does not reach the later clicks.
    Win::SetKeyDown(Win::VK_SHIFT, true);
    knob->OnLeftDown(Point(30, 30), Frame::kLeftButton | Frame::kShift);
    // The knob remembers the value from before the drag, and each Shift-click swaps it with the
    // current one, so two of them end where they began.
    EXPECT_FLOAT_EQ(param.GetValue(), 0.5f) << "back to the value before the drag";
    knob->OnLeftDown(Point(30, 30), Frame::kLeftButton | Frame::kShift);
    EXPECT_FLOAT_EQ(param.GetValue(), dragged) << "and again to the dragged one";
    Win::SetKeyDown(Win::VK_SHIFT, false);
    EXPECT_EQ(undo.size(), 2u);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr) << "a toggle starts no drag";

    Win::SetKeyDown(Win::VK_MENU, true);
    knob->OnLeftDown(Point(30, 30), Frame::kLeftButton | Frame::kAlt);
    Win::SetKeyDown(Win::VK_MENU, false);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.25f);
    EXPECT_EQ(resets, 1);

    // Moves the value away from the default so that the double click has something to change. A
    // value set in the parameter itself sends no undo text: the four below are two toggles, the
    // Alt-click and the double click.
    param.SetValue(0.9f);
    knob->OnLeftDoubleClick(Point(30, 30), Frame::kLeftButton);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.25f);
    EXPECT_EQ(resets, 1) << "only the Alt-click reports a reset";
    EXPECT_EQ(undo.size(), 4u);

    knob->SetCustomDefault(0.75f);
    knob->OnLeftDoubleClick(Point(30, 30), Frame::kLeftButton);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.75f) << "a custom default wins";
}

// Every curve maps a drag into the value range, and the position of that value is the dragged one.
TEST_F(Knobs, EveryScaleTypeMapsADragIntoTheRangeAndBack)
{
    // The ranges suit the curves: the first has no zero or negative values, as a logarithm needs,
    // the second reaches equally far below and above 1 as a ratio, 1/20 to 20, and the third is
    // even around 0.
    Controller::FloatParamMemory positive(100.0f, {20.0f, 20000.0f});
    Controller::FloatParamMemory ratio(1.0f, {0.05f, 20.0f});
    Controller::FloatParamMemory mirrored(0.0f, {-1000.0f, 1000.0f});
    struct Case {
        const char* type;
        Controller::FloatParamMemory* param;
    };
    const Case cases[] = {
        {"Linear", &positive},      {"Log", &positive},       {"Ratio - Linear", &ratio},  {"Ratio - Log", &ratio},
        {"Square Root", &positive}, {"Cube Root", &positive}, {"Quartic Root", &positive}, {"Mirrored Log", &mirrored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto knob = Make(c.param, c.type);
        ASSERT_TRUE(f.frame.GetCanvas()->GetPropertyTypeRegistry().FindType("Scale Type") != nullptr);
        ASSERT_TRUE(knob->GetProperties().count(Knob::kScaleType) != 0);
        const std::optional<SliderScaleType> type = SliderScaleTypeFromName(c.type);
        ASSERT_TRUE(type);
        knob->SetTypedProperty(Knob::kScaleType, *type);
        EXPECT_EQ(knob->GetScaleType(), *type);
        // The steps also run into the ends. On the linear curve 100 in 20 to 20000 is about
        // position 81; 30 pixels up add 6000 and 41 down take 8200, which would be below 1, yet
        // the value must stay in the range.
        for (const int pixels : {7, 23, -41}) {
            Drag(*knob, {pixels});
            const value_range<float> range = c.param->GetRange();
            const float value = c.param->GetValue();
            EXPECT_GE(value, range.minimum);
            EXPECT_LE(value, range.maximum);
            // Going to a float value and back may lose a little to rounding, so two positions
            // either way are allowed.
            EXPECT_NEAR(knob->ValueToPosition(value), knob->GetKnobPosition(), 2);
        }
    }
}

TEST_F(Knobs, ShowReadoutHidesLabelUnitAndReadoutTogether)
{
    auto knob = Make();
    // Hidden first and then shown, so that the second pass proves the texts come back.
    for (const bool show : {false, true}) {
        knob->SetBoolProperty(Knob::kShowReadout, show);
        for (const Text* text : {knob->GetLabel(), knob->GetUnit(), knob->GetReadout()}) {
            SCOPED_TRACE(text->GetName().CString());
            EXPECT_EQ(text->IsVisible(), show);
        }
    }
    EXPECT_EQ(knob->GetLabel()->GetName(), String("Drive Label"));
    EXPECT_EQ(knob->GetUnit()->GetName(), String("Drive Unit"));
    EXPECT_EQ(knob->GetReadout()->GetName(), String("Drive Readout Text"));
}

TEST_F(Knobs, CopyAndPasteCarryTheExactValueAndTextIsReadAsANumber)
{
    Controller::FloatParamMemory source(0.123456789f, {0.0f, 100.0f});
    Controller::FloatParamMemory target(3.0f, {0.0f, 100.0f});
    auto from = Make(&source, "From");
    auto to = Make(&target, "To");
    // Two entries are written, the rounded text and the float itself. Pasting prefers the second;
    // from the text the target would get 0.12346 and the exact comparison below would fail.
    from->HandleValueCommand(Knob::kCopy);
    EXPECT_EQ(Util::GetClipboardText(nullptr, 1000), String("0.12346"));
    to->HandleValueCommand(Knob::kPaste);
    EXPECT_EQ(target.GetValue(), source.GetValue()) << "the private format holds the float itself";
    EXPECT_EQ(to->GetRememberedValue(), 3.0f);

    struct Case {
        const char* text;
        float expected;
    };
    // The rows build on each other: "abc" leaves the 7 from the row before, "500" is cut to the
    // maximum of 100, and "nan" leaves that 100 in place.
    const Case cases[] = {{"12.5", 12.5f}, {"  7 ", 7.0f}, {"abc", 7.0f}, {"500", 100.0f}, {"nan", 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No private format is given, so only the text is there to be read.
        Util::SetClipboard(nullptr, std::nullopt, {}, c.text);
        to->HandleValueCommand(Knob::kPaste);
        EXPECT_EQ(target.GetValue(), c.expected);
    }
    // A private entry shorter than a float is no value.
    Util::SetClipboard(nullptr, to->GetClipboardFormat(), {1, 2}, "9");
    // The short private entry also keeps the text beside it from being used: the value stays 100
    // and does not become 9.
    to->HandleValueCommand(Knob::kPaste);
    EXPECT_EQ(target.GetValue(), 100.0f);
}

TEST_F(Knobs, TheInlineEntryTakesANumberClampedToTheRange)
{
    TestSupport::EntryFrame entry;
    Window panel(&entry.frame, nullptr, "Panel");
    Controller::FloatParamMemory gain(1.0f, {-20.0f, 20.0f});
    Knob knob(&entry.frame, &panel, "Gain", "Gain");
    knob.SetBounds(0, 0, 100, 60);
    knob.BindParam(&gain);
    struct Case {
        const char16_t* typed;
        float expected;
    };
    // After "-45" has been cut to the minimum, the two texts that are not whole numbers have to
    // leave -20; reading just their beginning would give 1 or 3.
    const Case cases[] = {{u"12.5", 12.5f}, {u"-45", -20.0f}, {u"1-2", -20.0f}, {u"3,5x", -20.0f}};
    for (const Case& c : cases) {
        // Queued first, because the call below opens the entry and comes back only when it has
        // been closed.
        TestSupport::TypeAndAccept(c.typed);
        knob.EditValueInline();
        EXPECT_EQ(gain.GetValue(), c.expected);
    }
    TestSupport::RejectEntry();
    knob.EditValueInline();
    EXPECT_EQ(gain.GetValue(), -20.0f);
    EXPECT_EQ(entry.frame.GetFocus().GetFocusWindow(), &knob) << "a cancelled entry gives the focus back";
}

// The texts are placed from the right edge inwards: two pixels of margin, the unit, three pixels
// of spacing, the readout. The label is centred in the 100 - 48 = 52 pixels that the body leaves
// free.
TEST_F(Knobs, TheLayoutPutsReadoutAndUnitTopRightAndTheLabelUnderTheBody)
{
    Controller::FloatParamMemory gain(12.0f, {0.0f, 100.0f});
    auto knob = Make(&gain);
    knob->Layout();
    const Rect unit = knob->GetUnit()->GetBounds();
    const Rect readout = knob->GetReadout()->GetBounds();
    const Rect label = knob->GetLabel()->GetBounds();
    EXPECT_EQ(unit.x1, 100 - knob->GetUnit()->GetWidth() - 2);
    EXPECT_EQ(unit.y1, 3);
    EXPECT_EQ(readout.x1, unit.x1 - knob->GetReadout()->GetWidth() - 3);
    EXPECT_EQ(readout.y1, 3);
    // r = min(100 / 2.5, 60 / 2.5) = 24: the label is centred right of the body's 48 pixels.
    EXPECT_EQ(label.x1, (100 - 48 - knob->GetLabel()->GetWidth()) / 2 + 48);
    EXPECT_EQ(label.y1, 60 - knob->GetLabel()->GetHeight() - 2);
    knob->SetReadoutSpacing(8);
    // The new spacing is checked after another layout pass. Only the readout moves, so the unit's
    // earlier place still serves as the reference.
    knob->Layout();
    EXPECT_EQ(knob->GetReadout()->GetBounds().x1, unit.x1 - knob->GetReadout()->GetWidth() - 8);
}

TEST_F(Knobs, TheBodyRingAndDotFollowThePositionAndDimWhenDisabled)
{
    auto knob = Make();
    // Hides the three texts, so that they play no part in the pixels read below.
    knob->SetBoolProperty(Knob::kShowReadout, false);
    knob->SetColors(0xFFFF0000u, 0xFFFFFFFFu, 0xFF204060u);
    // 100 x 60: r 24, centre (25, 30); the dot's radius 5 at 0.65 r from (25, 30).
    struct Case {
        int key;
        Point dot;
    };
    // The angles are 225 and -45 degrees, and 15.6 is 0.65 * 24. At the lowest position the dot is
    // 11 pixels left of the centre and 11 below, at (14, 41); at the highest it is at (36, 41).
    // The sine is subtracted because rows count downwards.
    const Case cases[] = {
        {0x23, Point(25 + static_cast<int>(std::lround(std::cos(3.9269909) * 15.6)),
                     30 - static_cast<int>(std::lround(std::sin(3.9269909) * 15.6)))},
        {0x24, Point(25 + static_cast<int>(std::lround(std::cos(-0.78539819) * 15.6)),
                     30 - static_cast<int>(std::lround(std::sin(-0.78539819) * 15.6)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        knob->OnKeyDown(c.key, 0, false);
        knob->OnKeyUp(c.key, 0);
        const TestSupport::WindowPixels pixels(*knob);
        EXPECT_EQ(pixels.Rgb(c.dot.x, c.dot.y), 0xFF0000u) << "the dot";
        EXPECT_EQ(pixels.Rgb(25, 30), 0x204060u) << "the body's centre";
        // This pixel is 28 above the centre, outside the radius of 24.
        EXPECT_EQ(pixels.Rgb(25, 2), 0u) << "nothing beyond the ring";
    }
    knob->SetEnabled(false);
    EXPECT_EQ(knob->GetEffectiveAlpha(), Knob::kDisabledAlpha);
    EXPECT_EQ(knob->GetLabel()->GetInheritedAlpha(), Knob::kDisabledAlpha) << "the texts dim with it";
    const TestSupport::WindowPixels dimmed(*knob);
    // The body at alpha 90 over black.
    for (const int shift : {16, 8, 0}) {
        // Takes one colour channel at a time: blue is 0x60 = 96, and 96 * 90 / 255 is about 33.9.
        // The tolerance of 1 leaves room for either way of rounding.
        const double body = static_cast<double>((0x204060u >> shift) & 0xFFu);
        EXPECT_NEAR(static_cast<double>((dimmed.Rgb(25, 30) >> shift) & 0xFFu), body * 90.0 / 255.0, 1.0);
    }
    knob->SetEnabled(true);
    EXPECT_EQ(knob->GetEffectiveAlpha(), 255);
}

// A knob that was never bound still has a parameter of its own with the range 0 to 1, so input
// works on it and GetParam gives something to read.
TEST_F(Knobs, WithoutAParameterTheKnobTurnsItsOwnZeroToOne)
{
    Knob knob(&f.frame, &root, "Loose", "");
    knob.SetBounds(0, 0, 80, 80);
    EXPECT_EQ(knob.GetValueRange().minimum, 0.0f);
    EXPECT_EQ(knob.GetValueRange().maximum, 1.0f);
    knob.OnKeyDown(0x24, 0, false);
    EXPECT_FLOAT_EQ(knob.GetParam()->GetValue(), 1.0f);
    EXPECT_EQ(knob.GetTypeName(), String("Knob"));
}

}  // namespace
}  // namespace UI
