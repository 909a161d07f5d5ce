#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/PropertyDeserializationResult.h"

namespace Util {

class PropertySerializer;

// Property values by style class, and named variables that values and layouts refer to with
// "var(" name ")". Values are kept as text with their type name and converted only when asked,
// through the serializer given when the sheet was filled. One sheet per canvas, shared with the
// property holders of its windows. UI thread only; no locking.
class StyleSheet {
public:
    struct ClassPropertyKey {
        String className;
        String propertyName;
        // Byte-wise by class, then by property; a null text orders as the empty one.
        friend bool operator<(const ClassPropertyKey& a, const ClassPropertyKey& b)
        {
            if (a.className.Bytes() != b.className.Bytes())
                return a.className.Bytes() < b.className.Bytes();
            return a.propertyName.Bytes() < b.propertyName.Bytes();
        }
    };
    struct ClassPropertyValue {
        String propertyType;
        // Already resolved when stored: it holds no reference that could be resolved then.
        String value;
    };
    struct PropertyAndType {
        PropertyDeserializationResult result;
        String propertyType;
    };
    struct ByteOrder {
        bool operator()(const String& a, const String& b) const { return a.Bytes() < b.Bytes(); }
    };
    using ClassTable = std::map<ClassPropertyKey, ClassPropertyValue>;
    using VariableTable = std::map<String, String, ByteOrder>;

    inline static const String VariablePrefix{"var("};
    inline static const String VariableSuffix{")"};
    // Resolution passes through at most eight variable look-ups.
    static constexpr uint32_t kMaximumDepth = 9;

    StyleSheet() = default;
    virtual ~StyleSheet();

    // [ui-thread] Keeps the serializer (even when the text then fails) and adds the text's
    // variables and class values. False at the first error; what was added before it stays.
    bool AddPropertiesFromJSONString(const String& json, PropertySerializer* serializer);
    // [ui-thread] Empties both tables; the serializer stays.
    void Clear();

    // [ui-thread] The stored value converted for its stored type; nothing for an absent pair, an
    // unregistered type, a text that does not parse, or while no serializer was given.
    std::optional<PropertyDeserializationResult> GetProperty(const String& className, const String& propertyName) const;
    std::optional<PropertyAndType> GetPropertyAndType(const String& className, const String& propertyName) const;

    // [ui-thread] Follows variable references; unset when a reference cannot be resolved, when a
    // chain is too long, or for any cycle. A null text that is no reference stays null.
    checked_value<String> ResolveValue(const String& text, uint32_t depth = 0) const;
    // "var(" at the start and ")" at the end, case-sensitive; "var()" names the empty variable.
    static bool IsVariableReference(const String& text);
    static String GetVariableName(const String& text);

    // [ui-thread] Inserts or overwrites (type included).
    void SetClassProperty(const String& className, const String& propertyName, const String& type, const String& value);
    // [ui-thread] Inserts or overwrites a variable.
    void SetVariable(const String& name, const String& value);

    const ClassTable& GetClassTable() const { return classes_; }
    const VariableTable& GetVariables() const { return variables_; }
    PropertySerializer* GetSerializer() const { return serializer_; }

private:
    ClassTable classes_;
    VariableTable variables_;
    PropertySerializer* serializer_ = nullptr;
};

}  // namespace Util
