#include "dsp/framework/DataTail.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dsp/layouts/ZeroPageAllocator.h"

namespace DSP {

template <typename T>
void DataTailT<T>::Buffer::Deleter::operator()(void* block) const
{
    ZeroPages::Free(block, bytes);
}

template <typename T>
bool DataTailT<T>::Grow(Buffer& buffer, int n, int keep)
{
    if (buffer.capacity >= n)
        return false;
    constexpr size_t kAlignment = 64;
    const size_t bytes = static_cast<size_t>(n) * sizeof(T) + kAlignment;
    void* block = ZeroPages::Allocate(bytes);
    const auto address = reinterpret_cast<uintptr_t>(block);
    T* grown = reinterpret_cast<T*>((address + kAlignment - 1) / kAlignment * kAlignment);
    keep = std::min(keep, buffer.length);
    if (keep > 0)
        std::memcpy(grown, buffer.samples, static_cast<size_t>(keep) * sizeof(T));
    buffer.block = std::unique_ptr<void, typename Buffer::Deleter>(block, typename Buffer::Deleter{bytes});
    buffer.samples = grown;
    buffer.capacity = n;
    buffer.zeroed = keep > 0 ? 0 : n;
    return true;
}

template <typename T>
void DataTailT<T>::RefreshPointers()
{
    channelPointers_.assign(static_cast<size_t>(channels_), nullptr);
    pointerArray_.assign(static_cast<size_t>(channels_), nullptr);
    for (int c = 0; c < channels_; ++c) {
        const Buffer& buffer = buffers_[static_cast<size_t>(c)];
        channelPointers_[static_cast<size_t>(c)] = buffer.length > 0 ? buffer.samples : nullptr;
    }
}

template <typename T>
void DataTailT<T>::Configure(int channels, int blockCapacity, int historyLength)
{
    channels_ = std::max(channels, 0);
    blockCapacity_ = std::max(blockCapacity, 0);
    historyLength_ = std::max(historyLength, 0);
    const int size = Size();
    // The list only grows: a later set-up with more channels reuses what is there.
    if (buffers_.size() < static_cast<size_t>(channels_))
        buffers_.resize(static_cast<size_t>(channels_));
    for (int c = 0; c < channels_; ++c) {
        Buffer& buffer = buffers_[static_cast<size_t>(c)];
        if (touched_)
            buffer.zeroed = 0;
        // New storage is zeros already, and so is what the last Configure zeroed while nothing
        // wrote since: writing them again would touch every page of a buffer that a meter sized
        // for the host's largest block may never fill.
        Grow(buffer, size, 0);
        buffer.length = size;
        if (buffer.zeroed < size) {
            std::fill_n(buffer.samples + buffer.zeroed, size - buffer.zeroed, T{});
            buffer.zeroed = size;
        }
    }
    touched_ = false;
    RefreshPointers();
    fill_ = historyLength_;
}

template <typename T>
void DataTailT<T>::Setup(int channels, int sampleRate, int blockCapacity, int historyLength)
{
    sampleRate_ = sampleRate;
    Configure(channels, blockCapacity, historyLength);
}

template <typename T>
void DataTailT<T>::Reserve(int channels, int n)
{
    channels = std::max(channels, 0);
    // Even an empty buffer gets a sample, so that every reserved channel has storage.
    n = std::max(n, 1);
    if (buffers_.size() < static_cast<size_t>(channels))
        buffers_.resize(static_cast<size_t>(channels));
    channelPointers_.reserve(static_cast<size_t>(channels));
    pointerArray_.reserve(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        Buffer& buffer = buffers_[static_cast<size_t>(c)];
        // Samples still known to be zero are not copied: the new storage holds zeros already, and
        // copying them would fault in the pages of both blocks.
        const bool allZero = !touched_ && buffer.zeroed >= buffer.length;
        Grow(buffer, n, allZero ? 0 : buffer.length);
    }
    RefreshPointers();
}

template <typename T>
void DataTailT<T>::SetCapacity(int blockCapacity)
{
    blockCapacity = std::max(blockCapacity, 0);
    if (historyLength_ + blockCapacity < 1)
        blockCapacity = 1;
    blockCapacity_ = blockCapacity;
    const int size = Size();
    for (int c = 0; c < channels_; ++c) {
        Buffer& buffer = buffers_[static_cast<size_t>(c)];
        const int kept = std::min(historyLength_, buffer.length);
        if (!Grow(buffer, size, kept))
            std::fill_n(buffer.samples + kept, size - kept, T{});
        buffer.length = size;
    }
    // The kept history is the caller's: no longer known to be zero.
    touched_ = true;
    RefreshPointers();
    fill_ = historyLength_;
}

template <typename T>
bool DataTailT<T>::Append(const T* const* sources, int n, int sourceOffset)
{
    if (n == 0)
        return true;
    if (n < 0 || fill_ + n > Size())
        return false;
    touched_ = true;
    for (int c = 0; c < channels_; ++c)
        std::memcpy(channelPointers_[static_cast<size_t>(c)] + fill_, sources[c] + sourceOffset,
                    static_cast<size_t>(n) * sizeof(T));
    fill_ += n;
    return true;
}

template <typename T>
bool DataTailT<T>::Commit(int n)
{
    if (n < 0 || fill_ + n > Size())
        return false;
    touched_ = true;
    fill_ += n;
    return true;
}

template <typename T>
void DataTailT<T>::Consume(int n)
{
    if (n <= 0)
        return;
    int keep = std::min(fill_ - n, historyLength_);
    keep = std::min(keep, Size() - n);
    keep = std::max(keep, 0);
    // Kept samples may overlap the front they move to, hence a move rather than a copy.
    for (int c = 0; c < channels_ && keep > 0; ++c) {
        T* samples = channelPointers_[static_cast<size_t>(c)];
        std::memmove(samples, samples + n, static_cast<size_t>(keep) * sizeof(T));
    }
    fill_ = keep;
}

template <typename T>
T* const* DataTailT<T>::ChannelPointers(int offset)
{
    touched_ = true;
    for (size_t c = 0; c < pointerArray_.size(); ++c) {
        T* start = channelPointers_[c];
        pointerArray_[c] = start ? start + offset : nullptr;
    }
    return pointerArray_.data();
}

template class DataTailT<float>;

}  // namespace DSP
