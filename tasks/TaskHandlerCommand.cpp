/*
 * Each command reports to the master under its task id, then returns false so that its trip ends
 * without High-side work.
 */
#include "tasks/TaskHandlerCommand.h"

#include "tasks/TaskMaster.h"

namespace Tasks {

bool TaskSignalForwardCommand::ExecuteLow()
{
    master_->OnTaskSignal(taskId_, which_);
    return false;
}

bool StateChangeForwardCommand::ExecuteLow()
{
    master_->OnStateChanged(taskId_, oldState_, newState_);
    return false;
}

bool ProgressUpdateForwardCommand::ExecuteLow()
{
    master_->OnProgress(taskId_, progress_);
    return false;
}

}  // namespace Tasks
