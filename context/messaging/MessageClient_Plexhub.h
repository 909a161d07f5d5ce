#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "QxBase/Util/FilePath.h"
#include "context/messaging/MessageClientInterface.h"
#include "context/messaging/Plexhub.h"
#include "context/messaging/ThreadInbox.h"
#include "controller/Object.h"
#include "controller/Signal.h"

namespace IPC {

// The message client of an instance over the shared-data library: one source of its own (its
// identity, ClientId) that it posts through, and one sink subscribed to every other source. The
// client adds no framing: name and payload reach the library as they are.
//
// A message from a client of this process on the same thread reaches the handlers inside the
// sender's Send, so a reply sent from a handler arrives before that Send returns. Whatever the
// library delivers on another thread (messages of other processes, their source notices) is
// handed to the thread that made the client and handled when that thread pumps its messages.
// Without the library the client stays inert: Send answers false, ClientId 0, nothing arrives.
//
// An exception thrown by a handler ends that one delivery, as a message without a handler is
// dropped; it never unwinds into the library or into the sender's Send.
class MessageClient_Plexhub : public MessageClientInterface,
                              public Plexhub::DataSink,
                              public Plexhub::DataSinkSubscriber,
                              public Object {
public:
    static constexpr const char* kRegistryName = "TavrionDataMux";
    static constexpr uint32_t kRegistryKind = 1;
    static constexpr uint32_t kMaxAudioFrames = 8192;

    // What the "Audio Data" handler receives: the record, then whether a delivery is under way.
    struct ReceivedAudio {
        AudioDataRecord record;
        uint8_t inDispatch = 0;
        uint8_t padding[7] = {};
    };
    static_assert(sizeof(ReceivedAudio) == 40);

    // [ui-thread] Through the process's library, found as Plexhub::Library::Shared says.
    MessageClient_Plexhub(float sampleRate, uint32_t channelCount,
                          const std::optional<FilePath>& libraryPath = std::nullopt);
    // [ui-thread] Through a registry of the caller's.
    MessageClient_Plexhub(float sampleRate, uint32_t channelCount, std::shared_ptr<Plexhub::Registry> registry);
    // [ui-thread, the creating one] Unregisters the sink, then the source.
    ~MessageClient_Plexhub() override;

    Signal<unsigned> SourceAdded;
    Signal<unsigned> SourceRemoved;

    // [any-thread] All of the transport's operations.
    void SendString(const String& name, const String& payload) override;
    bool Send(const String& name, const Payload& payload) override;
    void AddHandler(const String& name, DestructorObserver* tracker, MessageHandler handler) override;
    void RemoveHandler(const String& name) override;
    uint32_t ClientId() override { return sourceId_; }
    bool Claim(const String& name) override;
    Signal<unsigned>* ClientGoneSignal() override { return &SourceRemoved; }

    // The library's notices and deliveries (on the thread it calls from).
    void OnSourceRegistered(uint32_t sourceId) override;
    void OnSourceUnregistered(uint32_t sourceId) override;
    void OnSinkNotification(uint32_t) override {}
    void OnAudioData(uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount, uint32_t frameCount,
                     uint64_t stamp) override;
    void OnMessageData(uint32_t sourceId, const char* name, const DataMux::MessageData* data) override;
    void OnStatusOther(uint32_t, uint32_t) override {}
    void OnStatusZero(uint32_t) override {}
    void OnStatusOne(uint32_t) override {}
    void OnStatusTwo(uint32_t) override {}

private:
    struct HandlerEntry {
        std::shared_ptr<const MessageHandler> handler;
        Connection trackerConnection;
    };

    bool HasRegistry() const;
    void SubscribeTo(uint32_t sourceId);
    // [ui-thread] A source this thread is told of.
    void HearSourceAdded(uint32_t sourceId);
    // [any-thread] The neighbour a source of another process belongs to (its process; 0: this
    // process's), learnt as the source registers, and forgotten as it goes. What a neighbour's
    // sources hand this thread is bounded as a whole, however often it connects again.
    void LearnNeighbour(uint32_t sourceId);
    uint64_t NeighbourOf(uint32_t sourceId);
    // [any-thread] A message of another process that the inbox would not take: its connection is
    // refused, so that the sender sees it was not heard.
    void Refuse(uint32_t sourceId);
    void Deliver(const std::string& name, const Payload& payload, uint32_t sourceId);
    void DeliverAudio(uint32_t sourceId, uint64_t samples, uint32_t flag, uint32_t frameCount, uint64_t stamp);

    std::shared_ptr<Plexhub::Registry> registry_;
    std::unique_ptr<Plexhub::DataInput> dataInput_;
    uint32_t sourceId_ = 0;
    bool sourceRegistered_ = false;
    uint32_t sinkId_ = 0;
    bool sinkRegistered_ = false;
    uint32_t channelCount_ = 0;
    // Whether the library holds claims: one that does not answers every claim with a refusal.
    bool claimsHeld_ = false;
    struct KnownSource {
        uint64_t neighbour = 0;
        // Whether this thread hears of the source: its arrival was handed over (or it was there
        // when the client was made), so its departure is too.
        bool told = false;
    };
    std::mutex sourcesMutex_;
    std::unordered_map<uint32_t, KnownSource> sources_;
    std::mutex handlersMutex_;
    std::unordered_map<std::string, HandlerEntry> handlers_;
    ReceivedAudio audio_;
    ThreadInbox inbox_;
};

}  // namespace IPC
