#pragma once

#include <readerwriterqueue/readerwriterqueue.h>

#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ElementHost.h"

namespace DSP {

// A DSP element and its command mailbox. The UI side never writes processing state directly: it
// posts commands, whose locked steps run under the host's processing lock in posting order, at the
// latest at the start of the element's next block. Commands are allocated and deleted on the UI
// thread; the processing thread only moves pointers between two preallocated queues.
class Element : public DSPCommandMailbox {
public:
    explicit Element(ElementHost* host);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    // [ui-thread] Deletes (and untracks) every command still queued, without running it.
    ~Element() override;

    ElementHost* GetHost() const { return host_; }

    // [ui-thread] Never waits: when the host is idle and its lock is free the command runs at once
    // (after the commands queued before it); otherwise it is queued.
    void PostCommand(DSPCommand* command) override;

    // [processing-thread] Runs the locked step of every queued command; the caller holds the
    // processing lock. Never blocks, never allocates.
    void FlushCommands();

    // [ui-thread] Completes and deletes the commands whose locked step ran, then, when the host is
    // idle and the lock is free, runs what is still queued.
    void DrainCommands();

private:
    // One block of slots each; queue A grows on the UI side, queue B never grows.
    using Queue = moodycamel::ReaderWriterQueue<DSPCommand*, 1024>;

    void Dispose(DSPCommand* command);

    ElementHost* host_;
    Queue lockedQueue_{1020};
    Queue completionQueue_{1020};
};

}  // namespace DSP
