/*
 * Drives the subscriber side of the remote key-value protocol through messages that publishers,
 * scripted responders and a bare peer send within one process. Most tests wrap a subscriber in
 * Watched, which records its signals, and then compare the publisher set, the recorded signals and
 * the messages that went out. Time comes from a clock that a test moves by hand. Tests derived
 * from Subscribed add a publishing instance that can leave and return under the same UUID. The
 * closing tests send randomly damaged payloads and use the protocol's own readers to decide what
 * should have had an effect.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "context/messaging/RemoteKVCSubscriber.h"
#include "context/messaging/RemoteParamSubscriptions.h"
#include "controller/KeyValueCoding.h"
#include "tests/context/messaging/RemoteKVCTestSupport.h"

namespace {

using namespace RemoteKVCTest;

// A monotonic clock that moves only when the test says so.
class ManualClock final : public MonotonicClock {
public:
    int64_t Nanoseconds() const override { return now; }
    // Public so that a test can advance it directly. The value is in nanoseconds, so the clock
    // starts at one second.
    int64_t now = 1'000'000'000;
};

// One second in the unit of ManualClock::now, so a minute is written as 60 * kSecond.
constexpr int64_t kSecond = 1'000'000'000;

// Builds name entries with a fresh UUID for each, so two entries with equal names would still
// count as different instances.
std::vector<PublisherName> Named(std::initializer_list<const char*> names)
{
    std::vector<PublisherName> entries;
    for (const char* name : names)
        entries.push_back({Util::QxUUID::Create(), String(name)});
    return entries;
}

TEST(MakeUniqueName, CountsTheSiblingsOfTheBaseName)
{
    struct Case {
        const char* what;
        std::vector<PublisherName> names;
        const char* expected;
    };
    // The base name is returned unchanged unless an entry equals it exactly, case included.
    // Otherwise the result is one above the largest number of at least 2 that follows the base
    // name and a blank, and 2 when there is none. With "Imager", "Imager 9" and "Imager 4" the
    // largest is 9, which gives "Imager 10". The largest signed 64-bit number has no successor in
    // that type, so it is passed over and the result falls back to "Imager 2".
    const Case cases[] = {
        {"no other instance", {}, "Imager"},
        {"taken", Named({"Imager"}), "Imager 2"},
        {"taken with a seventh", Named({"Imager", "Imager 7"}), "Imager 8"},
        {"taken, a fourth, in either order", Named({"Imager 4", "Imager"}), "Imager 5"},
        {"a number, but the base free", Named({"Imager 3"}), "Imager"},
        {"another case is another name", Named({"imager"}), "Imager"},
        {"another case is not counted", Named({"Imager", "imager 9"}), "Imager 2"},
        {"two blanks before the number", Named({"Imager", "Imager  3"}), "Imager 4"},
        {"one blank and nothing else", Named({"Imager", "Imager "}), "Imager 2"},
        {"no blank before the number", Named({"Imager", "Imager9"}), "Imager 2"},
        {"not a number", Named({"Imager", "Imager x"}), "Imager 2"},
        {"a number below 2", Named({"Imager", "Imager 1", "Imager -5"}), "Imager 2"},
        {"the largest first", Named({"Imager", "Imager 9", "Imager 4"}), "Imager 10"},
        {"beyond 64 bits", Named({"Imager", "Imager 99999999999999999999"}), "Imager 2"},
        {"the largest 64-bit number is not followed", Named({"Imager", "Imager 9223372036854775807"}), "Imager 2"},
        {"one below it is", Named({"Imager", "Imager 9223372036854775806"}), "Imager 9223372036854775807"},
    };
    for (const Case& c : cases) {
        // Adds the case's description to a failure message, since the cases share one assertion
        // line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MakeUniqueName(String("Imager"), c.names).Bytes(), c.expected);
    }
}

class RemoteKVCSubscriberTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without the loaded
    // data mux.
    void SetUp() override { ASSERT_TRUE(TestSupport::BuiltDataMux()->IsLoaded()); }

    // A subscriber of its own instance, its signals recorded.
    struct Watched {
        // The signals are connected after Create has returned, so anything raised during creation
        // is not recorded. The handlers capture this, so a Watched must stay where it was built
        // and must not be copied or moved.
        explicit Watched(const MonotonicClock& clock)
            : client(MakeClient()), subscriber(Subscriber::Create(client, clock))
        {
            subscriber->GetPublishersChangedSignal().Connect(tracker, [this] { events.push_back("changed"); });
            subscriber->GetPublisherPresenceChangedSignal().Connect(tracker, [this](Util::QxUUID uuid, bool present) {
                // Presence is stored as a sign followed by the UUID text, which lets a test
                // compare the kind, the UUID and the order of signals as one list of strings.
                events.push_back((present ? "+" : "-") + uuid.ToString().Bytes());
            });
        }
        std::shared_ptr<MessageClient_Plexhub> client;
        std::shared_ptr<Subscriber> subscriber;
        Trackable tracker;
        std::vector<std::string> events;
    };

    // Belongs to the fixture so that it outlives the subscribers made in test bodies and in
    // derived fixtures. They read it again later, which is how moving now takes effect.
    ManualClock clock;
};

TEST_F(RemoteKVCSubscriberTest, ThePublisherSetIsAskedForAgainOnlyAfterAMinute)
{
    Instance a;
    Instance b;
    Peer peer;
    // Created after the peer, because the subscriber sends its first request while it is being
    // created and the peer has to be there to record it.
    Watched watched(clock);
    EXPECT_EQ(peer.Named(kRequestUUIDsMessage).size(), 1u);
    EXPECT_EQ(watched.subscriber->GetPublishers(), (std::set<Util::QxUUID>{a.UUID(), b.UUID()}));

    // A hello of a UUID that nobody answers for stays until the next request replaces the set.
    const Util::QxUUID ghost = CountingUUID();
    peer.Send(kHelloMessage, PackUUID(ghost));
    // Joins after the first request was answered, so the subscriber can know it only from its own
    // announcement.
    Instance c;
    EXPECT_EQ(watched.subscriber->GetPublishers(), (std::set<Util::QxUUID>{a.UUID(), b.UUID(), c.UUID(), ghost}));
    peer.received.clear();
    // One nanosecond short of the minute: the call below must answer from the stored set without
    // sending anything.
    clock.now += 60 * kSecond - 1;
    watched.subscriber->GetPublishers();
    EXPECT_TRUE(peer.Named(kRequestUUIDsMessage).empty());
    clock.now += 1;
    // At exactly 60 seconds the set is requested anew. The three instances answer and the ghost
    // does not, so it drops out.
    EXPECT_EQ(watched.subscriber->GetPublishers(), (std::set<Util::QxUUID>{a.UUID(), b.UUID(), c.UUID()}));
    EXPECT_EQ(peer.Named(kRequestUUIDsMessage).size(), 1u);
    EXPECT_TRUE(peer.Named(kRequestUUIDsMessage)[0].bytes.empty());
    // The minute counts from the latest request.
    peer.received.clear();
    // This is 90 seconds after the first request but only 30 after the second, so a limit counted
    // from the first one would send a request here.
    clock.now += 30 * kSecond;
    watched.subscriber->GetPublishers();
    EXPECT_TRUE(peer.Named(kRequestUUIDsMessage).empty());
}

TEST_F(RemoteKVCSubscriberTest, BroadcastsKeepTheSetAndAreAlwaysSignalled)
{
    Peer peer;
    Watched watched(clock);
    ASSERT_TRUE(watched.subscriber->GetPublishers().empty());
    const Util::QxUUID one = CountingUUID();
    const Util::QxUUID two = Util::QxUUID::Create();
    const std::string plusOne = "+" + one.ToString().Bytes();
    const std::string minusOne = "-" + one.ToString().Bytes();
    const std::string plusTwo = "+" + two.ToString().Bytes();

    // One broadcast with the set and the signals expected after it. The steps build on each other:
    // each starts from the set its predecessor left, so they can't be reordered or removed singly.
    struct Step {
        const char* what;
        std::function<void()> send;
        std::set<Util::QxUUID> publishers;
        std::vector<std::string> events;
    };
    // A readable broadcast is signalled even when the set stays the same, as with the repeated
    // hello and the goodbye of an unknown UUID. Presence signals come before "changed", and a
    // changed UUID reports the old one as gone before the new one as present. A payload that can't
    // be read causes no signal and leaves the set as it was.
    const Step steps[] = {
        {"hello", [&] { peer.Send(kHelloMessage, PackUUID(one)); }, {one}, {plusOne, "changed"}},
        {"hello again", [&] { peer.Send(kHelloMessage, PackUUID(one)); }, {one}, {plusOne, "changed"}},
        {"goodbye", [&] { peer.Send(kGoodbyeMessage, PackUUID(one)); }, {}, {minusOne, "changed"}},
        {"goodbye of an unknown one", [&] { peer.Send(kGoodbyeMessage, PackUUID(one)); }, {}, {minusOne, "changed"}},
        {"a changed UUID whose old one is unknown",
         [&] {
             peer.Send(kUUIDChangedMessage, PackUUIDChanged({one, two}));
         },
         {two},
         {minusOne, plusTwo, "changed"}},
        {"a changed UUID",
         [&] {
             peer.Send(kUUIDChangedMessage, PackUUIDChanged({two, one}));
         },
         {one},
         {"-" + two.ToString().Bytes(), plusOne, "changed"}},
        {"a hello that does not read",
         [&] {
             peer.Send(kHelloMessage, Bytes{0x81, 0xA4, 'u', 'u', 'i', 'd', 0x01});
         },
         {one},
         {}},
        {"a goodbye that does not read",
         [&] {
             peer.Send(kGoodbyeMessage, Bytes{0x91, 0xC0});
         },
         {one},
         {}},
        {"a change that does not read", [&] { peer.Send(kUUIDChangedMessage, Bytes{}); }, {one}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        watched.events.clear();
        step.send();
        // The clock stands still throughout, so this call doesn't trigger a new request that would
        // replace what the broadcasts built up.
        EXPECT_EQ(watched.subscriber->GetPublishers(), step.publishers);
        EXPECT_EQ(watched.events, step.events);
    }
    // A UUID of another length is a new one, which a hello inserts.
    peer.Send(kHelloMessage, Packer().Map(1).Str("uuid").Bin(Bytes(15, 0x07)).ToBytes());
    EXPECT_EQ(watched.subscriber->GetPublishers().size(), 2u);
}

// A publisher played by hand: it answers each request with the payloads the test gives.
class Responder {
public:
    // Registers one handler for the three request messages. It records the request and then sends
    // the prepared replies from inside the handler, so they arrive while the requester is still
    // waiting. Replies sent later would be dropped.
    Responder() : client_(MakeClient())
    {
        for (const char* name : {kGetMessage, kSetMessage, kSubscribeMessage}) {
            // The name is captured by value, so each handler records the message it was registered
            // for and not the loop's last one.
            client_->AddHandler(name, &tracker_, [this, name](const IPC::Payload& payload, uint32_t from) {
                requests.push_back(name);
                lastFrom = from;
                const ByteView bytes = ViewOf(payload);
                // Copied so that a test can still compare the request after the handler has
                // returned.
                lastRequest.assign(bytes.begin(), bytes.end());
                for (const auto& [replyName, reply] : replies)
                    client_->Send(replyName, IPC::Payload{reply.data(), reply.size()});
            });
        }
    }

    // Message names with their payloads, sent in this order for any of the three requests. The
    // list is not used up, so a test clears it before preparing the next case.
    std::vector<std::pair<const char*, Bytes>> replies;
    std::vector<std::string> requests;
    Bytes lastRequest;
    uint32_t lastFrom = 0;

private:
    std::shared_ptr<MessageClient_Plexhub> client_;
    // Handlers are registered with its address, so a Responder must not be copied or moved. As the
    // last member it is destroyed first, while the client still exists.
    DestructorObserver tracker_;
};

TEST_F(RemoteKVCSubscriberTest, OnlyMatchingRepliesAreAccepted)
{
    Responder responder;
    Watched watched(clock);
    Subscriber& subscriber = *watched.subscriber;
    const Util::QxUUID uuid = CountingUUID();
    const uint32_t self = watched.client->ClientId();
    const Bytes value{0x00, 0x00, 0x80, 0x3F};
    // The recipient defaults to 0 because Get accepts a reply whatever subscriber ID it carries.
    const auto got = [&](const Util::QxUUID& from, const char* path, bool success, const Bytes& bytes,
                         uint32_t to = 0) {
        return PackGot(Answer{from, to, String(path), success, bytes}).ToBytes();
    };

    // An empty optional means that no reply was accepted. It differs from an accepted reply with
    // an empty value, which is expected as an empty Bytes.
    struct Case {
        const char* what;
        std::vector<Bytes> replies;
        std::optional<Bytes> expected;
    };
    // A reply counts when publisher, path with its case, and success all match. The last such
    // reply wins, so 0x01 followed by 0x02 gives 0x02, while a later refusal doesn't withdraw an
    // accepted value. Within one reply the first of a repeated key holds, and text and binary
    // fields are read alike.
    const Case gets[] = {
        {"no reply", {}, std::nullopt},
        {"success", {got(uuid, "gain", true, value)}, value},
        {"whatever the subscriber ID", {got(uuid, "gain", true, value, self + 1)}, value},
        {"success false", {got(uuid, "gain", false, value)}, std::nullopt},
        {"another path", {got(uuid, "gain2", true, value)}, std::nullopt},
        {"another case of the path", {got(uuid, "Gain", true, value)}, std::nullopt},
        {"another publisher", {got(Util::QxUUID::Create(), "gain", true, value)}, std::nullopt},
        {"an empty value", {got(uuid, "gain", true, {})}, Bytes{}},
        {"the last accepted one", {got(uuid, "gain", true, {0x01}), got(uuid, "gain", true, {0x02})}, Bytes{0x02}},
        {"a refusal after an acceptance", {got(uuid, "gain", true, {0x01}), got(uuid, "gain", false, {})}, Bytes{0x01}},
        {"a reply that does not read", {Bytes{0x93, 0x01, 0x02, 0x03}}, std::nullopt},
        {"the first of a repeated key",
         {Packer()
              .Map(5)
              .Str("publisherUUID")
              .Bin(ByteView(uuid.GetBytes()))
              .Str("kvcPath")
              .Str("gain")
              .Str("success")
              .Bool(true)
              .Str("value")
              .Bin(Bytes{0x01})
              .Str("value")
              .Bin(Bytes{0x02})
              .ToBytes()},
         Bytes{0x01}},
        {"fields as str",
         {Packer()
              .Map(4)
              .Str("publisherUUID")
              .Str(std::string_view(reinterpret_cast<const char*>(uuid.GetBytes().data()), 16))
              .Str("kvcPath")
              .Bin(Bytes{'g', 'a', 'i', 'n'})
              .Str("success")
              .Bool(true)
              .Str("value")
              .Str("ab")
              .ToBytes()},
         Bytes{'a', 'b'}},
    };
    for (const Case& c : gets) {
        SCOPED_TRACE(c.what);
        responder.replies.clear();
        for (const Bytes& reply : c.replies)
            responder.replies.emplace_back(kGotMessage, reply);
        EXPECT_EQ(subscriber.Get(uuid, String("gain"), String("float")), c.expected);
        // Checks the outgoing side too: publisher, path and kind must be packed into the request
        // just as they were passed to Get.
        EXPECT_EQ(responder.lastRequest, PackRequest(Request{uuid, String("gain"), String("float"), {}}).ToBytes());
    }

    const auto setResult = [&](const char* path, bool success, uint32_t to) {
        return PackSetResult(Answer{uuid, to, String(path), success, {}}).ToBytes();
    };
    struct SetCase {
        const char* what;
        std::vector<Bytes> replies;
        bool expected;
    };
    // Here a matching refusal counts as an answer, unlike in Get: success followed by failure for
    // the same path gives false.
    const SetCase sets[] = {
        {"no reply", {}, false},
        {"success", {setResult("gain", true, self)}, true},
        {"whatever the subscriber ID", {setResult("gain", true, self + 1)}, true},
        {"success false", {setResult("gain", false, self)}, false},
        {"another path", {setResult("mode", true, self)}, false},
        {"the last accepted one", {setResult("gain", true, self), setResult("gain", false, self)}, false},
    };
    for (const SetCase& c : sets) {
        SCOPED_TRACE(c.what);
        responder.replies.clear();
        for (const Bytes& reply : c.replies)
            responder.replies.emplace_back(kSetResultMessage, reply);
        EXPECT_EQ(subscriber.Set(uuid, String("gain"), String("float"), value), c.expected);
        EXPECT_EQ(responder.lastRequest, PackSet(Request{uuid, String("gain"), String("float"), value}).ToBytes());
    }

    const auto subscribed = [&](const char* path, bool success, uint32_t to) {
        return PackSubscribeResult(Answer{uuid, to, String(path), success, {0x01}}).ToBytes();
    };
    // A subscription result must carry the subscriber's own client ID, a condition that Get and
    // Set don't have. The reply addressed to self + 1 is therefore ignored although publisher and
    // path match.
    const Case subscribes[] = {
        {"no reply", {}, std::nullopt},
        {"success", {subscribed("gain", true, self)}, Bytes{0x01}},
        {"for another subscriber", {subscribed("gain", true, self + 1)}, std::nullopt},
        {"success false", {subscribed("gain", false, self)}, std::nullopt},
        {"another path", {subscribed("on", true, self)}, std::nullopt},
    };
    for (const Case& c : subscribes) {
        SCOPED_TRACE(c.what);
        responder.replies.clear();
        for (const Bytes& reply : c.replies)
            responder.replies.emplace_back(kSubscribeResultMessage, reply);
        EXPECT_EQ(subscriber.Subscribe(uuid, String("gain"), String("float")), c.expected);
    }
    // A reply that comes when no request waits for it is dropped.
    responder.replies.clear();
    EXPECT_FALSE(subscriber.Get(uuid, String("gain"), String("float")));
}

TEST_F(RemoteKVCSubscriberTest, NamesAreCollectedFromTheInstancesOfTheAcceptedType)
{
    {
        // Runs in a scope of its own before any instance exists, so that the collection is empty
        // and the base name stays free.
        Watched alone(clock);
        const std::vector<PublisherName> none = alone.subscriber->CollectPublisherNames(
            {String("Pellux IPC 1")}, String("Global UI.Plugin Type"), String("Global UI.Plugin Name"));
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(MakeUniqueName(String("Imager"), none), "Imager");
    }
    Instance a;
    Instance b;
    Instance other;
    // Instances start with the accepted type and the name "Imager", so a is left as it is. This
    // one gets another name, and the next one gets a type outside the accepted list.
    b.values.pluginName.SetValue(String("Imager 4"));
    other.values.pluginType.SetValue(String("Pellux IPC 2"));
    other.values.pluginName.SetValue(String("Imager 9"));
    // Nothing publishes under the type path of this one.
    PublishedValues bare;
    bare.root.RemoveValueForKey("Global UI");
    auto bareClient = MakeClient();
    // Kept in a variable although it isn't read again, since the publisher goes away with its last
    // owner.
    const auto unnamed = Publisher::Create(
        bare.root, bareClient, [](Publisher&) {}, Util::QxUUID());

    Watched watched(clock);
    // Matching one of the listed types is enough. No instance here has the type "Other", which
    // must not hinder the second entry.
    const std::vector<PublisherName> names = watched.subscriber->CollectPublisherNames(
        {String("Other"), String("Pellux IPC 1")}, String("Global UI.Plugin Type"), String("Global UI.Plugin Name"));
    // Collected into a map so that the comparison of UUIDs and names doesn't depend on order,
    // which is checked separately below.
    std::map<Util::QxUUID, std::string> found;
    for (const PublisherName& entry : names)
        found[entry.uuid] = entry.name.Bytes();
    EXPECT_EQ(found, (std::map<Util::QxUUID, std::string>{{a.UUID(), "Imager"}, {b.UUID(), "Imager 4"}}));
    // In UUID order.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_LT(names[0].uuid, names[1].uuid);
    // "Imager" is taken and the largest number is 4, hence 5. The "Imager 9" of the other type was
    // not collected and so doesn't push the result to 10.
    EXPECT_EQ(MakeUniqueName(String("Imager"), names), "Imager 5");
    // The path exists but holds a float, so it has no string value. The next check shows that a
    // direct read, unlike the collection, doesn't look at the publisher's type.
    EXPECT_EQ(watched.subscriber->GetStringValue(a.UUID(), String("gain")), std::nullopt);
    EXPECT_EQ(watched.subscriber->GetStringValue(other.UUID(), String("Global UI.Plugin Name")), String("Imager 9"));
}

// Instances that publish, and one that subscribes to their values.
struct Subscribed : RemoteKVCSubscriberTest {
    // The clock sits in the base class and is therefore constructed before the subscriber that
    // reads it.
    Subscribed() : watched(clock) {}

    template <class P>
    P* Local(const Util::QxUUID& uuid, const char* path)
    {
        // Looks the parameter up through the subscriber's own keys: first the publisher's UUID as
        // text, then the subscribed path, which may contain dots itself. The result is null when
        // there is no such subscription.
        return Controller::KeyValueCoding::FindByKeyPath<P>(*watched.subscriber, uuid.ToString() + String(".") + path);
    }
    std::shared_ptr<Subscriber::PublisherEntry> Entry(const Util::QxUUID& uuid)
    {
        // Entries are keyed by the UUID's text and remain after the publisher has gone, with
        // present turned false. A null result therefore means that no subscription made an entry
        // for this UUID.
        const auto& entries = watched.subscriber->GetEntries();
        const auto entry = entries.find(uuid.ToString());
        return entry == entries.end() ? nullptr : entry->second;
    }

    // The publisher goes (goodbye) and comes back under its UUID (hello), without the records
    // it had.
    void Leave()
    {
        // Read before the publisher is released, so that Return can create its successor under the
        // same UUID.
        leftUUID = a.UUID();
        a.publisher.reset();
    }
    void Return()
    {
        // Uses the same values and client as before, so whatever a test changed in the meantime is
        // what the returning publisher offers.
        a.publisher = Publisher::Create(
            a.values.root, a.client, [](Publisher&) {}, leftUUID);
    }

    Instance a;
    Peer peer;
    // Declared after the instance and the peer, so both are there when the subscriber asks for
    // publishers, and it is destroyed before them.
    Watched watched;
    Util::QxUUID leftUUID;
};

TEST_F(Subscribed, ASubscriptionIsALocalParameterThatFollowsThePublisher)
{
    // "band.Width" leads to the same parameter as "gain" in the published values, which is why the
    // test changes a.values.gain and expects this subscription to follow.
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("band.Width"), String("float")));
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("mode"), String("enum")));
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("name"), String("string")));
    // Kinds the publisher does not have, paths it does not know, publishers nobody has.
    EXPECT_FALSE(watched.subscriber->AddSubscription(a.UUID(), String("gain"), String("double")));
    EXPECT_FALSE(watched.subscriber->AddSubscription(a.UUID(), String("band.Height"), String("float")));
    EXPECT_FALSE(watched.subscriber->AddSubscription(CountingUUID(), String("gain"), String("float")));
    // The refused subscriptions must leave nothing behind: no entry for the unknown UUID here, and
    // no keys beyond the three accepted paths below.
    EXPECT_EQ(watched.subscriber->AllKeys(), std::set<String>{a.UUID().ToString()});
    EXPECT_EQ(Entry(a.UUID())->AllKeys(), (std::set<String>{"band.Width", "mode", "name"}));
    EXPECT_TRUE(watched.subscriber->ValueForKey(CountingUUID().ToString()).empty());
    EXPECT_EQ(Local<Controller::FloatParam>(a.UUID(), "gain"), nullptr);

    Controller::FloatParam* width = Local<Controller::FloatParam>(a.UUID(), "band.Width");
    Controller::EnumParam* mode = Local<Controller::EnumParam>(a.UUID(), "mode");
    Controller::Param<String>* name = Local<Controller::Param<String>>(a.UUID(), "name");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(name, nullptr);
    // The local parameter starts with the publisher's current value and also takes over its units,
    // range and value names.
    EXPECT_EQ(width->GetValue(), 0.5f);
    EXPECT_EQ(width->GetUnits(), "dB");
    EXPECT_EQ(width->GetRange().minimum, 0.0f);
    EXPECT_EQ(width->GetRange().maximum, 1.0f);
    EXPECT_EQ(mode->GetValue(), 2u);
    EXPECT_EQ(mode->GetValueName(3), "D");
    EXPECT_EQ(name->GetValue(), "x");

    // The publisher's changes arrive as events, the subscriber's go out as sets.
    std::vector<float> seen;
    Trackable tracker;
    width->GetSignal().Connect(tracker, [&](float& v) { seen.push_back(v); });
    a.values.gain.SetValue(0.75f);
    EXPECT_EQ(width->GetValue(), 0.75f);
    mode->SetValue(1);
    EXPECT_EQ(a.values.mode.GetValue(), 1u);
    EXPECT_EQ(mode->GetValue(), 1u);
    name->SetValue(String("remote"));
    EXPECT_EQ(a.values.name.GetValue(), "remote");
    width->SetValue(0.25f);
    EXPECT_EQ(a.values.gain.GetValue(), 0.25f);
    // Each change is signalled once, whether it came from the publisher (0.75) or was made locally
    // (0.25). An echo of the local set would show up as a third element.
    EXPECT_EQ(seen, (std::vector<float>{0.75f, 0.25f}));
    // A second subscription of a path is the first.
    EXPECT_EQ(watched.subscriber->AddSubscription(a.UUID(), String("mode"), String("enum")).get(),
              Entry(a.UUID())->subscriptions.at("mode").data.get());
}

TEST_F(Subscribed, AnAbsentPublisherLeavesTheLastValueAndIsFollowedAgainOnItsReturn)
{
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("gain"), String("float")));
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("name"), String("string")));
    Controller::FloatParam* gain = Local<Controller::FloatParam>(a.UUID(), "gain");
    Controller::Param<String>* name = Local<Controller::Param<String>>(a.UUID(), "name");
    ASSERT_NE(gain, nullptr);

    // The publisher is gone: writes stay local.
    Leave();
    // The entry and its subscription record survive the goodbye and only the connection is
    // dropped. The pointers to the local parameters taken above thus stay usable.
    EXPECT_FALSE(Entry(leftUUID)->present);
    EXPECT_FALSE(Entry(leftUUID)->subscriptions.at("gain").connection);
    // Changes the value while nobody publishes it. The local copy keeps 0.5 for now, and 0.9 is
    // what the return has to bring.
    a.values.gain.SetValue(0.9f);
    EXPECT_EQ(gain->GetValue(), 0.5f);
    peer.received.clear();
    gain->SetValue(0.1f);
    name->SetValue(String("local"));
    EXPECT_EQ(gain->GetValue(), 0.1f);
    EXPECT_EQ(name->GetValue(), "local");
    EXPECT_TRUE(peer.Named(kSetMessage).empty());
    EXPECT_EQ(a.values.gain.GetValue(), 0.9f);
    // No new subscription for an absent publisher: its paths are subscribed when it returns.
    EXPECT_FALSE(watched.subscriber->AddSubscription(leftUUID, String("mode"), String("enum")));
    // An event for an absent publisher reaches no subscription.
    peer.Send(kEventMessage, PackEvent(leftUUID, String("gain"), EncodeFloatValue(0.3f)));
    EXPECT_EQ(gain->GetValue(), 0.1f);

    // Back: the publisher's value wins over what was set locally.
    Return();
    ASSERT_EQ(a.UUID(), leftUUID);
    EXPECT_TRUE(Entry(a.UUID())->present);
    EXPECT_TRUE(Entry(a.UUID())->subscriptions.at("gain").connection);
    // The local 0.1 is overwritten by 0.9, and likewise "local" by "x": reconnecting fetches the
    // publisher's state and doesn't send the local one.
    EXPECT_EQ(gain->GetValue(), 0.9f);
    EXPECT_EQ(name->GetValue(), "x");
    a.values.gain.SetValue(0.6f);
    EXPECT_EQ(gain->GetValue(), 0.6f);
    // The new publisher starts without records, so this entry shows that the subscriber subscribed
    // again, and did so under its own client ID.
    EXPECT_EQ(a.publisher->GetSubscriptions().at("gain").subscribers, std::set<uint32_t>{watched.client->ClientId()});
}

TEST_F(Subscribed, AFailedReconnectionIsTriedAgainAtTheNextReturnOnly)
{
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("band.Width"), String("float")));
    Leave();
    // Removes the path while the publisher is away, so that it returns and counts as present but
    // refuses this subscription.
    a.values.band.RemoveValueForKey("Width");
    Return();
    EXPECT_TRUE(Entry(a.UUID())->present);
    EXPECT_FALSE(Entry(a.UUID())->subscriptions.at("band.Width").connection);
    // A record without connection gets no events, and a second hello does not retry.
    a.values.band.SetValueForKey("Width", boost::any(static_cast<KVCObject*>(&a.values.gain)));
    // The publisher is already present, so this hello is no return, and only a return triggers
    // reconnecting.
    peer.Send(kHelloMessage, PackUUID(a.UUID()));
    EXPECT_FALSE(Entry(a.UUID())->subscriptions.at("band.Width").connection);
    Controller::FloatParam* width = Local<Controller::FloatParam>(a.UUID(), "band.Width");
    peer.Send(kEventMessage, PackEvent(a.UUID(), String("band.Width"), EncodeFloatValue(0.3f)));
    EXPECT_EQ(width->GetValue(), 0.5f);
    // Away and back again: connected.
    Leave();
    Return();
    EXPECT_TRUE(Entry(a.UUID())->subscriptions.at("band.Width").connection);
    peer.Send(kEventMessage, PackEvent(a.UUID(), String("band.Width"), EncodeFloatValue(0.3f)));
    EXPECT_EQ(width->GetValue(), 0.3f);
}

TEST_F(Subscribed, TheSubscriberLeavesItsPublishersWhenItGoes)
{
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("gain"), String("float")));
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("on"), String("bool")));
    // Opened directly and held only by this variable, so it is not among the subscriber's records.
    const std::shared_ptr<Subscriber::SubscriptionConnection> kept =
        watched.subscriber->OpenConnection(a.UUID(), String("mode"), String("enum"))->first;
    // Three paths are subscribed at the publisher: gain, on and mode.
    ASSERT_EQ(a.publisher->GetSubscriptions().size(), 3u);
    EXPECT_EQ(kept->Get(), EncodeEnumValue(2));
    EXPECT_TRUE(kept->Set(EncodeEnumValue(3)));
    EXPECT_EQ(a.values.mode.GetValue(), 3u);

    peer.received.clear();
    // Ends the records for gain and on, with one unsubscription for each. The path mode stays
    // subscribed because kept still owns its connection.
    watched.subscriber.reset();
    // The records it held end; the connection handed out alone stays subscribed.
    EXPECT_EQ(peer.Named(kUnsubscribeMessage).size(), 2u);
    EXPECT_EQ(a.publisher->GetSubscriptions().size(), 1u);
    EXPECT_EQ(a.publisher->GetSubscriptions().count("mode"), 1u);
    // Its connections turn inert.
    EXPECT_FALSE(kept->Get());
    EXPECT_FALSE(kept->Set(EncodeEnumValue(1)));
    EXPECT_EQ(a.values.mode.GetValue(), 3u);
}

TEST_F(Subscribed, NoUnsubscriptionIsSentForAnAbsentPublisher)
{
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("gain"), String("float")));
    // The peer says goodbye in the publisher's name while the publisher is in fact still running.
    // The subscriber goes by the broadcast alone, so it must count the publisher as absent and
    // send nothing.
    peer.Send(kGoodbyeMessage, PackUUID(a.UUID()));
    peer.received.clear();
    watched.subscriber.reset();
    EXPECT_TRUE(peer.Named(kUnsubscribeMessage).empty());
}

TEST_F(Subscribed, AChangedUUIDMovesTheSubscriptionsAway)
{
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("gain"), String("float")));
    const Util::QxUUID old = a.UUID();
    ASSERT_TRUE(a.publisher->SetUUID(CountingUUID()));
    // The entry and its record stay under the old UUID, without a connection, while the publisher
    // set exchanges the old UUID for the new one.
    EXPECT_FALSE(Entry(old)->present);
    EXPECT_FALSE(Entry(old)->subscriptions.at("gain").connection);
    EXPECT_EQ(watched.subscriber->GetPublishers().count(CountingUUID()), 1u);
    EXPECT_EQ(watched.subscriber->GetPublishers().count(old), 0u);
}

// Mutated and cut broadcasts, events and replies: nothing crashes, what does not read changes
// nothing and is signalled nowhere.
TEST_F(Subscribed, MangledMessagesAreDroppedWithoutHarm)
{
    ASSERT_TRUE(watched.subscriber->AddSubscription(a.UUID(), String("gain"), String("float")));
    Controller::FloatParam* gain = Local<Controller::FloatParam>(a.UUID(), "gain");
    const Util::QxUUID other = CountingUUID();
    struct Seed {
        const char* name;
        Bytes payload;
    };
    // One valid payload for each broadcast the subscriber listens to. The event carries 0.25,
    // which differs from the current value, so an event applied by mistake would be noticed.
    const Seed seeds[] = {
        {kHelloMessage, PackUUID(other).ToBytes()},
        {kGoodbyeMessage, PackUUID(other).ToBytes()},
        {kUUIDChangedMessage, PackUUIDChanged({other, Util::QxUUID::Create()}).ToBytes()},
        {kEventMessage, PackEvent(a.UUID(), String("gain"), EncodeFloatValue(0.25f)).ToBytes()},
    };
    // Tells whether the matching reader accepts a payload. Names are compared by address and not
    // by text, so callers must pass the message constants themselves, as the seeds do.
    const auto readable = [](const char* name, const Bytes& payload) {
        if (name == kHelloMessage || name == kGoodbyeMessage)
            return ReadUUID(payload).has_value();
        if (name == kUUIDChangedMessage)
            return ReadUUIDChanged(payload).has_value();
        return ReadEvent(payload).has_value();
    };
    // A fixed seed makes every run produce the same sequence, so the round number in a failure
    // message is enough to find the payload again.
    std::mt19937 random(98);
    int unreadable = 0;
    for (int round = 0; round < 4000; ++round) {
        // The divisor must equal the number of seeds, so that the rounds go through all of them
        // and stay inside the array.
        const Seed& seed = seeds[round % 4];
        Bytes payload = seed.payload;
        Mangle(payload, random);
        // A payload that can still be read after mangling may rightly change the set or the value,
        // so it proves nothing here and is not sent.
        if (readable(seed.name, payload))
            continue;
        ++unreadable;
        // Taken anew in each round, so that a failure points to the message that caused the
        // change.
        const std::set<Util::QxUUID> before = watched.subscriber->GetPublishers();
        const float value = gain->GetValue();
        watched.events.clear();
        peer.Send(seed.name, payload);
        ASSERT_EQ(watched.subscriber->GetPublishers(), before) << "round " << round;
        ASSERT_TRUE(watched.events.empty()) << "round " << round;
        ASSERT_EQ(gain->GetValue(), value) << "round " << round;
        ASSERT_TRUE(Entry(a.UUID())->present) << "round " << round;
    }
    // Guards against a test that passes without checking anything because every mangled payload
    // happened to be readable.
    EXPECT_GT(unreadable, 0);
    // Still following.
    a.values.gain.SetValue(0.125f);
    EXPECT_EQ(gain->GetValue(), 0.125f);
}

TEST_F(RemoteKVCSubscriberTest, MangledRepliesLeaveTheRequestUnanswered)
{
    Responder responder;
    Watched watched(clock);
    const Util::QxUUID uuid = CountingUUID();
    const Bytes seed = PackGot(Answer{uuid, 0, String("gain"), true, {0x01, 0x02, 0x03, 0x04}}).ToBytes();
    std::mt19937 random(981);
    for (int round = 0; round < 2000; ++round) {
        Bytes payload = seed;
        Mangle(payload, random);
        // Replaces the whole list, so the request in this round gets exactly one reply.
        responder.replies = {{kGotMessage, payload}};
        const std::optional<Answer> read = ReadGot(payload);
        // Works out the expected outcome from the decoded reply with the same conditions that Get
        // applies: publisher, path and success. The subscriber ID is left out because Get ignores
        // it. Some mangled replies may still qualify, and then the value that was read must come
        // back, even if its bytes were altered.
        const bool accepted = read && read->publisherUUID == uuid && read->kvcPath.Bytes() == "gain" && read->success;
        const std::optional<Bytes> got = watched.subscriber->Get(uuid, String("gain"), String("float"));
        ASSERT_EQ(got.has_value(), accepted) << "round " << round;
        if (accepted) {
            ASSERT_EQ(*got, read->bytes) << "round " << round;
        }
    }
}

}  // namespace
