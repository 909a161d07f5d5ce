#include "tools/host/ChunkPipe.h"

#include <algorithm>

namespace HostTool {

ChunkPipe::ChunkPipe(size_t count, size_t samplesPerChunk) : chunks_(std::max<size_t>(count, 1))
{
    for (Chunk& chunk : chunks_)
        chunk.samples.resize(samplesPerChunk);
}

ChunkPipe::Chunk* ChunkPipe::Free()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || handed_ - given_ < chunks_.size(); });
    if (closed_)
        return nullptr;
    Chunk& chunk = chunks_[handed_ % chunks_.size()];
    chunk.frames = chunk.asked = 0;
    return &chunk;
}

void ChunkPipe::Hand()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++handed_;
    }
    changed_.notify_all();
}

void ChunkPipe::Finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

ChunkPipe::Chunk* ChunkPipe::Take()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || taken_ < handed_ || finished_; });
    if (closed_ || taken_ == handed_)
        return nullptr;
    return &chunks_[taken_++ % chunks_.size()];
}

void ChunkPipe::Give()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (given_ < taken_)
            ++given_;
    }
    changed_.notify_all();
}

void ChunkPipe::Close()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

}  // namespace HostTool
