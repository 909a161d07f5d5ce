#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host/ArgumentBlock.h"

namespace Host {

class PluginInstance;

// The host's transport record of an audio block (136 bytes), as a host that plays a timeline
// fills it.
class TransportRecord {
public:
    static constexpr size_t kSize = 136;

    // Transport state codes.
    static constexpr int32_t kStopped = 1;
    static constexpr int32_t kPlaying = 2;

    TransportRecord();

    void SetTempo(double beatsPerMinute) { block_.Put<double>(0, beatsPerMinute); }
    void SetState(int32_t state) { block_.Put<int32_t>(8, state); }
    void SetTimeSignature(int32_t numerator, int32_t denominator)
    {
        block_.Put<int32_t>(12, numerator);
        block_.Put<int32_t>(16, denominator);
    }
    // The position of the block's first frame, marked valid.
    void SetSamplePosition(double position)
    {
        block_.Put<double>(24, position);
        block_.Put<int32_t>(32, 1);
    }

    ArgumentBlock& Block() { return block_; }
    const ArgumentBlock& Block() const { return block_; }

private:
    ArgumentBlock block_;
};

// Selector 23 as a host sends it: the process block with the channel buffers and the transport
// record of one block. Made once, before processing; Run allocates nothing.
class ProcessCall {
public:
    static constexpr size_t kBlockSize = 360;
    // Channel buffers the block can carry.
    static constexpr size_t kMaxChannels = 24;

    ProcessCall();
    ProcessCall(const ProcessCall&) = delete;
    ProcessCall& operator=(const ProcessCall&) = delete;

    // [processing-thread] Fills the block for `frames` frames of the buffers, the first at
    // `samplePosition` of the timeline. `channelCount` above kMaxChannels is cut to kMaxChannels.
    void Load(uint32_t frames, float* const* channels, size_t channelCount, int64_t samplePosition);

    // [processing-thread] Load, then selector 23 on thread index 0, which processes the buffers
    // in place; the entry's result.
    int32_t Run(const PluginInstance& instance, uint32_t frames, float* const* channels, size_t channelCount,
                int64_t samplePosition);

    TransportRecord& Transport() { return transport_; }
    ArgumentBlock& Block() { return block_; }

private:
    ArgumentBlock block_;
    TransportRecord transport_;
    std::array<float*, kMaxChannels> channels_{};
};

}  // namespace Host
