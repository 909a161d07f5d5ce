/*
 * Tasks wait in a map sorted by priority, then arrival. Each request walks it from the front and
 * checks readiness afresh, so a blocked task keeps its place while later ones overtake it.
 * Checking never queues a dependency.
 */
#include "tasks/TaskScheduler.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Tasks {

bool TaskScheduler::Add(const shared_ptr_nonnull<Task>& task)
{
    if (task->GetState() != State::New)
        return false;
    for (const auto& entry : waiting_) {
        if (entry.second == task)
            return false;
    }
    float priority = task->GetPriority();
    // NaN compares false with everything and would break the queue's order; it runs last.
    if (std::isnan(priority))
        priority = -std::numeric_limits<float>::infinity();
    // The arrival number keeps keys unique: two tasks of priority 1 become {1, 0} and {1, 1}, and
    // both stay.
    waiting_.emplace(Key{priority, arrivals_++}, task);
    return true;
}

std::optional<shared_ptr_nonnull<Task>> TaskScheduler::TakeNext()
{
    std::optional<shared_ptr_nonnull<Task>> next;
    std::vector<std::map<Key, shared_ptr_nonnull<Task>>::iterator> cancelled;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (it->second->IsCancelled()) {
            // Erasing here would invalidate the iterator that the loop still has to advance.
            cancelled.push_back(it);
            continue;
        }
        if (IsReady(*it->second)) {
            next = it->second;
            waiting_.erase(it);
            break;
        }
    }
    for (const auto& it : cancelled)
        waiting_.erase(it);
    return next;
}

bool TaskScheduler::IsReady(Task& task)
{
    if (task.IsCancelled())
        return false;
    const State state = task.GetState();
    if (state != State::New && state != State::Waiting)
        return false;
    for (const auto& dependency : task.GetDependencies()) {
        if (dependency->IsCancelled()) {
            // Reached only when every dependency listed earlier is Finished; an unfinished one
            // there postpones the cancellation.
            task.Cancel();
            return false;
        }
        if (dependency->GetState() != State::Finished)
            return false;
    }
    return true;
}

}  // namespace Tasks
