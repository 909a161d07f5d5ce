#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/any.hpp>
#include <boost/variant.hpp>

#include "QxBase/Util/String.h"
#include "controller/EnumToBool.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyDeserializationResult.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "flex/PropertyTypeRegistry.h"

namespace Brisvel {

namespace ButtonInteraction_detail {

// Flips the parameter at the chosen interaction time.
struct Toggle {
    Controller::BoolParam* param = nullptr;
};

// Holds the parameter on while the button is down.
struct Momentary {
    Controller::BoolParam* param = nullptr;
};

// Selects one value of an enum parameter. Not owning: a selector read from text belongs to the
// property's source record, one made in code to its maker.
struct Radio {
    Controller::EnumToBool* selector = nullptr;
};

// Runs a command. Read from text it runs the function found at the key path, as that function is
// when the button fires; made in code it runs its own.
struct PushButton {
    std::function<void()> command;
    const std::function<void()>* found = nullptr;

    PushButton() = default;
    explicit PushButton(std::function<void()> function) : command(std::move(function)) {}
    static PushButton Indirect(const std::function<void()>* target)
    {
        PushButton push;
        push.found = target;
        return push;
    }

    // An empty command would throw out of the input handler that fires it.
    bool CanRun() const { return found != nullptr ? static_cast<bool>(*found) : static_cast<bool>(command); }
    void Run() const
    {
        if (found != nullptr)
            (*found)();
        else
            command();
    }
};

using Variant = boost::variant<Toggle, Momentary, Radio, PushButton>;

}  // namespace ButtonInteraction_detail

// What a button does when pressed, bound to one parameter or command of the system.
class ButtonInteraction : public ButtonInteraction_detail::Variant {
public:
    using Variant = ButtonInteraction_detail::Variant;
    using Toggle = ButtonInteraction_detail::Toggle;
    using Momentary = ButtonInteraction_detail::Momentary;
    using Radio = ButtonInteraction_detail::Radio;
    using PushButton = ButtonInteraction_detail::PushButton;

    ButtonInteraction() = default;
    ButtonInteraction(Toggle toggle) : Variant(toggle) {}             // NOLINT: a value of the variant
    ButtonInteraction(Momentary momentary) : Variant(momentary) {}    // NOLINT
    ButtonInteraction(Radio radio) : Variant(radio) {}                // NOLINT
    ButtonInteraction(PushButton push) : Variant(std::move(push)) {}  // NOLINT

    const Variant& AsVariant() const { return *this; }
    Variant& AsVariant() { return *this; }
};

// The text form of "Brisvel::ButtonInteraction" properties: "toggle: ", "momentary: ", "radio: "
// with a number and "@", or "push: ", each followed by a key path resolved in the key-value tree.
class ButtonInteractionPropertyType {
public:
    using ValueType = ButtonInteraction;

    static constexpr const char* kTypeName = "Brisvel::ButtonInteraction";
    // The type of the button's "Interaction" property, which may hold no interaction.
    static constexpr const char* kOptionalTypeName = "Optional: Brisvel::ButtonInteraction";

    // Kept beside a value read from text: what it was read from, which is what is written back,
    // and for a radio the value and the selector, which lives as long as some copy of this does.
    struct RadioSource {
        unsigned int value = 0;
        std::shared_ptr<Controller::EnumToBool> selector;
    };
    struct scratch_type {
        String keyPath;
        std::optional<RadioSource> radio;
    };

    static std::string TypeName() { return kTypeName; }

    // [ui-thread] The interaction the text names in the tree below root, with its source record;
    // nothing when no prefix matches exactly (case included), the radio number is not an unsigned
    // 32-bit decimal, or the key path finds nothing of the required kind.
    static std::optional<std::pair<ButtonInteraction, scratch_type>> Parse(const std::string& text,
                                                                           Controller::KeyValueCoding* root);
    // [ui-thread] The text the value was read from; nothing for a value without a source record
    // (one set in code) or a radio whose record has no radio part.
    static std::optional<std::string> Print(const ButtonInteraction& value, const scratch_type& source);

    // [ui-thread] (text, context holding the Controller::KeyValueCoding* root) -> (scratch, value).
    static std::optional<Util::PropertyDeserializationResult> FromText(const std::string& text,
                                                                       const boost::any& context);
    static std::optional<std::string> ToText(const boost::any& value, const boost::any& scratchValue);

    // [ui-thread] Whether a "$react(" key path found a reporter of interactions, held as itself or
    // as a Controller::KVCObject*.
    static bool CanBind(const boost::any& found);
    // [ui-thread] A reporter that writes every interaction the source reports into the named
    // property; null for any other source.
    static std::unique_ptr<Object> Bind(const boost::any& found, Util::PropertyHolder& holder, const std::string& name);

    // The registration record that a serializer keeps under kTypeName.
    static Util::PropertySerializer::AdvancedTypeRegistrationInfo Registration();
    // The record kept under kOptionalTypeName: the same text form, read into a present optional
    // value; an absent one writes no text.
    static Util::PropertySerializer::AdvancedTypeRegistrationInfo OptionalRegistration();
};

// [ui-thread] Enters both types into the flex type table unless their names are there already.
bool RegisterButtonInteractionType();

}  // namespace Brisvel
