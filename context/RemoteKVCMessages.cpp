/*
 * Turns inter-instance messages into MessagePack maps and back, and turns single parameter values
 * into the bytes that such a message carries. The Pack functions write a map header and then the
 * named fields of one message. Their Read counterparts pass a mask of the fields they expect to
 * ReadFields, which parses the payload by key, and then build the message structure from the
 * result. The Encode and Decode functions work on a separate, inner layer: their output travels as
 * an opaque byte string, so the outer message does not tell which kind of value it holds.
 */
#include "context/RemoteKVCMessages.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace RemoteKVC {

namespace {

using Pack_detail::BytesOf;
using Pack_detail::UInt32Of;
using Pack_detail::Unpacked;

// Every field of every message, by key; the messages differ only in which of them they define.
enum Field : uint8_t {
    // The enumerator's number serves three times: as the index into kFields, as the index into
    // Fields::bytes and as the bit position in a reader's mask.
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
    // Stays last, since it sizes both arrays and bounds the key search.
    kFieldCount
};

// ByteString and Text take the same path in ReadFields, while the other two each have one slot of
// their own in Fields.
enum class FieldType : uint8_t { ByteString, Text, UnsignedInteger, Boolean };

struct FieldSpec {
    std::string_view key;
    FieldType type;
};

// Rows follow the order of Field. The Pack functions spell the same keys as literals, so a key
// changed in one place only would be skipped on reading and its field would keep its default.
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

// The eleven fields fit a 32-bit mask. For example, kOldUUID (2) and kNewUUID (3) give 4 | 8 = 12,
// the mask of ReadUUIDChanged.
constexpr uint32_t Bit(Field field)
{
    return 1u << field;
}

// The fields of one map as read.
struct Fields {
    std::array<std::string, kFieldCount> bytes{};
    // A single slot, not indexed by field: a second unsigned field in kFields would overwrite this
    // one. The same holds for success.
    uint32_t subscriberID = 0;
    bool success = false;

    // The length is passed on as received; nothing here checks that it is the length of a UUID.
    Util::QxUUID UUID(Field field) const
    {
        return Util::QxUUID(reinterpret_cast<const uint8_t*>(bytes[field].data()), bytes[field].size());
    }
    // Moves the bytes out, so a field can be taken as text only once.
    String Text(Field field) { return String(std::move(bytes[field])); }
    Bytes Data(Field field) const
    {
        const auto* begin = reinterpret_cast<const uint8_t*>(bytes[field].data());
        return Bytes(begin, begin + bytes[field].size());
    }
};

// Keys the message does not define are skipped whatever their value; a defined key whose value
// has the wrong type spoils the whole payload, as does a key that is not a text.
bool ReadFields(ByteView payload, uint32_t defined, Fields& out)
{
    // Owns the parsed objects that the pointers and views below refer to, so it has to live until
    // the fields are copied.
    const Unpacked unpacked(payload);
    const msgpack_object* object = unpacked.Get();
    if (object == nullptr || object->type != MSGPACK_OBJECT_MAP)
        return false;
    // Filled locally and moved to the caller only at the end, so a payload that fails halfway
    // leaves out untouched. A defined key that is absent is no failure: its field stays empty, 0
    // or false. If a key occurs twice, the later value wins.
    Fields read;
    for (uint32_t i = 0; i < object->via.map.size; ++i) {
        const msgpack_object_kv& entry = object->via.map.ptr[i];
        if (entry.key.type != MSGPACK_OBJECT_STR)
            return false;
        const std::string_view key(entry.key.via.str.ptr, entry.key.via.str.size);
        for (uint8_t f = 0; f < kFieldCount; ++f) {
            if ((defined & Bit(Field(f))) == 0 || kFields[f].key != key)
                continue;
            switch (kFields[f].type) {
            case FieldType::ByteString:
            case FieldType::Text: {
                std::string_view bytes;
                if (!BytesOf(entry.val, bytes))
                    return false;
                // Copies the bytes, because the view does not outlive this call.
                read.bytes[f].assign(bytes);
                break;
            }
            case FieldType::UnsignedInteger:
                if (!UInt32Of(entry.val, read.subscriberID))
                    return false;
                break;
            case FieldType::Boolean:
                if (entry.val.type != MSGPACK_OBJECT_BOOLEAN)
                    return false;
                read.success = entry.val.via.boolean;
                break;
            }
        }
    }
    out = std::move(read);
    return true;
}

// Writes one key and one value, which counts as one entry of the enclosing map.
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
    // The number given to Map is the count of key and value pairs that follow, here and in the
    // other Pack functions. Adding a field means raising it too, or the map no longer matches its
    // header.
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

// Leaves request.value out; PackSet is the variant that sends it.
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

// The same Answer structure serves three messages. Here its bytes travel as "value", in
// PackSubscribeResult as "subscriptionMetaData", and PackSetResult drops them.
Packer PackGot(const Answer& answer)
{
    Packer packer;
    packer.Map(5);
    PackUUIDField(packer, "publisherUUID", answer.publisherUUID);
    packer.Str("subscriberID").UInt(answer.subscriberID);
    packer.Str("kvcPath").Str(TextOf(answer.kvcPath));
    packer.Str("success").Bool(answer.success);
    packer.Str("value").Bin(answer.bytes);
    return packer;
}

// The order of the keys differs from PackGot, which does not matter to ReadFields, as it finds
// fields by key.
Packer PackSetResult(const Answer& answer)
{
    Packer packer;
    packer.Map(4);
    PackUUIDField(packer, "publisherUUID", answer.publisherUUID);
    packer.Str("kvcPath").Str(TextOf(answer.kvcPath));
    packer.Str("subscriberID").UInt(answer.subscriberID);
    packer.Str("success").Bool(answer.success);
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
    packer.Str("subscriptionMetaData").Bin(answer.bytes);
    return packer;
}

Packer PackEvent(const Event& event)
{
    Packer packer;
    packer.Map(3);
    PackUUIDField(packer, "publisherUUID", event.publisherUUID);
    packer.Str("kvcPath").Str(TextOf(event.kvcPath));
    packer.Str("eventData").Bin(event.eventData);
    return packer;
}

// An engaged result means that the payload was a well-formed map, not that "uuid" was in it.
std::optional<Util::QxUUID> ReadUUID(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload, Bit(kUuid), f))
        return std::nullopt;
    return f.UUID(kUuid);
}

