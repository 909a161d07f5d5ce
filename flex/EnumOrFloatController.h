#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/any.hpp>
#include <boost/variant.hpp>

#include "QxBase/Util/String.h"
#include "controller/Object.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyDeserializationResult.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "flex/PropertyTypeRegistry.h"

namespace Brisvel {

// The parameter a flex control edits: a float parameter (alternative 0) or an enum parameter
// (alternative 1). Never owning: a parameter found by key path belongs to the key-value tree, and
// the private parameter of a range literal is owned by the property's scratch value.
using EnumOrFloatController = boost::variant<Controller::FloatParam*, Controller::EnumParam*>;

// The two ends of a "range(" min "," max ")" literal, as written (min above max is kept).
struct RangeLiteral {
    float minimum = 0.0f;
    float maximum = 0.0f;
};

// The text form of "EnumOrFloatController" properties: a range literal that makes a private float
// parameter, or the key path of a float or enum parameter in the key-value tree (a float wins).
class EnumOrFloatControllerPropertyType {
public:
    using ValueType = EnumOrFloatController;

    static constexpr const char* kTypeName = "EnumOrFloatController";

    // Kept beside the value: the text it was read from, which is what is written back, and the
    // private parameter of a range literal, which lives exactly as long as some copy of this does.
    struct scratch {
        String text;
        EnumOrFloatController controller;
        std::shared_ptr<Controller::FloatParam> owned;
    };

    static String TypeName() { return String(kTypeName); }

    // The literal must start at the first character; no blank is skipped anywhere, and whatever
    // follows the closing ")" is not looked at. The numbers are those of the Spirit real parser
    // (sign, digits, fraction, exponent, its infinity and NaN words); one it cannot hold as a
    // float fails the literal.
    static std::optional<RangeLiteral> ParseRangeLiteral(std::string_view text);

    // [ui-thread] (text, context holding the Controller::KeyValueCoding* root or nothing) ->
    // (scratch, value); nothing when the text is no range literal and names neither kind of
    // parameter, or when there is no root to look it up in.
    static std::optional<Util::PropertyDeserializationResult> FromText(const std::string& text,
                                                                       const boost::any& context);
    // [ui-thread] The scratch's text; nothing for a value without a scratch (one set by code).
    static std::optional<std::string> ToText(const boost::any& value, const boost::any& scratchValue);

    // [ui-thread] Whether a key-path look-up found a parameter such a property can name: a float or
    // enum parameter pointer, held as itself or as a Controller::KVCObject*.
    static bool IsController(const boost::any& found);

    // [ui-thread] Whether a "$react(" key path found a reporter of controllers, held as itself or
    // as a Controller::KVCObject*.
    static bool CanBind(const boost::any& found);
    // [ui-thread] A reporter that writes every controller the source reports into the named
    // property (when it holds this type) and emits its change signal; null for any other source.
    static std::unique_ptr<Object> Bind(const boost::any& found, Util::PropertyHolder& holder, const std::string& name);

    // The registration record that a serializer keeps under kTypeName.
    static Util::PropertySerializer::AdvancedTypeRegistrationInfo Registration();
};

// [ui-thread] A private float parameter over an in-memory storage, with the range min..max and
// value and default min, as (scratch holding the text and the parameter, value pointing at it).
Util::PropertyDeserializationResult MakeRangeController(const String& text, float minimum, float maximum);

// [ui-thread] Enters the type into the flex type table unless its name is there already.
bool RegisterEnumOrFloatControllerType();

}  // namespace Brisvel
