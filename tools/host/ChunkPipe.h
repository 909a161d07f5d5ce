#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace HostTool {

// A fixed ring of sample chunks between two threads: the filling side takes a free chunk, fills
// it and hands it over; the taking side takes the handed chunks in that order and gives each back
// when done with it. Every chunk is made up front, its samples left unwritten: a side reads only
// the frames the filling side put in, so a short file never touches (nor faults in) the pages of
// the chunks it does not reach. A side waits only when the other is a whole ring behind or ahead,
// so that a file's reading or writing runs beside the processing instead of between its blocks.
// Each side holds at most one chunk at a time.
//
// A side that has to wait sleeps until half the ring is its own again (or the pipe finishes or
// closes), and the other side wakes it only then: a chunk handed or given back while nobody
// waits costs no wake-up, and one that the waiter could take alone costs none either.
class ChunkPipe {
public:
    struct Chunk {
        // samplesPerChunk samples, of unspecified value until the filling side writes them.
        std::span<float> samples;
        std::unique_ptr<float[]> storage;
        // Frames the filling side put in, and how many it meant to (a short read is a failure).
        int64_t frames = 0;
        int64_t asked = 0;
    };

    ChunkPipe(size_t count, size_t samplesPerChunk);
    ChunkPipe(const ChunkPipe&) = delete;
    ChunkPipe& operator=(const ChunkPipe&) = delete;

    // [filling side] The next free chunk, after waiting for one; null once the pipe is closed.
    Chunk* Free();
    // [filling side] Hands over the chunk that Free gave.
    void Hand();
    // [filling side] Nothing more comes: Take answers null once the handed chunks are taken.
    void Finish();

    // [taking side] The next handed chunk, after waiting for one; null when the filling side
    // finished and every chunk was taken, or once the pipe is closed.
    Chunk* Take();
    // [taking side] Gives back the chunk that Take gave.
    void Give();

    // [either side] Stops both sides: whatever waits returns null, and so does every later call.
    void Close();

    // Times a side was woken from a wait, for the benchmarks.
    uint64_t GetWakeUps() const;

private:
    size_t FreeCount() const { return chunks_.size() - static_cast<size_t>(handed_ - given_); }
    size_t HandedCount() const { return static_cast<size_t>(handed_ - taken_); }

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::condition_variable handedOver_;
    std::vector<Chunk> chunks_;
    // How many chunks a waiting side waits for: the waits of both sides can never overlap, since
    // free and handed chunks make up the ring less the one chunk each side may hold.
    const size_t batch_;
    // Counts since the start; chunk k lives in slot k % size.
    uint64_t handed_ = 0;
    uint64_t taken_ = 0;
    uint64_t given_ = 0;
    uint64_t wakeUps_ = 0;
    bool fillerWaits_ = false;
    bool takerWaits_ = false;
    bool finished_ = false;
    bool closed_ = false;
};

}  // namespace HostTool
