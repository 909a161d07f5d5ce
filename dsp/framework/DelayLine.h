#pragma once

#include <vector>

namespace DSP {

// A plain delay of a whole number of samples, sized in milliseconds, for signals that must line
// up with a latency elsewhere (the meters, the transform). Changing the delay clears its
// history; it does not crossfade.
class DelayLine {
public:
    // The delay itself: a ring as long as the delay, swapped with the signal sample by sample.
    struct Ring {
        // [processing-thread] Delays n samples in place by exactly samples.size(). Callers run it
        // only while active; an empty ring or n = 0 leaves the block alone.
        void Process(unsigned n, float* block);
        // [any-thread] n copies of value; callers then reset writePosition and set active.
        // Allocates nothing while n stays within the reserved capacity.
        void Assign(unsigned n, float value);

        std::vector<float> samples;
        unsigned writePosition = 0;
        bool active = false;
    };

    // [ui-thread] Reserves the maximum, ceil(maxMilliseconds / 1000 * sampleRate) samples, so
    // that later delay changes allocate nothing. A maximum or rate that is not positive (or not
    // a number) gives a maximum of 0.
    DelayLine(float sampleRate, float maxMilliseconds);

    // [processing-thread] The smaller of samples and the maximum becomes the delay; the history
    // is cleared. 0 turns the delay off.
    void SetDelaySamples(unsigned samples);
    // [processing-thread] Clears the history of an active delay, keeping its length.
    void Clear();
    // [processing-thread] Delays the block in place; does nothing while the delay is off.
    void Process(unsigned n, float* block);

    float GetSampleRate() const { return sampleRate_; }
    float GetMaxMilliseconds() const { return maxMilliseconds_; }
    unsigned GetMaxSamples() const { return maxSamples_; }
    float GetDelayMilliseconds() const { return delayMilliseconds_; }
    unsigned GetDelaySamples() const { return delaySamples_; }
    const Ring& GetRing() const { return ring_; }

private:
    float sampleRate_;
    float maxMilliseconds_;
    Ring ring_;
    unsigned maxSamples_ = 0;
    float delayMilliseconds_ = 0.0f;
    unsigned delaySamples_ = 0;
};

}  // namespace DSP
