#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "controller/ValueRange.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace Meter {

// Regroups frames pushed in views of any length into blocks of a fixed length: every block
// completed during a push goes to the consumer at once, inside the push; the frames of an
// incomplete block wait for the next push. Nothing is allocated after construction.
class DoubleBlockBuffer {
public:
    // A block is the window plus the frames before and after it; a window of 0 is the hop.
    struct Layout {
        uint32_t window = 0;
        uint32_t leadIn = 0;
        uint32_t leadOut = 0;
        bool startAtZero = false;
    };

    // Frame indices, inclusive; empty when last < first (stored as 1, 0).
    using FrameRange = value_range<uint32_t>;

    // What a block routine of ProcessBlocks learns besides the block's frames.
    struct BlockContext {
        // The block's frames that came from the declared valid part of the input, counted from
        // the block's first frame.
        FrameRange validInBlock;
        // The input frame just after the one that completed the block.
        uint32_t inputPosition = 0;
        // The whole front buffer, the write position less the lead-in, and the lead-in.
        MultichannelBufferView<const float> buffer;
        uint32_t writeLessLeadIn = 0;
        uint32_t leadIn = 0;
        // The front buffer's valid frames.
        FrameRange bufferValid;
        // Set by the routine to ask for another block size from the next block on (1 to the
        // buffer's length less the lead-in; other sizes are ignored).
        std::optional<uint32_t>* request = nullptr;
    };

    // [ui-thread] Throws std::invalid_argument for a hop of 0 or a block shorter than the hop, and
    // std::bad_alloc for more channels than a view holds.
    DoubleBlockBuffer(unsigned channels, uint32_t hop, Layout layout);
    // Consecutive blocks of the hop, nothing around them.
    DoubleBlockBuffer(unsigned channels, uint32_t hop) : DoubleBlockBuffer(channels, hop, Layout()) {}

    // [processing-thread] Starts over with a zeroed buffer.
    void Clear();

    // [processing-thread] Appends every frame of the input (the buffer's channels of it) and calls
    // consumer(block view, end offset) once per completed block; the end offset is the input frame
    // just after the block's last frame.
    template <class Consumer>
    void Push(const MultichannelBufferView<float>& input, Consumer&& consumer);

    // [any-thread, its owner's] Appends every frame of the input and runs routine(block view,
    // context) once per completed block, the block being the frames after the lead-in. The frames
    // of validInput (all frames when unset) are tracked through the buffer. An input whose channel
    // count is not the buffer's hands over no block and changes nothing.
    template <class Routine>
    void ProcessBlocks(const MultichannelBufferView<const float>& input, Routine&& routine,
                       std::optional<FrameRange> validInput = std::nullopt);

    uint32_t GetHop() const { return hop_; }
    const FrameRange& GetValidRange() const { return valid_; }
    const Layout& GetLayout() const { return layout_; }
    uint32_t GetTotalLength() const { return total_; }
    uint32_t GetWritePosition() const { return write_; }

private:
    void CopyIn(const MultichannelBufferView<float>& input, uint32_t from, uint32_t frames);
    static FrameRange Intersect(FrameRange a, FrameRange b);
    static FrameRange ShiftedDown(FrameRange range, uint32_t by);
    void Append(const MultichannelBufferView<const float>& input, uint32_t processed, uint32_t frames,
                const FrameRange& validInput);

    uint32_t write_ = 0;
    MultichannelBuffer buffer_;
    uint32_t hop_;
    Layout layout_;
    uint32_t total_;
    FrameRange valid_{1, 0};
};

template <class Routine>
void DoubleBlockBuffer::ProcessBlocks(const MultichannelBufferView<const float>& input, Routine&& routine,
                                      std::optional<FrameRange> validInput)
{
    const uint32_t frames = input.GetNumFrames();
    if (frames == 0 || input.GetNumChannels() != buffer_.GetNumChannels())
        return;
    const FrameRange declared = validInput.value_or(FrameRange(0, frames - 1));
    const uint32_t leadIn = layout_.leadIn;
    uint32_t processed = 0;
    while (processed < frames) {
        const uint32_t remaining = frames - processed;
        const uint32_t room = total_ - write_;
        if (remaining < room) {
            Append(input, processed, remaining, declared);
            processed += remaining;
            write_ += remaining;
            break;
        }
        Append(input, processed, room, declared);
        write_ = total_ - hop_;
        const MultichannelBufferView<const float> whole(MultichannelBufferView<float>{buffer_});
        std::optional<uint32_t> request;
        BlockContext context;
        context.validInBlock = ShiftedDown(Intersect(valid_, FrameRange(leadIn, leadIn + hop_ - 1)), leadIn);
        context.inputPosition = processed + room;
        context.buffer = whole;
        context.writeLessLeadIn = write_ - leadIn;
        context.leadIn = leadIn;
        context.bufferValid = valid_;
        context.request = &request;
        routine(whole.Offset(leadIn).Truncated(hop_), context);
        processed += room;
        if (total_ > hop_) {
            const MultichannelBufferView<float> front(buffer_);
            front.Truncated(total_ - hop_).CopyFrom(MultichannelBufferView<const float>(front.Offset(hop_)));
            valid_ = ShiftedDown(Intersect(valid_, FrameRange(hop_, total_ - 1)), hop_);
        } else {
            valid_ = FrameRange(1, 0);
        }
        if (request && *request >= 1 && *request <= total_ - leadIn)
            hop_ = *request;
    }
}

template <class Consumer>
void DoubleBlockBuffer::Push(const MultichannelBufferView<float>& input, Consumer&& consumer)
{
    const uint32_t frames = input.GetNumFrames();
    uint32_t consumed = 0;
    while (consumed < frames) {
        const uint32_t room = total_ - write_;
        const uint32_t want = frames - consumed;
        if (want < room) {
            CopyIn(input, consumed, want);
            write_ += want;
            consumed += want;
            continue;
        }
        CopyIn(input, consumed, room);
        write_ = total_ - hop_;
        consumer(MultichannelBufferView<float>(buffer_).Offset(layout_.leadIn).Truncated(hop_), consumed + room);
        consumed += room;
        if (total_ > hop_) {
            float* const* channels = buffer_.GetChannelPointers();
            for (unsigned c = 0; c < buffer_.GetNumChannels(); ++c)
                VMath::Move32f(channels[c] + hop_, channels[c], static_cast<int>(total_ - hop_));
        }
    }
}

}  // namespace Meter
}  // namespace DSP
