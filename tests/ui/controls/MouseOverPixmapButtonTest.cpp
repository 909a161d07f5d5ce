#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

// From the archive, each 20 x 20.
constexpr const char* kOff = "UI/png/Buttons/MouseOver/Off.png";
constexpr const char* kOffHover = "UI/png/Buttons/MouseOver/Off Hover.png";
constexpr const char* kOn = "UI/png/Buttons/MouseOver/On.png";
constexpr const char* kOnHover = "UI/png/Buttons/MouseOver/On Hover.png";
// Not in the archive.
constexpr const char* kMissing = "UI/png/Buttons/MouseOver/Missing.png";

using State = MouseOverPixmapButton::State;

struct MouseOverButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::BoolParamMemory solo{false};
    std::vector<std::string> undo;
    std::vector<State> states;

    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
    }
    void TearDown() override { Win::ResetInputState(); }

    std::unique_ptr<MouseOverPixmapButton> Make(bool withFaces = true)
    {
        auto button = std::make_unique<MouseOverPixmapButton>(&f.frame, &root, "Solo");
        button->SetBounds(10, 10, 20, 20);
        button->BindParam(&solo);
        if (withFaces) {
            button->SetStringProperty(MouseOverPixmapButton::kNotPressedWithoutImage, kOff);
            button->SetStringProperty(MouseOverPixmapButton::kNotPressedWithImage, kOffHover);
            button->SetStringProperty(MouseOverPixmapButton::kPressedWithoutImage, kOn);
            button->SetStringProperty(MouseOverPixmapButton::kPressedWithImage, kOnHover);
        }
        button->SetStringProperty("UndoPrefix", "Solo");
        button->GetUndoTextSignal().Connect(*button, [this](String& text) { undo.push_back(text.CString()); });
        button->GetStateSignal().Connect(*button, [this](State state) { states.push_back(state); });
        return button;
    }
    void SetMode(MouseOverPixmapButton& button, Button::Mode mode)
    {
        SetButtonModeProperty(button, MouseOverPixmapButton::kButtonMode, mode);
    }
};

String FaceName(const MouseOverPixmapButton& button)
{
    const std::shared_ptr<Image> face = button.GetInternalPixmap()->GetImage();
    return face ? face->GetName() : String("none");
}

TEST_F(MouseOverButtons, TheFaceFollowsHoverEnabledValueInversionAndPressedOption)
{
    struct Case {
        const char* what;
        bool hover;
        bool enabled;
        bool value;
        bool inverted;
        bool usePressed;
        bool pressed;
        const char* expected;
    };
    const Case cases[] = {
        {"off", false, true, false, false, false, false, kOff},
        {"off, hovered", true, true, false, false, false, false, kOffHover},
        {"on", false, true, true, false, false, false, kOn},
        {"on, hovered", true, true, true, false, false, false, kOnHover},
        {"disabled while hovered", true, false, true, false, false, false, kOn},
        {"inverted, true", false, true, true, true, false, false, kOff},
        {"inverted, false, hovered", true, true, false, true, false, false, kOnHover},
        {"pushbutton: pressed", false, true, false, false, true, true, kOn},
        {"pushbutton: released although on", true, true, true, false, true, false, kOffHover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MouseOverPixmapButton> button = Make();
        solo.SetValue(c.value);
        button->SetBoolProperty(MouseOverPixmapButton::kInvertUIState, c.inverted);
        button->SetBoolProperty(MouseOverPixmapButton::kUsePressedState, c.usePressed);
        button->SetPressed(c.pressed);
        if (c.hover)
            button->MouseEnter(Point(1, 1), 0);
        button->SetEnabled(c.enabled);
        EXPECT_EQ(FaceName(*button), String(c.expected));
        EXPECT_EQ(button->IsMouseOver(), c.hover);
    }
}

TEST_F(MouseOverButtons, TheStateSignalReportsEveryInputOfTheFace)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make();
    button->SetBoolProperty(MouseOverPixmapButton::kInvertUIState, true);
    states.clear();
    solo.SetValue(true);
    ASSERT_FALSE(states.empty());
    EXPECT_FALSE(states.back().on) << "the value after the inversion";
    EXPECT_EQ(FaceName(*button), String(kOff));
    button->MouseEnter(Point(1, 1), 0);
    EXPECT_TRUE(states.back().mouseOver);
    button->SetEnabled(false);
    EXPECT_FALSE(states.back().enabled);
    button->SetEnabled(true);
    button->SetPressed(true);
    EXPECT_TRUE(states.back().pressed);
    button->MouseLeave(Point(-1, -1), 0);
    EXPECT_FALSE(states.back().mouseOver);
}

