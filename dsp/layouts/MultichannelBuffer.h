#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/layouts/ZeroPageAllocator.h"

namespace DSP {

namespace multichannel_buffer_detail {

// The common base of every multichannel view, so that holders can invalidate or clear a view
// without knowing whether it is writable.
class view_canary {
public:
    // Every channel points nowhere, with the view's channel and frame counts kept.
    virtual void Invalidate() = 0;
    virtual ~view_canary() = default;
    // Forgets the channels and frames.
    virtual void clear() = 0;
};

}  // namespace multichannel_buffer_detail

// An owning buffer of non-interleaved float channels in one block of storage: channel i starts
// i x capacity floats into it. Channel pointers and spans are valid until a Reserve that grows the
// buffer (or until the buffer is moved); never resize it on the processing thread.
class MultichannelBuffer {
public:
    // Fresh storage comes zeroed from the system and is not written until a channel is: a buffer
    // sized for the host's largest block costs no clearing, and no pages, for frames never used.
    using Storage = ZeroedVector<float>;

    // [ui-thread] Zeroed channels of `frames` frames each.
    MultichannelBuffer(uint32_t channels, uint32_t frames);
    // The copy and the moved-to buffer point into their own storage.
    MultichannelBuffer(const MultichannelBuffer& other);
    MultichannelBuffer(MultichannelBuffer&& other) noexcept;
    MultichannelBuffer& operator=(MultichannelBuffer&& other) noexcept;
    MultichannelBuffer& operator=(const MultichannelBuffer&) = delete;
    ~MultichannelBuffer() = default;

    // [ui-thread] Makes room for n frames per channel. With frames in use, each channel keeps its
    // samples at the start of its new place; new storage is zero.
    void Reserve(uint32_t frames);
    // [any-thread] Recomputes every pointer and span from the storage, capacity and frames.
    void UpdateChannelPointers();

    // Frames in use; assign and call UpdateChannelPointers. Not checked against the capacity.
    void SetFrames(uint32_t frames) { frames_ = frames; }

    uint32_t GetNumChannels() const { return channels_; }
    uint32_t GetCapacity() const { return capacity_; }
    uint32_t GetNumFrames() const { return frames_; }
    float* const* GetChannelPointers() { return pointers_.data(); }
    const std::vector<std::span<float>>& GetChannelSpans() const { return spans_; }
    const Storage& GetStorage() const { return storage_; }

private:
    uint32_t channels_;
    uint32_t capacity_ = 0;
    uint32_t frames_ = 0;
    Storage storage_;
    std::vector<float*> pointers_;
    std::vector<std::span<float>> spans_;
};

}  // namespace DSP
