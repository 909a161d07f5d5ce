#include <benchmark/benchmark.h>

#include <ebur128.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "dsp/meter/Level.h"
#include "dsp/meter/MeterSubscriberSentry.h"

// The level meter on stereo 48 kHz with LUFS (momentary, short-term, integrated, range), true
// peak and clip counting, beside the reference loudness library measuring momentary, short-term,
// integrated, range, sample and true peak of the same blocks. Items are frames, so items per
// second over 48000 is the real-time factor.
namespace {

constexpr unsigned kRate = 48000;
// Integrated loudness and range are brought up to date every this many frames (16 chunks).
constexpr size_t kIntegrationFrames = 2048;

using Signal = Bench::StereoNoise;

DSP::Meter::Level::LevelConfig ProductConfig()
{
    DSP::Meter::Level::LevelConfig config;
    config.streamCount = 2;
    config.parameterKind = true;
    config.countClips = true;
    config.enableLUFS = true;
    return config;
}

// Range 1 is the "True peak detection mode": 0 the standard's 4x filter alone (what the reference
// library runs), 2 "Safest" (the product's default: that and the 9x sinc interpolation).
void BM_Level(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    host.SetInitializing(true);
    DSP::Meter::Level::Level meter(&host, static_cast<float>(kRate), 1, "Level Meter Input", ProductConfig());
    host.SetInitializing(false);
    // A meter window's subscriptions; the UI drains the mailbox every 100 ms, which returns the
    // results to the pools (its cost is counted here too).
    const auto levels = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&meter.GetLevelDelegate(0));
    const auto loudness = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&meter.GetLoudnessDelegate());
    const unsigned drainEvery = std::max(1u, kRate / 10 / frames);
    unsigned blocks = 0;
    meter.SetEnumParamValue(0, meter.GetParamIndex("True peak detection mode"), static_cast<unsigned>(state.range(1)));
    Signal signal(frames);
    std::vector<float> left = signal.left, right = signal.right;
    float* channels[2] = {left.data(), right.data()};
    for (auto _ : state) {
        meter.Process(frames, channels);
        if (++blocks % drainEvery == 0)
            meter.DrainCommands();
        benchmark::DoNotOptimize(meter.GetStream(0).momentary);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_Level)->ArgNames({"frames", "tpmode"})->ArgsProduct({{64, 512, 8192}, {0, 2}});

// Range 1: the frames between two readings. Read per block (0: momentary and short-term after
// every block, integrated and range every 2048 frames), the library, which sums its whole window
// at each reading, costs most; that is the figure kept from before. Read every 100 ms (4800) as a
// meter display refreshes, every reading (momentary, short-term, integrated, range, sample and
// true peak) comes at that interval, the peaks as the maxima of the blocks since the last one:
// the product's meter does the same work, its mailbox drained at that interval.
void BM_ReferenceLibrary(benchmark::State& state)
{
    const auto frames = static_cast<size_t>(state.range(0));
    const auto readEvery = static_cast<size_t>(state.range(1));
    const Signal signal(frames);
    ebur128_state* meter = ebur128_init(2, kRate,
                                        EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                                            EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM);
    const size_t integrateEvery = readEvery == 0 ? kIntegrationFrames : readEvery;
    size_t sinceIntegration = 0;
    size_t sinceReading = 0;
    double peaks[2][2] = {};
    for (auto _ : state) {
        ebur128_add_frames_float(meter, signal.interleaved.data(), frames);
        double value = 0.0;
        for (unsigned channel = 0; channel < 2; ++channel) {
            ebur128_prev_sample_peak(meter, channel, &value);
            peaks[channel][0] = std::max(peaks[channel][0], value);
            ebur128_prev_true_peak(meter, channel, &value);
            peaks[channel][1] = std::max(peaks[channel][1], value);
        }
        sinceReading += frames;
        if (sinceReading >= readEvery) {
            sinceReading = 0;
            ebur128_loudness_momentary(meter, &value);
            ebur128_loudness_shortterm(meter, &value);
            benchmark::DoNotOptimize(peaks);
            for (auto& channel : peaks)
                channel[0] = channel[1] = 0.0;
        }
        sinceIntegration += frames;
        if (sinceIntegration >= integrateEvery) {
            sinceIntegration = 0;
            ebur128_loudness_global(meter, &value);
            ebur128_loudness_range(meter, &value);
        }
        benchmark::DoNotOptimize(value);
    }
    ebur128_destroy(&meter);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_ReferenceLibrary)->ArgNames({"frames", "readevery"})->ArgsProduct({{64, 512, 8192}, {0, 4800}});

}  // namespace