TEST_F(MouseOverButtons, OnlyTheNotPressedWithoutFaceServesAllFourEachWithItsOwnTint)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make(false);
    button->SetBoolProperty(MouseOverPixmapButton::kUseColorOverlays, true);
    const std::pair<const char*, uint32_t> overlays[] = {
        {MouseOverPixmapButton::kNotPressedWithoutOverlay, 0xFF000011u},
        {MouseOverPixmapButton::kNotPressedWithOverlay, 0xFF000022u},
        {MouseOverPixmapButton::kPressedWithoutOverlay, 0xFF000033u},
        {MouseOverPixmapButton::kPressedWithOverlay, 0xFF000044u},
    };
    for (const auto& [property, color] : overlays)
        button->SetCheckedUIntProperty(property, color);
    EXPECT_EQ(FaceName(*button), String("none"));
    button->SetStringProperty(MouseOverPixmapButton::kNotPressedWithoutImage, kOff);
    struct Case {
        bool hover;
        bool on;
        uint32_t tint;
    };
    for (const Case& c : {Case{false, false, 0xFF000011u}, Case{true, false, 0xFF000022u},
                          Case{false, true, 0xFF000033u}, Case{true, true, 0xFF000044u}}) {
        SCOPED_TRACE(c.tint);
        solo.SetValue(c.on);
        c.hover ? button->MouseEnter(Point(1, 1), 0) : button->MouseLeave(Point(-1, -1), 0);
        const std::shared_ptr<Image> face = button->GetCurrentImage();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetName(), String(kOff));
        EXPECT_TRUE(face->IsTinted());
        EXPECT_EQ(face->GetTintColor(), c.tint);
    }

    // Clearing a face's image while the fallback is empty too keeps what the face had.
    button->SetStringProperty(MouseOverPixmapButton::kPressedWithoutImage, kOn);
    button->SetStringProperty(MouseOverPixmapButton::kNotPressedWithoutImage, "");
    button->SetStringProperty(MouseOverPixmapButton::kPressedWithoutImage, "");
    button->MouseLeave(Point(-1, -1), 0);
    solo.SetValue(true);
    EXPECT_EQ(FaceName(*button), String(kOn));
}

TEST_F(MouseOverButtons, TheDisabledAlphaTakesTheLowEightBits)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make();
    struct Case {
        unsigned int value;
        uint8_t expected;
    };
    for (const Case& c : {Case{135, 135}, Case{300, 44}, Case{256, 0}}) {
        SCOPED_TRACE(c.value);
        button->SetUIntProperty(MouseOverPixmapButton::kDisabledAlphaValue, c.value);
        EXPECT_EQ(button->GetSubtreeAlpha(), 255) << "enabled";
        button->SetEnabled(false);
        EXPECT_EQ(button->GetSubtreeAlpha(), c.expected);
        EXPECT_EQ(button->GetInternalPixmap()->GetEffectiveAlpha(), c.expected) << "the face dims with it";
        EXPECT_FALSE(button->GetInternalPixmap()->IsEnabled());
        button->SetEnabled(true);
    }
}

TEST_F(MouseOverButtons, OnlyLatchingModesWriteTheParameterOnAClick)
{
    struct Case {
        Button::Mode mode;
        bool writes;
    };
    const Case cases[] = {
        {Button::MODE_DEFAULT, false},           {Button::MODE_EMITONMOUSEPRESS, false},    {Button::MODE_STICKY, true},
        {Button::MODE_TOGGLEONMOUSEPRESS, true}, {Button::MODE_TOGGLEONMOUSERELEASE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        solo.SetValue(false);
        undo.clear();
        std::unique_ptr<MouseOverPixmapButton> button = Make();
        SetMode(*button, c.mode);
        EXPECT_EQ(button->GetMode(), c.mode);
        button->Click();
        EXPECT_EQ(solo.GetValue(), c.writes);
        EXPECT_EQ(undo, c.writes ? std::vector<std::string>{"Solo: On"} : std::vector<std::string>{});
    }
}

TEST_F(MouseOverButtons, InvertedALatchingButtonShowsOffForTrueYetSaysOn)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make();
    SetMode(*button, Button::MODE_TOGGLEONMOUSEPRESS);
    button->SetBoolProperty(MouseOverPixmapButton::kInvertUIState, true);
    EXPECT_TRUE(button->IsPressed()) << "false shows on";
    // Pressing toggles the pressed state off, which writes true through the inversion.
    button->Click();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(solo.GetValue());
    EXPECT_FALSE(button->GetState().on);
    EXPECT_EQ(FaceName(*button), String(kOff));
    EXPECT_EQ(undo, std::vector<std::string>{"Solo: On"});

    // A change of the option flips the pressed state with the face.
    button->SetBoolProperty(MouseOverPixmapButton::kInvertUIState, false);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(FaceName(*button), String(kOn));
    // And a parameter change moves the pressed state too.
    solo.SetValue(false);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(FaceName(*button), String(kOff));
}

TEST_F(MouseOverButtons, SetOnDrivesPressedStateAndParameter)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make();
    SetMode(*button, Button::MODE_STICKY);
    button->SetOn(true);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(solo.GetValue());
    button->SetBoolProperty(MouseOverPixmapButton::kInvertUIState, true);
    EXPECT_FALSE(button->IsPressed());
    button->SetOn(true);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FALSE(solo.GetValue()) << "on screen is false for the parameter";
    EXPECT_TRUE(undo.empty()) << "no user change";

    // Outside the latching modes the pressed state is the mouse's alone.
    SetMode(*button, Button::MODE_DEFAULT);
    button->SetPressed(false);
    button->SetOn(false);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(solo.GetValue());
}

