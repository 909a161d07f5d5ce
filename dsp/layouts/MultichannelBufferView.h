#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "dsp/layouts/MultichannelBuffer.h"

namespace DSP {

// A non-owning view of up to kMaxChannels channels of one frame count. Per channel it keeps a
// span (first sample and length, always the frame count), and beside the spans a table of the
// channels' first-sample pointers for calls that take channel arrays; in a view made from spans
// (of a buffer or another view, and after Offset or Truncated) a channel of length 0 has a null
// entry there. T is float (a writable view) or float const (a read-only one). The view lives in
// place: it holds no heap memory, so making, trimming or passing one by value never allocates.
template <typename T>
class MultichannelBufferView : public multichannel_buffer_detail::view_canary {
    static_assert(std::is_same_v<std::remove_const_t<T>, float>, "a view of float samples");

public:
    static constexpr uint32_t kMaxChannels = 24;

    // Span{} is no channel (null, 0 frames); the spans past a view's channels are left unmade.
    struct Span {
        T* data;
        uint64_t length;
    };

    // No channels, no frames.
    MultichannelBufferView() = default;
    // Over the buffer's channel spans. Throws std::bad_alloc past kMaxChannels.
    explicit MultichannelBufferView(MultichannelBuffer& buffer) : frames_(buffer.GetNumFrames())
    {
        for (const std::span<float>& span : buffer.GetChannelSpans())
            AddSpan(Span{span.data(), span.size()});
    }
    // Over `channels` pointers of `frames` samples each; the table keeps the pointers even for 0
    // frames. Throws std::bad_alloc past kMaxChannels; a null table gives no channels.
    MultichannelBufferView(uint32_t channels, uint32_t frames, T* const* pointers)
    {
        if (channels > kMaxChannels)
            throw std::bad_alloc();
        if (pointers == nullptr)
            return;
        frames_ = frames;
        for (uint32_t c = 0; c < channels; ++c) {
            spans_[c] = Span{pointers[c], frames};
            pointers_[c] = pointers[c];
        }
        spanCount_ = channels;
        pointerCount_ = channels;
    }
    // A writable view reads as a read-only one.
    template <typename U, typename = std::enable_if_t<std::is_const_v<T> && std::is_same_v<U, float>>>
    MultichannelBufferView(const MultichannelBufferView<U>& other)  // NOLINT: a widening, as T* to const T*
        : frames_(other.GetNumFrames())
    {
        for (uint32_t c = 0; c < other.GetNumChannels(); ++c) {
            const typename MultichannelBufferView<U>::Span span = other.GetSpan(c);
            AddSpan(Span{span.data, span.length});
        }
    }
    MultichannelBufferView(const MultichannelBufferView& other)
        : view_canary(other), spanCount_(other.spanCount_), pointers_(other.pointers_),
          pointerCount_(other.pointerCount_), frames_(other.frames_)
    {
        if (spanCount_ > kMaxChannels || pointerCount_ > kMaxChannels)
            throw std::bad_alloc();
        std::copy_n(other.spans_.begin(), spanCount_, spans_.begin());
    }
    MultichannelBufferView& operator=(const MultichannelBufferView& other)
    {
        if (this == &other)
            return *this;
        spanCount_ = other.spanCount_;
        std::copy_n(other.spans_.begin(), spanCount_, spans_.begin());
        pointers_ = other.pointers_;
        pointerCount_ = other.pointerCount_;
        frames_ = other.frames_;
        return *this;
    }
    ~MultichannelBufferView() override = default;

    uint32_t GetNumChannels() const { return static_cast<uint32_t>(spanCount_); }
    uint32_t GetNumFrames() const { return frames_; }
    bool IsEmpty() const { return spanCount_ == 0 || frames_ == 0; }
    // The channel's first sample (its span's, also for a channel of 0 frames).
    // Past the view's channels: no channel (null, 0 frames).
    T* GetChannel(uint32_t channel) const { return channel < spanCount_ ? spans_[channel].data : nullptr; }
    Span GetSpan(uint32_t channel) const { return channel < spanCount_ ? spans_[channel] : Span{}; }
    T* const* GetChannelPointers() const { return pointers_.data(); }

