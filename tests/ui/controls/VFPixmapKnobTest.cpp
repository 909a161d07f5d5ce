/*
 * Tests a knob that shows one frame of a film strip picture, with a text strip below it. A strip
 * is registered once and its name given to a knob as a property; the bound parameter's value then
 * picks the frame, which is checked both by number and by the colour painted. Mouse input goes
 * either through the frame, so that capture and hover take part, or straight to the knob's
 * handlers. Time comes from a hand-driven clock, so hover and release delays are stepped without
 * waiting. Most tests use the fixture's parameter, which runs from 0 to 1 and starts at 0, and
 * look at the knob's position, the parameter and the recorded undo texts.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/SteppedTimers.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/FilmStrips.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/styled/VFPixmapKnob.h"

namespace UI {
namespace {

using TestSupport::FilmStripFrameColor;

TestSupport::FilmStripFolder& Strips()
{
    // Created on the first call and kept for the rest of the run, so the strips added by one test
    // stay available to later ones.
    static TestSupport::FilmStripFolder strips;
    return strips;
}

// A 40 x 40 frame strip of ten frames, and its disabled look, shared by the tests.
const std::string& TenFrames()
{
    // The static makes sure the strip is added once, however many tests ask for it, and that the
    // returned reference stays valid.
    static const std::string name = Strips().Add("UI/png/Test/Film Ten.png", 40, 40, 10);
    return name;
}

struct FilmKnobs : ::testing::Test {
    // The clock and its installation come before the frame and the windows, so whatever they read
    // while being built or torn down is the manual time.
    TestSupport::ManualTickCount clock{5000};
    Win::ScopedTickClock installed{clock};
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    // A member of the fixture, so it outlives the knobs that tests create locally and bind to it.
    Controller::FloatParamMemory param{0.0f, {0.0f, 1.0f}};
    // Every undo text sent by a knob from Make, in order; an empty list means that no action left
    // one.
    std::vector<std::string> undo;

    void SetUp() override
    {
        // Held keys are global state, so they are cleared on both sides of each test.
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
        f.frame.GetInput().SetMouseInside(true);
    }
    void TearDown() override { Win::ResetInputState(); }

    // Gives a knob placed at 20,30 in the root, bound to the shared parameter and showing the
    // given strip. The caller owns it, and as a local it is gone before the parameter and the root
    // window.
    std::unique_ptr<VFPixmapKnob> Make(const std::string& image = TenFrames())
    {
        auto knob = std::make_unique<VFPixmapKnob>(&f.frame, &root, "Film");
        knob->SetPosition(20, 30);
        knob->BindParam(&param);
        knob->SetStringProperty(VFPixmapKnob::kKnobImage, image.c_str());
        knob->SetStringProperty("UndoPrefix", "Film");
        // The slot writes into the fixture through this, which is fine because the knob never
        // outlives the fixture.
        knob->GetUndoTextSignal().Connect(*knob, [this](String& text) { undo.push_back(text.CString()); });
        return knob;
    }
    // Moves the manual clock and runs the timers that fall due, so a delay of a second costs no
    // real time.
    void Step(uint32_t milliseconds) { TestSupport::RunTimersFor(clock, milliseconds); }
    // A mouse event at a frame point, as the host window delivers it.
    void Mouse(uint32_t kind, const Point& at, uint32_t modifiers = 0)
    {
        // Goes in at the frame rather than at the knob, so finding the window, hover and capture
        // work as they do for real input.
        f.frame.HandleMouseEvent(kind, at, modifiers, 0.0f, 0.0f);
    }
    // The picture begins after a side margin of 3, so the middle of a 40 x 40 frame is at 3 + 20 =
    // 23 across and 20 down.
    static Point Centre(const VFPixmapKnob& knob) { return knob.GetFramePosition() + Point(23, 20); }
};

TEST_F(FilmKnobs, TheKnobFitsItsImageAndTheReadoutStripBelow)
{
    auto knob = Make();
    EXPECT_EQ(knob->GetFrameCount(), 10);
    // The margin counts on both sides, giving 46 wide, and the readout strip adds 15 to the
    // picture, giving 55 high. With a margin of 5 and a strip of 20 that becomes 50 and 60.
    EXPECT_EQ(knob->GetWidth(), 40 + 2 * 3);
    EXPECT_EQ(knob->GetHeight(), 40 + 15);
    knob->SetIntProperty(VFPixmapKnob::kSideMargin, 5);
    knob->SetUIntProperty(VFPixmapKnob::kReadoutHeight, 20);
    EXPECT_EQ(knob->GetWidth(), 50);
    EXPECT_EQ(knob->GetHeight(), 60);
    knob->SetBoolProperty(VFPixmapKnob::kAutoResize, false);
    // A margin of 0 would make the knob 40 wide, so an unchanged 50 shows that the size is no
    // longer derived.
    knob->SetIntProperty(VFPixmapKnob::kSideMargin, 0);
    EXPECT_EQ(knob->GetWidth(), 50) << "without auto-resize the size stays";
    EXPECT_EQ(knob->GetTypeName(), String("Knob"));
    EXPECT_EQ(knob->GetStyleClasses().back(), String("VFPixmapKnob"));
}

TEST_F(FilmKnobs, WithoutAFrameRangeTheFirstTwoFramesComeFirst)
{
    const std::string strip = Strips().Add("UI/png/Test/Film 129.png", 4, 2, 129);
    auto knob = Make(strip);
    // The frame count comes from the strip's height and this property, so it has to match the
    // 2-pixel frames for the strip to give 129 of them.
    knob->SetIntProperty(VFPixmapKnob::kFrameHeight, 2);
    ASSERT_EQ(knob->GetFrameCount(), 129);
    knob->SetPositionRange(0, 129);
    struct Case {
        int step;
        int frame;
    };
    // There are 130 positions for 129 frames, so one frame must serve twice: steps 1 and 2 both
    // give frame 1. The later cases lie one below their step, up to step 129 on the last frame,
    // 128.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{128, 127}, Case{129, 128}}) {
        SCOPED_TRACE(c.step);
        knob->ApplyPosition(c.step);
        ASSERT_EQ(knob->GetKnobPosition(), c.step);
        EXPECT_EQ(knob->ComputeFrame(), c.frame);
    }
}

TEST_F(FilmKnobs, AFrameRangeSpreadsTheValueOverItsFramesInsideTheStrip)
{
    auto knob = Make();
    struct Case {
        unsigned first;
        unsigned last;
        float value;
        int frame;
    };
    // With frames 2 to 4 the value 0.75 falls at 2 + 0.75 x 2 = 3.5 and goes up to 4. With 8 to 14
    // the full value asks for 14, which is held to the strip's last frame, 9.
    const Case cases[] = {
        {2, 4, 0.0f, 2},
        {2, 4, 0.5f, 3},
        {2, 4, 0.75f, 4},
        {2, 4, 1.0f, 4},
        // Past the strip's ten frames: its last one.
        {8, 14, 1.0f, 9},
        {8, 14, 0.0f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        knob->SetFrameRange(value_range<unsigned int>(c.first, c.last));
        param.SetValue(c.value);
        EXPECT_EQ(knob->ComputeFrame(), c.frame);
        // Taking the pixels paints the knob, so GetCurrentFrame is compared after that, when the
        // computed frame has been drawn.
        const TestSupport::WindowPixels pixels(*knob);
        EXPECT_EQ(pixels.At(3 + 20, 20), FilmStripFrameColor(c.frame));
        EXPECT_EQ(knob->GetCurrentFrame(), c.frame);
    }
}

TEST_F(FilmKnobs, AFrameHeightOfZeroOrBelowHasNoFrames)
{
    auto knob = Make();
    // The frame height is a divisor for the count, so zero and negative values must end in no
    // frames instead of a division or a negative count.
    for (const int height : {0, -40}) {
        SCOPED_TRACE(height);
        knob->SetIntProperty(VFPixmapKnob::kFrameHeight, height);
        EXPECT_EQ(knob->GetFrameCount(), 0);
        // No frame is told apart from frame 0, which would be a valid picture.
        EXPECT_EQ(knob->ComputeFrame(), std::nullopt);
        const TestSupport::WindowPixels pixels(*knob);
        EXPECT_EQ(pixels.Rgb(23, 20), 0u) << "nothing drawn";
    }
    // A strip that cannot be found is treated the same way, with no frames and no exception.
    auto missing = Make("UI/png/Test/No Such Film.png");
    EXPECT_EQ(missing->GetFrameCount(), 0);
}

TEST_F(FilmKnobs, ADisabledKnobDrawsItsDisabledImageOpaqueOrElseTheStripDimmed)
{
    const std::string grey = Strips().Add("UI/png/Test/Film Ten Disabled.png", 40, 40, 10);
    auto knob = Make();
    knob->SetEnabled(false);
    EXPECT_EQ(knob->GetEffectiveAlpha(), Knob::kDisabledAlpha);
    const TestSupport::WindowPixels dimmed(*knob);
    const uint32_t frame0 = FilmStripFrameColor(0);
    // Each colour channel is compared alone. A channel of 200 should come out as 200 x 90 / 255,
    // about 70.6; the tolerance of 1 allows for rounding.
    for (const int shift : {16, 8, 0}) {
        const double full = static_cast<double>((frame0 >> shift) & 0xFFu);
        EXPECT_NEAR(static_cast<double>((dimmed.Rgb(23, 20) >> shift) & 0xFFu), full * 90.0 / 255.0, 1.0);
    }
    // The disabled strip of the same frames, drawn at full strength whatever the knob's alpha.
    knob->SetStringProperty(VFPixmapKnob::kKnobImageDisabled, grey.c_str());
    const TestSupport::WindowPixels disabled(*knob);
    // Equal to the undimmed colour, so the knob's lowered alpha is not applied a second time to a
    // picture that already looks disabled.
    EXPECT_EQ(disabled.At(23, 20), frame0);
    knob->SetEnabled(true);
    EXPECT_EQ(knob->GetEffectiveAlpha(), 255);
}

TEST_F(FilmKnobs, TheTextColoursFollowTheEnabledState)
{
    auto knob = Make();
    knob->SetUIntProperty(VFPixmapKnob::kTextColor, 0xC0102030u);
    knob->SetUIntProperty(VFPixmapKnob::kTextColorDisabled, 0x80405060u);
    // Disabled comes first and enabled second, so the colours are seen to change in both
    // directions.
    for (const bool enabled : {false, true}) {
        knob->SetEnabled(enabled);
        for (const Text* text : {knob->GetReadout(), knob->GetLabel(), knob->GetUnit()}) {
            SCOPED_TRACE(text->GetName().CString());
            EXPECT_EQ(text->GetUIntProperty("Color"), enabled ? 0xC0102030u : 0x80405060u);
            // The top byte of the colour also becomes the text's own alpha: 0xC0102030 gives 0xC0.
            EXPECT_EQ(text->GetOwnAlpha(), enabled ? 0xC0 : 0x80);
        }
    }
}

TEST_F(FilmKnobs, ADoubleClickEditsBelowThePictureResetsOnItAndOnlyAsksInRequestMode)
{
    // The inline entry needs this frame, so the knob is built here by hand instead of with Make,
    // which uses the fixture's.
    TestSupport::EntryFrame entry;
    Window panel(&entry.frame, nullptr, "Panel");
    // Sets the value that a double click on the picture goes back to; it differs from both 0 and
    // 0.5, so a reset cannot be mistaken for no change.
    param.SetDefault(0.25f);
    VFPixmapKnob knob(&entry.frame, &panel, "Film");
    knob.BindParam(&param);
    knob.SetStringProperty(VFPixmapKnob::kKnobImage, TenFrames().c_str());
    // The typing has to be arranged before the double click, because the entry is opened, filled
    // and accepted within that one call.
    TestSupport::TypeAndAccept(u"0.5");
    // The picture is 40 high, so y 45 lies in the strip below it, while y 20 further down is on
    // the picture.
    knob.OnLeftDoubleClick(Point(10, 45), Frame::kLeftButton);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.5f) << "the readout strip opens the entry";
    knob.OnLeftUp(Point(10, 45), 0);

    knob.OnLeftDoubleClick(Point(10, 20), Frame::kLeftButton);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.25f) << "the picture resets";
    knob.OnLeftUp(Point(10, 20), 0);

    int requests = 0;
    knob.doubleClickRequest.Connect(knob, [&requests] { ++requests; });
    // In this mode both areas only send the request: two double clicks are counted, and 0.75 is
    // neither edited nor reset.
    knob.SetDoubleClickRequestMode(true);
    param.SetValue(0.75f);
    knob.OnLeftDoubleClick(Point(10, 20), Frame::kLeftButton);
    knob.OnLeftDoubleClick(Point(10, 45), Frame::kLeftButton);
    EXPECT_EQ(requests, 2);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.75f);
    knob.OnLeftUp(Point(10, 20), 0);
}

TEST_F(FilmKnobs, AKeyHandlerDecidesAloneAboutEveryKey)
{
    auto knob = Make();
    const int start = knob->GetKnobPosition();
    // Without a handler the knob takes this key itself and moves by 200; the same key is sent
    // again below to show the difference.
    EXPECT_TRUE(knob->OnKeyDown(0x26, 0, false));
    EXPECT_EQ(knob->GetKnobPosition(), start + 200);
    knob->OnKeyUp(0x26, 0);
    std::vector<uint32_t> keys;
    // The handler's answer becomes the result of OnKeyDown. It refuses 0x26, and the knob must not
    // fall back to its own step then.
    knob->SetKeyHandler([&keys](uint32_t key, uint32_t, uint8_t) {
        keys.push_back(key);
        return key == 0x41;
    });
    EXPECT_FALSE(knob->OnKeyDown(0x26, 0, false));
    EXPECT_EQ(knob->GetKnobPosition(), start + 200) << "no step of the knob's own";
    EXPECT_TRUE(knob->OnKeyDown(0x41, 0, false));
    EXPECT_EQ(keys, (std::vector<uint32_t>{0x26, 0x41}));
}

TEST_F(FilmKnobs, PanLabelsNameTheSideAndTheCentre)
{
    // Declared before the knob, so it is destroyed after it and the binding never points at a dead
    // parameter.
    Controller::FloatParamMemory pan(0.0f, {-1.0f, 1.0f});
    auto knob = Make();
    // Replaces the parameter that Make bound.
    knob->BindParam(&pan);
    knob->SetBoolProperty(VFPixmapKnob::kShowPanLabels, true);
    struct Case {
        float value;
        const char* text;
    };
    // The number is the distance from the centre in percent, so -0.35 reads 35L. Values a tiny
    // step off zero, on either side, read C and not a side with 0.
    const Case cases[] = {
        {-0.35f, "35L"}, {0.000001f, "C"}, {-0.000009f, "C"}, {0.5f, "50R"}, {1.0f, "100R"}, {-1.0f, "100L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        pan.SetValue(c.value);
        EXPECT_EQ(knob->GetReadout()->GetText(), String(c.text));
    }
}

TEST_F(FilmKnobs, ADragUsesTheSensitivityAndTheInversion)
{
    auto knob = Make();
    const int start = knob->GetKnobPosition();
    const Point at = Centre(*knob);
    // The plain drag has to come first: the knob starts at the bottom, so an inverted one would
    // have nowhere to go. It goes up by 80 and the second pass brings it back.
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        knob->SetMouseInversion(inverted);
        const int before = knob->GetKnobPosition();
        Mouse(Frame::kLeftDown, at, Frame::kLeftButton);
        // One pixel up, which raises the value unless the direction is inverted.
        Mouse(Frame::kMouseMove, at + Point(0, -1), Frame::kLeftButton);
        Mouse(Frame::kLeftUp, at + Point(0, -1));
        // 0.01 x 20000 x 0.4 per pixel.
        EXPECT_EQ(knob->GetKnobPosition(), before + (inverted ? -80 : 80));
    }
    EXPECT_EQ(knob->GetKnobPosition(), start);
    EXPECT_EQ(undo.size(), 2u) << "each drag that moved";
}

TEST_F(FilmKnobs, TheWheelStepsByTheStripsSensitivityAloneAndLeavesNoUndoText)
{
    // The table's moves follow from 200 a notch: Shift makes it ten times larger, so two notches
    // back are -4000, and Ctrl a tenth, 20. A sensitivity of 1.0 in place of 0.4 gives 0.025 x
    // 20000 = 500.
    struct Case {
        const char* what;
        int delta;
        uint32_t modifiers;
        const char* property;  // set to `value` before the turn, when named
        float value;
        int moved;
    };
    // 0.025 x 20000 x 0.4 a notch.
    const Case cases[] = {
        {"a notch", 120, 0, nullptr, 0.0f, 200},
        {"two back with Shift", -240, Frame::kShift, nullptr, 0.0f, -4000},
        {"a notch with Ctrl", 120, Frame::kCtrl, nullptr, 0.0f, 20},
        {"the strip's sensitivity", 120, 0, VFPixmapKnob::kSensitivity, 1.0f, 500},
        {"the knob's wheel sensitivity is not used", 120, 0, Knob::kWheelSensitivity, 2.0f, 200},
    };
    // Starts halfway so that no turn hits an end. The parameter keeps what each case did, so the
    // moves are measured from the position before the turn.
    param.SetValue(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new knob for each case, so a property set for one does not carry over to the next.
        auto knob = Make();
        if (c.property != nullptr)
            knob->SetFloatProperty(c.property, c.value);
        const int before = knob->GetKnobPosition();
        EXPECT_TRUE(knob->OnMouseWheelDelta(Point(), c.delta, c.modifiers));
        EXPECT_EQ(knob->GetKnobPosition(), before + c.moved);
    }
    EXPECT_TRUE(undo.empty());
}

TEST_F(FilmKnobs, ShiftClickTogglesAndAltClickResetsUnlessAsked)
{
    param.SetDefault(0.25f);
    auto knob = Make();
    param.SetValue(0.6f);
    const Point at = Centre(*knob);
    // The key is reported both in the global key state and in the event's modifiers, as it would
    // be with a real key held.
    Win::SetKeyDown(Win::VK_SHIFT, true);
    Mouse(Frame::kLeftDown, at, Frame::kLeftButton | Frame::kShift);
    Mouse(Frame::kLeftUp, at);
    // The first Shift click has no other value to switch to and leaves 0.6 in place. It is this
    // 0.6 that the second one brings back after the change to 0.9.
    EXPECT_FLOAT_EQ(param.GetValue(), 0.6f) << "nothing to toggle to yet";
    Win::SetKeyDown(Win::VK_SHIFT, false);
    param.SetValue(0.9f);
    Win::SetKeyDown(Win::VK_SHIFT, true);
    Mouse(Frame::kLeftDown, at, Frame::kLeftButton | Frame::kShift);
    Mouse(Frame::kLeftUp, at);
    Win::SetKeyDown(Win::VK_SHIFT, false);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.6f);

    int resets = 0;
    int requests = 0;
    knob->resetByAltClick.Connect(*knob, [&resets] { ++resets; });
    knob->altClickRequest.Connect(*knob, [&requests] { ++requests; });
    Win::SetKeyDown(Win::VK_MENU, true);
    Mouse(Frame::kLeftDown, at, Frame::kLeftButton | Frame::kAlt);
    Mouse(Frame::kLeftUp, at);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.25f);
    // From here an Alt click only asks, so the 0.9 stays. Each signal is therefore counted once:
    // the reset from the click before, the request from the one after.
    knob->SetAltClickRequestMode(true);
    param.SetValue(0.9f);
    Mouse(Frame::kLeftDown, at, Frame::kLeftButton | Frame::kAlt);
    Mouse(Frame::kLeftUp, at);
    Win::SetKeyDown(Win::VK_MENU, false);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.9f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(undo.empty()) << "toggles and resets by click leave no undo text";
}

// Hover takes the capture at once, the readout follows after the first hover tick, and the label
// comes back a while after the mouse left, or after the release of a drag that ended outside.
TEST_F(FilmKnobs, TheReadoutShowsOnHoverAndHidesAfterTheLeaveOrTheRelease)
{
    auto knob = Make();
    // Records each change of the readout's visibility, so a flicker would show up as extra
    // entries.
    std::vector<bool> shown;
    knob->readoutVisibility.Connect(*knob, [&shown](bool visible) { shown.push_back(visible); });
    const Point at = Centre(*knob);
    // Well past the 46-pixel width of the knob, yet still inside the root window.
    const Point outside = knob->GetFramePosition() + Point(200, 20);
    Mouse(Frame::kMouseMove, at);
    EXPECT_TRUE(knob->IsHovered());
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), knob.get());
    EXPECT_FALSE(knob->AreTextsActive());
    Step(100);
    EXPECT_FALSE(knob->AreTextsActive()) << "the first hover tick comes at 250 ms";
    // Makes 300 ms in all, past the first hover tick at 250.
    Step(200);
    EXPECT_TRUE(knob->AreTextsActive());
    EXPECT_TRUE(knob->GetReadout()->IsVisible());
    EXPECT_FALSE(knob->GetLabel()->IsVisible());
    EXPECT_EQ(knob->GetCursorOverride()->GetShape(), Cursor::ArrowNS);

    Mouse(Frame::kMouseMove, outside);
    EXPECT_FALSE(knob->IsHovered());
    // The capture is let go as soon as the mouse leaves, while the readout goes only later by a
    // timer.
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_TRUE(knob->AreTextsActive()) << "the readout stays a moment";
    Step(125);
    EXPECT_FALSE(knob->AreTextsActive());
    EXPECT_TRUE(knob->GetLabel()->IsVisible());
    EXPECT_FALSE(knob->GetReadout()->IsVisible());
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));

    // A drag that ends outside: the release timer brings the label back after a second.
    Mouse(Frame::kMouseMove, at);
    Mouse(Frame::kLeftDown, at, Frame::kLeftButton);
    EXPECT_TRUE(knob->AreTextsActive()) << "a press shows the readout at once";
    // The press holds the capture, so the drag goes on outside the knob, and ten pixels up raise
    // the value from 0.
    Mouse(Frame::kMouseMove, outside + Point(0, -10), Frame::kLeftButton);
    EXPECT_TRUE(knob->IsDragging());
    EXPECT_FALSE(knob->IsHovered());
    Mouse(Frame::kLeftUp, outside);
    EXPECT_GT(param.GetValue(), 0.0f);
    // Half a second after the release the readout must still be there; the next step makes 1100
    // ms, past the one second it stays.
    Step(500);
    EXPECT_TRUE(knob->AreTextsActive());
    Step(600);
    EXPECT_FALSE(knob->AreTextsActive());
    EXPECT_EQ(undo.size(), 1u);
}

TEST_F(FilmKnobs, EnablingControllersEnableTheKnobAndABadPathDropsOnlyItsOwn)
{
    Controller::BoolParamMemory on(true);
    Controller::BoolParamMemory off(false);
    Controller::FloatParamMemory notBool(0.0f, {0.0f, 1.0f});
    Controller::KeyValueCodingMap dsp;
    // boost::any gives a value back only as the exact type it was stored with, so the pointers are
    // cast to the base type that the lookup works with.
    dsp.SetValueForKey("On", boost::any(static_cast<Controller::KVCObject*>(&on)));
    dsp.SetValueForKey("Off", boost::any(static_cast<Controller::KVCObject*>(&off)));
    dsp.SetValueForKey("Gain", boost::any(static_cast<Controller::KVCObject*>(&notBool)));
    f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    auto knob = Make();
    knob->SetStringProperty(EnablingControllers::kEnabledController, "dsp.On");
    knob->SetStringProperty(EnablingControllers::kDisabledController, "dsp.Off");
    struct Case {
        bool on;
        bool off;
        bool enabled;
    };
    // The knob is enabled only while the first controller is on and the second is off; either one
    // alone can disable it.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        on.SetValue(c.on);
        off.SetValue(c.off);
        EXPECT_EQ(knob->IsEnabled(), c.enabled);
    }
    // Puts both back to the enabling state, so the knob is enabled when the bad path arrives.
    on.SetValue(true);
    off.SetValue(false);
    testing::internal::CaptureStderr();
    // The path leads to an existing parameter that is not a boolean. It must be reported in one
    // line of console output, and the former dsp.Off is let go rather than kept.
    EXPECT_NO_THROW(knob->SetStringProperty(EnablingControllers::kDisabledController, "dsp.Gain"));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("dsp.Gain"), std::string::npos);
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
    EXPECT_EQ(knob->GetEnablingControllers().GetDisabledController(), nullptr);
    EXPECT_EQ(knob->GetEnablingControllers().GetEnabledController(), &on) << "the other one stays";
    // The controller that stayed has to be still connected, not merely stored.
    on.SetValue(false);
    EXPECT_FALSE(knob->IsEnabled());
    knob->SetStringProperty(EnablingControllers::kEnabledController, "");
    // Nothing listens to this parameter any more, so switching it on cannot enable the knob, which
    // keeps its last state.
    on.SetValue(true);
    EXPECT_FALSE(knob->IsEnabled()) << "an empty path only lets go";
}

}  // namespace
}  // namespace UI
