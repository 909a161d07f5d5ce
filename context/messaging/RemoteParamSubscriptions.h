#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "context/messaging/RemoteParams.h"
#include "context/messaging/SubscriberDelegate.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"
#include "controller/PersistentParam.h"

// The value kinds "bool", "float", "enum" and "string" on the subscribing side: a value that
// another instance publishes becomes one stable local parameter. While the publisher is reachable
// the parameter is backed by an inner parameter whose storage forwards reads and writes to it;
// while it is away the parameter keeps its last value in memory.
//
// Everything here runs on the subscriber's thread and takes no lock; every write of a connected
// parameter blocks in a synchronous "rkvc.set".
namespace RemoteKVC {

namespace RemoteParams_details {

// A float parameter whose unit text is the publisher's.
class InternalFloatParam : public Controller::FloatParam {
public:
    InternalFloatParam(std::unique_ptr<Controller::ParamStorage<float>> storage, String unitText);
    String GetUnits() const override;

    const String units;
};

// An enumeration parameter named by the publisher's names; an index without a name is named by
// its decimal text.
class InternalEnumParam : public Controller::EnumParam {
public:
    InternalEnumParam(std::unique_ptr<Controller::ParamStorage<unsigned int>> storage,
                      std::map<uint32_t, String> valueNames);
    String GetValueName(unsigned int value) const override;

    const std::map<uint32_t, String> names;
};

// [subscriber's thread] The inner parameters, over a storage whose ownership passes to them.
std::unique_ptr<Controller::BoolParam> MakeRemoteBoolParam(std::unique_ptr<Controller::ParamStorage<bool>> storage,
                                                           const BoolParamInfo& info);
std::unique_ptr<InternalFloatParam> MakeInternalFloatParam(std::unique_ptr<Controller::ParamStorage<float>> storage,
                                                           const FloatParamInfo& info);
// The range is [0, number of names - 1] whatever indexes the names have; empty without names.
std::unique_ptr<InternalEnumParam> MakeInternalEnumParam(
    std::unique_ptr<Controller::ParamStorage<unsigned int>> storage, const EnumParamInfo& info);

// What each parameter kind is made of on the subscribing side.
template <class Info>
struct SubscribedKind;

template <>
struct SubscribedKind<BoolParamInfo> {
    using Value = bool;
    using Param = Controller::BoolParam;
    using Inner = Controller::BoolParam;
    using Persistent = Controller::PersistentBoolParam;
};

template <>
struct SubscribedKind<FloatParamInfo> {
    using Value = float;
    using Param = Controller::FloatParam;
    using Inner = InternalFloatParam;
    using Persistent = Controller::PersistentFloatParam;
};

template <>
struct SubscribedKind<EnumParamInfo> {
    using Value = unsigned int;
    using Param = Controller::EnumParam;
    using Inner = InternalEnumParam;
    using Persistent = Controller::PersistentEnumParam;
};

// A storage that caches the publisher's value. Writes go to the publisher and are cached only
// once confirmed; the change is reported when the publisher's event for it comes back.
template <class Info>
class RemoteConnectionStorage : public Controller::ParamStorage<typename SubscribedKind<Info>::Value> {
public:
    using Value = typename SubscribedKind<Info>::Value;

    // Fetches the current value once; without an answer the cache holds false, 0.0 or 0.
    explicit RemoteConnectionStorage(std::shared_ptr<SubscriberDelegate::SubscriptionConnection> remote);

    // Sends only a value that differs from the cached one (a float NaN always differs).
    void Set(Value value) override;
    Value Get() const override { return value; }

    // The publisher reported this value: cached and reported, also when unchanged.
    void Receive(Value received);

    Value value{};
    const std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection;
};

// One subscription of a parameter kind; its local parameter is `param`.
template <class Info>
class RemoteParameterSubscription : public SubscriberDelegate::SubscriptionData {
public:
    using Kind = SubscribedKind<Info>;

    RemoteParameterSubscription(std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection,
                                Info description);

    // Holds a typed pointer (BoolParam*, FloatParam* or EnumParam*) to `param`.
    boost::any GetKVCObject() override;
    // The metadata are not read again: the description from the first subscription holds.
    void Connected(std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection, ByteView metadata) override;
    void Disconnected() override;
    void OnEvent(ByteView bytes) override;

    typename Kind::Persistent& GetParam() { return *param; }
    // Null while disconnected.
    typename Kind::Inner* GetInner() const { return inner.get(); }

    const Info info;

private:
    std::unique_ptr<typename Kind::Inner> MakeInner(std::shared_ptr<SubscriberDelegate::SubscriptionConnection> c);

    std::unique_ptr<typename Kind::Inner> inner;
    std::unique_ptr<typename Kind::Persistent> param;
};

// The subscriber's delegate of "bool", "float" or "enum".
template <class Info>
class RemoteParamSubscriber : public SubscriberDelegate {
public:
    boost::any Decode(ByteView bytes) override;
    // Only a boost::any that holds exactly the kind's value type gives bytes.
    Bytes Encode(boost::any value) override;
    // Unreadable metadata give the empty description (no names, zero numbers, empty units).
    std::shared_ptr<SubscriptionData> CreateSubscription(std::shared_ptr<SubscriptionConnection> connection,
                                                         ByteView metadata) override;
};

extern template class RemoteConnectionStorage<BoolParamInfo>;
extern template class RemoteConnectionStorage<FloatParamInfo>;
extern template class RemoteConnectionStorage<EnumParamInfo>;
extern template class RemoteParameterSubscription<BoolParamInfo>;
extern template class RemoteParameterSubscription<FloatParamInfo>;
extern template class RemoteParameterSubscription<EnumParamInfo>;
extern template class RemoteParamSubscriber<BoolParamInfo>;
extern template class RemoteParamSubscriber<FloatParamInfo>;
extern template class RemoteParamSubscriber<EnumParamInfo>;

}  // namespace RemoteParams_details

// The subscriber's delegate of "string". Its subscriptions offer a Controller::Param<String> that
// sends every local write while connected (kept only when confirmed) and keeps writes local while
// the publisher is away.
class StringParamSubscriber : public SubscriberDelegate {
public:
    // Holds a String: null for bytes that are no MessagePack text.
    boost::any Decode(ByteView bytes) override;
    // Takes a boost::any holding a const String*; any other content gives no bytes.
    Bytes Encode(boost::any value) override;
    std::shared_ptr<SubscriptionData> CreateSubscription(std::shared_ptr<SubscriptionConnection> connection,
                                                         ByteView metadata) override;
};

}  // namespace RemoteKVC
