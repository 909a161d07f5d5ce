#pragma once

#include <memory>

#include "QxBase/Atomic/CommandPipe.h"
#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Atomic/WaitCondition.h"
#include "tasks/Task.h"
#include "tasks/TaskSignalBlock.h"
#include "QxBase/Util/String.h"

namespace Tasks {

class TaskMaster;

// Accompanies one running task: turns every emission on the task's own signal block into a
// command pushed at the High end of its pipe, on the emitting thread; the master drains the Low
// end on its thread. Made shared with std::make_shared; the pool job that runs the task holds it.
class TaskHandler {
public:
    // [any-thread, the task master's] Names its pipe "<name> Pipe", the pipe's lock "<name> Pipe CritSec" and its
    // wait condition "<name> Wait Condition"; gives the wait condition to the task and connects to
    // the block the task emits on now.
    TaskHandler(const String& name, const shared_ptr_nonnull<Task>& task, TaskMaster* master);
    ~TaskHandler();
    TaskHandler(const TaskHandler&) = delete;
    TaskHandler& operator=(const TaskHandler&) = delete;

    const String& GetName() const { return name_; }
    const shared_ptr_nonnull<Task>& GetTask() const { return task_; }
    // The end the master drains.
    Atomic::CommandPipeLow& GetPipeLow() { return *pipe_; }
    const std::shared_ptr<WaitCondition>& GetWaitCondition() const { return waitCondition_; }

private:
    // [any-thread, the task's]
    void Forward(std::unique_ptr<Atomic::Command> command);

    // Released first, so that the slots stop before the pipe goes.
    std::shared_ptr<void> lifetime_;
    String name_;
    TaskMaster* master_;
    shared_ptr_nonnull<Task> task_;
    std::shared_ptr<TaskSignalBlock> block_;
    // Declared before the pipe, which refers to it, so that it outlives the pipe.
    std::shared_ptr<Atomic::CriticalSection> pipeLock_;
    std::shared_ptr<Atomic::CommandPipe> pipe_;
    std::shared_ptr<WaitCondition> waitCondition_;
};

}  // namespace Tasks
