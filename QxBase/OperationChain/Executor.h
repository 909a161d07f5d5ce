#pragma once

#include <atomic>
#include <cstdint>

#include "QxBase/OperationChain/TypeErasedFixedSizeContainer.h"

namespace OperationChain {

// A road for work from one channel to another (or to itself). Always held by std::shared_ptr;
// operations refer to executors weakly.
class Executor {
public:
    virtual ~Executor() = default;

    // Runs the item at once or queues it for the destination channel. Returns false when the item
    // was refused (a full queue): it is then left untouched in the caller's item, to keep or retry.
    // On success the caller's item is empty. Never allocates.
    virtual bool Execute(WorkItem&& item) = 0;

    // Items that were refused by this executor and then given up by a poster that could not keep
    // them (a step of an operation chain with nowhere to wait). [any-thread]
    uint64_t DroppedCount() const noexcept { return dropped_.load(std::memory_order_relaxed); }
    // [any-thread] Called by such a poster when it lets a refused item go.
    void NoteDropped() noexcept { dropped_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> dropped_{0};
};

// The draining side of an executor with a queue.
class WorkConsumer {
public:
    virtual ~WorkConsumer() = default;
    // Runs the queued items on the calling thread, which must hold the destination channel.
    virtual void ConsumeWork() = 0;
    // [any-thread] False only when nothing is queued: a drain now would run nothing. An item being
    // posted meanwhile may or may not count, as it may or may not be seen by a drain.
    virtual bool HasWork() const { return true; }
};

}  // namespace OperationChain
