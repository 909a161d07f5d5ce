#pragma once

namespace DSP {

class ElementImpl;

// A unit of work carried from the UI side to an element: its locked step runs under the host's
// processing lock between two blocks, its optional second step back on the draining thread.
// Commands are created and deleted on the UI thread.
class DSPCommand {
public:
    virtual ~DSPCommand() = default;

    // [any-thread, under the processing lock] True keeps the command pending.
    virtual bool ExecuteLocked() = 0;
    // [ui-thread, outside the processing lock] Runs only after a locked step that answered true.
    // True keeps the command pending: its locked step then runs again at the next flush.
    virtual bool Execute() { return false; }

    bool IsPending() const { return pending_; }
    // [ui-thread] A cancelled command is done at its next drain step.
    virtual void Cancel() { cancelled_ = true; }

    bool IsCancelled() const { return cancelled_; }
    void SetPending(bool pending) { pending_ = pending; }

private:
    friend class CommandMailbox;

    bool pending_ = true;
    bool cancelled_ = false;
    // Link of the mailbox's UI-side waiting line (commands already in circulation that the locked
    // queue could not take back); a link inside the command, so that keeping one never allocates.
    DSPCommand* nextWaiting_ = nullptr;
};

// Whoever can take commands for an element.
class DSPCommandMailbox {
public:
    virtual ~DSPCommandMailbox() = default;
    // [ui-thread] Takes ownership of a heap-allocated command. False when the command could not
    // be queued (no memory for the queue to grow): it was then deleted without running, and the
    // change it carried is not applied.
    virtual bool PostCommand(DSPCommand* command) = 0;
};

}  // namespace DSP
