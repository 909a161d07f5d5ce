#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/variant.hpp>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/PropertyDeserializationResult.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"

namespace Util {

class StyleSheet;

// The table of named, typed, observable properties that every window carries. Values are held
// type-erased and compared by exact type identity; nothing is ever converted between types.
//
// A value has three sources, kept apart so that none overwrites a stronger one: code defaults give
// way to style-sheet values; layout values (explicit) are not restyled; a value set by code is
// never overwritten by style or layout values, which from then on only change the base value
// (the value a layout is written with).
//
// UI thread only: nothing here locks. Change signals fire synchronously inside the operation that
// assigned the value.
class PropertyHolder {
public:
    // Class names separated by blanks (byte 0x20), or a list of names.
    using ClassList = boost::variant<String, std::vector<String>>;

    struct Entry {
        checked_value<String> typeName;
        // A key-path binding record while the property is bound; replacing it ends the binding.
        boost::any connection;
        // What the getters return.
        boost::any value;
        // What the style sheet, a layout or a deserialisation last gave; written back to layouts.
        boost::any baseValue;
        // Cleared for good by a code set: base values then no longer reach the effective value.
        bool followsBaseValue = true;
        // Set by layouts and design tools: skipped by style classes, and the only ones written.
        bool isExplicit = false;
        Signal<> changedSignal;
        // Kept for the design tools; the holder never calls it.
        std::function<void()> designCallback;
        // Whether a value found by key path may be bound to the property; unset accepts every value.
        // The design tools ask it; the holder never does.
        std::function<bool(const boost::any&)> valueTest;
        // The number of properties right after this one was added: unique and increasing.
        uint32_t order = 0;
        // The unresolved layout text ("var(" name ")") a value came from, re-resolved on reloads.
        checked_value<String> sourceText;
    };

    struct NameHash {
        std::size_t operator()(const String& name) const noexcept
        {
            return std::hash<std::string_view>()(name.Bytes());
        }
    };
    using Table = std::unordered_map<String, Entry, NameHash>;
    using Property = Table::value_type;

    // Both null when a property of that name existed already.
    struct PropertyHandle {
        PropertyHolder* holder = nullptr;
        Entry* entry = nullptr;
        explicit operator bool() const { return entry != nullptr; }
    };

    static constexpr const char* kClassPropertyName = "Class";

    // [ui-thread] Holds the one property "Class" with an empty class list.
    PropertyHolder();
    // Ends every key-path binding of the holder before anything else goes.
    ~PropertyHolder();
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;

    // The classes of a list: the pieces between single blanks, or the list's items.
    static std::vector<String> ClassesOf(const ClassList& list);
    // The text form: the text unchanged, or the items joined with single blanks.
    static String ClassListText(const ClassList& list);

    // [ui-thread] The style-sheet value (when the holder's sheet has one) wins over the default,
    // provided it holds the default's type, and its scratch value over the default's: a scratch
    // may own what the value points at, so the two always come from the same source. The caller
    // connects to the entry's signal at once.
    PropertyHandle AddProperty(const String& name, const String& typeName, boost::any defaultValue,
                               boost::any defaultScratch = boost::any());

    template <typename T>
    PropertyHandle AddTypedProperty(const String& name, const String& typeName, T defaultValue)
    {
        return AddProperty(name, typeName, boost::any(std::move(defaultValue)));
    }
    PropertyHandle AddIntProperty(const String& name, const String& typeName, int value);
    PropertyHandle AddUIntProperty(const String& name, const String& typeName, unsigned int value);
    PropertyHandle AddBoolProperty(const String& name, const String& typeName, bool value);
    PropertyHandle AddFloatProperty(const String& name, const String& typeName, float value);
    PropertyHandle AddStringProperty(const String& name, const String& typeName, String value);
    PropertyHandle AddCheckedUIntProperty(const String& name, const String& typeName,
                                          checked_value<unsigned int> value);
    PropertyHandle AddClassListProperty(const String& name, const String& typeName, ClassList value);

    // [ui-thread] Null when there is no such property.
    Property* FindProperty(const String& name);
    const Property* FindProperty(const String& name) const;
    // [ui-thread] Every property, in the table's own order (not the order of adding).
    const Table& GetProperties() const { return table_; }
    std::size_t PropertyCount() const { return table_.size(); }

    // [ui-thread] The entry's change signal, or one that never fires for a name without property.
    Signal<>& GetPropertyChangedSignal(const String& name);

