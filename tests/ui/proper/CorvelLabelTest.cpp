/*
 * Checks how a label picks its colour, alpha and font from its enabled state, its properties and
 * the canvas palette. The fixture prepares fonts and palette before a test makes a label, because
 * a new label already reports the palette's disabled colour. Most tests set properties and read
 * back the resulting state; one looks at painted pixels, and one writes a layout file and loads it
 * through the window factory to check which font property wins. The property type for fonts lives
 * in a registry on the canvas, so labels of one canvas share it.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScratchFolder.h"
#include "tests/support/WindowPixels.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelLabel.h"

namespace UI {
namespace {

// The three colours differ from each other and from the label's default white, so a value read
// back tells which source supplied it.
constexpr uint32_t kDisabledText = 0xFF7A8088u;
constexpr uint32_t kBand1 = 0xFF2E9CD8u;
constexpr uint32_t kTextColor = 0xFFE0C040u;

// A canvas with the default fonts and a palette that has the label's disabled colour and a band
// colour, unless a test takes them away before it makes its labels.
struct CorvelLabels : ::testing::Test {
    Canvas canvas{"UI/Layouts"};
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    Frame frame{&canvas, Point(0, 0), Rect(0, 399, 0, 299)};
    DrawContext dc;
    Window* root = nullptr;

    CorvelLabels()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        canvas.InstallDefaultFonts();
        palette->SetColor(CorvelLabel::kDisabledColorEntry, kDisabledText);
        palette->SetColor("Band1Color", kBand1);
        canvas.SetPalette(palette);
        frame.AttachHost(&dc, &dc);
        root = new Window(&frame, nullptr, "Root");
        frame.SetRootWindow(root);
    }
    // The label is made as a child of the root window and returned as a plain pointer. Palette
    // changes meant to affect its initial colours must come before this call.
    CorvelLabel* Make(const char* text = "Gain") { return new CorvelLabel(&frame, root, "Label", text); }
};

TEST_F(CorvelLabels, ANewLabelIsDisabledInThePalettesDisabledColourAtAlpha120)
{
    // No setter runs before these checks, so they pin the constructor's defaults: the label starts
    // disabled, and the enabled colour (opaque white) and alpha (255) are stored but not shown
    // yet.
    CorvelLabel* label = Make();
    EXPECT_FALSE(label->IsEnabled());
    EXPECT_EQ(label->GetColor(), kDisabledText);
    EXPECT_EQ(label->GetOwnAlpha(), 120);
    EXPECT_EQ(label->GetUIntProperty("Text Color Disabled"), kDisabledText);
    EXPECT_EQ(label->GetUIntProperty("Text Color"), 0xFFFFFFFFu);
    EXPECT_EQ(label->GetUIntProperty("Text Alpha Enabled"), 255u);
    EXPECT_EQ(label->GetDesignerMode(), 4u);
    EXPECT_TRUE(label->IsAutoSize());
}

// The text window draws what the label chose: the state's colour at the state's alpha.
TEST_F(CorvelLabels, TheTextIsDrawnInTheStatesColourAndAlpha)
{
    CorvelLabel* label = Make("WWW");
    // Both states get the same pure red, so the alpha alone accounts for a difference in
    // brightness. At 60 the peak should be about 255 * 60 / 255 = 60, inside the 20 to 80 window
    // checked at the end.
    label->SetUIntProperty("Text Color", 0xFFFF0000u);
    label->SetUIntProperty("Text Color Disabled", 0xFFFF0000u);
    label->SetUIntProperty("Text Alpha Disabled", 60);
    const Rect whole(0, label->GetWidth() - 1, 0, label->GetHeight() - 1);
    label->SetEnabled(true);
    uint32_t enabledRed = 0;
    {
        TestSupport::WindowPixels pixels(*label);
        enabledRed = pixels.Brightest(whole);
        // Without this check a label that drew nothing would pass the loop below, as black has no
        // green or blue either.
        ASSERT_FALSE(pixels.InkBounds(0xFF000000u, whole).IsEmpty());
        for (int32_t y = whole.y1; y <= whole.y2; ++y)
            for (int32_t x = whole.x1; x <= whole.x2; ++x)
                ASSERT_EQ(pixels.Rgb(x, y) & 0x00FFFFu, 0u) << "only red, at " << x << "," << y;
    }
    label->SetEnabled(false);
    TestSupport::WindowPixels pixels(*label);
    EXPECT_GT(enabledRed, 240u);
    EXPECT_LT(pixels.Brightest(whole), 80u) << "a quarter of the alpha";
    EXPECT_GT(pixels.Brightest(whole), 20u);
}

TEST_F(CorvelLabels, WithoutThePaletteEntryTheDisabledColourIsZero)
{
    // The new palette has no entries at all, and the label is made after it is installed. A
    // missing entry and a missing palette both give colour 0.
    palette = std::make_shared<Palette>();
    canvas.SetPalette(palette);
    EXPECT_EQ(Make()->GetUIntProperty("Text Color Disabled"), 0u);
    canvas.SetPalette(nullptr);
    EXPECT_EQ(Make()->GetColor(), 0u) << "no palette: nothing reported, the colour is 0";
}

// Each step sets one property (or the enabled flag) and reads back what the label shows.
struct StateStep {
    const char* what;
    const char* property;  // null: switch the enabled flag to `enable`
    unsigned int value;
    // Used just by rows whose property is null; in the other rows it notes the state the label is
    // already in and has no effect.
    bool enable;
    uint32_t shownColor;
    uint8_t shownAlpha;
};

TEST_F(CorvelLabels, TheShownColourAndAlphaFollowTheEnabledState)
{
    // The rows build on each other and run on one label, so their order matters. The green and the
    // alpha 90 set while the label is disabled stay hidden until the last row enables it and shows
    // both. In the 0x1C8 row the low byte 0xC8 (200) is kept.
    const StateStep steps[] = {
        {"enabled: text colour at the enabled alpha", nullptr, 0, true, 0xFFFFFFFFu, 255},
        {"text colour while enabled shows at once", "Text Color", kTextColor, true, kTextColor, 255},
        {"enabled alpha while enabled", "Text Alpha Enabled", 200, true, kTextColor, 200},
        {"disabled again", nullptr, 0, false, kDisabledText, 120},
        {"text colour while disabled stays hidden", "Text Color", 0xFF00FF00u, false, kDisabledText, 120},
        {"enabled alpha while disabled stays hidden", "Text Alpha Enabled", 90, false, kDisabledText, 120},
        {"disabled colour while disabled", "Text Color Disabled", 0xFF404040u, false, 0xFF404040u, 120},
        {"only the low byte of an alpha", "Text Alpha Disabled", 0x1C8, false, 0xFF404040u, 0xC8},
        {"enabled shows what was set meanwhile", nullptr, 0, true, 0xFF00FF00u, 90},
    };
    CorvelLabel* label = Make();
    for (const StateStep& step : steps) {
        if (step.property == nullptr)
            label->SetEnabled(step.enable);
        else
            label->SetUIntProperty(step.property, step.value);
        EXPECT_EQ(label->GetColor(), step.shownColor) << step.what;
        EXPECT_EQ(label->GetOwnAlpha(), step.shownAlpha) << step.what;
    }
}

TEST_F(CorvelLabels, ColorPaletteIdCopiesAKnownPaletteColourIntoTextColor)
{
    struct Case {
        std::optional<const char*> id;  // nothing: the null text
        uint32_t textColor;
    };
    // A known name replaces the text colour set just before; an unknown name, an empty text and a
    // null text leave it alone. The null text is a separate case because String() and String("")
    // are different values.
    const Case cases[] = {
        {"Band1Color", kBand1},
        {"NoSuchColor", kTextColor},
        {"", kTextColor},
        {std::nullopt, kTextColor},
    };
    for (const Case& c : cases) {
        // Each case starts from a new label, so a colour copied by one row cannot hide a failure
        // in the next.
        CorvelLabel* label = Make();
        label->SetEnabled(true);
        label->SetUIntProperty("Text Color", kTextColor);
        label->SetStringProperty("Color Palette ID", c.id ? String(*c.id) : String());
        EXPECT_EQ(label->GetUIntProperty("Text Color"), c.textColor) << (c.id ? *c.id : "null");
        EXPECT_EQ(label->GetColor(), c.textColor) << "the enabled label shows it at once";
        delete label;
    }
}

TEST_F(CorvelLabels, TextFontResizesALabelThatSizesItselfToItsText)
{
    // Both fonts are applied to the same text, so the growth in width comes from the font alone.
    // The height equals the font's own height, which means the text is laid out as one line.
    CorvelLabel* label = Make("Stereo Width");
    label->SetTypedProperty("Text Font", DEFAULTFONT_NORMAL);
    const int32_t normalWidth = label->GetWidth();
    ASSERT_GT(normalWidth, 0);
    label->SetTypedProperty("Text Font", DEFAULTFONT_EVEN_LARGER);
    EXPECT_EQ(label->GetFontId(), static_cast<unsigned int>(DEFAULTFONT_EVEN_LARGER));
    Font* larger = canvas.GetFont(DEFAULTFONT_EVEN_LARGER);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(label->GetHeight(), larger->GetHeight());
    EXPECT_GT(label->GetWidth(), normalWidth);
}

TEST_F(CorvelLabels, TheTextFontTypeIsRegisteredOncePerCanvasByItsNames)
{
    // The registry belongs to the canvas, and making a label is what adds the type: the lookup
    // gives null before the first label. Comparing the pointers shows that the second label keeps
    // the existing entry instead of replacing it.
    Util::PropertySerializer& registry = canvas.GetPropertyTypeRegistry();
    EXPECT_EQ(registry.FindType(CorvelLabel::kTextFontTypeName), nullptr);
    Make();
    const auto* first = registry.FindType(CorvelLabel::kTextFontTypeName);
    ASSERT_NE(first, nullptr);
    Make();
    EXPECT_EQ(registry.FindType(CorvelLabel::kTextFontTypeName), first) << "the second label finds it";
    const std::optional<Util::PropertyDeserializationResult> read =
        registry.Deserialize(CorvelLabel::kTextFontTypeName, "DEFAULTFONT_NORMAL_BOLD");
    ASSERT_TRUE(read.has_value());
    // The cast throws if the stored value is not exactly a DefaultFont, so this also checks the
    // type that the registry produces.
    EXPECT_EQ(boost::any_cast<DefaultFont>(read->value), DEFAULTFONT_NORMAL_BOLD);
    EXPECT_FALSE(registry.Deserialize(CorvelLabel::kTextFontTypeName, "defaultfont_normal").has_value())
        << "value names are exact";
}

TEST_F(CorvelLabels, BoldFontFalseRestoresTheTextFontOnlyWhenBoldWasInEffect)
{
    CorvelLabel* label = Make();
    label->SetTypedProperty("Text Font", DEFAULTFONT_LARGE);
    label->SetBoolProperty("Bold Font", true);
    EXPECT_EQ(label->GetFontId(), static_cast<unsigned int>(DEFAULTFONT_NORMAL_BOLD));
    label->SetBoolProperty("Bold Font", false);
    EXPECT_EQ(label->GetFontId(), static_cast<unsigned int>(DEFAULTFONT_LARGE));

    // Bold is off at this point, so setting it to false again must not bring back the remembered
    // DEFAULTFONT_LARGE over the font id set here.
    label->SetUIntProperty("Font", DEFAULTFONT_HUGE);
    label->SetBoolProperty("Bold Font", false);
    EXPECT_EQ(label->GetFontId(), static_cast<unsigned int>(DEFAULTFONT_HUGE)) << "not bold: nothing changes";
}

// A layout applies an element's properties first and runs their listeners in the label's order
// of registration, whatever the order in the file.
TEST_F(CorvelLabels, InALayoutTextFontWinsOverBoldFontInEitherOrderAndBoldWinsOverFont)
{
    // The name serves as the child's name in the layout and as the trace text, so it must be
    // unique among the cases.
    struct Case {
        const char* name;
        const char* properties;
        DefaultFont font;
    };
    const Case cases[] = {
        {"BoldThenTextFont",
         "<Property Name=\"Bold Font\" Type=\"Bool\" Value=\"true\" />"
         "<Property Name=\"Text Font\" Type=\"Text Font\" Value=\"DEFAULTFONT_SMALL\" />",
         DEFAULTFONT_SMALL},
        {"TextFontThenBold",
         "<Property Name=\"Text Font\" Type=\"Text Font\" Value=\"DEFAULTFONT_LARGER\" />"
         "<Property Name=\"Bold Font\" Type=\"Bool\" Value=\"true\" />",
         DEFAULTFONT_LARGER},
        {"BoldOverFont",
         "<Property Name=\"Bold Font\" Type=\"Bool\" Value=\"true\" />"
         "<Property Name=\"Font\" Type=\"UInt\" Value=\"7\" />",
         DEFAULTFONT_NORMAL_BOLD},
        {"TextFontOverFont",
         "<Property Name=\"Text Font\" Type=\"Text Font\" Value=\"DEFAULTFONT_TINY\" />"
         "<Property Name=\"Font\" Type=\"UInt\" Value=\"7\" />",
         DEFAULTFONT_TINY},
    };
    // All cases go into one layout as sibling labels, so a single load covers them and each is
    // found again by its name.
    std::string layout = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n";
    for (const Case& c : cases)
        layout += std::string("<NewChild Name=\"") + c.name + "\" Type=\"Label\" X=\"0\" Y=\"0\">" +
                  "<Property Name=\"Text\" Type=\"String\" Value=\"Mid\" />" + c.properties + "</NewChild>\n";
    layout += "</QxCanvasLayout-1>\n";

    // The loader can make a "Label" element once the canvas's factory knows that type, so the
    // registration comes before the load.
    RegisterCorvelControlTypes(canvas.GetWindowFactory());
    TestSupport::ScratchFolder folder;
    const std::filesystem::path file = folder.File("UI/Layout/Labels.layout");
    // An output file stream does not create missing folders, so the parent path is made first.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader reads it.
    std::ofstream(file, std::ios::binary) << layout;
    ASSERT_TRUE(LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Labels.layout", &frame,
                                 root->GetDesignInterface()));
    for (const Case& c : cases) {
        // The cast gives null for a missing child and for one of another type, so the assertion
        // below covers both.
        auto* label = dynamic_cast<CorvelLabel*>(root->FindChild(c.name));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->GetFontId(), static_cast<unsigned int>(c.font)) << c.name;
    }
}

}  // namespace
}  // namespace UI
