#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A loopback port that nobody listens on: bound once, then freed.
inline uint16_t ClosedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A tiny HTTP server on 127.0.0.1 and an ephemeral port, for tests of HTTP clients. It serves one
// connection at a time: reads a request (its head and a body of its Content-Length), records it
// byte for byte, and sends whatever the handler returns as the raw reply, then closes. While
// replies are held, a request is recorded but its reply waits until Release, until the client
// hangs up, or until the server goes.
class LoopbackHttpServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0)
            throw std::runtime_error("no socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listener_);
            throw std::runtime_error("cannot listen on the loopback interface");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
        ::close(listener_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Requests as received, in order.
    std::vector<std::string> Requests() const
    {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

    // Blocks until that many requests have arrived; false when a few seconds pass first.
    bool WaitForRequests(size_t count) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
    }

    void HoldReplies()
    {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void ReleaseReplies()
    {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }

    // A complete reply with this status line and body, announcing the body's length.
    static std::string Reply(const std::string& status, const std::string& body, const std::string& extraHeaders = "")
    {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

    // The body of a recorded request (after its blank line).
    static std::string BodyOf(const std::string& request)
    {
        const size_t end = request.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : request.substr(end + 4);
    }

private:
    bool Stopping() const
    {
        const std::lock_guard lock(mutex_);
        return stopping_;
    }

    // Waits until the descriptor is readable; false when the server stops first.
    bool WaitReadable(int fd) const
    {
        while (!Stopping()) {
            pollfd entry{fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, 10);
            if (ready > 0)
                return true;
        }
        return false;
    }

    void Serve()
    {
        while (WaitReadable(listener_)) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            Handle(connection);
            ::close(connection);
        }
    }

    static size_t ContentLength(const std::string& head)
    {
        std::string lower(head);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const size_t at = lower.find("\r\ncontent-length:");
        if (at == std::string::npos)
            return 0;
        return std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }

    void Handle(int connection)
    {
        std::string request;
        char chunk[4096];
        size_t headEnd = std::string::npos;
        while (headEnd == std::string::npos ||
               request.size() < headEnd + 4 + ContentLength(request.substr(0, headEnd))) {
            if (!WaitReadable(connection))
                return;
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            request.append(chunk, static_cast<size_t>(got));
            if (headEnd == std::string::npos)
                headEnd = request.find("\r\n\r\n");
        }
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        changed_.notify_all();
        if (!AwaitRelease(connection))
            return;
        const std::string reply = handler_(request);
        size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t put = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return;  // the client gave up
            sent += static_cast<size_t>(put);
        }
    }

    // False when the client hung up or the server stops while the reply is held.
    bool AwaitRelease(int connection)
    {
        std::unique_lock lock(mutex_);
        while (held_ && !stopping_) {
            changed_.wait_for(lock, std::chrono::milliseconds(10));
            pollfd entry{connection, POLLRDHUP, 0};
            if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
                return false;
        }
        return !stopping_;
    }

    Handler handler_;
    int listener_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> requests_;
    bool held_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace TestSupport
