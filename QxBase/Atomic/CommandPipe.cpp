#include "QxBase/Atomic/CommandPipe.h"

namespace Atomic {
namespace {

// Room for 4 x 511 commands in five blocks of 512 before the first growth.
constexpr std::size_t kInitialCapacity = 4 * 511;

}  // namespace

CommandPipe::CommandPipe(const String& name, const void* ownerTag, CriticalSection& lock, const Util::TickCount& clock)
    : name_(name), ownerTag_(ownerTag), towardHigh_(kInitialCapacity), towardLow_(kInitialCapacity), lock_(lock),
      clock_(clock)
{
}

CommandPipe::~CommandPipe()
{
    Command* command = nullptr;
    while (towardHigh_.try_dequeue(command))
        delete command;
    while (towardLow_.try_dequeue(command))
        delete command;
    while (returnedHead_ != nullptr) {
        command = returnedHead_;
        returnedHead_ = command->nextReturned_;
        delete command;
    }
}

void CommandPipe::Push(std::unique_ptr<Command> command)
{
    if (!command)
        return;
    command->sender_ = ownerTag_;
    command->OnPushHigh();
    QueueTowardLow(command.release());
}

void CommandPipe::PushFromLow(std::unique_ptr<Command> command)
{
    if (!command)
        return;
    command->sender_ = ownerTag_;
    command->OnPushLow();
    QueueTowardHigh(command.release());
}

void CommandPipe::SetHighWaitCondition(Tasks::WaitCondition* condition)
{
    highWaitCondition_.store(condition);
}

void CommandPipe::SetLowWaitCondition(Tasks::WaitCondition* condition)
{
    lowWaitCondition_.store(condition);
}

void CommandPipe::Pause()
{
    claim_.store(kPausedBit | clock_.Now());
    // Waits for a takeover that a drain may be running, so the queue never has two consumers.
    const CriticalSection::ScopedLock lock(lock_);
    ProcessHighSide(false);
}

void CommandPipe::Resume()
{
    const CriticalSection::ScopedLock lock(lock_);
    claim_.fetch_and(~kPausedBit);
    ProcessHighSide(false);
}

void CommandPipe::Drain()
{
    ProcessLowSide();

    uint64_t claim = claim_.load();
    if ((claim & kPausedBit) != 0) {
        const auto pauseStart = static_cast<uint32_t>(claim);
        // An unsigned difference, so a claim made just before the tick count wraps lapses on time.
        if (Util::TickCount::Elapsed(pauseStart, clock_.Now()) >= kPauseTimeoutMs)
            claim_.compare_exchange_strong(claim, claim & ~kPausedBit);  // a fresh claim stays
        if ((claim_.load() & kPausedBit) != 0)
            return;
    }

    const CriticalSection::ScopedLock lock(lock_, CriticalSection::ScopedLock::Try);
    if (!lock.IsEntered())
        return;
    ProcessHighSide(true);
}

void CommandPipe::ProcessLowSide()
{
    // Detached first: the commands' work may drain again, or a later takeover may add to the list.
    Command* returned = returnedHead_;
    returnedHead_ = returnedTail_ = nullptr;
    while (returned != nullptr) {
        Command* const command = returned;
        returned = command->nextReturned_;
        command->nextReturned_ = nullptr;
        HandleOnLowSide(command);
    }
    Command* command = nullptr;
    while (towardLow_.try_dequeue(command))
        HandleOnLowSide(command);
}

void CommandPipe::HandleOnLowSide(Command* command)
{
    if (command->active_ && !command->ExecuteLow())
        command->active_ = false;
    if (command->active_)
        QueueTowardHigh(command);
    else
        delete command;
}

void CommandPipe::ProcessHighSide(bool takeover)
{
    Command* command = nullptr;
    while (towardHigh_.try_dequeue(command)) {
        if (command->active_ && !command->ExecuteHigh())
            command->active_ = false;
        if (!takeover) {
            QueueTowardLow(command);
            continue;
        }
        if (returnedTail_ != nullptr)
            returnedTail_->nextReturned_ = command;
        else
            returnedHead_ = command;
        returnedTail_ = command;
    }
}

void CommandPipe::QueueTowardHigh(Command* command)
{
    // enqueue fails only when a new block cannot be allocated; the command cannot go anywhere.
    if (!towardHigh_.enqueue(command)) {
        delete command;
        return;
    }
    Wake(highWaitCondition_);
}

void CommandPipe::QueueTowardLow(Command* command)
{
    if (!towardLow_.enqueue(command)) {
        delete command;
        return;
    }
    Wake(lowWaitCondition_);
}

void CommandPipe::Wake(const std::atomic<Tasks::WaitCondition*>& condition)
{
    if (Tasks::WaitCondition* const waitCondition = condition.load())
        waitCondition->Wake();
}

}  // namespace Atomic
