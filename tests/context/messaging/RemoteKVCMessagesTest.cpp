/*
 * Pins the byte format of the messages that publishers and their peers exchange, and what the
 * readers accept. Whole messages are first compared byte by byte, then the size limits of numbers,
 * texts and byte strings, then each Pack function is paired with its Read function. The later
 * tests feed the readers payloads built by hand: reordered, incomplete, oversized or wrongly
 * typed. Message framing and parameter values are separate layers: a value travels as an opaque
 * byte string and is decoded by the Encode and Decode functions tested last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "context/messaging/RemoteKVCMessages.h"

namespace {

using namespace RemoteKVC;

// The bytes run from 0 to 15 and all differ, so a swapped, shifted or reversed UUID shows up in a
// byte comparison.
Util::QxUUID CountingUUID()
{
    Util::QxUUID::Bytes bytes{};
    for (uint8_t i = 0; i < 16; ++i)
        bytes[i] = i;
    return Util::QxUUID(bytes);
}

// Lets an expected payload be written as a list of headers, key names and raw bytes. Parts are
// joined as they are, so the length bytes in front of each text must be written out by the caller.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Chars(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The raw bytes without a header; the expected payloads put 0xC4 0x10 in front, a byte string of
// 16.
Bytes UUIDBytes(const Util::QxUUID& uuid)
{
    return Bytes(uuid.GetBytes().begin(), uuid.GetBytes().end());
}

// A map packed by hand, for payloads that our own packing never makes.
template <class F>
Bytes HandPacked(F pack)
{
    // The callback must write as many keys and values as its map header announces, as nothing here
    // checks the count.
    Packer packer;
    pack(packer);
    return packer.ToBytes();
}

TEST(RemoteKVCMessagesTest, PayloadsAreThePeersBytes)
{
    const Util::QxUUID uuid = CountingUUID();
    const Bytes hello = PackUUID(uuid).ToBytes();
    EXPECT_EQ(hello, Concat({{0x81, 0xA4}, Chars("uuid"), {0xC4, 0x10}, UUIDBytes(uuid)}));
    // 24 is 1 byte of map header, 5 for the key "uuid" with its header, 2 for the byte string
    // header and 16 for the UUID.
    EXPECT_EQ(hello.size(), 24u);

    // The path has 38 characters (0x26), more than the 31 that fit a one-byte header, so its
    // header becomes 0xD9 and a length byte.
    const String path("dsp.Stereo Imager.Band 1 Width Percent");
    const Bytes get = PackRequest(Request{uuid, path, String("float"), {}}).ToBytes();
    EXPECT_EQ(get, Concat({{0x83, 0xAD},
                           Chars("publisherUUID"),
                           {0xC4, 0x10},
                           UUIDBytes(uuid),
                           {0xA7},
                           Chars("kvcPath"),
                           {0xD9, 0x26},
                           Chars(path.Bytes()),
                           {0xA4},
                           Chars("type"),
                           {0xA5},
                           Chars("float")}));
    // 1 for the map, 14 and 18 for the UUID's key and value, 8 and 40 for the path's, 5 and 6 for
    // the type's: 92.
    EXPECT_EQ(get.size(), 92u);

    // A set is a request with one more field, and "value" stands between the path and the type,
    // not at the end. Readers go by key name, but the order written is pinned here.
    const Bytes set = PackSet(Request{uuid, String("a"), String("bool"), {0x01}}).ToBytes();
    EXPECT_EQ(set, Concat({{0x84, 0xAD},
                           Chars("publisherUUID"),
                           {0xC4, 0x10},
                           UUIDBytes(uuid),
                           {0xA7},
                           Chars("kvcPath"),
                           {0xA1, 'a', 0xA5},
                           Chars("value"),
                           {0xC4, 0x01, 0x01, 0xA4},
                           Chars("type"),
                           {0xA4},
                           Chars("bool")}));

    // A failed get: no value bytes, false.
    const Bytes got = PackGot(Answer{uuid, 5, String("a"), false, {}}).ToBytes();
    EXPECT_EQ(got, Concat({{0x85, 0xAD},
                           Chars("publisherUUID"),
                           {0xC4, 0x10},
                           UUIDBytes(uuid),
                           {0xAC},
                           Chars("subscriberID"),
                           {0x05, 0xA7},
                           Chars("kvcPath"),
                           {0xA1, 'a', 0xA7},
                           Chars("success"),
                           {0xC2, 0xA5},
                           Chars("value"),
                           {0xC4, 0x00}}));

    // The result of a set has the path before "subscriberID", while a get's answer has them the
    // other way round, and it has no "value" field at all. The two layouts must not be merged into
    // one.
    const Bytes setResult = PackSetResult(Answer{uuid, 5, String("a"), true, {}}).ToBytes();
    EXPECT_EQ(setResult, Concat({{0x84, 0xAD},
                                 Chars("publisherUUID"),
                                 {0xC4, 0x10},
                                 UUIDBytes(uuid),
                                 {0xA7},
                                 Chars("kvcPath"),
                                 {0xA1, 'a', 0xAC},
                                 Chars("subscriberID"),
                                 {0x05, 0xA7},
                                 Chars("success"),
                                 {0xC3}}));

    // A default-constructed UUID is packed like any other, as 16 zero bytes.
    const Bytes changed = PackUUIDChanged(UUIDChange{uuid, Util::QxUUID()}).ToBytes();
    EXPECT_EQ(changed, Concat({{0x82, 0xA7},
                               Chars("oldUUID"),
                               {0xC4, 0x10},
                               UUIDBytes(uuid),
                               {0xA7},
                               Chars("newUUID"),
                               {0xC4, 0x10},
                               Bytes(16, 0)}));

    const Bytes event = PackEvent(Event{uuid, String("a"), {0x61}}).ToBytes();
    EXPECT_EQ(event, Concat({{0x83, 0xAD},
                             Chars("publisherUUID"),
                             {0xC4, 0x10},
                             UUIDBytes(uuid),
                             {0xA7},
                             Chars("kvcPath"),
                             {0xA1, 'a', 0xA9},
                             Chars("eventData"),
                             {0xC4, 0x01, 0x61}}));
}

TEST(RemoteKVCMessagesTest, NumbersTextsAndByteStringsTakeTheirSmallestForm)
{
    struct IdCase {
        uint32_t id;
        Bytes written;
    };
    // The ids sit on both sides of the size limits: 127 is the last that fits one byte, 128 needs
    // a 0xCC prefix, and 70000 (0x00011170) no longer fits two bytes and takes four, high byte
    // first.
    const IdCase ids[] = {
        {0, {0x00}},
        {5, {0x05}},
        {127, {0x7F}},
        {128, {0xCC, 0x80}},
        {200, {0xCC, 0xC8}},
        {65535, {0xCD, 0xFF, 0xFF}},
        {70000, {0xCE, 0x00, 0x01, 0x11, 0x70}},
        {0xFFFFFFFFu, {0xCE, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const IdCase& c : ids) {
        SCOPED_TRACE(c.id);
        // The path is left empty so that it takes one byte and the id starts at a fixed offset.
        const Bytes setResult = PackSetResult(Answer{Util::QxUUID(), c.id, String(""), true, {}}).ToBytes();
        // publisherUUID (14 + 18 bytes), kvcPath (8 + 1), then the key "subscriberID" (13).
        const std::size_t at = 1 + 14 + 18 + 8 + 1 + 13;
        // The iterators below would run past the end if the payload were shorter.
        ASSERT_GE(setResult.size(), at + c.written.size());
        EXPECT_EQ(Bytes(setResult.begin() + at, setResult.begin() + at + c.written.size()), c.written);
        const std::optional<Answer> read = ReadSetResult(setResult);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->subscriberID, c.id);
    }

    struct LengthCase {
        std::size_t length;
        Bytes strHeader;
        Bytes binHeader;
    };
    // The lengths straddle each change of header. Texts have a one-byte form up to 31 that byte
    // strings lack, so a length of 31 gives 0xBF for a text but 0xC4 and 31 for bytes.
    const LengthCase lengths[] = {
        {0, {0xA0}, {0xC4, 0x00}},
        {31, {0xBF}, {0xC4, 31}},
        {32, {0xD9, 32}, {0xC4, 32}},
        {255, {0xD9, 0xFF}, {0xC4, 0xFF}},
        {256, {0xDA, 0x01, 0x00}, {0xC5, 0x01, 0x00}},
        {65535, {0xDA, 0xFF, 0xFF}, {0xC5, 0xFF, 0xFF}},
        {65536, {0xDB, 0x00, 0x01, 0x00, 0x00}, {0xC6, 0x00, 0x01, 0x00, 0x00}},
    };
    for (const LengthCase& c : lengths) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'k');
        const Bytes str = HandPacked([&](Packer& p) { p.Str(text); });
        // The header is compared on its own and the total size after it, which leaves the repeated
        // filler out of the failure output.
        EXPECT_EQ(Bytes(str.begin(), str.begin() + c.strHeader.size()), c.strHeader);
        EXPECT_EQ(str.size(), c.strHeader.size() + c.length);
        const Bytes bytes(c.length, 0xEE);
        const Bytes bin = HandPacked([&](Packer& p) { p.Bin(bytes); });
        EXPECT_EQ(Bytes(bin.begin(), bin.begin() + c.binHeader.size()), c.binHeader);
        EXPECT_EQ(bin.size(), c.binHeader.size() + c.length);
        // A long path survives the trip through a request.
        const std::optional<Request> read =
            ReadRequest(PackRequest(Request{{}, String(text.c_str()), {}, {}}).ToBytes());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kvcPath.Bytes(), text);
    }
}

TEST(RemoteKVCMessagesTest, EveryMessageReadsBackAsPacked)
{
    // The UUIDs differ, so a reader that swapped the old and the new one would be caught.
    const Util::QxUUID a = CountingUUID();
    const Util::QxUUID b = Util::QxUUID::Create();

    EXPECT_EQ(ReadUUID(PackUUID(a).ToBytes()), a);
    const std::optional<UUIDChange> change = ReadUUIDChanged(PackUUIDChanged({a, b}).ToBytes());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->oldUUID, a);
    EXPECT_EQ(change->newUUID, b);

    // The same request goes through both packers. PackSet keeps the three value bytes; PackRequest
    // leaves them out, so they read back empty without an error.
    const Request request{a, String("x.y"), String("enum"), {1, 2, 3}};
    const std::optional<Request> set = ReadSet(PackSet(request).ToBytes());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->publisherUUID, a);
    EXPECT_EQ(set->kvcPath, "x.y");
    EXPECT_EQ(set->type, "enum");
    EXPECT_EQ(set->value, request.value);
    const std::optional<Request> get = ReadRequest(PackRequest(request).ToBytes());
    ASSERT_TRUE(get);
    EXPECT_TRUE(get->value.empty());
    EXPECT_EQ(get->type, "enum");

    // The id 70000 needs the four-byte form, and the bytes are not empty, so an answer that drops
    // them can be told from one that keeps them.
    const Answer answer{b, 70000, String("x.y"), true, {9, 8}};
    using Reader = std::optional<Answer> (*)(ByteView);
    using Writer = Packer (*)(const Answer&);
    struct AnswerCase {
        const char* what;
        Writer write;
        Reader read;
        bool carriesBytes;
    };
    // The three answers share one struct but not one layout: a set result drops the bytes it is
    // given, so they come back empty even though the packed Answer had some.
    const AnswerCase answers[] = {
        {"got", PackGot, ReadGot, true},
        {"set_result", PackSetResult, ReadSetResult, false},
        {"subscribe_result", PackSubscribeResult, ReadSubscribeResult, true},
    };
    for (const AnswerCase& c : answers) {
        SCOPED_TRACE(c.what);
        const std::optional<Answer> read = c.read(c.write(answer).ToBytes());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->publisherUUID, b);
        EXPECT_EQ(read->subscriberID, 70000u);
        EXPECT_EQ(read->kvcPath, "x.y");
        EXPECT_TRUE(read->success);
        EXPECT_EQ(read->bytes, c.carriesBytes ? answer.bytes : Bytes());
    }

    // The event data are themselves a packed text, and they must come back with their header,
    // still undecoded.
    const std::optional<Event> event = ReadEvent(PackEvent({a, String("p"), {0xA2, 0x61, 0x62}}).ToBytes());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->publisherUUID, a);
    EXPECT_EQ(event->kvcPath, "p");
    EXPECT_EQ(event->eventData, (Bytes{0xA2, 0x61, 0x62}));
}

TEST(RemoteKVCMessagesTest, KeysAreReadByNameWhateverTheirOrder)
{
    const Util::QxUUID uuid = CountingUUID();
    const Bytes reordered = HandPacked([&](Packer& p) {
        p.Map(5);
        p.Str("type").Str("float");
        p.Str("comment").Array(1).Bool(true);  // not a field of the request: skipped, whatever it holds
        p.Str("kvcPath").Bin(ByteView(reinterpret_cast<const uint8_t*>("a.b"), 3));  // a text may come as bin
        p.Str("success").Str("not a field of requests either");
        // The UUID comes here as a text of 16 raw bytes, though our own packing writes a byte
        // string. The reader accepts both forms for it, as it does for the path.
        p.Str("publisherUUID").Str(std::string(uuid.GetBytes().begin(), uuid.GetBytes().end()));
    });
    const std::optional<Request> read = ReadRequest(reordered);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->publisherUUID, uuid);
    EXPECT_EQ(read->kvcPath, "a.b");
    EXPECT_EQ(read->type, "float");

    // Missing fields read empty: an empty, non-null path; a UUID that nobody has.
    const std::optional<Request> bare = ReadRequest(HandPacked([](Packer& p) { p.Map(0); }));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->kvcPath.IsEmpty());
    EXPECT_FALSE(bare->kvcPath.IsNull());
    EXPECT_TRUE(bare->type.IsEmpty());
    // A request without a UUID does not read as the all-zero one, so it cannot match by a shared
    // default.
    EXPECT_NE(bare->publisherUUID, Util::QxUUID());
    const std::optional<Answer> noAnswer = ReadGot(HandPacked([](Packer& p) { p.Map(0); }));
    ASSERT_TRUE(noAnswer);
    EXPECT_FALSE(noAnswer->success);
    EXPECT_EQ(noAnswer->subscriberID, 0u);

    // Bytes after the first object are not looked at.
    Bytes trailing = PackUUID(uuid).ToBytes();
    // 0xC1 is a byte that no value may start with, so a reader that went on past the first object
    // would fail here.
    trailing.push_back(0xC1);
    EXPECT_EQ(ReadUUID(trailing), uuid);

    // A UUID of another length than 16 bytes is a UUID of its own, never the bytes' neighbour.
    for (const std::size_t length : {0u, 15u, 17u}) {
        SCOPED_TRACE(length);
        // The bytes are zero on purpose: a reader that padded 15 bytes or cut 17 would arrive at
        // the default UUID, which the check below rules out.
        const Bytes odd(length, 0x00);
        const Bytes payload = HandPacked([&](Packer& p) { p.Map(1).Str("publisherUUID").Bin(odd); });
        const std::optional<Request> oddRead = ReadRequest(payload);
        ASSERT_TRUE(oddRead);
        EXPECT_NE(oddRead->publisherUUID, Util::QxUUID());
        // The same payload read twice gives two different UUIDs, so the replacement is made anew
        // on each reading and two malformed requests never appear to name the same publisher.
        EXPECT_NE(oddRead->publisherUUID, ReadRequest(payload)->publisherUUID);
    }
}

TEST(RemoteKVCMessagesTest, PayloadsThatDoNotReadGiveNothing)
{
    const Bytes valid = PackRequest(Request{CountingUUID(), String("a"), String("bool"), {}}).ToBytes();
    struct Case {
        const char* what;
        Bytes payload;
    };
    // Besides broken encodings, the list holds payloads that decode well but have a wrong type for
    // a known field. One such field refuses the whole request; it does not read as if the field
    // were missing.
    const Case requests[] = {
        {"no bytes", {}},
        {"nil", {0xC0}},
        {"an array", {0x91, 0x01}},
        {"a text", {0xA1, 'x'}},
        {"cut short", Bytes(valid.begin(), valid.end() - 1)},
        {"only the map header", {0x83}},
        {"a reserved byte", {0xC1}},
        {"an integer key", HandPacked([](Packer& p) { p.Map(1).UInt(1).Str("a"); })},
        {"a bin key", {0x81, 0xC4, 0x04, 't', 'y', 'p', 'e', 0xA0}},
        {"an integer path", HandPacked([](Packer& p) { p.Map(1).Str("kvcPath").UInt(7); })},
        {"an array type", HandPacked([](Packer& p) { p.Map(1).Str("type").Array(0); })},
        {"a boolean UUID", HandPacked([](Packer& p) { p.Map(1).Str("publisherUUID").Bool(true); })},
        // Counts that the bytes cannot hold are refused before anything is reserved for them.
        {"a map claiming 2^31 entries", {0xDF, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"a type claiming a million items", {0x81, 0xA4, 't', 'y', 'p', 'e', 0xDD, 0x00, 0x0F, 0x42, 0x40}},
        {"a key claiming more bytes than follow", {0x81, 0xDB, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}},
    };
    // Both readers must refuse, since a set has the fields of a plain request and one more.
    for (const Case& c : requests) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadRequest(c.payload));
        EXPECT_FALSE(ReadSet(c.payload));
    }
    // Each item decodes to a whole object however small it is encoded: a request that carries a
    // million nils (1 MB, 24 MB decoded) is refused, one that carries as many floats reads.
    ASSERT_EQ(valid[0] & 0xF0, 0x80);
    // Appends one more entry, "x", with an array of a million copies of the item. The map's entry
    // count is the low half of its first byte, so adding 1 turns 0x83 into 0x84; this works while
    // the count stays below 16.
    const auto withExtra = [&](uint8_t item, std::size_t itemBytes) {
        Bytes payload = valid;
        payload[0] = static_cast<uint8_t>(payload[0] + 1);
        const uint32_t count = 1'000'000;
        payload.insert(payload.end(),
                       {0xA1, 'x', 0xDD, count >> 24, (count >> 16) & 0xFF, (count >> 8) & 0xFF, count & 0xFF});
        for (uint32_t i = 0; i < count; ++i) {
            payload.push_back(item);
            payload.insert(payload.end(), itemBytes - 1, 0);
        }
        return payload;
    };
    // The same count is refused as 1 MB of nils and accepted as 5 MB of floats, so the limit
    // weighs the decoded size against the bytes received and is not a plain limit on items.
    EXPECT_FALSE(ReadRequest(withExtra(0xC0, 1)));
    EXPECT_TRUE(ReadRequest(withExtra(0xCA, 5)));
    EXPECT_FALSE(ReadSet(HandPacked([](Packer& p) { p.Map(1).Str("value").UInt(1); })));
    // A field of set alone is skipped by the other requests.
    EXPECT_TRUE(ReadRequest(HandPacked([](Packer& p) { p.Map(1).Str("value").UInt(1); })));

    // The identity must be a whole number from 0 to 2^32 - 1: 0xFF is -1, and the 0xCF case is one
    // past the top. Texts, floats and numbers standing for booleans are not converted.
    const Case answers[] = {
        {"a text identity", HandPacked([](Packer& p) { p.Map(1).Str("subscriberID").Str("3"); })},
        {"a negative identity", {0x81, 0xAC, 's', 'u', 'b', 's', 'c', 'r', 'i', 'b', 'e', 'r', 'I', 'D', 0xFF}},
        {"an identity of 2^32",
         {0x81, 0xAC, 's', 'u', 'b', 's', 'c', 'r', 'i', 'b', 'e', 'r', 'I', 'D', 0xCF, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"a float identity", HandPacked([](Packer& p) { p.Map(1).Str("subscriberID").Float(3.0f); })},
        {"success as a number", HandPacked([](Packer& p) { p.Map(1).Str("success").UInt(1); })},
    };
    for (const Case& c : answers) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadGot(c.payload));
        EXPECT_FALSE(ReadSetResult(c.payload));
        EXPECT_FALSE(ReadSubscribeResult(c.payload));
    }
    // A non-negative identity may come in a signed form.
    const std::optional<Answer> signedForm =
        ReadGot(Bytes{0x81, 0xAC, 's', 'u', 'b', 's', 'c', 'r', 'i', 'b', 'e', 'r', 'I', 'D', 0xD1, 0x01, 0x00});
    ASSERT_TRUE(signedForm);
    // 0xD1 marks a signed two-byte number, and 0x01 0x00 is 256. The sign of the value matters,
    // not the form it is written in.
    EXPECT_EQ(signedForm->subscriberID, 256u);
}

TEST(RemoteKVCMessagesTest, ValuesDecodeByTheirKindsRules)
{
    // Values have a byte order of their own: floats and enum indexes are written low byte first,
    // so 1.0f (0x3F800000) becomes 00 00 80 3F, while numbers in the message around them go high
    // byte first. A text value is a packed text with its header.
    EXPECT_EQ(EncodeBoolValue(true), (Bytes{0x01}));
    EXPECT_EQ(EncodeBoolValue(false), (Bytes{0x00}));
    EXPECT_EQ(EncodeFloatValue(1.0f), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(EncodeEnumValue(0x04030201u), (Bytes{0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(EncodeStringValue(String("ab")), (Bytes{0xA2, 0x61, 0x62}));
    EXPECT_EQ(EncodeStringValue(String()), (Bytes{0xA0}));

    struct BoolCase {
        Bytes bytes;
        bool value;
    };
    // The first byte alone decides, and any nonzero value is true: 00 01 is false although a later
    // byte is set. No bytes give false.
    for (const BoolCase& c : {BoolCase{{}, false}, BoolCase{{0x00}, false}, BoolCase{{0x02}, true},
                              BoolCase{{0x00, 0x01}, false}, BoolCase{{0xFF}, true}}) {
        EXPECT_EQ(DecodeBoolValue(c.bytes), c.value) << ::testing::PrintToString(c.bytes);
    }

    struct NumberCase {
        Bytes bytes;
        float number;
        uint32_t index;
    };
    // Fewer than four bytes give 0, not a partial number, and bytes after the fourth are ignored.
    // One table serves both decoders because they read the same four bytes, once as a float and
    // once as an index.
    const NumberCase numbers[] = {
        {{}, 0.0f, 0},
        {{0x00, 0x00, 0x80}, 0.0f, 0},
        {{0x00, 0x00, 0x80, 0x3F}, 1.0f, 0x3F800000u},
        {{0x00, 0x00, 0x80, 0x3F, 0x99}, 1.0f, 0x3F800000u},
        {{0x00, 0x00, 0x20, 0xC1}, -10.0f, 0xC1200000u},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(DecodeFloatValue(c.bytes), c.number);
        EXPECT_EQ(DecodeEnumValue(c.bytes), c.index);
    }

    struct TextCase {
        const char* what;
        Bytes bytes;
        std::optional<std::string> text;  // nothing: the null String
    };
    // Whatever does not decode as a text or byte string gives the null String, which differs from
    // the empty text of 0xA0. Callers can thus tell "no text" from "a text without characters".
    const TextCase texts[] = {
        {"str", {0xA2, 0x61, 0x62}, "ab"},  {"empty str", {0xA0}, ""},
        {"bin", {0xC4, 0x01, 0x7A}, "z"},   {"str with more after it", {0xA1, 0x61, 0xA1, 0x62}, "a"},
        {"nil", {0xC0}, std::nullopt},      {"no bytes", {}, std::nullopt},
        {"a number", {0x05}, std::nullopt}, {"cut short", {0xA3, 0x61}, std::nullopt},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.what);
        const String text = DecodeStringValue(c.bytes);
        EXPECT_EQ(text.IsNull(), !c.text.has_value());
        // A null String has no text to compare, so the content is checked for the other cases
        // alone.
        if (c.text) {
            EXPECT_EQ(text.Bytes(), *c.text);
        }
    }
}

}  // namespace
