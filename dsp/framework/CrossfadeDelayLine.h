#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace DSP {

// A circular per-sample delay whose delay can change while audio runs without a click: a change
// on a running line crossfades linearly from the old read position to the new one over 128
// steps. Elements keep one per channel for their latency-aligned dry signal; the ring is sized
// once, so nothing here allocates after construction.
//
// The old read index doubles as a marker: the ring length N means the line has processed no
// sample since construction or Reset, and a new delay then takes effect at once.
template <typename T>
class CrossfadeDelayLine {
public:
    // [ui-thread] A ring of `length` zeros; the largest delay it holds is length - 1. A length of
    // 0 is taken as 1 (a line that can only pass its input through).
    explicit CrossfadeDelayLine(uint32_t length);

    // [processing-thread] A delay above length - 1 is ignored (the old delay stays). On a line
    // that has processed nothing since construction or Reset the delay changes at once;
    // otherwise it waits and crossfades in with the next sample, after a running crossfade has
    // ended. A later request replaces one that waits.
    void SetDelay(uint32_t delay);
    // [processing-thread] One sample in, one (blended while fading) out.
    T Process(T x);
    // [processing-thread] Zeroes the ring and keeps the delay (the waiting one, if any); the next
    // SetDelay jumps without a crossfade.
    void Reset();
    // [processing-thread] The same as Reset.
    void Clear() { Reset(); }

    // Block forms, each giving exactly what pushing the samples one by one would give.
    // [processing-thread] In place; the form to use while a change waits or a crossfade runs.
    void ProcessBlockWithCrossfade(uint32_t frames, T* samples);
    // [processing-thread] For frames < length with nothing waiting or fading; source and
    // destination must not overlap.
    void ProcessShortBlock(const T* source, T* destination, uint32_t frames);
    // [processing-thread] For frames >= length with nothing waiting or fading; source and
    // destination must not overlap.
    void ProcessLongBlock(const T* source, T* destination, uint32_t frames);

    // A ring of one sample holds no delay: it can only pass its input through, and no change of
    // delay ever waits or fades on it.
    bool PassesThrough() const { return length_ == 1; }
    // [processing-thread] For a line that PassesThrough: the same as the other block forms.
    void PassThrough(const T* source, T* destination, uint32_t frames);

    // The delay that the read index gives now (during a crossfade: the new one).
    uint32_t GetDelay() const;
    uint32_t GetLength() const { return length_; }
    bool IsPending() const { return pending_; }
    bool IsFading() const { return fading_; }
    // True while a change waits or fades: the block form must then be ProcessBlockWithCrossfade.
    bool NeedsCrossfade() const { return pending_ || fading_; }

private:
    uint32_t Wrap(int64_t index) const;
    void StartCrossfade();
    void AdvanceOldRead(uint32_t frames);

    std::vector<T> buffer_;
    uint32_t length_;
    T fade_ = 0;
    T fadeStep_ = T(1) / T(128);
    uint32_t pendingDelay_ = 0;
    bool pending_ = false;
    bool fading_ = false;
    uint32_t write_ = 0;
    uint32_t read_ = 0;
    uint32_t oldRead_;
};

// Inline: a root element's dry side runs it for every channel of every block.
template <typename T>
inline void CrossfadeDelayLine<T>::PassThrough(const T* source, T* destination, uint32_t frames)
{
    if (frames == 0)
        return;
    std::memcpy(destination, source, frames * sizeof(T));
    // What the other forms leave: the last input in the ring, both indices at 0, and the marker
    // saying that the line has processed a sample.
    buffer_[0] = source[frames - 1];
    write_ = 0;
    read_ = 0;
    oldRead_ = 0;
}

extern template class CrossfadeDelayLine<float>;

}  // namespace DSP
