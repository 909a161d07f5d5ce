#include "QxBase/OperationChain/LockFreeQueueExecutor.h"

#include "QxBase/OperationChain/WorkErrorHandler.h"

namespace OperationChain {

LockFreeQueueExecutor::LockFreeQueueExecutor(std::size_t capacity) : queue_(capacity)
{
}

bool LockFreeQueueExecutor::Execute(WorkItem&& item)
{
    // try_enqueue moves from the item only when it found room.
    return queue_.try_enqueue(std::move(item));
}

void LockFreeQueueExecutor::ConsumeWork()
{
    WorkItem item;
    while (queue_.try_dequeue(item)) {
        detail::InvokeReportingErrors(item);
        item.Reset();
    }
}

}  // namespace OperationChain
