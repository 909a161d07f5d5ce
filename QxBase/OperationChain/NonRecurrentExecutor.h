#pragma once

#include <atomic>
#include <cstddef>

#include "QxBase/OperationChain/LockFreeQueueExecutor.h"

namespace OperationChain {

// A channel's road to itself for work that must wait for the next drain: work posted while a drain
// runs lands in the other queue, so a drain never re-enters its own work and stays bounded.
// Posting and draining both happen on the thread holding the channel.
class NonRecurrentExecutor final : public Executor, public WorkConsumer {
public:
    explicit NonRecurrentExecutor(std::size_t capacity);

    // [any-thread, its own channel's] False when the selected queue is full; the item then stays with the caller.
    bool Execute(WorkItem&& item) override;

    // [any-thread, its own channel's] Flips the queues, then drains the one that was filling.
    void ConsumeWork() override;
    // Either queue: an empty drain only flips which queue fills, and the next drain empties the one
    // that filled whichever it is.
    bool HasWork() const override;

private:
    std::atomic<bool> open_{false};
    LockFreeQueueExecutor queueA_;  // fills while open_ is true
    LockFreeQueueExecutor queueB_;  // fills while open_ is false
};

}  // namespace OperationChain
