/*
 * Checks a ScrubText, a number readout bound to a float parameter that is edited by dragging,
 * clicks with modifiers, keys, the wheel, typed text and the clipboard. Each input ends in the
 * parameter, clamped to its range, and the shown text is formatted from there. The fixture
 * supplies a parameter of 5 in 0..10 and records undo texts and value changes. Drags and held keys
 * must form a single begin and end pair on the parameter, which is why those tests compare its
 * counters.
 */
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "controller/ParamTypes.h"
#include "platform/system/Clipboard.h"
#include "platform/win/Window.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "ui/controls/Menu.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"

namespace UI {
namespace {

constexpr uint32_t kKeyHome = Win::VK_HOME;
constexpr uint32_t kKeyEnd = Win::VK_END;
constexpr uint32_t kKeyUp = Win::VK_UP;
constexpr uint32_t kKeyDown = Win::VK_DOWN;
constexpr uint32_t kKeyPageUp = Win::VK_PRIOR;
constexpr uint32_t kKeyF2 = Win::VK_F1 + 1;

// A parameter whose gesture hooks are counted: SetValue outside a gesture runs them too.
class GestureParam : public Controller::FloatParamMemory {
public:
    GestureParam(float value, value_range<float> range) : Controller::FloatParamMemory(value, range) {}
    void OnBeginChange() override { ++begins; }
    void OnEndChange() override { ++ends; }
    // Setting up a value with SetValue raises both counters too, so the tests take the counts
    // before an action and compare the differences.
    int begins = 0;
    int ends = 0;
};

std::string Shown(const ScrubText& scrub)
{
    return scrub.GetShownText().CString();
}

struct ScrubTexts : ::testing::Test {
    // The frame is declared before root, which is built on it, so that root is destroyed first.
    TestSupport::EntryFrame f;
    Window root{&f.frame, nullptr, "Root"};
    GestureParam param{5.0f, value_range<float>(0.0f, 10.0f)};
    std::vector<std::string> undo;
    int changed = 0;

    ScrubTexts()
    {
        // Input state is process-wide, so keys or buttons left down by an earlier test would
        // otherwise leak into this one. The destructor resets it again for the next.
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
    }
    ~ScrubTexts() override
    {
        // The destructor's body runs before the members are destroyed, so messages still queued
        // are handled while the frame and root exist.
        Win::PumpMessages();
        Win::ResetInputState();
    }

