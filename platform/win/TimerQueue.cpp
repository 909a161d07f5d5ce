/*
 * Runs timer callbacks on a single worker thread, which is started by the first successful
 * creation. The worker makes passes: it copies the timer list, calls what is due with the mutex
 * released, then sleeps until the next timer or a wake-up. Creating, flushing and stopping wake it
 * through wake_; it reports finished callbacks and passes through done_. The handle is the entry's
 * address, while shared pointers keep the entry alive as long as the list or a pass still uses it.
 */
#include "platform/win/TimerQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/LastError.h"
#include "platform/system/TickCount.h"

struct Win::TimerQueueTimerEntry {
    TimerQueueCallback callback = nullptr;
    void* parameter = nullptr;
    // Due when `wait` milliseconds have passed since `stamp`.
    uint32_t stamp = 0;
    uint32_t wait = 0;
    uint32_t period = 0;
    bool deleted = false;
    bool running = false;
};

namespace Win {

namespace {

constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidParameter = 87;
// The clock moves without telling anyone: the worker sleeps until the next timer is due by it, but
// never longer than this, in case an installed clock jumps ahead.
constexpr uint32_t kLongestSleepMs = 50;

class TimerQueue {
public:
    ~TimerQueue()
    {
        {
            // stop_ is set under the mutex so the worker cannot miss it between its check and its
            // sleep. The join comes after the release, because the worker needs the mutex to leave
            // its loop.
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            wake_.notify_all();
        }
        if (worker_.joinable())
            worker_.join();
    }

    TimerQueueTimer Create(TimerQueueCallback callback, void* parameter, uint32_t dueMs, uint32_t periodMs)
    {
        if (callback == nullptr) {
            SetLastError(kErrorInvalidParameter);
            return nullptr;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        // Lowering the capacity below the present count removes nothing; it only refuses new
        // timers until enough are gone.
        if (timers_.size() >= capacity_) {
            SetLastError(kErrorNotEnoughMemory);
            return nullptr;
        }
        auto timer = std::make_shared<TimerQueueTimerEntry>();
        timer->callback = callback;
        timer->parameter = parameter;
        timer->stamp = GetTickCount();
        timer->wait = dueMs;
        timer->period = periodMs;
        timers_.push_back(timer);
        if (!worker_.joinable())
            worker_ = std::thread([this] { Run(); });
        wake_.notify_all();
        return timer.get();
    }

    bool Delete(TimerQueueTimer handle, DeleteWait wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        std::shared_ptr<TimerQueueTimerEntry> timer;
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            // The handle is only compared, not dereferenced. A one-shot timer leaves the list
            // after its callback, so deleting it later answers false.
            if (it->get() == handle) {
                timer = *it;
                timers_.erase(it);
                break;
            }
        }
        if (!timer) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        timer->deleted = true;
        // On the worker the wait is skipped: it would block the very thread that has to clear
        // `running`. No other timer's callback can be running then, as there is only one worker.
        if (wait == DeleteWait::ForCallbacks && std::this_thread::get_id() != worker_.get_id())
            done_.wait(lock, [&] { return !timer->running; });
        return true;
    }

    void Flush()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!worker_.joinable() || std::this_thread::get_id() == worker_.get_id())
            return;
        // A pass under way may have read its tick before this request, so it does not count. If
        // requested_ goes from 4 to 5, that pass publishes 4 and the next one publishes 5, which
        // ends the wait.
        const uint64_t target = ++requested_;
        wake_.notify_all();
        done_.wait(lock, [&] { return scanned_ >= target || stop_; });
    }

    size_t Count()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return timers_.size();
    }

    size_t SetCapacity(size_t capacity)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::swap(capacity_, capacity);
        return capacity;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            const uint64_t generation = requested_;
            const uint32_t now = GetTickCount();
            // Callbacks run unlocked and may create or delete timers, which would upset a walk
            // over timers_ itself. `deleted` is tested per entry because a timer may go after the
            // copy is made.
            const std::vector<std::shared_ptr<TimerQueueTimerEntry>> timers = timers_;
            for (const auto& timer : timers) {
                if (timer->deleted || TickWithin(timer->stamp, now, timer->wait))
                    continue;
                timer->running = true;
                lock.unlock();
                timer->callback(timer->parameter, true);
                lock.lock();
                timer->running = false;
                done_.notify_all();
                if (timer->deleted)
                    continue;
                if (timer->period == 0) {
                    timer->deleted = true;
                    std::erase(timers_, timer);
                } else {
                    // Missed periods collapse into one call: with stamp 100, a wait of 10 and now
                    // at 135, the callback runs once and is next due at 145.
                    timer->stamp = now;
                    timer->wait = timer->period;
                }
            }
            scanned_ = generation;
            done_.notify_all();
            // A notification sent while a callback ran found no one waiting, so the state is
            // checked again before sleeping.
            if (requested_ != generation || stop_)
                continue;
            if (timers_.empty()) {
                wake_.wait(lock);
                continue;
            }
            uint32_t sleep = kLongestSleepMs;
            const uint32_t later = GetTickCount();
            for (const auto& timer : timers_) {
                const uint32_t elapsed = later - timer->stamp;
                sleep = std::min(sleep, elapsed >= timer->wait ? 0u : timer->wait - elapsed);
            }
            // With 12 ms elapsed, a wait of 30 sleeps 18 ms and a wait of 500 sleeps 50. An
            // overdue timer gives 0, raised to 1 so that the worker gives up the mutex for a
            // moment.
            wake_.wait_for(lock, std::chrono::milliseconds(std::max(sleep, 1u)));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::shared_ptr<TimerQueueTimerEntry>> timers_;
    size_t capacity_ = SIZE_MAX;
    uint64_t requested_ = 0;
    uint64_t scanned_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

TimerQueue& Queue()
{
    static TimerQueue queue;
    return queue;
}

}  // namespace

TimerQueueTimer CreateTimerQueueTimer(TimerQueueCallback callback, void* parameter, uint32_t dueMs, uint32_t periodMs)
{
    return Queue().Create(callback, parameter, dueMs, periodMs);
}

bool DeleteTimerQueueTimer(TimerQueueTimer timer, DeleteWait wait)
{
    return Queue().Delete(timer, wait);
}

void FlushTimerQueue()
{
    Queue().Flush();
}

size_t CountTimerQueueTimers()
{
    return Queue().Count();
}

size_t SetTimerQueueCapacity(size_t capacity)
{
    return Queue().SetCapacity(capacity);
}

}  // namespace Win
