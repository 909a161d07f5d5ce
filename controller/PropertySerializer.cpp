/*
 * Converts property values to text and back through per-type functions looked up by type name. On
 * the way in, a text is either parsed or, in its "$react(" form, bound to a key path; the holder
 * takes the result as a base value, and the change signal is handed back for the caller to let go.
 * On the way out, explicit properties become records of name, type and text. Types, and the
 * key-value root that bindings need, must be registered beforehand, because a failed look-up
 * simply yields nothing.
 */
#include "controller/PropertySerializer.h"

#include <algorithm>

#include <fmt/format.h>

#include "controller/KeyValueCoding.h"

namespace Util {

namespace {

// The lengths of kReactPrefix and kReactSuffix in bytes; they must change together with those
// texts, since the parser cuts by these numbers.
constexpr std::size_t kReactPrefixLength = 7;
constexpr std::size_t kReactSuffixLength = 1;

}  // namespace

PropertySerializer::PropertySerializer()
{
    RegisterType<PropertyHolder::ClassList>(
        PropertyHolder::kClassPropertyName,
        [](const PropertyHolder::ClassList& list) { return PropertyHolder::ClassListText(list); },
        [](const String& text) {
            // Always valid: any text is a (possibly empty) list of blank-separated names.
            return checked_value<PropertyHolder::ClassList>(PropertyHolder::ClassList(text.Simplified()));
        });
}

bool PropertySerializer::AddTypeRegistration(const String& typeName, AdvancedTypeRegistrationInfo info)
{
    // A taken name keeps its first registration. Map nodes do not move, so pointers handed out by
    // FindType survive later registrations.
    return types_.try_emplace(typeName.Bytes(), std::move(info)).second;
}

const PropertySerializer::AdvancedTypeRegistrationInfo* PropertySerializer::FindType(const String& typeName) const
{
    const auto found = types_.find(typeName.Bytes());
    return found != types_.end() ? &found->second : nullptr;
}

const boost::any* PropertySerializer::FindContext(std::type_index type) const
{
    const auto found = contexts_.find(type);
    return found != contexts_.end() ? &found->second : nullptr;
}

std::optional<PropertyDeserializationResult> PropertySerializer::Deserialize(const String& typeName,
                                                                             const String& text) const
{
    const AdvancedTypeRegistrationInfo* info = FindType(typeName);
    if (info == nullptr || !info->deserializer)
        return std::nullopt;
    // Stays empty when the type names no context or none is stored; the deserializer runs all the
    // same and must cope with that.
    boost::any extra;
    if (info->contextType) {
        if (const boost::any* context = FindContext(*info->contextType))
            extra = *context;
    }
    return info->deserializer(text.Bytes(), extra);
}

std::optional<std::string> PropertySerializer::ParseReactExpression(const std::string& text)
{
    // The shortest accepted text is "$react()", 8 bytes, which gives an empty path rather than
    // nothing. The check also keeps the length subtraction below from wrapping.
    if (text.size() < kReactPrefixLength + kReactSuffixLength)
        return std::nullopt;
    if (text.compare(0, kReactPrefixLength, kReactPrefix) != 0 || text.back() != ')')
        return std::nullopt;
    // "$react(a.b)" has 11 bytes, so 11 - 7 - 1 = 3 bytes remain: "a.b". Only the last byte is
    // tested for the closing parenthesis, so "$react(f(x))" gives "f(x)".
    return text.substr(kReactPrefixLength, text.size() - kReactPrefixLength - kReactSuffixLength);
}

boost::any PropertySerializer::ConnectProperty(PropertyHolder& holder, const String& name, const String& typeName,
                                               const String& keyPath) const
{
    const AdvancedTypeRegistrationInfo* info = FindType(typeName);
    if (info == nullptr || !info->binder)
        return {};
    // The root is found only if it was stored as exactly this pointer type; a pointer to a derived
    // class would sit under another identity.
    const boost::any* context = FindContext(std::type_index(typeid(Controller::KeyValueCoding*)));
    if (context == nullptr)
        return {};
    Controller::KeyValueCoding* const* root = boost::any_cast<Controller::KeyValueCoding*>(context);
    if (root == nullptr || *root == nullptr)
        return {};
    const boost::any found = (*root)->ValueForKeyPath(keyPath);
    if (found.empty())
        return {};
    std::unique_ptr<Object> reporter = info->binder(found, holder, name.Bytes());
    if (!reporter)
        return {};
    // A non-null key path, also for "$react()".
    String path = keyPath.IsNull() ? String("") : keyPath;
    // boost::any needs copyable content, hence the shared pointer: copies of the record share one
    // reporter, which lives until the last copy goes.
    return boost::any(
        ScratchSpaceForConnectedValueReporter{std::move(path), std::shared_ptr<Object>(std::move(reporter))});
}

bool PropertySerializer::CanBind(const String& typeName, const boost::any& found) const
{
    const AdvancedTypeRegistrationInfo* info = FindType(typeName);
    return info != nullptr && info->bindTest && info->bindTest(found);
}

DeferredSignalEmit PropertySerializer::DeserializeProperty(PropertyHolder& holder, const String& name,
                                                           const String& typeName, const String& text) const
{
    PropertyHolder::Property* property = holder.FindProperty(name);
    if (property == nullptr)
        return {};
    PropertyHolder::Entry& entry = property->second;
    // Type names must match byte for byte; a text meant for another type is refused before
    // anything is parsed or bound.
    if (!entry.typeName.IsValid() || entry.typeName.value.Bytes() != typeName.Bytes())
        return {};

    int assigned = 0;
    // A text of this form never reaches the type's parser, and a failed binding does not fall back
    // to it.
    if (const std::optional<std::string> keyPath = ParseReactExpression(text.Bytes())) {
        boost::any record = ConnectProperty(holder, name, typeName, String(std::string(*keyPath)));
        if (record.empty())
            return {};
        // The binder has set the value already; the base value takes the same value, so that the
        // property is written with its binding and keeps a value of its own type.
        assigned = holder.AssignPropertyValue(entry, boost::any(entry.value), std::move(record));
    } else {
        std::optional<PropertyDeserializationResult> parsed = Deserialize(typeName, text);
        if (!parsed)
            return {};
        assigned = holder.AssignPropertyValue(entry, std::move(parsed->value), std::move(parsed->connection));
    }
    if (assigned == 0)
        return {};
    // Reached for results 1 and 2 alike. The flag is set before the signal can fire, so handlers
    // already see the property as explicit.
    entry.isExplicit = true;
    // Ignoring the returned object emits at once, as its destructor fires the signal; a caller
    // that wants declaration order has to keep it and sort by the order number.
    return DeferredSignalEmit(&entry.changedSignal, entry.order);
}

std::optional<String> PropertySerializer::SerializeValue(const String& typeName, const boost::any& baseValue,
                                                         const boost::any& connection) const
{
    const AdvancedTypeRegistrationInfo* info = FindType(typeName);
    if (info == nullptr)
        return std::nullopt;
    // Tested before the serializer, so a registered type without one can still write its binding.
    // The path "a.b" gives "$react(a.b)", which ParseReactExpression reads back.
    if (const auto* binding = boost::any_cast<ScratchSpaceForConnectedValueReporter>(&connection))
        return String(fmt::format("{}{}{}", kReactPrefix, binding->keyPath.Bytes(), kReactSuffix));
    if (!info->serializer)
        return std::nullopt;
    std::optional<std::string> text = info->serializer(baseValue, connection);
    if (!text)
        return std::nullopt;
    return String(std::move(*text));
}

bool PropertySerializer::SerializePropertyEntry(const PropertyHolder::Property& property, String& name,
                                                String& typeName, String& value) const
{
    const PropertyHolder::Entry& entry = property.second;
    std::optional<String> text;
    // A property set from a variable is written as that reference, not as the value it resolved
    // to.
    if (entry.sourceText.IsValid())
        text = entry.sourceText.value;
    else if (entry.typeName.IsValid())
        text = SerializeValue(entry.typeName.value, entry.baseValue, entry.connection);
    if (!text)
        return false;
    name = property.first;
    typeName = entry.typeName.value;
    value = text->IsNull() ? String("") : *text;
    // A property that is not explicit has filled the outputs by now and still returns false, so
    // false does not mean they are untouched.
    return entry.isExplicit;
}

bool PropertySerializer::SerializeProperties(const PropertyHolder& holder,
                                             std::vector<SerializedProperty>& records) const
{
    for (const PropertyHolder::Property& property : holder.GetProperties()) {
        if (!property.second.isExplicit)
            continue;
        SerializedProperty record;
        // An explicit property that yields no text is left out without affecting the result.
        if (SerializePropertyEntry(property, record.name, record.typeName, record.value))
            records.push_back(std::move(record));
    }
    // The table's hash order is not fixed, so sorting makes the output repeatable. Records already
    // in the vector are sorted along with the new ones and stay ahead of them when names are
    // equal.
    std::stable_sort(records.begin(), records.end(), [](const SerializedProperty& a, const SerializedProperty& b) {
        return a.name.Bytes() < b.name.Bytes();
    });
    return true;
}

}  // namespace Util
