/*
 * Exercises a publisher as its peers see it: an Instance serves a small set of parameter values
 * under a UUID, and Peer objects send it requests and record what they receive. Answers and events
 * are broadcast, so a request's publisher UUID selects who responds and the subscriber id tells a
 * peer which answer is its own. The tests look at the recorded messages right after the sending
 * call, without waiting. They usually clear the record before a step, since it keeps growing
 * otherwise. The cases cover arrival and departure, get and set, subscriptions, a change of UUID,
 * and payloads that are damaged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "tests/context/messaging/RemoteKVCTestSupport.h"

namespace {

using namespace RemoteKVCTest;

class RemoteKVCPublisherTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so the cases do not report
    // missing messages when the library itself did not load.
    void SetUp() override { ASSERT_TRUE(TestSupport::BuiltDataMux()->IsLoaded()); }
};

TEST_F(RemoteKVCPublisherTest, APublisherAnnouncesItselfAndTakesAFreePreferredUUID)
{
    // The peer comes before the first publisher; created later, it would miss the hello.
    Peer peer;
    auto first = std::make_unique<Instance>();
    ASSERT_EQ(peer.received.size(), 1u);
    EXPECT_EQ(peer.received[0].name, kHelloMessage);
    EXPECT_EQ(ReadUUID(peer.received[0].bytes), first->UUID());
    EXPECT_NE(first->UUID(), Util::QxUUID());

    // A free preferred UUID is asked about, then taken.
    peer.received.clear();
    auto second = std::make_unique<Instance>(CountingUUID());
    EXPECT_EQ(second->UUID(), CountingUUID());
    // The first publisher's answer is broadcast too.
    ASSERT_EQ(peer.received.size(), 3u);
    // The order is part of the check: the newcomer asks for the UUIDs in use, the first publisher
    // answers, and only then does the newcomer say hello under the UUID it settled on.
    EXPECT_EQ(peer.received[0].name, kRequestUUIDsMessage);
    EXPECT_TRUE(peer.received[0].bytes.empty());
    EXPECT_EQ(peer.received[1].name, kUUIDMessage);
    EXPECT_EQ(ReadUUID(peer.received[1].bytes), first->UUID());
    EXPECT_EQ(peer.received[2].name, kHelloMessage);
    EXPECT_EQ(peer.received[2].bytes, PackUUID(CountingUUID()).ToBytes());
    EXPECT_EQ(peer.received[2].from, second->client->ClientId());

    // A held one is not.
    auto third = std::make_unique<Instance>(first->UUID());
    // A preference for a UUID in use is not an error: the publisher is created all the same, under
    // a UUID that is neither the held one nor the default.
    EXPECT_NE(third->UUID(), first->UUID());
    EXPECT_NE(third->UUID(), Util::QxUUID());

    // Every publisher answers a request for UUIDs, whatever its payload.
    peer.received.clear();
    // The payload is not readable, and the request is still answered because its name alone
    // matters.
    peer.Send(kRequestUUIDsMessage, Bytes{0xC1, 0xFF});
    // A set, because the order in which the publishers answer is not of interest here.
    std::set<Util::QxUUID> answered;
    for (const Peer::Received& r : peer.Named(kUUIDMessage))
        answered.insert(*ReadUUID(r.bytes));
    const std::set<Util::QxUUID> all{first->UUID(), second->UUID(), third->UUID()};
    EXPECT_EQ(answered, all);
    // (The peer's client has a handler of its own for the answers: a bare client collects.)
    EXPECT_EQ(RequestPublisherUUIDs(*MakeClient()), all);
    // Its own publisher is never among what an instance collects.
    std::set<Util::QxUUID> others = all;
    // Asked through the first instance's own client, the collection must hold the other two UUIDs
    // and leave out that of the publisher on the same client.
    others.erase(first->UUID());
    EXPECT_EQ(RequestPublisherUUIDs(*first->client), others);
}

TEST_F(RemoteKVCPublisherTest, GoodbyeComesAfterTheHandlersAreGone)
{
    // Held by pointer so that the publisher can be destroyed alone, with the client left in place.
    // A missing answer then means that the publisher's handlers are gone, not that the client is.
    auto instance = std::make_unique<Instance>();
    const Util::QxUUID uuid = instance->UUID();
    Peer peer;
    // A peer that asks at once on hearing goodbye gets no answer.
    DestructorObserver tracker;
    // Declared before asker, whose handler writes to it by reference, so it is destroyed after
    // asker.
    std::vector<Util::QxUUID> goodbyes;
    Peer asker;
    // Asker gets a handler that reacts to goodbye, while peer goes on recording; that is why there
    // are two of them.
    asker.Client().RemoveHandler(kGoodbyeMessage);
    asker.Client().AddHandler(kGoodbyeMessage, &tracker, [&](const IPC::Payload& payload, uint32_t) {
        goodbyes.push_back(*ReadUUID(ViewOf(payload)));
        asker.Request(kGetMessage, uuid, "gain", "float");
    });
    // The goodbye arrives while the publisher is being destroyed, and asker's handler sends its
    // get from inside that call. If the handlers were removed after the goodbye, a half-destroyed
    // publisher would answer.
    instance->publisher.reset();
    EXPECT_EQ(goodbyes, std::vector<Util::QxUUID>{uuid});
    EXPECT_TRUE(asker.Named(kGotMessage).empty());
    ASSERT_EQ(peer.Named(kGoodbyeMessage).size(), 1u);
    EXPECT_EQ(peer.Named(kGoodbyeMessage)[0].bytes, PackUUID(uuid).ToBytes());
}

TEST_F(RemoteKVCPublisherTest, AnEmptyCreationCallbackRaisesBeforeAnythingIsSent)
{
    Peer peer;
    auto client = MakeClient();
    PublishedValues values;
    // The preferred UUID would normally cause a question to the other publishers, so the empty
    // record below also shows that the callback is checked before that step.
    EXPECT_THROW(Publisher::Create(values.root, client, Publisher::OnCreated(), CountingUUID()),
                 std::bad_function_call);
    EXPECT_TRUE(peer.received.empty());
    // Nothing was left installed on the client either.
    peer.Request(kGetMessage, CountingUUID(), "gain", "float");
    EXPECT_TRUE(peer.Named(kGotMessage).empty());
}

TEST_F(RemoteKVCPublisherTest, OnlyTheAddressedPublisherAnswersAGet)
{
    Instance a;
    Instance b;
    // Sets b apart from a, whose gain stays at its starting 0.5; an answer of 1.0 must therefore
    // come from b.
    b.values.gain.SetValue(1.0f);
    Peer peer;

    peer.Request(kGetMessage, b.UUID(), "gain", "float");
    std::optional<Answer> got = peer.OnlyAnswer(kGotMessage);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->publisherUUID, b.UUID());
    EXPECT_EQ(peer.Named(kGotMessage)[0].from, b.client->ClientId());
    // The id is that of the asking peer, not of the answering client, which is checked through the
    // sender just above.
    EXPECT_EQ(got->subscriberID, peer.Id());
    EXPECT_EQ(got->kvcPath, "gain");
    EXPECT_TRUE(got->success);
    EXPECT_EQ(got->bytes, (Bytes{0x00, 0x00, 0x80, 0x3F}));

    struct Case {
        const char* what;
        const char* path;
        const char* type;
        bool success;
        Bytes value;
    };
    // A get succeeds when the path leads to a parameter and the kind named fits it. A wrong kind,
    // an unknown kind, a container and a path that leads nowhere are all answered, with success
    // false and no bytes, so the asker is not left waiting.
    const Case cases[] = {
        {"bool on", "on", "bool", true, {0x01}},
        {"enum", "mode", "enum", true, {0x02, 0x00, 0x00, 0x00}},
        {"string", "name", "string", true, {0xA1, 'x'}},
        {"nested path", "band.Width", "float", true, {0x00, 0x00, 0x00, 0x3F}},
        {"enum of a float", "gain", "enum", false, {}},
        {"float of a container", "band", "float", false, {}},
        {"unknown kind", "gain", "double", false, {}},
        {"missing path", "band.Height", "float", false, {}},
        {"empty path", "", "float", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OnlyAnswer is meant for a record with one answer in it, so what the last case left has
        // to go first.
        peer.received.clear();
        peer.Request(kGetMessage, a.UUID(), c.path, c.type);
        got = peer.OnlyAnswer(kGotMessage);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->publisherUUID, a.UUID());
        EXPECT_EQ(got->kvcPath, c.path);
        EXPECT_EQ(got->success, c.success);
        EXPECT_EQ(got->bytes, c.value);
        if (!c.success) {
            // "success" false, then "value" as an empty byte string.
            const Bytes raw = peer.Named(kGotMessage)[0].bytes;
            // Guards the iterator arithmetic below, which steps back 9 bytes: 1 for false, 6 for
            // the key "value" with its header and 2 for the empty byte string.
            ASSERT_GE(raw.size(), 9u);
            EXPECT_EQ(Bytes(raw.end() - 9, raw.end()), (Bytes{0xC2, 0xA5, 'v', 'a', 'l', 'u', 'e', 0xC4, 0x00}));
        }
    }
}

TEST_F(RemoteKVCPublisherTest, RequestsThatDoNotReadOrNameNoPublisherGetNoAnswer)
{
    Instance a;
    Peer peer;
    // Cuts a's own UUID to 15 bytes or pads it to 17. Comparing just a common prefix would still
    // match a, so silence shows that the length counts.
    const auto uuidBytes = [&](std::size_t length) {
        Bytes bytes(a.UUID().GetBytes().begin(), a.UUID().GetBytes().end());
        bytes.resize(length, 0x00);
        return bytes;
    };
    const auto packed = [](const std::function<void(Packer&)>& pack) {
        Packer packer;
        pack(packer);
        return packer.ToBytes();
    };
    struct Case {
        const char* what;
        Bytes payload;
    };
    // Two different reasons lead to silence. The odd-length or missing UUIDs read well but name
    // nobody, while an integer path, an array and an empty payload do not read at all, the first
    // of them even though it has a's correct UUID.
    const Case silent[] = {
        {"15-byte UUID", packed([&](Packer& p) {
             p.Map(3).Str("publisherUUID").Bin(uuidBytes(15)).Str("kvcPath").Str("gain").Str("type").Str("float");
         })},
        {"17-byte UUID", packed([&](Packer& p) {
             p.Map(3).Str("publisherUUID").Bin(uuidBytes(17)).Str("kvcPath").Str("gain").Str("type").Str("float");
         })},
        {"no UUID", packed([&](Packer& p) { p.Map(2).Str("kvcPath").Str("gain").Str("type").Str("float"); })},
        {"integer path", packed([&](Packer& p) {
             p.Map(3).Str("publisherUUID").Bin(uuidBytes(16)).Str("kvcPath").UInt(1).Str("type").Str("float");
         })},
        {"not a map", {0x93, 0x01, 0x02, 0x03}},
        {"no bytes", {}},
    };
    for (const char* name : {kGetMessage, kSetMessage, kSubscribeMessage}) {
        for (const Case& c : silent) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            peer.received.clear();
            peer.Send(name, c.payload);
            EXPECT_TRUE(peer.received.empty());
        }
    }
    // An unanswered subscription must not leave a record behind either, as events would then be
    // sent for a subscriber that was never told.
    EXPECT_TRUE(a.publisher->GetSubscriptions().empty());

    // Keys in another order and one that no request defines: answered as if packed in order.
    peer.received.clear();
    peer.Send(kGetMessage, packed([&](Packer& p) {
                  p.Map(4)
                      .Str("type")
                      .Str("float")
                      .Str("extra")
                      .Array(0)
                      .Str("kvcPath")
                      .Str("gain")
                      .Str("publisherUUID")
                      .Bin(uuidBytes(16));
              }));
    std::optional<Answer> got = peer.OnlyAnswer(kGotMessage);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->success);
    // 0.5 is the starting value of gain, which nothing in this test has changed.
    EXPECT_EQ(got->bytes, EncodeFloatValue(0.5f));

    // Without a path: answered, with an empty path, as a failure.
    peer.received.clear();
    peer.Send(kGetMessage,
              packed([&](Packer& p) { p.Map(2).Str("publisherUUID").Bin(uuidBytes(16)).Str("type").Str("float"); }));
    // The request names this publisher, so it gets an answer; the empty path then leads to no
    // parameter. Compare the missing UUID above, which gets none.
    got = peer.OnlyAnswer(kGotMessage);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->success);
    EXPECT_TRUE(got->kvcPath.IsEmpty());
}

TEST_F(RemoteKVCPublisherTest, ASetWritesThroughTheParameterAndAnswers)
{
    Instance a;
    Peer peer;
    struct Case {
        const char* what;
        const char* path;
        const char* type;
        Bytes value;
        bool success;
        // Looks at the parameters themselves, because success in the answer does not tell which
        // value was stored.
        std::function<bool(const PublishedValues&)> holds;
    };
    // Short or empty values are not refused: they decode to zero, which is then written, so 3
    // bytes for an enum overwrite the 3 from the case before with 0. A refused set leaves the
    // parameter alone, as the last three cases check.
    const Case cases[] = {
        {"float 1.0",
         "gain",
         "float",
         {0x00, 0x00, 0x80, 0x3F},
         true,
         [](const PublishedValues& v) { return v.gain.GetValue() == 1.0f; }},
        // Clamped by the parameter's own filter: still done.
        {"float 2.0",
         "gain",
         "float",
         {0x00, 0x00, 0x00, 0x40},
         true,
         [](const PublishedValues& v) { return v.gain.GetValue() == 1.0f; }},
        {"float without bytes",
         "gain",
         "float",
         {},
         true,
         [](const PublishedValues& v) { return v.gain.GetValue() == 0.0f; }},
        {"enum 3",
         "mode",
         "enum",
         {0x03, 0x00, 0x00, 0x00},
         true,
         [](const PublishedValues& v) { return v.mode.GetValue() == 3u; }},
        {"enum of 3 bytes",
         "mode",
         "enum",
         {0x03, 0x00, 0x00},
         true,
         [](const PublishedValues& v) { return v.mode.GetValue() == 0u; }},
        {"bool 02", "on", "bool", {0x02}, true, [](const PublishedValues& v) { return v.on.GetValue(); }},
        {"bool 00", "on", "bool", {0x00}, true, [](const PublishedValues& v) { return !v.on.GetValue(); }},
        {"string ab",
         "name",
         "string",
         {0xA2, 'a', 'b'},
         true,
         [](const PublishedValues& v) { return v.name.GetValue().Bytes() == "ab"; }},
        {"string nil",
         "name",
         "string",
         {0xC0},
         true,
         [](const PublishedValues& v) { return v.name.GetValue().IsNull(); }},
        {"float of an enum",
         "mode",
         "float",
         {0x00, 0x00, 0x80, 0x3F},
         false,
         [](const PublishedValues& v) { return v.mode.GetValue() == 0u; }},
        {"unknown kind",
         "gain",
         "int",
         {0x01, 0x00, 0x00, 0x00},
         false,
         [](const PublishedValues& v) { return v.gain.GetValue() == 0.0f; }},
        {"missing path",
         "gain.x",
         "float",
         {0x00, 0x00, 0x80, 0x3F},
         false,
         [](const PublishedValues& v) { return v.gain.GetValue() == 0.0f; }},
    };
    // The cases run in order: each starts from what the one before left.
    a.values.gain.SetValue(0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves gain at 1.0, which is also what 2.0 is clamped to. Without going
        // back to 0, a set that wrote nothing would pass.
        if (std::string(c.what) == "float 2.0")
            a.values.gain.SetValue(0.0f);
        peer.received.clear();
        peer.Set(a.UUID(), c.path, c.type, c.value);
        const std::optional<Answer> result = peer.OnlyAnswer(kSetResultMessage);
        ASSERT_TRUE(result);
        // Success means that the write was carried out, not that the value sent was stored
        // unchanged: 2.0 is reported as done although 1.0 is held.
        EXPECT_EQ(result->success, c.success);
        EXPECT_EQ(result->publisherUUID, a.UUID());
        EXPECT_EQ(result->subscriberID, peer.Id());
        EXPECT_EQ(result->kvcPath, c.path);
        EXPECT_TRUE(c.holds(a.values));
    }
}

TEST_F(RemoteKVCPublisherTest, SubscribersShareOneRecordAndOneEventPerChange)
{
    Instance a;
    Peer three;
    Peer seven;
    // The two are told apart by id alone; equal ids would make the second subscription look like a
    // repeat of the first.
    ASSERT_NE(three.Id(), seven.Id());

    three.Request(kSubscribeMessage, a.UUID(), "gain", "float");
    seven.Request(kSubscribeMessage, a.UUID(), "gain", "float");
    // Answers are broadcast: each peer hears both and tells its own by "subscriberID".
    ASSERT_EQ(three.Named(kSubscribeResultMessage).size(), 2u);
    // The answers are recorded in the order of the requests, so index 0 belongs to three and index
    // 1 to seven.
    const std::optional<Answer> toThree = ReadSubscribeResult(three.Named(kSubscribeResultMessage)[0].bytes);
    const std::optional<Answer> toSeven = ReadSubscribeResult(three.Named(kSubscribeResultMessage)[1].bytes);
    ASSERT_TRUE(toThree);
    ASSERT_TRUE(toSeven);
    EXPECT_TRUE(toThree->success);
    EXPECT_TRUE(toSeven->success);
    EXPECT_EQ(toThree->subscriberID, three.Id());
    EXPECT_EQ(toSeven->subscriberID, seven.Id());
    EXPECT_EQ(toThree->bytes, toSeven->bytes);
    // Numbers inside the metadata are packed ones, high byte first: 0.5 is CA 3F 00 00 00 here,
    // while the same value in a get or an event is 00 00 00 3F.
    EXPECT_EQ(toThree->bytes, (Bytes{0x93, 0xCA, 0x3F, 0x00, 0x00, 0x00, 0x92, 0xCA, 0x00, 0x00,
                                     0x00, 0x00, 0xCA, 0x3F, 0x80, 0x00, 0x00, 0xA2, 'd',  'B'}));

    // The metadata are those of the first subscription, even when the parameter changed since.
    a.values.gain.SetDefault(0.25f);
    three.received.clear();
    seven.received.clear();
    a.values.gain.SetValue(1.0f);
    // One event goes out per change, not one per subscriber. As it is broadcast, two sent events
    // would show up as two in each peer's record.
    ASSERT_EQ(three.Events().size(), 1u);
    EXPECT_EQ(seven.Events().size(), 1u);
    EXPECT_EQ(three.Events()[0].publisherUUID, a.UUID());
    EXPECT_EQ(three.Events()[0].kvcPath, "gain");
    EXPECT_EQ(three.Events()[0].eventData, EncodeFloatValue(1.0f));

    // Twice by three, or by seven under another kind: refused, the record as it was.
    Peer other;
    three.received.clear();
    // A second subscription by the same client is refused, not counted, so a single unsubscription
    // is later enough to end it.
    three.Request(kSubscribeMessage, a.UUID(), "gain", "float");
    std::optional<Answer> again = three.OnlyAnswer(kSubscribeResultMessage);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->success);
    EXPECT_TRUE(again->bytes.empty());
    seven.received.clear();
    seven.Request(kSubscribeMessage, a.UUID(), "gain", "enum");
    again = seven.OnlyAnswer(kSubscribeResultMessage);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->success);
    // This peer has no subscription yet, so here the kind alone is the reason for refusal: a
    // record keeps the kind it was created with, and the set below must not contain this peer's
    // id.
    other.Request(kSubscribeMessage, a.UUID(), "gain", "enum");
    ASSERT_EQ(a.publisher->GetSubscriptions().size(), 1u);
    const Publisher::SubscriptionRecord& record = a.publisher->GetSubscriptions().at("gain");
    EXPECT_EQ(record.kind, "float");
    EXPECT_EQ(record.subscribers, (std::set<uint32_t>{three.Id(), seven.Id()}));

    // Three leaves: events go on for seven. Seven leaves: they stop.
    three.Request(kUnsubscribeMessage, a.UUID(), "gain", "float");
    // Leaving twice, or a path never subscribed, does nothing.
    three.Request(kUnsubscribeMessage, a.UUID(), "gain", "float");
    three.Request(kUnsubscribeMessage, a.UUID(), "mode", "enum");
    seven.received.clear();
    a.values.gain.SetValue(0.5f);
    EXPECT_EQ(seven.Events().size(), 1u);
    // One subscriber leaving takes its id out of the record. The record itself goes with its last
    // id, as the empty map below shows.
    EXPECT_EQ(a.publisher->GetSubscriptions().at("gain").subscribers, std::set<uint32_t>{seven.Id()});
    // The kind an unsubscription names is not compared with the record's.
    seven.Request(kUnsubscribeMessage, a.UUID(), "gain", "string");
    EXPECT_TRUE(a.publisher->GetSubscriptions().empty());
    seven.received.clear();
    a.values.gain.SetValue(0.75f);
    EXPECT_TRUE(seven.Events().empty());
    // No answer to an unsubscription ever.
    EXPECT_TRUE(seven.received.empty());
}

TEST_F(RemoteKVCPublisherTest, AGoneSubscriberIsForgottenAndItsValuesNoLongerSent)
{
    Instance a;
    // Held by pointer so that the whole peer, client included, can be destroyed in the middle of
    // the test.
    auto three = std::make_unique<Peer>();
    Peer seven;
    three->Request(kSubscribeMessage, a.UUID(), "gain", "float");
    three->Request(kSubscribeMessage, a.UUID(), "mode", "enum");
    seven.Request(kSubscribeMessage, a.UUID(), "gain", "float");
    ASSERT_EQ(a.publisher->GetSubscriptions().size(), 2u);

    // Its client goes without unsubscribing, as a killed process's does.
    three.reset();
    // Two records become one: "mode" had no other subscriber and is removed, while "gain" loses
    // one id and stays for seven.
    ASSERT_EQ(a.publisher->GetSubscriptions().size(), 1u);
    EXPECT_EQ(a.publisher->GetSubscriptions().at("gain").subscribers, std::set<uint32_t>{seven.Id()});
    seven.received.clear();
    a.values.gain.SetValue(1.0f);
    EXPECT_EQ(seven.Events().size(), 1u);
}

TEST_F(RemoteKVCPublisherTest, EachKindDescribesAndReportsItsValues)
{
    Instance a;
    Peer peer;
    struct Case {
        const char* path;
        const char* type;
        Bytes metadata;
        std::function<void(PublishedValues&)> change;
        Bytes eventData;
    };
    // Each change differs from the starting value (true to false, 2 to 1, "x" to "ab"), so an
    // event is due. A string has no metadata and still subscribes with success, so empty bytes
    // alone are no sign of failure.
    const Case cases[] = {
        {"on", "bool", {0x01}, [](PublishedValues& v) { v.on.SetValue(false); }, {0x00}},
        {"mode",
         "enum",
         {0x92, 0x02, 0x84, 0x00, 0xA1, 0x41, 0x01, 0xA1, 0x42, 0x02, 0xA1, 0x43, 0x03, 0xA1, 0x44},
         [](PublishedValues& v) { v.mode.SetValue(1); },
         {0x01, 0x00, 0x00, 0x00}},
        {"name", "string", {}, [](PublishedValues& v) { v.name.SetValue(String("ab")); }, {0xA2, 0x61, 0x62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        peer.received.clear();
        peer.Request(kSubscribeMessage, a.UUID(), c.path, c.type);
        const std::optional<Answer> result = peer.OnlyAnswer(kSubscribeResultMessage);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->success);
        EXPECT_EQ(result->bytes, c.metadata);
        c.change(a.values);
        // Subscriptions from earlier cases are still in place here, so a count of one also shows
        // that a change is reported under its own path alone.
        ASSERT_EQ(peer.Events().size(), 1u);
        EXPECT_EQ(peer.Events()[0].kvcPath, c.path);
        EXPECT_EQ(peer.Events()[0].eventData, c.eventData);
    }
}

TEST_F(RemoteKVCPublisherTest, AnUnsubscriptionForAPathThatNoLongerResolvesLeavesTheRecord)
{
    Instance a;
    Peer peer;
    peer.Request(kSubscribeMessage, a.UUID(), "band.Width", "float");
    ASSERT_EQ(a.publisher->GetSubscriptions().count("band.Width"), 1u);
    // Takes the parameter out of its container, so the path in the record no longer leads
    // anywhere, while the parameter itself lives on.
    a.values.band.RemoveValueForKey("Width");
    // An unsubscription resolves its path and kind before it looks at the records. This one fails
    // there, so the record stays even though its key matches.
    peer.Request(kUnsubscribeMessage, a.UUID(), "band.Width", "float");
    // An unknown kind does not resolve either.
    peer.Request(kUnsubscribeMessage, a.UUID(), "gain", "double");
    ASSERT_EQ(a.publisher->GetSubscriptions().count("band.Width"), 1u);
    peer.received.clear();
    a.values.gain.SetValue(0.0f);
    // The peer subscribed to "band.Width" alone, yet setting gain reaches it: both paths lead to
    // the same parameter. The event carries the path that was subscribed, even though that path no
    // longer resolves.
    ASSERT_EQ(peer.Events().size(), 1u);
    EXPECT_EQ(peer.Events()[0].kvcPath, "band.Width");
}

TEST_F(RemoteKVCPublisherTest, ChangingTheUUIDEndsEverySubscription)
{
    Instance a;
    Instance b;
    Peer peer;
    const Util::QxUUID old = a.UUID();
    peer.Request(kSubscribeMessage, old, "gain", "float");
    ASSERT_FALSE(a.publisher->GetSubscriptions().empty());

    peer.received.clear();
    // Setting the UUID already held counts as success and sends nothing, not even a question to
    // the others.
    EXPECT_TRUE(a.publisher->SetUUID(old));
    EXPECT_TRUE(peer.received.empty());
    // A UUID held by another publisher is refused without side effects: the old UUID and the
    // subscriptions stay as they were.
    EXPECT_FALSE(a.publisher->SetUUID(b.UUID()));
    EXPECT_EQ(a.UUID(), old);
    EXPECT_FALSE(a.publisher->GetSubscriptions().empty());
    EXPECT_TRUE(peer.Named(kUUIDChangedMessage).empty());

    peer.received.clear();
    EXPECT_TRUE(a.publisher->SetUUID(CountingUUID()));
    EXPECT_EQ(a.UUID(), CountingUUID());
    // One message carries both UUIDs, so a peer can connect the publisher it knew with its new
    // identity.
    const std::vector<Peer::Received> changed = peer.Named(kUUIDChangedMessage);
    ASSERT_EQ(changed.size(), 1u);
    const std::optional<UUIDChange> change = ReadUUIDChanged(changed[0].bytes);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->oldUUID, old);
    EXPECT_EQ(change->newUUID, CountingUUID());
    // The records do not move to the new UUID. Peers that want further events have to subscribe
    // again under it.
    EXPECT_TRUE(a.publisher->GetSubscriptions().empty());

    peer.received.clear();
    a.values.gain.SetValue(1.0f);
    EXPECT_TRUE(peer.Events().empty());
    // The old UUID is dead at once: a get addressed to it stays unanswered, and the record is
    // still empty when the next request goes out.
    peer.Request(kGetMessage, old, "gain", "float");
    EXPECT_TRUE(peer.received.empty());
    peer.Request(kGetMessage, CountingUUID(), "gain", "float");
    const std::optional<Answer> got = peer.OnlyAnswer(kGotMessage);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->success);
}

TEST_F(RemoteKVCPublisherTest, AKindKeepsItsFirstDelegate)
{
    // Answers a get with a fixed byte whatever the parameter, so the bytes received tell which
    // delegate was used.
    struct Constant : PublishDelegate {
        explicit Constant(uint8_t byte) : value(byte) {}
        SubscribeResult Subscribe(boost::any, EventCallback) override { return {}; }
        bool Set(boost::any, ByteView) override { return false; }
        std::optional<Bytes> Get(boost::any) override { return Bytes{value}; }
        uint8_t value;
    };
    // The kinds are added in the creation callback. "float" is there already, so 0x11 must never
    // be seen, and of the two delegates added as "Constant" the first, 0x22, has to win.
    Instance a(Util::QxUUID(), [](Publisher& publisher) {
        publisher.AddKind("float", std::make_shared<Constant>(0x11));
        publisher.AddKind("Constant", std::make_shared<Constant>(0x22));
        publisher.AddKind("Constant", std::make_shared<Constant>(0x33));
    });
    Peer peer;
    peer.Request(kGetMessage, a.UUID(), "gain", "float");
    peer.Request(kGetMessage, a.UUID(), "gain", "Constant");
    const std::vector<Peer::Received> got = peer.Named(kGotMessage);
    ASSERT_EQ(got.size(), 2u);
    // Four bytes of 0.5 instead of the single byte 0x11: the built-in delegate still serves
    // "float". Adding a kind twice is ignored, not reported.
    EXPECT_EQ(ReadGot(got[0].bytes)->bytes, EncodeFloatValue(0.5f));
    EXPECT_EQ(ReadGot(got[1].bytes)->bytes, Bytes{0x22});
}

// Mutated and cut requests: none may crash the publisher, none that does not read is answered,
// and none of those touches the subscriptions.
TEST_F(RemoteKVCPublisherTest, MangledRequestsAreDroppedWithoutHarm)
{
    Instance a;
    Peer subscriber;
    subscriber.Request(kSubscribeMessage, a.UUID(), "gain", "float");
    // Copies just the paths and subscriber ids, so that a snapshot taken before a message can be
    // compared with the state after it.
    const auto subscriptions = [&] {
        std::map<String, std::set<uint32_t>> now;
        for (const auto& [path, record] : a.publisher->GetSubscriptions())
            now[path] = record.subscribers;
        return now;
    };
    ASSERT_EQ(subscriptions().size(), 1u);

    struct Seed {
        const char* name;
        Bytes payload;
    };
    // Valid requests of the four kinds, from which the mangled ones are made. The publisher's UUID
    // is fixed in them here, so it must not change during the loop.
    const Seed seeds[] = {
        {kGetMessage, PackRequest(Request{a.UUID(), String("gain"), String("float"), {}}).ToBytes()},
        {kSetMessage, PackSet(Request{a.UUID(), String("mode"), String("enum"), {1, 0, 0, 0}}).ToBytes()},
        {kSubscribeMessage, PackRequest(Request{a.UUID(), String("name"), String("string"), {}}).ToBytes()},
        {kUnsubscribeMessage, PackRequest(Request{a.UUID(), String("gain"), String("float"), {}}).ToBytes()},
    };
    // With a fixed seed the generator gives the same numbers on each run, so the round printed
    // with a failure can be reached again.
    std::mt19937 random(97);
    Peer fuzzer;
    int unreadable = 0;
    for (int round = 0; round < 4000; ++round) {
        // Taking the seeds in turn gives each kind of request 1000 of the 4000 rounds.
        const Seed& seed = seeds[round % 4];
        Bytes payload = seed.payload;
        Mangle(payload, random);
        // The payload is judged by the reader that fits its message, as a set must also have a
        // readable value. Comparing pointers is enough, because the seed stores kSetMessage
        // itself.
        const bool reads = seed.name == kSetMessage ? ReadSet(payload).has_value() : ReadRequest(payload).has_value();
        // Taken anew in each round, since a mangled request that still reads may lawfully add or
        // end a subscription.
        const std::map<String, std::set<uint32_t>> before = subscriptions();
        fuzzer.received.clear();
        fuzzer.Send(seed.name, payload);
        // A payload that still reads is not checked further: it may be answered, refused or
        // addressed to nobody, depending on which bytes changed.
        if (!reads) {
            ++unreadable;
            ASSERT_TRUE(fuzzer.received.empty()) << "round " << round;
            ASSERT_EQ(subscriptions(), before) << "round " << round;
        }
    }
    // The mutations reached both sides of the reading rules.
    EXPECT_GT(unreadable, 0);
    // Together with the check above, this makes sure that the loop met payloads of both sorts; if
    // all of them read, the assertions inside it would never have run.
    EXPECT_LT(unreadable, 4000);
    // Still serving.
    fuzzer.received.clear();
    // Asks for "on", a parameter that none of the seeds names, and requires just that an answer
    // arrives.
    fuzzer.Request(kGetMessage, a.UUID(), "on", "bool");
    EXPECT_TRUE(fuzzer.OnlyAnswer(kGotMessage));
}

}  // namespace
