#include "plugin/BackgroundCursor.h"

#include <algorithm>

BackgroundCursor::Visit BackgroundCursor::Advance(int elementCount, uint32_t frames)
{
    if (elementCount <= 0) {
        position_ = 0;
        budget_ = 0;
        return {};
    }
    // 64-bit: a large element count times a host block of billions of frames must not wrap into a
    // negative work figure.
    const int64_t work = static_cast<int64_t>(elementCount) * frames;
    if (work >= kFramesPerVisit) {
        budget_ = 0;
        const int64_t visits = std::max<int64_t>(1, work / kFramesPerVisit);
        if (visits >= elementCount) {
            position_ = 0;
            return {0, elementCount};
        }
        return RoundRobin(elementCount, static_cast<int>(visits));
    }
    // Below the threshold frames fits an int (work < 81920).
    const int blockFrames = static_cast<int>(frames);
    if (budget_ > blockFrames) {
        budget_ -= blockFrames;
        return {};
    }
    budget_ = static_cast<int>(kFramesPerVisit / elementCount);
    return RoundRobin(elementCount, 1);
}

bool BackgroundCursor::PassWithoutVisit(int elementCount, uint32_t frames)
{
    if (elementCount <= 0 || static_cast<int64_t>(elementCount) * frames >= kFramesPerVisit)
        return false;
    const int blockFrames = static_cast<int>(frames);
    if (budget_ <= blockFrames)
        return false;
    budget_ -= blockFrames;
    return true;
}

BackgroundCursor::Visit BackgroundCursor::RoundRobin(int elementCount, int count)
{
    const int first = std::min(position_, elementCount - 1);
    position_ = (first + count) % elementCount;
    return {first, count};
}
