#pragma once

#include <poll.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace DataMux {

class Bus;

// Another process on the link: one non-blocking Unix-domain stream socket. Any thread of ours
// queues frames for it under its write lock (what the socket takes at once goes straight out, the
// rest waits in a bounded queue that the link thread writes); only the link thread reads it. The
// socket is closed when the last holder lets go, so a writer that still holds the peer never
// writes to a reused descriptor.
struct Peer {
    Peer(int socket, pid_t process);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    const int fd;
    // The process on the other end, as the kernel reported it when the connection was made.
    const pid_t pid;
    // The connection's number in this process, never reused.
    const uint64_t serial;
    // [under the bus's mutex] The sources it announced: those it speaks for, and those whose ID
    // another held when it announced them.
    std::size_t sources = 0;
    std::size_t shadowed = 0;
    // Set once what it sends is refused: nothing more of it is delivered.
    std::atomic<bool> refused{false};
    std::mutex writeMutex;
    // [under writeMutex] Frames, or their rests, that the socket has not taken yet; the first one
    // from `sentOfFirst` on.
    std::deque<std::vector<uint8_t>> queued;
    std::size_t sentOfFirst = 0;
    std::atomic<std::size_t> queuedBytes{0};
    // [under writeMutex] Set once the connection is cut: nothing more is queued.
    bool broken = false;
    std::vector<uint8_t> input;  // [link-thread] the start of a frame whose rest has not arrived
    // [link-thread] When it connected, whether it has sent a whole frame, and when it sent the
    // last one: a connection that says nothing is closed, and the idlest gives way to a newcomer.
    std::chrono::steady_clock::time_point connectedAt = std::chrono::steady_clock::now();
    bool heard = false;
    std::chrono::steady_clock::time_point lastHeard{};
};

// The frames on the wire, in native byte order (both ends run on this machine): a u32 length of
// what follows the type byte, the type byte, then the body.
enum class FrameType : uint8_t {
    kSourceAdded = 1,    // u32 source ID
    kSourceRemoved = 2,  // u32 source ID
    kMessage = 3,        // u32 source ID, u32 name length, name bytes, payload bytes
    kAudio = 4,          // u32 source ID, u32 flag, u32 channels, u32 frames, u64 stamp, floats
    kKeepAlive = 5,      // u32 0: sent first and then every rejoin interval, so that a live
                         // process is never the idlest connection
};
inline constexpr std::size_t kFrameHeader = 5;
// A source notice: kSourceAdded or kSourceRemoved with the ID.
std::vector<uint8_t> SourceFrame(FrameType type, uint32_t id);
// The largest body either end sends: room for the largest message the products exchange (a batch
// of meter blocks or a spectrum, well under a megabyte) several times over. A peer announcing a
// longer one is broken or hostile and is cut off before its body is read.
inline constexpr uint32_t kMaxFrameBody = 4u << 20;
// What may wait for one peer that does not read: past it the peer is cut off (it joins again once
// it answers), never the sender held.
inline constexpr std::size_t kMaxQueuedBytes = 8u << 20;
// Connections one process keeps, room for every process of a large session. At the cap a
// newcomer takes the place of the idlest connection (one that never sent a whole frame first).
inline constexpr std::size_t kMaxPeers = 256;
// How long a connection may take to send its first whole frame before it is closed.
inline constexpr std::chrono::milliseconds kFirstFrameWait{3000};
// Sources one connection may speak for: a process has one a plug-in instance, and a host holding
// this many in one process is far beyond any session. Past it the connection is closed.
inline constexpr std::size_t kMaxSourcesPerPeer = 1024;
// How long joining may wait: for the folder's join lock, and for the peers' sockets to connect.
inline constexpr std::chrono::milliseconds kJoinLockWait{500};
inline constexpr std::chrono::milliseconds kConnectWait{300};
// A join lock held longer than this has a holder that stopped: every join is over well within it.
inline constexpr std::chrono::milliseconds kStaleJoinLock{2000};
// How often the link thread looks for processes of the folder that it is not connected to.
inline constexpr std::chrono::milliseconds kRejoinInterval{1000};

