#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "bench/LinkwitzRileyBands.h"
#include "dsp/crossover/CrossOver.h"

// Block cost of the crossover element, 48 kHz stereo, for every type and band count, and beside
// it a plain scalar double-precision Linkwitz-Riley cascade doing the same four-band split (the
// parallel bands of the Analog type). Items are frames, so items per second over 48000 is the
// real-time factor.
namespace {

using DSP::CrossOver::CrossOver;

constexpr float kRate = 48000.0f;
constexpr unsigned kChannels = 2;

void CrossoverBlock(benchmark::State& state)
{
    const auto type = static_cast<unsigned>(state.range(0));
    const auto bands = static_cast<unsigned>(state.range(1));
    const auto frames = static_cast<unsigned>(state.range(2));
    Bench::BenchHost host;
    host.SetInitializing(true);
    DSP::CrossOver::CrossOverSettings settings;
    settings.defaultType = type;
    settings.defaultBands = static_cast<int>(bands);
    CrossOver element(&host, kRate, 1, settings);
    host.SetInitializing(false);
    // The Digital type at its default "Buffer Size" (1024): the fixed-block adapter collects
    // two 512-frame calls (or sixteen of 64) per convolver block, so the figure is an average.
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        element.Process(frames, channels);
        benchmark::DoNotOptimize(element.GetOutputBusBuffers()[0][0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

// The reference: four parallel bands at 120, 2000 and 10000 Hz, per channel and per band its
// cascade of Linkwitz-Riley pairs, sample by sample.
void ScalarCascade(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    const double cutoffs[] = {120.0, 2000.0, 10000.0};
    auto bands = Bench::FourLinkwitzRileyBands<Bench::Biquad>(kChannels, cutoffs);
    std::vector<std::vector<float>> input = {Bench::Tones(frames, 0.0), Bench::Tones(frames, 1.0)};
    std::vector<std::vector<std::vector<float>>> out(kChannels,
                                                     std::vector<std::vector<float>>(4, std::vector<float>(frames)));
    for (auto _ : state) {
        for (unsigned c = 0; c < kChannels; ++c) {
            for (unsigned b = 0; b < 4; ++b) {
                std::vector<Bench::Biquad>& sections = bands[c][b];
                float* y = out[c][b].data();
                for (unsigned t = 0; t < frames; ++t) {
                    double v = input[c][t];
                    for (Bench::Biquad& s : sections)
                        v = s.Run(v);
                    y[t] = static_cast<float>(v);
                }
            }
        }
        benchmark::DoNotOptimize(out[0][0][0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

void TypeArguments(benchmark::internal::Benchmark* b)
{
    for (int type : {0, 2, 1})
        for (int bands = 1; bands <= 4; ++bands)
            for (int frames : {64, 512})
                b->Args({type, bands, frames});
    b->ArgNames({"type", "bands", "frames"});
}

BENCHMARK(CrossoverBlock)->Apply(TypeArguments);
BENCHMARK(ScalarCascade)->Arg(64)->Arg(512)->ArgName("frames");

}  // namespace
