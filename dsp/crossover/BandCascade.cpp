#include "dsp/crossover/BandCascade.h"

#include <algorithm>

namespace DSP::CrossOver {

namespace {

// Two lanes of doubles: two channels filtered in one instruction stream.
typedef double Lanes __attribute__((vector_size(16)));

constexpr unsigned kStatePerSection = 4;  // s1 and s2 of two lanes

// One band of a joint run: its sections and state, where it writes, its gain.
struct BandRun {
    const std::array<double, 5>* sections = nullptr;
    double* state = nullptr;
    float* out0 = nullptr;
    float* out1 = nullptr;
    double gain = 1.0;
};

// Bands of SA and SB sections (SB 0: one band) from the same input in one pass, the offset and
// gain after each band's second section. The recursions of all sections are independent of
// each other from sample to sample, so one loop lets them overlap instead of waiting on one
// another.
template <int SA, int SB>
void RunJoint(const BandRun& a, const BandRun& b, unsigned n, const float* in0, const float* in1, double offset,
              uint8_t counter)
{
    constexpr int S = SA + SB;
    Lanes b0[S], b1[S], b2[S], a1[S], a2[S], s1[S], s2[S];
    for (int k = 0; k < S; ++k) {
        const std::array<double, 5>& c = k < SA ? a.sections[k] : b.sections[k - SA];
        const double* st = k < SA ? a.state + kStatePerSection * k : b.state + kStatePerSection * (k - SA);
        b0[k] = Lanes{c[0], c[0]};
        b1[k] = Lanes{c[1], c[1]};
        b2[k] = Lanes{c[2], c[2]};
        a1[k] = Lanes{c[3], c[3]};
        a2[k] = Lanes{c[4], c[4]};
        s1[k] = Lanes{st[0], st[1]};
        s2[k] = Lanes{st[2], st[3]};
    }
    const Lanes ga = {a.gain, a.gain};
    const Lanes gb = {b.gain, b.gain};
    for (unsigned t = 0; t < n; ++t) {
        const Lanes x = {in0[t], in1 != nullptr ? in1[t] : 0.0f};
        const double o = ((counter + t) & 0x80) != 0 ? -offset : offset;
        const Lanes off = {o, o};
        Lanes ya = x;
        Lanes yb = x;
        for (int k = 0; k < S; ++k) {
            Lanes& v = k < SA ? ya : yb;
            const Lanes y = b0[k] * v + s1[k];
            s1[k] = (b1[k] * v + s2[k]) - a1[k] * y;
            s2[k] = b2[k] * v - a2[k] * y;
            v = y;
            if (k == 1)
                ya = (ya + off) * ga;
            if (k == SA + 1)
                yb = (yb + off) * gb;
        }
        a.out0[t] = static_cast<float>(ya[0]);
        if (a.out1 != nullptr)
            a.out1[t] = static_cast<float>(ya[1]);
        if constexpr (SB > 0) {
            b.out0[t] = static_cast<float>(yb[0]);
            if (b.out1 != nullptr)
                b.out1[t] = static_cast<float>(yb[1]);
        }
    }
    for (int k = 0; k < S; ++k) {
        double* st = k < SA ? a.state + kStatePerSection * k : b.state + kStatePerSection * (k - SA);
        st[0] = s1[k][0];
        st[1] = s1[k][1];
        st[2] = s2[k][0];
        st[3] = s2[k][1];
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

}  // namespace DSP::CrossOver

namespace DSP::CrossOver {

uint8_t BandCascade::ProcessBand(unsigned n, const float* const* sources, float* const* destinations, float gain,
                                 float offset, uint8_t counter, bool withSecondPair)
{
    return ProcessBands(n, sources, {this, destinations, gain, withSecondPair}, {}, offset, counter);
}

uint8_t BandCascade::ProcessBands(unsigned n, const float* const* sources, const Job& first, const Job& second,
                                  float offset, uint8_t counter)
{
    const unsigned stride = 2 * kPairs * kStatePerSection;
    const unsigned channels = first.band->channels_;
    for (unsigned c = 0; c < channels; c += 2) {
        const bool both = c + 1 < channels;
        const auto run = [&](const Job& job) {
            BandRun band;
            if (job.band == nullptr)
                return band;
            band.sections = job.band->sections_.data();
            band.state = job.band->state_.data() + (c / 2) * stride;
            band.out0 = job.destinations[c];
            band.out1 = both ? job.destinations[c + 1] : nullptr;
            band.gain = job.gain;
            return band;
        };
        const BandRun a = run(first);
        const BandRun b = run(second);
        const float* in0 = sources[c];
        const float* in1 = both ? sources[c + 1] : nullptr;
        const int sa = first.withSecondPair ? 4 : 2;
        const int sb = second.band == nullptr ? 0 : second.withSecondPair ? 4 : 2;
        if (sa == 2 && sb == 0)
            RunJoint<2, 0>(a, b, n, in0, in1, offset, counter);
        else if (sa == 4 && sb == 0)
            RunJoint<4, 0>(a, b, n, in0, in1, offset, counter);
        else if (sa == 2 && sb == 2)
            RunJoint<2, 2>(a, b, n, in0, in1, offset, counter);
        else if (sa == 4 && sb == 4)
            RunJoint<4, 4>(a, b, n, in0, in1, offset, counter);
        else if (sa == 4 && sb == 2)
            RunJoint<4, 2>(a, b, n, in0, in1, offset, counter);
        else
            RunJoint<2, 4>(a, b, n, in0, in1, offset, counter);
    }
    return static_cast<uint8_t>(counter + n);
}

}  // namespace DSP::CrossOver
