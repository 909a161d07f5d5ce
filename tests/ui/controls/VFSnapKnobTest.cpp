/*
 * Checks how a snap knob, which offers the choices of an enumeration, drives the pixmap knob it
 * holds as its child. Each test takes a knob from the fixture's Make, bound to the fixture's
 * enumeration or to one of its own, and reads the outcome from the child's value, frames, label or
 * readout. Input arrives from both ends: values and properties are set on the parameter and the
 * snap knob, while keys and mouse events go to the child directly or through the frame. Unless
 * inverted, the child mirrors the index, so index 0 stands at its top value, 1.0.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/ui/controls/FilmStrips.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/Image.h"
#include "ui/styled/VFPixmapKnob.h"
#include "ui/styled/VFSnapKnob.h"

namespace UI {
namespace {

// The folder is made on the first call and then shared, so strips from different tests land in the
// same place; each strip added here has a file name of its own.
TestSupport::FilmStripFolder& Strips()
{
    static TestSupport::FilmStripFolder strips;
    return strips;
}

// Members are destroyed in reverse order, so mode and root go before the frame they were built on.
// A knob from Make refers to root, mode and this fixture's counter, so it has to be gone earlier
// still; a local unique_ptr in the test body sees to that.
struct SnapKnobs : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::EnumParamMemory mode{1, {"Wide", "Mid", "Narrow"}};
    int interactions = 0;

    void SetUp() override
    {
        // This input state lives outside the fixture, so it is cleared here and again in TearDown;
        // a key left down by one test would otherwise still count as down in the next.
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
        f.frame.GetInput().SetMouseInside(true);
    }
    void TearDown() override { Win::ResetInputState(); }

    // Null binds the fixture's mode. A parameter passed in has to outlive the knob, which is why
    // the tests declare it before they call this.
    std::unique_ptr<VFSnapKnob> Make(Controller::EnumParam* param = nullptr)
    {
        auto knob = std::make_unique<VFSnapKnob>(&f.frame, &root, "Mode", "");
        knob->SetPosition(10, 150);
        knob->BindParam(param != nullptr ? param : &mode);
        knob->interaction.Connect(*knob, [this] { ++interactions; });
        return knob;
    }
    // Reads the child's own parameter, which runs from 0 to 1, not the index held by the bound
    // enumeration.
    static float ChildValue(const VFSnapKnob& knob) { return knob.GetKnob()->GetParam()->GetValue(); }
    static String ChildLabel(const VFSnapKnob& knob) { return knob.GetKnob()->GetLabel()->GetText(); }
};

// The expected range begins at centre - choices / 2 in whole numbers and spans as many frames as
// there are choices. Four choices round 3 give 3 - 2 = 1 up to 1 + 4 - 1 = 4, so an even count has
// its spare frame below the centre.
TEST_F(SnapKnobs, TheChoicesAreCentredOnTheCentreFrame)
{
    struct Case {
        unsigned choices;
        unsigned centre;
        unsigned first;
        unsigned last;
    };
    const Case cases[] = {
        {3, 3, 2, 4},
        {4, 3, 1, 4},
        {1, 3, 3, 3},
        // Below half: the first frame wraps, which leaves the range empty.
        {5, 1, 0xFFFFFFFFu, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        // The range includes both ends, so n choices are the indexes 0 to n - 1, and a single
        // choice is the range 0 to 0.
        Controller::EnumParamMemory param(0, value_range<unsigned int>(0, c.choices - 1));
        auto knob = Make(&param);
        knob->SetUIntProperty(VFSnapKnob::kCenterFrame, c.centre);
        const value_range<unsigned int> frames = knob->GetKnob()->GetFrameRange();
        EXPECT_EQ(frames.minimum, c.first);
        EXPECT_EQ(frames.maximum, c.last);
    }
}

TEST_F(SnapKnobs, ItsChildKnobIsTheWindowThatBelongsToIt)
{
    auto knob = Make();
    std::vector<Window*> windows{&root};
    knob->CollectExtraWindows(windows);
    EXPECT_EQ(windows, (std::vector<Window*>{&root, knob->GetKnob()})) << "added after what the list held";
    std::vector<Window*> none;
    root.CollectExtraWindows(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(SnapKnobs, WithAWrappedFrameRangeTheChildPicksFramesByPosition)
{
    const std::string strip = Strips().Add("UI/png/Test/Snap Nine.png", 20, 20, 9);
    Controller::EnumParamMemory five(0, value_range<unsigned int>(0, 4));
    auto knob = Make(&five);
    knob->SetStringProperty(VFSnapKnob::kImage, strip.c_str());
    // Five choices round frame 1 would begin at 1 - 2, which wraps as unsigned and lies above the
    // maximum of 3. With the range empty, the child spreads its travel over the whole strip,
    // frames 0 to 8.
    knob->SetUIntProperty(VFSnapKnob::kCenterFrame, 1);
    VFPixmapKnob& child = *knob->GetKnob();
    ASSERT_TRUE(child.GetFrameRange().IsEmpty());
    // Index 0 is the child's highest value, hence its top position and the strip's last frame.
    EXPECT_EQ(child.ComputeFrame(), 8);
    knob->SetUIntProperty(VFSnapKnob::kCenterFrame, 4);
    EXPECT_EQ(child.ComputeFrame(), 6) << "frames 2 to 6, backwards";
}

TEST_F(SnapKnobs, AnIndexShowsAsTheChildsValueMirroredUnlessInverted)
{
    // An enumeration that starts at 2: the mirror keeps every index inside its range.
    Controller::EnumParamMemory late(3, value_range<unsigned int>(2, 4));
    struct Case {
        unsigned index;
        bool invert;
        float child;
    };
    // For the range 2 to 4 the upright value is (index - 2) / 2 and the mirrored one is 1 minus
    // that: index 2 gives 0 inverted and 1 otherwise.
    const Case cases[] = {
        {2, false, 1.0f}, {3, false, 0.5f}, {4, false, 0.0f}, {2, true, 0.0f}, {4, true, 1.0f},
    };
    auto knob = Make(&late);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        knob->SetBoolProperty(VFSnapKnob::kInvertParams, c.invert);
        late.SetValue(c.index);
        EXPECT_FLOAT_EQ(ChildValue(*knob), c.child);
    }
    EXPECT_FALSE(knob->ShowIndex(5)) << "outside the range";
    EXPECT_FALSE(knob->ShowIndex(1));
    // The refused indexes leave the child where the last row put it, at index 4 inverted.
    EXPECT_FLOAT_EQ(ChildValue(*knob), 1.0f);
}

// Left and down (0x25, 0x28) lower the child's position, up and right (0x26, 0x27) raise it.
// Inverted, a higher position is a higher index; mirrored, it is a lower one, so left takes index
// 1 to 2. At an end the key still counts as handled, though the index stays.
TEST_F(SnapKnobs, ArrowKeysStepOneChoiceAndStopAtTheEnds)
{
    auto knob = Make();
    VFPixmapKnob& child = *knob->GetKnob();
    struct Case {
        bool invert;
        unsigned from;
        uint32_t key;
        unsigned to;
    };
    const Case cases[] = {
        {true, 0, 0x25, 0},  {true, 2, 0x26, 2},  {true, 1, 0x27, 2},  {true, 1, 0x28, 0},
        {false, 1, 0x25, 2}, {false, 2, 0x28, 2}, {false, 1, 0x26, 0}, {false, 0, 0x27, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.invert << " " << c.from << " " << c.key);
        knob->SetBoolProperty(VFSnapKnob::kInvertParams, c.invert);
        mode.SetValue(c.from);
        EXPECT_TRUE(child.OnKeyDown(c.key, 0, false));
        EXPECT_EQ(mode.GetValue(), c.to);
        // Three choices have the indexes 0 to 2, hence the division by 2: index 2 shows as 1.0
        // inverted and as 0.0 mirrored.
        const float expected = c.invert ? c.to / 2.0f : 1.0f - c.to / 2.0f;
        EXPECT_FLOAT_EQ(ChildValue(*knob), expected) << "the child turns onto the choice";
    }
    const int before = interactions;
    EXPECT_FALSE(child.OnKeyDown(0x24, 0, false)) << "Home is not the snap knob's";
    EXPECT_EQ(mode.GetValue(), 0u);
    // A key that the child turns down is still reported as an interaction.
    EXPECT_EQ(interactions, before + 1);
}

TEST_F(SnapKnobs, TheLabelShowsTheChoiceOrTheFixedLabel)
{
    auto knob = Make();
    EXPECT_EQ(ChildLabel(*knob), String("Mid"));
    EXPECT_EQ(knob->GetKnob()->GetReadoutOverride(), String("Mid"));
    EXPECT_EQ(knob->GetKnob()->GetReadout()->GetText(), String("Mid"));
    knob->SetStringProperty(VFSnapKnob::kNonOverrideLabel, "Mode");
    EXPECT_EQ(ChildLabel(*knob), String("Mid")) << "the override still holds";
    knob->SetBoolProperty(VFSnapKnob::kOverrideLabel, false);
    EXPECT_EQ(ChildLabel(*knob), String("Mode")) << "off: at once";
    mode.SetValue(2);
    EXPECT_EQ(ChildLabel(*knob), String("Mode"));
    // The readout goes on naming the current choice while the label is fixed; the override setting
    // governs the label alone.
    EXPECT_EQ(knob->GetKnob()->GetReadout()->GetText(), String("Narrow"));
    knob->SetBoolProperty(VFSnapKnob::kOverrideLabel, true);
    EXPECT_EQ(ChildLabel(*knob), String("Mode")) << "on: only at the next value";
    mode.SetValue(0);
    EXPECT_EQ(ChildLabel(*knob), String("Wide"));
}

TEST_F(SnapKnobs, ADragPicksTheNearestChoiceAndTheReleaseSnaps)
{
    auto knob = Make();
    VFPixmapKnob& child = *knob->GetKnob();
    child.SetStringProperty(VFPixmapKnob::kKnobImage, Strips().Add("UI/png/Test/Snap Drag.png", 20, 20, 9).c_str());
    child.SetIntProperty(VFPixmapKnob::kFrameHeight, 20);
    // The middle of the 20 by 20 frame, so that the events sent through the frame hit the child.
    const Point at = child.GetFramePosition() + Point(10, 10);
    ASSERT_FLOAT_EQ(ChildValue(*knob), 0.5f);
    // The move without a button makes the child the capture window, and the press that follows
    // goes to it.
    f.frame.HandleMouseEvent(Frame::kMouseMove, at, 0, 0, 0);
    ASSERT_EQ(f.frame.GetInput().GetCaptureWindow(), &child);
    f.frame.HandleMouseEvent(Frame::kLeftDown, at, Frame::kLeftButton, 0, 0);
    EXPECT_EQ(interactions, 1);
    // 0.4 x 200 positions a pixel: 50 pixels up are 0.2 of the range, the child then at 0.7.
    f.frame.HandleMouseEvent(Frame::kMouseMove, at + Point(0, -50), Frame::kLeftButton, 0, 0);
    EXPECT_NEAR(ChildValue(*knob), 0.7f, 1e-3f);
    EXPECT_EQ(mode.GetValue(), 1u) << "0.6 of the way back from the top: still Mid";
    // The offset counts from the press, not from the last move: 100 pixels are 0.4, so the child
    // goes from 0.5 to 0.9. The way back from the top is then 0.1 x 2 = 0.2 choices, which rounds
    // to index 0.
    f.frame.HandleMouseEvent(Frame::kMouseMove, at + Point(0, -100), Frame::kLeftButton, 0, 0);
    EXPECT_EQ(mode.GetValue(), 0u) << "the top is Wide";
    EXPECT_NEAR(ChildValue(*knob), 0.9f, 1e-3f) << "the child follows the mouse freely";
    f.frame.HandleMouseEvent(Frame::kLeftUp, at + Point(0, -100), 0, 0, 0);
    EXPECT_FLOAT_EQ(ChildValue(*knob), 1.0f) << "snapped onto Wide";

    knob->SetBoolProperty(VFSnapKnob::kInvertMouse, true);
    EXPECT_TRUE(child.GetMouseInversion()) << "at once";
}

TEST_F(SnapKnobs, TheChildsResetGesturesGoToTheDefaultChoice)
{
    mode.SetDefault(2);
    auto knob = Make();
    VFPixmapKnob& child = *knob->GetKnob();
    child.OnLeftDoubleClick(Point(5, 5), Frame::kLeftButton);
    child.OnLeftUp(Point(5, 5), 0);
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_FLOAT_EQ(ChildValue(*knob), 0.0f);
    // Moves the index off the default again, so that the second gesture has something to reset.
    mode.SetValue(0);
    // The Alt click sets both the key state and the flag in the event; the key state outlasts the
    // call and is taken back below.
    Win::SetKeyDown(Win::VK_MENU, true);
    child.OnLeftDown(Point(5, 5), Frame::kLeftButton | Frame::kAlt);
    child.OnLeftUp(Point(5, 5), 0);
    Win::SetKeyDown(Win::VK_MENU, false);
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_EQ(interactions, 2);
}

TEST_F(SnapKnobs, ASquareFramedImageBecomesTheChildsStrip)
{
    const std::string square = Strips().Add("UI/png/Test/Snap Square.png", 30, 30, 5);
    const std::string uneven = Strips().Add("UI/png/Test/Snap Uneven.png", 30, 20, 4);
    auto knob = Make();
    VFPixmapKnob& child = *knob->GetKnob();
    knob->SetStringProperty(VFSnapKnob::kImage, square.c_str());
    EXPECT_EQ(child.GetFrameHeight(), 30);
    EXPECT_EQ(child.GetFrameCount(), 5);
    EXPECT_EQ(child.GetWidth(), 30 + 6) << "the child fits itself";
    // The child's width stands in for the frame height, so a strip has to be a whole number of
    // squares tall: 5 x 30 = 150 passes, 4 x 20 = 80 does not, and the earlier image stays.
    knob->SetStringProperty(VFSnapKnob::kImage, uneven.c_str());
    EXPECT_EQ(child.GetFrameHeight(), 30) << "80 is no multiple of 30: unchanged";
    EXPECT_EQ(child.GetImage()->GetName(), String(square.c_str()));
}

TEST_F(SnapKnobs, TheChildFollowsTheEnabledStateAndTheReadoutSetting)
{
    auto knob = Make();
    knob->SetEnabled(false);
    EXPECT_FALSE(knob->GetKnob()->IsEnabled());
    knob->SetEnabled(true);
    EXPECT_TRUE(knob->GetKnob()->IsEnabled());
    knob->SetBoolProperty(VFSnapKnob::kShowReadout, false);
    EXPECT_EQ(knob->GetKnob()->GetBoolProperty(Knob::kShowReadout), false);
    // The setting has already reached the child as a property; the visibility of its readout is
    // checked once the layout has loaded.
    knob->OnLayoutLoaded();
    EXPECT_FALSE(knob->GetKnob()->GetReadout()->IsVisible());
    EXPECT_EQ(knob->GetKnob()->GetName(), String("Child Knob"));
    EXPECT_EQ(knob->GetDesignerMode(), 0u);
}

}  // namespace
}  // namespace UI
