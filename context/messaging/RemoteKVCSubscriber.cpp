/*
 * Keeps a local picture of the publishers reachable over a message client, asks them for values
 * and routes their events to local subscriptions. Get, set and subscribe requests share one helper
 * that listens for replies just while its send runs, so a result is there when the call returns or
 * not at all. Presence notices update the publisher set first and then emit a signal, which the
 * subscriber itself follows to drop or reopen connections. An entry outlasts its publisher's
 * absence, so its subscriptions can be opened again when the same UUID returns. Sending can let
 * broadcasts in, so state used after a send must be copied or looked up again.
 */
#include "context/messaging/RemoteKVCSubscriber.h"

#include <limits>
#include <string>
#include <utility>

#include "context/messaging/RemoteKVCPublisher.h"
#include "context/messaging/RemoteParamSubscriptions.h"
#include "controller/Object.h"
#include "controller/ParamTypes.h"
#include "platform/system/SystemInfo.h"

namespace RemoteKVC {

namespace {

// Sixty seconds in the unit of MonotonicClock; a set exactly this old is asked for again.
constexpr int64_t kRefreshNanoseconds = 60'000'000'000;

class PerformanceCounterClock final : public MonotonicClock {
public:
    int64_t Nanoseconds() const override
    {
        int64_t counter = 0;
        int64_t frequency = 0;
        // A frequency of zero or less is turned away here because both divisions below use it as
        // divisor.
        if (!Win::QueryPerformanceCounter(counter) || !Win::QueryPerformanceFrequency(frequency) || frequency <= 0)
            return 0;
        constexpr int64_t kBillion = 1'000'000'000;
        // Whole seconds and the remainder are scaled apart to keep the products within 64 bits.
        // With a frequency of 10,000,000 and a counter of 25,000,000 this gives 2 * 10^9 +
        // 5,000,000 * 10^9 / 10,000,000 = 2,500,000,000. Scaling the whole counter first would
        // overflow at that frequency once it passed about 9.2 * 10^9, roughly 15 minutes of
        // counting.
        return counter / frequency * kBillion + counter % frequency * kBillion / frequency;
    }
};

bool SameText(const String& a, const String& b)
{
    // An exact byte comparison: names that differ in letter case alone are different kinds or key
    // paths.
    return a.Bytes() == b.Bytes();
}

}  // namespace

const MonotonicClock& MonotonicClock::System()
{
    // Built on the first call and kept until the program ends, so the reference may be stored by a
    // subscriber.
    static const PerformanceCounterClock clock;
    return clock;
}

// One pass notes whether the bare name is taken and which number comes next. For the base "Deck"
// and the names "Deck", "Deck 2" and "Deck 7", next goes from 2 to 3 to 8 and the result is "Deck
// 8"; the gaps are not filled. With "Deck 5" alone the bare name is free and "Deck" is returned.
String MakeUniqueName(const String& baseName, const std::vector<PublisherName>& names)
{
    bool taken = false;
    int64_t next = 2;
    const std::string& base = baseName.Bytes();
    for (const PublisherName& entry : names) {
        const std::string& name = entry.name.Bytes();
        if (name.compare(0, base.size(), base) != 0)
            continue;
        if (name.size() == base.size()) {
            taken = true;
            continue;
        }
        // A numbered name needs the space and at least one character after it, so "Decks" and
        // "Deck " do not count for "Deck".
        if (name.size() < base.size() + 2 || name[base.size()] != ' ')
            continue;
        const std::optional<int64_t> number = String(name.substr(base.size() + 1)).ToInt64();
        // The largest number has no successor: following it would wrap the count round.
        if (number && *number >= next && *number != std::numeric_limits<int64_t>::max())
            next = *number + 1;
    }
    if (!taken)
        return baseName;
    return baseName + String(" ") + String::Number(next);
}

// The connection is not looked at: while the publisher is away, the path still gives its local
// object.
boost::any Subscriber::PublisherEntry::ValueForKey(const String& kvcPath)
{
    const auto record = subscriptions.find(kvcPath);
    if (record == subscriptions.end() || !record->second.data)
        return {};
    return record->second.data->GetKVCObject();
}

boost::any Subscriber::PublisherEntry::ValueForKeyPath(const String& kvcPath)
{
    return ValueForKey(kvcPath);
}

Controller::KVCObject* Subscriber::PublisherEntry::KVCObjectForKeyPath(const String& kvcPath)
{
    return KVCObjectForKey(kvcPath);
}

std::set<String> Subscriber::PublisherEntry::AllKeys()
{
    std::set<String> keys;
    for (const auto& [path, record] : subscriptions)
        keys.insert(path);
    return keys;
}

std::shared_ptr<Subscriber> Subscriber::Create(std::shared_ptr<IPC::MessageClientInterface> client,
                                               const MonotonicClock& clock)
{
    // The constructor is private, which rules out std::make_shared. Shared ownership is needed
    // because OpenConnection calls shared_from_this.
    return std::shared_ptr<Subscriber>(new Subscriber(std::move(client), clock));
}

Subscriber::Subscriber(std::shared_ptr<IPC::MessageClientInterface> client, const MonotonicClock& clock)
    : client_(std::move(client)), clock_(clock)
{
    handlerTracker_ = std::make_unique<DestructorObserver>();
    trackable_ = std::make_unique<Trackable>();
    // Runs before the handlers below are installed, when there are no entries whose connections
    // could need attention.
    RefreshPublishers();

    // The handlers capture a bare this, so they must not outlive the subscriber; handlerTracker_
    // bounds their life and the destructor resets it.
    const auto install = [this](const char* name, void (Subscriber::*handler)(const IPC::Payload&, uint32_t)) {
        client_->AddHandler(name, handlerTracker_.get(), [this, handler](const IPC::Payload& payload, uint32_t sender) {
            (this->*handler)(payload, sender);
        });
    };
    install(kHelloMessage, &Subscriber::OnHello);
    install(kGoodbyeMessage, &Subscriber::OnGoodbye);
    install(kUUIDChangedMessage, &Subscriber::OnUUIDChanged);
    install(kEventMessage, &Subscriber::OnEvent);

    // By following its own signal the subscriber handles connections in one place, whichever
    // notice caused the change.
    publisherPresenceChanged_.Connect(*trackable_,
                                      [this](Util::QxUUID uuid, bool present) { OnPresenceChanged(uuid, present); });
    // The client may have no such signal; publishers then leave the set through goodbyes, UUID
    // changes or a refresh.
    if (Signal<unsigned>* gone = client_->ClientGoneSignal())
        gone->Connect(*trackable_, [this](unsigned goneClient) { OnClientGone(goneClient); });

    using namespace RemoteParams_details;
    // The names are the "type" texts sent in requests, so they must match the kind names the
    // publishers registered. An enum travels as a kind of its own but is found by the value type
    // unsigned int.
    RegisterKind("bool", std::make_shared<RemoteParamSubscriber<BoolParamInfo>>(), typeid(Controller::BoolParam),
                 typeid(bool));
    RegisterKind("float", std::make_shared<RemoteParamSubscriber<FloatParamInfo>>(), typeid(Controller::FloatParam),
                 typeid(float));
    RegisterKind("enum", std::make_shared<RemoteParamSubscriber<EnumParamInfo>>(), typeid(Controller::EnumParam),
                 typeid(unsigned int));
    RegisterKind("string", std::make_shared<StringParamSubscriber>(), typeid(Controller::Param<String>),
                 typeid(String));
}

Subscriber::~Subscriber()
{
    // Sent while client_ still exists. Records without a connection are passed over, since there
    // is no established subscription to end.
    for (const auto& [key, entry] : entries_) {
        if (!entry->present)
            continue;
        const Util::QxUUID uuid = Util::QxUUID::FromString(key);
        for (const auto& [path, record] : entry->subscriptions) {
            if (record.connection)
                Unsubscribe(uuid, path, record.kind);
        }
    }
    publishers_.clear();
    // Signal connections and handlers call into this object, so they end before the client is
    // released and the containers they work on are cleared.
    trackable_.reset();
    handlerTracker_.reset();
    client_.reset();
    kindsByValueType_.clear();
    kindsByParamType_.clear();
    entries_.clear();
}

// Registering the same type again replaces the earlier kind. Both maps share one delegate.
void Subscriber::RegisterKind(const String& name, std::shared_ptr<SubscriberDelegate> delegate,
                              const std::type_info& paramType, const std::type_info& valueType)
{
    const ValueKind kind{name, std::move(delegate)};
    kindsByParamType_.insert_or_assign(std::type_index(paramType), kind);
    kindsByValueType_.insert_or_assign(std::type_index(valueType), kind);
}

const Subscriber::ValueKind* Subscriber::KindForValueType(const std::type_info& type) const
{
    const auto kind = kindsByValueType_.find(std::type_index(type));
    return kind == kindsByValueType_.end() ? nullptr : &kind->second;
}

// Neither map is keyed by name, so the kinds are walked.
const Subscriber::ValueKind* Subscriber::KindNamed(const String& name) const
{
    for (const auto& [type, kind] : kindsByValueType_) {
        if (SameText(kind.name, name))
            return &kind;
    }
    return nullptr;
}

// Accept may run not at all, once or several times. The handler is chosen by message name alone,
// so accept must itself check that a reply belongs to this request.
template <class Accept>
void Subscriber::Request(const char* requestName, const char* replyName, const Packer& payload, Accept accept)
{
    // Only answers that arrive while the request is being sent count.
    DestructorObserver tracker;
    // Installed before the send, since answers arrive inside it. Accept is captured by reference,
    // which holds because the local tracker ends with this call.
    client_->AddHandler(replyName, &tracker, [&accept](const IPC::Payload& reply, uint32_t) { accept(ViewOf(reply)); });
    client_->Send(requestName, payload.View());
}

// Replaces the whole set, including what broadcasts added during the request. The replacement
// emits no signal, so it does not switch the presence of an entry. The time is taken after the
// request, so the age counts from its end.
void Subscriber::RefreshPublishers()
{
    std::set<Util::QxUUID> found = RequestPublisherUUIDs(*client_);
    publishers_ = std::move(found);
    lastRefresh_ = clock_.Nanoseconds();
}

// The reference is to the live set, which later broadcasts and refreshes change; copy it before
// sending requests while walking over it.
const std::set<Util::QxUUID>& Subscriber::GetPublishers()
{
    if (clock_.Nanoseconds() - lastRefresh_ >= kRefreshNanoseconds)
        RefreshPublishers();
    return publishers_;
}

// Empty when no matching answer arrives during the send, when the publisher refuses, or when the
// reply cannot be read; the caller cannot tell these apart.
std::optional<Bytes> Subscriber::Get(const Util::QxUUID& uuid, const String& kvcPath, const String& kind)
{
    std::optional<Bytes> result;
    Request(kGetMessage, kGotMessage, PackRequest(RemoteKVC::Request{uuid, kvcPath, kind, {}}), [&](ByteView reply) {
        std::optional<Answer> got = ReadGot(reply);
        if (got && got->publisherUUID == uuid && SameText(got->kvcPath, kvcPath) && got->success)
            result = std::move(got->bytes);
    });
    return result;
}

bool Subscriber::Set(const Util::QxUUID& uuid, const String& kvcPath, const String& kind, ByteView bytes)
{
    bool result = false;
    const RemoteKVC::Request request{uuid, kvcPath, kind, Bytes(bytes.begin(), bytes.end())};
    Request(kSetMessage, kSetResultMessage, PackSet(request), [&](ByteView reply) {
        const std::optional<Answer> answer = ReadSetResult(reply);
        // The last matching answer decides, even if it reports failure; without one the result
        // stays false.
        if (answer && answer->publisherUUID == uuid && SameText(answer->kvcPath, kvcPath))
            result = answer->success;
    });
    return result;
}

std::optional<Bytes> Subscriber::Subscribe(const Util::QxUUID& uuid, const String& kvcPath, const String& kind)
{
    std::optional<Bytes> result;
    const uint32_t self = client_->ClientId();
    Request(kSubscribeMessage, kSubscribeResultMessage, PackRequest(RemoteKVC::Request{uuid, kvcPath, kind, {}}),
            [&](ByteView reply) {
                std::optional<Answer> answer = ReadSubscribeResult(reply);
                // The subscriber ID is checked as well, because another client may be subscribing
                // to the same path of the same publisher. Success with empty metadata still gives
                // a filled optional.
                if (answer && answer->publisherUUID == uuid && SameText(answer->kvcPath, kvcPath) &&
                    answer->subscriberID == self && answer->success)
                    result = std::move(answer->bytes);
            });
    return result;
}

std::optional<Subscriber::OpenedConnection> Subscriber::OpenConnection(const Util::QxUUID& uuid, const String& kvcPath,
                                                                       const String& kind)
{
    // Taken before the request, so a subscriber without an owner raises before anything is sent.
    // The reference is weak because the entries hold the connections: a strong one would form a
    // cycle and keep the subscriber alive. Once the subscriber is gone, a connection still held
    // elsewhere reads as empty and refuses to write.
    const std::weak_ptr<Subscriber> self = shared_from_this();
    std::optional<Bytes> metadata = Subscribe(uuid, kvcPath, kind);
    if (!metadata)
        return std::nullopt;
    auto connection = std::make_shared<SubscriptionConnection>(
        [self, uuid, kvcPath, kind]() -> std::optional<Bytes> {
            if (const std::shared_ptr<Subscriber> subscriber = self.lock())
                return subscriber->Get(uuid, kvcPath, kind);
            return std::nullopt;
        },
        [self, uuid, kvcPath, kind](ByteView bytes) {
            if (const std::shared_ptr<Subscriber> subscriber = self.lock())
                return subscriber->Set(uuid, kvcPath, kind, bytes);
            return false;
        });
    return OpenedConnection(std::move(connection), std::move(*metadata));
}

// Only sends the message; the record in entries_ is left as it is.
void Subscriber::Unsubscribe(const Util::QxUUID& uuid, const String& kvcPath, const String& kind)
{
    client_->Send(kUnsubscribeMessage, PackRequest(RemoteKVC::Request{uuid, kvcPath, kind, {}}).View());
}

std::optional<String> Subscriber::GetStringValue(const Util::QxUUID& uuid, const String& kvcPath)
{
    const ValueKind* kind = KindForValueType(typeid(String));
    if (kind == nullptr || !kind->delegate)
        return std::nullopt;
    // Copied: a broadcast that arrives during the request may not change what is used after it.
    const ValueKind used = *kind;
    const std::optional<Bytes> bytes = Get(uuid, kvcPath, used.name);
    if (!bytes)
        return std::nullopt;
    const boost::any value = used.delegate->Decode(*bytes);
    // The pointer form of any_cast gives null for an empty value or another type, where the value
    // form would raise.
    if (const String* text = boost::any_cast<String>(&value))
        return *text;
    return std::nullopt;
}

std::vector<PublisherName> Subscriber::CollectPublisherNames(const std::vector<String>& acceptedTypes,
                                                             const String& typePath, const String& namePath)
{
    // A copy: broadcasts during the requests change the set.
    const std::set<Util::QxUUID> publishers = GetPublishers();
    std::vector<PublisherName> names;
    for (const Util::QxUUID& uuid : publishers) {
        // The type is asked for first, so the name costs a request only for accepted publishers:
        // three publishers with one accepted make four requests. A publisher that fails to answer
        // either question is left out.
        const std::optional<String> type = GetStringValue(uuid, typePath);
        if (!type)
            continue;
        bool accepted = false;
        for (const String& acceptedType : acceptedTypes)
            accepted = accepted || *type == acceptedType;
        if (!accepted)
            continue;
        if (std::optional<String> name = GetStringValue(uuid, namePath))
            names.push_back({uuid, std::move(*name)});
    }
    return names;
}

std::shared_ptr<SubscriberDelegate::SubscriptionData> Subscriber::AddSubscription(const Util::QxUUID& uuid,
                                                                                  const String& kvcPath,
                                                                                  const String& kind)
{
    // An unknown kind ends the call before a message is sent.
    const ValueKind* found = KindNamed(kind);
    if (found == nullptr || !found->delegate)
        return nullptr;
    const std::shared_ptr<SubscriberDelegate> delegate = found->delegate;
    const String key = uuid.ToString();
    auto entry = entries_.find(key);
    if (entry != entries_.end()) {
        // An existing record is returned whatever kind was asked for, and even while its publisher
        // is absent.
        const auto record = entry->second->subscriptions.find(kvcPath);
        if (record != entry->second->subscriptions.end())
            return record->second.data;
        // An absent publisher's subscriptions are made again when it returns, not before.
        if (!entry->second->present)
            return nullptr;
    }
    // A refusal returns before entries_ is touched, so it leaves no empty entry behind.
    std::optional<OpenedConnection> connection = OpenConnection(uuid, kvcPath, kind);
    if (!connection)
        return nullptr;
    std::shared_ptr<SubscriberDelegate::SubscriptionData> data =
        delegate->CreateSubscription(connection->first, connection->second);
    // Looked up again: the requests above may have let broadcasts change the entries.
    std::shared_ptr<PublisherEntry>& slot = entries_[key];
    if (!slot) {
        slot = std::make_shared<PublisherEntry>();
        // A new entry starts as present because the publisher has just answered the subscription.
        slot->present = true;
    }
    slot->subscriptions.insert_or_assign(kvcPath, SubscriptionRecord{kind, data, std::move(connection->first)});
    return data;
}

boost::any Subscriber::ValueForKey(const String& key)
{
    const auto entry = entries_.find(key);
    if (entry == entries_.end())
        return {};
    // The cast matters: boost::any is read back by its exact stored type, so a PublisherEntry
    // pointer would not be found by a reader asking for KeyValueCoding. The pointer does not own
    // the entry, which stays until the subscriber is destroyed.
    return boost::any(static_cast<Controller::KeyValueCoding*>(entry->second.get()));
}

std::set<String> Subscriber::AllKeys()
{
    std::set<String> keys;
    for (const auto& [key, entry] : entries_)
        keys.insert(key);
    return keys;
}

// The set and the client are recorded before the signals, so a listener that asks for the
// publishers sees the new one. A repeated hello emits again, but an entry already present keeps
// its connections.
void Subscriber::OnHello(const IPC::Payload& payload, uint32_t sender)
{
    const std::optional<Util::QxUUID> uuid = ReadUUID(ViewOf(payload));
    if (!uuid)
        return;
    publishers_.insert(*uuid);
    publisherClients_[*uuid] = sender;
    publisherPresenceChanged_.Emit(*uuid, true);
    publishersChanged_.Emit();
}

void Subscriber::OnGoodbye(const IPC::Payload& payload, uint32_t)
{
    const std::optional<Util::QxUUID> uuid = ReadUUID(ViewOf(payload));
    if (!uuid)
        return;
    publishers_.erase(*uuid);
    publisherClients_.erase(*uuid);
    publisherPresenceChanged_.Emit(*uuid, false);
    publishersChanged_.Emit();
}

void Subscriber::OnClientGone(uint32_t client)
{
    // The UUIDs are gathered first because listeners run by the signals may change
    // publisherClients_ during the walk. If the client carried two publishers, two presence
    // signals follow but a single change signal.
    std::vector<Util::QxUUID> gone;
    for (auto it = publisherClients_.begin(); it != publisherClients_.end();) {
        if (it->second == client) {
            gone.push_back(it->first);
            it = publisherClients_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Util::QxUUID& uuid : gone) {
        publishers_.erase(uuid);
        publisherPresenceChanged_.Emit(uuid, false);
    }
    if (!gone.empty())
        publishersChanged_.Emit();
}

void Subscriber::OnUUIDChanged(const IPC::Payload& payload, uint32_t sender)
{
    const std::optional<UUIDChange> change = ReadUUIDChanged(ViewOf(payload));
    if (!change)
        return;
    publishers_.erase(change->oldUUID);
    publishers_.insert(change->newUUID);
    publisherClients_.erase(change->oldUUID);
    publisherClients_[change->newUUID] = sender;
    // The old UUID's connections are dropped before those of the new one are opened. Records do
    // not move between entries: the old entry keeps its own, and only subscriptions already kept
    // under the new UUID are opened here.
    publisherPresenceChanged_.Emit(change->oldUUID, false);
    publisherPresenceChanged_.Emit(change->newUUID, true);
    publishersChanged_.Emit();
}

void Subscriber::OnEvent(const IPC::Payload& payload, uint32_t)
{
    const std::optional<Event> event = ReadEvent(ViewOf(payload));
    if (!event)
        return;
    const auto entry = entries_.find(event->publisherUUID.ToString());
    if (entry == entries_.end() || !entry->second->present)
        return;
    const auto record = entry->second->subscriptions.find(event->kvcPath);
    // A publisher sends one event per change for all its subscribers, so events can arrive for
    // paths this subscriber never subscribed to or has no connection for; they are dropped.
    if (record == entry->second->subscriptions.end() || !record->second.connection || !record->second.data)
        return;
    // Held: the subscription may be replaced while it handles its event.
    const std::shared_ptr<SubscriberDelegate::SubscriptionData> data = record->second.data;
    data->OnEvent(event->eventData);
}

// Brings an entry's connections in line with the publisher's presence. The local data objects
// survive both directions, so whoever holds one keeps it while connections come and go.
void Subscriber::OnPresenceChanged(const Util::QxUUID& uuid, bool present)
{
    const auto found = entries_.find(uuid.ToString());
    if (found == entries_.end())
        return;
    // Held, and the paths taken first: requests below let broadcasts in.
    const std::shared_ptr<PublisherEntry> entry = found->second;
    // Repeated notices stop here, which keeps a second hello from subscribing again.
    if (entry->present == present)
        return;
    entry->present = present;
    std::vector<String> paths;
    for (const auto& [path, record] : entry->subscriptions)
        paths.push_back(path);
    for (const String& path : paths) {
        const auto record = entry->subscriptions.find(path);
        if (record == entry->subscriptions.end() || !record->second.data)
            continue;
        // Skips a record already in the wanted state: connected when the publisher returns, or
        // unconnected when it leaves.
        if (static_cast<bool>(record->second.connection) == present)
            continue;
        const std::shared_ptr<SubscriberDelegate::SubscriptionData> data = record->second.data;
        if (!present) {
            data->Disconnected();
            record->second.connection.reset();
            continue;
        }
        // Copied because the record may be replaced while the request runs.
        const String kind = record->second.kind;
        std::optional<OpenedConnection> connection = OpenConnection(uuid, path, kind);
        // A refused path stays without a connection; it is tried again when the publisher next
        // goes from absent to present.
        if (!connection)
            continue;
        const auto again = entry->subscriptions.find(path);
        // Goes on only if the path still belongs to the same data object; a record put there
        // during the request is left alone.
        if (again == entry->subscriptions.end() || again->second.data != data)
            continue;
        // Stored before Connected runs, so an event arriving during that call already passes the
        // connection check in OnEvent.
        again->second.connection = connection->first;
        data->Connected(connection->first, connection->second);
    }
}

}  // namespace RemoteKVC
