#include "platform/datamux/library/Link.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/datamux/DataMux.h"
#include "platform/datamux/library/Bus.h"

namespace DataMux {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr const char* kSocketSuffix = ".sock";
// A read buffer larger than this is given back once it holds no partial frame.
constexpr std::size_t kKeptInputCapacity = 256 * 1024;
// How long accepting rests when this process has no descriptor left.
constexpr std::chrono::milliseconds kAcceptPause{200};

int MillisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Made when missing; then it must be a folder of this user that nobody else may enter. A path
// that fails says so on the error stream when `say`: meeting the other processes is off then.
bool MakePrivateFolder(const std::string& path, bool say = true)
{
    const char* why = nullptr;
    struct stat status {};
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        why = std::strerror(errno);
    else if (::lstat(path.c_str(), &status) != 0)
        why = std::strerror(errno);
    else if (!S_ISDIR(status.st_mode))
        why = "not a folder";
    else if (status.st_uid != ::geteuid())
        why = "owned by another user";
    else if ((status.st_mode & 077) != 0)
        why = "open to other users";
    if (why == nullptr)
        return true;
    if (say)
        std::fprintf(stderr, "datamux: not meeting other processes: %s is %s\n", path.c_str(), why);
    return false;
}

// The process of the other end, when it runs as this user.
bool SameUser(int socket, pid_t& pid)
{
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::geteuid())
        return false;
    pid = credentials.pid;
    return true;
}

bool SocketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The process ID of a socket file's name ("<pid>.sock"); 0 for any other name.
pid_t SocketPid(const std::string& name)
{
    const std::size_t suffix = std::strlen(kSocketSuffix);
    if (name.size() <= suffix || name.compare(name.size() - suffix, std::string::npos, kSocketSuffix) != 0)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < name.size() - suffix; ++i) {
        if (std::isdigit(static_cast<unsigned char>(name[i])) == 0 || pid > 100000000)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// A whole-file lock that the kernel drops when its holder ends, however it ends. With a wait it
// gives up past it, so that a holder that stopped never stops the others.
class FileLock {
public:
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = std::chrono::milliseconds::max())
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ < 0)
            return;
        bool locked = false;
        if (wait == std::chrono::milliseconds::max()) {
            locked = ::flock(fd_, LOCK_EX) == 0;
        } else {
            const auto deadline = Clock::now() + wait;
            for (;;) {
                if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                    locked = true;
                    break;
                }
                if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline)
                    break;
                ::usleep(5000);
            }
        }
        if (!locked) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    int Fd() const { return fd_; }

protected:
    FileLock() : fd_(-1) {}
    int fd_;
};

bool SameFile(int fd, const std::string& path)
{
    struct stat held {};
    struct stat there {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &there) == 0 && held.st_ino == there.st_ino &&
           held.st_dev == there.st_dev;
}

// The folder's join lock. Its holder writes its process ID into the file; a lock whose holder is
// gone (a copy of its descriptor lives on in a child) or that was taken longer ago than any join
// takes (its holder stopped) is taken over: the file is removed, and the lock of the file made in
// its place is the one that counts, as a claim's is.
class JoinLock : public FileLock {
public:
    JoinLock(const std::string& path, std::chrono::milliseconds wait)
    {
        const auto deadline = Clock::now() + wait;
        for (int takeovers = 0;;) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (SameFile(fd, path)) {
                    const std::string pid = std::to_string(::getpid());
                    // Its time is the file's: the write stamps it.
                    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
                        ::futimens(fd, nullptr);
                    fd_ = fd;
                    return;
                }
                // Taken over meanwhile: the lock of the file there now counts.
                ::close(fd);
                continue;
            }
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            if (busy && takeovers < 4 && Stale(fd) && SameFile(fd, path)) {
                ::unlink(path.c_str());
                ::close(fd);
                ++takeovers;
                continue;
            }
            ::close(fd);
            if (!busy || Clock::now() >= deadline)
                return;
            ::usleep(5000);
        }
    }

