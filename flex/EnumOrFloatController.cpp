#include "flex/EnumOrFloatController.h"

#include <utility>

#include <boost/spirit/home/x3.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/PropertyBinder.h"
#include "controller/ValueRange.h"

namespace Brisvel {

namespace {

namespace x3 = boost::spirit::x3;

using Scratch = EnumOrFloatControllerPropertyType::scratch;

Util::PropertyDeserializationResult Found(const std::string& text, EnumOrFloatController controller)
{
    return {boost::any(Scratch{String(std::string(text)), controller, nullptr}), boost::any(controller)};
}

}  // namespace

std::optional<RangeLiteral> EnumOrFloatControllerPropertyType::ParseRangeLiteral(std::string_view text)
{
    // x3::parse, never phrase_parse: layouts that put blanks inside the literal mean a key path.
    auto position = text.begin();
    const auto end = text.end();
    RangeLiteral range;
    const bool matched = x3::parse(position, end, x3::lit("range(")) &&
                         x3::parse(position, end, x3::float_, range.minimum) &&
                         x3::parse(position, end, x3::lit(',')) &&
                         x3::parse(position, end, x3::float_, range.maximum) && x3::parse(position, end, x3::lit(')'));
    if (!matched)
        return std::nullopt;
    return range;
}

std::optional<Util::PropertyDeserializationResult> EnumOrFloatControllerPropertyType::FromText(
    const std::string& text, const boost::any& context)
{
    if (const std::optional<RangeLiteral> range = ParseRangeLiteral(text))
        return MakeRangeController(String(std::string(text)), range->minimum, range->maximum);

    Controller::KeyValueCoding* const* root = boost::any_cast<Controller::KeyValueCoding*>(&context);
    if (root == nullptr || *root == nullptr)
        return std::nullopt;
    const String path{std::string(text)};
    // Both kinds may sit at one path; the float parameter is the one a control edits then.
    if (Controller::FloatParam* const param =
            Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(*root, path))
        return Found(text, EnumOrFloatController(param));
    if (Controller::EnumParam* const param =
            Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(*root, path))
        return Found(text, EnumOrFloatController(param));
    return std::nullopt;
}

std::optional<std::string> EnumOrFloatControllerPropertyType::ToText(const boost::any&, const boost::any& scratchValue)
{
    const Scratch* kept = boost::any_cast<Scratch>(&scratchValue);
    if (kept == nullptr || kept->text.IsNull())
        return std::nullopt;
    return kept->text.Bytes();
}

bool EnumOrFloatControllerPropertyType::IsController(const boost::any& found)
{
    if (Controller::KVCObject* const* object = boost::any_cast<Controller::KVCObject*>(&found)) {
        return *object != nullptr && (dynamic_cast<Controller::FloatParam*>(*object) != nullptr ||
                                      dynamic_cast<Controller::EnumParam*>(*object) != nullptr);
    }
    if (Controller::FloatParam* const* param = boost::any_cast<Controller::FloatParam*>(&found))
        return *param != nullptr;
    if (Controller::EnumParam* const* param = boost::any_cast<Controller::EnumParam*>(&found))
        return *param != nullptr;
    return false;
}

bool EnumOrFloatControllerPropertyType::CanBind(const boost::any& found)
{
    return Util::PropertyBinder::CanBind<EnumOrFloatController>(found);
}

std::unique_ptr<Object> EnumOrFloatControllerPropertyType::Bind(const boost::any& found, Util::PropertyHolder& holder,
                                                                const std::string& name)
{
    return Util::PropertyBinder::Bind<EnumOrFloatController>(found, holder, name);
}

Util::PropertySerializer::AdvancedTypeRegistrationInfo EnumOrFloatControllerPropertyType::Registration()
{
    Util::PropertySerializer::AdvancedTypeRegistrationInfo info =
        KeyPathTypeRegistration<EnumOrFloatControllerPropertyType>();
    info.designAid = Util::PropertySerializer::DesignAidKVCPathInfo{&IsController};
    return info;
}

Util::PropertyDeserializationResult MakeRangeController(const String& text, float minimum, float maximum)
{
    // FloatParamMemory: an in-memory storage holding min, the range as written and min as default.
    std::shared_ptr<Controller::FloatParam> param =
        std::make_shared<Controller::FloatParamMemory>(minimum, value_range<float>(minimum, maximum));
    const EnumOrFloatController controller(param.get());
    return {boost::any(Scratch{text, controller, std::move(param)}), boost::any(controller)};
}

bool RegisterEnumOrFloatControllerType()
{
    return GetPropertyTypeRegistry()
        .try_emplace(EnumOrFloatControllerPropertyType::kTypeName, &EnumOrFloatControllerPropertyType::Registration)
        .second;
}

}  // namespace Brisvel