// The bus's way to the other processes of the same user: a private folder (0700, owned by the
// user) in which each process listens on "<pid>.sock". A process joining connects to every socket
// there under the folder's join lock, so two processes never connect to each other twice; those
// already there accept on their link thread. A peer that could not be reached in time, or whose
// connection was cut, is reached again by the link thread of whichever of the two processes has
// the lower process ID. A connection whose peer runs as another user is refused. A process that
// ends, killed or not, closes its connections: the others report its sources unregistered. Its
// socket file goes when it exits, or, when it was killed, when the next process joins.
class Link {
public:
    // [any-thread] Null when the folder cannot be made private to this user or the socket cannot
    // be bound; the bus then reaches this process only.
    static std::unique_ptr<Link> Open(Bus& bus, const std::string& folder);
    // [any-thread, once] Starts the link thread, which accepts, reads and writes the peers.
    void Start();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // [any-thread] A source ID unique among the processes of the folder (a counter in a locked
    // file); 0 when the file cannot be used.
    uint32_t NewSourceId();
    // [any-thread] Moves the folder's counter to `atLeast` when it is below, so that NewSourceId
    // hands out none of the IDs up to it.
    void RaiseIds(uint32_t atLeast);
    // [any-thread] A descriptor holding the folder's lock of the name, or -1 when another
    // process (or another descriptor of this one) holds it or the file cannot be made.
    int ClaimFile(const std::string& name);
    // [any-thread] Lets go of a claim ClaimFile gave, removing its file.
    void ReleaseClaim(const std::string& name, int fd);
    // [any-thread] Whether any process is connected: a post builds no frame when none is.
    bool HasPeers() const { return peerCount_.load() > 0; }
    // [any-thread] Queues the frame for every peer; never waits for one.
    void Broadcast(const void* frame, std::size_t size);
    // [any-thread] Closes the connection, once, saying why on the error stream; nothing more it
    // sends is delivered.
    static void Refuse(Peer& peer, const char* why);

    // [any-thread] The folder to use for a registry: the environment's, else the user's runtime
    // folder, else one in /tmp named after the user, with the registry's name below it.
    static std::string FolderFor(const std::string& name, uint32_t kind);

private:
    Link(Bus& bus, std::string folder, int listener, int wakeRead, int wakeWrite);

    // Listens on the own socket and connects to the peers already in the folder; false when it
    // cannot listen.
    bool Join();
    std::string OwnSocketPath() const;
    // Binds the socket to the own socket file and listens on it; false when it cannot.
    bool Listen(int socket);
    // [link-thread] Whether the own socket file is no longer the one this process listens on (its
    // folder or the file was removed).
    bool OwnSocketGone() const;
    // [link-thread] Makes the folder again and listens in it, as a newcomer joins, keeping the
    // peers connected now.
    void Rejoin();
    // Connects to the processes of the folder not connected yet (all of them when `everyone`,
    // otherwise those this process is the one to reach); stale socket files are removed.
    void ConnectToFolder(bool everyone, std::chrono::steady_clock::time_point deadline);
    void Run();
    void RunOnce(std::vector<pollfd>& polled);
    void Accept();
    // Takes a connected socket as a peer, or closes it when its process runs as another user or
    // too many are connected.
    void Adopt(int socket);
    bool ReadFrom(const std::shared_ptr<Peer>& peer);
    // False when the frame is malformed or claims a source its connection did not announce.
    bool Dispatch(const std::shared_ptr<Peer>& peer, FrameType type, const uint8_t* body, uint32_t size);
    // Queues what the socket does not take at once; false once the peer is cut off.
    bool Send(Peer& peer, const void* frame, std::size_t size);
    // [link-thread] Writes what waits for the peer; false when the connection failed.
    static bool Flush(Peer& peer);
    static void CutOff(Peer& peer);
    void Wake();
    void AddPeer(const std::shared_ptr<Peer>& peer);
    void RemovePeer(const std::shared_ptr<Peer>& peer);
    bool HasPeer(pid_t pid);
    std::vector<std::shared_ptr<Peer>> PeersSnapshot();

    Bus& bus_;
    const std::string folder_;
    // [link-thread once started] The listening socket, and the identity of its socket file.
    int listener_;
    dev_t ownSocketDevice_ = 0;
    ino_t ownSocketInode_ = 0;
    const int wakeRead_;
    const int wakeWrite_;
    std::mutex peersMutex_;
    std::vector<std::shared_ptr<Peer>> peers_;
    std::atomic<std::size_t> peerCount_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> woken_{false};
    // [link-thread] When accepting resumes after the descriptors ran out, and when the folder is
    // looked at again.
    std::chrono::steady_clock::time_point acceptPausedUntil_{};
    std::chrono::steady_clock::time_point nextRejoin_{};
    std::thread thread_;
};

}  // namespace DataMux
