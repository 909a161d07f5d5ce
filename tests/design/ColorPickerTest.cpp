/*
 * Tests the colour chooser from the arithmetic outwards: the conversions alone, a picker on a bare
 * frame, the field's painted pixels, and the picker in its host window. The colour is one packed
 * 0xAARRGGBB value. Sliders, edits, captions and markers are filled from it, and input through the
 * field, the strip, the edits or a swatch ends in it. Hue, saturation and value run from 0 to 1
 * and the converted channels from 0 to 255 unrounded, so a trip through the packed colour costs a
 * little precision, which some checks allow for.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "controller/Trackable.h"
#include "design/ColorPicker.h"
#include "design/ColorPickerGradient.h"
#include "design/Design.h"
#include "design/RGBASliderGroup.h"
#include "platform/registry/Registry.h"
#include "platform/win/ScreenPixel.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

// The design tools' ARGB chooser: its HSV conversions, its field and strip, the edits, swatches and
// display modes, and the hidden tool window it lives in.
namespace {

using UI::ColorPicker;
using UI::Point;
using UI::Rect;

// Packs three channels of 0 to 255 into an opaque colour, rounding halves up: 127.5 becomes 128,
// or 0x80. A channel above 255 would spill into its neighbour, hence the range checks beside its
// use.
uint32_t Rounded(double r, double g, double b)
{
    return 0xFF000000u | static_cast<uint32_t>(std::lround(r)) << 16 | static_cast<uint32_t>(std::lround(g)) << 8 |
           static_cast<uint32_t>(std::lround(b));
}

TEST(HSVConversion, TheSixHueSectorsGreyAndTheWrapOfHue)
{
    struct Case {
        double h, s, v;
        uint32_t rgb;
    };
    // Worked for (0.75, 0.5, 0.5): the largest channel, blue, is 127.5, or 0x80, and the smallest,
    // green, half of that, 63.75, or 0x40. Hue 0.75 * 6 = 4.5 is the middle of its sector, so red
    // lies halfway between them at 95.6, or 0x60.
    const Case cases[] = {
        {0.0, 1.0, 1.0, 0xFFFF0000u},        {1.0 / 6.0, 1.0, 1.0, 0xFFFFFF00u}, {2.0 / 6.0, 1.0, 1.0, 0xFF00FF00u},
        {3.0 / 6.0, 1.0, 1.0, 0xFF00FFFFu},  {4.0 / 6.0, 1.0, 1.0, 0xFF0000FFu}, {5.0 / 6.0, 1.0, 1.0, 0xFFFF00FFu},
        {1.0 / 12.0, 1.0, 1.0, 0xFFFF8000u}, {0.75, 0.5, 0.5, 0xFF604080u},      {1.0, 1.0, 1.0, 0xFFFF0000u},
        {0.3, 0.0, 0.5, 0xFF808080u},        {0.9, 0.7, 0.0, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v);
        // Starts outside the valid range, so an output the conversion failed to write would show
        // up below.
        double r = -1.0, g = -1.0, b = -1.0;
        UI::HSVToRGB(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ(Rounded(r, g, b), c.rgb);
        for (double channel : {r, g, b}) {
            EXPECT_GE(channel, 0.0);
            EXPECT_LE(channel, 255.0);
        }
        if (c.h == 1.0)
            continue;  // The way back gives hue 0.
        double h = -1.0, s = -1.0, v = -1.0;
        UI::RGBToHSV(r, g, b, h, s, v);
        // Grey and black have no hue, and black no saturation either: the last case goes in with
        // 0.9 and 0.7 and comes back with 0 and 0.
        if (c.v == 0.0 || c.s == 0.0) {
            EXPECT_EQ(h, 0.0);
            EXPECT_EQ(s, 0.0);
        } else {
            // The way back starts from the unrounded channels, so the tolerance can be far finer
            // than one step of a colour channel.
            EXPECT_NEAR(h, c.h, 1e-9);
            EXPECT_NEAR(s, c.s, 1e-9);
        }
        EXPECT_NEAR(v, c.v, 1e-9);
    }
    // A hue just below 1 is magenta-red, not red-yellow: the wrap is at 1 exactly.
    double r = 0.0, g = 0.0, b = 0.0;
    UI::HSVToRGB(0.999, 1.0, 1.0, r, g, b);
    EXPECT_EQ(g, 0.0);
    // 0.999 * 6 = 5.994 leaves blue at 0.006 of full, about 1.5 of 255: small, but not zero.
    EXPECT_GT(b, 0.0);
}

// A picker on a frame of its own, without a window around it.
class PickerFixture : public ::testing::Test {
protected:
    explicit PickerFixture(int32_t height = ColorPicker::kHeight)
    {
        // Made without a parent and set as the frame's root below. The fixture deletes it in its
        // destructor, whose body runs while the frame and the canvas still exist.
        picker_ = new ColorPicker(&frame_, nullptr, swatches_);
        frame_.SetRootWindow(picker_);
        picker_->SetBounds(0, 0, ColorPicker::kWidth, height);
        // The colours are copied as they are raised. One change may raise a signal several times,
        // so the tests compare the last entry and not the number of entries.
        picker_->ColorChanged.Connect(owner_, [this](uint32_t& color) { shown_.push_back(color); });
        picker_->UserColorChanged.Connect(owner_, [this](uint32_t& color) { user_.push_back(color); });
    }
    ~PickerFixture() override { delete picker_; }

    void Forget()
    {
        // SetColor raises the user signal too, so a test calls this after its setup; what is
        // recorded later then comes from the action under test.
        shown_.clear();
        user_.clear();
    }
    void Enter(const char* color, const char* alpha)
    {
        // Both texts are in place before the one commit. That commit comes from the colour edit,
        // yet the alpha text is read with it: "FF8000" and "80" give 0x80FF8000.
        picker_->GetAlphaEdit()->SetText(alpha);
        picker_->GetColorEdit()->SetText(color);
        picker_->GetColorEdit()->editCommitted.Emit();
    }
    uint32_t Channel(int channel) const
    {
        // The slider holds a floating-point value. Rounding to the nearest keeps a value a hair
        // under a whole number from losing a step.
        return static_cast<uint32_t>(std::lround(picker_->GetSliderGroup(channel)->GetParam()->GetValue()));
    }
    std::string Caption(int mode) const
    {
        // A button without the property gives an empty caption, which fails the comparison instead
        // of stopping the test.
        return picker_->GetModeButton(mode)->GetStringProperty(UI::RadioButton::kButtonText).value_or("").Bytes();
    }

    // Counts out of order on purpose: the picker keeps the order it is given.
    const ColorPicker::Swatches swatches_ = {{0xFF112233u, 1}, {0x80445566u, 5}, {0xFF778899u, 2}};
    UI::Canvas canvas_{"UI/Layout"};
    // 400 rows, more than the picker's usual 300, leave room for the test that makes it 326 high.
    UI::Frame frame_{&canvas_, Point(0, 0), Rect(0, ColorPicker::kWidth - 1, 0, 399)};
    ColorPicker* picker_ = nullptr;
    Trackable owner_;
    std::vector<uint32_t> shown_;
    std::vector<uint32_t> user_;
};

using ColorPickerTest = PickerFixture;

TEST_F(ColorPickerTest, BuildsItsChildrenAndLaysThemOut)
{
    EXPECT_EQ(picker_->GetName(), String("ColorPicker"));
    EXPECT_EQ(picker_->GetColor(), 0xFF000000u);
    EXPECT_EQ(picker_->GetMode(), 0);
    EXPECT_EQ(picker_->GetSwatches(), swatches_);
    struct Case {
        const char* name;
        Rect bounds;
    };
    // 440 x 300: the field, the strip right of it, the box right of that and the column under it,
    // which stands as far from the right edge as "Saturation: 100%" needs (29 pixels more than
    // a 110-pixel margin leaves).
    const Case cases[] = {
        {"ColorPicker Gradient 2D", Rect(5, 305, 5, 294)},
        {"ColorPicker Gradient 1D", Rect(310, 324, 5, 294)},
        {"RGBASliderGroup 0", Rect(30, 289, 72, 96)},
        {"RGBASliderGroup 1", Rect(30, 289, 112, 136)},
        {"RGBASliderGroup 3", Rect(30, 289, 192, 216)},
        {"ColorPicker Box", Rect(329, 388, 5, 64)},
        {"Checker 0", Rect(329, 334, 5, 10)},
        {"Checker 99", Rect(383, 388, 59, 64)},
        {"Color Edit", Rect(334, 393, 75, 92)},
        {"Alpha Edit", Rect(373, 392, 94, 111)},
        {"Accept Button", Rect(334, 403, 250, 269)},
        {"Reject Button", Rect(334, 403, 272, 291)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI::Window* const child = picker_->FindChild(c.name);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetBounds(), c.bounds);
    }
    EXPECT_EQ(picker_->FindChild("Alpha Label")->GetBounds().TopLeft(), Point(336, 96));
    // The radio buttons one under the other below the alpha edit, 2 pixels apart, the note below.
    int32_t top = 117;
    for (int mode = 0; mode < 3; ++mode) {
        const Rect& bounds = picker_->GetModeButton(mode)->GetBounds();
        EXPECT_EQ(bounds.TopLeft(), Point(334, top)) << mode;
        // y2 is the button's last row, so the next free row is y2 + 1 and two empty rows put the
        // next button at y2 + 3.
        top = bounds.y2 + 3;
    }
    EXPECT_EQ(picker_->GetInaccuracyNote()->GetBounds().TopLeft(), Point(334, top + 2));
    EXPECT_EQ(picker_->GetSwatchComboBox()->GetBounds().Width(), 68u);
    EXPECT_EQ(picker_->GetControlModeComboBox()->GetBounds().y1, picker_->GetSwatchComboBox()->GetBounds().y2 + 6);

    // A checkerboard of 6-pixel cells under the colour box, which lies on top.
    const std::vector<UI::Box*>& checkers = picker_->GetCheckers();
    ASSERT_EQ(checkers.size(), 100u);
    for (size_t j : {0u, 1u, 9u, 10u, 11u, 99u}) {
        SCOPED_TRACE(j);
        // The row number j / 10 shifts each row by one cell; without it ten cells to a row would
        // line up as stripes. Cells 9 and 10 are both light (9 + 0 and 10 + 1 are odd), cell 11 is
        // dark (11 + 1 is even).
        const bool light = (j + j / 10) % 2 == 1;
        EXPECT_EQ(checkers[j]->GetColor(), light ? 0xFF969696u : 0xFF646464u);
    }
    const std::vector<UI::Window*>& children = picker_->GetChildren();
    // A later child lies over an earlier one, so the colour box has to come after the last checker
    // in the list.
    EXPECT_GT(std::find(children.begin(), children.end(), picker_->GetColorBox()),
              std::find(children.begin(), children.end(), checkers.back()));

    // Each channel group: its slider of its channel and a one-letter label left of it, a design
    // tool window of the picker's.
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        UI::RGBASliderGroup* const group = picker_->GetSliderGroup(channel);
        EXPECT_EQ(group->GetSlider()->GetName(), String("RGBASliderGroup %1 Slider").Arg(channel));
        EXPECT_EQ(picker_->GetChannelSlider(channel)->GetChannel(), channel);
        UI::Text* const label = group->GetLetterLabel();
        EXPECT_EQ(label->GetParent(), picker_);
        EXPECT_EQ(label->GetText(), String(std::string(1, "RGBA"[channel]).c_str()));
        EXPECT_EQ(label->GetDesignInterface()->GetDesignerMode(), 4u);
        group->SetStringProperty("ToolTip", String("Channel %1").Arg(channel));
        EXPECT_EQ(label->GetToolTipText(), String("Channel %1").Arg(channel)) << "the group's tip";
        label->GetMouseDownSignal().Emit();
        EXPECT_EQ(frame_.GetFocus().GetFocusWindow(), group->GetSlider()) << "a click on the letter focuses the slider";
        // The label belongs to the picker and not to the group, so its position is compared in the
        // picker's coordinates and has to follow the group.
        EXPECT_EQ(label->GetBounds().x1, group->GetBounds().x1 - 15);
        EXPECT_EQ(group->GetSlider()->GetBounds(), Rect(0, group->GetWidth() - 1, 0, group->GetHeight() - 1));
    }
    // The first layout filled the texts from opaque black.
    EXPECT_EQ(picker_->GetColorEdit()->GetText(), String("000000"));
    EXPECT_EQ(picker_->GetAlphaEdit()->GetText(), String("FF"));

    // Full saturation and value: the longest captions still end inside the picker.
    picker_->SetColor(0xFFFF0001u);
    ASSERT_EQ(Caption(1), "Saturation: 100%");
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(Caption(mode));
        const UI::RadioButton* const button = picker_->GetModeButton(mode);
        ASSERT_NE(button->GetLabel(), nullptr);
        EXPECT_LT(button->GetBounds().x2, picker_->GetWidth());
        EXPECT_LT(button->GetLabel()->GetBounds().x2, picker_->GetWidth());
    }
}

TEST_F(ColorPickerTest, SetColorReportsEveryChangedChannelAndEndsOnTheNewColour)
{
    // Opaque black is what a new picker already holds.
    picker_->SetColor(0xFF000000u);
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(user_.empty()) << "the current colour changes nothing";

    picker_->SetColor(0x80FF0040u);
    EXPECT_EQ(picker_->GetColor(), 0x80FF0040u);
    ASSERT_FALSE(shown_.empty());
    ASSERT_FALSE(user_.empty());
    EXPECT_EQ(shown_.back(), 0x80FF0040u);
    EXPECT_EQ(user_.back(), 0x80FF0040u);
    const uint32_t values[4] = {0xFF, 0x00, 0x40, 0x80};
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Channel(channel), values[channel]);
        // Each slider gets the whole colour as its base, not just its own channel.
        EXPECT_EQ(picker_->GetChannelSlider(channel)->baseColor, 0x80FF0040u);
    }
    EXPECT_EQ(picker_->GetColorEdit()->GetText(), String("FF0040"));
    EXPECT_EQ(picker_->GetAlphaEdit()->GetText(), String("80"));
    EXPECT_EQ(picker_->GetColorBox()->GetColor(), 0x80FF0040u);
    EXPECT_EQ(Caption(1), "Saturation: 100%");
    EXPECT_EQ(Caption(2), "Value: 100%");
    // For FF0040 the hue is 360 - 60 * 64 / 255, about 344.9 degrees. The prefix stops before the
    // last digit, so it doesn't matter whether the caption rounds or truncates.
    EXPECT_EQ(Caption(0).rfind("Hue: 34", 0), 0u) << Caption(0);
    // The two bytes are the degree sign in UTF-8.
    EXPECT_NE(Caption(0).find("\xC2\xB0"), std::string::npos);
}

TEST_F(ColorPickerTest, GreyTakesHueZeroAndTheHueStripNeverFlipsPastItsEnds)
{
    UI::ColorPickerGradient1D* const strip = picker_->GetStrip();
    const int h = strip->GetHeight();
    picker_->SetColor(0xFF3080C0u);
    // The strip's position counts upwards from the bottom row: 0 is the bottom, the height less 1
    // is the top.
    EXPECT_GT(strip->GetPosition(), 0);
    picker_->SetColor(0xFF808080u);
    EXPECT_EQ(picker_->GetHSV()[0], 0.0);
    EXPECT_EQ(picker_->GetHSV()[1], 0.0);
    EXPECT_EQ(strip->GetPosition(), 0) << "grey puts the hue marker on the bottom row";

    // Red, hue 0, dragged up past the top, then on past it, then down past the bottom in one move.
    picker_->SetColor(0xFFFF0000u);
    strip->OnLeftDown(Point(5, 10), UI::Frame::kLeftButton);
    strip->OnMouseMove(Point(5, -40), UI::Frame::kLeftButton);
    // At the top the hue is 1, the same red as hue 0. Worked out again from the colour it would be
    // 0 and throw the marker to the bottom row in the middle of the drag.
    EXPECT_EQ(strip->GetPosition(), h - 1);
    strip->OnMouseMove(Point(5, -80), UI::Frame::kLeftButton);
    EXPECT_EQ(strip->GetPosition(), h - 1);
    strip->OnMouseMove(Point(5, h + 40), UI::Frame::kLeftButton);
    EXPECT_EQ(strip->GetPosition(), h - 1) << "the far end is not taken in one jump";
    strip->OnMouseMove(Point(5, h / 2), UI::Frame::kLeftButton);
    // The colour is authoritative: the marker comes back from the rounded channels.
    EXPECT_NEAR(strip->GetPosition(), h - 1 - h / 2, 1);
    strip->OnLeftUp(Point(5, h / 2), 0);
    // The button's release has to give the mouse capture back, or later events would keep going to
    // the strip.
    EXPECT_EQ(frame_.GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(ColorPickerTest, TheFieldDragIsTheUsersChangeOfTwoChannels)
{
    picker_->SetColor(0xFFFF0000u);
    Forget();
    UI::ColorPickerGradient2D* const field = picker_->GetField();
    // Hue mode: saturation across, value up. The top-left corner is white.
    field->OnLeftDown(Point(0, 0), UI::Frame::kLeftButton);
    field->OnLeftUp(Point(0, 0), 0);
    EXPECT_EQ(picker_->GetColor(), 0xFFFFFFFFu);
    ASSERT_FALSE(user_.empty());
    EXPECT_EQ(user_.back(), 0xFFFFFFFFu);
    EXPECT_EQ(shown_.back(), 0xFFFFFFFFu);
    // Value mode: hue across, saturation up; the bottom row is white whatever the hue.
    picker_->GetModeButton(2)->OnClicked();
    EXPECT_EQ(picker_->GetMode(), 2);
    EXPECT_EQ(field->mode, 2);
    EXPECT_EQ(picker_->GetStrip()->mode, 2);
    // The value is still 1 from the white just set, so saturation 0 on the bottom row gives white
    // again.
    field->OnLeftDown(Point(field->GetWidth() / 3, field->GetHeight() - 1), UI::Frame::kLeftButton);
    field->OnLeftUp(Point(field->GetWidth() / 3, field->GetHeight() - 1), 0);
    EXPECT_EQ(picker_->GetColor(), 0xFFFFFFFFu);
    // The field is 301 wide: column 301 / 3 = 100 of the last column 300 is hue 1/3. The top row
    // is full saturation, hence pure green, with a few steps of red allowed.
    field->OnLeftDown(Point(field->GetWidth() / 3, 0), UI::Frame::kLeftButton);
    field->OnLeftUp(Point(field->GetWidth() / 3, 0), 0);
    EXPECT_EQ(picker_->GetColor() & 0xFFFFu, 0xFF00u) << "a third of the hues is green";
    EXPECT_LT(picker_->GetColor() >> 16 & 0xFFu, 8u);
}

TEST_F(ColorPickerTest, TheEditsTakeTheColourAndTheAlphaAsTheirTextsSay)
{
    struct Case {
        const char* color;
        const char* alpha;
        uint32_t expected;
    };
    // An alpha after a dot wins over the alpha edit, but not when the text starts with "#". Of a
    // longer alpha the low byte counts, so "1C0" gives C0. An empty or unreadable alpha means
    // opaque, and a leading space in the colour is accepted.
    const Case cases[] = {
        {"FF8000", "80", 0x80FF8000u},     {"FF8000.40", "80", 0x40FF8000u}, {"FF8000.40", "zz", 0x40FF8000u},
        {"#FF8000.40", "80", 0x80FF8000u}, {"#102030", "1C0", 0xC0102030u},  {"102030", "", 0xFF102030u},
        {" 405060", "x1", 0xFF405060u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << " / " << c.alpha);
        // Back to black each time, so that no case passes on the colour the one before it left
        // behind.
        picker_->SetColor(0xFF000000u);
        Forget();
        Enter(c.color, c.alpha);
        EXPECT_EQ(picker_->GetColor(), c.expected);
        ASSERT_FALSE(user_.empty());
        EXPECT_EQ(user_.back(), c.expected);
    }
    // An unreadable text: red, green and blue again from the HSV values, both edits rewritten.
    picker_->SetColor(0x80FF8000u);
    // The readable alpha "3" is not taken either: when the colour text fails, the alpha stays at
    // 80 and its edit is rewritten.
    Enter("not a colour", "3");
    const uint32_t recomputed = picker_->GetColor();
    EXPECT_EQ(recomputed >> 24, 0x80u);
    EXPECT_EQ(recomputed >> 16 & 0xFFu, 0xFFu);
    EXPECT_NEAR(static_cast<double>(recomputed >> 8 & 0xFFu), 0x80, 1.0) << "within the HSV values' rounding";
    EXPECT_EQ(recomputed & 0xFFu, 0u);
    // The alpha is forced to FF for the comparison because this edit shows the six colour digits
    // alone; the alpha has its own edit.
    EXPECT_EQ(picker_->GetColorEdit()->GetText(), UI::ColorToString(recomputed | 0xFF000000u, false));
    EXPECT_EQ(picker_->GetAlphaEdit()->GetText(), String("80"));
}

TEST_F(ColorPickerTest, AChosenSwatchIsSelectedUntilTheColourChanges)
{
    UI::ComboBox* const combo = picker_->GetSwatchComboBox();
    // An opaque colour is named by six digits, any other with its alpha after a dot. The order is
    // the one given, not that of the counts 1, 5, 2.
    EXPECT_EQ(combo->GetItemNames(), (std::vector<String>{"112233", "445566.80", "778899"}));
    EXPECT_FALSE(combo->GetSelection());
    EXPECT_EQ(combo->GetLabelOffset(), Point(60, -20));
    // The argument is the item's index. Choosing it changes the picker's colour, and a colour
    // change is what normally clears the selection, so this one must survive its own effect.
    combo->CommitSelection(1);
    EXPECT_EQ(picker_->GetColor(), 0x80445566u);
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned int>(1u));
    ASSERT_FALSE(user_.empty());
    EXPECT_EQ(user_.back(), 0x80445566u);
    picker_->SetColor(0x80445566u);
    EXPECT_TRUE(combo->GetSelection()) << "the same colour keeps it";
    // One step of blue is enough to leave the swatch.
    picker_->SetColor(0x80445567u);
    EXPECT_FALSE(combo->GetSelection());
}

TEST_F(ColorPickerTest, SlidersReplaceTheFieldAndTheButtonsReport)
{
    UI::ComboBox* const mode = picker_->GetControlModeComboBox();
    EXPECT_EQ(mode->GetItemNames(), (std::vector<String>{"Gradient", "Sliders"}));
    // The letter labels are children of the picker, so hiding a group does not hide its label by
    // itself; group, label and readout are each checked. The strip stays in both modes. ASSERT_NE
    // leaves just the lambda, not the test.
    const auto check = [this](bool sliders) {
        EXPECT_EQ(picker_->GetField()->IsVisible(), !sliders);
        EXPECT_TRUE(picker_->GetStrip()->IsVisible());
        for (int channel = 0; channel < 4; ++channel) {
            SCOPED_TRACE(channel);
            UI::RGBASliderGroup* const group = picker_->GetSliderGroup(channel);
            EXPECT_EQ(group->IsVisible(), sliders);
            EXPECT_EQ(group->GetLetterLabel()->IsVisible(), sliders);
            ASSERT_NE(group->GetSlider()->GetReadout(), nullptr);
            EXPECT_EQ(group->GetSlider()->GetReadout()->IsVisible(), sliders);
        }
    };
    check(false);
    mode->CommitSelection(ColorPicker::kSliders);
    check(true);
    picker_->SetColor(0xFF2040FFu);
    // The readout is decimal: green 0x40 is 64.
    EXPECT_EQ(picker_->GetSliderGroup(1)->GetSlider()->GetReadout()->GetText(), String("64"));
    mode->CommitSelection(ColorPicker::kGradient);
    check(false);

    int accepted = 0;
    int rejected = 0;
    picker_->Accepted.Connect(owner_, [&accepted] { ++accepted; });
    picker_->Rejected.Connect(owner_, [&rejected] { ++rejected; });
    // Cancel comes before accept, to show that the flag follows the last button pressed and that
    // accepting clears an earlier rejection.
    picker_->GetCancelButton()->GetClickedSignal().Emit();
    EXPECT_TRUE(picker_->WasRejected());
    picker_->GetAcceptButton()->GetClickedSignal().Emit();
    EXPECT_FALSE(picker_->WasRejected());
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(rejected, 1);
}

TEST_F(ColorPickerTest, AShortPickerHidesTheNoteAndMovesTheCombosUp)
{
    UI::MultiText* const note = picker_->GetInaccuracyNote();
    EXPECT_EQ(note->GetText(), String(ColorPicker::kInaccurateText));
    EXPECT_FALSE(note->IsVisible()) << "300 high";
    const int32_t below = picker_->GetModeButton(2)->GetBounds().y2;
    // The combo box keeps the same 25 rows below whatever ends the column: the last radio button
    // while the note is hidden, the note once it shows.
    EXPECT_EQ(picker_->GetSwatchComboBox()->GetBounds().y1, below + 25);
    picker_->SetBounds(0, 0, ColorPicker::kWidth, 326);
    EXPECT_TRUE(note->IsVisible());
    EXPECT_EQ(picker_->GetSwatchComboBox()->GetBounds().y1, note->GetBounds().y2 + 25);
    // One row less than 326 hides the note again, so the limit lies exactly between the two
    // heights.
    picker_->SetBounds(0, 0, ColorPicker::kWidth, 325);
    EXPECT_FALSE(note->IsVisible());
    EXPECT_EQ(picker_->GetSwatchComboBox()->GetBounds().y1, below + 25);
    // The accept button hangs from the bottom edge: 325 - 50 = 275, as 300 - 50 = 250 in the usual
    // layout.
    EXPECT_EQ(picker_->GetAcceptButton()->GetBounds().y1, 275);
}

// The field's own pixels, written straight into the bitmap: one conversion per device pixel, the
// fixed channel and the two axes by mode, and the marker's white cross over its black shadow.
TEST(ColorPickerField, WritesEveryDevicePixelAndTheMarkerAtScaleOneAndTwo)
{
    UI::Canvas canvas("UI/Layout");
    UI::Frame frame(&canvas, Point(0, 0), Rect(0, 39, 0, 29));
    auto* const field = new UI::ColorPickerGradient2D(&frame, nullptr, "Field");
    // Smaller than the 40 x 30 frame and away from its corner, so that there are pixels around the
    // field to prove untouched.
    field->SetBounds(3, 2, 21, 16);
    const Point origin(3, 2);
    struct Case {
        float scale;
        int mode;
        double fixed;
    };
    for (const Case& c : {Case{1.0f, 0, 0.0}, Case{2.0f, 0, 0.5}, Case{1.0f, 1, 0.25}, Case{2.0f, 2, 0.75}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " mode " << c.mode);
        field->mode = c.mode;
        field->fixedValue = c.fixed;
        field->SetPoint(Point(8, 9), false);
        // A new context for each case, so that the pixels around the field are again the black it
        // starts with and no earlier drawing remains.
        UI::OffscreenMemoryDrawContext dc("Field");
        // The size is in logical pixels; at scale 2 the bitmap is 80 x 60.
        dc.Resize(UI::Size(40, 30), c.scale);
        dc.SetOrigin(origin);
        dc.SetClipRect(Rect(0, 39, 0, 29));
        field->Paint(dc);
        const std::shared_ptr<UI::Native::DIBSection> section = dc.GetDIBSection();
        ASSERT_NE(section, nullptr);
        const int s = static_cast<int>(c.scale);
        const int m = 16 * s;
        const int n = 21 * s;
        // The stride is used as a number of pixels, not bytes, because it indexes an array of
        // whole 32-bit pixels.
        const auto pixel = [&](int x, int y) { return section->pixels[y * section->stride + x]; };
        // The marker's lines cover (X - 5 .. X + 6, Y - 5 .. Y + 6), in logical pixels of the field.
        const int X = 8;
        // The point's 9 counts upwards from the bottom row, so in rows from the top the marker is
        // at 16 - 1 - 9 = 6.
        const int Y = 16 - 1 - 9;
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) {
                const int lx = j / s;
                const int ly = i / s;
                // Skips the marker's two rows and two columns along their whole length, which is
                // more than its lines cover but needs no test of where they end.
                if ((ly == Y || ly == Y + 1) || (lx == X || lx == X + 1))
                    continue;
                // Dividing by n - 1 makes the first column exactly 0 and the last exactly 1. The
                // count is in device pixels: at scale 2 there are 42 columns, and the two within
                // one logical pixel differ.
                const double fx = static_cast<double>(j) / (n - 1);
                // Row 0 is the top and gives 1; the last row gives 0.
                const double fy = static_cast<double>(m - 1 - i) / (m - 1);
                double r = 0.0, g = 0.0, b = 0.0;
                if (c.mode == 0)
                    UI::HSVToRGB(c.fixed, fx, fy, r, g, b);
                else if (c.mode == 1)
                    UI::HSVToRGB(fx, c.fixed, fy, r, g, b);
                else
                    UI::HSVToRGB(fx, fy, c.fixed, r, g, b);
                ASSERT_EQ(pixel(origin.x * s + j, origin.y * s + i), Rounded(r, g, b)) << j << "," << i;
            }
        }
        // Nothing outside the field.
        EXPECT_EQ(pixel(origin.x * s - 1, origin.y * s + 3), 0xFF000000u);
        EXPECT_EQ(pixel(origin.x * s + n, origin.y * s + 3), 0xFF000000u);
        EXPECT_EQ(pixel(origin.x * s + 3, origin.y * s + m), 0xFF000000u);
        // Takes field coordinates in logical pixels and reads the top-left device pixel of that
        // cell.
        const auto at = [&](int x, int y) { return pixel((origin.x + x) * s, (origin.y + y) * s); };
        EXPECT_EQ(at(X, Y), 0xFFFFFFFFu);
        EXPECT_EQ(at(X - 4, Y), 0xFFFFFFFFu);
        EXPECT_EQ(at(X, Y + 4), 0xFFFFFFFFu);
        EXPECT_EQ(at(X + 3, Y + 1), 0xFF000000u) << "the shadow one pixel below";
        EXPECT_EQ(at(X + 1, Y + 3), 0xFF000000u) << "the shadow one pixel to the right";
        EXPECT_EQ(at(X + 1, Y - 3), 0xFF000000u);
    }
}

// The picker's own window, as its owners get it.
class ColorPickerWindowTest : public ::testing::Test {
protected:
    ~ColorPickerWindowTest() override
    {
        // The tests release the host themselves while their local canvas still lives, so this
        // usually finds it empty. The messages and the scripted screen are shared between tests
        // and have to be cleared here.
        host_.reset();
        Win::PumpMessages();
        Win::SetScriptedScreen(0, 0, {});
    }
    void Open(UI::Canvas& canvas)
    {
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        // Fills both arguments: host_ owns the window, while picker_ is a plain pointer that the
        // tests never delete and that must not be used once the host is reset.
        ColorPicker::ShowInHostWindow(&canvas, {{0xFF112233u, 1}}, host_, picker_);
        ASSERT_NE(host_, nullptr);
        ASSERT_NE(picker_, nullptr);
    }

    std::unique_ptr<UI::Native::HostWindow> host_;
    ColorPicker* picker_ = nullptr;
};

TEST_F(ColorPickerWindowTest, OpensHiddenAsAToolWindowAndOnlyHides)
{
    UI::Canvas canvas("UI/Layout");
    Open(canvas);
    EXPECT_EQ(host_->GetName(), String(ColorPicker::kHostWindowName));
    EXPECT_EQ(host_->GetTitle(), String("Choose Color"));
    EXPECT_FALSE(host_->IsVisible());
    EXPECT_NE(host_->GetNativeHandle(), nullptr);
    const UI::Native::HostWindowOptions& options = host_->GetOptions();
    EXPECT_TRUE(options.toolWindow);
    EXPECT_TRUE(options.resizable);
    EXPECT_FALSE(options.minimizeBox);
    EXPECT_FALSE(options.maximizeBox);
    EXPECT_EQ(host_->GetSizeLimits().minWidth, std::optional<int32_t>(300));
    EXPECT_EQ(host_->GetSizeLimits().minHeight, std::optional<int32_t>(300));
    UI::Frame* const frame = host_->GetFrame();
    EXPECT_EQ(frame->GetName(), String(ColorPicker::kFrameName));
    EXPECT_EQ(frame->GetRootWindow(), picker_);
    EXPECT_EQ(picker_->GetParent(), nullptr);
    EXPECT_TRUE(GetDesign(*frame).IsDesignExcluded());
    EXPECT_EQ(picker_->GetWidth(), 440);
    EXPECT_EQ(picker_->GetHeight(), 300);
    // The client area is measured, not the window, so the borders and the title bar don't count
    // against the picker's 440 x 300.
    const Rect client = host_->GetClientRect();
    EXPECT_EQ(client.Width(), 440u);
    EXPECT_EQ(client.Height(), 300u);

    // Shown again before each of the three ways to dismiss it, so that each hidden state is the
    // result of that one action.
    host_->Show(false);
    picker_->GetAcceptButton()->GetClickedSignal().Emit();
    EXPECT_FALSE(host_->IsVisible());
    host_->Show(false);
    picker_->GetCancelButton()->GetClickedSignal().Emit();
    EXPECT_FALSE(host_->IsVisible());
    host_->Show(false);
    host_->RequestClose();
    // The request to close is worked off through the message queue, so the state is read after
    // pumping.
    Win::PumpMessages();
    EXPECT_FALSE(host_->IsVisible());
    EXPECT_NE(host_->GetNativeHandle(), nullptr) << "the picker stays for the next edit";
    host_.reset();  // Before its canvas.
}

TEST_F(ColorPickerWindowTest, KeepsItsGeometryUnderItsOwnName)
{
    auto registry = std::make_shared<TestSupport::FakeRegistry>();
    // Set before the canvas is made, so that its settings store works on the fake and the test
    // leaves the user's real settings alone.
    Registry::SetCurrentUser(registry);
    {
        UI::Canvas canvas("QXPICKERTEST", 2000, "UI/Layout", UI::LayoutCacheSettings{false, {}}, nullptr);
        ASSERT_TRUE(canvas.GetSettingsStore());
        Open(canvas);
        EXPECT_EQ(host_->GetClientRect().Width(), 440u);
        host_->SetBounds(150, 160, 500, 420);
        host_->SaveGeometry();
        EXPECT_FALSE(canvas.GetSettingsStore()->GetString(host_->SettingName("Geometry"), "").IsEmpty());
        EXPECT_NE(host_->SettingName("Geometry").Bytes().find(ColorPicker::kHostWindowName), std::string::npos);
        // The first window has to be gone before the second opens; the saved geometry is then the
        // one thing that can carry the position over.
        host_.reset();
        Win::PumpMessages();
        Open(canvas);
        // A new window would not come up at (150, 160) by itself, so the position must have been
        // read back from the store.
        EXPECT_EQ(host_->GetWindowRect().x1, 150);
        EXPECT_EQ(host_->GetWindowRect().y1, 160);
        host_.reset();
        Win::PumpMessages();
    }
    // Done after the inner block has destroyed the canvas, which used the fake registry through
    // its settings store.
    Registry::SetCurrentUser(nullptr);
}

TEST(ColorPickerScreen, PixelsAreReadOpaqueAndBlackWhereThereIsNoScreen)
{
    // A screen two pixels wide and one high. The first pixel has alpha 0 and must still be read as
    // opaque, because the result is used as a colour.
    Win::SetScriptedScreen(2, 1, {0x00102030u, 0xFFA0B0C0u});
    EXPECT_EQ(ColorPicker::ReadScreenPixel(Point(0, 0)), 0xFF102030u);
    EXPECT_EQ(ColorPicker::ReadScreenPixel(Point(1, 0)), 0xFFA0B0C0u);
    // Column 2 is the first one past the edge and -1 the last one before it; both give opaque
    // black instead of a neighbouring pixel.
    EXPECT_EQ(ColorPicker::ReadScreenPixel(Point(2, 0)), 0xFF000000u);
    EXPECT_EQ(ColorPicker::ReadScreenPixel(Point(-1, 0)), 0xFF000000u);
    Win::SetScriptedScreen(0, 0, {});
}

}  // namespace