private:
    static bool Stale(int fd)
    {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return false;
        char text[16] = {};
        const ssize_t got = ::pread(fd, text, sizeof(text) - 1, 0);
        const long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return true;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const int64_t age = (int64_t{now.tv_sec} - status.st_mtim.tv_sec) * 1000 +
                            (int64_t{now.tv_nsec} - status.st_mtim.tv_nsec) / 1000000;
        return age > kStaleJoinLock.count();
    }
};

std::string Sanitized(const std::string& name)
{
    std::string out;
    for (const char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
    return out;
}

// The socket files this process listens on, removed when it exits: the buses (and their links)
// live until the process ends and are never destroyed. Their link threads still run then, so the
// list itself is never destroyed either, and a file bound once it was cleared is refused (the link
// would otherwise listen again on a file that nobody removes).
class OwnSocketFiles {
public:
    static OwnSocketFiles& Get()
    {
        static OwnSocketFiles* const files = new OwnSocketFiles;
        static const Closer closer{files};
        return *files;
    }
    // False once the process is exiting: the file is not listed, and its caller removes it.
    bool Add(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        paths_.insert(path);
        return true;
    }
    void Remove(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        paths_.erase(path);
    }
    bool Exiting()
    {
        const std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    struct Closer {
        OwnSocketFiles* files;
        ~Closer() { files->Close(); }
    };

    OwnSocketFiles() = default;
    void Close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        // A child made by fork() inherits the list but not the sockets.
        if (::getpid() != owner_)
            return;
        for (const std::string& path : paths_)
            ::unlink(path.c_str());
        paths_.clear();
    }

    const pid_t owner_ = ::getpid();
    std::mutex mutex_;
    std::set<std::string> paths_;
    bool closed_ = false;
};

uint64_t NextSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

std::vector<uint8_t> SourceFrame(FrameType type, uint32_t id)
{
    std::vector<uint8_t> frame(kFrameHeader + 4);
    const uint32_t length = 4;
    std::memcpy(frame.data(), &length, 4);
    frame[4] = static_cast<uint8_t>(type);
    std::memcpy(frame.data() + kFrameHeader, &id, 4);
    return frame;
}

Peer::Peer(int socket, pid_t process) : fd(socket), pid(process), serial(NextSerial())
{
}

Peer::~Peer()
{
    ::close(fd);
}

std::string Link::FolderFor(const std::string& name, uint32_t kind)
{
    std::string base;
    if (const char* given = std::getenv(kFolderVariable); given != nullptr && *given != '\0')
        base = given;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
        base = std::string(runtime) + "/qx-datamux";
    else
        base = "/tmp/qx-datamux-" + std::to_string(::geteuid());
    return base + "/" + Sanitized(name) + "-" + std::to_string(kind);
}

std::unique_ptr<Link> Link::Open(Bus& bus, const std::string& folder)
{
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || !MakePrivateFolder(folder.substr(0, slash)) || !MakePrivateFolder(folder))
        return nullptr;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        ::close(wake[0]);
        ::close(wake[1]);
        return nullptr;
    }
    std::unique_ptr<Link> link(new Link(bus, folder, listener, wake[0], wake[1]));
    // A link that cannot listen is never reached and reaches nobody; its unbound socket would
    // also wake the link's poll at once, again and again. The bus stays in this process then.
    if (!link->Join())
        return nullptr;
    return link;
}

Link::Link(Bus& bus, std::string folder, int listener, int wakeRead, int wakeWrite)
    : bus_(bus), folder_(std::move(folder)), listener_(listener), wakeRead_(wakeRead), wakeWrite_(wakeWrite)
{
}

