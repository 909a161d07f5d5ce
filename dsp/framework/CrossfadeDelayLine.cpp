#include "dsp/framework/CrossfadeDelayLine.h"

#include <algorithm>
#include <cstring>

namespace DSP {

namespace {

// v modulo n; the division only for a value past twice the ring, which a block shorter than the
// ring never reaches: a block's few samples would otherwise wait on two or three divisions.
uint32_t Reduce(uint64_t v, uint32_t n)
{
    if (v < n)
        return static_cast<uint32_t>(v);
    if (v - n < n)
        return static_cast<uint32_t>(v - n);
    return static_cast<uint32_t>(v % n);
}

// Most runs of a latency's line are empty (no delay, no wrap): they cost no call.
template <typename T>
void CopyRun(T* destination, const T* source, uint32_t count)
{
    if (count != 0)
        std::memcpy(destination, source, count * sizeof(T));
}

}  // namespace

template <typename T>
CrossfadeDelayLine<T>::CrossfadeDelayLine(uint32_t length)
    : buffer_(std::max<uint32_t>(length, 1), T(0)), length_(std::max<uint32_t>(length, 1)), oldRead_(length_)
{
}

template <typename T>
uint32_t CrossfadeDelayLine<T>::Wrap(int64_t index) const
{
    const int64_t n = length_;
    index %= n;
    return static_cast<uint32_t>(index < 0 ? index + n : index);
}

template <typename T>
uint32_t CrossfadeDelayLine<T>::GetDelay() const
{
    return write_ >= read_ ? write_ - read_ : write_ + length_ - read_;
}

template <typename T>
void CrossfadeDelayLine<T>::SetDelay(uint32_t delay)
{
    if (delay > length_ - 1)
        return;
    if (!pending_ && !fading_ && GetDelay() == delay)
        return;
    if (oldRead_ == length_) {
        read_ = Wrap(static_cast<int64_t>(write_) - delay);
        return;
    }
    pendingDelay_ = delay;
    pending_ = true;
}

template <typename T>
void CrossfadeDelayLine<T>::StartCrossfade()
{
    oldRead_ = read_;
    read_ = Wrap(static_cast<int64_t>(write_) - pendingDelay_);
    fade_ = fadeStep_;
    fading_ = true;
    pending_ = false;
}

template <typename T>
T CrossfadeDelayLine<T>::Process(T x)
{
    if (pending_ && !fading_)
        StartCrossfade();
    buffer_[write_] = x;
    const T out = fading_ ? fade_ * buffer_[read_] + (T(1) - fade_) * buffer_[oldRead_] : buffer_[read_];
    if (++write_ >= length_)
        write_ = 0;
    if (++read_ >= length_)
        read_ = 0;
    // The marker N moves to 0 like any index at the wrap: the line has now processed a sample.
    if (++oldRead_ >= length_)
        oldRead_ = 0;
    if (fading_) {
        fade_ += fadeStep_;
        if (fade_ >= T(1))
            fading_ = false;
    }
    return out;
}

template <typename T>
void CrossfadeDelayLine<T>::AdvanceOldRead(uint32_t frames)
{
    if (frames == 0)
        return;
    // A plain modulo, not a single wrap: a block longer than the ring must not leave the index at
    // N, where it would read as "nothing processed" and let the next change jump without a fade.
    const uint64_t from = oldRead_ >= length_ ? uint64_t(0) : uint64_t(oldRead_) + 1;
    oldRead_ = Reduce(from + frames - 1, length_);
}

template <typename T>
void CrossfadeDelayLine<T>::ProcessBlockWithCrossfade(uint32_t frames, T* samples)
{
    uint32_t i = 0;
    for (; i < frames && (pending_ || fading_); ++i)
        samples[i] = Process(samples[i]);
    const uint32_t rest = frames - i;
    for (; i < frames; ++i) {
        buffer_[write_] = samples[i];
        samples[i] = buffer_[read_];
        if (++write_ >= length_)
            write_ = 0;
        if (++read_ >= length_)
            read_ = 0;
    }
    AdvanceOldRead(rest);
}

template <typename T>
void CrossfadeDelayLine<T>::ProcessShortBlock(const T* source, T* destination, uint32_t frames)
{
    if (frames == 0)
        return;
    const uint32_t delay = GetDelay();
    // The ring from the read index holds the last `delay` inputs, oldest first.
    const uint32_t held = std::min(frames, delay);
    const uint32_t firstPart = std::min(held, length_ - read_);
    CopyRun(destination, buffer_.data() + read_, firstPart);
    CopyRun(destination + firstPart, buffer_.data(), held - firstPart);
    if (frames > held)
        CopyRun(destination + held, source, frames - held);

    const uint32_t toEnd = std::min(frames, length_ - write_);
    CopyRun(buffer_.data() + write_, source, toEnd);
    CopyRun(buffer_.data(), source + toEnd, frames - toEnd);
    write_ = Reduce(uint64_t(write_) + frames, length_);
    read_ = Reduce(uint64_t(read_) + frames, length_);
    AdvanceOldRead(frames);
}

template <typename T>
void CrossfadeDelayLine<T>::ProcessLongBlock(const T* source, T* destination, uint32_t frames)
{
    if (frames < length_) {
        ProcessShortBlock(source, destination, frames);
        return;
    }
    const uint32_t delay = GetDelay();
    const uint32_t firstPart = std::min(delay, length_ - read_);
    CopyRun(destination, buffer_.data() + read_, firstPart);
    CopyRun(destination + firstPart, buffer_.data(), delay - firstPart);
    CopyRun(destination + delay, source, frames - delay);

    // The last N inputs, the oldest where the next input will be written.
    const uint32_t write = Reduce(uint64_t(write_) + frames, length_);
    const T* last = source + (frames - length_);
    const uint32_t toEnd = length_ - write;
    CopyRun(buffer_.data() + write, last, toEnd);
    CopyRun(buffer_.data(), last + toEnd, length_ - toEnd);
    write_ = write;
    // The delay is below the ring's length, so one wrap is all it can take.
    read_ = write_ >= delay ? write_ - delay : write_ + length_ - delay;
    AdvanceOldRead(frames);
}

template <typename T>
void CrossfadeDelayLine<T>::Reset()
{
    const uint32_t delay = pending_ ? pendingDelay_ : GetDelay();
    std::fill(buffer_.begin(), buffer_.end(), T(0));
    fade_ = 0;
    pending_ = false;
    fading_ = false;
    write_ = 0;
    read_ = delay == 0 ? 0 : length_ - delay;
    oldRead_ = length_;
}

template class CrossfadeDelayLine<float>;

}  // namespace DSP