std::optional<UUIDChange> ReadUUIDChanged(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload, Bit(kOldUUID) | Bit(kNewUUID), f))
        return std::nullopt;
    return UUIDChange{f.UUID(kOldUUID), f.UUID(kNewUUID)};
}

// The value stays empty, even if the payload carries a "value" key, because the mask does not
// include it.
std::optional<Request> ReadRequest(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kType), f))
        return std::nullopt;
    return Request{f.UUID(kPublisherUUID), f.Text(kKvcPath), f.Text(kType), {}};
}

std::optional<Request> ReadSet(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kValue) | Bit(kType), f))
        return std::nullopt;
    return Request{f.UUID(kPublisherUUID), f.Text(kKvcPath), f.Text(kType), f.Data(kValue)};
}

std::optional<Answer> ReadGot(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload, Bit(kPublisherUUID) | Bit(kSubscriberID) | Bit(kKvcPath) | Bit(kSuccess) | Bit(kValue),
                    f))
        return std::nullopt;
    return Answer{f.UUID(kPublisherUUID), f.subscriberID, f.Text(kKvcPath), f.success, f.Data(kValue)};
}

// The bytes of the answer stay empty, since this message defines no field for them.
std::optional<Answer> ReadSetResult(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kSubscriberID) | Bit(kSuccess), f))
        return std::nullopt;
    return Answer{f.UUID(kPublisherUUID), f.subscriberID, f.Text(kKvcPath), f.success, {}};
}

std::optional<Answer> ReadSubscribeResult(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload,
                    Bit(kPublisherUUID) | Bit(kSubscriberID) | Bit(kKvcPath) | Bit(kSuccess) |
                        Bit(kSubscriptionMetaData),
                    f))
        return std::nullopt;
    return Answer{f.UUID(kPublisherUUID), f.subscriberID, f.Text(kKvcPath), f.success, f.Data(kSubscriptionMetaData)};
}

std::optional<Event> ReadEvent(ByteView payload)
{
    Fields f;
    if (!ReadFields(payload, Bit(kPublisherUUID) | Bit(kKvcPath) | Bit(kEventData), f))
        return std::nullopt;
    return Event{f.UUID(kPublisherUUID), f.Text(kKvcPath), f.Data(kEventData)};
}

Bytes EncodeBoolValue(bool value)
{
    return Bytes{static_cast<uint8_t>(value ? 1 : 0)};
}

// Sends the float's bit pattern through the integer encoding, so the value survives exactly. With
// IEEE floats 1.0 is 0x3F800000 and becomes the bytes 00 00 80 3F.
Bytes EncodeFloatValue(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return EncodeEnumValue(bits);
}

// Least significant byte first, whatever the machine's own byte order: 258 becomes 02 01 00 00.
Bytes EncodeEnumValue(uint32_t index)
{
    return Bytes{static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index >> 16),
                 static_cast<uint8_t>(index >> 24)};
}

// Unlike the fixed-width values, a text is packed as a MessagePack string of its own, which then
// sits inside the byte string of the outer message.
Bytes EncodeStringValue(const String& text)
{
    Packer packer;
    packer.Str(TextOf(text));
    return packer.ToBytes();
}

// Empty input reads as false, and a first byte other than 0 as true; further bytes are ignored.
bool DecodeBoolValue(ByteView bytes)
{
    return !bytes.empty() && bytes[0] != 0;
}

// Input shorter than four bytes gives 0 bits and so 0.0.
float DecodeFloatValue(ByteView bytes)
{
    const uint32_t bits = DecodeEnumValue(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Too short an input yields 0, which the caller cannot tell from a real index 0; bytes after the
// fourth are ignored. Each byte is widened to unsigned before the shift, since a byte of 0x80 or
// more shifted by 24 would not fit a signed int.
uint32_t DecodeEnumValue(ByteView bytes)
{
    if (bytes.size() < 4)
        return 0;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Bytes that do not parse, or that hold something BytesOf refuses, give an empty String, just as
// an empty text does.
String DecodeStringValue(ByteView bytes)
{
    const Unpacked unpacked(bytes);
    std::string_view text;
    if (unpacked.Get() == nullptr || !BytesOf(*unpacked.Get(), text))
        return String();
    return String(std::string(text));
}

}  // namespace RemoteKVC
