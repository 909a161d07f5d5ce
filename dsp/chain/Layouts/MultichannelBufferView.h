#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <type_traits>

#include "dsp/chain/Layouts/MultichannelBuffer.h"

namespace DSP {

// A non-owning view of up to kMaxChannels channels of one frame count: per channel a sample
// pointer, and a table of those pointers for calls that take channel arrays. T is float (a
// writable view) or float const (a read-only one). The view lives in place: it holds no heap
// memory, so making, trimming or passing one by value never allocates.
template <typename T>
class MultichannelBufferView : public multichannel_buffer_detail::view_canary {
    static_assert(std::is_same_v<std::remove_const_t<T>, float>, "a view of float samples");

public:
    static constexpr uint32_t kMaxChannels = 24;

    // No channels, no frames.
    MultichannelBufferView() = default;
    // Over the buffer's channels and frames in use. Throws std::bad_alloc past kMaxChannels.
    explicit MultichannelBufferView(MultichannelBuffer& buffer)
        : MultichannelBufferView(buffer.GetNumChannels(), buffer.GetNumFrames(), buffer.GetChannelPointers())
    {
    }
    // Over `channels` pointers of `frames` samples each. Throws std::bad_alloc past kMaxChannels;
    // a null table gives no channels.
    MultichannelBufferView(uint32_t channels, uint32_t frames, T* const* pointers)
    {
        if (channels > kMaxChannels)
            throw std::bad_alloc();
        if (pointers == nullptr)
            return;
        channels_ = channels;
        frames_ = frames;
        std::copy_n(pointers, channels, pointers_.begin());
    }
    // A writable view reads as a read-only one.
    template <typename U, typename = std::enable_if_t<std::is_const_v<T> && std::is_same_v<U, float>>>
    MultichannelBufferView(const MultichannelBufferView<U>& other)  // NOLINT: a widening, as T* to const T*
        : MultichannelBufferView(other.GetNumChannels(), other.GetNumFrames(), other.GetChannelPointers())
    {
    }
    MultichannelBufferView(const MultichannelBufferView&) = default;
    MultichannelBufferView& operator=(const MultichannelBufferView&) = default;
    ~MultichannelBufferView() override = default;

    uint32_t GetNumChannels() const { return channels_; }
    uint32_t GetNumFrames() const { return frames_; }
    bool IsEmpty() const { return channels_ == 0 || frames_ == 0; }
    T* GetChannel(uint32_t channel) const { return pointers_[channel]; }
    T* const* GetChannelPointers() const { return pointers_.data(); }

    // The same channels without their first min(frames, n) frames.
    MultichannelBufferView Offset(uint32_t n) const
    {
        MultichannelBufferView view = *this;
        const uint32_t skip = std::min(frames_, n);
        for (uint32_t c = 0; c < channels_; ++c)
            view.pointers_[c] += skip;
        view.frames_ = frames_ - skip;
        return view;
    }
    // The same channels' first min(frames, n) frames.
    MultichannelBufferView Truncated(uint32_t n) const
    {
        MultichannelBufferView view = *this;
        view.frames_ = std::min(frames_, n);
        return view;
    }
    // `count` channels from `first` on, within the view's channels.
    MultichannelBufferView Channels(uint32_t first, uint32_t count) const
    {
        MultichannelBufferView view;
        view.frames_ = frames_;
        view.channels_ = first < channels_ ? std::min(count, channels_ - first) : 0;
        std::copy_n(pointers_.begin() + std::min(first, channels_), view.channels_, view.pointers_.begin());
        return view;
    }
    // Copies the samples of a view of the same channel and frame counts; any other shape copies
    // nothing.
    template <typename U>
    void CopyFrom(const MultichannelBufferView<U>& source) const
    {
        static_assert(!std::is_const_v<T>, "a read-only view cannot be written");
        if (source.GetNumChannels() != channels_ || source.GetNumFrames() != frames_)
            return;
        for (uint32_t c = 0; c < channels_; ++c)
            std::copy_n(source.GetChannel(c), frames_, pointers_[c]);
    }

    // Forgets the channels and frames; the samples stay where they are.
    void clear() override
    {
        channels_ = 0;
        frames_ = 0;
        pointers_.fill(nullptr);
    }

private:
    uint32_t channels_ = 0;
    uint32_t frames_ = 0;
    std::array<T*, kMaxChannels> pointers_{};
};

}  // namespace DSP
