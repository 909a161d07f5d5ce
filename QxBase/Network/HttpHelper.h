#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/Thread.h"
#include "platform/http/HttpTransfer.h"

namespace Network {

// What one request of a Network::Http client shares with its thread: the "HTTP Query" lock, which
// guards the error text, the finished flag and the response buffer, and the stop flag. Held by
// both, so a request thread that outlives its client (or its client's next request) still writes
// into its own request's state only.
struct HttpExchange {
    HttpExchange() : lock(std::make_unique<Atomic::CriticalSection>("HTTP Query")) {}

    std::unique_ptr<Atomic::CriticalSection> lock;
    String error;
    // Read by the request thread between the steps of its work, written by the client.
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::shared_ptr<std::vector<uint8_t>> response = std::make_shared<std::vector<uint8_t>>();
};

// The thread of one request of a Network::Http client.
class HttpHelper : public Util::Thread {
public:
    enum class Method : uint32_t { Get = 0, Post = 1 };

    static constexpr const char* kThreadName = "HTTP Helper Thread";

    HttpHelper(std::shared_ptr<HttpExchange> exchange, const std::map<String, String>& headers, const String& url,
               const String& body, Method method);
    ~HttpHelper() override;

    // [any-thread] Makes the running request give up at once; the thread then ends by itself.
    virtual void Cancel();
    // [any-thread] Lets the request run on for that long at most, then gives it up as Cancel does.
    virtual void CancelAfter(uint32_t milliseconds);

    const String& GetUrl() const { return url_; }

    // "name: value" for each entry in the map's key order, joined with a line feed.
    static String HeaderLines(const std::map<String, String>& headers);

protected:
    // [http-thread]
    void Run() override;

    const std::shared_ptr<HttpExchange>& GetExchange() const { return exchange_; }

private:
    void SetError(const String& text);

    std::shared_ptr<HttpExchange> exchange_;
    String headerLines_;
    Inet::Transfer transfer_;
    String url_;
    String body_;
    Method method_;
};

}  // namespace Network
