#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/String.h"
#include "context/messaging/MessageClientInterface.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/SubscriberDelegate.h"
#include "controller/KeyValueCoding.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"

class DestructorObserver;

namespace RemoteKVC {

// The monotonic clock that ages the subscriber's publisher set, in nanoseconds.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // [any-thread]
    virtual int64_t Nanoseconds() const = 0;
    // [any-thread] The platform's performance counter.
    static const MonotonicClock& System();
};

// A publisher that answered with its name.
struct PublisherName {
    Util::QxUUID uuid;
    String name;
};

// [any-thread] baseName when no name equals it; otherwise "baseName N" with N one above the
// largest number that a name "baseName <number>" carries (at least 2). Prefixes are compared
// case-sensitively; a number that has no successor in 64 bits is not followed.
String MakeUniqueName(const String& baseName, const std::vector<PublisherName>& names);

// The asking end of remote key-value coding for one instance: it knows the reachable publishers,
// reads, writes and subscribes to their values, and hands their events to its subscriptions.
// Its key-value face answers a publisher's UUID text with the publisher's entry, whose keys are the
// subscribed key paths (whole, dots included) and whose values are the local parameters.
//
// Requests wait for their answers only while their own send runs (the message client delivers to
// instances of this process inside Send). One thread at a time; nothing here locks.
class Subscriber : public Controller::KeyValueCoding, public std::enable_shared_from_this<Subscriber> {
public:
    // The connection a subscription keeps: each call asks the subscriber while it lives.
    class SubscriptionConnection final : public SubscriberDelegate::SubscriptionConnection {
    public:
        using Getter = std::function<std::optional<Bytes>()>;
        using Setter = std::function<bool(ByteView)>;

        SubscriptionConnection(Getter getter, Setter setter) : getter_(std::move(getter)), setter_(std::move(setter)) {}
        // Empty function objects raise std::bad_function_call.
        std::optional<Bytes> Get() override { return getter_(); }
        bool Set(ByteView bytes) override { return setter_(bytes); }

    private:
        Getter getter_;
        Setter setter_;
    };

    struct SubscriptionRecord {
        // The kind name sent as "type".
        String kind;
        std::shared_ptr<SubscriberDelegate::SubscriptionData> data;
        // Empty while the subscription is not established.
        std::shared_ptr<SubscriberDelegate::SubscriptionConnection> connection;
    };

    // One publisher's subscriptions, by key path.
    class PublisherEntry final : public Controller::KeyValueCoding {
    public:
        // The subscription's local object; empty for a path without a subscription.
        boost::any ValueForKey(const String& kvcPath) override;
        // The rest of a path below the entry is one key path of the publisher's.
        boost::any ValueForKeyPath(const String& kvcPath) override;
        Controller::KVCObject* KVCObjectForKeyPath(const String& kvcPath) override;
        std::set<String> AllKeys() override;

        // Switched only by the presence handling (and set when the entry is made).
        bool present = false;
        std::map<String, SubscriptionRecord> subscriptions;
    };

    struct ValueKind {
        String name;
        std::shared_ptr<SubscriberDelegate> delegate;
    };

    using OpenedConnection = std::pair<std::shared_ptr<SubscriptionConnection>, Bytes>;

    // [subscriber's thread] Asks for the publishers at once and listens to their broadcasts. The
    // clock outlives the subscriber.
    static std::shared_ptr<Subscriber> Create(std::shared_ptr<IPC::MessageClientInterface> client,
                                              const MonotonicClock& clock = MonotonicClock::System());
    // [subscriber's thread] Ends the established subscriptions of the present publishers.
    ~Subscriber() override;
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    // [subscriber's thread] The known publishers, asked for again once the last request is 60 s old.
    const std::set<Util::QxUUID>& GetPublishers();

