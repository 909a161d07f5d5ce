/*
 * Keeps callback timers and window timers in one map ordered by id, each tied to an owning thread.
 * Callback timers run through Pump, or through TakeDue followed by Run; window timers are only
 * reported as due. The mutex guards the map and the timers' changing fields but is released before
 * a callback is called, so callbacks can come back into the registry. The free functions go
 * through ProcessTimers, which settles once which registry this module uses.
 */
#include "platform/win/Timer.h"

#include <vector>

#include "platform/system/TickCount.h"
#include "platform/win/SharedObject.h"

namespace Win {

uint32_t TimerRegistry::Set(uint32_t intervalMs, TimerProc proc, uint32_t now)
{
    auto timer = std::make_shared<Timer>(Timer{std::this_thread::get_id(), intervalMs, now, std::move(proc)});
    const std::lock_guard<std::mutex> guard(mutex_);
    const uint32_t id = NewId();
    timers_.emplace(id, std::move(timer));
    return id;
}

// The caller holds mutex_. After 0xFFFFFFFF the count wraps to 0, which is skipped, and then tries
// 1, 2 and so on until an id is free.
uint32_t TimerRegistry::NewId()
{
    // Ids are not reused while their timer lives; 0 is never given out.
    do {
        ++lastId_;
    } while (lastId_ == 0 || timers_.count(lastId_) != 0);
    return lastId_;
}

// `window` must not be null, since a null window marks the timers made by Set. A restart keeps the
// timer's id and its first owner; the `owner` passed then is not used.
void TimerRegistry::SetWindowTimer(const void* window, uintptr_t windowTimerId, uint32_t intervalMs,
                                   std::thread::id owner, uint32_t now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    for (auto& [id, timer] : timers_) {
        if (timer->window == window && timer->windowTimerId == windowTimerId) {
            timer->interval = intervalMs;
            timer->stamp = now;
            return;
        }
    }
    auto timer = std::make_shared<Timer>(Timer{owner, intervalMs, now, {}});
    timer->window = window;
    timer->windowTimerId = windowTimerId;
    timers_.emplace(NewId(), std::move(timer));
}

bool TimerRegistry::KillWindowTimer(const void* window, uintptr_t windowTimerId)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second->window == window && it->second->windowTimerId == windowTimerId) {
            it->second->killed = true;
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

void TimerRegistry::KillWindowTimers(const void* window)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second->window == window) {
            it->second->killed = true;
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

// The scan starts from the lowest id at every call, so that one goes first when several are due.
// Stamping it with `now` makes it wait a full interval again; with an interval of 0 it stays due.
std::optional<TimerRegistry::Due> TimerRegistry::TakeDue(uint32_t now)
{
    const std::thread::id self = std::this_thread::get_id();
    const std::lock_guard<std::mutex> guard(mutex_);
    for (auto& [id, timer] : timers_) {
        if (timer->owner == self && !TickWithin(timer->stamp, now, timer->interval)) {
            timer->stamp = now;
            return Due{id, timer->window, timer->windowTimerId};
        }
    }
    return std::nullopt;
}

// One pass under one lock lists a timer at most once, even one with an interval of 0.
std::vector<TimerRegistry::Due> TimerRegistry::TakeAllDue(uint32_t now)
{
    const std::thread::id self = std::this_thread::get_id();
    std::vector<Due> due;
    const std::lock_guard<std::mutex> guard(mutex_);
    for (auto& [id, timer] : timers_) {
        if (timer->owner == self && !TickWithin(timer->stamp, now, timer->interval)) {
            timer->stamp = now;
            due.push_back(Due{id, timer->window, timer->windowTimerId});
        }
    }
    return due;
}

std::optional<uint32_t> TimerRegistry::UntilDue(uint32_t now) const
{
    const std::thread::id self = std::this_thread::get_id();
    std::optional<uint32_t> first;
    const std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [id, timer] : timers_) {
        if (timer->owner != self)
            continue;
        // The unsigned difference holds across the wrap: stamp 0xFFFFFFF0 and now 0x10 give 32
        // elapsed, so an interval of 50 leaves 18.
        const uint32_t elapsed = now - timer->stamp;
        const uint32_t left = elapsed >= timer->interval ? 0 : timer->interval - elapsed;
        if (!first || left < *first)
            first = left;
    }
    return first;
}

