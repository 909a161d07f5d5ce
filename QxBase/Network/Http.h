#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "QxBase/Util/CriticalSection.h"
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
// text, the response and the finished flag under the "HTTP Query" lock of its own request.
// Requests are cancelled, never killed, and the caller never waits for a request's thread (it is
// often a host's UI thread): stopping wakes the transfer and leaves the thread to end on its own,
// into its own request's state.
class Http {
public:
    static constexpr int32_t kDefaultGetTimeoutMs = 90000;
    // The longest a request handed over by LetFinish runs on (a request without a time-out
    // included).
    static constexpr uint32_t kLongestFinishMs = 5000;

    // The clock times the requests' time-outs; it must outlive the client.
    explicit Http(const Util::TickCount& clock = Util::TickCount::System());
    virtual ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // [any-thread, its owner's] Starts a GET with these header lines and time-out (negative: none). Throws
    // Exception::ConnectionError "Request already pending." while the previous request runs.
    void Get(const String& url, const std::map<String, String>& headers, int32_t timeoutMs);
    // [any-thread, its owner's] A GET without headers and a time-out of 90000 ms.
    void Get(const String& url);
    // [any-thread, its owner's] Starts a POST of the form-encoded body; throws as Get does.
    virtual void Post(const String& url, const String& body, int32_t timeoutMs);

    // [any-thread, its owner's] True when the request is over; a request that is over has no thread left,
    // so the next one may start at once.
    virtual bool Poll();
    // [any-thread] Empty while all goes well, else why the request failed.
    String GetError() const;
    // [any-thread, its owner's] The response read as text up to its first zero byte.
    String TakeResult();
    // [any-thread, its owner's] Cancels the running request without waiting for it: its thread is
    // let go (Util::Thread::LetGo) and finishes on its own, into its own request's state, and the
    // client is free for the next request at once.
    void Stop();
    // [any-thread, its owner's] Hands the running request over to finish on its own: it goes on for
    // what is left of its time-out (kLongestFinishMs at most) and is cancelled then. Never waits;
    // the client is as a new one at once (its answer goes with the request), and may be destroyed
    // without ending the request. For requests whose delivery matters more than their answer (a
    // hit sent as an instance goes).
    void LetFinish();

protected:
    // [any-thread, its owner's] Makes the thread of one request.
    virtual std::unique_ptr<HttpHelper> MakeRequestThread(std::shared_ptr<HttpExchange> exchange,
                                                          const std::map<String, String>& headers, const String& url,
                                                          const String& body, HttpHelper::Method method);

private:
    void Start(HttpHelper::Method method, const String& url, const std::map<String, String>& headers,
               const String& body, int32_t timeoutMs);

    const Util::TickCount& clock_;
    String result_;
    int32_t timeout_ = -1;
    uint32_t start_ = 0;
    // The current request's shared state; a new one for every request.
    std::shared_ptr<HttpExchange> exchange_;
    std::unique_ptr<HttpHelper> thread_;
};

}  // namespace Network
