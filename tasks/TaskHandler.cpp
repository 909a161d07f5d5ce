#include "tasks/TaskHandler.h"

#include "tasks/TaskHandlerCommand.h"

namespace Tasks {
namespace {
struct LifetimeToken {};
}  // namespace

TaskHandler::TaskHandler(const String& name, const shared_ptr_nonnull<Task>& task, TaskMaster* master)
    : lifetime_(std::make_shared<LifetimeToken>()), name_(name), master_(master), task_(task),
      block_(task->GetSignalBlock()),
      pipeLock_(std::make_shared<Atomic::CriticalSection>(String("%1 Pipe CritSec").Arg(name))),
      pipe_(std::make_shared<Atomic::CommandPipe>(String("%1 Pipe").Arg(name), this, *pipeLock_)),
      waitCondition_(std::make_shared<WaitCondition>(String("%1 Wait Condition").Arg(name)))
{
    task_->SetWaitCondition(waitCondition_);
    if (!block_)
        return;  // a task without a block reports nothing

    // The id is read when a slot fires, as the task may learn its id late.
    block_->signalA.ConnectOwned(
        lifetime_, [this] { Forward(std::make_unique<TaskSignalForwardCommand>(master_, task_->GetId(), 0)); });
    block_->signalB.ConnectOwned(
        lifetime_, [this] { Forward(std::make_unique<TaskSignalForwardCommand>(master_, task_->GetId(), 1)); });
    block_->signalC.ConnectOwned(
        lifetime_, [this] { Forward(std::make_unique<TaskSignalForwardCommand>(master_, task_->GetId(), 2)); });
    block_->stateChanged.ConnectOwned(lifetime_, [this](State oldState, State newState) {
        Forward(std::make_unique<StateChangeForwardCommand>(master_, task_->GetId(), oldState, newState));
    });
    block_->progressChanged.ConnectOwned(lifetime_, [this](float progress) {
        Forward(std::make_unique<ProgressUpdateForwardCommand>(master_, task_->GetId(), progress));
    });
}

TaskHandler::~TaskHandler()
{
    lifetime_.reset();
}

void TaskHandler::Forward(std::unique_ptr<Atomic::Command> command)
{
    pipe_->Push(std::move(command));
}

}  // namespace Tasks
