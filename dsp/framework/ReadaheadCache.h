#pragma once

#include <cstdint>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/framework/RegionRenderSource.h"

namespace DSP {

// Reads a render source in chunks, so that an offline render that asks for one block at a time
// reaches the source's storage in large reads. Lives for one render, on the rendering thread.
class ReadaheadCache {
public:
    // [any-thread, the offline render's] Allocates the chunk buffer: chunkFrames per channel.
    ReadaheadCache(RegionRenderSource& source, unsigned channels, unsigned chunkFrames, uint64_t sourceLength);

    // Copies frames [first, first + count) of every channel into the destinations. A request
    // outside the cached chunk reloads the chunk from `first` on; false when the source refuses,
    // when `first` lies at or past the source's end, or when the request does not fit one chunk.
    bool Read(uint64_t first, unsigned count, float* const* destinations);

    unsigned GetHits() const { return hits_; }
    unsigned GetMisses() const { return misses_; }

private:
    bool Holds(uint64_t first, unsigned count) const;
    void CopyOut(uint64_t first, unsigned count, float* const* destinations);

    RegionRenderSource& source_;
    MultichannelBuffer buffer_;
    unsigned chunkFrames_;
    // Inclusive; empty is (1, 0).
    uint64_t cachedFirst_ = 1;
    uint64_t cachedLast_ = 0;
    uint64_t sourceLength_;
    unsigned hits_ = 0;
    unsigned misses_ = 0;
};

}  // namespace DSP
