#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "QxBase/Atomic/CommandPipe.h"
#include "QxBase/Util/CriticalSection.h"
#include "tasks/Task.h"
#include "tasks/TaskHandler.h"
#include "tasks/TaskQueue.h"
#include "tasks/TaskScheduler.h"
#include "tasks/TaskSignalBlock.h"
#include "controller/Signal.h"

namespace Tasks {

// Keeps the tasks handed to it, starts waiting ones in priority order as far as its limit allows
// (on the thread pool, or inside the update for tasks that run inline), and brings what running
// tasks emit to its owner's thread: Update drains every running task's pipe and re-emits each
// notification there, on the block that observers connected to by task id.
//
// One lock ("TaskMaster CritSec") guards everything; every public operation takes it, and Update
// and StopAll hold it throughout, also while observers' slots run (the lock is recursive, so
// slots may call the master). Update and StopAll belong to the owner's thread.
class TaskMaster {
public:
    TaskMaster();
    // Does not stop tasks: the owner calls StopAll first.
    virtual ~TaskMaster();
    TaskMaster(const TaskMaster&) = delete;
    TaskMaster& operator=(const TaskMaster&) = delete;

    // [any-thread] The most tasks counted as running at once; absent (the default) for no limit.
    // A new limit takes effect at the next update.
    virtual std::optional<uint32_t> GetMaxRunningTasks() const;
    virtual void SetMaxRunningTasks(std::optional<uint32_t> limit);

    // [any-thread] Queues a New task that the master does not know yet; it starts at an update.
    // Emits taskAdded. A task that is not New stays known but is never started.
    virtual void AddTask(const shared_ptr_nonnull<Task>& task);
    // [any-thread] The same, telling the task that it came in with priority.
    virtual void AddPriorityTask(const shared_ptr_nonnull<Task>& task);

    // [any-thread, its owner's] The tasks known from their submission until an update sees them Finished.
    virtual const TaskSet& GetTasks() const;

    // [any-thread] The signals observers connect to, by task id, once the task was added; valid
    // while the master knows the task. An unknown id gives the master's default block, on which
    // nothing is ever emitted.
    virtual Signal<>& GetSignalA(uint32_t taskId);
    virtual Signal<>& GetSignalB(uint32_t taskId);
    virtual Signal<>& GetSignalC(uint32_t taskId);
    virtual Signal<State, State>& GetStateChangedSignal(uint32_t taskId);
    virtual Signal<float>& GetProgressSignal(uint32_t taskId);

    // [any-thread, its owner's] Delivers what tasks emitted since the last update (at most one progress value
    // per task: the first), counts the running tasks, forgets finished ones, resumes suspended
    // ones and starts waiting ones, as far as the limit allows.
    virtual void Update();

    // [any-thread, its owner's] Stops every task, waits for the pooled ones to end, delivers what they
    // reported, forgets everything (waiting tasks too: none of them starts afterwards) and emits
    // tasksCleared.
    virtual void StopAll();

    // [any-thread, its owner's] The number of tasks counted as running at the last update.
    uint32_t GetRunningCount() const;

    // [any-thread, the task master's] The work of the forwarded commands, run while Update drains the pipes.
    void OnStateChanged(uint32_t taskId, State oldState, State newState);
    void OnProgress(uint32_t taskId, float progress);
    void OnTaskSignal(uint32_t taskId, uint32_t which);

    Signal<shared_ptr_nonnull<Task>> taskAdded;
    Signal<> tasksCleared;

private:
    struct Record {
        State state;
        bool progressReported;
        // The block observers connect to; the task emits on another one while it runs.
        std::shared_ptr<TaskSignalBlock> block;
    };

    void Add(const shared_ptr_nonnull<Task>& task, bool withPriority);
    void StartTasks();
    bool BelowLimit() const { return !limit_ || runningCount_ < *limit_; }
    TaskSignalBlock& BlockFor(uint32_t taskId);
    static void RunTask(Task& task);

    uint32_t runningCount_ = 0;
    std::optional<uint32_t> limit_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
    std::shared_ptr<TaskScheduler> scheduler_;
    TaskSet tasks_;
    std::shared_ptr<Util::TaskQueue> queue_;
    std::map<uint32_t, Record> records_;
    TaskSignalBlock defaultBlock_;
    std::map<std::shared_ptr<TaskHandler>, Atomic::CommandPipeLow*> handlers_;
};

}  // namespace Tasks
