#include <benchmark/benchmark.h>

#include <ebur128.h>

#include <vector>

#include "bench/BenchSignals.h"
#include "dsp/meter/PeakUpsampler.h"

// The true-peak detector beside the reference loudness library's true-peak measurement on the
// same stereo 48 kHz blocks (the library's true-peak mode also runs its momentary loudness, which
// it cannot switch off). Items are frames, so items per second over 48000 is the real-time factor.
namespace {

constexpr unsigned kRate = 48000;

using Signal = Bench::StereoNoise;

// One block through the detector and one whole-block query per channel, as the level meter
// asks. Range 1 selects the paths: 0 both (as set up), 1 only the 4x standard filter, 2 only the
// sinc path; range 2 is the high-quality flag.
void BM_PeakUpsampler(benchmark::State& state)
{
    const auto frames = static_cast<uint32_t>(state.range(0));
    const auto paths = state.range(1);
    const Signal signal(frames);
    DSP::PeakUpsampler detector;
    detector.Setup(2, static_cast<int>(frames), state.range(2) != 0);
    detector.SetUseSincPath(paths != 1);
    detector.SetUseBs1770Path(paths != 2);
    const float* channels[2] = {signal.left.data(), signal.right.data()};
    for (auto _ : state) {
        detector.Process(channels, frames);
        benchmark::DoNotOptimize(detector.GetPeak(0, 0, frames) + detector.GetPeak(1, 0, frames));
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_PeakUpsampler)
    ->ArgNames({"frames", "paths", "hq"})
    ->ArgsProduct({{64, 512, 8192}, {0, 1, 2}, {0}})
    ->Args({512, 0, 1})
    ->Args({512, 2, 1});

void BM_ReferenceLibraryTruePeak(benchmark::State& state)
{
    const auto frames = static_cast<size_t>(state.range(0));
    const Signal signal(frames);
    ebur128_state* meter = ebur128_init(2, kRate, EBUR128_MODE_TRUE_PEAK);
    for (auto _ : state) {
        ebur128_add_frames_float(meter, signal.interleaved.data(), frames);
        double peak = 0.0;
        ebur128_prev_true_peak(meter, 0, &peak);
        ebur128_prev_true_peak(meter, 1, &peak);
        benchmark::DoNotOptimize(peak);
    }
    ebur128_destroy(&meter);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_ReferenceLibraryTruePeak)->ArgName("frames")->Arg(64)->Arg(512)->Arg(8192);

}  // namespace
