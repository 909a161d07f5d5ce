#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace DataMux {

class Bus;

// Another process on the link: one Unix-domain stream socket, written by any thread of ours under
// its write lock and read only by the link thread. The socket is closed when the last holder lets
// go, so a writer that still holds the peer never writes to a reused descriptor.
struct Peer {
    explicit Peer(int socket) : fd(socket) {}
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    const int fd;
    std::mutex writeMutex;
    std::vector<uint8_t> input;  // [link-thread] bytes read, not yet a whole frame
};

// The frames on the wire, in native byte order (both ends run on this machine): a u32 length of
// what follows the type byte, the type byte, then the body.
enum class FrameType : uint8_t {
    kSourceAdded = 1,    // u32 source ID
    kSourceRemoved = 2,  // u32 source ID
    kMessage = 3,        // u32 source ID, u32 name length, name bytes, payload bytes
    kAudio = 4,          // u32 source ID, u32 flag, u32 channels, u32 frames, u64 stamp, floats
};
inline constexpr std::size_t kFrameHeader = 5;
// A source notice: kSourceAdded or kSourceRemoved with the ID.
std::vector<uint8_t> SourceFrame(FrameType type, uint32_t id);
// A frame longer than this is a broken peer; it is dropped.
inline constexpr uint32_t kMaxFrameBody = 256u << 20;

// The bus's way to the other processes of the same user: a private folder (0700, owned by the
// user) in which each process listens on "<pid>.sock". A process joining connects to every socket
// there under the folder's join lock, so two processes never connect to each other twice; those
// already there accept on their link thread. A connection whose peer runs as another user is
// refused. A process that ends, killed or not, closes its connections: the others report its
// sources unregistered, and the next process to join removes its socket file.
class Link {
public:
    // [any-thread] Null when the folder cannot be made private to this user or the socket cannot
    // be bound; the bus then reaches this process only.
    static std::unique_ptr<Link> Open(Bus& bus, const std::string& folder);
    // [any-thread, once] Starts the link thread, which accepts and reads the peers.
    void Start();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // [any-thread] A source ID unique among the processes of the folder (a counter in a locked
    // file); 0 when the file cannot be used.
    uint32_t NewSourceId();
    // [any-thread] Whether any process is connected: a post builds no frame when none is.
    bool HasPeers() const { return peerCount_.load() > 0; }
    // [any-thread] Writes the frame to every peer; a peer that cannot take it within the write
    // time-out is cut off (and reported gone by the link thread).
    void Broadcast(const void* frame, std::size_t size);
    // [any-thread] Writes the frame to one peer.
    static void Send(Peer& peer, const void* frame, std::size_t size);

    // [any-thread] The folder to use for a registry: the environment's, else the user's runtime
    // folder, else one in /tmp named after the user, with the registry's name below it.
    static std::string FolderFor(const std::string& name, uint32_t kind);

private:
    Link(Bus& bus, std::string folder, int listener, int wakeRead, int wakeWrite);

    // Listens on the own socket and connects to the peers already in the folder; false when it
    // cannot listen.
    bool Join();
    void Run();
    void Accept();
    // Takes a connected socket as a peer, or closes it when its process runs as another user.
    void Adopt(int socket);
    bool ReadFrom(const std::shared_ptr<Peer>& peer);
    void Dispatch(const std::shared_ptr<Peer>& peer, FrameType type, const uint8_t* body, uint32_t size);
    void AddPeer(const std::shared_ptr<Peer>& peer);
    void RemovePeer(const std::shared_ptr<Peer>& peer);
    std::vector<std::shared_ptr<Peer>> PeersSnapshot();

    Bus& bus_;
    const std::string folder_;
    const int listener_;
    const int wakeRead_;
    const int wakeWrite_;
    std::mutex peersMutex_;
    std::vector<std::shared_ptr<Peer>> peers_;
    std::atomic<std::size_t> peerCount_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace DataMux
