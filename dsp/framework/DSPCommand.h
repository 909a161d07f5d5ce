#pragma once

namespace DSP {

// A unit of work carried from the UI side to an element: its locked step runs under the host's
// processing lock between two blocks, its optional second step back on the draining thread.
class DSPCommand {
public:
    virtual ~DSPCommand() = default;

    // [processing-thread or ui-thread, under the processing lock] True keeps the command pending.
    virtual bool ExecuteLocked() = 0;
    // [ui-thread] True keeps the command pending (its locked step then runs again).
    virtual bool Execute() { return false; }

    bool IsPending() const { return pending_; }
    virtual void Cancel() { cancelled_ = true; }

    bool IsCancelled() const { return cancelled_; }
    void SetPending(bool pending) { pending_ = pending; }

private:
    bool pending_ = true;
    bool cancelled_ = false;
};

// Whoever can take commands for an element.
class DSPCommandMailbox {
public:
    virtual ~DSPCommandMailbox() = default;
    // [ui-thread] Takes ownership of a heap-allocated command.
    virtual void PostCommand(DSPCommand* command) = 0;
};

}  // namespace DSP
