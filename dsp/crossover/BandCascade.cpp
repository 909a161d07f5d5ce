#include "dsp/crossover/BandCascade.h"

#include <algorithm>

namespace DSP::CrossOver {

namespace {

// Two lanes of doubles: two channels filtered in one instruction stream.
typedef double Lanes __attribute__((vector_size(16)));

constexpr unsigned kStatePerSection = 4;  // s1 and s2 of two lanes

// Two sections in cascade over n samples of the lane pair (in1, out1 null for a lone channel).
void RunPair(const std::array<double, 5>* sections, double* state, unsigned n, const float* in0, const float* in1,
             float* out0, float* out1)
{
    const Lanes b0a = {sections[0][0], sections[0][0]}, b1a = {sections[0][1], sections[0][1]},
                b2a = {sections[0][2], sections[0][2]}, a1a = {sections[0][3], sections[0][3]},
                a2a = {sections[0][4], sections[0][4]};
    const Lanes b0b = {sections[1][0], sections[1][0]}, b1b = {sections[1][1], sections[1][1]},
                b2b = {sections[1][2], sections[1][2]}, a1b = {sections[1][3], sections[1][3]},
                a2b = {sections[1][4], sections[1][4]};
    Lanes s1a = {state[0], state[1]}, s2a = {state[2], state[3]};
    Lanes s1b = {state[4], state[5]}, s2b = {state[6], state[7]};
    for (unsigned t = 0; t < n; ++t) {
        const Lanes x = {in0[t], in1 != nullptr ? in1[t] : 0.0f};
        const Lanes ya = b0a * x + s1a;
        s1a = b1a * x - a1a * ya + s2a;
        s2a = b2a * x - a2a * ya;
        const Lanes yb = b0b * ya + s1b;
        s1b = b1b * ya - a1b * yb + s2b;
        s2b = b2b * ya - a2b * yb;
        out0[t] = static_cast<float>(yb[0]);
        if (out1 != nullptr)
            out1[t] = static_cast<float>(yb[1]);
    }
    state[0] = s1a[0];
    state[1] = s1a[1];
    state[2] = s2a[0];
    state[3] = s2a[1];
    state[4] = s1b[0];
    state[5] = s1b[1];
    state[6] = s2b[0];
    state[7] = s2b[1];
}

// The four sections of a band with the offset and gain between its pairs, in one pass: the
// recursions of the sections are independent of each other from sample to sample, so running
// them in one loop lets them overlap instead of waiting on one another.
void RunBand(const std::array<double, 5>* sections, double* state, unsigned n, const float* in0, const float* in1,
             float* out0, float* out1, float gain, float offset, uint8_t counter)
{
    Lanes b0[4], b1[4], b2[4], a1[4], a2[4], s1[4], s2[4];
    for (int k = 0; k < 4; ++k) {
        b0[k] = Lanes{sections[k][0], sections[k][0]};
        b1[k] = Lanes{sections[k][1], sections[k][1]};
        b2[k] = Lanes{sections[k][2], sections[k][2]};
        a1[k] = Lanes{sections[k][3], sections[k][3]};
        a2[k] = Lanes{sections[k][4], sections[k][4]};
        s1[k] = Lanes{state[4 * k], state[4 * k + 1]};
        s2[k] = Lanes{state[4 * k + 2], state[4 * k + 3]};
    }
    const Lanes g = {gain, gain};
    for (unsigned t = 0; t < n; ++t) {
        Lanes x = {in0[t], in1 != nullptr ? in1[t] : 0.0f};
        for (int k = 0; k < 4; ++k) {
            const Lanes y = b0[k] * x + s1[k];
            s1[k] = b1[k] * x - a1[k] * y + s2[k];
            s2[k] = b2[k] * x - a2[k] * y;
            x = y;
            if (k == 1) {
                const double o = ((counter + t) & 0x80) != 0 ? -offset : offset;
                x = (x + Lanes{o, o}) * g;
            }
        }
        out0[t] = static_cast<float>(x[0]);
        if (out1 != nullptr)
            out1[t] = static_cast<float>(x[1]);
    }
    for (int k = 0; k < 4; ++k) {
        state[4 * k] = s1[k][0];
        state[4 * k + 1] = s1[k][1];
        state[4 * k + 2] = s2[k][0];
        state[4 * k + 3] = s2[k][1];
    }
}

}  // namespace

BandCascade::BandCascade(unsigned channels)
    : channels_(channels), state_(static_cast<size_t>((channels + 1) / 2) * 2 * kPairs * kStatePerSection, 0.0)
{
    for (auto& section : sections_)
        section = {1.0, 0.0, 0.0, 0.0, 0.0};
}

void BandCascade::SetPair(unsigned pair, const double* taps, bool keepState)
{
    if (pair >= kPairs || taps == nullptr)
        return;
    for (unsigned k = 0; k < 2; ++k) {
        const double* s = taps + 6 * k;
        if (s[3] == 0.0)
            continue;
        sections_[2 * pair + k] = {s[0] / s[3], s[1] / s[3], s[2] / s[3], s[4] / s[3], s[5] / s[3]};
    }
    if (keepState)
        return;
    const unsigned stride = 2 * kPairs * kStatePerSection;
    for (size_t p = 0; p < state_.size() / stride; ++p)
        std::fill_n(state_.begin() + p * stride + 2 * pair * kStatePerSection, 2 * kStatePerSection, 0.0);
}

void BandCascade::Reset()
{
    std::fill(state_.begin(), state_.end(), 0.0);
}

void BandCascade::ProcessPair(unsigned pair, unsigned n, const float* const* sources, float* const* destinations)
{
    if (pair >= kPairs)
        return;
    const unsigned stride = 2 * kPairs * kStatePerSection;
    for (unsigned c = 0; c < channels_; c += 2) {
        const bool both = c + 1 < channels_;
        double* state = state_.data() + (c / 2) * stride + 2 * pair * kStatePerSection;
        RunPair(&sections_[2 * pair], state, n, sources[c], both ? sources[c + 1] : nullptr, destinations[c],
                both ? destinations[c + 1] : nullptr);
    }
}

}  // namespace DSP::CrossOver

namespace DSP::CrossOver {

uint8_t BandCascade::ProcessBand(unsigned n, const float* const* sources, float* const* destinations, float gain,
                                 float offset, uint8_t counter, bool withSecondPair)
{
    const unsigned stride = 2 * kPairs * kStatePerSection;
    for (unsigned c = 0; c < channels_; c += 2) {
        const bool both = c + 1 < channels_;
        double* state = state_.data() + (c / 2) * stride;
        if (withSecondPair) {
            RunBand(sections_.data(), state, n, sources[c], both ? sources[c + 1] : nullptr, destinations[c],
                    both ? destinations[c + 1] : nullptr, gain, offset, counter);
            continue;
        }
        RunPair(sections_.data(), state, n, sources[c], both ? sources[c + 1] : nullptr, destinations[c],
                both ? destinations[c + 1] : nullptr);
        for (unsigned k = c; k < std::min(c + 2, channels_); ++k) {
            for (unsigned t = 0; t < n; ++t) {
                const float o = ((counter + t) & 0x80) != 0 ? -offset : offset;
                destinations[k][t] = (destinations[k][t] + o) * gain;
            }
        }
    }
    return static_cast<uint8_t>(counter + n);
}

}  // namespace DSP::CrossOver
