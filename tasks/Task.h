#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "tasks/SharedPtrNonNull.h"
#include "QxBase/Util/String.h"

namespace Tasks {

class TaskSignalBlock;
class WaitCondition;

// A task's state as the task system reads it. Values 4 and 5 mean nothing special here.
enum class State : uint32_t {
    New = 0,        // accepted by the scheduler; may be started
    Waiting = 1,    // may be started, but not accepted as a new submission
    Held = 2,       // never started while held
    Running = 3,    // counts against the running limit
    Suspended = 6,  // resumed by an update when the limit allows
    Finished = 7,   // satisfies dependants; an update forgets the task
};

class Task;
using TaskSet = std::set<shared_ptr_nonnull<Task>>;

// A background job run by a TaskMaster. The master calls every operation on its owner's thread
// except Run, which goes to a pool thread (or runs inside the master's update when RunsInline), so
// what a task answers while it runs must be safe to read from the owner's thread. A task reports
// by emitting the signals of its current signal block from one thread at a time, during Run.
class Task {
public:
    virtual ~Task() = default;

    // The key of the master's tables; unique among the tasks handed to one master.
    virtual uint32_t GetId() const = 0;
    virtual State GetState() const = 0;
    // Higher runs earlier.
    virtual float GetPriority() const = 0;
    virtual String GetName() const = 0;
    // The tasks that must be Finished before this one may start.
    virtual TaskSet GetDependencies() const = 0;
    // True: the master runs it on the thread that starts it, inside the update.
    virtual bool RunsInline() const = 0;
    // Called when one of its dependencies was cancelled.
    virtual void Cancel() = 0;
    virtual bool IsCancelled() const = 0;
    // Whether it came in through TaskMaster::AddPriorityTask.
    virtual void SetQueuedWithPriority(bool queuedWithPriority) = 0;
    // The work.
    virtual void Run() = 0;
    // The handler's wait condition, given when the task is started.
    virtual void SetWaitCondition(std::shared_ptr<WaitCondition> waitCondition) = 0;
    // Continues a Suspended task.
    virtual void Resume() = 0;
    // Replaces the block on which the task emits.
    virtual void SetSignalBlock(std::shared_ptr<TaskSignalBlock> block) = 0;
    // Asks the task to end; it reports Finished when it has.
    virtual void Stop() = 0;
    // The block the task emits on now.
    virtual std::shared_ptr<TaskSignalBlock> GetSignalBlock() const = 0;
};

}  // namespace Tasks
