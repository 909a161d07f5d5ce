#pragma once

#include <optional>
#include <string>

#include "QxBase/Util/String.h"
#include "flex/Color.h"
#include "flex/EnumOrFloatController.h"
#include "flex/PrimitiveSlider.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"
#include "flex/SliderText.h"
#include "flex/Typeface.h"

namespace Brisvel {

// Marks the properties that only change how a view looks.
struct DisplayProperty {};

struct HandlePropertyType {
    using ValueType = Primitive::Slider::Handle;
    static std::string TypeName() { return "Brisvel::Slider::Handle"; }
};

struct TrackPropertyType {
    using ValueType = Primitive::Slider::Track;
    static std::string TypeName() { return "Brisvel::Slider::Track"; }
};

// The flex slider's own properties, in declared order.
namespace SliderProperties {

// The gap between the track and the texts under it.
struct TextImageSpacing : PropertyDefinition<TextImageSpacing, FloatPropertyType> {
    static constexpr const char* kName = "Text Image Spacing";
    static float Default() { return 5.0f; }
};

// Divides the wheel's step.
struct Sensitivity : PropertyDefinition<Sensitivity, FloatPropertyType> {
    static constexpr const char* kName = "Sensitivity";
    static float Default() { return 0.4f; }
};

struct Length : PropertyDefinition<Length, FloatPropertyType> {
    static constexpr const char* kName = "Length";
    static float Default() { return 100.0f; }
};

// Radians, counter-clockwise from the positive x axis.
struct Angle : PropertyDefinition<Angle, FloatPropertyType> {
    static constexpr const char* kName = "Angle";
    static float Default() { return 0.0f; }
};

struct Handle : PropertyDefinition<Handle, HandlePropertyType> {
    static constexpr const char* kName = "Handle";
    static Primitive::Slider::Handle Default()
    {
        return Primitive::Slider::DrawnHandle{Color::FromRgb(235, 235, 235), std::nullopt, 16.0f};
    }
};

struct Track : PropertyDefinition<Track, TrackPropertyType> {
    static constexpr const char* kName = "Track";
    static Primitive::Slider::Track Default()
    {
        return Primitive::Slider::DrawnTrack{Color::FromRgb(86, 96, 104), Color::FromRgb(27, 174, 216), 7.0f};
    }
};

struct LabelText : PropertyDefinition<LabelText, StringPropertyType> {
    static constexpr const char* kName = "Label Text";
    static String Default() { return String(""); }
};

struct LabelTextColor : PropertyDefinition<LabelTextColor, ColorPropertyType> {
    static constexpr const char* kName = "Label Text Color";
    static Color Default() { return Color::FromRgb(235, 235, 235); }
};

struct LabelFont : PropertyDefinition<LabelFont, TypefacePropertyType> {
    static constexpr const char* kName = "Label Font";
    static Typeface Default() { return Typeface(); }
};

// None: the readout's decimals are not limited by the integer part's digits.
struct ReadoutPrecision : PropertyDefinition<ReadoutPrecision, OptionalProperty<IntPropertyType>> {
    static constexpr const char* kName = "Readout Precision";
    static std::optional<int> Default() { return std::nullopt; }
};

struct ReadoutDecimalPlaces : PropertyDefinition<ReadoutDecimalPlaces, IntPropertyType> {
    static constexpr const char* kName = "Readout Decimal Places";
    static int Default() { return 2; }
};

// Read whenever the readout text is built; it has no handler.
struct ShowUnits : PropertyDefinition<ShowUnits, BoolPropertyType> {
    static constexpr const char* kName = "Show Units";
    static bool Default() { return true; }
};

// A private float parameter 0..100 of each slider's own unless a layout or code names another.
struct Controller : PropertyDefinition<Controller, EnumOrFloatControllerPropertyType> {
    static constexpr const char* kName = "Controller";
    static constexpr const char* kDefaultText = "range(0,100)";
    static EnumOrFloatController Default() { return static_cast<::Controller::FloatParam*>(nullptr); }
    // The kept value owns the private parameter, so each registration makes a parameter of its own.
    std::pair<boost::any, boost::any> DefaultValue() const override
    {
        Util::PropertyDeserializationResult made = MakeRangeController(String(kDefaultText), 0.0f, 100.0f);
        return {std::move(made.connection), std::move(made.value)};
    }
};

struct DisplayLeadingPlus : PropertyDefinition<DisplayLeadingPlus, BoolPropertyType>, DisplayProperty {
    static constexpr const char* kName = "Display Leading Plus";
    static bool Default() { return false; }
};

struct Scale : PropertyDefinition<Scale, FloatScalePropertyType> {
    static constexpr const char* kName = "Scale";
    static FloatScale Default() { return FloatScale::Linear(); }
};

struct InlineEditDecimalPlaces : PropertyDefinition<InlineEditDecimalPlaces, IntPropertyType> {
    static constexpr const char* kName = "Inline Edit Decimal Places";
    static int Default() { return 2; }
};

// 0 fills from the track's start, 1 from its middle; other values are ignored.
struct FillDirection : PropertyDefinition<FillDirection, IntPropertyType>, DisplayProperty {
    static constexpr const char* kName = "Fill Direction";
    static int Default() { return 0; }
};

using List = PropertyList<TextImageSpacing, Sensitivity, Length, Angle, Handle, Track, LabelText, LabelTextColor,
                          LabelFont, ReadoutPrecision, ReadoutDecimalPlaces, ShowUnits, Controller, DisplayLeadingPlus,
                          Scale, InlineEditDecimalPlaces, FillDirection>;

}  // namespace SliderProperties

}  // namespace Brisvel
