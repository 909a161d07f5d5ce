#include "QxBase/OperationChain/LockFreeQueueExecutor.h"

#include "QxBase/OperationChain/WorkErrorHandler.h"

namespace OperationChain {

LockFreeQueueExecutor::LockFreeQueueExecutor(std::size_t capacity) : queue_(capacity)
{
}

bool LockFreeQueueExecutor::Execute(WorkItem&& item)
{
    // try_enqueue moves from the item only when it found room.
    if (!queue_.try_enqueue(std::move(item)))
        return false;
    queued_.fetch_add(1, std::memory_order_release);
    return true;
}

bool LockFreeQueueExecutor::HasWork() const
{
    // Counted after the push and before the pop is undone: a count that lags behind an item in
    // the queue is an item posted while the drain looks, and a drain that finds nothing more to
    // take does no harm.
    return queued_.load(std::memory_order_acquire) != 0;
}

void LockFreeQueueExecutor::ConsumeWork()
{
    WorkItem item;
    while (queue_.try_dequeue(item)) {
        queued_.fetch_sub(1, std::memory_order_relaxed);
        detail::InvokeReportingErrors(item);
        item.Reset();
    }
}

}  // namespace OperationChain
