/*
 * Checks button styling at two depths: what each call leaves in the button's property set, and
 * which pixels appear when the button is painted. The property tests need no window; two of them
 * walk every pair of mode and state. The picture test gives four buttons in a row one look each,
 * puts the row in a window, and samples points chosen to fall on the fill or the border. Images
 * named by path come from the embedded resource archive, so the tests that use one open it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <yoga/Yoga.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "flex/Button.h"
#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/View.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "tests/flex/FlexHostPicture.h"
#include "tests/flex/PrimitiveTestSupport.h"
#include "tests/flex/ViewTestSupport.h"
#include "ui/core/Frame.h"

// The shell's looks for flex buttons: what each composite call writes into a button's property
// set, and one painted button per look.
namespace {

using Brisvel::Button;
using Brisvel::Color;
using Brisvel::FlexEdge;
using Mode = Brisvel::Primitive::Button::Mode;
using State = Brisvel::Primitive::Button::State;
using Rect = Brisvel::View::Rect;

constexpr uint32_t kFrameBackground = 0xFF101418u;
constexpr uint32_t kAccent = 0xFF1BAED8u;
constexpr uint32_t kFrame = 0xFF566068u;
constexpr uint32_t kLightFrame = 0xFF74828Cu;
constexpr uint32_t kGreen = 0xFF30A050u;

// The top byte is ignored and alpha is 1. kAccent, 0xFF1BAED8, gives 27/255, 174/255 and 216/255.
Color ColorOf(uint32_t argb)
{
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return Color{channel(16), channel(8), channel(0), 1.0f};
}

constexpr Mode kModes[] = {Mode::Normal, Mode::Pressed, Mode::Hover, Mode::HoverPressed};
constexpr State kStates[] = {State::Active, State::Inactive};
// Indexed by the enum's own value, so the names must follow the enum's order. kModes above lists
// Pressed before Hover and is no guide to it.
const char* const kModeNames[] = {"Normal", "Hover", "Pressed", "HoverPressed"};
const char* const kStateNames[] = {"Active", "Inactive"};

std::string Pair(Mode mode, State state)
{
    return std::string(kModeNames[mode]) + " " + kStateNames[state];
}

// The result has two layers: value() unwraps the lookup, and the optional left over is the
// property itself, where nullopt means the button has no such colour.
std::optional<Color> ColorProperty(const Button& button, const String& name)
{
    return button.GetPropertyHolder().GetTypedProperty<std::optional<Color>>(name).value();
}

std::optional<Brisvel::Image> ImageProperty(const Button& button, Mode mode, State state)
{
    return button.GetPropertyHolder()
        .GetTypedProperty<std::optional<Brisvel::Image>>(Button::ImageName(mode, state))
        .value();
}

TEST(FlexButtonStyling, TheSingleSettersWriteTheirOwnProperty)
{
    auto button = Button::Create(Rect{});
    button->SetPressedInactiveBackgroundColor(ColorOf(kGreen));
    button->SetHoverActiveBorderColor(ColorOf(kAccent));
    button->SetHoverInactiveTextColor(ColorOf(kFrame));
    const Brisvel::Image image = FlexTestSupport::SolidImage(4, 4, kGreen);
    button->SetHoverPressedActiveImage(image);
    EXPECT_EQ(ColorProperty(*button, "Pressed Inactive Background Color"), ColorOf(kGreen));
    EXPECT_EQ(ColorProperty(*button, "Pressed Active Background Color"), ColorOf(0xFF566068u)) << "the default stays";
    EXPECT_EQ(ColorProperty(*button, "Hover Active Border Color"), ColorOf(kAccent));
    EXPECT_EQ(ColorProperty(*button, "Hover Inactive Text Color"), ColorOf(kFrame));
    EXPECT_TRUE(ImageProperty(*button, Mode::HoverPressed, State::Active).has_value());
    EXPECT_FALSE(ImageProperty(*button, Mode::HoverPressed, State::Inactive).has_value());
    const auto& impl = button->GetPrimitive()->GetImpl();
    // The mode's value alone selects from the inactive half of the table; the active half starts
    // four entries later.
    EXPECT_EQ(impl.backgroundColors[static_cast<size_t>(Mode::Pressed)], ColorOf(kGreen))
        << "pushed into the primitive";
}

TEST(FlexButtonStyling, CompositeLooksSetTheirTables)
{
    auto button = Button::Create(Rect{});
    Button::SetAllBackgroundColors(*button, ColorOf(kGreen));
    for (const Mode mode : kModes)
        for (const State state : kStates)
            EXPECT_EQ(ColorProperty(*button, Button::BackgroundColorName(mode, state)), ColorOf(kGreen))
                << Pair(mode, state);
    // Clearing stores nullopt and does not bring the default colour back. The primitive keeps its
    // own table, so both places are checked.
    Button::ClearAllBackgroundColors(*button);
    for (const Mode mode : kModes)
        for (const State state : kStates) {
            EXPECT_EQ(ColorProperty(*button, Button::BackgroundColorName(mode, state)), std::nullopt)
                << Pair(mode, state);
            EXPECT_EQ(Brisvel::Primitive::Button::GetColorEntry(button->GetPrimitive()->GetImpl().backgroundColors,
                                                                mode, state),
                      std::nullopt)
                << "no mode or state paints a background: " << Pair(mode, state);
        }

    Button::SetAllBorderColors(*button);
    for (const Mode mode : kModes)
        for (const State state : kStates) {
            // Five of the eight borders take the accent: the four active ones and inactive
            // HoverPressed. Inactive Normal, Hover and Pressed have the frame colour.
            const bool accent = state == State::Active || mode == Mode::HoverPressed;
            EXPECT_EQ(ColorProperty(*button, Button::BorderColorName(mode, state)), ColorOf(accent ? kAccent : kFrame))
                << Pair(mode, state);
        }

    // The sizes 4, 5 and 6 act as labels: the nominal width read back tells which image landed in
    // a slot.
    const Brisvel::Image inactive = FlexTestSupport::SolidImage(4, 4, 0xFF000001u);
    const Brisvel::Image hover = FlexTestSupport::SolidImage(5, 5, 0xFF000002u);
    const Brisvel::Image active = FlexTestSupport::SolidImage(6, 6, 0xFF000003u);
    Button::SetStateImages(*button, inactive, hover, active);
    const auto width = [&](Mode mode, State state) { return ImageProperty(*button, mode, state)->nominalWidth; };
    for (const Mode mode : kModes)
        EXPECT_EQ(width(mode, State::Active), 6.0f) << kModeNames[mode];
    EXPECT_EQ(width(Mode::Normal, State::Inactive), 4.0f);
    EXPECT_EQ(width(Mode::Pressed, State::Inactive), 4.0f);
    EXPECT_EQ(width(Mode::Hover, State::Inactive), 5.0f);
    // An inactive button held down under the pointer already shows the active image, while Pressed
    // without hover stays on the inactive one.
    EXPECT_EQ(width(Mode::HoverPressed, State::Inactive), 6.0f);
}

TEST(FlexButtonStyling, TheModeButtonStyleAndImagesForAllStates)
{
    ASSERT_TRUE(Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    auto button = Button::Create(Rect{});
    testing::internal::CaptureStderr();
    // A path with no image behind it is not fatal: a message goes to stderr and the image property
    // stays unset.
    Button::SetImageForAllStates(*button, "UI/png/no such image.png");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no image at"), std::string::npos);
    EXPECT_FALSE(ImageProperty(*button, Mode::Normal, State::Active).has_value());

    Button::ApplyModeButtonStyle(*button, "UI/png/ComboBox/carrot.png");
    EXPECT_EQ(YGNodeStyleGetWidth(button->GetYogaNode()).value, 30.0f);
    EXPECT_EQ(YGNodeStyleGetHeight(button->GetYogaNode()).value, 20.0f);
    for (const Mode mode : kModes)
        for (const State state : kStates) {
            SCOPED_TRACE(Pair(mode, state));
            EXPECT_TRUE(ImageProperty(*button, mode, state).has_value());
            const bool light = mode == Mode::Hover && state == State::Inactive;
            EXPECT_EQ(ColorProperty(*button, Button::BorderColorName(mode, state)),
                      ColorOf(light ? kLightFrame : kFrame));
            // Three looks have no fill: inactive Normal and both Hover ones. The other five,
            // active Normal and both states of Pressed and HoverPressed, use the frame colour.
            const bool empty = (mode == Mode::Normal && state == State::Inactive) || mode == Mode::Hover;
            EXPECT_EQ(ColorProperty(*button, Button::BackgroundColorName(mode, state)),
                      empty ? std::nullopt : std::optional<Color>(ColorOf(kFrame)));
        }
}

// One button per look, painted: the pixel inside each shows its background, or the frame's.
class FlexButtonStylingPicture : public FlexTestSupport::FlexHostPicture {
protected:
    // The cast drops fractions, so a dy of 0.5 samples the view's top row, where the border is.
    uint32_t Pixel(const Brisvel::View& view, float dx, float dy) const
    {
        const UI::Point p = view.GetBackingWindow()->GetFramePosition();
        return Presented(p.x + static_cast<int32_t>(dx), p.y + static_cast<int32_t>(dy)) | 0xFF000000u;
    }
};

TEST_F(FlexButtonStylingPicture, EachLookPaintsItsBackgroundAndBorder)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "the headless presenter writes no image under an X display";
    ASSERT_TRUE(Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    auto row = FlexTestSupport::MakeView<Brisvel::View>(Rect{});
    row->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Row);
    row->GetFlex().SetAlignItems(Brisvel::FlexAlignment::Center);
    row->GetFlex().SetPadding(FlexEdge::All, 10.0f);
    std::vector<std::shared_ptr<Button>> buttons;
    for (int i = 0; i < 4; ++i) {
        auto button = Button::Create(Rect{});
        button->GetFlex().SetWidth(60.0f);
        button->GetFlex().SetHeight(30.0f);
        button->GetFlex().SetMargin(FlexEdge::Left, 8.0f);
        // The default width is 0, which leaves no border to see; 2 gives the samples at the top
        // edge something to hit.
        button->SetProperty("Border Width", 2.0f);
        row->InsertChild(button);
        buttons.push_back(std::move(button));
    }
    // The looks go on after the loop because the mode button style replaces the 60 by 30 size with
    // its own 30 by 20.
    Button::ClearAllBackgroundColors(*buttons[0]);
    Button::SetAllBackgroundColors(*buttons[1], ColorOf(kGreen));
    Button::SetAllBorderColors(*buttons[2]);
    Button::ApplyModeButtonStyle(*buttons[3], "UI/png/ComboBox/carrot.png");

    UI::Native::HostWindowOptions options;
    options.popup = true;
    // The row needs 10 + 3 * 68 + 38 = 252 of the 320 width, and 30 plus twice the padding is
    // exactly the height of 50, so the buttons keep their sizes.
    window_ = Brisvel::Window::Create({0, 0, 320, 50}, canvas_, host_, options);
    window_->GetFrame()->SetBackground(kFrameBackground, true);
    window_->SetRootView(row);
    Present();
    Write("flex_button_looks.png");
    EXPECT_EQ(Pixel(*buttons[0], 6, 15), kFrameBackground) << "no background";
    EXPECT_EQ(Pixel(*buttons[1], 6, 15), kGreen);
    // An x of 30 is the middle of this 60 wide button, and 15 is the middle of the 30 wide mode
    // button, so both border samples stay away from the rounded corners.
    EXPECT_EQ(Pixel(*buttons[2], 30, 0.5f), kFrame) << "the inactive border";
    EXPECT_EQ(Pixel(*buttons[3], 3, 3), kFrameBackground) << "inactive, neither hovered nor pressed";
    EXPECT_EQ(Pixel(*buttons[3], 15, 0.5f), kFrame) << "its frame-coloured border";

    // Pressed, the mode button takes its frame-coloured background.
    const UI::Point at = buttons[3]->GetBackingWindow()->GetFramePosition();
    const auto post = [this](uint32_t message, uint32_t keys, int32_t x, int32_t y) {
        Win::PostMessageW(host_->GetNativeHandle(), message, keys, Win::MAKELPARAM(x, y));
    };
    // The press lands inside the button, then the pointer moves off with the mouse button still
    // down. That leaves the look at pressed without hover, whose fill is the frame colour in
    // either state.
    post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, at.x + 3, at.y + 3);
    post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, 2, 2);
    Present();
    EXPECT_EQ(Pixel(*buttons[3], 3, 3), kFrame) << "pressed";
    // The release comes outside the button, so the press ends without a click before the test
    // does.
    post(Win::WM_LBUTTONUP, 0, 2, 2);
    Present();
}

}  // namespace
