#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "dsp/chain/Layouts/MultichannelBuffer.h"

namespace DSP {

// A non-owning view of up to kMaxChannels channels of frames each, over a MultichannelBuffer or
// over a table of channel pointers. Cheap to copy; never allocates, so it may be made and narrowed
// on the processing thread.
template <class T>
class MultichannelBufferView {
public:
    static constexpr unsigned kMaxChannels = 24;

    // No channels and no frames.
    MultichannelBufferView() = default;
    // Throws std::bad_alloc for more than kMaxChannels channels.
    MultichannelBufferView(unsigned channels, uint32_t frames, T* const* pointers)
        : channels_(channels), frames_(frames)
    {
        if (channels > kMaxChannels)
            throw std::bad_alloc();
        std::copy(pointers, pointers + channels, pointers_.begin());
    }
    explicit MultichannelBufferView(MultichannelBuffer& buffer)
        : MultichannelBufferView(buffer.GetNumChannels(), buffer.GetNumFrames(), buffer.GetChannelPointers())
    {
    }

    unsigned GetNumChannels() const { return channels_; }
    uint32_t GetNumFrames() const { return frames_; }
    T* const* GetChannelPointers() const { return pointers_.data(); }
    T* GetChannel(unsigned channel) const { return pointers_[channel]; }

    // Without the first min(frames, n) frames of every channel.
    MultichannelBufferView Offset(uint32_t n) const
    {
        MultichannelBufferView view = *this;
        const uint32_t skipped = std::min(frames_, n);
        for (unsigned c = 0; c < channels_; ++c)
            view.pointers_[c] += skipped;
        view.frames_ -= skipped;
        return view;
    }
    // The first min(frames, n) frames.
    MultichannelBufferView Truncated(uint32_t n) const
    {
        MultichannelBufferView view = *this;
        view.frames_ = std::min(frames_, n);
        return view;
    }
    // `count` channels from `first` on, within the view's channels.
    MultichannelBufferView Channels(unsigned first, unsigned count) const
    {
        MultichannelBufferView view;
        view.frames_ = frames_;
        view.channels_ = first < channels_ ? std::min(count, channels_ - first) : 0;
        if (view.channels_ > 0)
            std::copy(pointers_.begin() + first, pointers_.begin() + first + view.channels_, view.pointers_.begin());
        return view;
    }
    // Copies a view of the same channel and frame counts; nothing when the shapes differ.
    template <class U>
    void CopyFrom(const MultichannelBufferView<U>& source) const
    {
        if (source.GetNumChannels() != channels_ || source.GetNumFrames() != frames_ || frames_ == 0)
            return;
        for (unsigned c = 0; c < channels_; ++c)
            std::memcpy(pointers_[c], source.GetChannel(c), frames_ * sizeof(T));
    }

private:
    unsigned channels_ = 0;
    uint32_t frames_ = 0;
    std::array<T*, kMaxChannels> pointers_{};
};

}  // namespace DSP
