// The crossover adaptation's Hann smoothing (recursive, against the direct weighted sum it
// replaces) and the read-ahead band splitter's cost per block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "bench/BenchSignals.h"
#include "dsp/crossover/CrossoverAdaptation.h"
#include "dsp/crossover/ReadaheadBandSplitter.h"

namespace {

constexpr uint32_t kBins = 4097;

std::vector<float> Spectrum()
{
    return Bench::Noise(kBins, 1, 0.0f, 1.0f);
}

// The reference: every output its own weighted sum (weights tabulated once), mirrored at the
// ends.
void DirectHannSmoothing(const float* src, float* dst, uint32_t m, uint32_t h, std::vector<double>& weights)
{
    const int half = static_cast<int>(h);
    const int count = static_cast<int>(m);
    // The window spans w = 2h + 1 points. The cosines over that full period cancel, so for h of 1
    // or more the weights sum to 1 and a constant spectrum passes unchanged. With h = 1 they are
    // 1/6, 2/3 and 1/6.
    const double w = 2.0 * half + 1.0;
    weights.resize(2 * h + 1);
    for (int k = -half; k <= half; ++k)
        weights[static_cast<size_t>(k + half)] = (1.0 + std::cos(2.0 * std::numbers::pi * k / w)) / w;
    for (int i = 0; i < count; ++i) {
        double sum = 0.0;
        for (int k = -half; k <= half; ++k) {
            int j = i + k;
            // Mirrors with the end bin repeated: -1 reads 0, -2 reads 1, and count reads count -
            // 1. One reflection is enough only while h does not exceed m.
            j = j < 0 ? -1 - j : (j >= count ? 2 * count - 1 - j : j);
            sum += src[j] * weights[static_cast<size_t>(k + half)];
        }
        // dst must not be src: later outputs still read the inputs around i.
        dst[i] = static_cast<float>(sum);
    }
}

void BM_RecursiveHannSmoothing(benchmark::State& state)
{
    const std::vector<float> src = Spectrum();
    std::vector<float> dst(kBins);
    for (auto _ : state) {
        DSP::CrossoverAdaptation::SmoothWithHannWindow(src.data(), dst.data(), kBins,
                                                       static_cast<uint32_t>(state.range(0)));
        // Keeps the compiler from discarding a result that nothing else reads.
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kBins);
}
BENCHMARK(BM_RecursiveHannSmoothing)->Arg(17)->Arg(200);

void BM_DirectHannSmoothing(benchmark::State& state)
{
    const std::vector<float> src = Spectrum();
    std::vector<float> dst(kBins);
    std::vector<double> weights;
    for (auto _ : state) {
        DirectHannSmoothing(src.data(), dst.data(), kBins, static_cast<uint32_t>(state.range(0)), weights);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kBins);
}
// The same arguments as the recursive version, so the two compare size by size. Here the work per
// bin grows with 2h + 1: 35 weights against 401.
BENCHMARK(BM_DirectHannSmoothing)->Arg(17)->Arg(200);

// Stereo 48 kHz blocks of 1024 through kernels of the given transform length; real-time factor
// in the counters.
void BM_ReadaheadSplitter(benchmark::State& state)
{
    constexpr int kBlock = 1024;
    Crossover splitter;
    // Set-up and band design stay outside the loop, so only Process is timed.
    splitter.Setup(2, 48000, kBlock);
    splitter.DesignBands(static_cast<uint32_t>(state.range(0)), 200.0, 2000.0, 48000.0, 1.0, 15.0);
    std::vector<float> input(kBlock, 0.25f);
    std::vector<std::vector<float>> out(2, std::vector<float>(3 * kBlock));
    const float* inputs[] = {input.data(), input.data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    for (auto _ : state) {
        splitter.Process(inputs, kBlock, outputs);
        benchmark::DoNotOptimize(out[0].data());
    }
    // Each pass stands for 1024 / 48000 s, about 21.3 ms of audio, and kIsRate divides the total
    // by the measured time: passes of 1 ms give about 21.
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadaheadSplitter)->Arg(4096)->Arg(32768);

}  // namespace
