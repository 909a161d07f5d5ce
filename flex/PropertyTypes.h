#pragma once

#include <optional>
#include <string>

#include "QxBase/Util/EnumReflection.h"
#include "flex/Color.h"
#include "flex/DrawContext.h"
#include "flex/EnumPropertyType.h"
#include "flex/FlexValues.h"
#include "flex/Image.h"
#include "flex/Typeface.h"

// The type classes of flex view properties: each names the C++ type a property holds and the type
// name under which the property holder, the style sheet and the serializers know it. A type name
// has a text form only where a registry gives it one (the classic canvas types "Bool" and
// "Float", and the flex type table); the others are set by code.
namespace Brisvel {

struct BoolPropertyType {
    using ValueType = bool;
    static std::string TypeName() { return "Bool"; }
};

struct FloatPropertyType {
    using ValueType = float;
    static std::string TypeName() { return "Float"; }
};

// One radius for all four corners, or four.
struct Float4DimPropertyType {
    using ValueType = CornerRadii;
    static std::string TypeName() { return "Float4Dim"; }
};

struct StringPropertyType {
    using ValueType = String;
    static std::string TypeName() { return "String"; }
};

struct TypefacePropertyType {
    using ValueType = Typeface;
    static std::string TypeName() { return "Brisvel::Font"; }
};

struct ImagePropertyType {
    using ValueType = Image;
    static std::string TypeName() { return "Brisvel::Image"; }
};

struct ColorPropertyType {
    using ValueType = Color;
    static std::string TypeName() { return "Brisvel::Color"; }
};

struct FlexFloatPropertyType {
    using ValueType = FlexFloat;
    static std::string TypeName() { return "Flex Float"; }
};

struct FlexEdgeValuesPropertyType {
    using ValueType = FlexEdgeValues;
    static std::string TypeName() { return "Flex Edge Values"; }
};

// A value of another type class, or none.
template <typename T, typename = void>
struct OptionalProperty {
    using ValueType = std::optional<typename T::ValueType>;
    static std::string TypeName() { return "Optional: " + T::TypeName(); }
};

// A reflected enumeration, known as "Enum: " and the enumeration's name.
template <typename E, typename = void>
struct PropertyType;

template <typename E>
requires ReflectedEnum<E>
struct PropertyType<E, void> {
    using ValueType = E;
    static std::string TypeName() { return EnumPropertyTypeName<E>(); }
};

}  // namespace Brisvel
