/*
 * Packs the publisher and subscriber messages as MessagePack maps, reads them back, and encodes
 * the plain values carried inside them. A Pack function writes a pair count and then that many
 * pairs; its Read counterpart lists its keys as a bit mask and goes through ReadWith and
 * ReadFields, which take the keys in whatever order they come. Binary fields such as "value" pass
 * through uninterpreted; the Encode and Decode functions at the end deal with such bytes. A
 * malformed payload reads as nullopt, but a missing key merely leaves its field at the default.
 */
#include "context/messaging/RemoteKVCMessages.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace RemoteKVC {

namespace {

using Pack_detail::BytesOf;
using Pack_detail::UInt32Of;
using Pack_detail::Unpacked;

// Every field of every message, by key; the messages differ only in which of them they define.
enum Field : uint8_t {
    // The enumerators serve as indexes into kFields and Fields::bytes and as bit positions in the
    // masks, so their order must match kFields and there can be at most 32.
    kUuid,
    kPublisherUUID,
    kOldUUID,
    kNewUUID,
    kKvcPath,
    kType,
    kSubscriberID,
    kSuccess,
    kValue,
    kEventData,
    kSubscriptionMetaData,
    kFieldCount
};

// ReadFields treats ByteString and Text alike: both go through BytesOf.
enum class FieldType : uint8_t { ByteString, Text, UnsignedInteger, Boolean };

struct FieldSpec {
    std::string_view key;
    FieldType type;
};

// Row i describes Field i. A row left off the end would still compile, with an empty key.
constexpr std::array<FieldSpec, kFieldCount> kFields = {{
    {"uuid", FieldType::ByteString},
    {"publisherUUID", FieldType::ByteString},
    {"oldUUID", FieldType::ByteString},
    {"newUUID", FieldType::ByteString},
    {"kvcPath", FieldType::Text},
    {"type", FieldType::Text},
    {"subscriberID", FieldType::UnsignedInteger},
    {"success", FieldType::Boolean},
    {"value", FieldType::ByteString},
    {"eventData", FieldType::ByteString},
    {"subscriptionMetaData", FieldType::ByteString},
}};

// For example, kKvcPath is 4, so its bit is 16.
constexpr uint32_t Bit(Field field)
{
    return 1u << field;
}

// The fields of one map as read; texts and byte strings point into the unpacked object.
struct Fields {
    std::array<std::string_view, kFieldCount> bytes{};
    // One slot each is enough because kFields has a single UnsignedInteger and a single Boolean
    // field; a second of either type would overwrite the first.
    uint32_t subscriberID = 0;
    bool success = false;

    Util::QxUUID UUID(Field field) const
    {
        // QxUUID gets pointer and length as received, null and 0 for a missing key.
        return Util::QxUUID(reinterpret_cast<const uint8_t*>(bytes[field].data()), bytes[field].size());
    }
    // Copied with its length, because the view is not null-terminated.
    String Text(Field field) const { return String(std::string(bytes[field])); }
    Bytes Data(Field field) const
    {
        const auto* begin = reinterpret_cast<const uint8_t*>(bytes[field].data());
        return Bytes(begin, begin + bytes[field].size());
    }
};

// Keys the message does not define are skipped whatever their value; a defined key whose value
// has the wrong type spoils the whole payload, as does a key that is not a text. Of a key that
// occurs twice the first occurrence counts; later ones are skipped like undefined keys.
bool ReadFields(const msgpack_object* object, uint32_t defined, Fields& out)
{
    if (object == nullptr || object->type != MSGPACK_OBJECT_MAP)
        return false;
    // The keys still wanted. For ReadRequest the mask is 2 + 16 + 32 = 50; reading "kvcPath"
    // leaves 34, so a second "kvcPath" matches nothing and is skipped.
    uint32_t unread = defined;
    for (uint32_t i = 0; i < object->via.map.size; ++i) {
        const msgpack_object_kv& entry = object->via.map.ptr[i];
        if (entry.key.type != MSGPACK_OBJECT_STR)
            return false;
        const std::string_view key(entry.key.via.str.ptr, entry.key.via.str.size);
        // Visits the set bits from the lowest up, clearing one per round: 50 gives the fields 1, 4
        // and 5. The loop condition also keeps zero from __builtin_ctz, whose result would be
        // undefined.
        for (uint32_t rest = unread; rest != 0; rest &= rest - 1) {
            const auto f = static_cast<Field>(__builtin_ctz(rest));
            if (kFields[f].key != key)
                continue;
            unread &= ~Bit(f);
            switch (kFields[f].type) {
            case FieldType::ByteString:
            case FieldType::Text:
                if (!BytesOf(entry.val, out.bytes[f]))
                    return false;
                break;
            case FieldType::UnsignedInteger:
                if (!UInt32Of(entry.val, out.subscriberID))
                    return false;
                break;
            case FieldType::Boolean:
                if (entry.val.type != MSGPACK_OBJECT_BOOLEAN)
                    return false;
                out.success = entry.val.via.boolean;
                break;
            }
            // Leaves the loop over the wanted fields; the keys in kFields differ, so no other can
            // match this entry.
            break;
        }
    }
    // Bits left in unread are no error: those fields stay empty, 0 or false, and the caller cannot
    // tell them from fields sent with such values.
    return true;
}

// The message that `make` builds from the fields, while the unpacked object still lives.
template <class Make>
auto ReadWith(ByteView payload, uint32_t defined, Make make) -> std::optional<decltype(make(std::declval<Fields&>()))>
{
    const Unpacked unpacked(payload);
    Fields fields;
    if (!ReadFields(unpacked.Get(), defined, fields))
        return std::nullopt;
    // The result must own its data, since the views in fields end with unpacked on return. Text
    // and Data make copies for that reason.
    return make(fields);
}

void PackUUIDField(Packer& packer, std::string_view key, const Util::QxUUID& uuid)
{
    packer.Str(key).Bin(ByteView(uuid.GetBytes()));
}

std::string_view TextOf(const String& text)
{
    return std::string_view(text.Bytes());
}

}  // namespace

