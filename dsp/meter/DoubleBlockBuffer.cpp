/*
 * Gathers frames in one buffer and tracks which of them came from valid input. Append and CopyIn
 * write at the write position but do not move it: ProcessBlocks and Push advance it and shift the
 * buffer down after a block.
 */
#include "dsp/meter/DoubleBlockBuffer.h"

#include <new>
#include <stdexcept>

namespace DSP {
namespace Meter {

namespace {

DoubleBlockBuffer::Layout Normalised(DoubleBlockBuffer::Layout layout, uint32_t hop)
{
    if (layout.window == 0)
        layout.window = hop;
    return layout;
}

}  // namespace

DoubleBlockBuffer::DoubleBlockBuffer(unsigned channels, uint32_t hop, Layout layout)
    : buffer_(channels, 0), hop_(hop), layout_(Normalised(layout, hop)),
      total_(layout_.window + layout_.leadIn + layout_.leadOut)
{
    // The push loops set the write position to total_ - hop_, which would wrap for a block shorter
    // than the hop. A hop of 0 would leave no room, and the loops would never advance.
    if (hop_ == 0 || total_ < hop_)
        throw std::invalid_argument("a block buffer needs a hop of at least one frame and a block of at least the hop");
    // Blocks are handed out as views, which hold no more channels.
    if (channels > MultichannelBufferView<float>::kMaxChannels)
        throw std::bad_alloc();
    buffer_.Reserve(total_);
    buffer_.SetFrames(total_);
    buffer_.UpdateChannelPointers();
    Clear();
}

void DoubleBlockBuffer::Clear()
{
    // With a lead-in of 2 the first input frame lands at index 2, after two zeroed frames.
    write_ = layout_.startAtZero ? 0 : layout_.leadIn;
    valid_ = FrameRange(1, 0);
    float* const* channels = buffer_.GetChannelPointers();
    for (unsigned c = 0; c < buffer_.GetNumChannels(); ++c)
        VMath::Zero32f(channels[c], static_cast<int>(total_));
}

DoubleBlockBuffer::FrameRange DoubleBlockBuffer::Intersect(FrameRange a, FrameRange b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return FrameRange(1, 0);
    const FrameRange both(std::max(a.minimum, b.minimum), std::min(a.maximum, b.maximum));
    return both.IsEmpty() ? FrameRange(1, 0) : both;
}

DoubleBlockBuffer::FrameRange DoubleBlockBuffer::ShiftedDown(FrameRange range, uint32_t by)
{
    // Callers first intersect with a range that starts at `by`, so the subtraction cannot wrap.
    return range.IsEmpty() ? range : FrameRange(range.minimum - by, range.maximum - by);
}

void DoubleBlockBuffer::Append(const MultichannelBufferView<const float>& input, uint32_t processed, uint32_t frames,
                               const FrameRange& validInput)
{
    if (frames == 0)
        return;
    MultichannelBufferView<float>(buffer_).Offset(write_).Truncated(frames).CopyFrom(
        input.Offset(processed).Truncated(frames));
    FrameRange arrived = Intersect(validInput, FrameRange(processed, processed + frames - 1));
    if (arrived.IsEmpty())
        return;
    // From input to buffer frames: with 10 processed and the write position at 4, input frames 12
    // to 15 become 6 to 9.
    arrived = FrameRange(arrived.minimum - processed + write_, arrived.maximum - processed + write_);
    valid_ = valid_.IsEmpty()
                 ? arrived
                 : FrameRange(std::min(valid_.minimum, arrived.minimum), std::max(valid_.maximum, arrived.maximum));
}

void DoubleBlockBuffer::CopyIn(const MultichannelBufferView<float>& input, uint32_t from, uint32_t frames)
{
    if (frames == 0)
        return;
    float* const* channels = buffer_.GetChannelPointers();
    const unsigned count = std::min(buffer_.GetNumChannels(), input.GetNumChannels());
    for (unsigned c = 0; c < count; ++c)
        VMath::Copy32f(input.GetChannel(c) + from, channels[c] + write_, static_cast<int>(frames));
}

}  // namespace Meter
}  // namespace DSP
