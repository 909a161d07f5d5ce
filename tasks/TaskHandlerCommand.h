#pragma once

#include <cstdint>

#include "QxBase/Atomic/Command.h"
#include "tasks/Task.h"

namespace Tasks {

class TaskMaster;

// A task's notification on its way to the master's thread. Pushed at the High end of the
// handler's pipe on the task's thread; does its work when the master drains the pipe, once.
class TaskHandlerCommand : public Atomic::Command {
public:
    TaskHandlerCommand(TaskMaster* master, uint32_t taskId) : master_(master), taskId_(taskId) {}

    TaskMaster* GetMaster() const { return master_; }
    uint32_t GetTaskId() const { return taskId_; }

protected:
    TaskMaster* master_;
    uint32_t taskId_;
};

// signalA, signalB or signalC (which = 0, 1, 2), re-emitted on the task's recorded block.
class TaskSignalForwardCommand final : public TaskHandlerCommand {
public:
    TaskSignalForwardCommand(TaskMaster* master, uint32_t taskId, uint32_t which)
        : TaskHandlerCommand(master, taskId), which_(which)
    {
    }
    // [any-thread, the task master's]
    bool ExecuteLow() override;

private:
    uint32_t which_;
};

class StateChangeForwardCommand final : public TaskHandlerCommand {
public:
    StateChangeForwardCommand(TaskMaster* master, uint32_t taskId, State oldState, State newState)
        : TaskHandlerCommand(master, taskId), oldState_(oldState), newState_(newState)
    {
    }
    // [any-thread, the task master's]
    bool ExecuteLow() override;

private:
    State oldState_;
    State newState_;
};

class ProgressUpdateForwardCommand final : public TaskHandlerCommand {
public:
    ProgressUpdateForwardCommand(TaskMaster* master, uint32_t taskId, float progress)
        : TaskHandlerCommand(master, taskId), progress_(progress)
    {
    }
    // [any-thread, the task master's]
    bool ExecuteLow() override;

private:
    float progress_;
};

}  // namespace Tasks
