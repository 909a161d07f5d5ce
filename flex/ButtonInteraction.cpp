/*
 * Translates button interactions to and from a short text, a kind prefix followed by a key path,
 * and binds an interaction property to a reporting source. Reading resolves the path against a
 * root object and yields the interaction together with a scratch record of its path; writing needs
 * that record again, since the interaction holds pointers and no path. For a radio the scratch
 * also owns the selector that the interaction points to, so the two have to be kept together. Two
 * type names are registered, one for the plain value and one for the optional value that the
 * button's property stores.
 */
#include "flex/ButtonInteraction.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "controller/AppliedFunctionValueReporter.h"
#include "controller/PropertyBinder.h"
#include "controller/ValueReporter.h"

namespace Brisvel {

namespace {

using Scratch = ButtonInteractionPropertyType::scratch_type;
using Parsed = std::pair<ButtonInteraction, Scratch>;

// The rest of the text after the prefix, when the text starts with it exactly.
std::optional<std::string_view> After(std::string_view text, std::string_view prefix)
{
    // A text shorter than the prefix just compares unequal. A text that is the prefix alone yields
    // an empty rest, which is still a match and differs from no result.
    if (text.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    return text.substr(prefix.size());
}

// Decimal digits only (no sign, no blank), at least one, not above 4294967295.
std::optional<unsigned int> ParseRadioNumber(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is. For
        // "4294967296" the first nine digits give 429496729, the last makes 4294967296, one above
        // the limit, and the text is refused.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<unsigned int>(value);
}

// Copies the characters, because a view into the middle of the text has no terminator of its own.
String PathOf(std::string_view path)
{
    return String(std::string(path));
}

// Writes every interaction the source reports into the optional property that holds it.
struct InteractionSetter {
    // Not owned: the holder has to outlive the binder that carries this setter, as reports are
    // written through the pointer.
    Util::PropertyHolder* holder;
    String name;

    int operator()(const ButtonInteraction& value) const
    {
        // The optional type is spelled out because the property is stored as an optional; the
        // plain type of the value would not match it.
        holder->SetTypedProperty<std::optional<ButtonInteraction>>(name, value);
        return Util::PropertyBinder::kBinderResult;
    }
};

using InteractionBinder =
    Controller::ValueReporter_detail::AppliedFunctionValueReporter<InteractionSetter,
                                                                   Controller::ValueReporter<ButtonInteraction>>;

}  // namespace

// Tries the four prefixes in turn and gives no result for an unknown prefix, a null root or a path
// that does not lead to an object of the needed type. The prefixes are matched with their case and
// the blank after the colon.
std::optional<Parsed> ButtonInteractionPropertyType::Parse(const std::string& text, Controller::KeyValueCoding* root)
{
    if (root == nullptr)
        return std::nullopt;
    const std::string_view whole(text);
    if (const auto path = After(whole, "toggle: ")) {
        auto* const param = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(root, PathOf(*path));
        if (param == nullptr)
            return std::nullopt;
        return Parsed{ButtonInteraction::Toggle{param}, Scratch{PathOf(*path), std::nullopt}};
    }
    if (const auto path = After(whole, "momentary: ")) {
        auto* const param = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(root, PathOf(*path));
        if (param == nullptr)
            return std::nullopt;
        return Parsed{ButtonInteraction::Momentary{param}, Scratch{PathOf(*path), std::nullopt}};
    }
    if (const auto rest = After(whole, "radio: ")) {
        // Splits at the first '@', so a later one belongs to the path. "radio: 3@mode" gives the
        // number 3 and the path "mode".
        const std::size_t at = rest->find('@');
        if (at == std::string_view::npos)
            return std::nullopt;
        const std::optional<unsigned int> number = ParseRadioNumber(rest->substr(0, at));
        if (!number)
            return std::nullopt;
        const String path = PathOf(rest->substr(at + 1));
        auto* const param = Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(root, path);
        if (param == nullptr)
            return std::nullopt;
        auto selector = std::make_shared<Controller::EnumToBool>(param, *number);
        // The interaction takes only the raw pointer, so it must be built before the selector is
        // moved into the scratch below. Once the last owner of the selector goes, the pointer in
        // the interaction dangles.
        ButtonInteraction value = ButtonInteraction::Radio{selector.get()};
        return Parsed{std::move(value), Scratch{path, RadioSource{*number, std::move(selector)}}};
    }
    if (const auto path = After(whole, "push: ")) {
        const boost::any found = root->ValueForKeyPath(PathOf(*path));
        // The cast matches only a value stored as exactly a pointer to std::function<void()>;
        // anything else gives null. The second test catches a stored pointer that is itself null.
        auto* const* command = boost::any_cast<std::function<void()>*>(&found);
        if (command == nullptr || *command == nullptr)
            return std::nullopt;
        return Parsed{ButtonInteraction::PushButton::Indirect(*command), Scratch{PathOf(*path), std::nullopt}};
    }
    return std::nullopt;
}

// Takes the kind from the value and the rest from the source, without checking that the two belong
// together. A radio whose source lacks the number cannot be written and gives no result.
std::optional<std::string> ButtonInteractionPropertyType::Print(const ButtonInteraction& value,
                                                                const scratch_type& source)
{
    const std::string& path = source.keyPath.Bytes();
    switch (value.which()) {
    case 0:
        return "toggle: " + path;
    case 1:
        return "momentary: " + path;
    case 2:
        if (!source.radio)
            return std::nullopt;
        return "radio: " + std::to_string(source.radio->value) + "@" + path;
    default:
        return "push: " + path;
    }
}

std::optional<Util::PropertyDeserializationResult> ButtonInteractionPropertyType::FromText(const std::string& text,
                                                                                           const boost::any& context)
{
    // The context must hold exactly a KeyValueCoding pointer; one stored under a derived type is
    // not recognised. A null pointer inside it passes here and is turned down by Parse.
    Controller::KeyValueCoding* const* root = boost::any_cast<Controller::KeyValueCoding*>(&context);
    if (root == nullptr)
        return std::nullopt;
    std::optional<Parsed> parsed = Parse(text, *root);
    if (!parsed)
        return std::nullopt;
    // The order is swapped against the parsed pair: scratch first, then the value.
    return Util::PropertyDeserializationResult{boost::any(std::move(parsed->second)),
                                               boost::any(std::move(parsed->first))};
}

std::optional<std::string> ButtonInteractionPropertyType::ToText(const boost::any& value,
                                                                 const boost::any& scratchValue)
{
    const ButtonInteraction* held = boost::any_cast<ButtonInteraction>(&value);
    // The property itself keeps the value as an optional one.
    if (held == nullptr) {
        // The first test is for the type, the second for an optional that actually holds
        // something; an empty one has no text form.
        if (const auto* optional = boost::any_cast<std::optional<ButtonInteraction>>(&value); optional && *optional)
            held = &**optional;
    }
    const Scratch* source = boost::any_cast<Scratch>(&scratchValue);
    if (held == nullptr || source == nullptr)
        return std::nullopt;
    return Print(*held, *source);
}

bool ButtonInteractionPropertyType::CanBind(const boost::any& found)
{
    return Util::PropertyBinder::CanBind<ButtonInteraction>(found);
}

// Returns null when the found value is no source of interactions. The returned object writes into
// the named property of the holder.
std::unique_ptr<Object> ButtonInteractionPropertyType::Bind(const boost::any& found, Util::PropertyHolder& holder,
                                                            const std::string& name)
{
    Controller::ValueReporter<ButtonInteraction>* const source =
        Util::PropertyBinder::SourceOf<ButtonInteraction>(found);
    if (source == nullptr)
        return nullptr;
    return std::make_unique<InteractionBinder>(InteractionSetter{&holder, String(std::string(name))}, *source);
}

Util::PropertySerializer::AdvancedTypeRegistrationInfo ButtonInteractionPropertyType::Registration()
{
    return KeyPathTypeRegistration<ButtonInteractionPropertyType>();
}

Util::PropertySerializer::AdvancedTypeRegistrationInfo ButtonInteractionPropertyType::OptionalRegistration()
{
    Util::PropertySerializer::AdvancedTypeRegistrationInfo info = Registration();
    // The holder stores only a value of the entry's own type: without the wrapping a text read
    // for the property would be refused.
    info.deserializer = [](const std::string& text,
                           const boost::any& context) -> std::optional<Util::PropertyDeserializationResult> {
        std::optional<Util::PropertyDeserializationResult> read = FromText(text, context);
        if (!read)
            return std::nullopt;
        // The cast by value cannot throw here, since FromText stores a plain ButtonInteraction.
        // Only the value is rewrapped; the scratch stays, and with it the ownership of a radio's
        // selector.
        read->value = std::optional<ButtonInteraction>(boost::any_cast<ButtonInteraction>(read->value));
        return read;
    };
    return info;
}

// Adds both names, leaving entries that are already there untouched, and tells whether at least
// one was new. A second call returns false.
bool RegisterButtonInteractionType()
{
    PropertyTypeRegistry& registry = GetPropertyTypeRegistry();
    const bool plain =
        registry.try_emplace(ButtonInteractionPropertyType::kTypeName, &ButtonInteractionPropertyType::Registration)
            .second;
    // Kept as a separate statement: joined into one || expression, a successful first insertion
    // would skip this one.
    const bool optional = registry
                              .try_emplace(ButtonInteractionPropertyType::kOptionalTypeName,
                                           &ButtonInteractionPropertyType::OptionalRegistration)
                              .second;
    return plain || optional;
}

}  // namespace Brisvel
