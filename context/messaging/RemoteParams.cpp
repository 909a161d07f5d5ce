/*
 * Publishes local parameters: finds the typed parameter inside a boost::any, then watches, writes
 * or reads it as bytes. Subscribing connects a slot that encodes each signalled value for the
 * callback, and returns the slot's tracker with a description of the parameter. The current value
 * is not part of that result and is obtained through Get. The description writers and readers must
 * agree on item order, since the arrays carry no field names.
 */
#include "context/messaging/RemoteParams.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "context/messaging/RemoteKVCMessages.h"
#include "controller/AnyToParam.h"
#include "controller/ParamTypes.h"
#include "controller/Trackable.h"

namespace RemoteKVC {

namespace RemoteParams_details {

namespace {

using Pack_detail::BytesOf;
using Pack_detail::UInt32Of;
using Pack_detail::Unpacked;

// Leaves out untouched when the object is no number. Large integers are rounded to the nearest
// float, so 16777217 becomes 16777216.
bool NumberOf(const msgpack_object& object, float& out)
{
    switch (object.type) {
    case MSGPACK_OBJECT_POSITIVE_INTEGER:
        out = static_cast<float>(object.via.u64);
        return true;
    case MSGPACK_OBJECT_NEGATIVE_INTEGER:
        out = static_cast<float>(object.via.i64);
        return true;
    case MSGPACK_OBJECT_FLOAT32:
    case MSGPACK_OBJECT_FLOAT64:
        // msgpack-c unpacks both float widths into the double member, so one case serves them
        // both.
        out = static_cast<float>(object.via.f64);
        return true;
    default:
        return false;
    }
}

// The watch on a parameter: the slot lives exactly as long as the returned connection's tracker.
template <class P, class Encode>
PublishDelegate::SubscribeResult Watch(P& param, PublishDelegate::EventCallback callback, Encode encode, Bytes metadata)
{
    // The tracker is handed over in the result and not kept here, so whoever holds the connection
    // decides how long the watch lasts.
    auto tracker = std::make_shared<Trackable>();
    param.GetSignal().ConnectOwned(tracker, [callback = std::move(callback), encode](auto& value) {
        const Bytes bytes = encode(value);
        callback(bytes);
    });
    PublishDelegate::SubscribeResult result;
    result.success = true;
    result.connection = std::move(tracker);
    result.metadata = std::move(metadata);
    return result;
}

// Gives the publish delegate one interface for all kinds: Find returns null when the boost::any
// holds no suitable parameter, and the other functions need a parameter or value already found.
template <class Info>
struct Kind;

template <>
struct Kind<BoolParamInfo> {
    static Controller::BoolParam* Find(const boost::any& value) { return Controller::AnyToBoolParam(value); }
    static Bytes Encode(bool value) { return EncodeBoolValue(value); }
    static bool Decode(ByteView bytes) { return DecodeBoolValue(bytes); }
    static Bytes Describe(const Controller::BoolParam& param) { return WriteBoolParamInfo({param.GetDefault()}); }
};

template <>
struct Kind<FloatParamInfo> {
    static Controller::FloatParam* Find(const boost::any& value) { return Controller::AnyToFloatParam(value); }
    static Bytes Encode(float value) { return EncodeFloatValue(value); }
    static float Decode(ByteView bytes) { return DecodeFloatValue(bytes); }
    static Bytes Describe(const Controller::FloatParam& param)
    {
        const value_range<float> range = param.GetRange();
        return WriteFloatParamInfo({param.GetUnits(), range.minimum, range.maximum, param.GetDefault()});
    }
};

template <>
struct Kind<EnumParamInfo> {
    static Controller::EnumParam* Find(const boost::any& value) { return Controller::AnyToEnumParam(value); }
    static Bytes Encode(unsigned int value) { return EncodeEnumValue(value); }
    static unsigned int Decode(ByteView bytes) { return DecodeEnumValue(bytes); }
    static Bytes Describe(const Controller::EnumParam& param)
    {
        // Names are keyed by the parameter's real indexes, so a range of [2, 4] gives the keys 2,
        // 3 and 4. An empty range gives an empty map.
        EnumParamInfo info;
        info.defaultValue = param.GetDefault();
        const value_range<unsigned int> range = param.GetRange();
        // Counted in 64 bits, so a range that ends at the largest index still ends.
        for (uint64_t i = range.minimum; !range.IsEmpty() && i <= range.maximum; ++i)
            info.names.emplace(static_cast<uint32_t>(i), param.GetValueName(static_cast<unsigned int>(i)));
        return WriteEnumParamInfo(info);
    }
};

}  // namespace

Bytes WriteBoolParamInfo(const BoolParamInfo& info)
{
    // The description has the same form as a value, which lets ReadBoolParamInfo reuse the value
    // decoder.
    return EncodeBoolValue(info.defaultValue);
}

Bytes WriteFloatParamInfo(const FloatParamInfo& info)
{
    Packer packer;
    // Each array header must announce exactly the items that follow. Default 0.5, range 0 to 1 and
    // units "dB" become [0.5, [0.0, 1.0], "dB"], with the nested pair counting as one item.
    packer.Array(3).Float(info.defaultValue);
    packer.Array(2).Float(info.minimum).Float(info.maximum);
    packer.Str(info.units.Bytes());
    return packer.Release();
}

Bytes WriteEnumParamInfo(const EnumParamInfo& info)
{
    Packer packer;
    packer.Array(2).UInt(info.defaultValue);
    // The header counts pairs, not single items: {0: "Off", 1: "On"} is announced as 2 and
    // followed by four items.
    packer.Map(static_cast<uint32_t>(info.names.size()));
    for (const auto& [index, name] : info.names)
        packer.UInt(index).Str(name.Bytes());
    return packer.Release();
}

BoolParamInfo ReadBoolParamInfo(ByteView bytes)
{
    return BoolParamInfo{DecodeBoolValue(bytes)};
}

std::optional<FloatParamInfo> ReadFloatParamInfo(ByteView bytes)
{
    // Must stay alive while object and the views taken from it are in use.
    const Unpacked unpacked(bytes);
    const msgpack_object* object = unpacked.Get();
    if (object == nullptr || object->type != MSGPACK_OBJECT_ARRAY)
        return std::nullopt;
    FloatParamInfo info;
    const msgpack_object_array& items = object->via.array;
    // Items are optional from the end only: [] and [0.5] both read, but a present item of the
    // wrong type rejects the whole description. Values already read go no further, as info is
    // local.
    if (items.size > 0 && !NumberOf(items.ptr[0], info.defaultValue))
        return std::nullopt;
    if (items.size > 1) {
        const msgpack_object& range = items.ptr[1];
        // The size is tested before the elements are touched, so a range of one or three numbers
        // is rejected without reading past its end.
        if (range.type != MSGPACK_OBJECT_ARRAY || range.via.array.size != 2 ||
            !NumberOf(range.via.array.ptr[0], info.minimum) || !NumberOf(range.via.array.ptr[1], info.maximum))
            return std::nullopt;
    }
    // Items after the third are ignored, so a longer array still reads.
    if (items.size > 2) {
        std::string_view units;
        if (!BytesOf(items.ptr[2], units))
            return std::nullopt;
        // Copied into an owning String, because the view must not outlive the unpacked data.
        info.units = String(std::string(units));
    }
    return info;
}

std::optional<EnumParamInfo> ReadEnumParamInfo(ByteView bytes)
{
    const Unpacked unpacked(bytes);
    const msgpack_object* object = unpacked.Get();
    if (object == nullptr || object->type != MSGPACK_OBJECT_ARRAY)
        return std::nullopt;
    EnumParamInfo info;
    const msgpack_object_array& items = object->via.array;
    // A negative or textual default rejects the whole description instead of falling back to 0.
    if (items.size > 0 && !UInt32Of(items.ptr[0], info.defaultValue))
        return std::nullopt;
    if (items.size > 1) {
        const msgpack_object& names = items.ptr[1];
        if (names.type != MSGPACK_OBJECT_MAP)
            return std::nullopt;
        // One bad key or name discards the names gathered so far too. The indexes need not be
        // contiguous or sorted; info.names orders them.
        for (uint32_t i = 0; i < names.via.map.size; ++i) {
            uint32_t index = 0;
            std::string_view name;
            if (!UInt32Of(names.via.map.ptr[i].key, index) || !BytesOf(names.via.map.ptr[i].val, name))
                return std::nullopt;
            info.names.insert_or_assign(index, String(std::string(name)));
        }
    }
    return info;
}

template <class Info>
PublishDelegate::SubscribeResult RemoteParamPublish<Info>::Subscribe(boost::any value, EventCallback callback)
{
    auto* param = Kind<Info>::Find(value);
    if (param == nullptr)
        return {};
    // The description is taken at this moment; later changes to the range, units or names do not
    // reach this subscriber through the watch, which carries values only.
    return Watch(
        *param, std::move(callback), [](auto v) { return Kind<Info>::Encode(v); }, Kind<Info>::Describe(*param));
}

template <class Info>
bool RemoteParamPublish<Info>::Set(boost::any value, ByteView bytes)
{
    auto* param = Kind<Info>::Find(value);
    if (param == nullptr)
        return false;
    // True reports that a parameter was found and SetValue called; it does not tell which value
    // the parameter holds afterwards. If the change is signalled, watches made by Subscribe report
    // it.
    param->SetValue(Kind<Info>::Decode(bytes));
    return true;
}

template <class Info>
std::optional<Bytes> RemoteParamPublish<Info>::Get(boost::any value)
{
    auto* param = Kind<Info>::Find(value);
    if (param == nullptr)
        return std::nullopt;
    // Encodes as the watch does, so a fetched value and an event can be decoded alike.
    return Kind<Info>::Encode(param->GetValue());
}

// Matches the extern declarations in the header; the member bodies and Kind are visible only here,
// so other kinds would not link.
template class RemoteParamPublish<BoolParamInfo>;
template class RemoteParamPublish<FloatParamInfo>;
template class RemoteParamPublish<EnumParamInfo>;

}  // namespace RemoteParams_details

PublishDelegate::SubscribeResult StringParamPublish::Subscribe(boost::any value, EventCallback callback)
{
    auto* param = Controller::AnyToStringParam(value);
    if (param == nullptr)
        return {};
    // The encoder takes the text by reference to avoid a copy for each event. The metadata stay
    // empty because text has no range, units or names to describe.
    return RemoteParams_details::Watch(
        *param, std::move(callback), [](const String& v) { return EncodeStringValue(v); }, Bytes());
}

bool StringParamPublish::Set(boost::any value, ByteView bytes)
{
    auto* param = Controller::AnyToStringParam(value);
    if (param == nullptr)
        return false;
    // Bytes that are no MessagePack text decode to a null String, which is passed on like any
    // other value.
    param->SetValue(DecodeStringValue(bytes));
    return true;
}

std::optional<Bytes> StringParamPublish::Get(boost::any value)
{
    auto* param = Controller::AnyToStringParam(value);
    if (param == nullptr)
        return std::nullopt;
    return EncodeStringValue(param->GetValue());
}

}  // namespace RemoteKVC