Link::~Link()
{
    stop_.store(true);
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
        thread_.join();
    }
    const std::string own = OwnSocketPath();
    ::unlink(own.c_str());
    OwnSocketFiles::Get().Remove(own);
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::string Link::OwnSocketPath() const
{
    return folder_ + "/" + std::to_string(::getpid()) + kSocketSuffix;
}

bool Link::Listen(int socket)
{
    sockaddr_un own{};
    const std::string ownPath = OwnSocketPath();
    if (!SocketAddress(ownPath, own))
        return false;
    // A socket file of our own process ID was left by a process that ended before us; nobody else
    // binds this name.
    ::unlink(own.sun_path);
    struct stat bound {};
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&own), sizeof(own)) != 0 || ::listen(socket, 64) != 0 ||
        ::stat(ownPath.c_str(), &bound) != 0)
        return false;
    if (!OwnSocketFiles::Get().Add(ownPath)) {
        ::unlink(ownPath.c_str());
        return false;
    }
    ownSocketDevice_ = bound.st_dev;
    ownSocketInode_ = bound.st_ino;
    return true;
}

bool Link::Join()
{
    // A process that holds the lock and stopped must not stop this one: past the wait it joins
    // without connecting, and the others reach it from their link threads.
    const JoinLock joining(folder_ + "/join.lock", kJoinLockWait);
    if (!Listen(listener_))
        return false;
    if (joining.Fd() >= 0)
        ConnectToFolder(true, Clock::now() + kConnectWait);
    return true;
}

bool Link::OwnSocketGone() const
{
    struct stat there {};
    return ::stat(OwnSocketPath().c_str(), &there) != 0 || there.st_dev != ownSocketDevice_ ||
           there.st_ino != ownSocketInode_;
}

void Link::Rejoin()
{
    // The folder (or only this process's socket file) was removed while the process ran: nobody
    // could reach it any more, and the folder's counter and claims were lost with it. It joins
    // again as a newcomer does, keeping the connections it has; until the folder can be made
    // again it looks at every periodic check, saying nothing.
    if (OwnSocketFiles::Get().Exiting())
        return;
    const std::size_t slash = folder_.rfind('/');
    if (!MakePrivateFolder(folder_.substr(0, slash), false) || !MakePrivateFolder(folder_, false))
        return;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return;
    const JoinLock joining(folder_ + "/join.lock", kJoinLockWait);
    // Before anyone can reach this process again: the counter goes past every source ID it knows
    // to be live, so that no newcomer is handed one of them, and its sources' claims are taken
    // again, so that no newcomer takes one of their names.
    RaiseIds(bus_.HighestKnownSourceId());
    bus_.RenewClaims();
    if (!Listen(socket)) {
        ::close(socket);
        return;
    }
    ::close(listener_);
    listener_ = socket;
    acceptPausedUntil_ = {};
    if (joining.Fd() >= 0)
        ConnectToFolder(true, Clock::now() + kConnectWait);
}

void Link::ConnectToFolder(bool everyone, Clock::time_point deadline)
{
    const pid_t ownPid = ::getpid();
    DIR* directory = ::opendir(folder_.c_str());
    if (directory == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory))
        names.emplace_back(entry->d_name);
    ::closedir(directory);

    for (const std::string& name : names) {
        const pid_t pid = SocketPid(name);
        // Rejoining is the lower process ID's task, so that two never connect to each other at once.
        if (pid <= 0 || pid == ownPid || (!everyone && pid < ownPid) || HasPeer(pid))
            continue;
        sockaddr_un address{};
        if (!SocketAddress(folder_ + "/" + name, address))
            continue;
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0)
            return;
        int result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        int failure = result == 0 ? 0 : errno;
        if (failure == EINPROGRESS) {
            pollfd waiting{socket, POLLOUT, 0};
            socklen_t size = sizeof(failure);
            if (::poll(&waiting, 1, MillisecondsUntil(deadline)) != 1 ||
                ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
                failure = ETIMEDOUT;
        }
        if (failure != 0) {
            ::close(socket);
            // Nobody listens: the process ended without removing its file. Under the join lock
            // no process is binding it now. A full backlog (EAGAIN) is a process that does not
            // accept now; it is tried again later.
            if (failure == ECONNREFUSED && ::kill(pid, 0) != 0 && errno == ESRCH)
                ::unlink(address.sun_path);
            continue;
        }
        Adopt(socket);
        if (Clock::now() >= deadline)
            return;
    }
}