    // [ui-thread] Empty when the property is missing or holds another type.
    template <typename T>
    std::optional<T> GetTypedProperty(const String& name) const
    {
        const Property* property = FindProperty(name);
        if (property == nullptr)
            return std::nullopt;
        const T* held = boost::any_cast<T>(&property->second.value);
        return held != nullptr ? std::optional<T>(*held) : std::nullopt;
    }
    std::optional<int> GetIntProperty(const String& name) const { return GetTypedProperty<int>(name); }
    std::optional<unsigned int> GetUIntProperty(const String& name) const
    {
        return GetTypedProperty<unsigned int>(name);
    }
    std::optional<bool> GetBoolProperty(const String& name) const { return GetTypedProperty<bool>(name); }
    std::optional<float> GetFloatProperty(const String& name) const { return GetTypedProperty<float>(name); }
    std::optional<String> GetStringProperty(const String& name) const { return GetTypedProperty<String>(name); }
    std::optional<checked_value<unsigned int>> GetCheckedUIntProperty(const String& name) const
    {
        return GetTypedProperty<checked_value<unsigned int>>(name);
    }
    std::optional<checked_value<int>> GetCheckedIntProperty(const String& name) const
    {
        return GetTypedProperty<checked_value<int>>(name);
    }
    std::optional<checked_value<float>> GetCheckedFloatProperty(const String& name) const
    {
        return GetTypedProperty<checked_value<float>>(name);
    }
    std::optional<value_range<float>> GetRangeProperty(const String& name) const
    {
        return GetTypedProperty<value_range<float>>(name);
    }
    std::optional<value_range<unsigned int>> GetUIntRangeProperty(const String& name) const
    {
        return GetTypedProperty<value_range<unsigned int>>(name);
    }

    // [ui-thread] Valid only when the property holds a class list.
    checked_value<ClassList> GetClassListProperty(const String& name) const;
    // [ui-thread] The classes added by code, then those of the "Class" property; duplicates stay.
    std::vector<String> GetClassList() const;

    // [ui-thread] The base-value assignment: 0 for a type mismatch (nothing changed), 1 when only
    // the base value was assigned, 2 when the effective value followed. Emits nothing.
    int AssignPropertyValue(Entry& entry, boost::any value, boost::any connection);
    // [ui-thread] AssignPropertyValue, then the change signal when the effective value followed.
    bool SetPropertyValue(Entry& entry, boost::any value, boost::any connection);

    // [ui-thread] The code set: detaches the property from later base values (even when the type
    // then does not match), stores the value and emits on every call, also for an equal value.
    bool SetPropertyValueByName(const String& name, boost::any value);

    template <typename T>
    bool SetTypedProperty(const String& name, T value)
    {
        return SetPropertyValueByName(name, boost::any(std::move(value)));
    }
    bool SetIntProperty(const String& name, int value) { return SetTypedProperty(name, value); }
    bool SetUIntProperty(const String& name, unsigned int value) { return SetTypedProperty(name, value); }
    bool SetBoolProperty(const String& name, bool value) { return SetTypedProperty(name, value); }
    bool SetFloatProperty(const String& name, float value) { return SetTypedProperty(name, value); }
    bool SetStringProperty(const String& name, String value) { return SetTypedProperty(name, std::move(value)); }
    bool SetCheckedUIntProperty(const String& name, checked_value<unsigned int> value)
    {
        return SetTypedProperty(name, value);
    }
    bool SetCheckedIntProperty(const String& name, checked_value<int> value) { return SetTypedProperty(name, value); }
    bool SetCheckedFloatProperty(const String& name, checked_value<float> value)
    {
        return SetTypedProperty(name, value);
    }
    bool SetRangeProperty(const String& name, value_range<float> value) { return SetTypedProperty(name, value); }
    bool SetUIntRangeProperty(const String& name, value_range<unsigned int> value)
    {
        return SetTypedProperty(name, value);
    }
    // The geometry values (point, size, rectangle) belong to the window core, a layer above this
    // one, so their setters take the value's type from the call; each is the same code set.
    template <typename PointValue>
    bool SetPointProperty(const String& name, PointValue value)
    {
        return SetTypedProperty(name, std::move(value));
    }
    template <typename SizeValue>
    bool SetSizeProperty(const String& name, SizeValue value)
    {
        return SetTypedProperty(name, std::move(value));
    }
    template <typename RectValue>
    bool SetRectProperty(const String& name, RectValue value)
    {
        return SetTypedProperty(name, std::move(value));
    }
    template <typename RectValue>
    bool SetCheckedRectProperty(const String& name, checked_value<RectValue> value)
    {
        return SetTypedProperty(name, std::move(value));
    }
    template <typename PointValue>
    bool SetCheckedPointProperty(const String& name, checked_value<PointValue> value)
    {
        return SetTypedProperty(name, std::move(value));
    }

