#include "platform/datamux/library/Link.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/datamux/DataMux.h"
#include "platform/datamux/library/Bus.h"

namespace DataMux {

namespace {

// How long a write may wait for a peer that does not read: past it the peer counts as gone, so a
// stopped process never holds up the ones that talk to it.
constexpr int kWriteTimeoutMs = 2000;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr const char* kSocketSuffix = ".sock";

// Made when missing; then it must be a folder of this user that nobody else may enter.
bool MakePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

bool SameUser(int socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid();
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

void PrepareConnection(int socket)
{
    const timeval timeout{kWriteTimeoutMs / 1000, (kWriteTimeoutMs % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    ::fcntl(socket, F_SETFD, FD_CLOEXEC);
}

// A whole-file lock that the kernel drops when its holder ends, however it ends.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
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

private:
    int fd_;
};

std::string Sanitized(const std::string& name)
{
    std::string out;
    for (const char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
    return out;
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
    if (::pipe2(wake, O_CLOEXEC) != 0)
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
    const std::string own = folder_ + "/" + std::to_string(::getpid()) + kSocketSuffix;
    ::unlink(own.c_str());
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

bool Link::Join()
{
    const FileLock joining(folder_ + "/join.lock");
    if (joining.Fd() < 0)
        return false;
    const std::string ownName = std::to_string(::getpid()) + kSocketSuffix;
    sockaddr_un own{};
    if (!SocketAddress(folder_ + "/" + ownName, own))
        return false;
    // A socket file of our own process ID was left by a process that ended before us.
    ::unlink(own.sun_path);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&own), sizeof(own)) != 0 || ::listen(listener_, 64) != 0)
        return false;

    if (DIR* directory = ::opendir(folder_.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name == ownName || name.size() <= std::strlen(kSocketSuffix) ||
                name.compare(name.size() - std::strlen(kSocketSuffix), std::string::npos, kSocketSuffix) != 0)
                continue;
            sockaddr_un address{};
            if (!SocketAddress(folder_ + "/" + name, address))
                continue;
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (socket < 0)
                continue;
            if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                const int failure = errno;
                ::close(socket);
                // Nobody listens: the process ended without removing its file. Under the join lock
                // no process is binding it now.
                const long pid = std::strtol(name.c_str(), nullptr, 10);
                if (failure == ECONNREFUSED && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                    ::unlink(address.sun_path);
                continue;
            }
            Adopt(socket);
        }
        ::closedir(directory);
    }
    return true;
}

void Link::Start()
{
    thread_ = std::thread([this] { Run(); });
}

uint32_t Link::NewSourceId()
{
    const FileLock counter(folder_ + "/ids");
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

void Link::Send(Peer& peer, const void* frame, std::size_t size)
{
    const std::lock_guard lock(peer.writeMutex);
    const auto* bytes = static_cast<const uint8_t*>(frame);
    while (size > 0) {
        const ssize_t written = ::send(peer.fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Gone, or not reading: a frame cut short leaves the stream unreadable, so the
            // connection ends here and the link thread reports the peer gone.
            ::shutdown(peer.fd, SHUT_RDWR);
            return;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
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

void Link::AddPeer(const std::shared_ptr<Peer>& peer)
{
    {
        const std::lock_guard lock(peersMutex_);
        peers_.push_back(peer);
        peerCount_.store(peers_.size());
    }
    // Under the peer's write lock, so that a source unregistered meanwhile is announced gone only
    // after it was announced.
    const std::lock_guard lock(peer->writeMutex);
    for (const uint32_t id : bus_.LocalSources()) {
        const auto frame = SourceFrame(FrameType::kSourceAdded, id);
        if (::send(peer->fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
            ::shutdown(peer->fd, SHUT_RDWR);
            return;
        }
    }
}

void Link::RemovePeer(const std::shared_ptr<Peer>& peer)
{
    {
        const std::lock_guard lock(peersMutex_);
        std::erase(peers_, peer);
        peerCount_.store(peers_.size());
    }
    bus_.OnPeerGone(peer);
}

void Link::Accept()
{
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            return;
        Adopt(socket);
    }
}

void Link::Adopt(int socket)
{
    if (!SameUser(socket)) {
        ::close(socket);
        return;
    }
    PrepareConnection(socket);
    AddPeer(std::make_shared<Peer>(socket));
}

void Link::Run()
{
    std::vector<pollfd> polled;
    while (!stop_.load()) {
        const std::vector<std::shared_ptr<Peer>> peers = PeersSnapshot();
        polled.assign({{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}});
        for (const auto& peer : peers)
            polled.push_back({peer->fd, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (polled[0].revents != 0)
            return;
        if (polled[1].revents != 0)
            Accept();
        for (std::size_t i = 0; i < peers.size(); ++i) {
            if (polled[i + 2].revents != 0 && !ReadFrom(peers[i]))
                RemovePeer(peers[i]);
        }
    }
}

bool Link::ReadFrom(const std::shared_ptr<Peer>& peer)
{
    std::vector<uint8_t>& input = peer->input;
    const std::size_t kept = input.size();
    input.resize(kept + kReadChunk);
    const ssize_t got = ::recv(peer->fd, input.data() + kept, kReadChunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        input.resize(kept);
        return true;
    }
    if (got <= 0)
        return false;
    input.resize(kept + static_cast<std::size_t>(got));

    std::size_t offset = 0;
    while (input.size() - offset >= kFrameHeader) {
        uint32_t length = 0;
        std::memcpy(&length, input.data() + offset, 4);
        if (length > kMaxFrameBody)
            return false;
        if (input.size() - offset - kFrameHeader < length)
            break;
        const auto type = static_cast<FrameType>(input[offset + 4]);
        Dispatch(peer, type, input.data() + offset + kFrameHeader, length);
        offset += kFrameHeader + length;
    }
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

void Link::Dispatch(const std::shared_ptr<Peer>& peer, FrameType type, const uint8_t* body, uint32_t size)
{
    uint32_t source = 0;
    if (size < 4)
        return;
    std::memcpy(&source, body, 4);
    switch (type) {
    case FrameType::kSourceAdded:
        bus_.OnRemoteSourceAdded(peer, source);
        return;
    case FrameType::kSourceRemoved:
        bus_.OnRemoteSourceRemoved(peer, source);
        return;
    case FrameType::kMessage: {
        uint32_t nameLength = 0;
        if (size < 8)
            return;
        std::memcpy(&nameLength, body + 4, 4);
        // The name travels with its NUL, so that it can be handed on where it lies.
        if (nameLength == 0 || nameLength > size - 8 || body[8 + nameLength - 1] != 0)
            return;
        const uint64_t payloadSize = size - 8 - nameLength;
        const MessageData data{payloadSize == 0 ? nullptr : body + 8 + nameLength, payloadSize};
        bus_.OnRemoteMessage(source, reinterpret_cast<const char*>(body + 8), data);
        return;
    }
    case FrameType::kAudio: {
        uint32_t fields[3];
        uint64_t stamp = 0;
        if (size < 24)
            return;
        std::memcpy(fields, body + 4, sizeof(fields));
        std::memcpy(&stamp, body + 16, sizeof(stamp));
        const uint64_t count = uint64_t{fields[1]} * fields[2];
        if (count * sizeof(float) != size - 24)
            return;
        // The frame lies at any byte offset of the read buffer: the samples are copied to floats
        // of their own before a subscriber reads them.
        thread_local std::vector<float> samples;
        samples.resize(count);
        if (count > 0)
            std::memcpy(samples.data(), body + 24, count * sizeof(float));
        bus_.OnRemoteAudio(source, samples.data(), fields[0], fields[1], fields[2], stamp);
        return;
    }
    }
}

}  // namespace DataMux