    // Binds to the fixture's parameter unless another is given. With the range 0..10 the
    // sensitivity is 0.1 per pixel, the number behind the expected values of the drag and wheel
    // tests.
    ScrubText* Make(Controller::FloatParam* bound = nullptr)
    {
        auto* scrub = new ScrubText(&f.frame, &root, "Gain", bound != nullptr ? bound : &param);
        scrub->SetBounds(20, 20, 60, 14);
        // The prefix stands before the value in the undo texts, as in "Gain: 7.00".
        scrub->SetStringProperty("UndoPrefix", "Gain");
        scrub->GetUndoTextSignal().Connect(*scrub, [this](String& text) { undo.push_back(text.CString()); });
        scrub->ValueChanged.Connect(*scrub, [this] { ++changed; });
        return scrub;
    }
    // A press, moves and a release, in the scrub text's coordinates.
    static void Drag(ScrubText& scrub, const std::vector<Point>& path, uint32_t modifiers = 0)
    {
        // The press carries no modifiers, since Shift or Alt held at the press swaps or resets the
        // value instead of starting a drag. The moves carry them, where they change the step.
        scrub.OnLeftDown(path.front(), Frame::kLeftButton);
        for (size_t i = 1; i < path.size(); ++i)
            scrub.OnMouseMove(path[i], Frame::kLeftButton | modifiers);
        scrub.OnLeftUp(path.back(), 0);
    }
};

// In these rows the sensitivity is a hundredth of the span, rounded down to a power of ten: 48
// gives 0.48 and so 0.1. The exceptions are the widest span, which stays at 10, and the empty
// range, which gets 0.001. The decimals do not follow from the sensitivity alone: spans of 10 and
// 48 share 0.1 but show 2 and 1.
TEST_F(ScrubTexts, TheRangeSetsSensitivityAndDefaultDecimals)
{
    struct Case {
        float lo;
        float hi;
        float value;
        float sensitivity;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {0.0f, 100.0f, 20.0f, 1.0f, 1, "20.0"},     {0.0f, 1.0f, 0.5f, 0.01f, 2, "0.50"},
        {20.0f, 20000.0f, 440.0f, 10.0f, 0, "440"}, {0.0f, 10.0f, 2.5f, 0.1f, 2, "2.50"},
        {0.0f, 48.0f, 2.5f, 0.1f, 1, "2.5"},        {-1000.0f, 0.0f, -20.0f, 10.0f, 0, "-20"},
        {5.0f, 4.0f, 5.0f, 0.001f, 2, "5.00"},  // an empty range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        // Declared before the scrub text, so the scrub text is destroyed first and does not
        // outlive its parameter.
        Controller::FloatParamMemory bound(c.value, value_range<float>(c.lo, c.hi));
        ScrubText scrub(&f.frame, &root, "S", &bound);
        EXPECT_FLOAT_EQ(scrub.GetDragSensitivity(), c.sensitivity);
        EXPECT_EQ(scrub.GetDecimalPrecision(), c.decimals);
        EXPECT_EQ(Shown(scrub), c.shown);
    }
    ScrubText scrub(&f.frame, &root, "S", &param);
    // The size it has before any SetBounds.
    EXPECT_EQ(scrub.GetWidth(), 30);
    EXPECT_EQ(scrub.GetHeight(), 14);
    scrub.SetDecimalPrecision(3);
    EXPECT_EQ(Shown(scrub), "5.000");
}

// Without leading zeros the 0 before the point goes, and a plain "0" leaves an empty text. As a
// ratio, a value below 1 is shown as its reciprocal in parentheses: 0.5 becomes 1 / 0.5,
// "(2.0):1", while 4 stays "4.0:1".
TEST_F(ScrubTexts, TheReadoutFollowsLeadingZerosRatioAndDecimalRules)
{
    struct Case {
        float value;
        float lo;
        float hi;
        int decimals;  // -1: unset
        bool leadingZeros;
        bool ratio;
        const char* shown;
    };
    const Case cases[] = {
        {0.25f, 0.0f, 10.0f, 2, false, false, ".25"},    {-0.5f, -1.0f, 1.0f, 1, false, false, "-.5"},
        {0.0f, 0.0f, 10.0f, 0, false, false, ""},        {12.5f, 0.0f, 20.0f, 1, false, false, "12.5"},
        {0.5f, 0.0f, 10.0f, 1, true, true, "(2.0):1"},   {4.0f, 0.0f, 10.0f, 1, true, true, "4.0:1"},
        {0.25f, 0.0f, 10.0f, 1, false, true, "(4.0):1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Controller::FloatParamMemory bound(c.value, value_range<float>(c.lo, c.hi));
        ScrubText scrub(&f.frame, &root, "S", &bound);
        scrub.SetStringProperty(ScrubText::kRatioSuffix, ":1");
        scrub.SetBoolProperty(ScrubText::kRatioControl, c.ratio);
        scrub.SetBoolProperty(ScrubText::kShowLeadingZeros, c.leadingZeros);
        if (c.decimals >= 0)
            scrub.SetDecimalPrecision(c.decimals);
        EXPECT_EQ(Shown(scrub), c.shown);
    }
}

// All three ways give fewer decimals to larger values: in the first two, 50 gets one and 500 none.
// Zero has no logarithm and is a case of its own, shown as "0". With digits at 3 the text keeps
// three significant digits, "50.0" and "500".
TEST_F(ScrubTexts, AdaptiveDecimalsByMagnitudeLogarithmAndDigits)
{
    struct Case {
        float value;
        bool magnitude;
        bool logarithmic;
        int digits;
        const char* shown;
    };
    const Case cases[] = {
        {0.5f, true, false, 0, "0.50"}, {50.0f, true, false, 0, "50.0"},  {500.0f, true, false, 0, "500"},
        {5.0f, false, true, 0, "5.00"}, {50.0f, false, true, 0, "50.0"},  {500.0f, false, true, 0, "500"},
        {0.0f, false, true, 0, "0"},    {50.0f, false, false, 3, "50.0"}, {500.0f, false, false, 3, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Controller::FloatParamMemory bound(c.value, value_range<float>(0.0f, 20000.0f));
        ScrubText scrub(&f.frame, &root, "S", &bound);
        scrub.magnitudeDecimals = c.magnitude;
        scrub.logarithmic = c.logarithmic;
        scrub.digits = c.digits;
        // The settings above are plain fields, so the shown text does not change until it is
        // rebuilt here.
        scrub.UpdateText();
        EXPECT_EQ(Shown(scrub), c.shown);
    }
}

// Right and up both count as more: 10 + 4 = 14 pixels at 0.1 add 1.4 and give 6.4. Ctrl divides
// the step by ten, giving 5.14. Shift multiplies it by ten, which would give 19 and stops at the
// maximum of 10.
TEST_F(ScrubTexts, DraggingMovesByTheSensitivityInOneGesture)
{
    struct Case {
        uint32_t modifiers;
        float expected;
    };
    for (const Case c : {Case{0, 6.4f}, Case{Frame::kCtrl, 5.14f}, Case{Frame::kShift, 10.0f}}) {
        SCOPED_TRACE(c.modifiers);
        param.SetValue(5.0f);
        ScrubText* const scrub = Make();
        ASSERT_FLOAT_EQ(scrub->GetDragSensitivity(), 0.1f);
        int started = 0;
        int released = 0;
        scrub->DragStarted.Connect(*scrub, [&] { ++started; });
        scrub->Released.Connect(*scrub, [&] { ++released; });
        const int begins = param.begins;
        const int ends = param.ends;
        undo.clear();
        // Right 10 and up 4 in two moves; a repeated point moves nothing.
        Drag(*scrub, {Point(5, 5), Point(10, 3), Point(10, 3), Point(15, 1)}, c.modifiers);
        EXPECT_NEAR(param.GetValue(), c.expected, 1e-4f);
        EXPECT_EQ(param.begins - begins, 1);
        EXPECT_EQ(param.ends - ends, 1);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(released, 1);
        // The release gives up the mouse capture but leaves the focus on the scrub text, so keys
        // can go on from there.
        EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
        EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), scrub);
        EXPECT_EQ(undo.size(), 1u);
        delete scrub;
    }

    // A press and release without a move leaves no undo text; moves without the capture do nothing.
    ScrubText* const scrub = Make();
    undo.clear();
    Drag(*scrub, {Point(5, 5)});
    EXPECT_TRUE(undo.empty());
    EXPECT_FALSE(scrub->OnMouseMove(Point(50, 5), 0));
    EXPECT_FALSE(scrub->OnLeftUp(Point(50, 5), 0));
}

// The drag keeps 3 as the baseline. Each Shift press then exchanges value and baseline, so
// pressing twice returns to 7. Before any change there is no baseline to swap with.
TEST_F(ScrubTexts, ShiftClicksSwapWithTheValueBeforeTheLastChange)
{
    param.SetValue(3.0f);
    ScrubText* const scrub = Make();
    EXPECT_FALSE(scrub->GetBaseline());
    // From 3 to 7: 40 pixels right at 0.1 per pixel.
    Drag(*scrub, {Point(0, 5), Point(40, 5)});
    EXPECT_NEAR(param.GetValue(), 7.0f, 1e-4f);
    undo.clear();
    scrub->OnLeftDown(Point(5, 5), Frame::kShift);
    EXPECT_NEAR(param.GetValue(), 3.0f, 1e-4f);
    scrub->OnLeftDown(Point(5, 5), Frame::kShift);
    EXPECT_NEAR(param.GetValue(), 7.0f, 1e-4f);
    EXPECT_EQ(undo, (std::vector<std::string>{"Gain: 3.00", "Gain: 7.00"}));
    // A Shift double click swaps too, without an undo text.
    scrub->OnLeftDoubleClick(Point(5, 5), Frame::kShift);
    EXPECT_NEAR(param.GetValue(), 3.0f, 1e-4f);
    EXPECT_EQ(undo.size(), 2u);

    // Alt resets to the default (5) and remembers the value before.
    scrub->OnLeftDown(Point(5, 5), Frame::kAlt);
    // The default is the 5 the parameter was constructed with; the SetValue(3) at the start did
    // not alter it.
    EXPECT_FLOAT_EQ(param.GetValue(), 5.0f);
    EXPECT_EQ(scrub->GetBaseline(), 3.0f);
    EXPECT_EQ(undo.back(), "Gain: 5.00");
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr) << "a reset starts no drag";
}

// A plain arrow steps by 1 and Ctrl by 0.1, while larger steps stop at the ends of the range. Each
// press and release pair ends one key edit, hence seven for the seven cases. Alt with an arrow and
// keys without a meaning here are refused, so they can go elsewhere.
TEST_F(ScrubTexts, KeysStepWithinTheRangeAndAHeldKeyIsOneGesture)
{
    struct Case {
        uint32_t key;
        uint32_t modifiers;
        float expected;  // from 5
    };
    const Case cases[] = {
        {kKeyUp, 0, 6.0f},   {kKeyDown, 0, 4.0f}, {kKeyUp, Frame::kCtrl, 5.1f},    {kKeyPageUp, 0, 10.0f},
        {kKeyHome, 0, 0.0f}, {kKeyEnd, 0, 10.0f}, {kKeyDown, Frame::kShift, 0.0f},
    };
    ScrubText* const scrub = Make();
    int ended = 0;
    scrub->KeyEditEnded.Connect(*scrub, [&] { ++ended; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        param.SetValue(5.0f);
        EXPECT_TRUE(scrub->OnKeyDown(c.key, c.modifiers, false));
        scrub->OnKeyUp(c.key, c.modifiers);
        EXPECT_NEAR(param.GetValue(), c.expected, 1e-4f);
    }
    EXPECT_EQ(ended, 7);
    EXPECT_FALSE(scrub->OnKeyDown(kKeyUp, Frame::kAlt, false));
    EXPECT_FALSE(scrub->OnKeyDown('A', 0, false));

    param.SetValue(5.0f);
    // Three steps of 0.5 from 5 give 6.5. Only the first key-down is not a repeat; the gesture it
    // opens stays open until the key-up, and the whole hold leaves one undo text.
    scrub->SetCheckedFloatProperty(ScrubText::kKeyboardDelta, checked_value<float>(0.5f));
    const int begins = param.begins;
    const int ends = param.ends;
    undo.clear();
    for (int repeat = 0; repeat < 3; ++repeat)
        scrub->OnKeyDown(kKeyUp, 0, repeat > 0);
    EXPECT_TRUE(scrub->IsKeyboardChangeOpen());
    EXPECT_EQ(param.begins - begins, 1) << "the first step is inside the gesture";
    EXPECT_EQ(param.ends - ends, 0);
    scrub->OnKeyUp(kKeyUp, 0);
    EXPECT_EQ(param.ends - ends, 1);
    EXPECT_FLOAT_EQ(param.GetValue(), 6.5f);
    EXPECT_EQ(undo, std::vector<std::string>{"Gain: 6.50"});
}

// 120 is one notch and moves by one sensitivity step, so -240 takes off 2 * 0.1 and gives 4.8.
// Shift makes the step 1 and Ctrl 0.01.
TEST_F(ScrubTexts, TheWheelStepsByNotchesAndSensitivity)
{
    ScrubText* const scrub = Make();
    int touched = 0;
    int wheeled = 0;
    scrub->Touched.Connect(*scrub, [&] { ++touched; });
    scrub->WheelChanged.Connect(*scrub, [&] { ++wheeled; });
    struct Case {
        int delta;
        uint32_t modifiers;
        float expected;
    };
    for (const Case c :
         {Case{120, 0, 5.1f}, Case{-240, 0, 4.8f}, Case{120, Frame::kShift, 6.0f}, Case{120, Frame::kCtrl, 5.01f}}) {
        SCOPED_TRACE(c.delta);
        param.SetValue(5.0f);
        EXPECT_TRUE(scrub->OnMouseWheelDelta(Point(5, 5), c.delta, c.modifiers));
        EXPECT_NEAR(param.GetValue(), c.expected, 1e-4f);
    }
    EXPECT_EQ(wheeled, 4);
    param.SetValue(10.0f);
    scrub->OnMouseWheelDelta(Point(5, 5), 120, 0);
    EXPECT_EQ(wheeled, 4) << "at the end of the range nothing changed";
    scrub->wheelEnabled = false;
    EXPECT_FALSE(scrub->OnMouseWheelDelta(Point(5, 5), 120, 0));
    // Counts every wheel call: the four cases, the one at the end of the range and even the one
    // refused while the wheel was disabled. WheelChanged, in contrast, needs a changed value.
    EXPECT_EQ(touched, 6);
}

// The suffixes k, hz and khz are taken in lower case only, and spaces around the number are
// ignored. A stray letter rejects the whole text, so "4a0" does not become 4. Accepted numbers are
// clamped: "50k" would be 50000 and becomes 20000, and "1" becomes 20.
TEST_F(ScrubTexts, TypedTextTakesUnitsAndThousandsAndNothingElse)
{
    struct Case {
        const char* text;
        float expected;  // from 100
    };
    const Case cases[] = {
        {"2.5k", 2500.0f}, {"440hz", 440.0f}, {" 30  ", 30.0f}, {"2.5khz", 2500.0f}, {"50k", 20000.0f}, {"4a0", 100.0f},
        {"440Hz", 100.0f}, {"abc", 100.0f},   {"", 100.0f},     {"k", 100.0f},       {"1", 20.0f},
    };
    GestureParam frequency(100.0f, value_range<float>(20.0f, 20000.0f));
    ScrubText* const scrub = Make(&frequency);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frequency.SetValue(100.0f);
        undo.clear();
        scrub->ApplyText(c.text);
        EXPECT_FLOAT_EQ(frequency.GetValue(), c.expected);
        // An undo text appears only when the value really changed, so rejected input leaves none.
        EXPECT_EQ(undo.size(), c.expected != 100.0f ? 1u : 0u);
    }

    // F2 opens the entry with the shown text; what is accepted is applied.
    frequency.SetValue(100.0f);
    // The answer has to be set up before the key is pressed, because the entry opens and its text
    // is applied within OnKeyDown; the next check already reads the new value.
    TestSupport::TypeAndAccept(u"2.5k");
    EXPECT_TRUE(scrub->OnKeyDown(kKeyF2, 0, false));
    EXPECT_FLOAT_EQ(frequency.GetValue(), 2500.0f);
    EXPECT_EQ(scrub->GetShownText(), String("2500"));
    EXPECT_EQ(scrub->GetEditText(), String("2500"));
    scrub->SetUIntProperty(ScrubText::kInlineEditDecimalPrecision, 2);
    // The entry has a precision of its own, so the text offered for editing can show more decimals
    // than the readout.
    EXPECT_EQ(scrub->GetEditText(), String("2500.00"));
    TestSupport::RejectEntry();
    scrub->OnLeftDoubleClick(Point(5, 5), 0);
    EXPECT_FLOAT_EQ(frequency.GetValue(), 2500.0f) << "a rejected entry changes nothing";
}

TEST_F(ScrubTexts, CopyAndPasteGoThroughTheFramesMenuAndTheClipboard)
{
    param.SetValue(0.5f);
    ScrubText* const scrub = Make();
    Menu menu(&f.frame, &root, "Shared Menu");
    f.frame.SetSharedContextMenu(&menu);
    const auto items = [&menu] {
        std::vector<std::string> texts;
        for (const Menu::Item& item : menu.GetItems())
            texts.push_back(dynamic_cast<Text&>(*item.window).GetText().CString());
        return texts;
    };

    // The clipboard holding no number: only Copy.
    Util::SetClipboard(nullptr, std::nullopt, {}, "abc");
    EXPECT_TRUE(scrub->OnRightDown(Point(5, 5), 0));
    // Paste is offered only if the clipboard holds something that can be pasted. After the copy
    // below it does, and the same click lists both.
    EXPECT_EQ(items(), std::vector<std::string>{"Copy"});
    menu.Hide();

    scrub->OnMenuAction(ScrubText::kCopy);
    // The copied text has five decimals, more than the two shown, so less is lost when it is
    // pasted.
    EXPECT_EQ(Util::GetClipboardText(nullptr, 64), String("0.50000"));
    std::vector<uint8_t> bytes;
    Util::GetClipboardData(nullptr, scrub->GetClipboardFormat(), bytes, 64);
    // The value also goes out as the raw float, low byte first: 0.5 is 0x3F000000.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x3F}));
    scrub->OnRightDown(Point(5, 5), 0);
    EXPECT_EQ(items(), (std::vector<std::string>{"Copy", "Paste"}));
    menu.Hide();

    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
        float expected;  // from 0.5
    };
    // The text is used only if the block is absent. 0x3E800000 is 0.25 and beats the "9"; two
    // bytes are too few for a float and still keep the "3" from being used. The "12" is clamped to
    // 10.
    const Case cases[] = {
        {{0x00, 0x00, 0x80, 0x3E}, "9", 0.25f},  // the format wins over the text
        {{}, "7.5", 7.5f},
        {{}, "12", 10.0f},
        {{0x00, 0x00}, "3", 0.5f},  // a short block pastes nothing, not even the text
        {{}, "x", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        param.SetValue(0.5f);
        const int before = changed;
        Util::SetClipboard(nullptr,
                           c.bytes.empty() ? std::nullopt : std::optional<uint32_t>(scrub->GetClipboardFormat()),
                           c.bytes, c.text);
        scrub->OnMenuAction(ScrubText::kPaste);
        EXPECT_FLOAT_EQ(param.GetValue(), c.expected);
        EXPECT_EQ(changed - before, c.expected != 0.5f ? 1 : 0);
    }

    // Held capture: the press is taken and nothing opens.
    f.frame.SetMouseCapture(&root);
    // Emptied first, so that an empty list afterwards proves that the click added no items.
    menu.Clear();
    EXPECT_TRUE(scrub->OnRightDown(Point(5, 5), 0));
    EXPECT_TRUE(menu.GetItems().empty());
    f.frame.ReleaseMouseCapture(&root);
    // Without a shared menu the press is not taken. It also keeps the frame from holding on to
    // this local menu, which ends before the frame does.
    f.frame.SetSharedContextMenu(nullptr);
    EXPECT_FALSE(scrub->OnRightDown(Point(5, 5), 0));
}

TEST_F(ScrubTexts, LogarithmicStepsMoveAlongTheLogarithmOfTheRange)
{
    struct Case {
        float a;
        float v;
        value_range<float> range;
        value_range<float> display;
        float expected;
    };
    const Case cases[] = {
        {50.0f, 10.0f, {1.0f, 100.0f}, {1.0f, 0.0f}, 90.0f},  // halfway up a two-decade axis of 0..100
        {0.0f, 10.0f, {1.0f, 100.0f}, {1.0f, 0.0f}, 0.0f},   {-50.0f, 10.0f, {1.0f, 100.0f}, {1.0f, 0.0f}, -9.0f},
        {1.0f, 10.0f, {1.0f, 100.0f}, {0.0f, 2.0f}, 90.0f},  // a display axis of its own
        {50.0f, 9.0f, {0.0f, 99.0f}, {1.0f, 0.0f}, 90.0f},   // a range from 0 counts from 1
        {10.0f, 4.0f, {4.0f, 4.0f}, {1.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " at " + std::to_string(c.v));
        EXPECT_NEAR(ScrubText::LogScaleDelta(c.a, c.v, c.range, c.display), c.expected, 1e-3f);
    }
}

TEST_F(ScrubTexts, TheTextIsDrawnWhereItsJustificationPutsIt)
{
    param.SetValue(5.0f);
    ScrubText* const scrub = Make();
    scrub->SetColorProperty(0xFFFFFFFFu);
    const Rect whole(0, 59, 0, 13);
    struct Case {
        const char* justification;
        bool preRender;
    };
    std::vector<Rect> inks;
    for (const Case c : {Case{"Left", false}, Case{"Center", false}, Case{"Right", false}, Case{"Right", true}}) {
        SCOPED_TRACE(std::string(c.justification) + (c.preRender ? " pre-rendered" : ""));
        const auto value =
            f.canvas.GetPropertyTypeRegistry().Deserialize(ScrubText::kJustificationTypeName, c.justification);
        ASSERT_TRUE(value);
        // The property is typed, so the value deserialized from the name must hold exactly a
        // TextJustification; any_cast throws otherwise.
        scrub->SetTypedProperty(ScrubText::kTextJustification, boost::any_cast<TextJustification>(value->value));
        scrub->preRender = c.preRender;
        scrub->UpdateText();
        const TestSupport::WindowPixels pixels(*scrub);
        inks.push_back(pixels.InkBounds(0xFF000000u, whole));
        // The image exists only while preRender is set. Its ink must match the case before it,
        // which is also right-justified, so the order of the last two cases matters.
        EXPECT_EQ(scrub->GetPreRenderedImage() != nullptr, c.preRender);
    }
    EXPECT_LE(inks[0].x1, 1);
    EXPECT_GE(inks[2].x2, 57);
    EXPECT_NEAR((inks[1].x1 + inks[1].x2) / 2, 30, 2);
    EXPECT_EQ(inks[3], inks[2]) << "the cached image draws as the glyphs do";

    // In the parent's coordinates: the control covers 20..33 vertically, and the focus rectangle
    // leaves two pixels free at the top and bottom, hence 22..31.
    const Rect focus = scrub->GetFocusRect();
    EXPECT_EQ(focus.x2, scrub->GetFrameRect().x2);
    EXPECT_EQ(focus.y1, 22);
    EXPECT_EQ(focus.y2, 31);

    // Disabled, the text hides only when asked to.
    scrub->SetEnabled(false);
    scrub->hideTextWhenDisabled = true;
    const TestSupport::WindowPixels hidden(*scrub);
    // A right edge of -1 is how InkBounds reports that it found no ink.
    EXPECT_EQ(hidden.InkBounds(0xFF000000u, whole).x2, -1);
}

}  // namespace
}  // namespace UI