    // [subscriber's thread] Each one synchronous request.
    std::optional<Bytes> Get(const Util::QxUUID& uuid, const String& kvcPath, const String& kind);
    bool Set(const Util::QxUUID& uuid, const String& kvcPath, const String& kind, ByteView bytes);
    std::optional<Bytes> Subscribe(const Util::QxUUID& uuid, const String& kvcPath, const String& kind);
    // Raises std::bad_weak_ptr on a subscriber that no shared pointer owns.
    std::optional<OpenedConnection> OpenConnection(const Util::QxUUID& uuid, const String& kvcPath, const String& kind);
    // Expects no answer.
    void Unsubscribe(const Util::QxUUID& uuid, const String& kvcPath, const String& kind);
    std::optional<String> GetStringValue(const Util::QxUUID& uuid, const String& kvcPath);

    // [subscriber's thread] The names of the publishers whose value under typePath is one of
    // acceptedTypes, in UUID order.
    std::vector<PublisherName> CollectPublisherNames(const std::vector<String>& acceptedTypes, const String& typePath,
                                                     const String& namePath);

    // [subscriber's thread] Subscribes to a publisher's value of a registered kind and keeps the
    // subscription in the publisher's entry (made, present, when missing). The local side of the
    // subscription, or null when the kind is unknown, the publisher is known to be away or refuses.
    // A path that has a subscription already gives that one.
    std::shared_ptr<SubscriberDelegate::SubscriptionData> AddSubscription(const Util::QxUUID& uuid,
                                                                          const String& kvcPath, const String& kind);

    // [subscriber's thread] Key-value coding: keys are publisher UUID texts.
    boost::any ValueForKey(const String& key) override;
    std::set<String> AllKeys() override;

    const std::map<String, std::shared_ptr<PublisherEntry>>& GetEntries() const { return entries_; }
    // The kind registered for a value type (typeid(bool), typeid(float), typeid(unsigned int),
    // typeid(String)); null when none is.
    const ValueKind* KindForValueType(const std::type_info& type) const;

    // Emitted after every change of the publisher set by a broadcast.
    Signal<>& GetPublishersChangedSignal() { return publishersChanged_; }
    // (uuid, true) when a publisher becomes known, (uuid, false) when it goes.
    Signal<Util::QxUUID, bool>& GetPublisherPresenceChangedSignal() { return publisherPresenceChanged_; }

private:
    Subscriber(std::shared_ptr<IPC::MessageClientInterface> client, const MonotonicClock& clock);

    template <class Accept>
    void Request(const char* requestName, const char* replyName, const Packer& payload, Accept accept);
    void RegisterKind(const String& name, std::shared_ptr<SubscriberDelegate> delegate, const std::type_info& paramType,
                      const std::type_info& valueType);
    const ValueKind* KindNamed(const String& name) const;
    void RefreshPublishers();

    void OnHello(const IPC::Payload& payload, uint32_t sender);
    void OnGoodbye(const IPC::Payload& payload, uint32_t sender);
    void OnUUIDChanged(const IPC::Payload& payload, uint32_t sender);
    void OnEvent(const IPC::Payload& payload, uint32_t sender);
    void OnPresenceChanged(const Util::QxUUID& uuid, bool present);
    // As a goodbye of every publisher that spoke through that client.
    void OnClientGone(uint32_t client);

    Signal<> publishersChanged_;
    Signal<Util::QxUUID, bool> publisherPresenceChanged_;
    std::map<String, std::shared_ptr<PublisherEntry>> entries_;
    std::unordered_map<std::type_index, ValueKind> kindsByValueType_;
    // Filled for the kinds' parameter classes; nothing reads it yet.
    std::unordered_map<std::type_index, ValueKind> kindsByParamType_;
    std::shared_ptr<IPC::MessageClientInterface> client_;
    std::unique_ptr<DestructorObserver> handlerTracker_;
    std::unique_ptr<Trackable> trackable_;
    std::set<Util::QxUUID> publishers_;
    // The client each publisher last spoke through.
    std::map<Util::QxUUID, uint32_t> publisherClients_;
    int64_t lastRefresh_ = 0;
    const MonotonicClock& clock_;
};

}  // namespace RemoteKVC
