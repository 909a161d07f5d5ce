#include "dsp/framework/ReadaheadCache.h"

#include <algorithm>
#include <cstring>

namespace DSP {

ReadaheadCache::ReadaheadCache(RegionRenderSource& source, unsigned channels, unsigned chunkFrames,
                               uint64_t sourceLength)
    : source_(source), buffer_(channels, chunkFrames), chunkFrames_(chunkFrames), sourceLength_(sourceLength)
{
}

bool ReadaheadCache::Holds(uint64_t first, unsigned count) const
{
    return cachedFirst_ <= cachedLast_ && first >= cachedFirst_ && first + count - 1 <= cachedLast_;
}

void ReadaheadCache::CopyOut(uint64_t first, unsigned count, float* const* destinations)
{
    const uint64_t offset = first - cachedFirst_;
    float* const* cached = buffer_.GetChannelPointers();
    for (unsigned c = 0; c < buffer_.GetNumChannels(); ++c) {
        if (destinations[c] != nullptr)
            std::memcpy(destinations[c], cached[c] + offset, sizeof(float) * count);
    }
}

bool ReadaheadCache::Read(uint64_t first, unsigned count, float* const* destinations)
{
    if (count == 0)
        return true;
    if (Holds(first, count)) {
        ++hits_;
        CopyOut(first, count, destinations);
        return true;
    }
    ++misses_;
    cachedFirst_ = 1;
    cachedLast_ = 0;
    if (first >= sourceLength_)
        return false;
    const auto frames = static_cast<unsigned>(std::min<uint64_t>(chunkFrames_, sourceLength_ - first));
    if (frames == 0 || !source_.Read(first, frames, buffer_.GetChannelPointers()))
        return false;
    cachedFirst_ = first;
    cachedLast_ = first + frames - 1;
    if (!Holds(first, count))
        return false;
    CopyOut(first, count, destinations);
    return true;
}

}  // namespace DSP
