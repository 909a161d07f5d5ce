#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/crossover/IIRFilter.h"
#include "dsp/framework/DataTail.h"

namespace DSP {

// One stage of the hybrid crossover: the low band from a fourth-order IIR low-pass (two biquads),
// the high band as the input delayed by `direct delay` more than the low-pass input, minus the
// low band; so the two bands always add up to the delayed input, whatever the filter's phase.
//
// Delays, in samples: the filter reads the input delayed by the input delay i; the high band
// subtracts from the input delayed by d + i (d, the direct delay, compensates the low-pass's
// group delay at the cut-off); both outputs leave delayed by the output delay o, which aligns the
// bands of several stages. The undelayed high output is the high band before that output delay,
// for the next stage of a cascade.
class Crossover2band {
public:
    // [ui-thread, while the owner prepares] Pass-through filters and no delays (until Configure,
    // the low band is the input and the high band silence); room for delays of up to 100 ms on
    // top of the maximum block, so that Configure allocates nothing up to that bound.
    Crossover2band(uint32_t channelCount, float sampleRate, uint32_t maxBlock);
    virtual ~Crossover2band();
    Crossover2band(const Crossover2band&) = delete;
    Crossover2band& operator=(const Crossover2band&) = delete;

    // [processing-thread] The 12 coefficients of the two biquads (B0 B1 B2 A0 A1 A2 each; null:
    // pass-through), the direct, input and output delays. Clears the filters and every buffer.
    void Configure(const double* coefficients, uint32_t directDelay, uint32_t inputDelay, uint32_t outputDelay);

    // [processing-thread] n samples of every channel (a block longer than the maximum runs in
    // pieces of it). low is required; high and undelayedHigh may be null. Every argument is an
    // array of per-channel pointers; n = 0 writes nothing and changes nothing.
    void Process(const float* const* inputs, uint32_t n, float* const* low, float* const* high,
                 float* const* undelayedHigh);

    uint32_t GetChannelCount() const { return channelCount_; }
    uint32_t GetMaxBlock() const { return maxBlock_; }
    uint32_t GetDirectDelay() const { return directDelay_; }
    uint32_t GetInputDelay() const { return inputDelay_; }
    uint32_t GetOutputDelay() const { return outputDelay_; }
    float GetSampleRate() const { return sampleRate_; }

private:
    uint32_t channelCount_;
    uint32_t maxBlock_;
    uint32_t directDelay_ = 0;
    uint32_t inputDelay_ = 0;
    uint32_t outputDelay_ = 0;
    float sampleRate_;
    std::vector<std::shared_ptr<IIRFilter>> filters_;
    DataTail input_;
    DataTail low_;
    DataTail high_;
};

}  // namespace DSP
