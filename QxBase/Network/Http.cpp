#include "QxBase/Network/Http.h"

#include <utility>

namespace Network {

Http::Http(const Util::TickCount& clock)
    : clock_(clock), lock_(std::make_unique<Atomic::CriticalSection>("HTTP Query"))
{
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

void Http::Get(const String& url) { Get(url, {}, kDefaultGetTimeoutMs); }

void Http::Post(const String& url, const String& body, int32_t timeoutMs)
{
    Start(HttpHelper::Method::Post, url, {}, body, timeoutMs);
}

void Http::Start(HttpHelper::Method method, const String& url, const std::map<String, String>& headers,
                 const String& body, int32_t timeoutMs)
{
    if (thread_ && thread_->IsRunning())
        QX_THROW(Exception::ConnectionError, "Request already pending.");
    {
        const Atomic::CriticalSection::ScopedLock hold(*lock_);
        result_ = String();
        error_ = String();
        stop_.store(false);
        finished_.store(false);
        timeout_ = timeoutMs;
        start_ = clock_.Now();
        response_ = std::make_shared<std::vector<uint8_t>>();
    }
    auto next = std::make_unique<HttpHelper>(lock_.get(), response_, &error_, &stop_, &finished_, headers, url, body,
                                             method);
    thread_ = std::move(next);
    thread_->Start();
}

bool Http::Poll()
{
    if (!GetError().IsEmpty()) {
        Stop();
        finished_.store(true);
        return true;
    }
    if (finished_.load()) {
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
        const Atomic::CriticalSection::ScopedLock hold(*lock_);
        if (error_.IsEmpty())
            error_ = "HTTP Timeout";
    }
    finished_.store(true);
    return true;
}

String Http::GetError() const
{
    const Atomic::CriticalSection::ScopedLock hold(*lock_);
    return error_;
}

String Http::TakeResult()
{
    const Atomic::CriticalSection::ScopedLock hold(*lock_);
    if (response_) {
        response_->push_back(0);
        result_ = String(reinterpret_cast<const char*>(response_->data()));
        response_->pop_back();
    } else {
        result_ = "";
    }
    return result_;
}

void Http::Stop()
{
    stop_.store(true);
    if (!thread_)
        return;
    thread_->Cancel();
    if (!thread_->Wait(kStopWaitMs)) {
        // The transfer was woken and gives up at its next step; a thread is never killed, since it
        // would leave the lock and libcurl's state half-changed. So the wait goes on.
        thread_->Cancel();
        thread_->Wait();
    }
}

}  // namespace Network
