#include "QxBase/OperationChain/NonRecurrentExecutor.h"

namespace OperationChain {

NonRecurrentExecutor::NonRecurrentExecutor(std::size_t capacity) : queueA_(capacity), queueB_(capacity)
{
}

bool NonRecurrentExecutor::Execute(WorkItem&& item)
{
    return open_.load() ? queueA_.Execute(std::move(item)) : queueB_.Execute(std::move(item));
}

bool NonRecurrentExecutor::HasWork() const
{
    return queueA_.HasWork() || queueB_.HasWork();
}

void NonRecurrentExecutor::ConsumeWork()
{
    const bool wasOpen = open_.load();
    open_.exchange(!wasOpen);
    if (wasOpen) {
        queueA_.ConsumeWork();
    } else {
        queueB_.ConsumeWork();
    }
}

}  // namespace OperationChain
