#include "dsp/framework/DataTail.h"

#include <algorithm>

#include "platform/vmath/VMath.h"

namespace DSP {

void DataTail::Buffer::Deleter::operator()(float* block) const
{
    VMath::Free(block);
}

void DataTail::Setup(int channels, int sampleRate, int blockCapacity, int tailLength)
{
    channels_ = std::max(channels, 0);
    sampleRate_ = sampleRate;
    blockCapacity_ = std::max(blockCapacity, 0);
    tailLength_ = std::max(tailLength, 0);
    const int size = Size();
    // The list only grows: a later set-up with more channels reuses what is there.
    if (buffers_.size() < static_cast<size_t>(channels_))
        buffers_.resize(static_cast<size_t>(channels_));
    channelPointers_.assign(static_cast<size_t>(channels_), nullptr);
    for (int c = 0; c < channels_; ++c) {
        Buffer& buffer = buffers_[static_cast<size_t>(c)];
        if (buffer.length != size) {
            buffer.samples.reset(size > 0 ? VMath::Malloc32f(size) : nullptr);
            buffer.length = buffer.samples ? size : 0;
        }
        channelPointers_[static_cast<size_t>(c)] = buffer.samples.get();
        VMath::Zero32f(buffer.samples.get(), buffer.length);
    }
    pointerArray_.assign(static_cast<size_t>(channels_), nullptr);
    fill_ = tailLength_;
}

void DataTail::SetCapacity(int blockCapacity)
{
    if (tailLength_ + blockCapacity < 1)
        blockCapacity = 1 - tailLength_;
    if (tailLength_ == 0) {
        Setup(channels_, sampleRate_, blockCapacity, 0);
        return;
    }
    const int keep = tailLength_;
    std::vector<float> aside(static_cast<size_t>(keep) * static_cast<size_t>(channels_));
    for (int c = 0; c < channels_; ++c)
        VMath::Copy32f(channelPointers_[static_cast<size_t>(c)], aside.data() + static_cast<size_t>(c) * keep, keep);
    Setup(channels_, sampleRate_, blockCapacity, keep);
    for (int c = 0; c < channels_; ++c)
        VMath::Copy32f(aside.data() + static_cast<size_t>(c) * keep, channelPointers_[static_cast<size_t>(c)], keep);
    fill_ = keep;
}

bool DataTail::Append(const float* const* source, int n, int sourceOffset)
{
    if (n == 0)
        return true;
    if (n < 0 || fill_ + n > Size())
        return false;
    for (int c = 0; c < channels_; ++c)
        VMath::Copy32f(source[c] + sourceOffset, channelPointers_[static_cast<size_t>(c)] + fill_, n);
    fill_ += n;
    return true;
}

void DataTail::Consume(int n)
{
    if (n <= 0)
        return;
    int keep = std::min(fill_ - n, tailLength_);
    keep = std::min(keep, Size() - n);
    keep = std::max(keep, 0);
    // Kept samples may overlap the front they move to, hence a move rather than a copy.
    for (int c = 0; c < channels_; ++c) {
        float* samples = channelPointers_[static_cast<size_t>(c)];
        VMath::Move32f(samples + n, samples, keep);
    }
    fill_ = keep;
}

float* const* DataTail::ChannelPointers(int offset)
{
    for (size_t c = 0; c < pointerArray_.size(); ++c) {
        float* start = channelPointers_[c];
        pointerArray_[c] = start ? start + offset : nullptr;
    }
    return pointerArray_.data();
}

}  // namespace DSP
