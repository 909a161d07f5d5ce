#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "controller/KeyValueCoding.h"
#include "controller/Trackable.h"
#include "controller/ValueReporter.h"
#include "flex/ButtonInteraction.h"
#include "flex/ButtonProperties.h"
#include "flex/ControlMixins.h"
#include "flex/FlexItemView.h"
#include "flex/PrimitiveButton.h"
#include "flex/UIControlProperties.h"

namespace Brisvel {

// The push-button control of flex layouts: a flex item around one primitive button, which draws
// and takes the input. What it adds is its property set, pushed into the primitive by the change
// handlers, and the interaction: a toggle, momentary, radio or push binding to a parameter or
// command, with the primitive Active while the bound value is on and finished interactions
// reported as one line of text.
class Button : public FlexItemView,
               public UIControl,
               public HasProperties<Button, ButtonProperties::List>,
               public HasUIControlProperties<Button> {
public:
    using ButtonLevel = HasProperties<Button, ButtonProperties::List>;
    using ControlLevel = HasUIControlProperties<Button>;
    using InteractionSource = ButtonInteractionPropertyType::scratch_type;

    // [ui-thread] Made shared, then Setup.
    static std::shared_ptr<Button> Create(const Rect& frame);

    // [ui-thread] The flex-item, button and control properties, then the primitive.
    explicit Button(const Rect& frame);
    ~Button() override;

    // The primitive draws everything.
    void Draw(const Rect& bounds, DrawContext& context) override;
    // [ui-thread] Lays the primitive out by "Justify" and "Padding" and puts it in.
    void Setup() override;

    // [ui-thread] Keyboard focus lands on the primitive, which takes the keys.
    std::shared_ptr<View> GetFirstFocusView(int direction) override;

    // [ui-thread] Rebinds the button; an absent interaction only stops presses from doing anything,
    // and the value binding of the interaction before stays.
    void ApplyInteraction(const std::optional<ButtonInteraction>& interaction, ButtonInteractionTime time);
    // [ui-thread] The primitive's active flag follows the source's value.
    void SyncActiveState(const Controller::ValueReporter<bool>& source);
    // [ui-thread] "name : description", or the name alone; nothing without a name or callback.
    void ReportInteraction(const std::string& description);
    void SetInteractionFinishedWithDesc(InteractionFinishedWithDesc callback) override;
    // [ui-thread] The toggle's or momentary's parameter, a radio's selector; a push has none.
    std::vector<::Controller::KVCObject*> GetControllers() const override;

    // [ui-thread] The text form, as the "Brisvel::ButtonInteraction" type reads and writes it.
    static std::optional<std::pair<ButtonInteraction, InteractionSource>> ParseInteraction(
        const std::string& text, Controller::KeyValueCoding* root);
    static std::optional<std::string> PrintInteraction(const ButtonInteraction& value, const InteractionSource& source);

    // [ui-thread] Code setters of the shell.
    void SetInteraction(const std::optional<ButtonInteraction>& interaction);
    void SetInteractionTime(ButtonInteractionTime time);
    void SetInteractionName(const String& name);

    // [ui-thread] One style property of one mode and state, through the typed setter.
    void SetNormalActiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::Normal, Primitive::Button::Active), value);
    }
    void SetNormalInactiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::Normal, Primitive::Button::Inactive), value);
    }
    void SetPressedActiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::Pressed, Primitive::Button::Active), value);
    }
    void SetPressedInactiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::Pressed, Primitive::Button::Inactive), value);
    }
    void SetHoverActiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::Hover, Primitive::Button::Active), value);
    }
    void SetHoverInactiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::Hover, Primitive::Button::Inactive), value);
    }
    void SetHoverPressedActiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::HoverPressed, Primitive::Button::Active), value);
    }
    void SetHoverPressedInactiveBackgroundColor(const std::optional<Color>& value)
    {
        SetProperty(BackgroundColorName(Primitive::Button::HoverPressed, Primitive::Button::Inactive), value);
    }
    void SetNormalActiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::Normal, Primitive::Button::Active), value);
    }
    void SetNormalInactiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::Normal, Primitive::Button::Inactive), value);
    }
    void SetPressedActiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::Pressed, Primitive::Button::Active), value);
    }
    void SetPressedInactiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::Pressed, Primitive::Button::Inactive), value);
    }
    void SetHoverActiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::Hover, Primitive::Button::Active), value);
    }
    void SetHoverInactiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::Hover, Primitive::Button::Inactive), value);
    }
    void SetHoverPressedActiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::HoverPressed, Primitive::Button::Active), value);
    }
    void SetHoverPressedInactiveImage(const std::optional<Brisvel::Image>& value)
    {
        SetProperty(ImageName(Primitive::Button::HoverPressed, Primitive::Button::Inactive), value);
    }
    void SetNormalActiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::Normal, Primitive::Button::Active), value);
    }
    void SetNormalInactiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::Normal, Primitive::Button::Inactive), value);
    }
    void SetPressedActiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::Pressed, Primitive::Button::Active), value);
    }
    void SetPressedInactiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::Pressed, Primitive::Button::Inactive), value);
    }
    void SetHoverActiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::Hover, Primitive::Button::Active), value);
    }
    void SetHoverInactiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::Hover, Primitive::Button::Inactive), value);
    }
    void SetHoverPressedActiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::HoverPressed, Primitive::Button::Active), value);
    }
    void SetHoverPressedInactiveBorderColor(const std::optional<Color>& value)
    {
        SetProperty(BorderColorName(Primitive::Button::HoverPressed, Primitive::Button::Inactive), value);
    }
    void SetHoverInactiveTextColor(const std::optional<Color>& value)
    {
        SetProperty(TextColorName(Primitive::Button::Hover, Primitive::Button::Inactive), value);
    }

    // [ui-thread] Whole looks for the shell's buttons.
    static void ClearAllBackgroundColors(Button& button);
    static void SetAllBackgroundColors(Button& button, const std::optional<Color>& color);
    static void SetStateImages(Button& button, const Brisvel::Image& inactiveImage,
                               const Brisvel::Image& inactiveHoverImage, const Brisvel::Image& activeImage);
    static void SetAllBorderColors(Button& button);
    // A path that does not load leaves the images as they are and says so on the console.
    static void SetImageForAllStates(Button& button, const String& path);
    static void ApplyModeButtonStyle(Button& button, const String& path);

    // The style property names of a mode and state.
    static String BackgroundColorName(Primitive::Button::Mode mode, Primitive::Button::State state);
    static String BorderColorName(Primitive::Button::Mode mode, Primitive::Button::State state);
    static String TextColorName(Primitive::Button::Mode mode, Primitive::Button::State state);
    static String ImageName(Primitive::Button::Mode mode, Primitive::Button::State state);

    const std::shared_ptr<Primitive::Button>& GetPrimitive() const { return primitive_; }

    // [ui-thread] The change handlers: each reads its property and pushes it into the primitive.
    template <ButtonProperties::Mode M, ButtonProperties::State S>
    void ApplyProperty(const ButtonProperties::BackgroundColor<M, S>&)
    {
        primitive_->SetBackgroundColor(ReadColor(ButtonProperties::BackgroundColor<M, S>::kName), M, S);
    }
    template <ButtonProperties::Mode M, ButtonProperties::State S>
    void ApplyProperty(const ButtonProperties::BorderColor<M, S>&)
    {
        primitive_->SetBorderColor(ReadColor(ButtonProperties::BorderColor<M, S>::kName), M, S);
    }
    template <ButtonProperties::Mode M, ButtonProperties::State S>
    void ApplyProperty(const ButtonProperties::TextColor<M, S>&)
    {
        primitive_->SetTextColor(ReadColor(ButtonProperties::TextColor<M, S>::kName), M, S);
    }
    template <ButtonProperties::Mode M, ButtonProperties::State S>
    void ApplyProperty(const ButtonProperties::Image<M, S>&)
    {
        primitive_->SetImage(ReadImage(ButtonProperties::Image<M, S>::kName), M, S);
    }
    void ApplyProperty(const ButtonProperties::Padding&);
    void ApplyProperty(const ButtonProperties::Justification&);
    void ApplyProperty(const ButtonProperties::Interaction&);
    void ApplyProperty(const ButtonProperties::InteractionTime&);
    void ApplyProperty(const ButtonProperties::Font&);
    void ApplyProperty(const ButtonProperties::TextTruncation&);
    void ApplyProperty(const ButtonProperties::Text&);
    void ApplyProperty(const ButtonProperties::TextPosition&);
    void ApplyProperty(const ButtonProperties::TextImageSpacing&);
    void ApplyProperty(const ButtonProperties::BorderWidth&);
    void ApplyProperty(const ButtonProperties::CornerRadius&);

private:
    std::optional<Color> ReadColor(const char* name) const;
    std::optional<Brisvel::Image> ReadImage(const char* name) const;
    std::optional<ButtonInteraction> CurrentInteraction() const;
    ButtonInteractionTime CurrentInteractionTime() const;
    void Invalidate() const;

    std::shared_ptr<Primitive::Button> primitive_;
    Trackable interactionTracker_;
};

}  // namespace Brisvel