void Link::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void Link::RaiseIds(uint32_t atLeast)
{
    if (atLeast == 0)
        return;
    const FileLock counter(folder_ + "/ids", kJoinLockWait);
    if (counter.Fd() < 0)
        return;
    uint32_t last = 0;
    if (::pread(counter.Fd(), &last, sizeof(last), 0) != static_cast<ssize_t>(sizeof(last)))
        last = 0;
    if (last < atLeast) {
        [[maybe_unused]] const ssize_t written = ::pwrite(counter.Fd(), &atLeast, sizeof(atLeast), 0);
    }
}

uint32_t Link::NewSourceId()
{
    const FileLock counter(folder_ + "/ids", kJoinLockWait);
    if (counter.Fd() < 0)
        return 0;
    uint32_t last = 0;
    if (::pread(counter.Fd(), &last, sizeof(last), 0) != static_cast<ssize_t>(sizeof(last)))
        last = 0;
    uint32_t next = last + 1;
    if (next == 0)
        next = 1;
    if (::pwrite(counter.Fd(), &next, sizeof(next), 0) != static_cast<ssize_t>(sizeof(next)))
        return 0;
    return next;
}

int Link::ClaimFile(const std::string& name)
{
    const std::string path = folder_ + "/claim-" + Sanitized(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // A holder removes the file before it lets go (ReleaseClaim): a lock taken on a file that was
    // removed meanwhile holds nothing, and the name's holder is whoever locked the file that is
    // there now.
    struct stat locked {};
    struct stat there {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &there) != 0 ||
        locked.st_ino != there.st_ino || locked.st_dev != there.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void Link::ReleaseClaim(const std::string& name, int fd)
{
    ::unlink((folder_ + "/claim-" + Sanitized(name)).c_str());
    ::close(fd);
}

void Link::CutOff(Peer& peer)
{
    // A frame cut short leaves the stream unreadable: the connection ends, and the link thread
    // reports the peer gone when it reads the end.
    peer.broken = true;
    peer.queued.clear();
    peer.sentOfFirst = 0;
    peer.queuedBytes.store(0);
    ::shutdown(peer.fd, SHUT_RDWR);
}

bool Link::Send(Peer& peer, const void* frame, std::size_t size)
{
    const std::lock_guard lock(peer.writeMutex);
    if (peer.broken)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(frame);
    const bool wasEmpty = peer.queued.empty();
    if (wasEmpty) {
        while (size > 0) {
            const ssize_t written = ::send(peer.fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (written <= 0) {
                CutOff(peer);
                return false;
            }
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        if (size == 0)
            return true;
    }
    if (peer.queuedBytes.load() + size > kMaxQueuedBytes) {
        CutOff(peer);
        return false;
    }
    peer.queued.emplace_back(bytes, bytes + size);
    peer.queuedBytes.store(peer.queuedBytes.load() + size);
    if (wasEmpty)
        Wake();
    return true;
}

bool Link::Flush(Peer& peer)
{
    const std::lock_guard lock(peer.writeMutex);
    while (!peer.broken && !peer.queued.empty()) {
        const std::vector<uint8_t>& first = peer.queued.front();
        const std::size_t left = first.size() - peer.sentOfFirst;
        const ssize_t written = ::send(peer.fd, first.data() + peer.sentOfFirst, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (written <= 0) {
            CutOff(peer);
            return false;
        }
        peer.queuedBytes.store(peer.queuedBytes.load() - static_cast<std::size_t>(written));
        if (static_cast<std::size_t>(written) == left) {
            peer.queued.pop_front();
            peer.sentOfFirst = 0;
        } else {
            peer.sentOfFirst += static_cast<std::size_t>(written);
        }
    }
    return !peer.broken;
}

namespace {

// Whether the refusal of one more connection of the process is said now: the first one is, then
// at most one a second, with how many went unsaid meanwhile (the second value), so that a
// neighbour that connects again and again never floods the host's error stream.
std::pair<bool, unsigned> SayRefusal(pid_t pid)
{
    struct Said {
        std::chrono::steady_clock::time_point at;
        unsigned unsaid = 0;
    };
    static std::mutex mutex;
    static std::map<pid_t, Said> said;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex);
    const auto found = said.find(pid);
    if (found != said.end() && now - found->second.at < std::chrono::seconds(1)) {
        ++found->second.unsaid;
        return {false, 0};
    }
    const unsigned unsaid = found != said.end() ? found->second.unsaid : 0;
    // What is kept stays small: processes not heard of for a while are forgotten.
    if (said.size() >= 256)
        std::erase_if(said, [&](const auto& entry) { return now - entry.second.at >= std::chrono::seconds(1); });
    said[pid] = Said{now, 0};
    return {true, unsaid};
}

}  // namespace

void Link::Refuse(Peer& peer, const char* why)
{
    if (peer.refused.exchange(true))
        return;
    if (const auto [say, unsaid] = SayRefusal(peer.pid); say && unsaid > 0) {
        std::fprintf(stderr, "datamux: closing the connection of process %d: %s (and %u more since the last line)\n",
                     static_cast<int>(peer.pid), why, unsaid);
    } else if (say) {
        std::fprintf(stderr, "datamux: closing the connection of process %d: %s\n", static_cast<int>(peer.pid), why);
    }
    const std::lock_guard lock(peer.writeMutex);
    if (!peer.broken)
        CutOff(peer);
}

void Link::Wake()
{
    // One byte wakes the thread; more would only fill the pipe.
    if (woken_.exchange(true))
        return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
}

void Link::Broadcast(const void* frame, std::size_t size)
{
    for (const auto& peer : PeersSnapshot())
        Send(*peer, frame, size);
}

std::vector<std::shared_ptr<Peer>> Link::PeersSnapshot()
{
    const std::lock_guard lock(peersMutex_);
    return peers_;
}

bool Link::HasPeer(pid_t pid)
{
    const std::lock_guard lock(peersMutex_);
    for (const auto& peer : peers_) {
        if (peer->pid == pid)
            return true;
    }
    return false;
}

void Link::AddPeer(const std::shared_ptr<Peer>& peer)
{
    // Under the peer's write lock from before it is listed until its sources are queued, so that a
    // frame of one of those sources never reaches it before the source's announcement, and a
    // source unregistered meanwhile is announced gone only after it was announced.
    const std::lock_guard lock(peer->writeMutex);
    {
        const std::lock_guard peersLock(peersMutex_);
        peers_.push_back(peer);
        peerCount_.store(peers_.size());
    }
    std::vector<uint8_t> frames = SourceFrame(FrameType::kKeepAlive, 0);
    for (const uint32_t id : bus_.LocalSources()) {
        const auto frame = SourceFrame(FrameType::kSourceAdded, id);
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    {
        peer->queued.push_back(std::move(frames));
        peer->queuedBytes.store(peer->queued.back().size());
        Wake();
    }
}

void Link::RemovePeer(const std::shared_ptr<Peer>& peer)
{
    {
        const std::lock_guard lock(peersMutex_);
        std::erase(peers_, peer);
        peerCount_.store(peers_.size());
    }
    {
        const std::lock_guard lock(peer->writeMutex);
        if (!peer->broken)
            CutOff(*peer);
    }
    bus_.OnPeerGone(peer);
}

void Link::Accept()
{
    // A bounded number per turn: a flood of connections never keeps the peers from being read.
    for (int i = 0; i < 64; ++i) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket >= 0) {
            Adopt(socket);
            continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            acceptPausedUntil_ = Clock::now() + kAcceptPause;
        return;
    }
}

void Link::Adopt(int socket)
{
    pid_t pid = 0;
    if (!SameUser(socket, pid)) {
        ::close(socket);
        return;
    }
    // Full: the newcomer takes the idlest one's place, so that connections that say nothing
    // never lock the processes of the folder out.
    if (peerCount_.load() >= kMaxPeers) {
        std::shared_ptr<Peer> idlest;
        for (const auto& peer : PeersSnapshot()) {
            if (idlest == nullptr || (!peer->heard && idlest->heard) ||
                (peer->heard == idlest->heard && peer->lastHeard < idlest->lastHeard))
                idlest = peer;
        }
        if (idlest != nullptr)
            RemovePeer(idlest);
    }
    try {
        AddPeer(std::make_shared<Peer>(socket, pid));
    } catch (...) {
        ::close(socket);
    }
}

void Link::Run()
{
    std::vector<pollfd> polled;
    while (!stop_.load()) {
        try {
            RunOnce(polled);
        } catch (...) {
            // Out of memory, as a rule: whatever the turn was doing is lost, the link goes on.
            // The pause keeps a failure that repeats from spinning.
            ::usleep(10000);
        }
    }
}

void Link::RunOnce(std::vector<pollfd>& polled)
{
    const std::vector<std::shared_ptr<Peer>> peers = PeersSnapshot();
    const Clock::time_point now = Clock::now();
    const bool accepting = now >= acceptPausedUntil_;
    polled.assign({{wakeRead_, POLLIN, 0}, {accepting ? listener_ : -1, POLLIN, 0}});
    for (const auto& peer : peers)
        polled.push_back({peer->fd, static_cast<short>(POLLIN | (peer->queuedBytes.load() > 0 ? POLLOUT : 0)), 0});
    int timeout = MillisecondsUntil(nextRejoin_);
    if (!accepting)
        timeout = std::min(timeout, MillisecondsUntil(acceptPausedUntil_));
    if (::poll(polled.data(), polled.size(), timeout) < 0)
        return;
    if (polled[0].revents != 0) {
        woken_.store(false);
        char bytes[64];
        while (::read(wakeRead_, bytes, sizeof(bytes)) > 0) {
        }
        if (stop_.load())
            return;
    }
    if (polled[1].revents != 0)
        Accept();
    for (std::size_t i = 0; i < peers.size(); ++i) {
        const short events = polled[i + 2].revents;
        if (events == 0)
            continue;
        bool keep = true;
        try {
            if ((events & POLLOUT) != 0)
                keep = Flush(*peers[i]);
            if (keep && (events & (POLLIN | POLLHUP | POLLERR)) != 0)
                keep = ReadFrom(peers[i]);
        } catch (...) {
            // What this peer sent could not be taken (out of memory): its connection goes, the
            // others stay.
            keep = false;
        }
        if (!keep)
            RemovePeer(peers[i]);
    }
    if (Clock::now() >= nextRejoin_) {
        nextRejoin_ = Clock::now() + kRejoinInterval;
        const auto keepAlive = SourceFrame(FrameType::kKeepAlive, 0);
        for (const auto& peer : PeersSnapshot()) {
            if (!peer->heard && Clock::now() - peer->connectedAt > kFirstFrameWait)
                RemovePeer(peer);
            else
                Send(*peer, keepAlive.data(), keepAlive.size());
        }
        if (OwnSocketGone())
            Rejoin();
        // Not now when another process is joining: it connects to this one itself.
        const JoinLock joining(folder_ + "/join.lock", std::chrono::milliseconds(0));
        if (joining.Fd() >= 0) {
            // Connections that wait in the backlog are taken first, so that a process that just
            // joined is known before the folder is looked at.
            if (Clock::now() >= acceptPausedUntil_)
                Accept();
            ConnectToFolder(false, Clock::now() + kConnectWait);
        }
    }
}

bool Link::ReadFrom(const std::shared_ptr<Peer>& peer)
{
    thread_local std::vector<uint8_t> chunk(kReadChunk);
    const ssize_t got = ::recv(peer->fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (got <= 0)
        return false;

    // The frames lie in the chunk, or, when a frame began in an earlier read, in the peer's buffer
    // that only ever holds what arrived of an unfinished frame.
    std::vector<uint8_t>& input = peer->input;
    const uint8_t* data = chunk.data();
    std::size_t size = static_cast<std::size_t>(got);
    if (!input.empty()) {
        input.insert(input.end(), chunk.begin(), chunk.begin() + got);
        data = input.data();
        size = input.size();
    }
    std::size_t offset = 0;
    while (size - offset >= kFrameHeader) {
        uint32_t length = 0;
        std::memcpy(&length, data + offset, 4);
        if (length > kMaxFrameBody)
            return false;
        if (size - offset - kFrameHeader < length)
            break;
        const auto type = static_cast<FrameType>(data[offset + 4]);
        if (!Dispatch(peer, type, data + offset + kFrameHeader, length))
            return false;
        peer->heard = true;
        peer->lastHeard = Clock::now();
        offset += kFrameHeader + length;
    }
    if (data == input.data()) {
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(offset));
    } else {
        input.assign(data + offset, data + size);
    }
    if (input.empty() && input.capacity() > kKeptInputCapacity)
        std::vector<uint8_t>().swap(input);
    return true;
}

bool Link::Dispatch(const std::shared_ptr<Peer>& peer, FrameType type, const uint8_t* body, uint32_t size)
{
    uint32_t source = 0;
    if (size < 4)
        return false;
    std::memcpy(&source, body, 4);
    switch (type) {
    case FrameType::kSourceAdded:
        return bus_.OnRemoteSourceAdded(peer, source);
    case FrameType::kSourceRemoved:
        return bus_.OnRemoteSourceRemoved(peer, source);
    case FrameType::kMessage: {
        uint32_t nameLength = 0;
        if (size < 8)
            return false;
        std::memcpy(&nameLength, body + 4, 4);
        // The name travels with its NUL, so that it can be handed on where it lies.
        if (nameLength == 0 || nameLength > size - 8 || body[8 + nameLength - 1] != 0)
            return false;
        const uint64_t payloadSize = size - 8 - nameLength;
        const MessageData data{payloadSize == 0 ? nullptr : body + 8 + nameLength, payloadSize};
        return bus_.OnRemoteMessage(peer, source, reinterpret_cast<const char*>(body + 8), data);
    }
    case FrameType::kKeepAlive:
        return true;
    case FrameType::kAudio: {
        uint32_t fields[3];
        uint64_t stamp = 0;
        if (size < 24)
            return false;
        std::memcpy(fields, body + 4, sizeof(fields));
        std::memcpy(&stamp, body + 16, sizeof(stamp));
        const uint64_t count = uint64_t{fields[1]} * fields[2];
        if (count * sizeof(float) != size - 24)
            return false;
        // The frame lies at any byte offset of the read buffer: the samples are copied to floats
        // of their own before a subscriber reads them.
        thread_local std::vector<float> samples;
        samples.resize(count);
        if (count > 0)
            std::memcpy(samples.data(), body + 24, count * sizeof(float));
        return bus_.OnRemoteAudio(peer, source, samples.data(), fields[0], fields[1], fields[2], stamp);
    }
    }
    // A kind of frame this end does not know is passed over.
    return true;
}

}  // namespace DataMux
