#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchSignals.h"
#include "dsp/crossover/ButterworthDesign.h"
#include "dsp/crossover/Crossover2band.h"
#include "dsp/crossover/IIRFilter.h"

// Per-sample cost of the recursive filters, stereo at 48 kHz, blocks of 512 frames. Items are
// frames (one sample of each channel), so items per second over 48000 is the real-time factor.
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 512;

// A sum of three tones, so that every section works on a signal that never settles.
// `sections` Linkwitz-Riley low-pass sections at 1 kHz, B0 B1 B2 A0 A1 A2 each.
std::vector<double> Sections(int sections)
{
    const auto pair = LinkwitzRileyBiquads(ButterworthKind::LowPass, 1000.0 / kRate);
    std::vector<double> taps;
    for (int s = 0; s < sections; ++s)
        taps.insert(taps.end(), pair.begin(), pair.begin() + 6);
    return taps;
}

struct Stereo {
    std::vector<float> in[2] = {Bench::Tones(kBlock, 0.0), Bench::Tones(kBlock, 1.0)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    const float* sources[2] = {in[0].data(), in[1].data()};
    float* destinations[2] = {out[0].data(), out[1].data()};
};

// The fourth-order Linkwitz-Riley split of one hybrid stage: low band, delayed high band.
void BM_LinkwitzRiley4Split(benchmark::State& state)
{
    Stereo io;
    std::vector<float> high[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    float* highPointers[] = {high[0].data(), high[1].data()};
    DSP::Crossover2band stage(2, kRate, kBlock);
    stage.Configure(LinkwitzRileyBiquads(ButterworthKind::LowPass, 1000.0 / kRate).data(), 10, 0, 0);
    for (auto _ : state) {
        stage.Process(io.sources, kBlock, io.destinations, highPointers, nullptr);
        benchmark::DoNotOptimize(io.out[0].data());
        benchmark::DoNotOptimize(high[1].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LinkwitzRiley4Split);

// The cascade through DSP::IIRFilter: float to double in chunks, the double recursion, back.
void BM_IIRFilterCascade(benchmark::State& state)
{
    const int sections = static_cast<int>(state.range(0));
    Stereo io;
    DSP::IIRFilter filter;
    filter.Init(2, Sections(sections).data(), static_cast<uint32_t>(sections), 2);
    filter.SetMaxBlockSize(kBlock);
    for (auto _ : state) {
        filter.Process(kBlock, io.sources, io.destinations);
        benchmark::DoNotOptimize(io.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_IIRFilterCascade)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

// The reference: the same sections as a plain scalar double loop, float in and out, one sample
// at a time through every section (transposed direct form II, states in arrays).
void BM_PlainScalarCascade(benchmark::State& state)
{
    const int sections = static_cast<int>(state.range(0));
    Stereo io;
    const std::vector<double> taps = Sections(sections);
    std::vector<double> s1(2 * sections, 0.0), s2(2 * sections, 0.0);
    for (auto _ : state) {
        for (int c = 0; c < 2; ++c) {
            const float* in = io.sources[c];
            float* out = io.destinations[c];
            double* d1 = s1.data() + c * sections;
            double* d2 = s2.data() + c * sections;
            for (uint32_t i = 0; i < kBlock; ++i) {
                double x = in[i];
                for (int s = 0; s < sections; ++s) {
                    const double* t = taps.data() + 6 * s;
                    const double y = t[0] * x + d1[s];
                    d1[s] = t[1] * x - t[4] * y + d2[s];
                    d2[s] = t[2] * x - t[5] * y;
                    x = y;
                }
                out[i] = static_cast<float>(x);
            }
        }
        benchmark::DoNotOptimize(io.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainScalarCascade)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
