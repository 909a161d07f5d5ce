/*
 * Delays a signal in place by swapping it through a ring whose size is the delay itself. The
 * constructor reserves the largest ring, SetDelaySamples sizes and clears it within that room, and
 * Process runs it while active.
 */
#include "dsp/framework/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace DSP {

void DelayLine::Ring::Process(unsigned n, float* block)
{
    const auto size = static_cast<unsigned>(samples.size());
    if (size == 0 || n == 0)
        return;
    for (unsigned i = 0; i < n; ++i) {
        // The slot holds the sample stored one full turn earlier, so one index serves for reading
        // and writing.
        std::swap(block[i], samples[writePosition]);
        if (++writePosition >= size)
            writePosition = 0;
    }
}

void DelayLine::Ring::Assign(unsigned n, float value)
{
    samples.assign(n, value);
}

DelayLine::DelayLine(float sampleRate, float maxMilliseconds)
    : sampleRate_(sampleRate), maxMilliseconds_(maxMilliseconds)
{
    // Single precision on purpose, and a ceiling: 10.01 ms at 44.1 kHz must hold 442 samples.
    const float samples = std::ceil(maxMilliseconds / 1000.0f * sampleRate);
    if (samples > 0.0f)
        maxSamples_ = static_cast<unsigned>(samples);
    ring_.samples.reserve(maxSamples_);
}

void DelayLine::SetDelaySamples(unsigned samples)
{
    delaySamples_ = std::min(samples, maxSamples_);
    delayMilliseconds_ = sampleRate_ > 0.0f ? static_cast<float>(delaySamples_) / sampleRate_ * 1000.0f : 0.0f;
    ring_.Assign(delaySamples_, 0.0f);
    // A shorter ring could otherwise leave the index past its end, for example at 50 after a
    // change from 100 samples to 10.
    ring_.writePosition = 0;
    ring_.active = delaySamples_ > 0;
}

void DelayLine::Clear()
{
    if (!ring_.active)
        return;
    std::fill(ring_.samples.begin(), ring_.samples.end(), 0.0f);
    ring_.writePosition = 0;
}

void DelayLine::Process(unsigned n, float* block)
{
    if (ring_.active)
        ring_.Process(n, block);
}

}  // namespace DSP
