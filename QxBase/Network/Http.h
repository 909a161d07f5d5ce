#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "QxBase/Atomic/CriticalSection.h"
#include "QxBase/Network/ConnectionError.h"
#include "QxBase/Network/HttpHelper.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/TickCount.h"

namespace Network {

// One HTTP request at a time without blocking the caller: each request runs on its own
// HttpHelper thread while the caller polls. A request is over when it succeeded, failed (the
// error text says why) or ran past its time-out ("HTTP Timeout"). A reply with a status outside
// 200 to 299 is a failure ("HTTP status 404"), and a reply is never held beyond a few megabytes.
//
// The caller's thread starts, polls, stops and takes results; the request thread writes the error
// text, the response and the finished flag under the "HTTP Query" lock. Requests are cancelled,
// never killed: stopping wakes the transfer and joins its thread.
class Http {
public:
    static constexpr int32_t kDefaultGetTimeoutMs = 90000;
    // How long a stop waits for a cancelled request before it only keeps waiting (see Stop).
    static constexpr uint32_t kStopWaitMs = 5000;

    // The clock times the requests' time-outs; it must outlive the client.
    explicit Http(const Util::TickCount& clock = Util::TickCount::System());
    virtual ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // [owner-thread] Starts a GET with these header lines and time-out (negative: none). Throws
    // Exception::ConnectionError "Request already pending." while the previous request runs.
    void Get(const String& url, const std::map<String, String>& headers, int32_t timeoutMs);
    // [owner-thread] A GET without headers and a time-out of 90000 ms.
    void Get(const String& url);
    // [owner-thread] Starts a POST of the form-encoded body; throws as Get does.
    virtual void Post(const String& url, const String& body, int32_t timeoutMs);

    // [owner-thread] True when the request is over; a request that is over has no thread left,
    // so the next one may start at once.
    virtual bool Poll();
    // [any-thread] Empty while all goes well, else why the request failed.
    String GetError() const;
    // [owner-thread] The response read as text up to its first zero byte.
    String TakeResult();
    // [owner-thread] Cancels the running request and waits for its thread to end.
    void Stop();

private:
    void Start(HttpHelper::Method method, const String& url, const std::map<String, String>& headers,
               const String& body, int32_t timeoutMs);

    const Util::TickCount& clock_;
    // Read by the request thread between the steps of its work, written by the caller.
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    String result_;
    String error_;
    int32_t timeout_ = -1;
    uint32_t start_ = 0;
    std::shared_ptr<std::vector<uint8_t>> response_;
    std::unique_ptr<HttpHelper> thread_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
};

}  // namespace Network