Packer PackUUID(const Util::QxUUID& uuid)
{
    Packer packer;
    // The count must equal the pairs that follow: a MessagePack map has no end mark, so a wrong
    // count would make a reader stop early or run past the end.
    packer.Map(1);
    PackUUIDField(packer, "uuid", uuid);
    return packer;
}

Packer PackUUIDChanged(const UUIDChange& change)
{
    Packer packer;
    packer.Map(2);
    PackUUIDField(packer, "oldUUID", change.oldUUID);
    PackUUIDField(packer, "newUUID", change.newUUID);
    return packer;
}

// request.value is not sent; PackSet is the variant that carries it.
Packer PackRequest(const Request& request)
{
    Packer packer;
    packer.Map(3);
    PackUUIDField(packer, "publisherUUID", request.publisherUUID);
    packer.Str("kvcPath").Str(TextOf(request.kvcPath));
    packer.Str("type").Str(TextOf(request.type));
    return packer;
}

Packer PackSet(const Request& request)
{
    Packer packer;
    packer.Map(4);
    PackUUIDField(packer, "publisherUUID", request.publisherUUID);
    packer.Str("kvcPath").Str(TextOf(request.kvcPath));
    packer.Str("value").Bin(request.value);
    packer.Str("type").Str(TextOf(request.type));
    return packer;
}

Packer PackGot(const Answer& answer)
{
    Packer packer;
    packer.Map(5);
    PackUUIDField(packer, "publisherUUID", answer.publisherUUID);
    packer.Str("subscriberID").UInt(answer.subscriberID);
    packer.Str("kvcPath").Str(TextOf(answer.kvcPath));
    packer.Str("success").Bool(answer.success);
    // Written on failure too, so that the count of 5 holds.
    packer.Str("value").Bin(answer.bytes);
    return packer;
}

Packer PackSetResult(const Answer& answer)
{
    Packer packer;
    packer.Map(4);
    PackUUIDField(packer, "publisherUUID", answer.publisherUUID);
    packer.Str("kvcPath").Str(TextOf(answer.kvcPath));
    packer.Str("subscriberID").UInt(answer.subscriberID);
    packer.Str("success").Bool(answer.success);
    // answer.bytes has no key in this message, and ReadSetResult leaves it empty.
    return packer;
}

Packer PackSubscribeResult(const Answer& answer)
{
    Packer packer;
    packer.Map(5);
    PackUUIDField(packer, "publisherUUID", answer.publisherUUID);
    packer.Str("subscriberID").UInt(answer.subscriberID);
    packer.Str("kvcPath").Str(TextOf(answer.kvcPath));
    packer.Str("success").Bool(answer.success);
    // The same Answer::bytes that PackGot sends as "value" travels under this key here.
    packer.Str("subscriptionMetaData").Bin(answer.bytes);
    return packer;
}

// Takes the parts separately, so a caller holding only a view of the data need not copy it into an
// Event.
Packer PackEvent(const Util::QxUUID& publisherUUID, const String& kvcPath, ByteView eventData)
{
    Packer packer;
    packer.Map(3);
    PackUUIDField(packer, "publisherUUID", publisherUUID);
    packer.Str("kvcPath").Str(TextOf(kvcPath));
    packer.Str("eventData").Bin(eventData);
    return packer;
}

