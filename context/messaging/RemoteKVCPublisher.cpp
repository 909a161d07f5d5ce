/*
 * Publishes one key-value-coding tree to peers by message. Incoming requests name a publisher
 * UUID, a path and a kind; the path is looked up in the tree, the kind picks a delegate, and the
 * delegate encodes, sets or watches the value found. Subscriptions are shared per path: the first
 * subscriber starts the watch, later ones join its record, and the record goes with the last.
 * Creation installs handlers and kinds before saying hello, and destruction disconnects before
 * saying goodbye.
 */
#include "context/messaging/RemoteKVCPublisher.h"

#include <utility>

#include "context/messaging/RemoteParams.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/Trackable.h"

namespace RemoteKVC {

namespace {

bool IsAllZero(const Util::QxUUID& uuid)
{
    for (const uint8_t byte : uuid.GetBytes()) {
        if (byte != 0)
            return false;
    }
    return true;
}

}  // namespace

// Collects the UUIDs in a set, so a publisher answering twice counts once; payloads that do not
// read are skipped. The inner scope ends the tracker before the set is returned, because the
// handler writes to it by reference.
std::set<Util::QxUUID> RequestPublisherUUIDs(IPC::MessageClientInterface& client)
{
    std::set<Util::QxUUID> found;
    {
        // Only answers that arrive while the request is being sent count.
        DestructorObserver tracker;
        client.AddHandler(kUUIDMessage, &tracker, [&found](const IPC::Payload& payload, uint32_t) {
            if (const std::optional<Util::QxUUID> uuid = ReadUUID(ViewOf(payload)))
                found.insert(*uuid);
        });
        client.Send(kRequestUUIDsMessage, IPC::Payload{});
    }
    return found;
}

std::shared_ptr<Publisher> Publisher::Create(Controller::KeyValueCoding& kvcRoot,
                                             std::shared_ptr<IPC::MessageClientInterface> client,
                                             const OnCreated& onCreated, const Util::QxUUID& preferredUUID)
{
    // Checked first, so that a caller's mistake never leaves an announced publisher behind.
    if (!onCreated)
        throw std::bad_function_call();
    // The shared pointer must own the publisher before requests are served, since Subscribe hands
    // out weak_from_this() to its watches.
    std::shared_ptr<Publisher> publisher(new Publisher(kvcRoot, std::move(client), preferredUUID));
    // Runs before the hello, so kinds added here are in place when peers learn of the publisher.
    onCreated(*publisher);
    publisher->Send(kHelloMessage, PackUUID(publisher->uuid_));
    return publisher;
}

Publisher::Publisher(Controller::KeyValueCoding& kvcRoot, std::shared_ptr<IPC::MessageClientInterface> client,
                     const Util::QxUUID& preferredUUID)
    : kvcRoot_(kvcRoot), client_(std::move(client)), uuid_(Util::QxUUID::Create())
{
    // Before any handler is installed: this publisher never answers its own collection. Answers
    // of other processes come too late to count, so the claim decides among them: of two
    // processes restoring one state, the later keeps a UUID of its own. (A new random UUID needs
    // no claim.)
    if (!IsAllZero(preferredUUID) && RequestPublisherUUIDs(*client_).count(preferredUUID) == 0 &&
        client_->Claim(preferredUUID.ToString()))
        uuid_ = preferredUUID;

    // The handlers capture a bare `this`, so this tracker must not outlive the publisher's usable
    // state; the destructor resets it early.
    handlerTracker_ = std::make_unique<DestructorObserver>();
    const auto install = [this](const char* name, void (Publisher::*handler)(const IPC::Payload&, uint32_t)) {
        client_->AddHandler(name, handlerTracker_.get(), [this, handler](const IPC::Payload& payload, uint32_t sender) {
            (this->*handler)(payload, sender);
        });
    };
    install(kRequestUUIDsMessage, &Publisher::OnRequestUUIDs);
    install(kSubscribeMessage, &Publisher::OnSubscribe);
    install(kSetMessage, &Publisher::OnSet);
    install(kGetMessage, &Publisher::OnGet);
    install(kUnsubscribeMessage, &Publisher::OnUnsubscribe);
    goneTracker_ = std::make_unique<Trackable>();
    // Without such a signal, subscribers leave only by unsubscribing or when all subscriptions are
    // cleared.
    if (Signal<unsigned>* gone = client_->ClientGoneSignal())
        gone->Connect(*goneTracker_, [this](unsigned goneClient) { ForgetSubscriber(goneClient); });

    AddKind("bool", std::make_shared<RemoteParams_details::RemoteParamPublish<RemoteParams_details::BoolParamInfo>>());
    AddKind("float",
            std::make_shared<RemoteParams_details::RemoteParamPublish<RemoteParams_details::FloatParamInfo>>());
    AddKind("enum", std::make_shared<RemoteParams_details::RemoteParamPublish<RemoteParams_details::EnumParamInfo>>());
    AddKind("string", std::make_shared<StringParamPublish>());
}

Publisher::~Publisher()
{
    // Order matters: both trackers go first, so that no request or gone signal reaches a publisher
    // being taken apart. The goodbye still needs the client and the UUID, so the client is
    // released last. A watch that fires meanwhile sends nothing, as its weak pointer no longer
    // locks.
    goneTracker_.reset();
    handlerTracker_.reset();
    Send(kGoodbyeMessage, PackUUID(uuid_));
    subscriptions_.clear();
    kinds_.clear();
    client_.reset();
}

void Publisher::AddKind(const String& name, std::shared_ptr<PublishDelegate> delegate)
{
    // emplace keeps an existing entry, so a name already registered, the four built-in ones
    // included, cannot be replaced.
    kinds_.emplace(name, std::move(delegate));
}

bool Publisher::SetUUID(const Util::QxUUID& newUUID)
{
    if (newUUID == uuid_)
        return true;
    // The claim is tried only when no publisher answered with this UUID. On refusal, the old UUID
    // and the subscriptions stay as they were.
    if (RequestPublisherUUIDs(*client_).count(newUUID) != 0 || !client_->Claim(newUUID.ToString()))
        return false;
    const UUIDChange change{uuid_, newUUID};
    uuid_ = newUUID;
    // Cleared before the announcement, so that a peer subscribing again in response starts a new
    // record and is neither refused as a duplicate nor wiped afterwards.
    subscriptions_.clear();
    Send(kUUIDChangedMessage, PackUUIDChanged(change));
    return true;
}

void Publisher::Send(const char* name, const Packer& payload)
{
    // A message that cannot go out changes nothing here: the state is as if it had.
    client_->Send(name, payload.View());
}

// Fails for an unknown kind, a null delegate or a path without a value. `delegate` is set only on
// success.
bool Publisher::Resolve(const Request& request, std::shared_ptr<PublishDelegate>& delegate, boost::any& value)
{
    const auto kind = kinds_.find(request.type);
    if (kind == kinds_.end() || !kind->second)
        return false;
    value = kvcRoot_.ValueForKeyPath(request.kvcPath);
    if (value.empty())
        return false;
    delegate = kind->second;
    return true;
}

void Publisher::OnRequestUUIDs(const IPC::Payload&, uint32_t)
{
    Send(kUUIDMessage, PackUUID(uuid_));
}

void Publisher::OnGet(const IPC::Payload& payload, uint32_t sender)
{
    std::optional<Request> request = ReadRequest(ViewOf(payload));
    // An unreadable request or one for another publisher gets silence; one that is ours but fails
    // gets an answer with success false.
    if (!request || request->publisherUUID != uuid_)
        return;
    std::shared_ptr<PublishDelegate> delegate;
    boost::any value;
    const bool resolved = Resolve(*request, delegate, value);
    // The path is moved out only after Resolve has read it.
    Answer answer{uuid_, sender, std::move(request->kvcPath), false, {}};
    if (resolved) {
        if (std::optional<Bytes> bytes = delegate->Get(std::move(value))) {
            answer.success = true;
            answer.bytes = std::move(*bytes);
        }
    }
    Send(kGotMessage, PackGot(answer));
}

void Publisher::OnSet(const IPC::Payload& payload, uint32_t sender)
{
    const std::optional<Request> request = ReadSet(ViewOf(payload));
    if (!request || request->publisherUUID != uuid_)
        return;
    Answer answer{uuid_, sender, request->kvcPath, false, {}};
    std::shared_ptr<PublishDelegate> delegate;
    boost::any value;
    if (Resolve(*request, delegate, value))
        answer.success = delegate->Set(std::move(value), request->value);
    Send(kSetResultMessage, PackSetResult(answer));
}

void Publisher::OnSubscribe(const IPC::Payload& payload, uint32_t sender)
{
    const std::optional<Request> request = ReadRequest(ViewOf(payload));
    if (!request || request->publisherUUID != uuid_)
        return;
    Answer answer{uuid_, sender, request->kvcPath, false, {}};
    answer.success = Subscribe(*request, sender, answer.bytes);
    if (!answer.success)
        answer.bytes.clear();
    Send(kSubscribeResultMessage, PackSubscribeResult(answer));
}

bool Publisher::Subscribe(const Request& request, uint32_t sender, Bytes& metadata)
{
    std::shared_ptr<PublishDelegate> delegate;
    boost::any value;
    if (!Resolve(request, delegate, value))
        return false;
    const auto existing = subscriptions_.find(request.kvcPath);
    if (existing != subscriptions_.end()) {
        SubscriptionRecord& record = existing->second;
        // For example, client 7 subscribes to a path as "float" and creates the record. Client 9
        // joins with "float"; 9 asking for "bool" instead, or 7 asking again, is refused, and the
        // record stays unchanged. The kind is compared first, so a mismatch never inserts the
        // sender.
        if (record.kind.Bytes() != request.type.Bytes() || !record.subscribers.insert(sender).second)
            return false;
        // Later subscribers get the metadata stored at the first subscription; the delegate is not
        // asked again.
        metadata = record.metadata;
        return true;
    }
    std::weak_ptr<Publisher> self = weak_from_this();
    const String kvcPath = request.kvcPath;
    // The watch holds the publisher weakly, so it does not keep it alive, and owns a copy of the
    // path, as the request ends with the handler.
    PublishDelegate::SubscribeResult result = delegate->Subscribe(std::move(value), [self, kvcPath](ByteView bytes) {
        if (const std::shared_ptr<Publisher> publisher = self.lock())
            publisher->SendEvent(kvcPath, bytes);
    });
    if (!result.success)
        return false;
    // Copied before the record takes the original by move below.
    metadata = result.metadata;
    subscriptions_.emplace(
        request.kvcPath,
        SubscriptionRecord{request.type, {sender}, std::move(result.metadata), std::move(result.connection)});
    return true;
}

void Publisher::OnUnsubscribe(const IPC::Payload& payload, uint32_t sender)
{
    const std::optional<Request> request = ReadRequest(ViewOf(payload));
    if (!request || request->publisherUUID != uuid_)
        return;
    std::shared_ptr<PublishDelegate> delegate;
    boost::any value;
    // A path that no longer resolves keeps its record: its watch still runs for the others.
    if (!Resolve(*request, delegate, value))
        return;
    const auto record = subscriptions_.find(request->kvcPath);
    if (record == subscriptions_.end() || record->second.subscribers.erase(sender) == 0)
        return;
    // Dropping the record also drops the connection it holds for the watch. No answer is sent for
    // an unsubscribe.
    if (record->second.subscribers.empty())
        subscriptions_.erase(record);
}

void Publisher::ForgetSubscriber(uint32_t client)
{
    // The loop header has no increment: erase returns the next record, which keeps the iterator
    // valid when a record loses its last subscriber.
    for (auto record = subscriptions_.begin(); record != subscriptions_.end();) {
        record->second.subscribers.erase(client);
        record = record->second.subscribers.empty() ? subscriptions_.erase(record) : std::next(record);
    }
}

void Publisher::SendEvent(const String& kvcPath, ByteView bytes)
{
    // One message per change, however many subscribers the path has, under the UUID held at the
    // time of sending.
    Send(kEventMessage, PackEvent(uuid_, kvcPath, bytes));
}

}  // namespace RemoteKVC
