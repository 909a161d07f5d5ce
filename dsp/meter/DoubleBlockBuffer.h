#pragma once

#include <algorithm>
#include <cstdint>

#include "dsp/chain/Layouts/MultichannelBuffer.h"
#include "dsp/chain/Layouts/MultichannelBufferView.h"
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

    uint32_t GetHop() const { return hop_; }
    const Layout& GetLayout() const { return layout_; }
    uint32_t GetTotalLength() const { return total_; }
    uint32_t GetWritePosition() const { return write_; }

private:
    void CopyIn(const MultichannelBufferView<float>& input, uint32_t from, uint32_t frames);

    uint32_t write_ = 0;
    MultichannelBuffer buffer_;
    uint32_t hop_;
    Layout layout_;
    uint32_t total_;
};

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
