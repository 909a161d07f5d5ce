#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/styled/PelluxControls.h"

namespace UI {
namespace {

constexpr uint32_t kGrey = 0xC0313A42u;
// From the archive: 20 x 20 and 24 x 24.
constexpr const char* kNormal = "UI/png/Buttons/Pixmap/Normal.png";
constexpr const char* kPressed = "UI/png/Buttons/Pixmap/Pressed.png";

struct PelluxOnOff : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::BoolParamMemory stereoize{false};

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    PelluxOnOff()
    {
        auto palette = std::make_shared<Palette>();
        palette->SetColor("DialogGreyButtons", kGrey);
        f.canvas.SetPalette(palette);
        root.SetBounds(0, 0, 400, 300);
    }
    std::unique_ptr<PelluxOnOffButton> Make(int type, bool overlay)
    {
        return std::make_unique<PelluxOnOffButton>(&f.frame, &root, "Stereoize", &stereoize, type, overlay);
    }
    static std::vector<std::string> Shapes(Window& window)
    {
        TestSupport::ContentRecordingDrawContext dc;
        window.Paint(dc);
        return dc.shapes;
    }
    static std::string Image(const char* path) { return "image " + std::string(path) + " 0,0 a255"; }
};

TEST_F(PelluxOnOff, TheIconTypeChoosesThePictureAndTheSize)
{
    struct Case {
        int type;
        int stored;
        const char* picture;
    };
    const Case cases[] = {
        {PelluxOnOffButton::kNoIcon, 0, nullptr},
        {PelluxOnOffButton::kPowerIcon, 1, PelluxOnOffButton::kPowerImage},
        {PelluxOnOffButton::kSoloIcon, 2, PelluxOnOffButton::kSoloImage},
        {3, 0, nullptr},
        {-1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto button = Make(c.type, false);
        EXPECT_EQ(button->GetIconType(), c.stored);
        EXPECT_EQ(button->GetDesignerMode(), 0u);
        EXPECT_EQ(button->GetBoolProperty(Button::kExecuteOnEnter), true) << "Enter toggles the focused button";
        if (c.picture == nullptr) {
            EXPECT_EQ(button->GetOnBits(), nullptr);
            EXPECT_EQ(button->GetOffBits(), nullptr);
            continue;
        }
        ASSERT_NE(button->GetOnBits(), nullptr);
        ASSERT_NE(button->GetOffBits(), nullptr);
        EXPECT_EQ(button->GetOnBits()->GetName(), String(c.picture));
        EXPECT_EQ(button->GetOffBits()->GetName(), String(c.picture));
        EXPECT_EQ(button->GetOnBits()->GetSize1x(), Size(15, 15));
        EXPECT_EQ(button->GetWidth(), 17);
        EXPECT_EQ(button->GetHeight(), 17);
        button->SetBounds(3, 4, 40, 30);
        EXPECT_EQ(button->GetBounds(), Rect(3, 19, 4, 20)) << "the size stays fixed";
    }
}

TEST_F(PelluxOnOff, APowerButtonShowsItsPictureInBothStatesTintedGreyWithTheOverlay)
{
    for (const bool overlay : {true, false}) {
        SCOPED_TRACE(overlay);
        auto button = Make(PelluxOnOffButton::kPowerIcon, overlay);
        for (const bool value : {false, true}) {
            stereoize.SetValue(value);
            EXPECT_EQ(Shapes(*button), std::vector<std::string>{Image(PelluxOnOffButton::kPowerImage)});
            const std::shared_ptr<UI::Image>& shown = value ? button->GetOnBits() : button->GetOffBits();
            EXPECT_EQ(shown->IsTinted(), overlay);
            if (overlay) {
                EXPECT_EQ(shown->GetTintColor(), kGrey);
            }
        }
        // The layout's switch takes the tint away again.
        button->SetBoolProperty(OnOffButton::kDrawColorOverlay, false);
        Shapes(*button);
        EXPECT_FALSE(button->GetOnBits()->IsTinted());
    }
}

TEST_F(PelluxOnOff, LayoutPicturesSizeTheButtonByTheLastOneAndShowByState)
{
    auto button = Make(PelluxOnOffButton::kNoIcon, false);
    button->SetStringProperty(PelluxOnOffButton::kBitsOff, kPressed);
    button->SetStringProperty(PelluxOnOffButton::kBitsOn, kNormal);
    EXPECT_EQ(button->GetWidth(), 20) << "the last picture set";
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{Image(kPressed)});
    stereoize.SetValue(true);
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{Image(kNormal)});
    EXPECT_FALSE(button->GetOnBits()->IsTinted()) << "their own colours without the overlay";

    // SetInverted swaps which one shows for a value.
    button->SetInverted();
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{Image(kPressed)});
    stereoize.SetValue(false);
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{Image(kNormal)});

    // A file that is missing keeps the size, and its state draws nothing.
    button->SetStringProperty(PelluxOnOffButton::kBitsOn, "UI/png/Missing.png");
    EXPECT_EQ(button->GetWidth(), 20);
    EXPECT_TRUE(Shapes(*button).empty());
}

TEST_F(PelluxOnOff, WithoutTypeAndPicturesItIsAGreyRoundedBlock)
{
    auto button = Make(PelluxOnOffButton::kNoIcon, true);
    button->SetBounds(0, 0, 30, 12);
    for (const bool value : {false, true}) {
        stereoize.SetValue(value);
        EXPECT_EQ(Shapes(*button), std::vector<std::string>{"round fill r2 0,29 0,11 #c0313a42 a192"});
    }
    button->SetAlpha(128);
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{"round fill r2 0,29 0,11 #c0313a42 a96"});
    // The grey of the palette at construction, 0 without the entry.
    f.canvas.SetPalette(std::make_shared<Palette>());
    auto bare = Make(PelluxOnOffButton::kNoIcon, true);
    EXPECT_EQ(bare->GetOnColor(), 0u);
    EXPECT_EQ(bare->GetOffColor(), 0u);
}

TEST_F(PelluxOnOff, ALayoutStillSwitchesTheConstructorsOverlayAndEnterKeyOff)
{
    auto button = Make(PelluxOnOffButton::kPowerIcon, true);
    const Util::PropertySerializer& types = f.canvas.GetPropertyTypeRegistry();
    types.DeserializeProperty(*button, OnOffButton::kDrawColorOverlay, "Bool", "false").Emit();
    types.DeserializeProperty(*button, Button::kExecuteOnEnter, "Bool", "false").Emit();
    EXPECT_EQ(button->GetBoolProperty(OnOffButton::kDrawColorOverlay), false);
    EXPECT_EQ(button->GetBoolProperty(Button::kExecuteOnEnter), false);
    EXPECT_EQ(Shapes(*button), std::vector<std::string>{Image(PelluxOnOffButton::kPowerImage)});
    EXPECT_FALSE(button->GetOffBits()->IsTinted());
}

TEST_F(PelluxOnOff, AClickTogglesTheParameter)
{
    auto button = Make(PelluxOnOffButton::kSoloIcon, true);
    button->Click();
    EXPECT_TRUE(stereoize.GetValue());
    button->Click();
    EXPECT_FALSE(stereoize.GetValue());
}

}  // namespace
}  // namespace UI
