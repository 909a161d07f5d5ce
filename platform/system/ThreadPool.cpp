#include "platform/system/ThreadPool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Win {

namespace {
// Set once the pool has gone (the library unloads or the process ends); a cleanup group released
// after that has nothing left in the pool.
std::atomic<bool> poolGone{false};
}  // namespace

class DefaultThreadPool {
public:
    // Null once the pool has gone.
    static DefaultThreadPool* Get()
    {
        static DefaultThreadPool pool;
        return poolGone.load() ? nullptr : &pool;
    }

    // Runs when the library unloads: no worker may go on in code that is about to go. Work that
    // has not started is destroyed without being called; work that runs is waited for.
    ~DefaultThreadPool()
    {
        std::vector<std::thread> workers;
        std::deque<Item> cancelled;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            for (Item& item : pending_)
                --item.group->outstanding_;
            cancelled.swap(pending_);
            workers.swap(workers_);
        }
        workAvailable_.notify_all();
        memberDone_.notify_all();
        cancelled.clear();
        for (std::thread& worker : workers) {
            if (worker.get_id() == std::this_thread::get_id())
                worker.detach();  // the unload runs on a worker: it ends with this call
            else
                worker.join();
        }
        poolGone.store(true);
    }

    bool Submit(ThreadPoolCleanupGroup& group, std::function<void()>&& work)
    {
        std::unique_lock lock(mutex_);
        pending_.push_back(Item{&group, std::move(work)});
        ++group.outstanding_;
        if (idle_ < pending_.size() && workers_.size() < kThreadPoolMaxWorkers) {
            try {
                workers_.emplace_back([this] { WorkerLoop(); });
            } catch (const std::system_error&) {
                if (workers_.empty()) {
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
        memberDone_.wait(lock, [&] { return group.outstanding_ == 0; });
        lock.unlock();
        cancelled.clear();  // destroyed without being called, outside the lock
    }

    uint32_t Outstanding(const ThreadPoolCleanupGroup& group)
    {
        const std::lock_guard lock(mutex_);
        return group.outstanding_;
    }

    std::size_t CountWorkers()
    {
        const std::lock_guard lock(mutex_);
        return workers_.size();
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
            workAvailable_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            --idle_;
            if (stopping_)
                return;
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
            --item.group->outstanding_;
            memberDone_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable memberDone_;
    std::deque<Item> pending_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

ThreadPoolCleanupGroup::~ThreadPoolCleanupGroup()
{
    CloseMembers(true);
}

bool ThreadPoolCleanupGroup::Submit(std::function<void()> work)
{
    DefaultThreadPool* const pool = DefaultThreadPool::Get();
    return pool != nullptr && pool->Submit(*this, std::move(work));
}

void ThreadPoolCleanupGroup::CloseMembers(bool cancelPending)
{
    if (DefaultThreadPool* const pool = DefaultThreadPool::Get())
        pool->CloseMembers(*this, cancelPending);
}

uint32_t ThreadPoolCleanupGroup::GetOutstanding() const
{
    DefaultThreadPool* const pool = DefaultThreadPool::Get();
    return pool != nullptr ? pool->Outstanding(*this) : 0;
}

std::size_t CountThreadPoolWorkers()
{
    DefaultThreadPool* const pool = DefaultThreadPool::Get();
    return pool != nullptr ? pool->CountWorkers() : 0;
}

}  // namespace Win
