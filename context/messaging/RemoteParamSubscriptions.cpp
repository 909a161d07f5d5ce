/*
 * Turns a value published elsewhere into a local parameter that outlives each connection. For
 * bool, float and enum, a lasting outer parameter is backed by an inner one whose storage caches
 * the value and talks to the connection; text uses one parameter that holds the connection itself.
 * Local writes go out as requests and are kept once confirmed, while publisher events are decoded
 * and stored without being sent back. Reconnecting builds a new inner parameter, copies its value
 * outward and then attaches it; disconnecting detaches the inner parameter before destroying it.
 */
#include "context/messaging/RemoteParamSubscriptions.h"

#include <utility>

#include "context/messaging/RemoteKVCMessages.h"
#include "controller/Param.h"

namespace RemoteKVC {

namespace RemoteParams_details {

namespace {

// The wire encodings and the descriptions of each kind.
template <class Info>
struct Wire;

template <>
struct Wire<BoolParamInfo> {
    static bool Decode(ByteView bytes) { return DecodeBoolValue(bytes); }
    static Bytes Encode(bool value) { return EncodeBoolValue(value); }
    // No fallback is needed as in the other kinds: the description is one value byte, and absent
    // bytes read as false.
    static BoolParamInfo Describe(ByteView metadata) { return ReadBoolParamInfo(metadata); }
    static std::unique_ptr<Controller::BoolParam> Make(std::unique_ptr<Controller::ParamStorage<bool>> storage,
                                                       const BoolParamInfo& info)
    {
        return MakeRemoteBoolParam(std::move(storage), info);
    }
};

template <>
struct Wire<FloatParamInfo> {
    static float Decode(ByteView bytes) { return DecodeFloatValue(bytes); }
    static Bytes Encode(float value) { return EncodeFloatValue(value); }
    static FloatParamInfo Describe(ByteView metadata)
    {
        return ReadFloatParamInfo(metadata).value_or(FloatParamInfo{});
    }
    static std::unique_ptr<InternalFloatParam> Make(std::unique_ptr<Controller::ParamStorage<float>> storage,
                                                    const FloatParamInfo& info)
    {
        return MakeInternalFloatParam(std::move(storage), info);
    }
};

template <>
struct Wire<EnumParamInfo> {
    static unsigned int Decode(ByteView bytes) { return DecodeEnumValue(bytes); }
    static Bytes Encode(unsigned int value) { return EncodeEnumValue(value); }
    static EnumParamInfo Describe(ByteView metadata) { return ReadEnumParamInfo(metadata).value_or(EnumParamInfo{}); }
    static std::unique_ptr<InternalEnumParam> Make(std::unique_ptr<Controller::ParamStorage<unsigned int>> storage,
                                                   const EnumParamInfo& info)
    {
        return MakeInternalEnumParam(std::move(storage), info);
    }
};

}  // namespace

InternalFloatParam::InternalFloatParam(std::unique_ptr<Controller::ParamStorage<float>> storage, String unitText)
    : Controller::FloatParam(std::move(storage)), units(std::move(unitText))
{
}

String InternalFloatParam::GetUnits() const
{
    return units;
}

InternalEnumParam::InternalEnumParam(std::unique_ptr<Controller::ParamStorage<unsigned int>> storage,
                                     std::map<uint32_t, String> valueNames)
    : Controller::EnumParam(std::move(storage)), names(std::move(valueNames))
{
}

String InternalEnumParam::GetValueName(unsigned int value) const
{
    const auto name = names.find(value);
    if (name != names.end())
        return name->second;
    return String::Number(static_cast<uint32_t>(value));
}

std::unique_ptr<Controller::BoolParam> MakeRemoteBoolParam(std::unique_ptr<Controller::ParamStorage<bool>> storage,
                                                           const BoolParamInfo& info)
{
    auto param = std::make_unique<Controller::BoolParam>(std::move(storage));
    param->SetDefault(info.defaultValue);
    return param;
}

std::unique_ptr<InternalFloatParam> MakeInternalFloatParam(std::unique_ptr<Controller::ParamStorage<float>> storage,
                                                           const FloatParamInfo& info)
{
    auto param = std::make_unique<InternalFloatParam>(std::move(storage), info.units);
    param->SetDefault(info.defaultValue);
    param->SetRange(value_range<float>(info.minimum, info.maximum));
    return param;
}

std::unique_ptr<InternalEnumParam> MakeInternalEnumParam(
    std::unique_ptr<Controller::ParamStorage<unsigned int>> storage, const EnumParamInfo& info)
{
    auto param = std::make_unique<InternalEnumParam>(std::move(storage), info.names);
    const auto count = static_cast<unsigned int>(info.names.size());
    // Three names give [0, 2]. Without names, count - 1 would wrap to the largest unsigned value,
    // so the minimum is put above the maximum to make the range empty.
    param->SetRange(count == 0 ? value_range<unsigned int>(1, 0) : value_range<unsigned int>(0, count - 1));
    param->SetDefault(info.defaultValue);
    return param;
}

template <class Info>
RemoteConnectionStorage<Info>::RemoteConnectionStorage(
    std::shared_ptr<SubscriberDelegate::SubscriptionConnection> remote)
    : connection(std::move(remote))
{
    // Building the storage already costs one request to the publisher, so the connection must not
    // be null.
    if (const std::optional<Bytes> bytes = connection->Get())
        value = Wire<Info>::Decode(*bytes);
}

template <class Info>
void RemoteConnectionStorage<Info>::Set(Value v)
{
    // A repeated value costs no request: with 0.5 cached, setting 0.5 again returns here.
    if (!Controller::ParamStorage_detail::Differs(value, v))
        return;
    // No signal is emitted here. With 0.5 cached, a confirmed 0.7 is cached silently and Receive
    // reports it later; a refused 0.7 leaves 0.5.
    if (connection->Set(Wire<Info>::Encode(v)))
        value = v;
}

template <class Info>
void RemoteConnectionStorage<Info>::Receive(Value received)
{
    // Cached before the signal, so a slot that calls Get() sees the new value, and one that writes
    // an equal value back is stopped by the comparison in Set instead of echoing it to the
    // publisher.
    value = received;
    this->GetSignal().Emit(value);
}

// The order of the members matters: MakeInner reads info, so info must be initialized first, and
// param takes a raw pointer to inner. Destruction runs in reverse, so param goes before the inner
// parameter it points to.
template <class Info>
RemoteParameterSubscription<Info>::RemoteParameterSubscription(
    std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection, Info description)
    : info(std::move(description)), inner(MakeInner(std::move(connection))),
      param(std::make_unique<typename Kind::Persistent>(inner.get()))
{
}

template <class Info>
std::unique_ptr<typename SubscribedKind<Info>::Inner> RemoteParameterSubscription<Info>::MakeInner(
    std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection)
{
    // The inner parameter owns the storage, and the storage shares the connection; resetting inner
    // therefore releases this subscription's hold on both.
    return Wire<Info>::Make(std::make_unique<RemoteConnectionStorage<Info>>(std::move(connection)), info);
}

template <class Info>
boost::any RemoteParameterSubscription<Info>::GetKVCObject()
{
    // boost::any matches the exact stored type, so the pointer is cast to the kind's general
    // parameter type; a reader asking for that type would not find a persistent one. The pointer
    // stays the same across reconnects and is valid as long as this subscription.
    return boost::any(static_cast<typename Kind::Param*>(param.get()));
}

template <class Info>
void RemoteParameterSubscription<Info>::Connected(
    std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection, ByteView)
{
    // Disconnected must have run before, because this assignment destroys any former inner
    // parameter. The new storage fetches the publisher's value while it is built.
    inner = MakeInner(std::move(connection));
    // What was set locally while the publisher was away gives way to the publisher's value.
    param->SetValue(inner->GetValue());
    // Attached last, so that the SetValue above is a local write and not one directed at the
    // publisher.
    param->SetBackingParam(inner.get());
}

template <class Info>
void RemoteParameterSubscription<Info>::Disconnected()
{
    // The outer parameter holds only a raw pointer, so it must let go before inner is destroyed.
    param->SetBackingParam(nullptr);
    inner.reset();
}

template <class Info>
void RemoteParameterSubscription<Info>::OnEvent(ByteView bytes)
{
    // An event that arrives while disconnected has no storage to go to and is dropped.
    if (!inner)
        return;
    // Goes straight to the storage, since SetValue on the inner parameter would be a local write
    // and could send the value back.
    if (auto* storage = dynamic_cast<RemoteConnectionStorage<Info>*>(inner->GetStorage()))
        storage->Receive(Wire<Info>::Decode(bytes));
}

template <class Info>
boost::any RemoteParamSubscriber<Info>::Decode(ByteView bytes)
{
    return boost::any(Wire<Info>::Decode(bytes));
}

template <class Info>
Bytes RemoteParamSubscriber<Info>::Encode(boost::any value)
{
    using Value = typename SubscribedKind<Info>::Value;
    // any_cast does not convert: for the enum kind an unsigned int 2 is encoded, but a signed int
    // 2 gives empty bytes.
    if (const Value* held = boost::any_cast<Value>(&value))
        return Wire<Info>::Encode(*held);
    return {};
}

template <class Info>
std::shared_ptr<SubscriberDelegate::SubscriptionData> RemoteParamSubscriber<Info>::CreateSubscription(
    std::shared_ptr<SubscriptionConnection> connection, ByteView metadata)
{
    return std::make_shared<RemoteParameterSubscription<Info>>(std::move(connection), Wire<Info>::Describe(metadata));
}

// The template bodies are visible only here, so each kind must be instantiated here to match the
// extern declarations in the header. A further kind also needs its own Wire and SubscribedKind.
template class RemoteConnectionStorage<BoolParamInfo>;
template class RemoteConnectionStorage<FloatParamInfo>;
template class RemoteConnectionStorage<EnumParamInfo>;
template class RemoteParameterSubscription<BoolParamInfo>;
template class RemoteParameterSubscription<FloatParamInfo>;
template class RemoteParameterSubscription<EnumParamInfo>;
template class RemoteParamSubscriber<BoolParamInfo>;
template class RemoteParamSubscriber<FloatParamInfo>;
template class RemoteParamSubscriber<EnumParamInfo>;

}  // namespace RemoteParams_details

namespace {

// A text parameter over a memory storage that, while connected, writes through to the publisher.
class RemoteStringParam : public Controller::Param<String> {
public:
    explicit RemoteStringParam(std::shared_ptr<SubscriberDelegate::SubscriptionConnection> first)
        : Controller::Param<String>(std::make_unique<Controller::ParamMemoryStorage<String>>(String("")))
    {
        // The base starts with empty text, which remains if the first request gets no answer.
        Attach(std::move(first));
    }

