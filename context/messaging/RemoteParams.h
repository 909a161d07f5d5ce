#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "QxBase/Util/String.h"
#include "context/messaging/PublishDelegate.h"

// The value kinds "bool", "float", "enum" and "string" on the publishing side: delegates over the
// instance's ordinary parameters. A remote set goes through the parameter's SetValue, so it takes
// the path of an edit in the instance's own editor (gesture hooks, filters, the processing thread).
namespace RemoteKVC {

namespace RemoteParams_details {

// The "subscriptionMetaData" of each kind: the parameter as it was when first subscribed.
struct BoolParamInfo {
    bool defaultValue = false;
};

struct FloatParamInfo {
    String units = String("");
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
};

struct EnumParamInfo {
    std::map<uint32_t, String> names;
    uint32_t defaultValue = 0;
};

// [any-thread] One byte, 1 or 0.
Bytes WriteBoolParamInfo(const BoolParamInfo& info);
// [any-thread] [default (float 32), [minimum, maximum] (float 32), units (str)].
Bytes WriteFloatParamInfo(const FloatParamInfo& info);
// [any-thread] [default index, {index: name}] in ascending order of index.
Bytes WriteEnumParamInfo(const EnumParamInfo& info);

// [any-thread] True when the first byte is there and not 0.
BoolParamInfo ReadBoolParamInfo(ByteView bytes);
// [any-thread] Nothing when the bytes do not read. Numbers may come as integers or floats of either
// width; missing items keep their zero or empty values.
std::optional<FloatParamInfo> ReadFloatParamInfo(ByteView bytes);
// [any-thread] Nothing when the bytes do not read; of a repeated index the later name wins.
std::optional<EnumParamInfo> ReadEnumParamInfo(ByteView bytes);

// The delegate of "bool", "float" or "enum", by their description.
template <class Info>
class RemoteParamPublish : public PublishDelegate {
public:
    SubscribeResult Subscribe(boost::any value, EventCallback callback) override;
    bool Set(boost::any value, ByteView bytes) override;
    std::optional<Bytes> Get(boost::any value) override;
};

extern template class RemoteParamPublish<BoolParamInfo>;
extern template class RemoteParamPublish<FloatParamInfo>;
extern template class RemoteParamPublish<EnumParamInfo>;

}  // namespace RemoteParams_details

// The delegate of "string": its values are one MessagePack str, its metadata empty.
class StringParamPublish : public PublishDelegate {
public:
    SubscribeResult Subscribe(boost::any value, EventCallback callback) override;
    bool Set(boost::any value, ByteView bytes) override;
    std::optional<Bytes> Get(boost::any value) override;
};

}  // namespace RemoteKVC
