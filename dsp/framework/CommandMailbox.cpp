#include "dsp/framework/CommandMailbox.h"

#include <utility>

namespace DSP {

CommandMailbox::~CommandMailbox()
{
    DSPCommand* command = nullptr;
    while (lockedQueue_.Pop(command))
        Dispose(command);
    while (completionQueue_.Pop(command))
        Dispose(command);
    if (carried_ != nullptr)
        Dispose(std::exchange(carried_, nullptr));
    while (DSPCommand* const waiting = waiting_.TakeFront())
        Dispose(waiting);
}

void CommandMailbox::Dispose(DSPCommand* command)
{
    host_->UntrackCommand(owner_, command);
    delete command;
}

bool CommandMailbox::PushLocked(DSPCommand* command)
{
    if (!lockedQueue_.Push(command))
        return false;
    // Released after the push: a flush that sees the flag sees the command.
    lockedQueued_.store(true, std::memory_order_release);
    return true;
}

bool CommandMailbox::MoveWaitingIntoQueue()
{
    while (waiting_.head != nullptr) {
        if (!PushLocked(waiting_.head))
            return false;
        waiting_.TakeFront();
    }
    return true;
}

void CommandMailbox::Requeue(DSPCommand* command)
{
    // Behind any that already wait, so that their order holds.
    if (MoveWaitingIntoQueue() && PushLocked(command))
        return;
    waiting_.Append(command);
}

void CommandMailbox::Complete(DSPCommand* command)
{
    if (command->IsPending())
        command->SetPending(command->Execute());
    if (command->IsPending())
        Requeue(command);
    else
        Dispose(command);
}

bool CommandMailbox::Enqueue(bool queueOpen, DSPCommand* command)
{
    if (queueOpen && PushLocked(command))
        return true;
    // The locked queue cannot grow: the change is refused as a whole, and the caller is told.
    Dispose(command);
    return false;
}

bool CommandMailbox::FlushQueued()
{
    // Cleared before the queue is read, so that a push meanwhile leaves it set for the next flush.
    lockedQueued_.exchange(false, std::memory_order_acq_rel);
    if (!RunLockedSteps()) {
        // Something stays queued: the next flush must look again.
        lockedQueued_.store(true, std::memory_order_relaxed);
        return false;
    }
    return true;
}

bool CommandMailbox::RunLockedSteps()
{
    if (carried_ != nullptr) {
        if (!completionQueue_.TryPush(carried_))
            return false;
        carried_ = nullptr;
    }
    DSPCommand* command = nullptr;
    // A command leaves the locked queue only while the completion queue has room, so that
    // nothing is lost or allocated here; whatever stays runs at the next flush, after a drain
    // made room. (The size seen from this side can only overstate what the completion queue
    // holds.)
    while (completionQueue_.GetSize() < kCompletionSlots) {
        if (!lockedQueue_.Pop(command))
            return true;
        if (command->IsPending())
            command->SetPending(command->ExecuteLocked());
        if (!completionQueue_.TryPush(command)) {
            carried_ = command;
            return false;
        }
    }
    return false;
}

// The completion step of a drain: a cancelled command is done; a pending one runs Execute, which
// answers whether it must circulate once more.
bool CommandMailbox::RunCompletion(DSPCommand* command)
{
    if (command->IsCancelled())
        command->SetPending(false);
    if (command->IsPending())
        command->SetPending(command->Execute());
    return command->IsPending();
}

void CommandMailbox::RunLockedQueue()
{
    // What must circulate once more is set aside until the locked queue is through.
    CommandLine aside;
    for (;;) {
        DSPCommand* command = nullptr;
        {
            Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock(),
                                                     Atomic::CriticalSection::ScopedLock::Try);
            if (!lock.IsEntered())
                break;
            // One whose locked step already ran only waits for its completion.
            if (carried_ != nullptr) {
                command = std::exchange(carried_, nullptr);
            } else {
                if (!lockedQueue_.Pop(command))
                    break;
                if (command->IsPending())
                    command->SetPending(command->ExecuteLocked());
            }
        }
        if (RunCompletion(command))
            aside.Append(command);
        else
            Dispose(command);
    }
    while (DSPCommand* const pending = aside.TakeFront())
        Requeue(pending);
}

void CommandMailbox::Drain()
{
    DSPCommand* command = nullptr;
    while (completionQueue_.Pop(command)) {
        if (RunCompletion(command))
            Requeue(command);
        else
            Dispose(command);
    }
    if (!host_->IsBusy())
        RunLockedQueue();
}

}  // namespace DSP
