#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <boost/any.hpp>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/String.h"
#include "context/messaging/MessageClientInterface.h"
#include "context/messaging/PublishDelegate.h"
#include "context/messaging/RemoteKVCMessages.h"

class DestructorObserver;
class Trackable;

namespace Controller {
class KeyValueCoding;
}  // namespace Controller

namespace RemoteKVC {

// The UUIDs of the publishers that answer "rkvc.request_uuids" through this client, while the
// request is being sent (so those of this process, and of others whose answers arrive in time).
// The client's own instance is never among them.
std::set<Util::QxUUID> RequestPublisherUUIDs(IPC::MessageClientInterface& client);

// The serving end of remote key-value coding for one instance: it owns the instance's UUID on the
// channel, announces it, answers "rkvc.get", "rkvc.set" and "rkvc.subscribe" addressed to it,
// carries out "rkvc.unsubscribe", and sends one "rkvc.event" per change of a subscribed value
// however many subscribers the key path has.
//
// One thread at a time: the message client hands every delivery to the thread that made it, and the
// parameters it publishes change on that same thread (the host's UI thread). Nothing here locks.
class Publisher : public std::enable_shared_from_this<Publisher> {
public:
    using OnCreated = std::function<void(Publisher&)>;

    struct SubscriptionRecord {
        // The "type" of the first subscription; later subscribers must name the same kind.
        String kind;
        std::set<uint32_t> subscribers;
        // Made when the record was; every later subscriber gets these same bytes.
        Bytes metadata;
        // The delegate's watch on the value; it ends with the record.
        boost::any connection;
    };

    // [ui-thread] kvcRoot outlives the publisher. onCreated may add kinds; empty, it raises
    // std::bad_function_call before anything is sent. An all-zero preferredUUID asks for none; any
    // other is taken when no reachable publisher has it.
    static std::shared_ptr<Publisher> Create(Controller::KeyValueCoding& kvcRoot,
                                             std::shared_ptr<IPC::MessageClientInterface> client,
                                             const OnCreated& onCreated, const Util::QxUUID& preferredUUID);
    // [ui-thread] Says "rkvc.goodbye" once its handlers are gone.
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // [ui-thread] A name that is registered already keeps its first delegate.
    void AddKind(const String& name, std::shared_ptr<PublishDelegate> delegate);
    // [ui-thread] False, changing nothing, when another publisher answers with the new UUID or
    // holds its claim (in any process). Otherwise every subscription ends (subscribers subscribe
    // again under the new UUID).
    bool SetUUID(const Util::QxUUID& newUUID);

    const Util::QxUUID& GetUUID() const { return uuid_; }
    const std::map<String, SubscriptionRecord>& GetSubscriptions() const { return subscriptions_; }

private:
    Publisher(Controller::KeyValueCoding& kvcRoot, std::shared_ptr<IPC::MessageClientInterface> client,
              const Util::QxUUID& preferredUUID);

    void OnRequestUUIDs(const IPC::Payload& payload, uint32_t sender);
    void OnSubscribe(const IPC::Payload& payload, uint32_t sender);
    void OnSet(const IPC::Payload& payload, uint32_t sender);
    void OnGet(const IPC::Payload& payload, uint32_t sender);
    void OnUnsubscribe(const IPC::Payload& payload, uint32_t sender);

    // The kind's delegate and the value at the path, the kind looked up first; false when either
    // is missing.
    bool Resolve(const Request& request, std::shared_ptr<PublishDelegate>& delegate, boost::any& value);
    bool Subscribe(const Request& request, uint32_t sender, Bytes& metadata);
    // Ends every subscription of a client that is gone; a value nobody watches is no longer sent.
    void ForgetSubscriber(uint32_t client);
    void SendEvent(const String& kvcPath, ByteView bytes);
    void Send(const char* name, const Packer& payload);

    Controller::KeyValueCoding& kvcRoot_;
    std::shared_ptr<IPC::MessageClientInterface> client_;
    std::map<String, std::shared_ptr<PublishDelegate>> kinds_;
    std::map<String, SubscriptionRecord> subscriptions_;
    Util::QxUUID uuid_;
    std::unique_ptr<DestructorObserver> handlerTracker_;
    std::unique_ptr<Trackable> goneTracker_;
};

}  // namespace RemoteKVC
