#pragma once

#include <cstdint>
#include <functional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"

class DestructorObserver;

namespace IPC {

// A view of a message's bytes; a handler must not keep it beyond its call.
struct Payload {
    const void* data = nullptr;
    uint64_t size = 0;
};

// Called with the payload and the source ID of the sender.
using MessageHandler = std::function<void(const Payload&, uint32_t)>;

// The payload of the reserved message "Audio Data" (32 bytes, native byte order): where the
// samples lie, a flag, how many frames and a stamp.
struct AudioDataRecord {
    uint64_t samples = 0;
    uint8_t flag = 0;
    uint8_t padding1[7] = {};
    uint32_t frameCount = 0;
    uint8_t padding2[4] = {};
    uint64_t stamp = 0;
};
static_assert(sizeof(AudioDataRecord) == 32);

inline constexpr const char* kAudioDataName = "Audio Data";

// The transport of named messages between instances. A message is a name (UTF-8 text) and a
// payload of opaque bytes; a name is compared by its text, a null name being the empty one.
class MessageClientInterface {
public:
    virtual ~MessageClientInterface() = default;

    // The text's bytes, without a terminator; an empty text is sent as no bytes at all.
    virtual void SendString(const String& name, const String& payload) = 0;
    // False when the message cannot be sent at all; true otherwise, also when nobody got it.
    virtual bool Send(const String& name, const Payload& payload) = 0;
    // Installs the handler of that name unless one is installed already or the tracker is null;
    // the handler goes when the tracker is destroyed.
    virtual void AddHandler(const String& name, DestructorObserver* tracker, MessageHandler handler) = 0;
    virtual void RemoveHandler(const String& name) = 0;
    // This client's identity for the other instances.
    virtual uint32_t ClientId() = 0;
    virtual bool IsConnected() { return false; }
    virtual uint32_t PeerCount() { return 0; }
    // Claims a name (a publisher's UUID) for this client among every client that can reach it,
    // in any process, letting go of the one claimed before: false, keeping that one, when another
    // client holds it. The claim ends with the client, however its process ends. A transport that
    // cannot hold claims grants every one.
    virtual bool Claim(const String&) { return true; }
    // Emitted with a client's identity once it is gone (closed, or its process ended or was cut
    // off); null when the transport does not tell.
    virtual Signal<unsigned>* ClientGoneSignal() { return nullptr; }
};

}  // namespace IPC
