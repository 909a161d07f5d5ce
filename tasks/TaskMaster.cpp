#include "tasks/TaskMaster.h"

#include <vector>

namespace Tasks {

using ScopedLock = Atomic::CriticalSection::ScopedLock;

TaskMaster::TaskMaster()
    : lock_(std::make_unique<Atomic::CriticalSection>("TaskMaster CritSec")),
      scheduler_(std::make_shared<TaskScheduler>())
{
}

TaskMaster::~TaskMaster() = default;

std::optional<uint32_t> TaskMaster::GetMaxRunningTasks() const
{
    const ScopedLock lock(*lock_);
    return limit_;
}

void TaskMaster::SetMaxRunningTasks(std::optional<uint32_t> limit)
{
    const ScopedLock lock(*lock_);
    limit_ = limit;
}

void TaskMaster::AddTask(const shared_ptr_nonnull<Task>& task)
{
    Add(task, false);
}

void TaskMaster::AddPriorityTask(const shared_ptr_nonnull<Task>& task)
{
    Add(task, true);
}

void TaskMaster::Add(const shared_ptr_nonnull<Task>& task, bool withPriority)
{
    const ScopedLock lock(*lock_);
    if (!tasks_.insert(task).second)
        return;
    scheduler_->Add(task);
    task->SetQueuedWithPriority(withPriority);
    std::shared_ptr<TaskSignalBlock> block = task->GetSignalBlock();
    // Observers need a block to connect to even when the task brought none.
    if (!block)
        block = std::make_shared<TaskSignalBlock>();
    // Recorded before the announcement, so that observers may connect by id in its slots.
    records_[task->GetId()] = Record{task->GetState(), false, std::move(block)};
    taskAdded.Emit(task);
}

const TaskSet& TaskMaster::GetTasks() const
{
    return tasks_;
}

TaskSignalBlock& TaskMaster::BlockFor(uint32_t taskId)
{
    const auto record = records_.find(taskId);
    return record != records_.end() ? *record->second.block : defaultBlock_;
}

Signal<>& TaskMaster::GetSignalA(uint32_t taskId)
{
    const ScopedLock lock(*lock_);
    return BlockFor(taskId).signalA;
}

Signal<>& TaskMaster::GetSignalB(uint32_t taskId)
{
    const ScopedLock lock(*lock_);
    return BlockFor(taskId).signalB;
}

Signal<>& TaskMaster::GetSignalC(uint32_t taskId)
{
    const ScopedLock lock(*lock_);
    return BlockFor(taskId).signalC;
}

Signal<State, State>& TaskMaster::GetStateChangedSignal(uint32_t taskId)
{
    const ScopedLock lock(*lock_);
    return BlockFor(taskId).stateChanged;
}

Signal<float>& TaskMaster::GetProgressSignal(uint32_t taskId)
{
    const ScopedLock lock(*lock_);
    return BlockFor(taskId).progressChanged;
}

uint32_t TaskMaster::GetRunningCount() const
{
    const ScopedLock lock(*lock_);
    return runningCount_;
}

void TaskMaster::OnStateChanged(uint32_t taskId, State oldState, State newState)
{
    const ScopedLock lock(*lock_);
    const auto record = records_.find(taskId);
    if (record == records_.end())
        return;
    record->second.state = newState;
    // Held by a copy: a slot may make the master forget the task.
    const std::shared_ptr<TaskSignalBlock> block = record->second.block;
    block->stateChanged.Emit(oldState, newState);
}

void TaskMaster::OnProgress(uint32_t taskId, float progress)
{
    const ScopedLock lock(*lock_);
    const auto record = records_.find(taskId);
    if (record == records_.end() || record->second.progressReported)
        return;
    record->second.progressReported = true;
    const std::shared_ptr<TaskSignalBlock> block = record->second.block;
    block->progressChanged.Emit(progress);
}

void TaskMaster::OnTaskSignal(uint32_t taskId, uint32_t which)
{
    const ScopedLock lock(*lock_);
    const auto record = records_.find(taskId);
    if (record == records_.end())
        return;
    const std::shared_ptr<TaskSignalBlock> block = record->second.block;
    switch (which) {
    case 0:
        block->signalA.Emit();
        break;
    case 1:
        block->signalB.Emit();
        break;
    case 2:
        block->signalC.Emit();
        break;
    default:
        break;
    }
}

void TaskMaster::Update()
{
    const ScopedLock lock(*lock_);
    for (auto& entry : records_)
        entry.second.progressReported = false;

    // Slots run during the drains and may add tasks or even stop everything; work on a copy.
    std::vector<std::pair<std::shared_ptr<TaskHandler>, Atomic::CommandPipeLow*>> handlers(handlers_.begin(),
                                                                                           handlers_.end());
    for (const auto& [handler, pipe] : handlers)
        pipe->Drain();
    handlers.clear();

    runningCount_ = 0;
    std::vector<std::shared_ptr<TaskHandler>> toResume;
    std::vector<std::shared_ptr<TaskHandler>> toRemove;
    for (const auto& [handler, pipe] : handlers_) {
        const auto record = records_.find(handler->GetTask()->GetId());
        if (record == records_.end())
            continue;
        switch (record->second.state) {
        case State::Running:
            ++runningCount_;
            break;
        case State::Suspended:
            toResume.push_back(handler);
            break;
        case State::Finished:
            toRemove.push_back(handler);
            break;
        default:
            break;
        }
    }

    for (const auto& handler : toRemove) {
        records_.erase(handler->GetTask()->GetId());
        tasks_.erase(handler->GetTask());
        handlers_.erase(handler);
    }
    toRemove.clear();

    for (const auto& handler : toResume) {
        if (!BelowLimit())
            break;
        handler->GetTask()->Resume();
        ++runningCount_;
    }

    StartTasks();
}

void TaskMaster::StartTasks()
{
    while (BelowLimit()) {
        const std::optional<shared_ptr_nonnull<Task>> next = scheduler_->TakeNext();
        if (!next)
            break;
        const shared_ptr_nonnull<Task> task = *next;
        task->SetSignalBlock(std::make_shared<TaskSignalBlock>());
        auto handler = std::make_shared<TaskHandler>(String("TaskHandler for %1").Arg(task->GetName()), task, this);
        handlers_.emplace(handler, &handler->GetPipeLow());
        ++runningCount_;

        if (task->RunsInline()) {
            RunTask(*task);
            continue;
        }
        if (!queue_)
            queue_ = std::make_shared<Util::TaskQueue>(true);
        // The job keeps the handler, and with it the pipe the task pushes into, until Run returns.
        queue_->Submit([handler] { RunTask(*handler->GetTask()); });
    }
}

void TaskMaster::RunTask(Task& task)
{
    // Tasks run with COM initialised multithreaded around their work; there is no COM here.
    task.Run();
}

void TaskMaster::StopAll()
{
    const ScopedLock lock(*lock_);
    const TaskSet known = tasks_;  // Stop may call back into the master
    for (const auto& task : known)
        task->Stop();
    // Stopped and forgotten: a task still waiting must not be started by the updates below.
    scheduler_->Clear();

    if (queue_) {
        queue_->WaitForSubmitted();
        queue_.reset();
    }

    // Every pooled job has returned, so one update delivers all that is left to deliver. Another
    // one is only worth it while the count still falls: a task that left Run still reporting
    // Running would otherwise keep this loop going for ever.
    while (runningCount_ != 0) {
        const uint32_t before = runningCount_;
        Update();
        if (runningCount_ != 0 && runningCount_ >= before)
            break;
    }

    handlers_.clear();
    records_.clear();
    tasks_.clear();
    tasksCleared.Emit();
}

}  // namespace Tasks
