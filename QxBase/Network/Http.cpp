#include "QxBase/Network/Http.h"

#include <algorithm>
#include <utility>

namespace Network {

Http::Http(const Util::TickCount& clock) : clock_(clock), exchange_(std::make_shared<HttpExchange>())
{
    // Nothing has been asked yet: the response is absent, as it was never made.
    exchange_->response.reset();
}

Http::~Http()
{
    Stop();
    thread_.reset();
}

void Http::Get(const String& url, const std::map<String, String>& headers, int32_t timeoutMs)
{
    Start(HttpHelper::Method::Get, url, headers, String(), timeoutMs);
}

void Http::Get(const String& url)
{
    Get(url, {}, kDefaultGetTimeoutMs);
}

void Http::Post(const String& url, const String& body, int32_t timeoutMs)
{
    Start(HttpHelper::Method::Post, url, {}, body, timeoutMs);
}

void Http::Start(HttpHelper::Method method, const String& url, const std::map<String, String>& headers,
                 const String& body, int32_t timeoutMs)
{
    if (thread_ && thread_->IsRunning())
        QX_THROW(Exception::ConnectionError, "Request already pending.");
    result_ = String();
    timeout_ = timeoutMs;
    start_ = clock_.Now();
    exchange_ = std::make_shared<HttpExchange>();
    auto next = MakeRequestThread(exchange_, headers, url, body, method);
    thread_ = std::move(next);
    thread_->Start();
}

std::unique_ptr<HttpHelper> Http::MakeRequestThread(std::shared_ptr<HttpExchange> exchange,
                                                    const std::map<String, String>& headers, const String& url,
                                                    const String& body, HttpHelper::Method method)
{
    return std::make_unique<HttpHelper>(std::move(exchange), headers, url, body, method);
}

bool Http::Poll()
{
    if (!GetError().IsEmpty()) {
        Stop();
        exchange_->finished.store(true);
        return true;
    }
    if (exchange_->finished.load()) {
        // The thread has set the flag as its last act; joining it now frees the client for reuse.
        if (thread_)
            thread_->Wait();
        return true;
    }
    if (timeout_ < 0)
        return false;
    if (Util::TickCount::Elapsed(start_, clock_.Now()) <= static_cast<uint32_t>(timeout_))
        return false;
    Stop();
    {
        const Atomic::CriticalSection::ScopedLock hold(*exchange_->lock);
        if (exchange_->error.IsEmpty())
            exchange_->error = "HTTP Timeout";
    }
    exchange_->finished.store(true);
    return true;
}

String Http::GetError() const
{
    const Atomic::CriticalSection::ScopedLock hold(*exchange_->lock);
    return exchange_->error;
}

String Http::TakeResult()
{
    const Atomic::CriticalSection::ScopedLock hold(*exchange_->lock);
    if (const auto& response = exchange_->response) {
        response->push_back(0);
        result_ = String(reinterpret_cast<const char*>(response->data()));
        response->pop_back();
    } else {
        result_ = "";
    }
    return result_;
}

void Http::Stop()
{
    exchange_->stop.store(true);
    if (!thread_)
        return;
    // The transfer is woken, not polled, so a cancelled request ends within moments; one that does
    // not (a stuck system call) must not hold up the caller either. It is never killed, which would
    // leave the lock and the transfer half-changed.
    thread_->Cancel();
    if (thread_->IsRunning())
        Util::Thread::LetGo(std::move(thread_));
    thread_.reset();
}

void Http::LetFinish()
{
    if (!thread_)
        return;
    if (thread_->IsRunning()) {
        uint32_t left = kLongestFinishMs;
        if (timeout_ >= 0) {
            const uint32_t elapsed = Util::TickCount::Elapsed(start_, clock_.Now());
            const uint32_t timeout = static_cast<uint32_t>(timeout_);
            left = std::min(elapsed < timeout ? timeout - elapsed : 0u, kLongestFinishMs);
        }
        thread_->CancelAfter(left);
        Util::Thread::LetGo(std::move(thread_));
    }
    thread_.reset();
    // The request keeps its state to itself: nothing this client does later (a stop, its
    // destruction) may reach it.
    exchange_ = std::make_shared<HttpExchange>();
    exchange_->response.reset();
    timeout_ = -1;
}

}  // namespace Network
