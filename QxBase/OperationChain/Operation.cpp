#include "QxBase/OperationChain/Operation.h"

#include <algorithm>

#include <boost/container/small_vector.hpp>

#include "QxBase/OperationChain/WorkErrorHandler.h"

namespace OperationChain::detail_OperationChain {
namespace {

// Inline room for the chains the system builds; only a much larger graph reaches the heap.
using WorkStack = boost::container::small_vector<OperationBase*, 10>;
using VisitedList = boost::container::small_vector<OperationBase*, 100>;

// Depth-first walk over the operations reachable from start (start itself excluded unless it is
// reached again); returns true as soon as visit does.
template <class Visit>
bool WalkReachable(OperationBase* start, Visit&& visit)
{
    WorkStack stack;
    VisitedList visited;
    auto pushChildren = [&](OperationBase* operation) {
        ChildList children;
        operation->GetChildren(children);
        for (OperationBase* child : children)
            stack.push_back(child);
    };
    pushChildren(start);
    while (!stack.empty()) {
        OperationBase* operation = stack.back();
        stack.pop_back();
        if (std::find(visited.begin(), visited.end(), operation) != visited.end())
            continue;
        visited.push_back(operation);
        if (visit(operation))
            return true;
        pushChildren(operation);
    }
    return false;
}

}  // namespace

bool HasCycleThrough(OperationBase* operation)
{
    return WalkReachable(operation, [operation](OperationBase* reached) { return reached == operation; });
}

void AbandonReachable(OperationBase* operation)
{
    operation->Abandon();
    WalkReachable(operation, [operation](OperationBase* reached) {
        if (reached != operation)
            reached->Abandon();
        return false;
    });
}

void DeliverResult(ScheduledStep&& step)
{
    const std::shared_ptr<Executor> executor = step.executor.lock();
    if (!executor)
        return;  // the map is gone: the chain ends here, its context with it
    if (executor->Execute(std::move(step.item)))
        return;

    if (step.park != nullptr) {
        if (const std::shared_ptr<Executor> waitingRoom = step.waitingRoom.lock()) {
            step.park(step.item);
            if (waitingRoom->Execute(std::move(step.item)))
                return;
        }
    }
    executor->NoteDropped();
    ReportWorkError("an operation chain step was dropped: the queue to its channel is full");
    // The step, its context and the rest of the chain are released here, on the posting thread.
}

void ReleaseResult(ScheduledStep&& step)
{
    ScheduledStep released(std::move(step));
}

}  // namespace OperationChain::detail_OperationChain
