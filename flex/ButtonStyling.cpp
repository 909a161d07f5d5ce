#include <iostream>

#include "flex/Button.h"
#include "flex/Flex.h"

namespace Brisvel {

namespace {

using Mode = Primitive::Button::Mode;
using State = Primitive::Button::State;

constexpr Mode kModes[] = {Mode::Normal, Mode::Pressed, Mode::Hover, Mode::HoverPressed};
constexpr State kStates[] = {State::Active, State::Inactive};

constexpr Color kAccent = Color::FromRgb(0x1B, 0xAE, 0xD8);
constexpr Color kFrame = Color::FromRgb(0x56, 0x60, 0x68);
constexpr Color kLightFrame = Color::FromRgb(0x74, 0x82, 0x8C);

}  // namespace

String Button::BackgroundColorName(Mode mode, State state)
{
    return String(ButtonProperties::detail::kBackgroundColorNames[mode][state]);
}

String Button::BorderColorName(Mode mode, State state)
{
    return String(ButtonProperties::detail::kBorderColorNames[mode][state]);
}

String Button::TextColorName(Mode mode, State state)
{
    return String(ButtonProperties::detail::kTextColorNames[mode][state]);
}

String Button::ImageName(Mode mode, State state)
{
    return String(ButtonProperties::detail::kImageNames[mode][state]);
}

void Button::ClearAllBackgroundColors(Button& button)
{
    SetAllBackgroundColors(button, std::nullopt);
}

void Button::SetAllBackgroundColors(Button& button, const std::optional<Color>& color)
{
    for (const Mode mode : kModes) {
        for (const State state : kStates)
            button.SetProperty(BackgroundColorName(mode, state), color);
    }
}

void Button::SetStateImages(Button& button, const Brisvel::Image& inactiveImage,
                            const Brisvel::Image& inactiveHoverImage, const Brisvel::Image& activeImage)
{
    for (const Mode mode : kModes) {
        const Brisvel::Image& inactive = mode == Mode::Hover          ? inactiveHoverImage
                                         : mode == Mode::HoverPressed ? activeImage
                                                                      : inactiveImage;
        button.SetProperty(ImageName(mode, State::Active), std::optional<Brisvel::Image>(activeImage));
        button.SetProperty(ImageName(mode, State::Inactive), std::optional<Brisvel::Image>(inactive));
    }
}

void Button::SetAllBorderColors(Button& button)
{
    for (const Mode mode : kModes) {
        button.SetProperty(BorderColorName(mode, State::Active), std::optional<Color>(kAccent));
        button.SetProperty(BorderColorName(mode, State::Inactive),
                           std::optional<Color>(mode == Mode::HoverPressed ? kAccent : kFrame));
    }
}

void Button::SetImageForAllStates(Button& button, const String& path)
{
    std::optional<Brisvel::Image> image;
    try {
        image = LoadImage(path.Bytes());
    } catch (const Brisvel::Image::Exception&) {
        // Callers pass only images the archive holds; a wrong path must not end the editor.
        image.reset();
    }
    if (!image) {
        std::cerr << "flex button " << button.GetIdentifierText().CString() << ": no image at " << path.CString()
                  << "; its images stay as they are\n";
        return;
    }
    for (const Mode mode : kModes) {
        for (const State state : kStates)
            button.SetProperty(ImageName(mode, state), image);
    }
}

void Button::ApplyModeButtonStyle(Button& button, const String& path)
{
    button.GetFlex().SetWidth(30.0f);
    button.GetFlex().SetHeight(20.0f);
    SetImageForAllStates(button, path);
    for (const Mode mode : kModes) {
        for (const State state : kStates) {
            const bool light = mode == Mode::Hover && state == State::Inactive;
            button.SetProperty(BorderColorName(mode, state), std::optional<Color>(light ? kLightFrame : kFrame));
        }
    }
    for (const Mode mode : kModes) {
        for (const State state : kStates) {
            const bool empty = (mode == Mode::Normal && state == State::Inactive) || mode == Mode::Hover;
            button.SetProperty(BackgroundColorName(mode, state),
                               empty ? std::optional<Color>() : std::optional<Color>(kFrame));
        }
    }
}

}  // namespace Brisvel
