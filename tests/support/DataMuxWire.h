#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The shared-data library's frames built from the wire format alone, as a broken or hostile
// neighbour would build them: a u32 length of what follows the type byte, the type byte, the
// body; and a neighbour process that floods an instance with them.
namespace TestSupport::DataMuxWire {

inline std::vector<uint8_t> Bytes(uint32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

inline std::vector<uint8_t> Frame(uint8_t type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> frame(5);
    const auto length = static_cast<uint32_t>(body.size());
    std::memcpy(frame.data(), &length, 4);
    frame[4] = type;
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

inline std::vector<uint8_t> SourceAdded(uint32_t id)
{
    return Frame(1, Bytes(id));
}

inline std::vector<uint8_t> Message(uint32_t source, const std::string& name, const std::string& payload)
{
    std::vector<uint8_t> body = Bytes(source);
    const std::vector<uint8_t> length = Bytes(static_cast<uint32_t>(name.size() + 1));
    body.insert(body.end(), length.begin(), length.end());
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    body.insert(body.end(), payload.begin(), payload.end());
    return Frame(3, body);
}

// Sends all of the bytes (system calls only, so a forked child may call it); false once the
// other end is gone.
inline bool SendAll(int fd, const std::vector<uint8_t>& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t written = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

// A process of its own that connects to `socketPath` again each time its connection is closed,
// each time announcing `sources` sources of their own (from `first` on; 64 sets of IDs in turn)
// and sending `message` from them until it is closed; for each closed connection it writes a byte to
// `closings` when given. It ends once it was closed `connections` times (exit status 0), or 1 when
// it cannot connect; a write that the other end never takes ends it after `writeWait`.
inline pid_t StartReconnectingFlood(const std::filesystem::path& socketPath, uint32_t first, uint32_t sources,
                                    int connections, const std::string& message = "count", int closings = -1,
                                    std::chrono::seconds writeWait = std::chrono::seconds(60))
{
    // Built before the fork: the child of a process with threads makes only system calls.
    constexpr int kDistinct = 64;
    std::vector<std::vector<uint8_t>> announcements(kDistinct);
    std::vector<std::vector<uint8_t>> batches(kDistinct);
    for (int k = 0; k < kDistinct; ++k) {
        const uint32_t from = first + static_cast<uint32_t>(k) * sources;
        for (uint32_t i = 0; i < sources; ++i) {
            const auto frame = SourceAdded(from + i);
            announcements[k].insert(announcements[k].end(), frame.begin(), frame.end());
        }
        for (uint32_t i = 0; i < 4096; ++i) {
            const auto frame = Message(from + i % sources, message, "12345678");
            batches[k].insert(batches[k].end(), frame.begin(), frame.end());
        }
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    for (int k = 0; k < connections; ++k) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(1);
        const timeval timeout{writeWait.count(), 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        // The IDs of the last connections come round again only after those connections closed.
        if (SendAll(fd, announcements[k % kDistinct])) {
            while (SendAll(fd, batches[k % kDistinct])) {
            }
        }
        ::close(fd);
        if (closings >= 0) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t written = ::write(closings, &byte, 1);
        }
    }
    ::_exit(0);
}

}  // namespace TestSupport::DataMuxWire
