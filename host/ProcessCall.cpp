/*
 * Sends audio to the plug-in instance one block at a time. The constructor links the argument
 * block once to the channel array and the transport record, both members of the same object. Each
 * Run goes through Load, which rewrites the values behind those links, and then makes the call.
 */
#include "host/ProcessCall.h"

#include <algorithm>
#include <cstddef>

#include "QxBase/Util/ThreadRoles.h"
#include "host/PluginInstance.h"

namespace Host {

TransportRecord::TransportRecord() : block_(kSize)
{
}

ProcessCall::ProcessCall() : block_(kBlockSize)
{
    // The pointers stay where they are: both the array and the record live as long as this.
    block_.PutPointer(offsetof(HostProtocol::ProcessBlockArgs, channels), channels_.data());
    block_.PutPointer(offsetof(HostProtocol::ProcessBlockArgs, transport), transport_.Block().Data());
    // No auxiliary groups; flags false.
}

void ProcessCall::Load(uint32_t frames, float* const* channels, size_t channelCount, int64_t samplePosition)
{
    const size_t count = std::min(channelCount, kMaxChannels);
    // Clearing first drops pointers of an earlier, wider call: after 4 channels, a call with 2
    // leaves slots 2 and 3 null.
    std::fill(channels_.begin(), channels_.end(), nullptr);
    std::copy(channels, channels + count, channels_.begin());
    block_.Put<uint32_t>(offsetof(HostProtocol::ProcessBlockArgs, frameCount), frames);
    transport_.SetSamplePosition(static_cast<double>(samplePosition));
}

int32_t ProcessCall::Run(const PluginInstance& instance, uint32_t frames, float* const* channels, size_t channelCount,
                         int64_t samplePosition)
{
    Load(frames, channels, channelCount, samplePosition);
    return instance.Call(HostProtocol::Selector::ProcessBlock, Util::kProcessingThread, block_.Data());
}

}  // namespace Host
