#pragma once

#include <readerwriterqueue/readerwriterqueue.h>

#include <cstddef>
#include <utility>

// The lock-free first-in first-out queue between exactly one producer thread and one consumer
// thread that carries the OpenGL service's commands. It grows by another block when full, so an
// enqueue fails only when memory runs out; the failed command is dropped.
namespace Lumavane {

template <typename Command>
class CommandQueue {
public:
    // 510 slots: the queue keeps one slot free and rounds up to a power of two, which makes one
    // first block of 512.
    static constexpr size_t kInitialCapacity = 510;

    CommandQueue() : queue_(kInitialCapacity) {}

    // [the producer's thread] False when no memory was left: the command is gone.
    bool Enqueue(Command&& command) { return queue_.enqueue(std::move(command)); }
    // [the consumer's thread] False when the queue is empty.
    bool TryDequeue(Command& out) { return queue_.try_dequeue(out); }
    // [either thread] A snapshot; exact only when the other side is idle.
    size_t SizeApprox() const { return queue_.size_approx(); }
    // Slots the queue holds without allocating another block.
    size_t Capacity() const { return queue_.max_capacity(); }

private:
    moodycamel::ReaderWriterQueue<Command> queue_;
};

}  // namespace Lumavane
