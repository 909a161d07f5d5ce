#pragma once

#include <readerwriterqueue/readerwriterqueue.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "QxBase/Atomic/Command.h"
#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Atomic/WaitCondition.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/TickCount.h"

namespace Atomic {

// The High end of a pipe: what the High side's thread sees.
class CommandPipeHigh {
public:
    // [any-thread, the High side's] Claims the High side's queue and processes it on the calling thread.
    virtual void Pause() = 0;
    // [any-thread, the High side's] Queues a command toward the Low side; never waits.
    virtual void Push(std::unique_ptr<Command> command) = 0;
    // [any-thread, the High side's] Hands the claim back and processes the High side's queue once more.
    virtual void Resume() = 0;
    // [any-thread, the High side's] The condition woken when commands arrive for the High side; null for none.
    virtual void SetHighWaitCondition(Tasks::WaitCondition* condition) = 0;
    virtual ~CommandPipeHigh() = default;
};

// The Low end of a pipe: what the Low side's thread sees.
class CommandPipeLow {
public:
    // [any-thread, the Low side's] Processes the Low side's queue, then the High side's when the High side does
    // not claim it and the pipe's lock is free; never waits.
    virtual void Drain() = 0;
    // [any-thread, the Low side's] Queues a command toward the High side; never waits.
    virtual void PushFromLow(std::unique_ptr<Command> command) = 0;
    // [any-thread, the Low side's] The condition woken when commands arrive for the Low side; null for none.
    virtual void SetLowWaitCondition(Tasks::WaitCondition* condition) = 0;
    virtual ~CommandPipeLow() = default;
};

// Carries commands between two threads without blocking the pushing side. Each end is used by its
// own thread only: each of the two queues has one producer and one consumer.
//
// The High side's queue is processed under the pipe's lock by whoever processes it: the High
// thread in Pause and Resume (waiting for the lock, so a claim waits for a running takeover) or
// the Low thread in Drain (only trying it). While the High side claims its queue, drains leave it
// alone; a claim lapses kPauseTimeoutMs after it was made, and drains take over again. A drain
// that takes over keeps the commands it processed on a list of its own and handles them at the
// next drain, so the queue toward the Low side keeps its one producer, the High thread.
class CommandPipe final : public CommandPipeHigh, public CommandPipeLow {
public:
    // A claim lapses after this many milliseconds (1024, not 1000: peers time the same way).
    static constexpr uint32_t kPauseTimeoutMs = 1024;

    // The lock is the owner's and must outlive the pipe; ownerTag is stamped into every command
    // pushed. The clock times the High side's claim.
    CommandPipe(const String& name, const void* ownerTag, CriticalSection& lock,
                const Util::TickCount& clock = Util::TickCount::System());
    // Destroys every command still queued, in either direction, without executing it.
    ~CommandPipe() override;
    CommandPipe(const CommandPipe&) = delete;
    CommandPipe& operator=(const CommandPipe&) = delete;

    void Pause() override;
    void Push(std::unique_ptr<Command> command) override;
    void Resume() override;
    void SetHighWaitCondition(Tasks::WaitCondition* condition) override;

    void Drain() override;
    void PushFromLow(std::unique_ptr<Command> command) override;
    void SetLowWaitCondition(Tasks::WaitCondition* condition) override;

    const String& GetName() const { return name_; }
    const void* GetOwnerTag() const { return ownerTag_; }
    // [any-thread] True while a claim made by Pause stands (a lapsed one counts until a drain
    // notices it).
    bool IsPaused() const { return (claim_.load() & kPausedBit) != 0; }

private:
    using Queue = moodycamel::ReaderWriterQueue<Command*, 512>;
    static constexpr uint64_t kPausedBit = uint64_t{1} << 32;

    void ProcessLowSide();
    void HandleOnLowSide(Command* command);
    // Under lock_. The High thread returns processed commands into toLow_; a taking-over drain
    // (on the Low thread) keeps them on its own list instead.
    void ProcessHighSide(bool takeover);
    void QueueTowardHigh(Command* command);
    void QueueTowardLow(Command* command);
    static void Wake(const std::atomic<Tasks::WaitCondition*>& condition);

    String name_;
    const void* ownerTag_;
    std::atomic<Tasks::WaitCondition*> highWaitCondition_{nullptr};
    std::atomic<Tasks::WaitCondition*> lowWaitCondition_{nullptr};
    Queue towardHigh_;
    Queue towardLow_;
    CriticalSection& lock_;
    // The claim in one word, so that a drain letting a lapsed claim go cannot undo a fresh one:
    // kPausedBit while claimed, the tick count at the claim in the low 32 bits.
    std::atomic<uint64_t> claim_{0};
    const Util::TickCount& clock_;
    // Commands a takeover processed, oldest first; touched by the Low thread only.
    Command* returnedHead_ = nullptr;
    Command* returnedTail_ = nullptr;
};

}  // namespace Atomic
