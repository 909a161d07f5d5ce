#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace DSP::CrossOver {

// The biquad sections of one analog crossover band for every channel: up to two Linkwitz-Riley
// pairs (four sections) run over a whole block in one pass. Two channels share one
// double-precision vector lane pair, so a stereo band runs its recursion once per sample instead
// of once per channel; ProcessBandSet puts two bands of a channel pair in one vector where the
// processor has wider ones. The recursion is in double precision (transposed direct form II),
// samples in and out are floats. Every channel keeps its own state from block to block; a pass
// that leaves a channel's state non-finite (a NaN or infinite sample came in) clears that
// channel's state, so the bad samples come out of that pass as they are and the next pass
// starts that channel from silence.
class BandCascade {
public:
    static constexpr unsigned kPairs = 2;

    // [ui-thread, while the owner prepares] Pass-through sections, state zero.
    explicit BandCascade(unsigned channels);

    // [processing-thread] The 12 taps (B0 B1 B2 A0 A1 A2 twice) of pair p; each section is
    // divided by its A0 (a section with A0 = 0 keeps the taps it had). keepState false clears the
    // pair's state.
    void SetPair(unsigned pair, const double* taps, bool keepState);
    // [processing-thread] Every state to zero.
    void Reset();
    // [processing-thread] The whole band in one pass: pair 0, then the anti-denormal offset
    // (+-offset flipping sign on bit 7 of counter + t, the counter stepping once per sample and
    // the same for every channel), then the gain, then pair 1 when withSecondPair. Answers the
    // counter after the block.
    uint8_t ProcessBand(unsigned n, const float* const* sources, float* const* destinations, float gain, float offset,
                        uint8_t counter, bool withSecondPair);

    // One band's part in ProcessBands; a null band takes no part.
    struct Job {
        BandCascade* band = nullptr;
        float* const* destinations = nullptr;
        float gain = 1.0f;
        bool withSecondPair = false;
    };
    // [processing-thread] Two bands of the same channels from the same sources in one pass, as
    // ProcessBand each: independent recursions side by side keep the arithmetic units busy.
    static uint8_t ProcessBands(unsigned n, const float* const* sources, const Job& first, const Job& second,
                                float offset, uint8_t counter);
    // [processing-thread] Up to kMaxJobs bands of the same channels from the same sources, as
    // ProcessBand each, in as few passes as the processor allows: where it has four-lane double
    // vectors with fused multiply-add, one pass runs all bands of a channel pair (two bands per
    // vector, the sections with a second pair in the second vector; with eight-lane vectors the
    // first pair of four bands in one); otherwise two bands a pass as ProcessBands. maxLanes
    // caps the vectors' width in doubles (2, 4 or 8).
    static constexpr unsigned kMaxJobs = 4;
    static uint8_t ProcessBandSet(unsigned n, const float* const* sources, const Job* jobs, unsigned count,
                                  float offset, uint8_t counter, unsigned maxLanes = 8);
    // The widest vectors in doubles that ProcessBandSet uses on this processor: 2, 4 or 8.
    static unsigned WidestLanes();

    unsigned GetChannelCount() const { return channels_; }
    // Normalised B0 B1 B2 A1 A2 of section s (0 .. 3).
    std::array<double, 5> GetSection(unsigned s) const { return sections_[s]; }

private:
    // Per channel: once per pass, not per sample.
    void ZeroStateIfNotFinite();

    unsigned channels_;
    std::array<std::array<double, 5>, 2 * kPairs> sections_{};
    // Per channel pair and section: s1 and s2 of both lanes, lane-interleaved.
    std::vector<double> state_;
};

}  // namespace DSP::CrossOver
