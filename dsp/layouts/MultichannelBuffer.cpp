#include "dsp/layouts/MultichannelBuffer.h"

#include <algorithm>
#include <utility>

namespace DSP {

MultichannelBuffer::MultichannelBuffer(uint32_t channels, uint32_t frames) : channels_(channels)
{
    Reserve(frames);
    frames_ = frames;
    UpdateChannelPointers();
}

MultichannelBuffer::MultichannelBuffer(const MultichannelBuffer& other)
    : channels_(other.channels_), capacity_(other.capacity_), frames_(other.frames_), storage_(other.storage_)
{
    UpdateChannelPointers();
}

MultichannelBuffer::MultichannelBuffer(MultichannelBuffer&& other) noexcept
    : channels_(other.channels_), capacity_(other.capacity_), frames_(other.frames_),
      storage_(std::move(other.storage_))
{
    UpdateChannelPointers();
    other.capacity_ = 0;
    other.frames_ = 0;
    other.UpdateChannelPointers();
}

MultichannelBuffer& MultichannelBuffer::operator=(MultichannelBuffer&& other) noexcept
{
    channels_ = other.channels_;
    capacity_ = other.capacity_;
    frames_ = other.frames_;
    if (this != &other)
        storage_ = std::move(other.storage_);
    UpdateChannelPointers();
    // The source keeps its channels, each now an empty span; a buffer moved into itself is such a
    // source too.
    other.capacity_ = 0;
    other.frames_ = 0;
    Storage().swap(other.storage_);
    other.UpdateChannelPointers();
    return *this;
}

void MultichannelBuffer::Reserve(uint32_t frames)
{
    if (capacity_ >= frames)
        return;
    const uint32_t oldCapacity = capacity_;
    Storage kept;
    std::vector<std::span<float>> keptSpans;
    if (frames_ > 0) {
        kept = std::move(storage_);
        keptSpans = std::move(spans_);
        storage_.clear();
        spans_.clear();
    }
    capacity_ = frames;
    // Always a new block, never the old one grown in place: the allocator leaves new elements as
    // the block gives them, which only a fresh block gives as zero.
    Storage(static_cast<size_t>(channels_) * frames).swap(storage_);
    UpdateChannelPointers();
    // Frames in use are not checked against the capacity when they are set; a channel never
    // gives more than its own old place, so an overstated count cannot read past the old storage.
    const size_t keep = std::min<size_t>(frames_, oldCapacity);
    for (size_t i = 0; i < keptSpans.size() && i < channels_; ++i)
        std::copy_n(kept.data() + i * oldCapacity, keep, pointers_[i]);
}

void MultichannelBuffer::UpdateChannelPointers()
{
    pointers_.resize(channels_, nullptr);
    spans_.resize(channels_);
    // A moved-from buffer has no storage: its channels point nowhere.
    float* start = storage_.empty() ? nullptr : storage_.data();
    for (uint32_t i = 0; i < channels_; ++i) {
        float* channel = start != nullptr ? start + static_cast<size_t>(i) * capacity_ : nullptr;
        pointers_[i] = channel;
        spans_[i] = std::span<float>(channel, channel != nullptr ? frames_ : 0);
    }
}

}  // namespace DSP
