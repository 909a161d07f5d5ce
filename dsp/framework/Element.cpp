#include "dsp/framework/Element.h"

#include <mutex>
#include <vector>

namespace DSP {

Element::Element(ElementHost* host) : host_(host) {}

Element::~Element()
{
    DSPCommand* command = nullptr;
    while (lockedQueue_.try_dequeue(command))
        Dispose(command);
    while (completionQueue_.try_dequeue(command))
        Dispose(command);
}

void Element::Dispose(DSPCommand* command)
{
    host_->UntrackCommand(this, command);
    delete command;
}

void Element::PostCommand(DSPCommand* command)
{
    if (command == nullptr)
        return;
    host_->TrackCommand(this, command);
    if (host_->IsBusy()) {
        lockedQueue_.enqueue(command);
        return;
    }
    std::unique_lock<ProcessingLock> lock(host_->GetProcessingLock(), std::try_to_lock);
    if (!lock.owns_lock()) {
        lockedQueue_.enqueue(command);
        return;
    }
    // Earlier commands first, so that the order of posting is kept.
    FlushCommands();
    command->SetPending(command->ExecuteLocked());
    if (command->IsPending())
        command->SetPending(command->Execute());
    if (command->IsPending())
        lockedQueue_.enqueue(command);
    else
        Dispose(command);
}

void Element::FlushCommands()
{
    DSPCommand* command = nullptr;
    // A command leaves queue A only when queue B has room for it, so that nothing is lost or
    // allocated here; whatever stays waits for the next flush, after a drain made room.
    while (completionQueue_.size_approx() < completionQueue_.max_capacity() && lockedQueue_.try_dequeue(command)) {
        if (command->IsPending())
            command->SetPending(command->ExecuteLocked());
        completionQueue_.try_enqueue(command);
    }
}

void Element::DrainCommands()
{
    DSPCommand* command = nullptr;
    while (completionQueue_.try_dequeue(command)) {
        if (command->IsCancelled())
            command->SetPending(false);
        if (command->IsPending())
            command->SetPending(command->Execute());
        if (command->IsPending())
            lockedQueue_.enqueue(command);
        else
            Dispose(command);
    }

    if (host_->IsBusy())
        return;
    std::unique_lock<ProcessingLock> lock(host_->GetProcessingLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return;
    std::vector<DSPCommand*> setAside;
    while (lockedQueue_.try_dequeue(command)) {
        if (command->IsPending())
            command->SetPending(command->ExecuteLocked());
        if (command->IsCancelled())
            command->SetPending(false);
        if (command->IsPending())
            command->SetPending(command->Execute());
        if (command->IsPending())
            setAside.push_back(command);
        else
            Dispose(command);
    }
    for (DSPCommand* pending : setAside)
        lockedQueue_.enqueue(pending);
}

}  // namespace DSP
