/*
 * Passes chunks round a ring using three running counts under one mutex: Hand raises handed_, Take
 * raises taken_ and Give raises given_. Their differences tell how many chunks are free or waiting
 * to be taken. Samples are used outside the lock, because a chunk belongs to one side between
 * those calls.
 */
#include "tools/host/ChunkPipe.h"

#include <algorithm>

namespace HostTool {

// A ring of 8 waits for batches of 4; a count of 0 or 1 gives one chunk and a batch of 1.
ChunkPipe::ChunkPipe(size_t count, size_t samplesPerChunk)
    : chunks_(std::max<size_t>(count, 1)), batch_(std::max<size_t>(chunks_.size() / 2, 1))
{
    for (Chunk& chunk : chunks_) {
        chunk.storage = std::make_unique_for_overwrite<float[]>(samplesPerChunk);
        chunk.samples = std::span<float>(chunk.storage.get(), samplesPerChunk);
    }
}

ChunkPipe::Chunk* ChunkPipe::Free()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!closed_ && FreeCount() == 0) {
        fillerWaits_ = true;
        freed_.wait(lock, [this] { return closed_ || FreeCount() >= batch_; });
        fillerWaits_ = false;
        ++wakeUps_;
    }
    if (closed_)
        return nullptr;
    Chunk& chunk = chunks_[handed_ % chunks_.size()];
    chunk.frames = chunk.asked = 0;
    return &chunk;
}

void ChunkPipe::Hand()
{
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++handed_;
        wake = takerWaits_ && HandedCount() >= batch_;
    }
    if (wake)
        handedOver_.notify_one();
}

void ChunkPipe::Finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    // This wakes the taker whatever the count, since the last chunks may never fill a batch.
    handedOver_.notify_one();
}

ChunkPipe::Chunk* ChunkPipe::Take()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!closed_ && !finished_ && HandedCount() == 0) {
        takerWaits_ = true;
        handedOver_.wait(lock, [this] { return closed_ || finished_ || HandedCount() >= batch_; });
        takerWaits_ = false;
        ++wakeUps_;
    }
    // Finishing does not discard chunks: null comes only once taken_ reaches handed_, whereas
    // closing gives null at once.
    if (closed_ || taken_ == handed_)
        return nullptr;
    return &chunks_[taken_++ % chunks_.size()];
}

void ChunkPipe::Give()
{
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (given_ < taken_)
            ++given_;
        wake = fillerWaits_ && FreeCount() >= batch_;
    }
    if (wake)
        freed_.notify_one();
}

void ChunkPipe::Close()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    freed_.notify_all();
    handedOver_.notify_all();
}

uint64_t ChunkPipe::GetWakeUps() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return wakeUps_;
}

}  // namespace HostTool
