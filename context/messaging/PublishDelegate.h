#pragma once

#include <functional>
#include <optional>

#include <boost/any.hpp>

#include "context/messaging/RemoteKVCPack.h"

namespace RemoteKVC {

// What the publisher does with the values of one kind ("float", "SpectrumResult" ...): read, write,
// watch and describe the value that a key path resolved to. The publisher never looks inside a
// value itself. Delegates keep no state of their own.
class PublishDelegate {
public:
    // Called with the new value's bytes after every change of a watched value.
    using EventCallback = std::function<void(ByteView)>;

    struct SubscribeResult {
        bool success = false;
        // Holds the watch: while this lives, every change of the value calls the callback.
        // Empty on failure.
        boost::any connection;
        // The "subscriptionMetaData" of the kind; empty on failure.
        Bytes metadata;
    };

    virtual ~PublishDelegate() = default;

    // [the value's thread] The value is what key-value coding gave for the path.
    virtual SubscribeResult Subscribe(boost::any value, EventCallback callback) = 0;
    // [the value's thread] True when the value was written (also when it came out unchanged).
    virtual bool Set(boost::any value, ByteView bytes) = 0;
    // [the value's thread] The value's bytes; nothing when the value is not of this kind.
    virtual std::optional<Bytes> Get(boost::any value) = 0;
};

}  // namespace RemoteKVC
