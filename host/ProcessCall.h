#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/ArgumentBlock.h"
#include "protocol/HostProtocol.h"

namespace Host {

class PluginInstance;

// The host's transport record of an audio block (136 bytes), as a host that plays a timeline
// fills it.
class TransportRecord {
public:
    static constexpr size_t kSize = sizeof(HostProtocol::TransportBlock);

    // Transport state codes.
    static constexpr int32_t kStopped = 1;
    static constexpr int32_t kPlaying = 2;

    TransportRecord();

    void SetTempo(double beatsPerMinute) { block_.Put<double>(offsetof(Layout, tempo), beatsPerMinute); }
    void SetState(int32_t state) { block_.Put<int32_t>(offsetof(Layout, state), state); }
    void SetTimeSignature(int32_t numerator, int32_t denominator)
    {
        block_.Put<int32_t>(offsetof(Layout, numerator), numerator);
        block_.Put<int32_t>(offsetof(Layout, denominator), denominator);
    }
    // The position of the block's first frame, marked valid.
    void SetSamplePosition(double position)
    {
        block_.Put<double>(offsetof(Layout, samplePosition), position);
        block_.Put<int32_t>(offsetof(Layout, samplePositionValid), 1);
    }

    ArgumentBlock& Block() { return block_; }
    const ArgumentBlock& Block() const { return block_; }

private:
    using Layout = HostProtocol::TransportBlock;

    ArgumentBlock block_;
};

// Selector 23 as a host sends it: the process block with the channel buffers and the transport
// record of one block. Made once, before processing; Run allocates nothing.
class ProcessCall {
public:
    static constexpr size_t kBlockSize = sizeof(HostProtocol::ProcessBlockArgs);
    // Channel buffers the block can carry.
    static constexpr size_t kMaxChannels = HostProtocol::kMaxChannels;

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