    // The same channels without their first min(frames, n) frames.
    MultichannelBufferView Offset(uint32_t n) const
    {
        MultichannelBufferView view = *this;
        const uint32_t skip = std::min(frames_, n);
        for (uint64_t c = 0; c < spanCount_; ++c) {
            view.spans_[c].data += skip;
            view.spans_[c].length -= skip;
        }
        view.frames_ = frames_ - skip;
        view.RebuildPointers();
        return view;
    }
    // The same channels' first min(frames, n) frames.
    MultichannelBufferView Truncated(uint32_t n) const
    {
        MultichannelBufferView view = *this;
        const uint32_t cut = frames_ - std::min(frames_, n);
        for (uint64_t c = 0; c < spanCount_; ++c)
            view.spans_[c].length -= cut;
        view.frames_ = frames_ - cut;
        view.RebuildPointers();
        return view;
    }
    // `count` channels from `first` on, within the view's channels.
    MultichannelBufferView Channels(uint32_t first, uint32_t count) const
    {
        MultichannelBufferView view;
        view.frames_ = frames_;
        const uint32_t channels = GetNumChannels();
        const uint32_t taken = first < channels ? std::min(count, channels - first) : 0;
        for (uint32_t c = 0; c < taken; ++c)
            view.AddSpan(spans_[first + c]);
        return view;
    }
    // Copies the samples of a view of the same channel and frame counts, channel by channel as by
    // a memory move (source and destination may overlap); any other shape copies nothing.
    template <typename U>
    void CopyFrom(const MultichannelBufferView<U>& source) const
    {
        static_assert(!std::is_const_v<T>, "a read-only view cannot be written");
        if (source.GetNumChannels() != GetNumChannels() || source.GetNumFrames() != frames_)
            return;
        for (uint32_t c = 0; c < GetNumChannels(); ++c) {
            const auto from = source.GetSpan(c);
            if (from.length != 0 && from.data != nullptr && spans_[c].data != nullptr)
                std::memmove(spans_[c].data, from.data, static_cast<size_t>(from.length) * sizeof(float));
        }
    }

    void Invalidate() override
    {
        for (uint64_t c = 0; c < spanCount_; ++c)
            spans_[c] = Span{nullptr, frames_};
        for (uint64_t c = 0; c < pointerCount_; ++c)
            pointers_[c] = nullptr;
    }
    // Forgets the channels and frames; the samples stay where they are.
    void clear() override
    {
        spans_.fill(Span{});
        pointers_.fill(nullptr);
        spanCount_ = 0;
        pointerCount_ = 0;
        frames_ = 0;
    }

private:
    template <typename>
    friend class MultichannelBufferView;

    // Throws std::bad_alloc for a channel past kMaxChannels.
    void AddSpan(Span span)
    {
        if (spanCount_ >= kMaxChannels)
            throw std::bad_alloc();
        spans_[spanCount_] = span;
        pointers_[pointerCount_] = span.length != 0 ? span.data : nullptr;
        ++spanCount_;
        ++pointerCount_;
    }
    void RebuildPointers()
    {
        for (uint64_t c = 0; c < spanCount_; ++c)
            pointers_[c] = spans_[c].length != 0 ? spans_[c].data : nullptr;
        pointerCount_ = spanCount_;
    }

    // Only the first spanCount_ spans are ever read or copied: the rest stay unwritten, so that
    // making a view (several every block on the processing thread) clears no more than the
    // pointer table, which callers may read past the view's channels and find null there.
    std::array<Span, kMaxChannels> spans_;
    uint64_t spanCount_ = 0;
    std::array<T*, kMaxChannels> pointers_{};
    uint64_t pointerCount_ = 0;
    uint32_t frames_ = 0;
};

}  // namespace DSP