bool TimerRegistry::Run(uint32_t id)
{
    std::shared_ptr<Timer> timer;
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        const auto found = timers_.find(id);
        // Window timers carry an empty callback, and calling an empty std::function throws, so
        // they are turned away here.
        if (found == timers_.end() || found->second->window != nullptr ||
            found->second->owner != std::this_thread::get_id())
            return false;
        // This reference keeps the callback alive while it runs, even if it kills its own timer.
        // The stamp is not touched, as TakeDue has already set it.
        timer = found->second;
    }
    timer->proc();
    return true;
}

bool TimerRegistry::Kill(uint32_t id)
{
    std::shared_ptr<Timer> timer;
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        const auto found = timers_.find(id);
        if (found == timers_.end())
            return false;
        timer = std::move(found->second);
        timers_.erase(found);
        timer->killed = true;
    }
    // The callback (and what it holds) goes when the last pump that took it lets go, outside the
    // lock, so that a callback's destructor may use the registry.
    return true;
}

// Works on a list of the timers due at the start. Callbacks may therefore change the map freely,
// and a timer they set waits for a later pump.
size_t TimerRegistry::Pump(uint32_t now)
{
    const std::thread::id self = std::this_thread::get_id();
    std::vector<std::pair<uint32_t, std::shared_ptr<Timer>>> due;
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        for (const auto& [id, timer] : timers_) {
            if (timer->owner == self && timer->window == nullptr && !TickWithin(timer->stamp, now, timer->interval))
                due.emplace_back(id, timer);
        }
    }
    // In id order, which is the order of setting until the ids wrap.
    size_t run = 0;
    for (auto& [id, timer] : due) {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            if (timer->killed)
                continue;
            // Stamped before the callback, so that a pump nested inside it does not find this
            // timer due again until its interval has passed.
            timer->stamp = now;
        }
        // Only the owning thread runs the callback, and Kill never touches it, so it is read
        // without the lock; an earlier callback of this pump may have killed it, checked above.
        timer->proc();
        ++run;
    }
    return run;
}

size_t TimerRegistry::Count() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return timers_.size();
}

namespace {

TimerRegistry& OwnTimers()
{
    static TimerRegistry registry;
    return registry;
}

}  // namespace

TimerRegistry& ProcessTimers()
{
    // Decided at the first call and kept from then on, so timers set earlier and later by this
    // module land in the same registry.
    static TimerRegistry* const registry = [] {
        // The program's when it offers one of this layout.
        void* shared = FindSharedObject("QxWinShareTimers", TimerRegistry::kLayoutVersion, sizeof(TimerRegistry));
        return shared != nullptr ? static_cast<TimerRegistry*>(shared) : &OwnTimers();
    }();
    return *registry;
}

uint32_t SetTimer(uint32_t intervalMs, TimerProc proc)
{
    return ProcessTimers().Set(intervalMs, std::move(proc), GetTickCount());
}

bool KillTimer(uint32_t id)
{
    return ProcessTimers().Kill(id);
}

size_t PumpTimers()
{
    return ProcessTimers().Pump(GetTickCount());
}

}  // namespace Win

// Offers OwnTimers rather than ProcessTimers. The lookup in ProcessTimers may call this very
// function while its static is still being initialised, and going back through it would enter that
// initialisation again.
const Win::SharedObjectOffer* QxWinShareTimers()
{
    static const Win::SharedObjectOffer offer{Win::TimerRegistry::kLayoutVersion, sizeof(Win::TimerRegistry),
                                              &Win::OwnTimers()};
    return &offer;
}
