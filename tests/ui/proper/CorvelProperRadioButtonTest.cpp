/*
 * Exercises a radio button bound to one value of an enum parameter: its label, its two image faces
 * or drawn circle, and the colours and alpha they take. The buttons share one root window and
 * start on the same parameter, so a test changes the selection by writing that parameter and then
 * reads the label or paints the button. Image faces are compared as recorded draw calls, drawn
 * circles as rendered pixels. The archive is opened once, and palette and fonts are installed
 * before a test makes a button, because expected tints, text colours and label sizes come from
 * them.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelProperRadioButton.h"

namespace UI {
namespace {

// All of these are opaque and differ from one another, so a colour read back tells which setting
// it came from. The first two go into the palette, the others are set by single tests.
constexpr uint32_t kText = 0xFFEBEBEBu;
constexpr uint32_t kOverlay = 0xFF40A0E0u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;

using Radio = CorvelProperRadioButton;

struct CorvelRadio : ::testing::Test {
    // Members are destroyed in reverse order, so the root window goes before the frame and canvas
    // it was built on. Keep this member first.
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    // Starts at 0, so a button made with number 0 is checked from the beginning and one with
    // number 1 or 2 is not.
    Controller::EnumParamMemory band{0u, {"Low", "Mid", "High"}};

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelRadio()
    {
        // A button takes its tint from RadioButtonColor when no overlay argument is given, and its
        // label takes TextColor.
        auto palette = std::make_shared<Palette>();
        palette->SetColor("TextColor", kText);
        palette->SetColor("RadioButtonColor", kOverlay);
        f.canvas.SetPalette(palette);
        f.canvas.InstallDefaultFonts();
        root.SetBounds(0, 0, 400, 300);
    }
    // The returned pointer owns the button although root is its parent, so it is destroyed with
    // the test body, before root and band. The number is the value of band at which the button
    // counts as checked.
    std::unique_ptr<Radio> Make(const char* name, unsigned int number, const char* label = "",
                                std::optional<uint32_t> overlay = std::nullopt)
    {
        return std::make_unique<Radio>(&f.frame, &root, name, String(label), &band, number, overlay);
    }
    // A drawn circle of the size, the button's label left out.
    std::unique_ptr<Radio> Circle(unsigned int number, int32_t width, int32_t height)
    {
        auto button = Make("Circle", number);
        // The style has to come before the bounds: a button sized for its label has a fixed width,
        // and switching to the circle lifts that.
        button->SetTypedProperty(Radio::kButtonStyle, Radio::ProgrammaticCircle);
        button->SetBounds(0, 0, width, height);
        return button;
    }
    // Gives one string for each recorded draw call, in paint order, so an empty result means that
    // the paint recorded nothing.
    static std::vector<std::string> Shapes(Window& window)
    {
        TestSupport::ContentRecordingDrawContext dc;
        window.Paint(dc);
        return dc.shapes;
    }
    // A property for which this is not called stays as the button was made; the hover test uses
    // that to compare a button with and without kColorOn.
    static void SetChecked(Window& window, const char* property, uint32_t color)
    {
        window.SetCheckedUIntProperty(property, checked_value<unsigned int>(color));
    }
};

TEST_F(CorvelRadio, ANewButtonSitsBesideItsLabelAndDimsItWhileAnotherValueIsChosen)
{
    auto low = Make("Low", 0, "Low");
    auto mid = Make("Mid", 1, "Mid");
    Text* const label = mid->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetName(), String("RadioButton Mid Label Text"));
    EXPECT_EQ(label->GetParent(), &root) << "a sibling, owned by the parent";
    EXPECT_EQ(label->GetText(), String("Mid"));
    // The face takes a square of the button's height, then come a gap of 4 and the label. A label
    // 20 wide and 14 high would give 14 + 4 + 20 = 38 by 14.
    EXPECT_EQ(mid->GetWidth(), mid->GetHeight() + 4 + label->GetWidth());
    EXPECT_EQ(mid->GetHeight(), label->GetHeight());
    EXPECT_EQ(label->GetBounds().x1, mid->GetBounds().x1 + mid->GetHeight() + 4);
    // Button and label have equal heights, so the two halves cancel and the label's top comes to
    // -2 + 1 = -1, whatever the font.
    EXPECT_EQ(label->GetBounds().y1, mid->GetHeight() / 2 - 2 - label->GetHeight() / 2 + 1);
    EXPECT_EQ(label->GetColor(), kText);

    struct Case {
        unsigned int value;
        uint8_t low;
        uint8_t mid;
    };
    // Value 2 belongs to neither button, so both labels dim. The last case goes back to 0 to show
    // that a dimmed label recovers its full alpha.
    for (const Case& c : {Case{0, 255, 120}, Case{1, 120, 255}, Case{2, 120, 120}, Case{0, 255, 120}}) {
        SCOPED_TRACE(c.value);
        band.SetValue(c.value);
        EXPECT_EQ(low->GetLabel()->GetOwnAlpha(), c.low);
        EXPECT_EQ(mid->GetLabel()->GetOwnAlpha(), c.mid);
        EXPECT_EQ(mid->IsChecked(), c.value == 1);
    }

    // A button bound later (a layout's key path) follows that parameter just the same.
    Controller::EnumParamMemory other{2u, {"A", "B", "C"}};
    // Mid was already dimmed, as band ended on 0, and stays dimmed because the new parameter holds
    // 2. Setting the new one to 1, Mid's own number, is what shows that the button now listens to
    // it.
    mid->BindParam(&other);
    EXPECT_EQ(mid->GetLabel()->GetOwnAlpha(), 120);
    other.SetValue(1);
    EXPECT_EQ(mid->GetLabel()->GetOwnAlpha(), 255);
}

TEST_F(CorvelRadio, TheFacesAreTintedUntilOverlayPixmapDrawsThemAsTheyAre)
{
    // The overlay differs from the palette's RadioButtonColor, so the tints below show that the
    // argument wins.
    auto button = Make("Mid", 1, "Mid", 0xFF102030u);
    ASSERT_NE(button->GetOnImageFace(), nullptr);
    EXPECT_EQ(button->GetOnImageFace()->GetName(), String(Radio::kOnImageFile));
    EXPECT_EQ(button->GetOffImageFace()->GetName(), String(Radio::kOffImageFile));
    EXPECT_GT(button->GetOnImageFace()->GetSize1x().width, 0) << "the archive has the faces";
    EXPECT_GT(button->GetOffImageFace()->GetSize1x().width, 0);
    EXPECT_EQ(button->GetOnImageFace()->GetTintColor(), 0xFF102030u) << "the constructor's overlay";
    EXPECT_EQ(button->GetOffImageFace()->GetTintColor(), 0xFF102030u);

    int rearranged = 0;
    button->GetRearrangeSignal().Connect(root, [&rearranged] { ++rearranged; });
    // Reloading both faces and a palette change could each bring a tint back, so they follow the
    // switch. The four calls together send three rearrange signals.
    button->SetBoolProperty(Radio::kOverlayPixmap, true);
    button->SetStringProperty(Radio::kOnImage, Radio::kOnImageFile);
    button->SetStringProperty(Radio::kOffImage, Radio::kOffImageFile);
    button->OnPaletteChanged();
    EXPECT_EQ(rearranged, 3);
    EXPECT_FALSE(button->GetColorOverlay().has_value());
    EXPECT_FALSE(button->GetOnImageFace()->IsTinted());
    EXPECT_FALSE(button->GetOffImageFace()->IsTinted());
    EXPECT_TRUE(button->GetLabel()->IsVisible());
    // Comparing the whole list also proves that a single image is drawn. The Off face is right
    // here, since band is 0 and the button's number is 1.
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{"image UI/png/CorvelProperRadioButton_Off.png 0,0 a255"});
    band.SetValue(1);
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{"image UI/png/CorvelProperRadioButton_On.png 0,0 a255"});

    // Off again: the label goes, and the palette's colour tints the faces from the next change on.
    button->SetBoolProperty(Radio::kOverlayPixmap, false);
    EXPECT_FALSE(button->GetLabel()->IsVisible());
    // Without this call there would be no new tint to read yet. The colour that arrives is the
    // palette's, not the overlay given to the constructor.
    button->OnPaletteChanged();
    EXPECT_EQ(button->GetOnImageFace()->GetTintColor(), kOverlay);
}

TEST_F(CorvelRadio, TheOverlayAndTheReadoutFontPropertiesReachTheFacesAndTheLabel)
{
    auto button = Make("Mid", 1, "Mid");
    EXPECT_EQ(button->GetUIntProperty(Radio::kColorOverlay), kOverlay) << "the palette's, without an argument";
    EXPECT_EQ(button->GetOnImageFace()->GetTintColor(), kOverlay);
    button->SetUIntProperty(Radio::kColorOverlay, 0xFF336699u);
    EXPECT_EQ(button->GetColorOverlay(), 0xFF336699u);
    EXPECT_EQ(button->GetOnImageFace()->GetTintColor(), 0xFF336699u);
    EXPECT_EQ(button->GetOffImageFace()->GetTintColor(), 0xFF336699u);

    // Measured before the font changes, to have a height to compare the larger font with.
    const int32_t normalHeight = button->GetLabel()->GetHeight();
    button->SetTypedProperty(Radio::kReadoutFont, DEFAULTFONT_HUGE);
    EXPECT_EQ(button->GetLabel()->GetFontId(), static_cast<unsigned int>(DEFAULTFONT_HUGE));
    EXPECT_GT(button->GetLabel()->GetHeight(), normalHeight);
    EXPECT_EQ(button->GetHeight(), button->GetLabel()->GetHeight()) << "the button follows its label";
}

TEST_F(CorvelRadio, WithoutTheFaceOfItsStateAnImageButtonDrawsNothingAtAll)
{
    auto button = Make("Low", 0, "Low");
    (new TestSupport::FilledWindow(&f.frame, button.get(), "Inside", kRed))->SetBounds(0, 0, 4, 4);
    // A default String takes the On face away and leaves the Off face in place.
    button->SetStringProperty(Radio::kOnImage, String());
    EXPECT_EQ(button->GetOnImageFace(), nullptr);
    // The button must be in the state whose face is missing, or the paint below would find the Off
    // face and draw.
    ASSERT_TRUE(button->IsChecked());
    const uint32_t before = button->GetLabel()->GetColor();
    SetChecked(*button, Radio::kColorOn, kGreen);
    // The red child covers part of the button and would be recorded if children were still
    // painted, so an empty list shows that the paint stops before them.
    EXPECT_TRUE(Shapes(*button).empty()) << "neither a face nor the children";
    EXPECT_EQ(button->GetLabel()->GetColor(), before) << "nor the label's colour";

    // Deselecting switches to the Off face, which still exists, so drawing resumes. The face comes
    // first; only the front entry is compared because more may follow it.
    band.SetValue(2);
    const std::vector<std::string> shapes = Shapes(*button);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.front(), "image UI/png/CorvelProperRadioButton_Off.png 0,0 a255");
}

TEST_F(CorvelRadio, ASelectedCircleStrokesItsHaloInsideTheButton)
{
    struct Case {
        int32_t width;
        int expectedRadius;
        // Inclusive pixel bounds in the order left, right, top, bottom.
        Rect ink;
    };
    // Centre (w / 2, h / 2); the one-pixel halo at radius 6 reaches half a pixel beyond it.
    const Case cases[] = {
        {16, 6, Rect(1, 14, 1, 14)},
        {15, 6, Rect(0, 13, 0, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Radio::HaloRadius(c.width, 1), c.expectedRadius);
        // Number 0 matches band's starting value, so the circle is selected and gets its halo.
        auto button = Circle(0, c.width, c.width);
        SetChecked(*button, Radio::kAccentColor, kRed);
        SetChecked(*button, Radio::kColorOn, kGreen);
        button->SetUIntProperty(Radio::kCircleRadius, 2u);
        const TestSupport::WindowPixels pixels(*button);
        // At width 16 the centre is 8, and 8 - 6.5 = 1.5 to 8 + 6.5 = 14.5 touches pixels 1 to 14.
        // At width 15 integer division puts the centre at 7, so 0.5 to 13.5 touches pixels 0 to
        // 13.
        EXPECT_EQ(pixels.InkBounds(0xFF000000u, Rect(0, c.width - 1, 0, c.width - 1)), c.ink);
        EXPECT_EQ(pixels.Rgb(c.width / 2, c.width / 2), kGreen & 0xFFFFFFu) << "the dot in the on colour";
        // Four pixels from the centre lies outside the dot of radius 2 and inside the halo of
        // radius 6, so the background shows.
        EXPECT_EQ(pixels.At(c.width / 2 + 4, c.width / 2) & 0xFFFFFFu, 0u) << "between dot and halo";
    }
}

TEST_F(CorvelRadio, AHoveredOffDotTakesTheHoverColourAndTheLabelOnlyWithColorOn)
{
    struct Case {
        const char* what;
        bool hovered;
        bool colorOn;
        uint32_t dot;
        uint32_t label;
    };
    const Case cases[] = {
        {"resting", false, false, kBlue, kText},
        {"hovered", true, false, kYellow, kText},
        {"resting, label coloured", false, true, kBlue, kBlue},
        {"hovered, label coloured", true, true, kYellow, kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Band stays at 0, so a button with number 2 is off throughout, and its dot takes the off
        // or the hover colour.
        auto button = Circle(2, 16, 16);
        SetChecked(*button, Radio::kColorOff, kBlue);
        SetChecked(*button, RadioButton::kOffHoverColor, kYellow);
        // The green itself is expected nowhere. Having kColorOn set is what lets the label take
        // the colour of the dot.
        if (c.colorOn)
            SetChecked(*button, Radio::kColorOn, kGreen);
        bool heard = false;
        button->GetHoverSignal().Connect(root, [&heard](bool hovered) { heard = hovered; });
        if (c.hovered)
            button->MouseEnter(Point(8, 8), 0);
        EXPECT_EQ(heard, c.hovered);
        const TestSupport::WindowPixels pixels(*button);
        EXPECT_EQ(pixels.Rgb(8, 8), c.dot & 0xFFFFFFu);
        // Row 1 is where the top of a halo would fall in a 16-pixel circle: 8 - 6.5 = 1.5.
        EXPECT_EQ(pixels.Rgb(8, 1), 0u) << "no halo while not selected";
        EXPECT_EQ(button->GetLabel()->GetColor(), c.label);
    }
}

TEST_F(CorvelRadio, DrawLabelOnlyTakesTheLabelsSizeAndDrawsNoFace)
{
    auto button = Make("Mid", 1, "Middle band");
    button->SetBoolProperty(Radio::kDrawLabelOnly, true);
    const Text* label = button->GetLabel();
    // The square for the face and the gap of 4 drop out of the width.
    EXPECT_EQ(button->GetWidth(), label->GetWidth());
    EXPECT_EQ(button->GetHeight(), label->GetHeight());
    // Covers the button both unselected (0) and selected (1), as each state has a face of its own.
    for (unsigned int value : {0u, 1u}) {
        band.SetValue(value);
        EXPECT_TRUE(Shapes(*button).empty()) << value;
    }
    // With the layout's offsets, the label lies over the button.
    button->SetBoolProperty(Radio::kOverrideLabelOffsets, true);
    // The label is a sibling in the parent's coordinates, so it has to be moved along with the
    // button to stay over it.
    button->SetPosition(30, 40);
    EXPECT_EQ(label->GetBounds().TopLeft(), Point(30, 40));
    EXPECT_EQ(label->GetDesignerMode(), 0u);
    button->SetBoolProperty(Radio::kOverrideLabelOffsets, false);
    EXPECT_EQ(label->GetDesignerMode(), 4u);
}

TEST_F(CorvelRadio, LabelOffsetsMoveTheLabelUnlessTheLayoutOverridesThem)
{
    auto button = Make("Mid", 1, "Mid");
    const Text* label = button->GetLabel();
    // Read before the offsets change; the sums below hold only if the offsets leave the height
    // alone.
    const int32_t h = button->GetHeight();
    button->SetIntProperty(Radio::kLabelXOffset, 9);
    button->SetIntProperty(Radio::kLabelYOffset, 3);
    // The offset replaces the default gap of 4 and is not added to it.
    EXPECT_EQ(label->GetBounds().x1, h + 9);
    // With equal heights this comes to 3 + 1 = 4, against -1 with the default offset of -2.
    EXPECT_EQ(label->GetBounds().y1, h / 2 + 3 - label->GetHeight() / 2 + 1);
    EXPECT_EQ(button->GetWidth(), h + 9 + label->GetWidth());

    button->SetBoolProperty(Radio::kOverrideLabelOffsets, true);
    // Once the override is on, new offsets no longer move the label, and the position from 9 and 3
    // remains.
    button->SetIntProperty(Radio::kLabelXOffset, 20);
    button->SetIntProperty(Radio::kLabelYOffset, 10);
    EXPECT_EQ(label->GetBounds().x1, h + 9) << "the gap stays as it was";
    EXPECT_EQ(label->GetBounds().y1, h / 2 + 3 - label->GetHeight() / 2 + 1);
}

TEST_F(CorvelRadio, ADrawnCircleLetsTheLayoutSizeItAgain)
{
    auto button = Make("Mid", 1, "Mid");
    ASSERT_TRUE(button->IsFixedWidth()) << "sized for its label";
    // Choosing the image style keeps the fixed size; only the circle releases it.
    button->SetTypedProperty(Radio::kButtonStyle, Radio::FromImage);
    EXPECT_TRUE(button->IsFixedWidth());
    button->SetTypedProperty(Radio::kButtonStyle, Radio::ProgrammaticCircle);
    EXPECT_FALSE(button->IsFixedWidth());
    EXPECT_FALSE(button->IsFixedHeight());
    button->SetBounds(0, 0, 16, 16);
    // The edges are inclusive, so 16 pixels run from 0 to 15.
    EXPECT_EQ(button->GetBounds(), Rect(0, 15, 0, 15));
}

TEST_F(CorvelRadio, DisabledTheLabelFadesAndEnabledAgainItShowsTheSelection)
{
    auto low = Make("Low", 0, "Low");
    auto mid = Make("Mid", 1, "Mid");
    // Only Low gets a disabled overlay, which leaves Mid to show the fallback.
    low->SetUIntProperty(Radio::kDisabledColorOverlay, 0xFF556677u);
    for (Radio* button : {low.get(), mid.get()})
        button->SetEnabled(false);
    // Both fade to 135 although Low is selected and Mid is not: being disabled outranks the
    // selection.
    EXPECT_EQ(low->GetLabel()->GetOwnAlpha(), 135);
    EXPECT_EQ(mid->GetLabel()->GetOwnAlpha(), 135);
    EXPECT_EQ(low->GetLabel()->GetColor(), 0xFF556677u);
    EXPECT_EQ(low->GetOnImageFace()->GetTintColor(), 0xFF556677u);
    EXPECT_EQ(mid->GetLabel()->GetColor(), kText) << "without a disabled overlay: the text colour";
    for (Radio* button : {low.get(), mid.get()})
        button->SetEnabled(true);
    // Band did not change in the meantime, so enabling has to work out the alpha from the current
    // selection again: 255 for Low, 120 for Mid.
    EXPECT_EQ(low->GetLabel()->GetOwnAlpha(), 255);
    EXPECT_EQ(mid->GetLabel()->GetOwnAlpha(), 120);
    EXPECT_EQ(low->GetLabel()->GetColor(), kText);
}

TEST_F(CorvelRadio, TheButtonStyleTypeReadsItsNamesWithoutRegardToCase)
{
    auto button = Make("Mid", 1);
    const Util::PropertySerializer& types = f.canvas.GetPropertyTypeRegistry();
    ASSERT_NE(types.FindType("Readout Font"), nullptr);
    struct Case {
        const char* text;
        std::optional<Radio::ButtonStyle> style;
    };
    // An unknown name and an empty one give no value at all, instead of falling back to a default
    // style.
    for (const Case& c : {Case{"From Image", Radio::FromImage}, Case{"programmatic CIRCLE", Radio::ProgrammaticCircle},
                          Case{"Square", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const auto read = types.Deserialize("Button Style", c.text);
        ASSERT_EQ(read.has_value(), c.style.has_value());
        if (read) {
            // The cast throws unless the stored type is exactly ButtonStyle, so this checks the
            // type as well as the value.
            EXPECT_EQ(boost::any_cast<Radio::ButtonStyle>(read->value), *c.style);
        }
    }
    // Writing gives the one canonical spelling, whatever case was accepted when reading.
    EXPECT_EQ(types.SerializeValue("Button Style", boost::any(Radio::ProgrammaticCircle), boost::any()),
              String("Programmatic Circle"));
}

}  // namespace
}  // namespace UI
