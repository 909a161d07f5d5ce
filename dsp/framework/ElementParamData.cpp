#include "dsp/framework/ElementParamData.h"

#include "dsp/framework/ScopedElementSuspend.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include <boost/variant/get.hpp>
#include <boost/variant/static_visitor.hpp>

#include "dsp/framework/Element.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {

namespace {

bool IsRecordKey(const String& name)
{
    return name == kElementNameKey || name == kParamVersionKey || name == kExtraBytesKey;
}

// Element names are compared by their bytes; a record that names no element matches none.
bool NamesElement(const ElementParamData& record, const Element& element)
{
    const String& stored = record.GetElementName();
    const String actual = element.GetName();
    return !stored.IsNull() && stored.Length() == actual.Length() &&
           std::memcmp(stored.CString(), actual.CString(), stored.Length()) == 0;
}

template <typename T>
std::optional<T> GetTyped(const ElementParamData::Params& params, const String& name)
{
    const auto found = params.find(name);
    if (found == params.end())
        return std::nullopt;
    if (!found->second.Holds<T>())
        throw boost::bad_get();
    return found->second.Get<T>();
}

Util::Value ToRecordValue(const ElementParamValue& value)
{
    switch (value.GetKind()) {
    case kBoolParamKind:
        return Util::Value(value.Get<bool>());
    case kUnsignedParamKind:
        return Util::Value(static_cast<uint32_t>(value.Get<unsigned int>()));
    default:
        return Util::Value(value.Get<float>());
    }
}

enum class Source { Current, Default };

Util::Dictionary WriteRecord(Element& element, Source source)
{
    Util::Dictionary record;
    for (const auto& [name, handle] : element.GetParams()) {
        if (IsRecordKey(name))
            continue;
        const bool saved = boost::apply_visitor([](const auto& param) { return param.GetInfo().kind == 0; }, handle);
        if (!saved)
            continue;
        const ElementParamValue value = boost::apply_visitor(
            [source](const auto& param) {
                return ElementParamValue(source == Source::Current ? param.GetValue(kUISide) : param.GetDefault());
            },
            handle);
        record[name] = ToRecordValue(value);
    }
    record[kElementNameKey] = Util::Value(element.GetName());
    record[kParamVersionKey] = Util::Value(static_cast<uint32_t>(element.GetParamVersion()));

    const unsigned size = source == Source::Current ? element.GetExtraBytesSize() : element.GetDefaultExtraBytesSize();
    if (size > 0) {
        Util::Bytes bytes(size, 0);
        if (source == Source::Current)
            element.WriteExtraBytes(bytes);
        else
            element.WriteDefaultExtraBytes(bytes);
        record[kExtraBytesKey] = Util::Value(std::move(bytes));
    }
    return record;
}

bool SameValue(const ElementParamValue& current, const ElementParamValue& stored, float tolerance)
{
    if (current.GetKind() != stored.GetKind())
        return false;
    if (stored.GetKind() != kFloatParamKind)
        return current == stored;
    const float a = current.Get<float>();
    const float b = stored.Get<float>();
    // Equal infinities differ by NaN, so exact equality is asked first.
    return a == b || std::fabs(a - b) <= tolerance;
}

}  // namespace

ElementParamData::ElementParamData(Util::Dictionary& record)
{
    Take(record);
}

ElementParamData::ElementParamData(Util::Dictionary&& record)
{
    Take(record);
}

ElementParamData::~ElementParamData() = default;

void ElementParamData::Take(Util::Dictionary& record)
{
    // Each reserved key counts only with its own type: a mistyped one is neither the record's
    // field nor a parameter, so that it can never be applied as one.
    for (auto& [key, value] : record) {
        switch (value.GetKind()) {
        case Util::Value::Kind::UInt:
            if (key == kParamVersionKey)
                SetParamVersion(*value.GetUInt());
            else if (!IsRecordKey(key))
                SetEnumParam(key, *value.GetUInt());
            break;
        case Util::Value::Kind::Float:
            if (!IsRecordKey(key))
                SetFloatParam(key, *value.GetFloat());
            break;
        case Util::Value::Kind::Bool:
            if (!IsRecordKey(key))
                SetBoolParam(key, *value.GetBool());
            break;
        case Util::Value::Kind::String:
            if (key == kElementNameKey)
                elementName_ = *value.GetString();
            break;
        case Util::Value::Kind::Bytes:
            if (key == kExtraBytesKey)
                extraBytes_ = *value.GetBytes();
            break;
        default:
            break;
        }
    }
    record.clear();
}

void ElementParamData::SetBoolParam(const String& name, bool value)
{
    params_[name] = ElementParamValue(value);
}

std::optional<bool> ElementParamData::GetBoolParam(const String& name) const
{
    return GetTyped<bool>(params_, name);
}

void ElementParamData::SetFloatParam(const String& name, float value)
{
    params_[name] = ElementParamValue(value);
}

std::optional<float> ElementParamData::GetFloatParam(const String& name) const
{
    return GetTyped<float>(params_, name);
}

void ElementParamData::SetEnumParam(const String& name, unsigned int value)
{
    params_[name] = ElementParamValue(value);
}

std::optional<unsigned int> ElementParamData::GetEnumParam(const String& name) const
{
    return GetTyped<unsigned int>(params_, name);
}

void ElementParamData::SetExtraBytes(std::span<const uint8_t> bytes)
{
    extraBytes_.assign(bytes.begin(), bytes.end());
}

void ElementParamData::GetExtraBytes(std::vector<uint8_t>& bytes) const
{
    bytes = extraBytes_;
}

void ElementParamData::RemoveParam(const String& name)
{
    params_.erase(name);
}

ElementParamData::Params ElementParamData::GetParams() const
{
    return params_;
}

Util::Dictionary ElementParamData::WriteState(Element& element)
{
    return WriteRecord(element, Source::Current);
}

Util::Dictionary ElementParamData::WriteDefaultState(Element& element)
{
    return WriteRecord(element, Source::Default);
}

void ElementParamData::ReadState(Element& element, ElementParamData& record)
{
    if (!NamesElement(record, element) || !record.HasVersion())
        return;
    if (record.GetParamVersion() != static_cast<uint32_t>(element.GetParamVersion()))
        element.UpgradeParams(record);

    ScopedElementSuspend suspended(element);
    for (const auto& [name, value] : record.GetParams()) {
        if (element.GetParamInfo(name).kind != 0)
            continue;
        element.SetParamValue(kUISide, name, value);
    }
    const std::vector<uint8_t> extra = record.extraBytes_;
    element.ReadExtraBytes(extra);
}

ElementStateComparison ElementParamData::CompareState(Element& element, const ElementParamData& record, float tolerance)
{
    if (!NamesElement(record, element) || !record.HasVersion())
        return {false, false};
    for (const auto& [name, stored] : record.params_) {
        if (element.GetParamInfo(name).kind != 0)
            continue;
        if (!SameValue(element.GetParamValue(kUISide, name), stored, tolerance))
            return {false, true};
    }
    const unsigned size = element.GetExtraBytesSize();
    if (record.extraBytes_.size() != size)
        return {false, true};
    if (size > 0) {
        std::vector<uint8_t> current(size, 0);
        element.WriteExtraBytes(current);
        if (current != record.extraBytes_)
            return {false, true};
    }
    return {true, true};
}

}  // namespace DSP
