/*
 * Adapts the band splitter and the filterbank to the region renderer's interfaces and builds them
 * ready to use. Each factory method checks its arguments, sets up the wrapped object and returns
 * null when the arguments or the design are refused, so a caller never gets a half-configured
 * filter. The two wrappers only forward calls, converting between the interface's unsigned values
 * and the splitter's int ones.
 */
#include "dsp/crossover/RegionSplitterFilters.h"

#include <limits>

#include "dsp/crossover/OversampledFilterbank.h"
#include "dsp/crossover/ReadaheadBandSplitter.h"

namespace DSP {

namespace {

// Rectangular band responses: the transitions come from the window alone, whose side lobes at
// this beta lie far below anything audible.
constexpr double kBandWidth = 1.0;
constexpr double kKaiserBeta = 15.0;

// The splitter is a public member so that MakeBandSplit can set it up before handing out the
// interface.
class BandSplit final : public RegionBandSplit {
public:
    // Never negative: the shortest accepted transform, 8, gives 3.
    unsigned GetLatency() const override { return static_cast<unsigned>(splitter_.GetLatency()); }
    void SplitInto(const float* const* inputs, unsigned n, DataTail* const* bands, unsigned start) override
    {
        // Both casts need values within int's range; n beyond the largest block set up makes the
        // splitter regrow, which allocates.
        splitter_.ProcessInto(inputs, static_cast<int>(n), bands, static_cast<int>(start));
    }

    Crossover splitter_;
};

class Filterbank final : public RegionFilterbank {
public:
    unsigned GetFrameSize() const override { return bank_.GetFrameSize(); }
    unsigned GetHop() const override { return bank_.GetHop(); }
    unsigned GetLatency() const override { return bank_.GetLatency(); }
    unsigned FrameStride() const override { return bank_.FrameStride(); }
    // The bin goes through as an index, so the caller keeps it in range.
    float GetBinLowerEdge(unsigned bin) const override { return bank_.GetBinLowerEdges()[bin]; }
    float GetBinUpperEdge(unsigned bin) const override { return bank_.GetBinUpperEdges()[bin]; }
    void Analyze(const float* const* inputs, unsigned n, float* const* frames) override
    {
        bank_.Analyze(inputs, n, frames);
    }
    void Synthesize(const float* const* frames, unsigned n, float* const* outputs) override
    {
        bank_.Synthesize(frames, n, outputs);
    }

    OversampledFilterbank bank_;
};

}  // namespace

std::unique_ptr<RegionBandSplit> RegionSplitterFilters::MakeBandSplit(unsigned channels, int sampleRate,
                                                                      unsigned maxBlock, unsigned transformLength,
                                                                      double lowHz, double highHz) const
{
    // The splitter counts in int; a larger unsigned value would turn negative in the casts below.
    constexpr auto kLargest = static_cast<unsigned>(std::numeric_limits<int>::max());
    // Written as a negation so that a NaN cut-off is refused along with equal or swapped ones.
    if (channels == 0 || channels > kLargest || maxBlock == 0 || maxBlock > kLargest || sampleRate <= 0 ||
        !(lowHz < highHz))
        return nullptr;
    auto split = std::make_unique<BandSplit>();
    // Setup goes first, because DesignBands sizes the convolvers and the delay line from the
    // stored channels and block size.
    split->splitter_.Setup(static_cast<int>(channels), sampleRate, static_cast<int>(maxBlock));
    split->splitter_.DesignBands(transformLength, lowHz, highHz, sampleRate, kBandWidth, kKaiserBeta);
    // A design it refused leaves it one band, which is no split.
    if (split->splitter_.GetBandCount() != 3)
        return nullptr;
    return split;
}

std::unique_ptr<RegionFilterbank> RegionSplitterFilters::MakeFilterbank(unsigned channels, int sampleRate,
                                                                        unsigned frameSize, unsigned hop) const
{
    if (channels == 0 || sampleRate <= 0)
        return nullptr;
    auto bank = std::make_unique<Filterbank>();
    bank->bank_.SetChannelCount(channels);
    bank->bank_.SetSampleRate(sampleRate);
    // The frame and hop are judged by the bank itself; its refusal becomes a null result.
    if (!bank->bank_.SetFrame(frameSize, hop, OversampledFilterbank::kSincHannKaiser))
        return nullptr;
    return bank;
}

}  // namespace DSP
