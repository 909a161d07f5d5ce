#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <readerwriterqueue/readerwriterqueue.h>

#include "QxBase/OperationChain/Executor.h"

namespace OperationChain {

// A single-producer single-consumer road between two threads: the thread holding the source
// channel posts, the thread holding the destination channel drains. All memory is taken when it is
// made, so posting and draining never allocate.
class LockFreeQueueExecutor final : public Executor, public WorkConsumer {
public:
    // [any-thread] Room for at least capacity pending items; throws std::bad_alloc when the memory
    // cannot be had.
    explicit LockFreeQueueExecutor(std::size_t capacity);

    // [any-thread, the source channel's] Queues the item; false when the queue is full, the item then stays with the
    // caller.
    bool Execute(WorkItem&& item) override;

    // [any-thread, the destination channel's] Runs queued items in posting order until the queue is empty, including
    // items posted while it runs. An item that throws is reported (see WorkErrorHandler.h) and
    // the drain goes on.
    void ConsumeWork() override;
    bool HasWork() const override;

    // Items still waiting are destroyed unrun with the queue.

private:
    moodycamel::ReaderWriterQueue<WorkItem, 512> queue_;
    // Items pushed less items popped; for a look at whether a drain has anything to do that is
    // cheaper than walking the queue's blocks. Briefly negative when a pop overtakes the count of
    // its push.
    std::atomic<int64_t> queued_{0};
};

}  // namespace OperationChain
