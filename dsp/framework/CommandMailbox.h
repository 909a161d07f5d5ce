#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

#include "dsp/framework/CommandQueue.h"
#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ElementHost.h"

namespace DSP {

class Element;

// The command mailbox of one element. A command's locked step runs under the host's processing
// lock in posting order, at the latest at the next flush; its completion step runs on the UI
// thread in the drain, never under the processing lock (completion steps run subscriber code,
// which a block must not wait for), and a command circulates again only once its completion step
// has returned. Two single-producer single-consumer queues carry the commands: the locked
// queue (waiting for their locked step; filled on the UI side, emptied under the lock) and the
// completion queue (waiting for their completion step; filled under the lock, emptied by the
// drain). The processing thread only moves pointers from the locked queue into the completion
// queue, whose one block exists beforehand; commands are allocated and deleted on the UI thread.
//
// The mailbox knows nothing of the element tree: the owner flushes its children around Flush and
// drains them after Drain, and hands Post the flush that keeps the posting order.
class CommandMailbox : public DSPCommandMailbox {
public:
    // Usable slots of the completion queue: a flush that finds it full leaves the rest in the
    // locked queue.
    static constexpr size_t kCompletionSlots = 1023;

    // [ui-thread] The host tracks every command under `owner`; neither is owned.
    CommandMailbox(ElementHost* host, Element* owner) : host_(host), owner_(owner) {}
    // [ui-thread, while not processed] Deletes (and untracks) every command still queued, unrun.
    ~CommandMailbox() override;
    CommandMailbox(const CommandMailbox&) = delete;
    CommandMailbox& operator=(const CommandMailbox&) = delete;

    // [ui-thread] Never waits: when the host is idle and its lock is free, `flushEarlier` runs
    // under the lock (the owner's whole flush, so that earlier commands keep their order), then
    // the command's both steps; otherwise the command is queued. False (and the command deleted
    // unrun) for a null command or when the locked queue cannot grow.
    template <typename FlushEarlier>
    bool Post(DSPCommand* command, FlushEarlier&& flushEarlier);
    // [ui-thread] Post with this mailbox's own flush as the earlier one.
    bool PostCommand(DSPCommand* command) override
    {
        return Post(command, [this] { Flush(); });
    }

    // [processing-thread, under the processing lock] Runs the locked step of every queued
    // command while the completion queue has room; never blocks, never allocates. True when the
    // locked queue ran empty.
    bool Flush()
    {
        // Nothing pushed since a flush last went to empty the queue and nothing carried: the
        // common case of every element in every block touches neither queue.
        if (carried_ == nullptr && !lockedQueued_.load(std::memory_order_acquire))
            return true;
        return FlushQueued();
    }
    // [ui-thread] Completes what the last flush ran, then, when the host is idle and the lock is
    // free, runs what is still queued.
    void Drain();
    // [ui-thread] True while something pushed into the locked queue may still wait there for a
    // flush.
    bool HasQueued() const { return lockedQueued_.load(std::memory_order_acquire); }

private:
    // [ui-thread, outside the processing lock] The completion step of a command whose locked step
    // just ran on this thread; then it circulates or is deleted.
    void Complete(DSPCommand* command);
    // [processing-thread, under the processing lock] Flush once something may be queued.
    bool FlushQueued();
    // [processing-thread, under the processing lock] Flush's locked steps, as Flush answers.
    bool RunLockedSteps();
    // [ui-thread] Every push into the locked queue: false when the queue cannot grow.
    bool PushLocked(DSPCommand* command);
    // [ui-thread] Queues a command that did not get the lock, or refuses it.
    bool Enqueue(bool queueOpen, DSPCommand* command);
    void Dispose(DSPCommand* command);
    static bool RunCompletion(DSPCommand* command);
    // A command already in circulation goes back to the locked queue, or into the waiting line
    // when the queue cannot take it; nothing is ever dropped.
    void Requeue(DSPCommand* command);
    // False while some waiting command still finds no room in the locked queue.
    bool MoveWaitingIntoQueue();
    // [ui-thread] The drain's locked phase: each queued command's locked step under the lock, its
    // completion step after the lock is left again.
    void RunLockedQueue();

    ElementHost* const host_;
    Element* const owner_;
    CommandQueue lockedQueue_;
    CommandQueue completionQueue_;
    // Set after every push into the locked queue, cleared by the flush that goes to empty it (and
    // set again when that flush leaves something queued).
    std::atomic<bool> lockedQueued_{false};
    // Under the processing lock: a command whose locked step ran but that the completion queue
    // did not take.
    DSPCommand* carried_ = nullptr;
    // Commands in a line of their own, linked through the commands themselves: lining one up
    // never allocates.
    struct CommandLine {
        DSPCommand* head = nullptr;
        DSPCommand* tail = nullptr;

        void Append(DSPCommand* command)
        {
            command->nextWaiting_ = nullptr;
            (tail != nullptr ? tail->nextWaiting_ : head) = command;
            tail = command;
        }
        // The oldest command, taken out of the line; null when the line is empty.
        DSPCommand* TakeFront()
        {
            DSPCommand* const command = head;
            if (command != nullptr) {
                head = std::exchange(command->nextWaiting_, nullptr);
                if (head == nullptr)
                    tail = nullptr;
            }
            return command;
        }
    };

    // UI side: circulating commands that the locked queue could not take back, oldest first.
    CommandLine waiting_;
};

template <typename FlushEarlier>
bool CommandMailbox::Post(DSPCommand* command, FlushEarlier&& flushEarlier)
{
    if (command == nullptr)
        return false;
    host_->TrackCommand(owner_, command);
    const bool queueOpen = MoveWaitingIntoQueue();
    if (queueOpen && !host_->IsBusy()) {
        bool ran = false;
        {
            Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock(),
                                                     Atomic::CriticalSection::ScopedLock::Try);
            if (lock.IsEntered()) {
                flushEarlier();
                command->SetPending(command->ExecuteLocked());
                ran = true;
            }
        }
        if (ran) {
            Complete(command);
            return true;
        }
    }
    return Enqueue(queueOpen, command);
}

}  // namespace DSP
