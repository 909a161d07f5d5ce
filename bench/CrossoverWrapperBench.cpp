#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "bench/LinkwitzRileyBands.h"
#include "dsp/crossover/CrossOver.h"
#include "dsp/imager/Imager.h"
#include "dsp/imager/ImagerCrossoverWrapper.h"

// Block cost of the crossover wrapper as the module runs it: four Analog bands, an imager per
// band, stereo 48 kHz, 512 frames. Beside it its parts (the crossover alone, four imagers alone)
// and a plain kernel doing the same split, width and sum, so that the wrapper's own cost shows.
// The "rtf" counter is the real-time factor (seconds of audio per second).
namespace {

using DSP::CrossOver::CrossOver;
using DSP::Imager::Imager;

constexpr float kRate = 48000.0f;
constexpr unsigned kChannels = 2;
constexpr unsigned kBands = 4;
constexpr float kWidthPercent = 50.0f;

void SetRealTimeFactor(benchmark::State& state, unsigned frames)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
    state.counters["rtf"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}

std::unique_ptr<DSP::CrossoverElementWrapper> MakeWrapper(DSP::ElementHost* host)
{
    auto wrapper = DSP::Imager::MakeImagerCrossoverWrapper(host, kRate, 1, kBands);
    for (unsigned b = 0; b < kBands; ++b)
        wrapper->SetFloatParamValue(
            DSP::kDSPSide, wrapper->GetParamIndex(String("Band %1 Band 1 Width Percent").Arg(b)), kWidthPercent);
    return wrapper;
}

void WrapperBlock(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    host.SetInitializing(true);
    auto wrapper = MakeWrapper(&host);
    wrapper->ReserveBlockMemory();
    host.SetInitializing(false);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        wrapper->Process(frames, channels);
        benchmark::DoNotOptimize(left[0]);
    }
    SetRealTimeFactor(state, frames);
}

void CrossoverAlone(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    host.SetInitializing(true);
    DSP::CrossOver::CrossOverSettings settings;
    CrossOver crossover(&host, kRate, 1, settings);
    crossover.ReserveBlockMemory();
    host.SetInitializing(false);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        crossover.Process(frames, channels);
        benchmark::DoNotOptimize(crossover.GetOutputBusBuffers()[0][0]);
    }
    SetRealTimeFactor(state, frames);
}

void FourImagersAlone(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    host.SetInitializing(true);
    std::vector<std::unique_ptr<Imager>> imagers;
    for (unsigned b = 0; b < kBands; ++b) {
        imagers.push_back(std::make_unique<Imager>(&host, kRate, 1, false, 1));
        imagers.back()->SetFloatParamValue(DSP::kDSPSide, imagers.back()->GetParamIndex("Band 1 Width Percent"),
                                           kWidthPercent);
        imagers.back()->ReserveBlockMemory();
    }
    host.SetInitializing(false);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        for (auto& imager : imagers)
            imager->ProcessBand(0, frames, channels);
        benchmark::DoNotOptimize(left[0]);
    }
    SetRealTimeFactor(state, frames);
}

// The reference: the same four parallel Linkwitz-Riley bands, a mid/side width per band and the
// sum, with plain loops over whole blocks that the compiler is free to schedule.
void PlainSplitWidthSum(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    const double cutoffs[] = {140.0, 2000.0, 10000.0};
    auto bands = Bench::FourLinkwitzRileyBands<Bench::Biquad>(kChannels, cutoffs);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    std::vector<float> outLeft(frames), outRight(frames);
    std::vector<float> work[kChannels] = {std::vector<float>(frames), std::vector<float>(frames)};
    const float side = 1.0f + kWidthPercent / 100.0f;
    for (auto _ : state) {
        std::fill(outLeft.begin(), outLeft.end(), 0.0f);
        std::fill(outRight.begin(), outRight.end(), 0.0f);
        for (unsigned b = 0; b < kBands; ++b) {
            for (unsigned c = 0; c < kChannels; ++c) {
                const std::vector<float>& in = c == 0 ? left : right;
                std::vector<Bench::Biquad>& sections = bands[c][b];
                for (unsigned t = 0; t < frames; ++t) {
                    double v = in[t];
                    for (Bench::Biquad& s : sections)
                        v = s.Run(v);
                    work[c][t] = static_cast<float>(v);
                }
            }
            for (unsigned i = 0; i < frames; ++i) {
                const float l = work[0][i];
                const float r = work[1][i];
                const float mid = 0.5f * (l + r);
                const float sideValue = 0.5f * (l - r) * side;
                outLeft[i] += mid + sideValue;
                outRight[i] += mid - sideValue;
            }
        }
        benchmark::DoNotOptimize(outLeft[0]);
        benchmark::DoNotOptimize(outRight[0]);
    }
    SetRealTimeFactor(state, frames);
}

BENCHMARK(WrapperBlock)->Arg(512)->ArgName("frames");
BENCHMARK(CrossoverAlone)->Arg(512)->ArgName("frames");
BENCHMARK(FourImagersAlone)->Arg(512)->ArgName("frames");
BENCHMARK(PlainSplitWidthSum)->Arg(512)->ArgName("frames");

}  // namespace
