/*
 * Runs callables through a queue in its two modes, inline on the submitting thread or on pool
 * threads, and checks when, where and whether they run. Work goes in through Submit, and
 * WaitForSubmitted is the point after which its results may be read. Destroying a queue drops
 * callables that have not started.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/function.hpp>

#include "tasks/TaskQueue.h"
#include "platform/system/ThreadPool.h"

namespace Util {
namespace {

TEST(TaskQueueTest, WithoutThePoolRunsBeforeSubmitReturns)
{
    TaskQueue queue(false);
    // Starts empty, so a callable that never ran would also fail the comparison.
    std::optional<std::thread::id> ranOn;
    queue.Submit([&ranOn] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(TaskQueueTest, PoolRunsInTheBackgroundAndCanBeWaitedFor)
{
    TaskQueue queue(true);
    constexpr int kJobs = 50;
    std::atomic<int> ran{0};
    std::atomic<int> onSubmitter{0};
    const std::thread::id submitter = std::this_thread::get_id();
    for (int i = 0; i < kJobs; ++i) {
        queue.Submit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            onSubmitter += std::this_thread::get_id() == submitter;
            ++ran;
        });
    }
    queue.WaitForSubmitted();
    EXPECT_EQ(ran, kJobs);
    EXPECT_EQ(onSubmitter, 0);
    // The queue goes on taking work afterwards.
    queue.Submit([&] { ++ran; });
    // The counters are declared after the queue and die before it, so this wait keeps a late
    // callable from touching a dead counter.
    queue.WaitForSubmitted();
    EXPECT_EQ(ran, kJobs + 1);
}

TEST(TaskQueueTest, EmptyCallableFailsOnTheCallersThread)
{
    for (bool usePool : {false, true}) {
        SCOPED_TRACE(usePool);
        TaskQueue queue(usePool);
        EXPECT_THROW(queue.Submit(boost::function<void()>()), boost::bad_function_call);
    }
}

TEST(TaskQueueTest, DestroyingCancelsCallablesThatHaveNotStarted)
{
    // Every worker the pool may have is kept busy by another queue, so the probes cannot start.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t busy = 0;
    bool release = false;
    TaskQueue blockers(true);
    for (std::size_t i = 0; i < Win::kThreadPoolMaxWorkers; ++i) {
        blockers.Submit([&] {
            std::unique_lock lock(mutex);
            ++busy;
            changed.notify_all();
            // Waiting gives up the mutex, which lets the next blocker in to raise busy while this
            // one still occupies its worker.
            changed.wait(lock, [&] { return release; });
        });
    }
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return busy == Win::kThreadPoolMaxWorkers; });
    }

    std::atomic<int> called{0};
    const auto token = std::make_shared<int>(0);
    {
        TaskQueue probes(true);
        for (int i = 0; i < 5; ++i)
            probes.Submit([&called, token] { ++called; });
        // Five queued copies plus the local token make 6.
        EXPECT_EQ(token.use_count(), 6);
    }
    EXPECT_EQ(token.use_count(), 1);  // each callable destroyed ...
    EXPECT_EQ(called, 0);             // ... without being called

    {
        // Set under the mutex, so no blocker can test the old value and then sleep through the
        // notification.
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    blockers.WaitForSubmitted();
}

}  // namespace
}  // namespace Util
