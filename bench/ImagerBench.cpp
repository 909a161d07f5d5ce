#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <algorithm>

#include <memory>
#include <random>
#include <vector>

#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "dsp/imager/Imager.h"
#include "dsp/imager/VelvetDecorrelator.h"
#include "product/DSPEnums.h"

namespace {

using Bench::BenchHost;

enum class Case { VelvetWidth, VelvetStereoizer, HaasPreventAntiphase };

// One band at 48 kHz, stereo, processed in place block after block. The input is mono noise, the
// material a stereoizer is for: the width then leaves it as it is, so repeating a block keeps
// ordinary numbers instead of growing to infinity (the arithmetic costs the same for any width).
struct Stereo {
    explicit Stereo(unsigned frames) : left(Bench::Noise(frames, 1, -0.5f, 0.5f)), right(left)
    {
        original = left;
        channels[0] = left.data();
        channels[1] = right.data();
    }
    // The stereoizer widens even mono input; it gets the same block afresh each time.
    void Refresh()
    {
        std::copy(original.begin(), original.end(), left.begin());
        std::copy(original.begin(), original.end(), right.begin());
    }
    std::vector<float> left, right, original;
    float* channels[2];
};

// As the host enters DSP work: denormals flushed.
void FlushDenormals()
{
    _mm_setcsr(_mm_getcsr() | 0x8040);
}

void SetPerFrame(benchmark::State& state, unsigned frames)
{
    // Seconds per frame, shown with an SI prefix (n for nanoseconds).
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Imager(benchmark::State& state, Case c)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    host.SetInitializing(true);
    DSP::Imager::Imager imager(&host, 48000.0f, 1, false, 1);
    host.SetInitializing(false);
    const auto set = [&](const char* name, float value) {
        imager.SetFloatParamValue(0, imager.GetParamIndex(name), value);
    };
    const unsigned velvet = static_cast<unsigned>(StereoizerMode::Velvet);
    const unsigned haas = static_cast<unsigned>(StereoizerMode::Haas);
    imager.SetEnumParamValue(0, imager.GetParamIndex("Sterioze Mode"), c == Case::HaasPreventAntiphase ? haas : velvet);
    set("Band 1 Width Percent", c == Case::VelvetWidth ? 40.0f : 100.0f);
    if (c == Case::VelvetStereoizer) {
        imager.SetBoolParamValue(0, imager.GetParamIndex("Enable Stereoizer"), true);
        set("Velvet Density", 4000.0f);
        set("Stereoizer Delay", 20.0f);
    }
    if (c == Case::HaasPreventAntiphase)
        imager.SetBoolParamValue(0, imager.GetParamIndex("Prevent Antiphase"), true);

    Stereo block(frames);
    FlushDenormals();
    const bool refresh = c == Case::VelvetStereoizer;
    for (auto _ : state) {
        if (refresh)
            block.Refresh();
        imager.ProcessBand(0, frames, block.channels);
        benchmark::ClobberMemory();
    }
    SetPerFrame(state, frames);
}

// The same width arithmetic as one plain loop over the samples.
void BM_PlainWidthLoop(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Stereo block(frames);
    FlushDenormals();
    float width = 1.4f;
    benchmark::DoNotOptimize(width);
    for (auto _ : state) {
        float* left = block.channels[0];
        float* right = block.channels[1];
        for (unsigned i = 0; i < frames; ++i) {
            const float m = left[i] + right[i];
            const float s = (left[i] - right[i]) * width;
            left[i] = (m + s) * 0.5f;
            right[i] = (m - s) * 0.5f;
        }
        benchmark::ClobberMemory();
    }
    SetPerFrame(state, frames);
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(64)->Arg(512)->Arg(4096);
}

// The stereoizer's filter alone at the module's defaults (6 ms, density 1000, four segments), a
// host's small blocks through its two passes, which give the same samples: list by list, the
// pass short pieces take, against the stretches, the pass of long ones. Per frame the list pass
// should cost no more at any of these sizes.
void BM_VelvetPass(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    DSP::Imager::VelvetDecorrelator decorrelator(&host, 48000.0f, 1, 20.0f, 4000.0f, 8192);
    decorrelator.UseListPass(state.range(1) != 0);
    const std::vector<float> source = Bench::Noise(48000, 3, -0.5f, 0.5f);
    std::vector<float> block(frames);
    FlushDenormals();
    size_t position = 0;
    for (auto _ : state) {
        if (position + frames > source.size())
            position = 0;
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(position), frames, block.begin());
        position += frames;
        float* channel = block.data();
        decorrelator.Process(frames, &channel, 1);
        benchmark::ClobberMemory();
    }
    SetPerFrame(state, frames);
    state.SetLabel(state.range(1) != 0 ? "list by list" : "stretches");
}
BENCHMARK(BM_VelvetPass)->ArgsProduct({{32, 64, 256}, {0, 1}});

BENCHMARK(BM_PlainWidthLoop)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Imager, VelvetWidth, Case::VelvetWidth)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Imager, VelvetStereoizer4000Per20ms, Case::VelvetStereoizer)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Imager, HaasPreventAntiphase, Case::HaasPreventAntiphase)->Apply(Sizes);

}  // namespace
