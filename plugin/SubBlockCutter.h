#pragma once

#include <array>
#include <cstdint>

#include "protocol/HostProtocol.h"

// The auxiliary (side-chain) groups of one sub-block as elements read them: each group's channel
// pointers, already moved to the sub-block's first frame, and how many of them it carries.
struct AuxiliaryGroups {
    const std::array<std::array<float*, HostProtocol::kMaxChannels>, HostProtocol::kMaxAuxiliaryGroups>* channels =
        nullptr;
    const std::array<uint32_t, HostProtocol::kMaxAuxiliaryGroups>* channelCounts = nullptr;
    uint32_t count = 0;
    uint32_t frames = 0;
};

// Cuts a host block into sub-blocks of at most the largest block size the elements are prepared
// for, and hands out each one's channel pointers and auxiliary groups in turn:
//
//     cutter.Begin(frames, channels, channelCount, largest, groupCount, groups, groupCounts);
//     while (cutter.Next())
//         transform.ProcessBlock(cutter.GetFrames(), cutter.GetChannels());
//     cutter.End();
//
// Everything it hands out lives in the cutter itself: nothing is allocated, and the pointers stay
// valid until the next call of Next or End.
class SubBlockCutter {
public:
    // [processing-thread] Starts on a host block of `frames` frames. A null buffer array leaves
    // nothing to cut while there are channels to carry; a null channel stays null in every
    // sub-block. A largest size of 0 counts as 1, and more groups than a block can carry are held
    // to kMaxAuxiliaryGroups, a group's channels to kMaxChannels. A group whose channels are not
    // all given is cut down to its first one; without that one, or without the group's array, it
    // keeps the host's count with no channel given.
    void Begin(uint32_t frames, float* const* channels, unsigned channelCount, uint32_t largest, uint32_t groupCount,
               float** const* groups, const uint32_t* groupCounts);
    // [processing-thread] Moves to the next sub-block; false, with the groups emptied, after the
    // last.
    bool Next();
    // [processing-thread] Empties the groups, also in the middle of a block (a block that threw).
    void End();

    // [processing-thread] The current sub-block: its length, its offset in the host block, the
    // host's channels moved to its first frame, and its auxiliary groups (empty outside one).
    uint32_t GetFrames() const { return current_.frames; }
    uint32_t GetOffset() const { return offset_; }
    float* const* GetChannels() const { return channels_.data(); }
    const AuxiliaryGroups& GetAuxiliaryGroups() const { return current_; }

private:
    void CutGroups(uint32_t offset);

    float* const* hostChannels_ = nullptr;
    unsigned channelCount_ = 0;
    uint32_t largest_ = 1;
    uint32_t groupCount_ = 0;
    float** const* hostGroups_ = nullptr;
    const uint32_t* hostGroupCounts_ = nullptr;
    uint32_t offset_ = 0;
    uint32_t next_ = 0;
    uint32_t remaining_ = 0;

    std::array<float*, HostProtocol::kMaxChannels> channels_{};
    std::array<std::array<float*, HostProtocol::kMaxChannels>, HostProtocol::kMaxAuxiliaryGroups> groupChannels_{};
    std::array<uint32_t, HostProtocol::kMaxAuxiliaryGroups> groupCounts_{};
    AuxiliaryGroups current_;
};
