/*
 * Runs submitted work on detached worker threads that are started on demand and then kept. Submit
 * queues an item and counts it against its group; a worker takes items from the front, runs them
 * unlocked and then lowers the count. CloseMembers waits for that count to reach zero. One mutex
 * guards the queue, the worker counts and the groups' counters.
 */
#include "platform/win/ThreadPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Win {

class DefaultThreadPool {
public:
    // Never destroyed: workers may still be waiting when static destructors run.
    static DefaultThreadPool& Get()
    {
        static DefaultThreadPool* pool = new DefaultThreadPool;
        return *pool;
    }

    bool Submit(ThreadPoolCleanupGroup& group, std::function<void()>&& work)
    {
        std::unique_lock lock(mutex_);
        pending_.push_back(Item{&group, std::move(work)});
        ++group.outstanding_;
        // An idle worker that was notified but has not yet got the mutex still counts as idle, and
        // its item is still pending. With one idle worker and two pending items, 1 < 2 starts
        // another.
        if (idle_ < pending_.size() && workers_ < kThreadPoolMaxWorkers) {
            try {
                std::thread([this] { WorkerLoop(); }).detach();
                ++workers_;
            } catch (const std::system_error&) {
                // With no worker at all nothing would ever run the item, so it is withdrawn, and
                // the count with it, before the failure is reported.
                if (workers_ == 0) {
                    Item refused = std::move(pending_.back());
                    pending_.pop_back();
                    --group.outstanding_;
                    lock.unlock();
                    return false;  // `refused` dies here, outside the lock
                }
                // The workers there are will get to it.
            }
        }
        workAvailable_.notify_one();
        return true;
    }

    void CloseMembers(ThreadPoolCleanupGroup& group, bool cancelPending)
    {
        std::vector<std::function<void()>> cancelled;
        std::unique_lock lock(mutex_);
        if (cancelPending) {
            for (auto it = pending_.begin(); it != pending_.end();) {
                if (it->group == &group) {
                    cancelled.push_back(std::move(it->work));
                    --group.outstanding_;
                    it = pending_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Running work counts as outstanding until it has returned, so work must not close its own
        // group: it would wait for itself.
        memberDone_.wait(lock, [&] { return group.outstanding_ == 0; });
        lock.unlock();
        cancelled.clear();  // destroyed without being called, outside the lock
    }

    uint32_t Outstanding(const ThreadPoolCleanupGroup& group)
    {
        const std::lock_guard lock(mutex_);
        return group.outstanding_;
    }

private:
    struct Item {
        ThreadPoolCleanupGroup* group;
        std::function<void()> work;
    };

    void WorkerLoop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            workAvailable_.wait(lock, [this] { return !pending_.empty(); });
            --idle_;
            Item item = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            try {
                item.work();
            } catch (...) {
                // Nothing may end a worker; the work had its chance to report.
            }
            // Destroyed before the group counts it released, so a released group holds nothing.
            item.work = nullptr;
            lock.lock();
            // Counted down under the mutex: a closer cannot wake and let the group be destroyed
            // until this worker has finished with the pointer. Closers of different groups share
            // memberDone_, so all are notified.
            --item.group->outstanding_;
            memberDone_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable memberDone_;
    std::deque<Item> pending_;
    std::size_t workers_ = 0;
    std::size_t idle_ = 0;
};

ThreadPoolCleanupGroup::~ThreadPoolCleanupGroup() { CloseMembers(true); }

bool ThreadPoolCleanupGroup::Submit(std::function<void()> work)
{
    return DefaultThreadPool::Get().Submit(*this, std::move(work));
}

void ThreadPoolCleanupGroup::CloseMembers(bool cancelPending)
{
    DefaultThreadPool::Get().CloseMembers(*this, cancelPending);
}

uint32_t ThreadPoolCleanupGroup::GetOutstanding() const
{
    return DefaultThreadPool::Get().Outstanding(*this);
}

}  // namespace Win
