#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/String.h"
#include "context/messaging/MessageClientInterface.h"
#include "context/messaging/RemoteKVCPack.h"

// The messages by which instances reach each other's key-value-coding trees: their names, their
// payloads (one MessagePack map with text keys, packed in a fixed key order, read by key name)
// and the byte encodings of the values of the kinds "bool", "float", "enum" and "string".
//
// A payload that does not read (not one complete MessagePack map, a key that is not a text, a
// field of the wrong type) gives no message at all: receivers drop it without an answer.
namespace RemoteKVC {

inline constexpr const char* kHelloMessage = "rkvc.hello";
inline constexpr const char* kGoodbyeMessage = "rkvc.goodbye";
inline constexpr const char* kUUIDChangedMessage = "rkvc.uuid_changed";
inline constexpr const char* kRequestUUIDsMessage = "rkvc.request_uuids";
inline constexpr const char* kUUIDMessage = "rkvc.uuid";
inline constexpr const char* kGetMessage = "rkvc.get";
inline constexpr const char* kGotMessage = "rkvc.got";
inline constexpr const char* kSetMessage = "rkvc.set";
inline constexpr const char* kSetResultMessage = "rkvc.set_result";
inline constexpr const char* kSubscribeMessage = "rkvc.subscribe";
inline constexpr const char* kSubscribeResultMessage = "rkvc.subscribe_result";
inline constexpr const char* kUnsubscribeMessage = "rkvc.unsubscribe";
inline constexpr const char* kEventMessage = "rkvc.event";

using Pack_detail::Packer;

// "rkvc.get", "rkvc.set", "rkvc.subscribe" and "rkvc.unsubscribe". `value` belongs to "rkvc.set"
// only. A UUID field that is not exactly 16 bytes long reads as a new UUID, which no publisher has.
struct Request {
    Util::QxUUID publisherUUID;
    String kvcPath = String("");
    String type = String("");
    Bytes value;
};

// "rkvc.got", "rkvc.set_result" and "rkvc.subscribe_result": `bytes` is the "value" of
// "rkvc.got" and the "subscriptionMetaData" of "rkvc.subscribe_result"; "rkvc.set_result" has none.
struct Answer {
    Util::QxUUID publisherUUID;
    uint32_t subscriberID = 0;
    String kvcPath = String("");
    bool success = false;
    Bytes bytes;
};

struct Event {
    Util::QxUUID publisherUUID;
    String kvcPath = String("");
    Bytes eventData;
};

struct UUIDChange {
    Util::QxUUID oldUUID;
    Util::QxUUID newUUID;
};

// [any-thread] Packing, one function per payload layout. "rkvc.request_uuids" has no payload.
// "rkvc.hello", "rkvc.goodbye" and "rkvc.uuid" carry the one field "uuid".
Packer PackUUID(const Util::QxUUID& uuid);
Packer PackUUIDChanged(const UUIDChange& change);
// "rkvc.get", "rkvc.subscribe" and "rkvc.unsubscribe" (the request's value is not packed).
Packer PackRequest(const Request& request);
Packer PackSet(const Request& request);
Packer PackGot(const Answer& answer);
Packer PackSetResult(const Answer& answer);
Packer PackSubscribeResult(const Answer& answer);
Packer PackEvent(const Event& event);
// The same, without copying the value's bytes into an Event first.
Packer PackEvent(const Util::QxUUID& publisherUUID, const String& kvcPath, ByteView eventData);

// [any-thread] Reading, the counterpart of each packing function; nothing when the payload does
// not read. Fields that are missing read as empty, 0 or false.
std::optional<Util::QxUUID> ReadUUID(ByteView payload);
std::optional<UUIDChange> ReadUUIDChanged(ByteView payload);
std::optional<Request> ReadRequest(ByteView payload);
std::optional<Request> ReadSet(ByteView payload);
std::optional<Answer> ReadGot(ByteView payload);
std::optional<Answer> ReadSetResult(ByteView payload);
std::optional<Answer> ReadSubscribeResult(ByteView payload);
std::optional<Event> ReadEvent(ByteView payload);

// [any-thread] The value encodings ("value" and "eventData"). Multi-byte numbers are little-endian.
Bytes EncodeBoolValue(bool value);
Bytes EncodeFloatValue(float value);
Bytes EncodeEnumValue(uint32_t index);
// One MessagePack str of the text's bytes; a null text is written as the empty one.
Bytes EncodeStringValue(const String& text);

// True when the first byte is there and not 0.
bool DecodeBoolValue(ByteView bytes);
// The first four bytes; 0 when there are fewer. Later bytes are not looked at.
float DecodeFloatValue(ByteView bytes);
uint32_t DecodeEnumValue(ByteView bytes);
// The text of one MessagePack str or bin (never null); the null String for anything else.
String DecodeStringValue(ByteView bytes);

}  // namespace RemoteKVC
