#pragma once

#include <memory>
#include <optional>

#include <boost/any.hpp>

#include "context/messaging/RemoteKVCPack.h"

namespace RemoteKVC {

// What the subscriber does with the values of one kind ("bool", "float", "enum", "string"): reads
// and writes their bytes, and turns a subscription to a remote value into a local object.
class SubscriberDelegate {
public:
    // The way a subscription reaches its remote value: each call is one synchronous request.
    class SubscriptionConnection {
    public:
        virtual ~SubscriptionConnection() = default;
        // [subscriber's thread] The value's bytes; nothing without an accepted answer.
        virtual std::optional<Bytes> Get() = 0;
        // [subscriber's thread] True when the publisher confirmed the write.
        virtual bool Set(ByteView bytes) = 0;
    };

    // One subscription's local side. The subscriber drives it as the publisher comes and goes.
    class SubscriptionData {
    public:
        virtual ~SubscriptionData() = default;
        // [subscriber's thread] The local object that stands for the remote value.
        virtual boost::any GetKVCObject() = 0;
        // [subscriber's thread] The publisher is reachable again under a new connection.
        virtual void Connected(std::shared_ptr<SubscriptionConnection> connection, ByteView metadata) = 0;
        // [subscriber's thread] The publisher went: the local object keeps its last value.
        virtual void Disconnected() = 0;
        // [subscriber's thread] An "rkvc.event" of the value.
        virtual void OnEvent(ByteView bytes) = 0;
    };

    virtual ~SubscriberDelegate() = default;

    // [any-thread] The value read from the bytes.
    virtual boost::any Decode(ByteView bytes) = 0;
    // [any-thread] The bytes of a value of the kind; empty for any other content.
    virtual Bytes Encode(boost::any value) = 0;
    // [subscriber's thread] The local side of an established subscription.
    virtual std::shared_ptr<SubscriptionData> CreateSubscription(std::shared_ptr<SubscriptionConnection> connection,
                                                                 ByteView metadata) = 0;
};

}  // namespace RemoteKVC