    // The current remote value is stored locally only, then writes go out through the connection.
    void Attach(std::shared_ptr<SubscriberDelegate::SubscriptionConnection> attached)
    {
        // Cleared first because StoreValue sends whenever a connection is set; otherwise the
        // fetched text would be written back to the publisher. Without an answer the present text
        // stays.
        connection.reset();
        if (const std::optional<Bytes> bytes = attached->Get())
            SetValue(DecodeStringValue(*bytes));
        connection = std::move(attached);
    }
    void Detach() { connection.reset(); }
    // The publisher's own value: stored without being sent back.
    void Receive(const String& text) { Controller::Param<String>::StoreValue(text); }

protected:
    // Without a connection the condition stops before sending and the text is only stored. With
    // one, a refused write returns early and the former text remains. Receive names the base
    // version explicitly to bypass this override.
    void StoreValue(String text) override
    {
        // Sent even when unchanged: the publisher decides what a write means.
        if (connection && !connection->Set(EncodeStringValue(text)))
            return;
        Controller::Param<String>::StoreValue(std::move(text));
    }

private:
    std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection;
};

// Unlike the numeric kinds, the same parameter object serves both states, so connecting and
// disconnecting only swap its connection.
class RemoteStringSubscription : public SubscriberDelegate::SubscriptionData {
public:
    explicit RemoteStringSubscription(std::shared_ptr<RemoteStringParam> local) : param(std::move(local)) {}

    boost::any GetKVCObject() override { return boost::any(static_cast<Controller::Param<String>*>(param.get())); }
    void Connected(std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection, ByteView) override
    {
        param->Attach(std::move(connection));
    }
    void Disconnected() override { param->Detach(); }
    void OnEvent(ByteView bytes) override { param->Receive(DecodeStringValue(bytes)); }

private:
    std::shared_ptr<RemoteStringParam> param;
};

}  // namespace

boost::any StringParamSubscriber::Decode(ByteView bytes)
{
    return boost::any(DecodeStringValue(bytes));
}

Bytes StringParamSubscriber::Encode(boost::any value)
{
    // The held type must be exactly const String*; a null pointer gives empty bytes, whereas an
    // empty text is still encoded.
    if (const String* const* text = boost::any_cast<const String*>(&value))
        return *text == nullptr ? Bytes() : EncodeStringValue(**text);
    return {};
}

std::shared_ptr<SubscriberDelegate::SubscriptionData> StringParamSubscriber::CreateSubscription(
    std::shared_ptr<SubscriptionConnection> connection, ByteView)
{
    return std::make_shared<RemoteStringSubscription>(std::make_shared<RemoteStringParam>(std::move(connection)));
}

}  // namespace RemoteKVC