Packer PackEvent(const Event& event)
{
    return PackEvent(event.publisherUUID, event.kvcPath, event.eventData);
}

std::optional<Util::QxUUID> ReadUUID(ByteView payload)
{
    // A map without "uuid" still gives a result, built from zero bytes; nullopt means that the
    // payload itself could not be read.
    return ReadWith(payload, Bit(kUuid), [](Fields& f) { return f.UUID(kUuid); });
}

std::optional<UUIDChange> ReadUUIDChanged(ByteView payload)
{
    return ReadWith(payload, Bit(kOldUUID) | Bit(kNewUUID), [](Fields& f) {
        return UUIDChange{f.UUID(kOldUUID), f.UUID(kNewUUID)};
    });
}

std::optional<Request> ReadRequest(ByteView payload)
{
    return ReadWith(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kType), [](Fields& f) {
        return Request{f.UUID(kPublisherUUID), f.Text(kKvcPath), f.Text(kType), {}};
    });
}

std::optional<Request> ReadSet(ByteView payload)
{
    return ReadWith(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kValue) | Bit(kType), [](Fields& f) {
        // Follows the member order of Request, type before value, although PackSet writes the
        // value first; the order of the pairs does not matter to ReadFields.
        return Request{f.UUID(kPublisherUUID), f.Text(kKvcPath), f.Text(kType), f.Data(kValue)};
    });
}

std::optional<Answer> ReadGot(ByteView payload)
{
    return ReadWith(
        payload, Bit(kPublisherUUID) | Bit(kSubscriberID) | Bit(kKvcPath) | Bit(kSuccess) | Bit(kValue), [](Fields& f) {
            return Answer{f.UUID(kPublisherUUID), f.subscriberID, f.Text(kKvcPath), f.success, f.Data(kValue)};
        });
}

std::optional<Answer> ReadSetResult(ByteView payload)
{
    return ReadWith(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kSubscriberID) | Bit(kSuccess), [](Fields& f) {
        return Answer{f.UUID(kPublisherUUID), f.subscriberID, f.Text(kKvcPath), f.success, {}};
    });
}

std::optional<Answer> ReadSubscribeResult(ByteView payload)
{
    return ReadWith(
        payload, Bit(kPublisherUUID) | Bit(kSubscriberID) | Bit(kKvcPath) | Bit(kSuccess) | Bit(kSubscriptionMetaData),
        [](Fields& f) {
            return Answer{f.UUID(kPublisherUUID), f.subscriberID, f.Text(kKvcPath), f.success,
                          f.Data(kSubscriptionMetaData)};
        });
}

std::optional<Event> ReadEvent(ByteView payload)
{
    return ReadWith(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kEventData), [](Fields& f) {
        return Event{f.UUID(kPublisherUUID), f.Text(kKvcPath), f.Data(kEventData)};
    });
}

Bytes EncodeBoolValue(bool value)
{
    return Bytes{static_cast<uint8_t>(value ? 1 : 0)};
}

Bytes EncodeFloatValue(float value)
{
    // The bit pattern is copied, not converted: 1.0f is 0x3F800000 and becomes the bytes 00 00 80
    // 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return EncodeEnumValue(bits);
}

Bytes EncodeEnumValue(uint32_t index)
{
    // Lowest byte first whatever the machine's own byte order: 258 becomes 02 01 00 00.
    return Bytes{static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index >> 16),
                 static_cast<uint8_t>(index >> 24)};
}

// Unlike the other values this one is a MessagePack object with its own length: "hi" is A2 68 69.
Bytes EncodeStringValue(const String& text)
{
    Packer packer;
    packer.Str(TextOf(text));
    return packer.Release();
}

bool DecodeBoolValue(ByteView bytes)
{
    // Empty input is false, and bytes after the first are ignored.
    return !bytes.empty() && bytes[0] != 0;
}

float DecodeFloatValue(ByteView bytes)
{
    // Fewer than four bytes give zero bits and so 0.0f.
    const uint32_t bits = DecodeEnumValue(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t DecodeEnumValue(ByteView bytes)
{
    if (bytes.size() < 4)
        return 0;
    // Widened before shifting, because a byte of 128 or more shifted by 24 would not fit a signed
    // int. 02 01 00 00 gives 2 + 256 = 258; bytes past the fourth are ignored.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

String DecodeStringValue(ByteView bytes)
{
    const Unpacked unpacked(bytes);
    std::string_view text;
    // Unreadable input gives the same empty String as an encoded empty text.
    if (unpacked.Get() == nullptr || !BytesOf(*unpacked.Get(), text))
        return String();
    // Copied while unpacked still lives, as text points into it.
    return String(std::string(text));
}

}  // namespace RemoteKVC