TEST_F(MouseOverButtons, ButtonModeTextsAreReadWithoutLetterCaseAndOthersAreRefused)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make();
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    EXPECT_FALSE(RegisterButtonModeType(registry)) << "the button registered it";
    struct Case {
        const char* text;
        Button::Mode expected;
    };
    const Case cases[] = {
        {"mode_sticky", Button::MODE_STICKY},        {"MODE_TOGGLEONMOUSEPRESS", Button::MODE_TOGGLEONMOUSEPRESS},
        {"sticky", Button::MODE_TOGGLEONMOUSEPRESS}, {"", Button::MODE_TOGGLEONMOUSEPRESS},
        {"Mode_Default", Button::MODE_DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        registry.DeserializeProperty(*button, MouseOverPixmapButton::kButtonMode, kButtonModeTypeName, c.text).Emit();
        EXPECT_EQ(GetButtonModeProperty(*button, MouseOverPixmapButton::kButtonMode), c.expected);
        EXPECT_EQ(button->GetMode(), c.expected);
    }
    EXPECT_EQ(registry.SerializeValue(kButtonModeTypeName, boost::any(Button::MODE_EMITONMOUSEPRESS), boost::any()),
              String("MODE_EMITONMOUSEPRESS"));
    EXPECT_FALSE(SetButtonModeProperty(*button, "Caption", Button::MODE_STICKY)) << "no such property";
    EXPECT_FALSE(SetButtonModeProperty(*button, "UndoPrefix", Button::MODE_STICKY)) << "of another type";
    EXPECT_EQ(GetButtonModeProperty(*button, "UndoPrefix"), std::nullopt);
}

TEST_F(MouseOverButtons, TheFacesSizeTheirPixmapAndTheButtonWhenAsked)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make(false);
    MouseOverPixmapButton::InternalPixmap* const pixmap = button->GetInternalPixmap();
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->GetName(), String("Solo Internal Pixmap"));
    EXPECT_EQ(pixmap->GetParent(), button.get());
    pixmap->SetBounds(2, 3, 5, 5);
    button->SetStringProperty(MouseOverPixmapButton::kNotPressedWithoutImage, kOff);
    EXPECT_EQ(pixmap->GetBounds(), Rect(2, 21, 3, 22));
    EXPECT_EQ(button->GetBounds(), Rect(10, 29, 10, 29)) << "auto-resize is off";
    button->SetBounds(10, 10, 40, 40);
    button->SetBoolProperty(MouseOverPixmapButton::kAutoResize, true);
    button->SetStringProperty(MouseOverPixmapButton::kNotPressedWithoutImage, kOff);
    EXPECT_EQ(button->GetBounds(), Rect(10, 29, 10, 29));
    button->SetStringProperty(MouseOverPixmapButton::kNotPressedWithoutImage, kMissing);
    EXPECT_EQ(button->GetBounds(), Rect(10, 29, 10, 29)) << "a face that did not load keeps the size";
    EXPECT_EQ(pixmap->GetBounds(), Rect(2, 21, 3, 22));
}

TEST_F(MouseOverButtons, TheFrameDeliversHoverAndClicksThroughTheFace)
{
    std::unique_ptr<MouseOverPixmapButton> button = Make();
    SetMode(*button, Button::MODE_TOGGLEONMOUSEPRESS);
    button->GetInternalPixmap()->SetBounds(0, 0, 20, 20);
    EXPECT_TRUE(button->WantsHoverMoves());
    f.frame.GetInput().SetMouseInside(true);
    f.frame.HandleMouseEvent(Frame::kMouseMove, Point(15, 15), 0, 0, 0);
    EXPECT_TRUE(button->IsMouseOver());
    EXPECT_EQ(FaceName(*button), String(kOffHover));
    EXPECT_TRUE(f.frame.HandleMouseEvent(Frame::kLeftDown, Point(15, 15), Frame::kLeftButton, 0, 0));
    EXPECT_TRUE(solo.GetValue());
    EXPECT_EQ(FaceName(*button), String(kOnHover));
    f.frame.HandleMouseEvent(Frame::kLeftUp, Point(15, 15), 0, 0, 0);
    f.frame.HandleMouseEvent(Frame::kMouseMove, Point(100, 100), 0, 0, 0);
    EXPECT_FALSE(button->IsMouseOver());
    EXPECT_EQ(FaceName(*button), String(kOn));

    // The face is painted by the pixmap, at its own alpha.
    const std::shared_ptr<DIBits> bits = button->GetCurrentImage()->GetBits(1.0f);
    EXPECT_EQ(TestSupport::WindowPixels(*button->GetInternalPixmap()).At(10, 10), bits->pixels[10 * bits->stride + 10]);
}

}  // namespace
}  // namespace UI
