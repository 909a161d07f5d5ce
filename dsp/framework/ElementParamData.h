#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "QxBase/Util/String.h"
#include "QxBase/Util/Value.h"
#include "dsp/framework/ElementParamValue.h"

namespace DSP {

class Element;

// The keys of an element's saved record besides its parameters. A parameter registered under one
// of these names is not written into the record: it would overwrite the entry the reader relies on.
inline constexpr const char* kElementNameKey = "Element Name";
inline constexpr const char* kParamVersionKey = "Param Version";
inline constexpr const char* kExtraBytesKey = "Extra Bytes";

// The answer of comparing a saved record with an element. Not comparable when the record belongs
// to another element or carries no parameter version.
struct ElementStateComparison {
    bool equal = false;
    bool comparable = false;

    friend bool operator==(const ElementStateComparison&, const ElementStateComparison&) = default;
};

// One element's saved record in memory: its name, parameter version, the values of the parameters
// saved with the state (info kind 0) and the bytes the element writes itself. In the state tree
// the record is a Util::Dictionary:
//   "Element Name"   String  the element's name
//   "Param Version"  UInt    the element's parameter version
//   <parameter name> Float (float parameters), Bool (bool parameters), UInt (enumeration index)
//   "Extra Bytes"    Bytes   only when the element has some
// Records come from stored states, so building one accepts any dictionary: entries that are not
// of the form above are dropped, never guessed at.
class ElementParamData {
public:
    using Params = std::map<String, ElementParamValue>;

    ElementParamData() = default;
    // [ui-thread] Takes the record's entries over; the dictionary is left empty.
    explicit ElementParamData(Util::Dictionary& record);
    explicit ElementParamData(Util::Dictionary&& record);
    ElementParamData(const ElementParamData&) = default;
    ElementParamData& operator=(const ElementParamData&) = default;
    virtual ~ElementParamData();

    // A setter replaces a value of another type under the same name.
    virtual void SetBoolParam(const String& name, bool value);
    // Absent without an entry; an entry of another type throws boost::bad_get.
    virtual std::optional<bool> GetBoolParam(const String& name) const;
    virtual void SetFloatParam(const String& name, float value);
    virtual std::optional<float> GetFloatParam(const String& name) const;
    virtual void SetEnumParam(const String& name, unsigned int value);
    virtual std::optional<unsigned int> GetEnumParam(const String& name) const;
    virtual void SetExtraBytes(std::span<const uint8_t> bytes);
    // Resizes the vector to the extra bytes and copies them in.
    virtual void GetExtraBytes(std::vector<uint8_t>& bytes) const;
    virtual void RemoveParam(const String& name);
    virtual Params GetParams() const;

    // Null until a record names its element.
    const String& GetElementName() const { return elementName_; }
    void SetElementName(const String& name) { elementName_ = name; }
    uint32_t GetParamVersion() const { return paramVersion_; }
    bool HasVersion() const { return hasVersion_; }
    void SetParamVersion(uint32_t version)
    {
        paramVersion_ = version;
        hasVersion_ = true;
    }

    // [ui-thread] The record of the element's UI-side values.
    static Util::Dictionary WriteState(Element& element);
    // [ui-thread] The record of the element's default values and default extra bytes.
    static Util::Dictionary WriteDefaultState(Element& element);
    // [ui-thread] Applies a record of this element (same name, with a version) to it, suspended
    // throughout and resumed also when something throws. Upgrades a record of another version
    // first. Parameters the record does not name keep their values; an entry the element refuses
    // (unknown name, other value type) changes nothing.
    static void ReadState(Element& element, ElementParamData& record);
    // [ui-thread] Floats are equal within the tolerance; the parameter version is not compared.
    static ElementStateComparison CompareState(Element& element, const ElementParamData& record, float tolerance);

private:
    void Take(Util::Dictionary& record);

    Params params_;
    String elementName_;
    uint32_t paramVersion_ = 0;
    bool hasVersion_ = false;
    std::vector<uint8_t> extraBytes_;
};

}  // namespace DSP
