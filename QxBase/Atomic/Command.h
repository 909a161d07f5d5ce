#pragma once

namespace Atomic {

class CommandPipe;

// A unit of work carried between the two sides of a CommandPipe. It runs its Low-side work on the
// Low side; while that asks to go on (returns true) it travels to the High side, runs its
// High-side work there and comes back. Every command ends its life on the Low side, which destroys
// it; a command whose active flag is cleared is not executed again, it only travels back.
class Command {
public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // [any-thread, the Low side's] Just before the Low end queues it toward the High side.
    virtual void OnPushLow() {}
    // [any-thread, the High side's] The work on the High side; true sends it on to the Low side's work again.
    virtual bool ExecuteHigh() { return false; }
    // [any-thread, the High side's] Just before the High end queues it toward the Low side.
    virtual void OnPushHigh() {}
    // [any-thread, the Low side's] The work on the Low side; true sends it on to the High side.
    virtual bool ExecuteLow() { return false; }
    virtual ~Command() = default;

    // The owner tag of the pipe it was last pushed into.
    const void* GetSender() const { return sender_; }
    bool IsActive() const { return active_; }
    // Stops any further execution; the command still travels back to be destroyed.
    void Deactivate() { active_ = false; }

private:
    friend class CommandPipe;

    const void* sender_ = nullptr;
    bool active_ = true;
    // Link in the Low side's own list of commands that a takeover has processed; see CommandPipe.
    Command* nextReturned_ = nullptr;
};

}  // namespace Atomic
