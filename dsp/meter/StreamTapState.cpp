/*
 * Lays the channels of several streams side by side in one staging buffer, regroups them into
 * blocks and publishes each block as a result with one buffer per stream. For a process block,
 * Stage sets the frame count, writers fill the views a BufferScope hands out, and Release passes
 * the whole buffer to Push. Push feeds the block buffer, whose callback runs DeliverBlock for a
 * block. ReserveStaging has to come before Stage, since the staging buffer starts with no channels
 * and no frames.
 */
#include "dsp/meter/StreamTapState.h"

#include <algorithm>
#include <utility>

namespace DSP {
namespace Meter {

namespace {

std::vector<StreamTapState::Stream> MakeStreams(const std::map<int, int>& channelCounts)
{
    std::vector<StreamTapState::Stream> streams;
    streams.reserve(channelCounts.size());
    uint32_t first = 0;
    for (const auto& [index, channels] : channelCounts) {
        // A negative channel count becomes 0, so the stream keeps its place in the list but takes
        // up no channels. Counts {0: 2, 3: 1, 5: 2} give first channels 0, 2 and 3.
        const uint32_t count = static_cast<uint32_t>(std::max(channels, 0));
        streams.push_back({index, count, first});
        first += count;
    }
    return streams;
}

uint32_t TotalChannels(const std::vector<StreamTapState::Stream>& streams)
{
    // The streams lie end to end, so the end of the last one is the total: 3 + 2 = 5 for first
    // channel 3 with 2 channels.
    return streams.empty() ? 0 : streams.back().firstChannel + streams.back().channels;
}

}  // namespace

StreamTapState::StreamTapState(StreamTapConfig config)
    : delegate_(config.delegate), streams_(MakeStreams(config.channelCounts)), totalChannels_(TotalChannels(streams_)),
      blockBuffer_(totalChannels_, config.blockLength)
{
}

void StreamTapState::Reset()
{
    ++resetGeneration_;
    blockBuffer_.Clear();
}

void StreamTapState::ReserveStaging(uint32_t frames)
{
    staging_ = MultichannelBuffer(totalChannels_, frames);
}

void StreamTapState::Stage(uint32_t frames)
{
    // Frames beyond the reserved capacity are dropped from the block.
    stagedFrames_ = std::min(frames, staging_.GetCapacity());
    // The spans follow the frame count; most blocks stage as many frames as the one before.
    if (staging_.GetNumFrames() != stagedFrames_) {
        staging_.SetFrames(stagedFrames_);
        staging_.UpdateChannelPointers();
    }
    staged_ = true;
}

void StreamTapState::Push(const MultichannelBufferView<float>& view, std::optional<uint64_t> samplePosition)
{
    const DoubleBlockBuffer::Layout& layout = blockBuffer_.GetLayout();
    const uint32_t lead = layout.window + layout.leadOut + (layout.startAtZero ? layout.leadIn : 0);
    blockBuffer_.Push(view, [&](const MultichannelBufferView<float>& block, uint32_t end) {
        // The offset is signed because a block can begin before the pushed view: end 100 with a
        // lead of 256 gives -156.
        DeliverBlock(block, end, static_cast<int64_t>(end) - lead, samplePosition);
    });
}

void StreamTapState::DeliverBlock(const MultichannelBufferView<float>& block, uint32_t end, int64_t offset,
                                  std::optional<uint64_t> samplePosition)
{
    DataStreamResult* const result = delegate_ != nullptr ? delegate_->AcquireResult() : nullptr;
    if (result == nullptr)
        return;
    result->resetGeneration = resetGeneration_;
    if (samplePosition) {
        // A negative offset wraps in the cast, and the unsigned sum wraps back: position 1000 with
        // offset -156 gives 844.
        result->time = *samplePosition + static_cast<uint64_t>(offset);
        result->timeSet = true;
    }
    for (const Stream& stream : streams_) {
        // A buffer is made only by the set-up function: a stream without one is left out.
        const auto found = result->buffers.find(stream.index);
        if (found == result->buffers.end())
            continue;
        MultichannelBufferView<float> target(found->second);
        const MultichannelBufferView<float> source = block.Channels(stream.firstChannel, stream.channels);
        // On a shape mismatch the target is left as it was, yet the result is still submitted.
        if (target.GetNumChannels() == source.GetNumChannels() && target.GetNumFrames() == source.GetNumFrames())
            target.CopyFrom(source);
    }
    delegate_->SubmitResult(result, {end, true});
}

void BufferScope::Open(StreamTapState& state, std::optional<uint64_t> samplePosition)
{
    if (IsOpen())
        Release();
    state_ = &state;
    staging_ = true;
    samplePosition_ = samplePosition;
}

MultichannelBufferView<float> BufferScope::GetView(size_t stream) const
{
    if (state_ == nullptr || stream >= state_->GetStreams().size())
        return {};
    const StreamTapState::Stream& place = state_->GetStreams()[stream];
    MultichannelBuffer& staging = state_->GetStagingBuffer();
    if (place.firstChannel + place.channels > staging.GetNumChannels())
        return {};
    return MultichannelBufferView<float>(place.channels, state_->GetStagedFrames(),
                                         staging.GetChannelPointers() + place.firstChannel);
}

void BufferScope::Release()
{
    if (state_ == nullptr || !state_->IsStaged())
        return;
    MultichannelBuffer& staging = state_->GetStagingBuffer();
    state_->Push(MultichannelBufferView<float>(staging.GetNumChannels(), state_->GetStagedFrames(),
                                               staging.GetChannelPointers()),
                 samplePosition_);
    // Clearing the flag keeps another scope on the same state from pushing this block a second
    // time.
    state_->ClearStaged();
    state_ = nullptr;
}

}  // namespace Meter
}  // namespace DSP
