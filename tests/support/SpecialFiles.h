#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Things that stand in a folder under a file's name without being a regular file: what a reader
// must refuse at once rather than wait on (a FIFO's open waits for a writer) or read without end.
namespace TestSupport {

enum class SpecialFile { Fifo, Directory, Socket };

inline const char* NameOf(SpecialFile kind)
{
    switch (kind) {
    case SpecialFile::Fifo:
        return "FIFO";
    case SpecialFile::Directory:
        return "directory";
    case SpecialFile::Socket:
        return "socket";
    }
    return "?";
}

inline const std::vector<SpecialFile>& AllSpecialFiles()
{
    static const std::vector<SpecialFile> kinds = {SpecialFile::Fifo, SpecialFile::Directory, SpecialFile::Socket};
    return kinds;
}

// Makes one at the path (whose folder exists and where nothing stands yet); false when the system
// refuses. A socket's descriptor is closed again, which leaves the socket file in place, with
// nobody listening.
inline bool MakeSpecialFile(SpecialFile kind, const std::filesystem::path& path)
{
    switch (kind) {
    case SpecialFile::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case SpecialFile::Directory:
        return ::mkdir(path.c_str(), 0700) == 0;
    case SpecialFile::Socket: {
        // A socket's address holds about a hundred bytes: it is made under a short name in the
        // temporary folder and moved into place (a deeper path below the same folder).
        static std::atomic<int> serial{0};
        const std::filesystem::path shortPath = std::filesystem::temp_directory_path() /
                                                ("qxs-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = shortPath.string();
        if (text.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0)
            return false;
        const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);
        if (bound && ::rename(shortPath.c_str(), path.c_str()) == 0)
            return true;
        ::unlink(shortPath.c_str());
        return false;
    }
    }
    return false;
}

// Watches a call on the calling thread for the bound. Should the call still be inside a FIFO's
// open then, the watchdog frees it by opening each FIFO's other end for a moment (a reader's open
// then returns and its read sees the end; a writer waiting for a reader is freed the same way),
// so that a regression fails the test instead of hanging it.
class FifoWatchdog {
public:
    FifoWatchdog(std::chrono::milliseconds bound, std::vector<std::filesystem::path> fifos)
        : fifos_(std::move(fifos)), thread_([this, bound] { Watch(bound); })
    {
    }
    ~FifoWatchdog() { Stop(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Ends the watch; true when the bound ran out first.
    bool Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    void Watch(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, bound, [this] { return stopped_; }))
            return;
        fired_ = true;
        while (!changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopped_; })) {
            for (const std::filesystem::path& fifo : fifos_) {
                for (const int mode : {O_RDONLY, O_WRONLY}) {
                    const int end = ::open(fifo.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
                    if (end >= 0)
                        ::close(end);
                }
            }
        }
    }

    std::vector<std::filesystem::path> fifos_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// Runs the call on the calling thread under a FifoWatchdog; true when it returned within the
// bound.
inline bool ReturnsWithin(std::chrono::milliseconds bound, const std::function<void()>& call,
                          const std::vector<std::filesystem::path>& fifos)
{
    FifoWatchdog watchdog(bound, fifos);
    call();
    return !watchdog.Stop();
}

}  // namespace TestSupport
