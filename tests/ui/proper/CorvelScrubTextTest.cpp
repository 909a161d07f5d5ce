/*
 * Tests a draggable number readout with a unit label inside it and a caption beside it. The
 * fixture supplies a palette, two fonts and a frequency parameter, and each test makes a control
 * bound to that parameter. Tests then change properties or the parameter and compare the shown
 * text, colours, alpha and bounds of the control and its two labels. Some properties are set
 * through the type registry, which assigns a value at once but returns the listeners' signal to be
 * emitted separately.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelScrubText.h"

namespace UI {
namespace {

constexpr uint32_t kText = 0xFFD0E0F0u;
constexpr uint32_t kDisabled = 0xFF606060u;
constexpr uint32_t kOther = 0xFF30A050u;

struct ProperScrubText : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window* root = nullptr;
    // The upper limit of two million lets the value 1234567 through unclamped for the abbreviation
    // test.
    Controller::FloatParamMemory frequency{1000.0f, {20.0f, 2000000.0f}, "Hz"};

    ProperScrubText()
    {
        // The canvas's existing palette is changed in place, before any control is made that could
        // look the colours up.
        Palette& palette = *f.canvas.GetPalette();
        palette.SetColor(CorvelScrubText::kTextColorEntry, kText);
        palette.SetColor(CorvelScrubText::kDisabledColorEntry, kDisabled);
        palette.SetColor("OtherReadoutColor", kOther);
        f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
        f.canvas.CreateFont(DEFAULTFONT_SMALL, FontDescription("Arial", 10.0f));
        root = new Window(&f.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 300);
        f.frame.SetRootWindow(root);
    }
    // The caller owns the control although root is its parent, so it is gone before the fixture's
    // frame and parameter are.
    std::unique_ptr<CorvelScrubText> Make()
    {
        auto text = std::make_unique<CorvelScrubText>(&f.frame, root, "Freq");
        text->SetBounds(20, 30, 60, 14);
        text->BindParam(&frequency);
        text->SetStringProperty(CorvelScrubText::kUnits, "Hz");
        return text;
    }
};

TEST_F(ProperScrubText, ThousandsAreCutToThreeDigitsWithAKiloUnit)
{
    auto text = Make();
    text->SetUIntProperty(CorvelScrubText::kNumDecimalPlaces, 1u);
    text->SetBoolProperty(CorvelScrubText::kAbbreviateThousands, true);
    // The plain readout of the same value, for the cases below a thousand.
    ScrubText plain(&f.frame, root, "Plain", &frequency);
    plain.SetDecimalPrecision(1);
    struct Case {
        float value;
        const char* shown;  // null: the base's text
        const char* unit;
    };
    // Values are divided by 1000 from 1000 upwards. Up to two whole digits the result is rounded
    // to three digits: 1.2399 becomes 1.24. From three whole digits on the fraction is dropped:
    // 999.999 stays 999 where rounding would give 1000, and 1234.567 shows four digits, 1234.
    const Case cases[] = {
        {999.9f, nullptr, "Hz"},     {1000.0f, "1.00", "kHz"},  {1234.5f, "1.23", "kHz"},  {1239.9f, "1.24", "kHz"},
        {12345.6f, "12.3", "kHz"},   {20000.0f, "20.0", "kHz"}, {123456.0f, "123", "kHz"}, {999999.0f, "999", "kHz"},
        {1234567.0f, "1234", "kHz"}, {20.0f, nullptr, "Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        frequency.SetValue(c.value);
        const String expected = c.shown != nullptr ? String(c.shown) : plain.GetShownText();
        EXPECT_EQ(text->GetShownText(), expected);
        EXPECT_EQ(text->GetUnitLabel()->GetText(), String(c.unit));
    }

    text->SetBoolProperty(CorvelScrubText::kAbbreviateThousands, false);
    frequency.SetValue(12345.6f);
    EXPECT_EQ(text->GetShownText(), plain.GetShownText()) << "off: the base's text";
    // The literal makes sure that the two readouts do not merely agree on a wrong text.
    EXPECT_EQ(text->GetShownText(), String("12345.6"));
}

TEST_F(ProperScrubText, DisablingTurnsReadoutAndUnitGreyAndAllThreeTranslucent)
{
    auto text = Make();
    text->SetStringProperty(CorvelScrubText::kLabel, "Frequency");
    Text& unit = *text->GetUnitLabel();
    Text& label = *text->GetAutoLabel();
    EXPECT_EQ(text->GetColor(), kText);
    text->SetEnabled(false);
    EXPECT_EQ(text->GetColor(), kDisabled);
    EXPECT_EQ(unit.GetColor(), kDisabled);
    // The casts give the list one element type, which the compiler cannot deduce from two
    // different pointer types.
    for (Window* window : {static_cast<Window*>(text.get()), static_cast<Window*>(&unit), static_cast<Window*>(&label)})
        EXPECT_EQ(window->GetUIntProperty("Alpha"), 120u) << window->GetName().CString();
    // Enabling again must restore colours and alpha, so the disabled look may not overwrite what
    // the control was given.
    text->SetEnabled(true);
    EXPECT_EQ(text->GetColor(), kText);
    EXPECT_EQ(unit.GetColor(), kText);
    for (Window* window : {static_cast<Window*>(text.get()), static_cast<Window*>(&unit), static_cast<Window*>(&label)})
        EXPECT_EQ(window->GetUIntProperty("Alpha"), 255u) << window->GetName().CString();
}

TEST_F(ProperScrubText, TheUnitTakesItsOwnColourUnlessThePalettesIsAskedFor)
{
    struct Case {
        bool paletteForUnits;
        uint32_t unit;
    };
    const Case cases[] = {{true, kOther}, {false, 0xFF102030u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paletteForUnits);
        auto text = Make();
        // The palette entry is named last, after the unit has got its own colour. With the flag on
        // it must replace that colour, with the flag off it must leave it alone, while the readout
        // takes the entry's colour in both cases.
        text->SetBoolProperty(CorvelScrubText::kPaletteColorForUnits, c.paletteForUnits);
        text->SetUIntProperty(CorvelScrubText::kUnitsColor, 0xFF102030u);
        text->SetStringProperty(CorvelScrubText::kFillColorPaletteId, "OtherReadoutColor");
        EXPECT_EQ(text->GetFillColor(), kOther);
        EXPECT_EQ(text->GetColor(), kOther);
        EXPECT_EQ(text->GetUnitLabel()->GetColor(), c.unit);
    }
    auto text = Make();
    text->SetStringProperty(CorvelScrubText::kFillColorPaletteId, "NoSuchColor");
    // An unknown entry gives 0, which is fully transparent black, and not the colour used before.
    EXPECT_EQ(text->GetFillColor(), 0u) << "an entry the palette lacks";
}

TEST_F(ProperScrubText, LeftJustifiedTextIsSizedToNumberGapAndUnitOthersOnlyInHeight)
{
    Font& normal = *f.canvas.GetFont(DEFAULTFONT_NORMAL);
    struct Case {
        const char* justification;
        bool widthFollows;
    };
    const Case cases[] = {{"Left", true}, {"Center", false}, {"Right", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justification);
        auto text = Make();
        text->SetUIntProperty(CorvelScrubText::kNumDecimalPlaces, 0u);
        // The registry turns the text into the property's value, and Emit then runs the listeners,
        // which would otherwise not hear of the change.
        f.canvas.GetPropertyTypeRegistry()
            .DeserializeProperty(*text, CorvelScrubText::kJustification, CorvelScrubText::kJustificationType,
                                 c.justification)
            .Emit();
        // Setting 20 first makes 440 a real change in every pass, since the parameter still holds
        // 440 from the pass before. The resize in between gives a size that only a refit on new
        // text can undo.
        frequency.SetValue(20.0f);
        text->Resize(90, 40);
        frequency.SetValue(440.0f);
        EXPECT_EQ(text->GetHeight(), normal.GetHeight());
        // The fitted width is the unit label, the digits "440" and a gap of 3 pixels. Only left
        // justification uses it; the others keep 90, though their height still drops from 40 to
        // that of the font.
        const int fitted = text->GetUnitLabel()->GetWidth() + normal.GetStringWidth("440", 1.0f) + 3;
        EXPECT_EQ(text->GetWidth(), c.widthFollows ? fitted : 90);
        EXPECT_EQ(text->GetUnitLabel()->GetBounds().x2, text->GetWidth() - 1) << "the unit at the right edge";
    }
}

// A layout assigns every value of an element before it runs any listener: the parameter's binding
// may then write the text while the justification's listener has not run yet.
TEST_F(ProperScrubText, AJustificationAssignedWithTheBindingKeepsTheLayoutsWidth)
{
    auto text = std::make_unique<CorvelScrubText>(&f.frame, root, "Freq");
    // From here to Emit the value is "Right" but its listener has not run. Binding writes the text
    // in that gap, so a fit that relied on the listener would still go by the former justification
    // and could change the width of 90.
    text->SetBounds(20, 30, 90, 14);
    ::DeferredSignalEmit justified = f.canvas.GetPropertyTypeRegistry().DeserializeProperty(
        *text, CorvelScrubText::kJustification, CorvelScrubText::kJustificationType, "Right");
    text->BindParam(&frequency);
    justified.Emit();
    EXPECT_EQ(text->GetWidth(), 90);
}

TEST_F(ProperScrubText, TheCaptionSitsInTheParentAtItsOffsetsAndFollowsTheControl)
{
    auto text = Make();
    // The caption is a sibling of the control, so it does not move with it by itself as the unit
    // label, a child, does. The control has to place it again on every change of position or
    // offset.
    Text& label = *text->GetAutoLabel();
    EXPECT_EQ(label.GetParent(), root);
    EXPECT_EQ(label.GetName(), String("Freq Auto Label"));
    EXPECT_EQ(text->GetUnitLabel()->GetParent(), text.get());
    EXPECT_EQ(text->GetUnitLabel()->GetName(), String("Freq Unit Label"));
    text->SetStringProperty(CorvelScrubText::kLabel, "Frequency");
    text->SetIntProperty(CorvelScrubText::kLabelXOffset, -4);
    text->SetIntProperty(CorvelScrubText::kLabelYOffset, -14);
    EXPECT_EQ(label.GetText(), String("Frequency"));
    // The control stands at 20, 30, so the offsets give 20 - 4 = 16 and 30 - 14 = 16. After the
    // move to 100, 100 they give 96 and 86.
    EXPECT_EQ(label.GetBounds().x1, 16);
    EXPECT_EQ(label.GetBounds().y1, 16);
    text->SetPosition(100, 100);
    EXPECT_EQ(label.GetBounds().x1, 96);
    EXPECT_EQ(label.GetBounds().y1, 86);
    EXPECT_EQ(text->GetDesignerMode(), 0u);
    EXPECT_EQ(label.GetDesignerMode(), 4u);
}

TEST_F(ProperScrubText, TheReadoutFontSetsTheHeightAndTheDragChangesTheValue)
{
    auto text = Make();
    f.canvas.GetPropertyTypeRegistry()
        .DeserializeProperty(*text, CorvelScrubText::kReadoutFont, CorvelScrubText::kDefaultFontType,
                             "DEFAULTFONT_SMALL")
        .Emit();
    EXPECT_EQ(text->fontId, static_cast<int>(DEFAULTFONT_SMALL));
    EXPECT_EQ(text->GetHeight(), f.canvas.GetFont(DEFAULTFONT_SMALL)->GetHeight());

    frequency.SetValue(1000.0f);
    text->Show();
    // Fatal, because the move and release below mean nothing if the press is not taken.
    ASSERT_TRUE(text->OnLeftDown(Point(2, 2), Frame::kLeftButton));
    // y grows downwards, so going from 2 to -98 is a drag of 100 pixels up. Only the direction of
    // the change is checked, not its size.
    text->OnMouseMove(Point(2, -98), Frame::kLeftButton);
    text->OnLeftUp(Point(2, -98), 0);
    EXPECT_GT(frequency.GetValue(), 1000.0f) << "dragging up raises the value";
}

}  // namespace
}  // namespace UI
