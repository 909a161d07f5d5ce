#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/framework/AudioProcessor.h"
#include "dsp/framework/DataTail.h"

class Fir;

namespace DSP {
class PartConvNoLock;
}

// The offline region renderer's linear-phase splitter: a low and a middle band from long
// symmetric FIR kernels run by uniform partitioned convolution, and a top band that is the input
// delayed by the kernels' centre minus the two, so the three bands always sum to the delayed
// input whatever the kernels' ripple. Until DesignBands it is a single band that passes the
// input through with no latency.
//
// Used by the renderer's thread only, one pass at a time; Setup and DesignBands allocate,
// Process and ProcessInto do not unless a block exceeds the largest one set up.
class Crossover : public DSP::AudioProcessor {
public:
    // [render-thread] One band, nothing designed; prepares the kernel builder's transforms.
    Crossover();
    ~Crossover() override;
    Crossover(const Crossover&) = delete;
    Crossover& operator=(const Crossover&) = delete;

    // [render-thread] Sizes the in-place input copy and the pointer tables; keeps the design
    // (made anew for a new channel count).
    void Setup(int channels, int sampleRate, int maxBlockSize) override;
    // [render-thread] Three bands split at c0 < c1 Hz with kernels of transformLength - 1 taps
    // (a power of two) for the sample rate fs; width 1 gives rectangular responses shaped only by
    // the Kaiser window of beta, smaller widths raised-cosine transitions on a log-frequency axis.
    // Does nothing for transform lengths above 1,000,000 or that are not powers of two >= 8.
    void DesignBands(uint32_t transformLength, double c0, double c1, double fs, double width, double beta);
    // [render-thread] Each output channel receives band count * n samples, band b at b * n.
    // inputs and outputs may be the same channel buffers.
    void Process(const float* const* inputs, int n, float* const* outputs);
    // [render-thread] Band b of channel c into bands[b] at sample position start; the caller
    // keeps room there and advances the buffers' fill counts.
    void ProcessInto(const float* const* inputs, int n, DSP::DataTail* const* bands, int start);
    // [render-thread] Silence in the convolvers and the delay line.
    void Reset() override;

    int GetBandCount() const { return bandCount_; }
    // Samples by which every band lags the input.
    int GetLatency() const { return latency_; }
    // The magnitudes of bins 0 .. H / 2 that band 0 or 1 was designed from (empty before).
    const std::vector<float>& GetBandMagnitudes(int band) const { return magnitudes_[static_cast<size_t>(band)]; }

private:
    // Steps shared by both output forms: the delay line takes the block, each FIR band goes to
    // its table row, the top band is the delayed input minus the FIR bands.
    void Split(const float* const* inputs, int n, float* const* const* bandOutputs);

    struct Design {
        uint32_t transformLength = 0;
        double c0 = 0.0;
        double c1 = 0.0;
        double fs = 0.0;
        double width = 0.0;
        double beta = 0.0;
    };

    std::unique_ptr<Fir> fir_;
    Design design_;
    int bandCount_ = 1;
    int latency_ = 0;
    std::vector<std::unique_ptr<DSP::PartConvNoLock>> convolvers_;
    std::vector<std::vector<float>> magnitudes_{2};
    DSP::DataTail inputCopy_;
    DSP::DataTail delayLine_;
    // Rows of channel pointers, one row per band, rebuilt by every call.
    std::vector<float*> outputTable_;
    std::vector<float* const*> bandRows_;
};
