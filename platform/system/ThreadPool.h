#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Win {

// The most workers the default pool makes; enough for every background job this system can have
// at once, and work beyond that waits.
inline constexpr std::size_t kThreadPoolMaxWorkers = 64;

// Work items submitted to the process's default thread pool and released together, as a cleanup
// group does. The pool is shared by the whole process: it adds a worker whenever work arrives and
// none is idle (work is declared long-running, so a slow item does not hold up the others), up to
// a fixed number of workers; beyond that, work waits for a free worker. Workers live until the
// library unloads (or the process ends), when they are joined: work not started by then is
// destroyed without being called, and work that runs is waited for.
class ThreadPoolCleanupGroup {
public:
    ThreadPoolCleanupGroup() = default;
    // Releases the members as CloseMembers(true) does.
    ~ThreadPoolCleanupGroup();
    ThreadPoolCleanupGroup(const ThreadPoolCleanupGroup&) = delete;
    ThreadPoolCleanupGroup& operator=(const ThreadPoolCleanupGroup&) = delete;

    // [any-thread] Queues the work as a member of this group. A worker calls it and then destroys
    // it; an exception leaving it is dropped, since none may end a worker. False when the pool has
    // no worker and cannot make one; the work is then destroyed without being called.
    bool Submit(std::function<void()> work);

    // [any-thread] Waits until no member runs any more. With cancelPending, members that have not
    // started are destroyed without being called; without it they all run first. The group takes
    // new members afterwards.
    void CloseMembers(bool cancelPending);

    // [any-thread] Members submitted and not yet released (waiting or running).
    uint32_t GetOutstanding() const;

private:
    friend class DefaultThreadPool;
    // Guarded by the pool's lock.
    uint32_t outstanding_ = 0;
};

// [any-thread] The default pool's workers (idle or busy).
std::size_t CountThreadPoolWorkers();

}  // namespace Win
