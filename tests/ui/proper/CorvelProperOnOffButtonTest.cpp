#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperOnOffButton.h"

namespace UI {
namespace {

constexpr uint32_t kOutlineOn = 0xFF40A0E0u;
constexpr uint32_t kOutlineOff = 0xFF505860u;
constexpr uint32_t kFillOn = 0xC0206080u;
constexpr uint32_t kFillOff = 0xFF202428u;
constexpr uint32_t kTextOn = 0xFFFFFFFFu;
constexpr uint32_t kTextOff = 0x80A0A8B0u;

// From the archive, each 20 x 20.
constexpr const char* kOnImage = "UI/png/Buttons/OnOff/On.png";
constexpr const char* kOffImage = "UI/png/Buttons/OnOff/Off.png";

std::shared_ptr<Palette> FullPalette()
{
    auto palette = std::make_shared<Palette>();
    palette->SetColor("ButtonOnOutlineColor", kOutlineOn);
    palette->SetColor("ButtonOffOutlineColor", kOutlineOff);
    palette->SetColor("ButtonOnFillColor", kFillOn);
    palette->SetColor("ButtonOffFillColor", kFillOff);
    palette->SetColor("ButtonOnTextColor", kTextOn);
    palette->SetColor("ButtonOffTextColor", kTextOff);
    return palette;
}

std::string Rgb(uint32_t color, uint8_t alpha)
{
    char text[32];
    std::snprintf(text, sizeof text, " #%08x a%u", static_cast<unsigned>(color), static_cast<unsigned>(alpha));
    return text;
}

struct CorvelOnOff : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::BoolParamMemory bypass{false};

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelOnOff()
    {
        f.canvas.SetPalette(FullPalette());
        f.canvas.InstallDefaultFonts();
        root.SetBounds(0, 0, 400, 300);
    }
    std::unique_ptr<CorvelProperOnOffButton> Make(const String& caption = String(""))
    {
        return std::make_unique<CorvelProperOnOffButton>(&f.frame, &root, "Bypass", caption, &bypass);
    }
    static std::vector<std::string> Shapes(Window& window)
    {
        TestSupport::ContentRecordingDrawContext dc;
        window.Paint(dc);
        return dc.shapes;
    }
};

TEST_F(CorvelOnOff, ANewButtonIs62By16AtItsPlaceWithTheFamilysDefaults)
{
    auto button = Make("Bypass");
    EXPECT_EQ(button->GetWidth(), 62);
    EXPECT_EQ(button->GetHeight(), 16);
    EXPECT_EQ(button->GetCaption(), String("Bypass"));
    EXPECT_EQ(button->GetValueText(), String("Bypass"));
    EXPECT_EQ(button->GetUIntProperty(CorvelProperOnOffButton::kDrawCircleRadius), 5u);
    EXPECT_EQ(button->GetUIntProperty(CorvelProperOnOffButton::kDrawCircleWidth), 10u);
    EXPECT_EQ(button->GetBoolProperty(CorvelProperOnOffButton::kShowOffBitsWhenDisabled), false);
    EXPECT_EQ(GetButtonModeProperty(*button, CorvelProperOnOffButton::kButtonMode), Button::MODE_DEFAULT);
    EXPECT_EQ(button->GetOnColors().fill, kFillOn);
    EXPECT_EQ(button->GetOffColors().caption, kTextOff);

    // The layout's mode reaches the button, by the names the canvas now knows.
    const auto* type = f.canvas.GetPropertyTypeRegistry().FindType("Button Mode");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(SetButtonModeProperty(*button, CorvelProperOnOffButton::kButtonMode, Button::MODE_STICKY));
    EXPECT_EQ(button->GetMode(), Button::MODE_STICKY);

    // Without a parameter it works on a private one and a click flips it.
    CorvelProperOnOffButton plain(&f.frame, &root, "Plain");
    plain.SetPosition(5, 7);
    EXPECT_EQ(plain.GetBounds(), Rect(5, 66, 7, 22));
    EXPECT_TRUE(plain.GetCaption().IsEmpty());
    EXPECT_FALSE(plain.IsOn());
    plain.Click();
    EXPECT_TRUE(plain.IsOn());
}

TEST_F(CorvelOnOff, DisabledItLetsThePalettesAlphaThroughOr90)
{
    struct Case {
        const char* what;
        bool entry;
        uint8_t alpha;
    };
    for (const Case& c : {Case{"no entry", false, 90}, Case{"the palette's", true, 150}}) {
        SCOPED_TRACE(c.what);
        auto palette = FullPalette();
        if (c.entry)
            palette->SetAlpha("OnOffButtonDisabledAlpha", c.alpha);
        f.canvas.SetPalette(palette);
        auto button = Make();
        EXPECT_EQ(button->GetDisabledAlpha(), c.alpha);
        button->SetEnabled(false);
        EXPECT_EQ(button->GetSubtreeAlpha(), c.alpha);
        button->SetEnabled(true);
        EXPECT_EQ(button->GetSubtreeAlpha(), 255);
    }
}

TEST_F(CorvelOnOff, ItPaintsFillOutlineAndCaptionInTheColoursOfTheValue)
{
    auto button = Make();
    const std::string fill = "rect fill 1,60 1,14";
    const std::string frame = "rect frame 0,61 0,15";
    EXPECT_EQ(Shapes(*button), (std::vector<std::string>{fill + Rgb(kFillOff, 255), frame + Rgb(kOutlineOff, 255)}));
    bypass.SetValue(true);
    EXPECT_EQ(Shapes(*button), (std::vector<std::string>{fill + Rgb(kFillOn, 192), frame + Rgb(kOutlineOn, 255)}));

    // Each shape's alpha is its colour's scaled by the window's, to the nearest integer.
    button->SetAlpha(100);
    EXPECT_EQ(Shapes(*button), (std::vector<std::string>{fill + Rgb(kFillOn, 75), frame + Rgb(kOutlineOn, 100)}));
    button->SetAlpha(255);

    button->SetDrawFill(false);
    EXPECT_EQ(Shapes(*button), (std::vector<std::string>{frame + Rgb(kOutlineOn, 255)}));
    button->SetDrawOutline(false);
    EXPECT_TRUE(Shapes(*button).empty());
}

TEST_F(CorvelOnOff, ImagesReplaceTheColoursAndDisabledMayShowTheOffOneWhileOn)
{
    auto withImages = Make();
    withImages->SetStringProperty(PixmapButton::kNormalImage, kOffImage);
    withImages->SetStringProperty(PixmapButton::kPressedImage, kOnImage);
    auto colours = Make();
    for (CorvelProperOnOffButton* button : {withImages.get(), colours.get()}) {
        button->SetBoolProperty(CorvelProperOnOffButton::kShowOffBitsWhenDisabled, true);
        button->SetEnabled(false);
    }
    bypass.SetValue(true);
    const uint8_t alpha = withImages->GetEffectiveAlpha();
    EXPECT_EQ(Shapes(*withImages),
              (std::vector<std::string>{"image " + std::string(kOffImage) + " 0,0 a" + std::to_string(alpha)}));
    // Without images only the colours are left, and they follow the value.
    const std::vector<std::string> shapes = Shapes(*colours);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NE(shapes[0].find("#c0206080"), std::string::npos) << shapes[0];
    EXPECT_NE(shapes[1].find("#ff40a0e0"), std::string::npos) << shapes[1];

    withImages->SetEnabled(true);
    EXPECT_EQ(Shapes(*withImages), (std::vector<std::string>{"image " + std::string(kOnImage) + " 0,0 a255"}));
    // Only the on image: the off state falls back to the colours.
    auto onlyOn = Make();
    onlyOn->SetStringProperty(PixmapButton::kPressedImage, kOnImage);
    bypass.SetValue(false);
    EXPECT_EQ(Shapes(*onlyOn).size(), 2u);
}

TEST_F(CorvelOnOff, CaptionColoursSetInCodeSurviveAPaletteChangeOutlineAndFillDoNot)
{
    auto button = Make();
    button->SetCaptionColors(0xFF112233u, 0xFF445566u);
    auto palette = FullPalette();
    palette->SetColor("ButtonOnOutlineColor", 0xFF010203u);
    palette->SetColor("ButtonOffFillColor", 0xFF040506u);
    palette->SetColor("ButtonOnTextColor", 0xFF070809u);
    f.canvas.SetPalette(palette);
    Window::UpdatePaletteColors(button.get());
    EXPECT_TRUE(button->AreCaptionColorsSetByCode());
    EXPECT_EQ(button->GetOnColors().caption, 0xFF112233u);
    EXPECT_EQ(button->GetOffColors().caption, 0xFF445566u);
    EXPECT_EQ(button->GetOnColors().outline, 0xFF010203u);
    EXPECT_EQ(button->GetOffColors().fill, 0xFF040506u);

    // A button whose caption colours came from the palette follows it.
    auto other = Make();
    EXPECT_EQ(other->GetOnColors().caption, 0xFF070809u);
    f.canvas.SetPalette(std::make_shared<Palette>());
    Window::UpdatePaletteColors(other.get());
    EXPECT_EQ(other->GetOnColors().caption, 0u) << "an entry the palette lacks reads as 0";
    EXPECT_EQ(other->GetDisabledAlpha(), 90);
}

TEST_F(CorvelOnOff, CaptionLinesStepByTheFontHeightPlusTwoAroundTheCentre)
{
    Font* const font = f.canvas.GetFont(0);
    ASSERT_NE(font, nullptr);
    const int32_t step = font->GetHeight() + 2;
    struct Case {
        const char* caption;
        std::vector<int32_t> offsets;
    };
    const Case cases[] = {
        {"Bypass", {0}},
        {"Top\nMiddle\nBottom", {-step, 0, step}},
        {"Up\nDown", {-(step / 2), step - step / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto button = Make(c.caption);
        std::vector<std::string> texts;
        for (const std::string& shape : Shapes(*button)) {
            if (shape.rfind("text", 0) == 0)
                texts.push_back(shape);
        }
        std::vector<String> lines;
        String(c.caption).Split('\n', lines);
        ASSERT_EQ(texts.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Rect rect = Rect(0, 61, 0, 15).Translated(Point(0, c.offsets[i]));
            EXPECT_EQ(texts[i], "text \"" + std::string(lines[i].CString()) + "\" " + rect.ToString().CString() +
                                    " align 11" + Rgb(kTextOff, 128));
        }
    }
}

TEST_F(CorvelOnOff, TheIndicatorIsAPillAtTheLeftEdgeOnlyOnceSwitchedOn)
{
    auto button = Make();
    bypass.SetValue(true);
    const auto pills = [&] {
        std::vector<std::string> found;
        for (const std::string& shape : Shapes(*button)) {
            if (shape.rfind("round", 0) == 0)
                found.push_back(shape);
        }
        return found;
    };
    EXPECT_TRUE(pills().empty());
    button->SetDrawCircle(true);
    EXPECT_EQ(pills(), (std::vector<std::string>{"round fill r5 0,9 1,14" + Rgb(kTextOn, 255)}));
    button->SetUIntProperty(CorvelProperOnOffButton::kDrawCircleWidth, 6u);
    button->SetUIntProperty(CorvelProperOnOffButton::kDrawCircleRadius, 3u);
    bypass.SetValue(false);
    EXPECT_EQ(pills(), (std::vector<std::string>{"round fill r3 0,5 1,14" + Rgb(kTextOff, 128)}));
}

TEST_F(CorvelOnOff, APulseBlinksTheOnLookAgainstTradedFillAndCaption)
{
    auto button = Make("Solo");
    button->SetDrawCircle(true);
    struct Case {
        const char* what;
        bool value;
        int state;
        uint8_t alpha;
        uint32_t fill, outline, caption;
    };
    const Case cases[] = {
        {"no pulse", true, 0, 0, kFillOn, kOutlineOn, kTextOn},
        {"bright half", true, 1, 128, kFillOn, kOutlineOn, kTextOn},
        {"dark half", true, 3, 127, kTextOn, kFillOn, kFillOn},
        {"off never pulses", false, 3, 0, kFillOff, kOutlineOff, kTextOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bypass.SetValue(c.value);
        button->OnPulse(c.state, c.alpha);
        const std::vector<std::string> shapes = Shapes(*button);
        ASSERT_EQ(shapes.size(), 4u);
        EXPECT_NE(shapes[0].find(Rgb(c.fill, static_cast<uint8_t>(((c.fill >> 24) * 255 + 127) / 255))),
                  std::string::npos)
            << shapes[0];
        EXPECT_NE(shapes[1].find(Rgb(c.outline, static_cast<uint8_t>(c.outline >> 24))), std::string::npos)
            << shapes[1];
        EXPECT_NE(shapes[2].find(Rgb(c.caption, static_cast<uint8_t>(c.caption >> 24))), std::string::npos)
            << shapes[2];
        EXPECT_NE(shapes[3].find(Rgb(c.caption, static_cast<uint8_t>(c.caption >> 24))), std::string::npos)
            << "the pill in the caption colour: " << shapes[3];
    }
}

TEST_F(CorvelOnOff, AltClickStillResetsTheParameter)
{
    Controller::BoolParamMemory link{true};
    CorvelProperOnOffButton button(&f.frame, &root, "Link", String(""), &link);
    link.SetValue(false);
    button.GetAltClickedSignal().Emit();
    EXPECT_TRUE(link.GetValue());
}

TEST_F(CorvelOnOff, TheRegistryMakesItAsOnOffButton)
{
    WindowFactory factory;
    RegisterCorvelControlTypes(factory);
    Quendle::DesignInterface* made = factory.CreateWindow("On Off Button", &f.frame, root.GetDesignInterface(), "Link");
    ASSERT_NE(made, nullptr);
    std::unique_ptr<Window> window(made->GetWindow());
    auto* button = dynamic_cast<CorvelProperOnOffButton*>(window.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetParent(), &root);
    EXPECT_TRUE(button->GetCaption().IsEmpty());
    EXPECT_EQ(factory.GetRegisteredTypeName(button->GetDesignInterface()), String("On Off Button"));
}

}  // namespace
}  // namespace UI
