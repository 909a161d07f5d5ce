/*
 * Exercises a slider drawn from rectangles, and the group that joins it to labels, a readout and a
 * float parameter. The slider tests set a position or size and compare exact strings recorded from
 * a paint. Their numbers follow one geometry: the travel is the track less 25, and the handle is
 * 23 pixels long with its centre 12 pixels in at position 0. The group tests follow a value
 * through parameter, position and readout text, and back from a drag or typed text to the
 * parameter. The fixture sets palette and font before a slider is made, since the expected strings
 * spell out those colours.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"
#include "ui/platform/PNGWriter.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperSlider.h"

namespace UI {
namespace {

constexpr uint32_t kActive = 0xFF20C040u;
// The one colour here that is not opaque: its alpha 0x80 is the a128 in the recorded shapes.
constexpr uint32_t kPassive = 0x80405060u;
constexpr uint32_t kHandle = 0xFFE0E0E0u;
constexpr uint32_t kLabelColor = 0xFFA0B0C0u;

// A level whose bottom reads as minus infinity.
class DecibelParam : public Controller::FloatParamMemory {
public:
    using FloatParamMemory::FloatParamMemory;
    // The parameter still holds a finite minimum such as -60; the flag changes how that value
    // reads, not the value.
    bool MinimumIsMinusInfinity() const override { return true; }
};

struct ProperSlider : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    // Handed to the frame as its root window in the constructor. Sliders, readouts and labels that
    // stand beside a slider or group have it as parent.
    Window* root = nullptr;

    ProperSlider()
    {
        // This is the canvas's own palette, changed in place, so a test can alter an entry later
        // through f.canvas.
        Palette& palette = *f.canvas.GetPalette();
        palette.SetColor(CorvelProperSlider::kActiveColorEntry, kActive);
        palette.SetColor(CorvelProperSlider::kPassiveColorEntry, kPassive);
        palette.SetColor(CorvelProperSlider::kHandleColorEntry, kHandle);
        palette.SetColor(CorvelProperSliderGroup::kLabelColorEntry, kLabelColor);
        f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
        root = new Window(&f.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 300);
        f.frame.SetRootWindow(root);
    }
    // Orientation 0 is horizontal and 1 is vertical. The corner at 10,10 enters the readout's
    // expected position, while recorded shapes count from the slider's own corner.
    std::unique_ptr<CorvelProperSlider> Make(int orientation, int width, int height)
    {
        auto slider = std::make_unique<CorvelProperSlider>(&f.frame, root, "Slider", orientation);
        slider->SetBounds(10, 10, width, height);
        slider->Show();
        return slider;
    }
    // A rectangle is written as left,right then top,bottom, both inclusive, followed by its colour
    // and the alpha it is drawn with.
    static std::vector<std::string> Shapes(Window& window)
    {
        TestSupport::RecordingDrawContext dc;
        window.Paint(dc);
        return dc.shapes;
    }
    // Matches one whole entry, colour and alpha included; the order of the shapes and any others
    // in the list do not matter.
    static bool Has(const std::vector<std::string>& shapes, const std::string& shape)
    {
        return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
    }
};

TEST_F(ProperSlider, TheHandleSpansItsTwentyThreePixelsAtBothEndsOfTheTravel)
{
    auto slider = Make(0, 100, 21);
    ASSERT_EQ(slider->GetRange(), 75u) << "the track less 25";
    struct Case {
        unsigned int position;
        const char* outline;
        const char* centreLine;
    };
    // At 0 the handle covers columns 1 to 23 around column 12. At 75 it covers 76 to 98 around 87,
    // which leaves one free column at each end of the 100.
    const Case cases[] = {
        {0, "rect frame 1,23 1,19 #ff000000 a255", "rect fill 12,12 1,19 #ff000000 a255"},
        {75, "rect frame 76,98 1,19 #ff000000 a255", "rect fill 87,87 1,19 #ff000000 a255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        slider->SetPosition(c.position);
        const std::vector<std::string> shapes = Shapes(*slider);
        EXPECT_TRUE(Has(shapes, c.outline));
        EXPECT_TRUE(Has(shapes, c.centreLine));
    }
    // Filled from the start: the start cap and both bars up to the handle are active, the end
    // cap passive at the passive colour's own alpha.
    const std::vector<std::string> shapes = Shapes(*slider);
    EXPECT_TRUE(Has(shapes, "rect fill 2,11 2,18 #ff20c040 a255"));
    // The loop left the position at 75. Both bars run on to column 98, the handle's right edge,
    // with row 10 free between them.
    EXPECT_TRUE(Has(shapes, "rect fill 12,98 2,9 #ff20c040 a255"));
    EXPECT_TRUE(Has(shapes, "rect fill 12,98 11,18 #ff20c040 a255"));
    // The end cap begins at 88, one column past the handle's centre at 87.
    EXPECT_TRUE(Has(shapes, "rect fill 88,97 2,18 #80405060 a128"));
}

TEST_F(ProperSlider, ResizingRescalesThePositionAndATooShortTrackKeepsTheTravel)
{
    auto slider = Make(0, 100, 21);
    slider->SetPosition(75);
    slider->Resize(50, 21);
    // The new travel is 50 - 25 = 25. A position of 75 out of 75 becomes 25 out of 25, so the
    // handle stays at the end.
    EXPECT_EQ(slider->GetRange(), 25u);
    EXPECT_EQ(slider->GetPosition(), 25u);
    // 24 - 25 would be negative and the range is unsigned, so the old travel of 25 is kept.
    slider->Resize(24, 21);
    EXPECT_EQ(slider->GetRange(), 25u) << "shorter than 25: the travel stays";
    // The length alone would allow a travel of 75; the 2-pixel height is what holds it at 25.
    slider->Resize(100, 2);
    EXPECT_EQ(slider->GetRange(), 25u) << "under 3 pixels across: the travel stays";
}

TEST_F(ProperSlider, APressWithinElevenPixelsOfTheCentreGrabsTheHandle)
{
    struct Case {
        int offset;
        bool grabs;
    };
    // The handle is 23 wide, the centre and 11 pixels to either side, so an offset of 12 is the
    // first one outside it.
    const Case cases[] = {{0, true}, {11, true}, {-11, true}, {12, false}, {-12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        auto slider = Make(0, 100, 21);
        slider->SetPosition(40);
        // The centre lies at 12 plus the position, here 52, so the limits of the grab are x 41 and
        // 63.
        const Point at(12 + 40 + c.offset, 10);
        EXPECT_TRUE(slider->OnLeftDown(at, Frame::kLeftButton));
        // A press counts as a grab only if dragging starts and the handle does not jump. The press
        // is accepted in either case, so its return value cannot tell them apart.
        EXPECT_EQ(slider->GetMode() == Slider::kDragging && slider->GetPosition() == 40u, c.grabs);
        slider->OnLeftUp(at, 0);
    }
    auto slider = Make(0, 100, 21);
    // The point is the handle's exact centre at position 0, which leaves the Shift key as the only
    // reason for the refusal.
    EXPECT_FALSE(slider->OnLeftDown(Point(12, 10), Frame::kLeftButton | Frame::kShift)) << "Shift passes";
    EXPECT_EQ(slider->GetMode(), Slider::kIdle);
}

TEST_F(ProperSlider, AVerticalSliderFillsItsBottomCapUpToTheHandle)
{
    auto slider = Make(1, 41, 100);
    ASSERT_EQ(slider->GetRange(), 75u);
    // Positions count up from the bottom, so the centre row is 87 minus the position: 87 - 3 = 84,
    // and the handle covers rows 73 to 95. The bottom cap shows one active row for each position,
    // here 95 to 97.
    slider->SetPosition(3);
    const std::vector<std::string> shapes = Shapes(*slider);
    EXPECT_TRUE(Has(shapes, "rect fill 2,38 95,97 #ff20c040 a255")) << "a 3-row active bottom cap";
    EXPECT_TRUE(Has(shapes, "rect frame 1,39 73,95 #ff000000 a255")) << "the handle, centred on row 84";
    EXPECT_TRUE(Has(shapes, "rect fill 2,38 2,11 #80405060 a128")) << "the passive top cap";

    // The cap stops growing at its full height of 10 rows, 88 to 97, however far the handle goes.
    slider->SetPosition(40);
    EXPECT_TRUE(Has(Shapes(*slider), "rect fill 2,38 88,97 #ff20c040 a255")) << "at most 10 rows";
}

TEST_F(ProperSlider, AFillOriginSplitsTheGrooveAtTheOrigin)
{
    auto slider = Make(0, 100, 21);
    // The origin is a position, not a pixel: 30 lies at column 12 + 30 = 42.
    slider->fillOrigin = checked_value<unsigned int>(30u);
    struct Case {
        unsigned int position;
        const char* active;
    };
    // Origin at x 42: the active span runs between it and the handle's centre, either way.
    const Case cases[] = {{50, "rect fill 42,61 2,9 #ff20c040 a255"}, {10, "rect fill 22,41 2,9 #ff20c040 a255"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Position 50 puts the centre at 62 and fills 42 to 61. Position 10 puts it at 22 and
        // fills 22 to 41. The right-hand limit is left out both ways.
        slider->SetPosition(c.position);
        const std::vector<std::string> shapes = Shapes(*slider);
        EXPECT_TRUE(Has(shapes, c.active));
        // Without an origin this cap is active, as the disabled test below shows at position 0.
        EXPECT_TRUE(Has(shapes, "rect fill 2,11 2,18 #80405060 a128")) << "the start cap is passive";
    }
}

TEST_F(ProperSlider, ADisabledSliderFillsAtThePassiveAlphaAndDimsItsReadout)
{
    auto slider = Make(0, 100, 21);
    Text* readout = slider->GetReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->IsEnabled()) << "the readout is made enabled";
    slider->SetEnabled(false);
    // The active colour itself stays the same; only the alpha it is drawn with drops to the
    // passive colour's 128.
    EXPECT_TRUE(Has(Shapes(*slider), "rect fill 2,11 2,18 #ff20c040 a128"));
    EXPECT_FALSE(readout->IsEnabled());
    EXPECT_EQ(readout->GetSubtreeAlpha(), 135);
    slider->SetEnabled(true);
    EXPECT_TRUE(Has(Shapes(*slider), "rect fill 2,11 2,18 #ff20c040 a255"));
    EXPECT_EQ(readout->GetSubtreeAlpha(), 255);
}

TEST_F(ProperSlider, TheHandleIsItsColourBlendedOverDarkGreyAndDrawnOpaque)
{
    // White at about half alpha, so that the dark grey behind it shows in the result.
    f.canvas.GetPalette()->SetColor(CorvelProperSlider::kHandleColorEntry, 0x80FFFFFFu);
    auto slider = Make(0, 100, 21);
    const std::vector<std::string> shapes = Shapes(*slider);
    // The right half of the handle at position 0.
    const std::string prefix = "rect fill 13,22 2,18 #";
    const auto found =
        std::find_if(shapes.begin(), shapes.end(), [&prefix](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    ASSERT_NE(found, shapes.end());
    // Reads the eight hex digits after the # sign: alpha, red, green, blue.
    const uint32_t color = static_cast<uint32_t>(std::stoul(found->substr(prefix.size(), 8), nullptr, 16));
    EXPECT_EQ(found->substr(prefix.size() + 8), " a255");
    EXPECT_EQ(color >> 24, 0xFFu);
    // Half of white over 0x3C3C3C: 0x9D or 0x9E in each channel, as the blend rounds.
    for (const int shift : {16, 8, 0}) {
        // 255 * 128/255 + 60 * 127/255 is about 157.9, so 0x9D (157) and 0x9E (158) are the two
        // values rounding can give.
        const uint32_t channel = (color >> shift) & 0xFFu;
        EXPECT_GE(channel, 0x9Du) << shift;
        EXPECT_LE(channel, 0x9Eu) << shift;
    }
}

TEST_F(ProperSlider, TheHorizontalReadoutSitsRightOfTheSliderCentredOnIt)
{
    auto slider = Make(0, 100, 21);
    Text* readout = slider->GetReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetParent(), root) << "beside a lone slider";
    EXPECT_EQ(readout->GetWidth(), 32);
    // The slider's left edge, its width and a gap of 5: the readout starts at 115.
    EXPECT_EQ(readout->GetBounds().x1, 10 + 100 + 5);
    // The slider starts at row 10 and half of its height of 21 is 10, so the readout is centred on
    // row 20.
    EXPECT_EQ(readout->GetBounds().y1, 10 + 10 - readout->GetHeight() / 2);
}

// Adds a factory that knows the control types, so groups can be made by type name as well as
// directly.
struct ProperSliderGroup : ProperSlider {
    WindowFactory factory;

    ProperSliderGroup() { RegisterCorvelControlTypes(factory); }
    // Gives null if the factory makes nothing or if the window is not a slider group. The caller
    // deletes the group.
    CorvelProperSliderGroup* Create(const char* type, const char* name)
    {
        Quendle::DesignInterface* made = factory.CreateWindow(type, &f.frame, root->GetDesignInterface(), name);
        return made != nullptr ? dynamic_cast<CorvelProperSliderGroup*>(made->GetWindow()) : nullptr;
    }
};

TEST_F(ProperSliderGroup, TheRegistryMakesEachOrientationAtItsSize)
{
    struct Case {
        const char* type;
        int width, height;
        bool vertical;
    };
    const Case cases[] = {{"Slider (Horizontal)", 100, 21, false}, {"Slider (Vertical)", 41, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CorvelProperSliderGroup* group = Create(c.type, "Gain");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(factory.GetRegisteredTypeName(group->GetDesignInterface()), String(c.type));
        EXPECT_EQ(group->GetWidth(), c.width);
        EXPECT_EQ(group->GetHeight(), c.height);
        ASSERT_NE(group->GetSlider(), nullptr);
        EXPECT_EQ(group->GetSlider()->IsVertical(), c.vertical);
        EXPECT_NE(dynamic_cast<CorvelProperSlider*>(group->GetSlider()), nullptr);
        EXPECT_EQ(group->GetSlider()->GetBounds(), Rect(0, c.width - 1, 0, c.height - 1)) << "it fills the group";
        const Text* label = static_cast<const Text*>(group->GetLabel());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetParent(), root) << "a sibling of the group";
        // A horizontal group has its label above it, raised by the label's own height and 2 more;
        // a vertical one starts with no offset.
        const int expectedOffset = c.vertical ? 0 : -(label->GetHeight() + 2);
        EXPECT_EQ(group->GetIntProperty(SliderGroup::kLabelYOffset), expectedOffset);
        EXPECT_EQ(group->GetDesignerMode(), 0u);
        // Frees the group before the next case makes another one with the same name under root.
        // The label and slider pointers must not be used after this.
        delete group;
    }
}

TEST_F(ProperSliderGroup, ALineFeedInTheLabelMakesASecondLabelBelowIt)
{
    CorvelProperSliderGroup group(&f.frame, root, "Gain", "", 0, nullptr);
    group.SetBounds(50, 50, 100, 21);
    struct Case {
        const char* label;
        const char* first;
        bool second;
        bool secondNull;
        const char* secondText;
    };
    // The cases run in order on one group, so the second label has to go when the line feed goes
    // and come back with it. A line feed with nothing after it still makes a second label, but
    // with null text.
    const Case cases[] = {
        {"Gain\nLeft", "Gain", true, false, "Left"},
        {"Gain", "Gain", false, false, ""},
        {"Gain\n", "Gain", true, true, ""},
        {"Width\nRight", "Width", true, false, "Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        group.SetStringProperty(CorvelProperSliderGroup::kLabel, c.label);
        const auto* label = static_cast<const Text*>(group.GetLabel());
        EXPECT_EQ(label->GetText(), String(c.first));
        // The full text still has its line feed, though each label shows only its own line.
        EXPECT_EQ(group.GetLabelText(), String(c.label));
        Text* second = group.GetSecondLabel();
        ASSERT_EQ(second != nullptr, c.second);
        if (second == nullptr)
            continue;
        // A null string and an empty one are told apart here, which comparing the text alone might
        // not do.
        EXPECT_EQ(second->GetText().IsNull(), c.secondNull);
        if (!c.secondNull) {
            EXPECT_EQ(second->GetText(), String(c.secondText));
        }
        EXPECT_EQ(second->GetParent(), root);
        EXPECT_GT(second->GetBounds().y1, label->GetBounds().y1) << "below the first line";
    }
}

TEST_F(ProperSliderGroup, WithoutASliderNothingIsLaidOut)
{
    // The last argument asks for a group without a slider.
    CorvelProperSliderGroup group(&f.frame, root, "Gain", "Gain", 0, nullptr, true);
    EXPECT_EQ(group.GetSlider(), nullptr);
    // A copy of the bounds, so it keeps the old position while the group moves.
    const Rect before = group.GetLabel()->GetBounds();
    group.SetBounds(200, 100, 100, 21);
    EXPECT_EQ(group.GetLabel()->GetBounds(), before);
}

TEST_F(ProperSliderGroup, AMinusInfinityMinimumReadsMinusInf)
{
    DecibelParam level(-60, {-60, 0}, "dB");
    CorvelProperSliderGroup group(&f.frame, root, "Level", "Level", 1, &level);
    Text* readout = group.GetSlider()->GetReadout();
    ASSERT_NE(readout, nullptr);
    // The parameter starts at its minimum, so the text must be right from construction, before any
    // change is signalled.
    EXPECT_EQ(readout->GetText(), String("-Inf"));
    EXPECT_EQ(group.GetSlider()->GetPosition(), 0u);
    level.SetValue(-30);
    EXPECT_NE(readout->GetText(), String("-Inf"));
    level.SetValue(-60);
    EXPECT_EQ(readout->GetText(), String("-Inf"));

    // The same value and range without the flag give another text, so "-Inf" comes from the
    // parameter's answer and not from the number -60.
    Controller::FloatParamMemory plain(-60, {-60, 0});
    CorvelProperSliderGroup plainGroup(&f.frame, root, "Plain", "Plain", 1, &plain);
    EXPECT_NE(plainGroup.GetSlider()->GetReadout()->GetText(), String("-Inf"));
}

TEST_F(ProperSliderGroup, TheEndValueStandsAtTheLastPositionWithItsText)
{
    // A level whose top is "Full", with the "-Inf" bottom beside it: the two overrides hold
    // each their own end of the travel.
    f.canvas.GetPalette()->SetColor("SliderReadoutTextColor", 0xFFFFFFFFu);
    DecibelParam level(-60, {-60, 0}, "dB");
    CorvelProperSliderGroup group(&f.frame, root, "Level", "Level", 0, &level);
    group.SetBounds(50, 50, 100, 21);
    // The last position now stands for -1 although the parameter's range runs up to 0.
    group.SetMaximumOverride(-1.0f, "Full");
    const unsigned int top = group.GetSlider()->GetRange();
    // Keeps top - 1, used below, clear of position 0, which has its own text.
    ASSERT_GT(top, 2u);

    struct Case {
        unsigned int position;
        float value;
        const char* readout;
    };
    const Case cases[] = {
        {0, -60.0f, "-Inf"},
        {top, -1.0f, "Full"},
        {top + 5, -1.0f, "Full"},
    };
    Text* readout = group.GetSlider()->GetReadout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // A position past the end, such as top + 5, gives the end value as well.
        EXPECT_FLOAT_EQ(group.PositionToValue(c.position), c.value);
        level.SetValue(c.value);
        EXPECT_EQ(readout->GetText(), String(c.readout));
    }
    // On an even scale from -60 to 0 over 75 steps, -1 would fall at 73.75, short of the end; the
    // override puts it at the last position.
    EXPECT_EQ(group.ValueToPosition(-1.0f), static_cast<int>(top)) << "the end value, not the scale";
    // Kept so that it can be compared after the override is cleared: only the last position may
    // change its value.
    const float shortOfTheEnd = group.PositionToValue(top - 1);

    // Moves the value off the end first, so that the typed text has something to change.
    level.SetValue(-30.0f);
    // Spaces around the text and its case are ignored when it is matched with the override's text.
    group.SetValueFromText("  FULL ");
    EXPECT_FLOAT_EQ(level.GetValue(), -1.0f) << "its text is typed in any case";
    EXPECT_EQ(readout->GetText(), String("Full"));
    group.Show();
    // Renders the whole root window, since the readout is then looked up by its position in the
    // frame.
    const TestSupport::WindowPixels pixels(*root);
    const Point at = readout->GetFramePosition();
    EXPECT_GT(pixels.Brightest(Rect(at.x, at.x + readout->GetWidth() - 1, at.y, at.y + readout->GetHeight() - 1)), 100u)
        << "the readout draws its text";
    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelSliderGroupEndValue.png";
    // A picture that cannot be written ends the test here, before the override is cleared.
    ASSERT_EQ(Native::WritePNG(pixels.GetSection(), picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";

    // The parameter is still at -1, so the readout has to be refreshed by this call and not by a
    // change of value.
    group.SetMaximumOverride(std::nullopt, String());
    EXPECT_FALSE(group.GetMaximumOverrideValue());
    EXPECT_NE(readout->GetText(), String("Full")) << "clearing it refreshes the readout";
    // The last position stands for the parameter's own maximum again.
    EXPECT_FLOAT_EQ(group.PositionToValue(top), 0.0f);
    EXPECT_FLOAT_EQ(group.PositionToValue(top - 1), shortOfTheEnd) << "one short of the end was the scale's";
}

TEST_F(ProperSliderGroup, TheGroupsColourReachesTheLabelsOnlyWhenThePaletteSaysSo)
{
    struct Case {
        bool autoColor;
        uint32_t labelColor;
    };
    const Case cases[] = {{false, kLabelColor}, {true, 0xFF112233u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoColor);
        // Set before the group is made, so each case builds its group under its own setting.
        f.canvas.GetPalette()->SetBool(CorvelProperSliderGroup::kAutoLabelColorEntry, c.autoColor);
        CorvelProperSliderGroup group(&f.frame, root, "Gain", "Gain\nLeft", 0, nullptr);
        // Until a group colour is set, the label has the palette's label colour in both cases.
        EXPECT_EQ(group.GetLabel()->GetColor(), kLabelColor);
        group.SetColorProperty(0xFF112233u);
        // The slider takes the group's colour whatever the palette entry says.
        EXPECT_EQ(group.GetSlider()->GetColor(), 0xFF112233u);
        EXPECT_EQ(group.GetLabel()->GetColor(), c.labelColor);
        EXPECT_EQ(group.GetSecondLabel()->GetColor(), c.labelColor);
        EXPECT_EQ(group.GetUnitLabel()->GetColor(), kLabelColor) << "the unit label never follows";
    }
}

TEST_F(ProperSliderGroup, DraggingTheHandleSetsTheParameterAndPressingTheLabelFocusesTheSlider)
{
    // The range equals the slider's travel, 100 - 25 = 75, so pixels and values match one to one.
    Controller::FloatParamMemory gain(0, {0, 75});
    CorvelProperSliderGroup group(&f.frame, root, "Gain", "Gain", 0, &gain);
    group.SetBounds(50, 50, 100, 21);
    group.Show();
    Slider& slider = *group.GetSlider();
    // Column 12 is the handle's centre at position 0, so the press grabs it without moving it. The
    // move to column 52 then covers 40 pixels.
    ASSERT_TRUE(slider.OnLeftDown(Point(12, 10), Frame::kLeftButton));
    slider.OnMouseMove(Point(52, 10), Frame::kLeftButton);
    slider.OnLeftUp(Point(52, 10), 0);
    EXPECT_FLOAT_EQ(gain.GetValue(), 40.0f) << "one unit a pixel over the 75-pixel travel";

    int pressed = 0;
    group.LabelPressed.Connect(group, [&pressed] { ++pressed; });
    auto* label = static_cast<Text*>(group.GetLabel());
    // One press on the label has two effects: the group's signal is sent and the keyboard focus
    // goes to the slider, not to the label.
    label->OnLeftDown(Point(1, 1), Frame::kLeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), &slider);
}

}  // namespace
}  // namespace UI
