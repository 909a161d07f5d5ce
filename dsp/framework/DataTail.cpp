#include "dsp/framework/DataTail.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace DSP {

template <typename T>
void DataTailT<T>::Buffer::Deleter::operator()(T* block) const
{
    ::operator delete (block, std::align_val_t{64});
}

template <typename T>
void DataTailT<T>::Grow(Buffer& buffer, int n, int keep)
{
    if (buffer.capacity >= n)
        return;
    // 64-byte aligned, so the vector routines may use their widest loads.
    T* grown = static_cast<T*>(::operator new (static_cast<size_t>(n) * sizeof(T), std::align_val_t{64}));
    keep = std::min(keep, buffer.length);
    if (keep > 0)
        std::memcpy(grown, buffer.samples.get(), static_cast<size_t>(keep) * sizeof(T));
    buffer.samples.reset(grown);
    buffer.capacity = n;
}

template <typename T>
void DataTailT<T>::RefreshPointers()
{
    channelPointers_.assign(static_cast<size_t>(channels_), nullptr);
    pointerArray_.assign(static_cast<size_t>(channels_), nullptr);
    for (int c = 0; c < channels_; ++c) {
        const Buffer& buffer = buffers_[static_cast<size_t>(c)];
        channelPointers_[static_cast<size_t>(c)] = buffer.length > 0 ? buffer.samples.get() : nullptr;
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
        Grow(buffer, size, 0);
        buffer.length = size;
        std::fill_n(buffer.samples.get(), size, T{});
    }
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
        Grow(buffer, n, buffer.length);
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
        Grow(buffer, size, kept);
        buffer.length = size;
        std::fill_n(buffer.samples.get() + kept, size - kept, T{});
    }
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
    for (size_t c = 0; c < pointerArray_.size(); ++c) {
        T* start = channelPointers_[c];
        pointerArray_[c] = start ? start + offset : nullptr;
    }
    return pointerArray_.data();
}

template class DataTailT<float>;

}  // namespace DSP
