#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/Object.h"
#include "controller/PropertyBinder.h"
#include "controller/PropertyDeserializationResult.h"
#include "controller/PropertyHolder.h"
#include "controller/Signal.h"

// The binding record a bound property keeps as its connection: dropping it destroys the reporter
// and so ends the binding.
struct ScratchSpaceForConnectedValueReporter {
    String keyPath;
    std::shared_ptr<Object> reporter;
};

// A property's change signal held back by a deserialisation, so that a layout can emit the
// signals of one window in declaration order once all its values are in. Emits once when it goes
// armed; the caller must let it go before the property's holder.
class DeferredSignalEmit {
public:
    static constexpr uint32_t kInvalidOrder = 0xFFFFFFFFu;

    DeferredSignalEmit() = default;
    DeferredSignalEmit(Signal<>* signal, uint32_t order) : signal_(signal), order_(order) {}
    DeferredSignalEmit(DeferredSignalEmit&& other) noexcept
        : signal_(std::exchange(other.signal_, nullptr)), order_(other.order_)
    {
    }
    DeferredSignalEmit& operator=(DeferredSignalEmit&& other) noexcept
    {
        if (this != &other) {
            Emit();
            signal_ = std::exchange(other.signal_, nullptr);
            order_ = other.order_;
        }
        return *this;
    }
    DeferredSignalEmit(const DeferredSignalEmit&) = delete;
    DeferredSignalEmit& operator=(const DeferredSignalEmit&) = delete;
    ~DeferredSignalEmit() { Emit(); }

    bool IsArmed() const { return signal_ != nullptr; }
    uint32_t GetOrder() const { return order_; }

    // [ui-thread] Emits now when armed and disarms.
    void Emit()
    {
        if (Signal<>* const signal = std::exchange(signal_, nullptr))
            signal->Emit();
    }

private:
    Signal<>* signal_ = nullptr;
    uint32_t order_ = kInvalidOrder;
};

namespace Util {

// The registry of property value types by type name, and the conversion of property values to
// text and back, including "$react(" key path ")" bindings to observable values. One per canvas;
// the style sheet and layout code borrow it. UI thread only; nothing here locks or throws.
class PropertySerializer {
public:
    struct NoDesignAidInfo {};
    struct DesignAidEnumInfo {
        std::vector<String> valueNames;
    };
    // A key path chosen in the designer: accepts tells whether a value found at a candidate path
    // is something the property can name (empty: anything).
    struct DesignAidKVCPathInfo {
        std::function<bool(const boost::any&)> accepts;
    };
    using DesignAidInfo = std::variant<NoDesignAidInfo, DesignAidEnumInfo, DesignAidKVCPathInfo>;

    struct AdvancedTypeRegistrationInfo {
        // When set, the deserializer receives the context value stored under it.
        std::optional<std::type_index> contextType;
        // (base value, connection) -> text; nothing when the value cannot be written.
        std::function<std::optional<std::string>(const boost::any&, const boost::any&)> serializer;
        // (text, context) -> value; nothing when the text does not parse.
        std::function<std::optional<PropertyDeserializationResult>(const std::string&, const boost::any&)> deserializer;
        // (key-path look-up result, holder, property name) -> the binding reporter, or null.
        std::function<std::unique_ptr<Object>(const boost::any&, PropertyHolder&, const std::string&)> binder;
        std::function<bool(const boost::any&)> bindTest;
        DesignAidInfo designAid;
    };

    struct SerializedProperty {
        String name;
        String typeName;
        String value;
    };

    // Identifies a batch of types registered together, so that the batch reaches a serializer once.
    using BatchId = std::array<uint8_t, 16>;

    template <typename T>
    using TypeFormatter = std::function<String(const T&)>;
    template <typename T>
    using TypeParser = std::function<checked_value<T>(const String&)>;

    static constexpr const char* kReactPrefix = "$react(";
    static constexpr const char* kReactSuffix = ")";

    // [ui-thread] Registers "Class" for class lists.
    PropertySerializer();
    PropertySerializer(const PropertySerializer&) = delete;
    PropertySerializer& operator=(const PropertySerializer&) = delete;

    // [ui-thread] False, and nothing changes, when the name is registered already.
    template <typename T>
    bool RegisterType(const String& typeName, TypeFormatter<T> formatter, TypeParser<T> parser)
    {
        if (types_.count(typeName.Bytes()) != 0)
            return false;
        return AddTypeRegistration(typeName, TypedRegistration<T>(std::move(formatter), std::move(parser)));
    }

