#pragma once

#include <atomic>

#include <boost/function.hpp>

namespace Util {

// Runs callables in the background on the process's default thread pool or, when made without
// the pool, at once on the calling thread. Pooled callables run concurrently with each other and
// with the submitter, in no guaranteed order; destroying the queue cancels those that have not
// started (destroyed without being called) and waits for those that have.
class TaskQueue {
public:
    explicit TaskQueue(bool usePool);
    virtual ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // [any-thread] Runs the callable in the background when the queue uses the pool and the pool
    // takes it; otherwise calls it before returning. An empty callable raises
    // boost::bad_function_call here, on the caller's thread, pool or not.
    void Submit(boost::function<void()> callable);

    // [any-thread] Waits until every callable submitted through the pool so far has ended; none
    // is cancelled. The queue takes new submissions afterwards.
    void WaitForSubmitted();

    bool UsesPool() const { return usePool_; }

private:
    struct Environment;

    // Made on the first pooled submission and installed lock-free.
    Environment& GetEnvironment();

    const bool usePool_;
    std::atomic<Environment*> environment_{nullptr};
};

}  // namespace Util
