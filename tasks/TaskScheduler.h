#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "tasks/Task.h"

namespace Tasks {

// The waiting room of a TaskMaster: orders waiting tasks by priority (higher first), then by
// arrival, and hands out the first one that may start. Not locked: the master calls it under its
// own lock.
class TaskScheduler {
public:
    TaskScheduler() = default;
    virtual ~TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Queues a New task that is not waiting yet; refuses (false) anything else.
    bool Add(const shared_ptr_nonnull<Task>& task);
    // Removes and returns the first ready task in order; drops cancelled tasks met on the way.
    std::optional<shared_ptr_nonnull<Task>> TakeNext();
    // Forgets every waiting task.
    void Clear() { waiting_.clear(); }
    std::size_t GetWaitingCount() const { return waiting_.size(); }

    // Not cancelled, New or Waiting, and every dependency Finished. A cancelled dependency cancels
    // the task (and it is dropped at the next walk that meets it).
    static bool IsReady(Task& task);

private:
    struct Key {
        float priority;
        uint32_t arrival;
        bool operator<(const Key& other) const
        {
            if (priority != other.priority)
                return priority > other.priority;
            return arrival < other.arrival;
        }
    };

    uint32_t arrivals_ = 0;
    std::map<Key, shared_ptr_nonnull<Task>> waiting_;
};

}  // namespace Tasks
