#pragma once

#include <optional>

#include "QxBase/Util/String.h"
#include "flex/ButtonInteraction.h"
#include "flex/Color.h"
#include "flex/FlexEnums.h"
#include "flex/FlexValues.h"
#include "flex/Image.h"
#include "flex/PrimitiveButton.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"
#include "flex/Typeface.h"

namespace Brisvel {

struct ButtonInteractionValueType {
    using ValueType = ButtonInteraction;
    static std::string TypeName() { return ButtonInteractionPropertyType::kTypeName; }
};

// The flex button's own properties. The names are design vocabulary, spelt as layouts and style
// sheets write them: "TextTruncation" has no blank, "Text Position" has one.
namespace ButtonProperties {

using Mode = Primitive::Button::Mode;
using State = Primitive::Button::State;

namespace detail {

// By mode, then state (Active, Inactive).
inline constexpr const char* kBackgroundColorNames[4][2] = {
    {"Normal Active Background Color", "Normal Inactive Background Color"},
    {"Hover Active Background Color", "Hover Inactive Background Color"},
    {"Pressed Active Background Color", "Pressed Inactive Background Color"},
    {"HoverPressed Active Background Color", "HoverPressed Inactive Background Color"},
};
inline constexpr const char* kBorderColorNames[4][2] = {
    {"Normal Active Border Color", "Normal Inactive Border Color"},
    {"Hover Active Border Color", "Hover Inactive Border Color"},
    {"Pressed Active Border Color", "Pressed Inactive Border Color"},
    {"HoverPressed Active Border Color", "HoverPressed Inactive Border Color"},
};
inline constexpr const char* kTextColorNames[4][2] = {
    {"Normal Active Text Color", "Normal Inactive Text Color"},
    {"Hover Active Text Color", "Hover Inactive Text Color"},
    {"Pressed Active Text Color", "Pressed Inactive Text Color"},
    {"HoverPressed Active Text Color", "HoverPressed Inactive Text Color"},
};
inline constexpr const char* kImageNames[4][2] = {
    {"Normal Active Image", "Normal Inactive Image"},
    {"Hover Active Image", "Hover Inactive Image"},
    {"Pressed Active Image", "Pressed Inactive Image"},
    {"HoverPressed Active Image", "HoverPressed Inactive Image"},
};

}  // namespace detail

struct CornerRadius : PropertyDefinition<CornerRadius, Float4DimPropertyType> {
    static constexpr const char* kName = "Corner Radius";
    static CornerRadii Default() { return CornerRadii{5.0f}; }
};

struct BorderWidth : PropertyDefinition<BorderWidth, FloatPropertyType> {
    static constexpr const char* kName = "Border Width";
    static float Default() { return 0.0f; }
};

struct TextImageSpacing : PropertyDefinition<TextImageSpacing, FloatPropertyType> {
    static constexpr const char* kName = "Text Image Spacing";
    static float Default() { return 5.0f; }
};

struct TextPosition : PropertyDefinition<TextPosition, PropertyType<Primitive::ButtonTextPosition>> {
    static constexpr const char* kName = "Text Position";
    static Primitive::ButtonTextPosition Default() { return Primitive::ButtonTextPosition::Bottom; }
};

// None: no label text. An empty text is a present value.
struct Text : PropertyDefinition<Text, OptionalProperty<StringPropertyType>> {
    static constexpr const char* kName = "Text";
    static std::optional<String> Default() { return std::nullopt; }
};

// None: the label never shortens its text.
struct TextTruncation : PropertyDefinition<TextTruncation, OptionalProperty<PropertyType<TextTruncationMode>>> {
    static constexpr const char* kName = "TextTruncation";
    static std::optional<TextTruncationMode> Default() { return std::nullopt; }
};

struct Font : PropertyDefinition<Font, TypefacePropertyType> {
    static constexpr const char* kName = "Font";
    static Typeface Default() { return Typeface(); }
};

// None: pressing the button only animates it.
struct Interaction : PropertyDefinition<Interaction, OptionalProperty<ButtonInteractionValueType>> {
    static constexpr const char* kName = "Interaction";
    static std::optional<ButtonInteraction> Default() { return std::nullopt; }
};

struct InteractionTime : PropertyDefinition<InteractionTime, PropertyType<ButtonInteractionTime>> {
    static constexpr const char* kName = "Interaction Time";
    static ButtonInteractionTime Default() { return ButtonInteractionTime::MouseUp; }
};

struct Justification : PropertyDefinition<Justification, PropertyType<JustifyContent>> {
    static constexpr const char* kName = "Justify";
    static JustifyContent Default() { return JustifyContent::Center; }
};

struct Padding : PropertyDefinition<Padding, FloatPropertyType> {
    static constexpr const char* kName = "Padding";
    static float Default() { return 10.0f; }
};

template <Mode M, State S>
struct BackgroundColor : PropertyDefinition<BackgroundColor<M, S>, OptionalProperty<ColorPropertyType>> {
    static constexpr const char* kName = detail::kBackgroundColorNames[M][S];
    static std::optional<Color> Default() { return Color::FromRgb(86, 96, 104); }
};

// None: no border is drawn for the mode and state.
template <Mode M, State S>
struct BorderColor : PropertyDefinition<BorderColor<M, S>, OptionalProperty<ColorPropertyType>> {
    static constexpr const char* kName = detail::kBorderColorNames[M][S];
    static std::optional<Color> Default() { return std::nullopt; }
};

template <Mode M, State S>
struct TextColor : PropertyDefinition<TextColor<M, S>, OptionalProperty<ColorPropertyType>> {
    static constexpr const char* kName = detail::kTextColorNames[M][S];
    static std::optional<Color> Default() { return Color::FromRgb(235, 235, 235); }
};

template <Mode M, State S>
struct Image : PropertyDefinition<Image<M, S>, OptionalProperty<ImagePropertyType>> {
    static constexpr const char* kName = detail::kImageNames[M][S];
    static std::optional<Brisvel::Image> Default() { return std::nullopt; }
};

// In declared order; they enter the holder in reverse, from the (HoverPressed, Active) image to
// "Corner Radius".
using List =
    PropertyList<CornerRadius, BorderWidth, TextImageSpacing, TextPosition, Text, TextTruncation, Font, Interaction,
                 InteractionTime, Justification, Padding, BackgroundColor<Mode::Normal, State::Inactive>,
                 BackgroundColor<Mode::Normal, State::Active>, BackgroundColor<Mode::Hover, State::Inactive>,
                 BackgroundColor<Mode::Hover, State::Active>, BackgroundColor<Mode::Pressed, State::Inactive>,
                 BackgroundColor<Mode::Pressed, State::Active>, BackgroundColor<Mode::HoverPressed, State::Inactive>,
                 BackgroundColor<Mode::HoverPressed, State::Active>, BorderColor<Mode::Normal, State::Inactive>,
                 BorderColor<Mode::Normal, State::Active>, BorderColor<Mode::Hover, State::Inactive>,
                 BorderColor<Mode::Hover, State::Active>, BorderColor<Mode::Pressed, State::Inactive>,
                 BorderColor<Mode::Pressed, State::Active>, BorderColor<Mode::HoverPressed, State::Inactive>,
                 BorderColor<Mode::HoverPressed, State::Active>, TextColor<Mode::Normal, State::Inactive>,
                 TextColor<Mode::Normal, State::Active>, TextColor<Mode::Hover, State::Inactive>,
                 TextColor<Mode::Hover, State::Active>, TextColor<Mode::Pressed, State::Inactive>,
                 TextColor<Mode::Pressed, State::Active>, TextColor<Mode::HoverPressed, State::Inactive>,
                 TextColor<Mode::HoverPressed, State::Active>, Image<Mode::Normal, State::Inactive>,
                 Image<Mode::Normal, State::Active>, Image<Mode::Hover, State::Inactive>,
                 Image<Mode::Hover, State::Active>, Image<Mode::Pressed, State::Inactive>,
                 Image<Mode::Pressed, State::Active>, Image<Mode::HoverPressed, State::Inactive>,
                 Image<Mode::HoverPressed, State::Active>>;

}  // namespace ButtonProperties

}  // namespace Brisvel
