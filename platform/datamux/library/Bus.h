#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "platform/datamux/DataMux.h"

namespace DataMux {

class Link;
struct Peer;

// One registry of the library: the sources and sinks of this process, the sources that other
// processes announced over the link, and the subscriptions between them. Tables are guarded by
// one mutex that is never held while a callback runs or while bytes go to another process, so a
// callback may call back into the library (a reply from inside a delivery) and a slow peer never
// stops deliveries in this process.
class Bus {
public:
    struct Sink {
        uint32_t id = 0;
        SinkCallback callback = nullptr;
        void* context = nullptr;
        // Callbacks of this sink that run now; unregistering waits for them.
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
        bool removed = false;
    };
    struct Subscription {
        std::shared_ptr<Sink> sink;
        AudioCallback audio = nullptr;
        StatusCallback status = nullptr;
        MessageCallback message = nullptr;
        void* context = nullptr;
    };
    // A data-input handle points at one of these; it lives as long as the bus.
    struct Input {
        uint32_t sourceId = 0;
    };

    // [any-thread] The process's bus of that name and kind, made (with its link to the other
    // processes) on first use and kept until the process ends.
    static Bus* Get(const std::string& name, uint32_t kind);
    // [any-thread] The bus a handle names; null for a handle that no Get answered.
    static Bus* FromHandle(RegistryHandle handle);

    // [any-thread] All of these.
    bool RegisterSource(uint32_t& id, uint32_t channelCount, float sampleRate);
    bool UnregisterSource(uint32_t id);
    bool RegisterSink(SinkCallback callback, void* context, uint32_t& id);
    bool UnregisterSink(uint32_t id);
    std::vector<uint32_t> Sources();
    bool Subscribe(uint32_t sourceId, uint32_t sinkId, const Subscription& subscription);
    bool Unsubscribe(uint32_t sourceId, uint32_t sinkId);
    Input* DataInput(uint32_t sourceId);
    bool PostMessage(Input* input, uint32_t sourceId, const char* name, const MessageData& data);
    bool PostAudio(Input* input, uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount,
                   uint32_t frameCount, uint64_t stamp);
    // The source's claim (kClaimProperty); false when another source holds the name.
    bool Claim(uint32_t sourceId, const std::string& name);
    // The connection of a source of another process (kConnectionProperty) and the process on its
    // other end (kProcessProperty); 0 and 0 for any other.
    std::pair<uint64_t, pid_t> ConnectionOf(uint32_t sourceId);
    // Refuses the connection of a source of another process (kRefuseProperty); false for any other.
    bool Refuse(uint32_t sourceId, const char* why);
    float SamplingRate(uint32_t sourceId);
    uint32_t ChannelCount(uint32_t sourceId);

    // [link-thread] What the link reads from another process. False when the peer speaks for a
    // source that is not one it announced (or announces one that is another's): the link drops it.
    bool OnRemoteSourceAdded(const std::shared_ptr<Peer>& peer, uint32_t id);
    bool OnRemoteSourceRemoved(const std::shared_ptr<Peer>& peer, uint32_t id);
    bool OnRemoteMessage(const std::shared_ptr<Peer>& peer, uint32_t sourceId, const char* name,
                         const MessageData& data);
    bool OnRemoteAudio(const std::shared_ptr<Peer>& peer, uint32_t sourceId, const float* samples, uint32_t flag,
                       uint32_t channelCount, uint32_t frameCount, uint64_t stamp);
    void OnPeerGone(const std::shared_ptr<Peer>& peer);
    // [link-thread] The IDs of this process's sources, for a peer that just connected.
    std::vector<uint32_t> LocalSources();
    // [link-thread] The highest source ID this process knows to be live (0: none).
    uint32_t HighestKnownSourceId();
    // [link-thread] Takes the claims of this process's sources again, in a meeting folder made
    // anew; a claim another process took meanwhile is let go, saying so on the error stream.
    void RenewClaims();

private:
    struct Source {
        uint32_t channelCount = 0;
        float sampleRate = 0.0f;
        std::unique_ptr<Input> input;
        std::string claim;
        // The claim's locked file in the meeting folder, or -1.
        int claimFd = -1;
    };

    Bus(const std::string& name, uint32_t kind);

    uint32_t NewSourceId();
    // Raises the folder's counter past a source ID another process announced.
    void RaiseIdsPast(uint32_t id);
    // [under mutex_] Whether the peer announced the ID while another held it; forgets that; and
    // hands the ID, once nobody holds it, to the first live peer that announced it so.
    bool Shadows(const Peer* peer, uint32_t id) const;
    bool ForgetShadow(const Peer* peer, uint32_t id);
    std::shared_ptr<Peer> TakeShadow(uint32_t id);
    // Each of these takes a snapshot under the mutex and calls outside it.
    void NotifySinks(uint32_t sourceId, uint32_t event);
    // False when the source is not one the peer announced.
    bool RemoteSubscriptions(const Peer* peer, uint32_t sourceId, std::vector<Subscription>& list);
    // False when the input is not that of a source registered here.
    bool PostableSubscriptions(const Input* input, uint32_t sourceId, std::vector<Subscription>& list);
    void ForgetSource(uint32_t sourceId);

    std::mutex mutex_;
    std::map<uint32_t, Source> local_;
    std::map<uint32_t, std::shared_ptr<Peer>> remote_;
    // Sources that peers announced while another held their ID, oldest announcement first.
    std::map<uint32_t, std::vector<std::weak_ptr<Peer>>> shadowed_;
    std::atomic<uint32_t> idsRaisedTo_{0};
    std::map<uint32_t, std::shared_ptr<Sink>> sinks_;
    std::map<uint32_t, std::map<uint32_t, Subscription>> subscriptions_;  // source -> sink -> callbacks
    std::vector<std::unique_ptr<Input>> retiredInputs_;
    uint32_t nextLocalId_ = 1;
    uint32_t nextSinkId_ = 1;
    std::unique_ptr<Link> link_;
};

}  // namespace DataMux
