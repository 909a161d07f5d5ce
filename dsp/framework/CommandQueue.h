#pragma once

#include <cstddef>

#include <readerwriterqueue/readerwriterqueue.h>

namespace DSP {

class DSPCommand;

// One single-producer single-consumer queue of an element's mailbox. It starts with one block of
// 1024 slots (1023 usable); only Push may add further blocks.
class CommandQueue {
public:
    CommandQueue() = default;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // [any-thread, the producer's] Adds a block when full; false only when no block can be had.
    bool Push(DSPCommand* command);
    // [any-thread, the producer's] Never allocates; false when no slot is free.
    bool TryPush(DSPCommand* command) { return queue_.try_enqueue(command); }
    // [any-thread, the consumer's] False when empty.
    bool Pop(DSPCommand*& command) { return queue_.try_dequeue(command); }
    // [any-thread] Approximate: exact only when neither side is running.
    size_t GetSize() const { return queue_.size_approx(); }

private:
    // Asked for 1020 entries, the queue takes the next power of two: one block of 1024 slots.
    moodycamel::ReaderWriterQueue<DSPCommand*, 1024> queue_{1020};
};

// Test probe: makes every Push that would need a new block fail, as when the memory is gone.
namespace CommandQueueProbe {
// [any-thread] Unset in normal use.
void SetGrowthRefused(bool refused);
}  // namespace CommandQueueProbe

}  // namespace DSP
