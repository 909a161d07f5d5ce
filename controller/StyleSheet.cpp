#include "controller/StyleSheet.h"

#include <string>
#include <vector>

#include <json/json.h>

#include "controller/PropertySerializer.h"

namespace Util {

namespace {

constexpr uint32_t kPrefixLength = 4;
constexpr uint32_t kSuffixLength = 1;

// The text of a member, or the empty text when the object lacks it (or is no object). Numbers and
// booleans give their JSON text; arrays and objects raise the library's type error.
String MemberText(const Json::Value& object, const char* member)
{
    if (!object.isObject() || !object.isMember(member))
        return String("");
    return String(object[member].asString());
}

// An array's items in order, an object's member values in member-name order, nothing otherwise.
std::vector<const Json::Value*> Items(const Json::Value& value)
{
    std::vector<const Json::Value*> items;
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            items.push_back(&value[i]);
    } else if (value.isObject()) {
        for (const std::string& name : value.getMemberNames())
            items.push_back(&value[name]);
    }
    return items;
}

}  // namespace

StyleSheet::~StyleSheet() = default;

bool StyleSheet::AddPropertiesFromJSONString(const String& json, PropertySerializer* serializer)
{
    serializer_ = serializer;
    try {
        Json::Value root;
        Json::Reader reader;
        const std::string& text = json.Bytes();
        if (!reader.parse(text.data(), text.data() + text.size(), root, false))
            return false;
        if (!root.isObject() || !root.isMember("Classes"))
            return false;

        const Json::Value& variables = root["Variables"];
        if (variables.isObject()) {
            for (const std::string& name : variables.getMemberNames())
                SetVariable(String(std::string(name)), String(variables[name].asString()));
        } else if (variables.isArray()) {
            for (Json::ArrayIndex i = 0; i < variables.size(); ++i)
                SetVariable(String::Number(static_cast<uint32_t>(i)), String(variables[i].asString()));
        }

        for (const Json::Value* element : Items(root["Classes"])) {
            const String className = MemberText(*element, "ClassName");
            if (className.IsEmpty())
                return false;
            if (!element->isObject() || !element->isMember("Properties"))
                return false;
            for (const Json::Value* property : Items((*element)["Properties"])) {
                const String name = MemberText(*property, "PropertyName");
                const String type = MemberText(*property, "PropertyType");
                const String value = MemberText(*property, "Value");
                if (name.IsEmpty() || type.IsEmpty() || value.IsEmpty())
                    return false;
                const checked_value<String> resolved = ResolveValue(value);
                if (!resolved.IsValid())
                    return false;
                SetClassProperty(className, name, type, resolved.value);
            }
        }
        return true;
    } catch (const Json::Exception&) {
        // A value of the wrong JSON kind (an array where a text belongs): the text is rejected at
        // that point, like a parse error.
        return false;
    }
}

void StyleSheet::Clear()
{
    classes_.clear();
    variables_.clear();
}

std::optional<PropertyDeserializationResult> StyleSheet::GetProperty(const String& className,
                                                                     const String& propertyName) const
{
    std::optional<PropertyAndType> found = GetPropertyAndType(className, propertyName);
    if (!found)
        return std::nullopt;
    return std::move(found->result);
}

std::optional<StyleSheet::PropertyAndType> StyleSheet::GetPropertyAndType(const String& className,
                                                                          const String& propertyName) const
{
    if (serializer_ == nullptr)
        return std::nullopt;
    const auto found = classes_.find(ClassPropertyKey{className, propertyName});
    if (found == classes_.end())
        return std::nullopt;
    std::optional<PropertyDeserializationResult> converted =
        serializer_->Deserialize(found->second.propertyType, found->second.value);
    if (!converted)
        return std::nullopt;
    return PropertyAndType{std::move(*converted), found->second.propertyType};
}

checked_value<String> StyleSheet::ResolveValue(const String& text, uint32_t depth) const
{
    // An iterative walk: a long chain or a cycle ends at the depth limit without deep recursion.
    String current = text;
    for (;; ++depth) {
        if (depth >= kMaximumDepth)
            return {};
        if (!IsVariableReference(current))
            return checked_value<String>(current);
        const auto found = variables_.find(GetVariableName(current));
        if (found == variables_.end())
            return {};
        current = found->second;
    }
}

bool StyleSheet::IsVariableReference(const String& text)
{
    return text.Length() >= kPrefixLength && text.StartsWith(VariablePrefix) && text.EndsWith(VariableSuffix);
}

String StyleSheet::GetVariableName(const String& text)
{
    // "var(" is four bytes and ")" one, so the name starts at 4 and is five bytes shorter. A
    // text shorter than "var()" has no name; its closing byte would be the opening one.
    if (text.Length() < kPrefixLength + kSuffixLength)
        return String("");
    return String(text.Bytes().substr(kPrefixLength, text.Length() - kPrefixLength - kSuffixLength));
}

void StyleSheet::SetClassProperty(const String& className, const String& propertyName, const String& type,
                                  const String& value)
{
    classes_[ClassPropertyKey{className, propertyName}] = ClassPropertyValue{type, value};
}

void StyleSheet::SetVariable(const String& name, const String& value)
{
    variables_[name] = value;
}

}  // namespace Util