    // The border style belongs to the controls, a layer above this one: these take its type from
    // the call (the getter from its template argument). A style-sheet value of the style's type
    // replaces the default; adding emits nothing.
    template <typename BorderStyleValue>
    PropertyHandle AddBorderStyleProperty(const String& name, const String& typeName, BorderStyleValue value)
    {
        return AddTypedProperty(name, typeName, value);
    }
    // Empty when the property is absent or holds another type.
    template <typename BorderStyleValue>
    std::optional<BorderStyleValue> GetBorderStyleProperty(const String& name) const
    {
        return GetTypedProperty<BorderStyleValue>(name);
    }
    // The typed code set below: false, and nothing changes, unless the property holds a style.
    template <typename BorderStyleValue>
    bool SetBorderStyleProperty(const String& name, BorderStyleValue style)
    {
        return ReplaceTypedProperty(name, style);
    }

    // [ui-thread] The typed code set: for an existing property of T's type, detaches it from later
    // base values, stores the value and emits, also for an equal value. A missing property or one
    // of another type is left as it was (false).
    template <typename T>
    bool ReplaceTypedProperty(const String& name, T value)
    {
        Property* property = FindProperty(name);
        if (property == nullptr || boost::any_cast<T>(&property->second.value) == nullptr)
            return false;
        return SetPropertyValueByName(name, boost::any(std::move(value)));
    }

    // The change signal of the entry an add operation made; null when nothing was added.
    static Signal<>* GetAddedPropertySignal(const PropertyHandle& added)
    {
        return added.entry != nullptr ? &added.entry->changedSignal : nullptr;
    }
    // A property value holding the text, moved in.
    static boost::any MakeStringValue(String text) { return boost::any(std::move(text)); }

    // [ui-thread] Base-value assignments for values that the style sheet and layouts may still
    // change afterwards (a window's own initial choices): SetPropertyValue without a connection,
    // whose change signal fires only when the effective value changed.
    bool AssignBoolProperty(const String& name, bool value);
    bool AssignUIntProperty(const String& name, unsigned int value);
    bool AssignStringProperty(const String& name, String value);

    // [ui-thread] The code set of the list, then each of its classes applied in list order.
    bool SetClassList(const String& name, ClassList list);

    // [ui-thread] Sets or clears the explicit flag.
    bool SetPropertyFlag(const String& name, bool isExplicit);
    // [ui-thread] Keeps the text as the source text; nothing else changes.
    bool SetPropertySourceText(const String& name, const String& text);
    // [ui-thread] The source text becomes the empty text, unset.
    bool ClearPropertySourceText(const String& name);

    // The sheet in use; null until the owner sets it, which it does before adding properties.
    const std::shared_ptr<StyleSheet>& GetStyleSheet() const { return styleSheet_; }
    void SetStyleSheet(std::shared_ptr<StyleSheet> sheet) { styleSheet_ = std::move(sheet); }
    const std::vector<String>& GetStyleClasses() const { return styleClasses_; }

    // Style operations; each does nothing (nothing, false) while no sheet is attached.

    // [ui-thread] The value of the last of this holder's classes that has the property.
    std::optional<PropertyDeserializationResult> GetStyleSheetProperty(const String& name) const;
    // [ui-thread] Ignores names with a blank and names added before; the "Class" property's classes
    // are applied again afterwards so that they keep priority over the new one.
    void AddStyleClass(const String& className);
    // [ui-thread] Gives every non-explicit property the class's value; stops at the first value
    // whose type differs from the property's.
    void ApplyStyleClass(const String& className);
    // [ui-thread] ApplyStyleSheetToProperty for every property.
    void UpdatePropertiesFromStyleSheet();
    // [ui-thread] False for a name without property.
    bool UpdatePropertyFromStyleSheet(const String& name);
    // [ui-thread] Re-resolves a kept variable reference, else (when not explicit) takes the value
    // of the last class that has the property. False when a value of another type was refused.
    bool ApplyStyleSheetToProperty(Property& property);

private:
    template <typename T>
    bool AssignTypedProperty(const String& name, T value);

    // Entries are never removed and the table's nodes never move, so these pointers survive the
    // properties that change handlers may add while a pass runs.
    std::vector<Property*> SnapshotProperties();

    Table table_;
    // The "Class" property's entry, there from construction (table nodes never move).
    Entry* classEntry_ = nullptr;
    Signal<> anyPropertyChangedSignal_;
    std::shared_ptr<StyleSheet> styleSheet_;
    std::vector<String> styleClasses_;
};

}  // namespace Util
