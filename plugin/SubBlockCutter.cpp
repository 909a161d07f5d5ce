/*
 * Splits a host block into consecutive pieces without copying audio, by moving pointers into the
 * host's own buffers. Begin stores the host's arrays and resets the counters, so those arrays must
 * stay alive until the last piece is done. Each Next then takes frames off the remainder and
 * rebuilds the channel and group pointers from the host's originals. End drops the current view,
 * and Next calls it itself once nothing remains.
 */
#include "plugin/SubBlockCutter.h"

#include <algorithm>

void SubBlockCutter::Begin(uint32_t frames, float* const* channels, unsigned channelCount, uint32_t largest,
                           uint32_t groupCount, float** const* groups, const uint32_t* groupCounts)
{
    channelCount_ = std::min<unsigned>(channelCount, HostProtocol::kMaxChannels);
    hostChannels_ = channels;
    largest_ = std::max(1u, largest);
    groupCount_ = std::min(groupCount, HostProtocol::kMaxAuxiliaryGroups);
    hostGroups_ = groups;
    hostGroupCounts_ = groupCounts;
    offset_ = 0;
    next_ = 0;
    // Without buffers there is nothing to run the block on.
    remaining_ = channels != nullptr || channelCount_ == 0 ? frames : 0;
    current_ = AuxiliaryGroups();
}

bool SubBlockCutter::Next()
{
    if (remaining_ == 0) {
        End();
        return false;
    }
    // With 1000 frames and a largest size of 512, the pieces are 512 frames at offset 0 and 488 at
    // offset 512.
    const uint32_t n = std::min(largest_, remaining_);
    offset_ = next_;
    for (unsigned i = 0; i < channelCount_; ++i)
        channels_[i] = hostChannels_[i] != nullptr ? hostChannels_[i] + offset_ : nullptr;
    CutGroups(offset_);
    current_ = {&groupChannels_, &groupCounts_, groupCount_, n};
    remaining_ -= n;
    next_ += n;
    return true;
}

void SubBlockCutter::End()
{
    // With nothing remaining, a later Next returns false until Begin runs again.
    current_ = AuxiliaryGroups();
    remaining_ = 0;
}

void SubBlockCutter::CutGroups(uint32_t offset)
{
    for (uint32_t g = 0; g < groupCount_; ++g) {
        std::array<float*, HostProtocol::kMaxChannels>& target = groupChannels_[g];
        // Clears pointers left by the previous piece, so slots beyond this group's count read as
        // null.
        target.fill(nullptr);
        uint32_t count = hostGroupCounts_ != nullptr ? std::min(hostGroupCounts_[g], HostProtocol::kMaxChannels) : 0;
        float** const source = hostGroups_ != nullptr ? hostGroups_[g] : nullptr;
        if (source != nullptr && count != 0) {
            const bool complete = std::all_of(source, source + count, [](float* p) { return p != nullptr; });
            if (complete) {
                for (uint32_t c = 0; c < count; ++c)
                    target[c] = source[c] + offset;
            } else if (source[0] != nullptr) {
                target[0] = source[0] + offset;
                count = 1;
            }
        }
        groupCounts_[g] = count;
    }
}