    // [ui-thread] An enumeration whose texts are its value names in value order: a text names the
    // value of the name it equals exactly (letter case counts), and the names are offered to
    // choice editors. False, and nothing changes, when the name is registered already.
    template <typename T>
    bool RegisterEnumType(const String& typeName, std::vector<String> valueNames)
    {
        if (types_.count(typeName.Bytes()) != 0)
            return false;
        TypeFormatter<T> formatter = [valueNames](const T& value) {
            const auto index = static_cast<std::size_t>(value);
            return index < valueNames.size() ? valueNames[index] : String();
        };
        TypeParser<T> parser = [valueNames](const String& text) -> checked_value<T> {
            for (std::size_t index = 0; index < valueNames.size(); ++index) {
                if (valueNames[index].Bytes() == text.Bytes())
                    return checked_value<T>(static_cast<T>(index));
            }
            return {};
        };
        AdvancedTypeRegistrationInfo info = TypedRegistration<T>(std::move(formatter), std::move(parser));
        info.designAid = DesignAidEnumInfo{std::move(valueNames)};
        return AddTypeRegistration(typeName, std::move(info));
    }

    // [ui-thread] The front-end of the other kinds of types (enumerations, key paths with a
    // context): the first registration of a name stays.
    bool AddTypeRegistration(const String& typeName, AdvancedTypeRegistrationInfo info);
    // [ui-thread] Null when the type is not registered.
    const AdvancedTypeRegistrationInfo* FindType(const String& typeName) const;

    // [ui-thread] Stores the value under T's identity, replacing an earlier one.
    template <typename T>
    void SetContext(T value)
    {
        contexts_[std::type_index(typeid(T))] = boost::any(std::move(value));
    }
    // [ui-thread] Null when nothing is stored under that identity.
    const boost::any* FindContext(std::type_index type) const;

    bool HasRegisteredBatch(const BatchId& id) const { return batches_.count(id) != 0; }
    void AddRegisteredBatch(const BatchId& id) { batches_.insert(id); }

    // [ui-thread] Nothing for an unregistered type or a text that does not parse.
    std::optional<PropertyDeserializationResult> Deserialize(const String& typeName, const String& text) const;

    // [ui-thread] Sets a property from a layout or design-tool text and marks it explicit. The
    // change signal is handed back armed rather than emitted; a failure gives the unarmed value
    // with the invalid order and leaves value, connection and flag as they were.
    DeferredSignalEmit DeserializeProperty(PropertyHolder& holder, const String& name, const String& typeName,
                                           const String& text) const;

    // The key path of a "$react(" key path ")" text; nothing for any other text.
    static std::optional<std::string> ParseReactExpression(const std::string& text);

    // [ui-thread] The binding record for the property, or empty when the type cannot bind, no
    // key-value root is stored, the path finds nothing or the source is of another type.
    boost::any ConnectProperty(PropertyHolder& holder, const String& name, const String& typeName,
                               const String& keyPath) const;

    // [ui-thread] Whether a value found by key path could be bound to a property of the type.
    bool CanBind(const String& typeName, const boost::any& found) const;

    // [ui-thread] A bound value is written as its "$react(" text; nothing for an unregistered type.
    std::optional<String> SerializeValue(const String& typeName, const boost::any& baseValue,
                                         const boost::any& connection) const;
    // [ui-thread] The kept source text wins over the value. True only for an explicit property
    // that gave a text; the outputs stay untouched when no text was obtained.
    bool SerializePropertyEntry(const PropertyHolder::Property& property, String& name, String& typeName,
                                String& value) const;
    // [ui-thread] Appends the explicit properties' records and sorts them by name (byte order).
    bool SerializeProperties(const PropertyHolder& holder, std::vector<SerializedProperty>& records) const;

private:
    // Text conversions through the formatter and parser; a key-path target binds when it reports T.
    template <typename T>
    static AdvancedTypeRegistrationInfo TypedRegistration(TypeFormatter<T> formatter, TypeParser<T> parser)
    {
        AdvancedTypeRegistrationInfo info;
        info.serializer = [formatter = std::move(formatter)](const boost::any& value,
                                                             const boost::any&) -> std::optional<std::string> {
            const T* held = boost::any_cast<T>(&value);
            if (held == nullptr)
                return std::nullopt;
            return formatter(*held).Bytes();
        };
        info.deserializer = [parser = std::move(parser)](
                                const std::string& text,
                                const boost::any&) -> std::optional<PropertyDeserializationResult> {
            checked_value<T> parsed = parser(String(std::string(text)));
            if (!parsed.IsValid())
                return std::nullopt;
            return PropertyDeserializationResult{boost::any(), boost::any(std::move(parsed.value))};
        };
        info.binder = &PropertyBinder::Bind<T>;
        info.bindTest = &PropertyBinder::CanBind<T>;
        return info;
    }

    std::unordered_map<std::string, AdvancedTypeRegistrationInfo> types_;
    std::unordered_map<std::type_index, boost::any> contexts_;
    std::set<BatchId> batches_;
};

}  // namespace Util
