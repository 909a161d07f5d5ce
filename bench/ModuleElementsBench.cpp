// The small module elements of the post-chain per stereo block, through the element's block entry
// as the transform calls it, beside a bare in-place multiply of both channels as the reference
// (the least any per-sample stage can cost).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "dsp/imager/AutoGain.h"
#include "dsp/imager/ChannelOps.h"
#include "dsp/imager/Gain.h"
#include "dsp/imager/PelluxGain.h"
#include "platform/vmath/VMath.h"

namespace {

using Bench::BenchHost;

struct StereoBlock {
    explicit StereoBlock(unsigned frames) : left(Bench::Tones(frames, 0.0)), right(Bench::Tones(frames, 1.0)) {}
    std::vector<float> left;
    std::vector<float> right;
    float* channels[2] = {left.data(), right.data()};
};

void Report(benchmark::State& state, unsigned frames)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReferenceMultiply(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    StereoBlock block(frames);
    // Alternating factors keep the values in range over millions of blocks.
    float factor = 0.5f;
    for (auto _ : state) {
        VMath::MulC32fInPlace(factor, block.left.data(), static_cast<int>(frames));
        VMath::MulC32fInPlace(factor, block.right.data(), static_cast<int>(frames));
        factor = 1.0f / factor;
        benchmark::ClobberMemory();
    }
    Report(state, frames);
}

enum class GainLoad { Steady, Ramping };

void BM_Gain(benchmark::State& state, GainLoad load)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    host.SetInitializing(true);
    DSP::Gain::Gain gain(&host, 48000.0f, 1, String(""), std::nullopt, DSP::Gain::Input, DSP::ElementImpl::Settings{});
    host.SetInitializing(false);
    const unsigned lock = gain.GetParamIndex("Input Lock");
    const unsigned left = gain.GetParamIndex("Gain Input Left");
    const unsigned right = gain.GetParamIndex("Gain Input Right");
    gain.SetBoolParamValue(0, lock, false);
    gain.SetFloatParamValue(0, left, -6.0f);
    gain.SetFloatParamValue(0, right, 6.0f);
    StereoBlock block(frames);
    const std::vector<float> leftIn = block.left, rightIn = block.right;
    gain.Process(frames, block.channels);
    // -6 dB on one buffer and +6 dB on the other, the buffers trading places every block: the
    // levels stay put without touching the gains, so every block is a steady one.
    float* swapped[2] = {block.right.data(), block.left.data()};
    bool up = false;
    for (auto _ : state) {
        if (load == GainLoad::Ramping) {
            // A new level every block, so the ramp runs each time; the ramped start is restored
            // so that its uneven factors do not pile up over the run.
            gain.SetFloatParamValue(0, left, up ? -6.0f : 6.0f);
            gain.SetFloatParamValue(0, right, up ? 6.0f : -6.0f);
            std::copy_n(leftIn.begin(), DSP::Gain::Gain::kRampLength, block.left.begin());
            std::copy_n(rightIn.begin(), DSP::Gain::Gain::kRampLength, block.right.begin());
            gain.Process(frames, block.channels);
        } else {
            gain.Process(frames, up ? swapped : block.channels);
        }
        up = !up;
        benchmark::ClobberMemory();
    }
    Report(state, frames);
}

// The gain stage of the DSP set: the module element with its bypass crossfade and auto-gain
// followers around the gain element.
void BM_GainStage(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    host.SetInitializing(true);
    DSP::PelluxGain stage(&host, "Gain Input", 48000.0f, 1, DSP::Gain::Input, false);
    host.SetInitializing(false);
    stage.SetBoolParamValue(0, stage.GetParamIndex("Auto Gain Enable"), true);
    StereoBlock block(frames);
    for (auto _ : state) {
        stage.Process(frames, block.channels);
        benchmark::ClobberMemory();
    }
    Report(state, frames);
}

// One level follower of the auto-gain stage over a stereo block: a recursion from frame to frame.
void BM_AutoGainFollow(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    StereoBlock block(frames);
    const float* channels[] = {block.left.data(), block.right.data()};
    DSP::AutoGain gain(2, 48000.0f);
    for (auto _ : state) {
        gain.FollowInput(frames, channels);
        benchmark::DoNotOptimize(gain.GetInputLevel());
    }
    Report(state, frames);
}

// The element's two followers over one block: one after the other, or in one pass side by side.
void BM_AutoGainFollowPair(benchmark::State& state, bool onePass)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    StereoBlock in(frames), out(frames);
    const float* input[] = {in.left.data(), in.right.data()};
    const float* output[] = {out.right.data(), out.left.data()};
    DSP::AutoGain gain(2, 48000.0f);
    for (auto _ : state) {
        if (onePass) {
            gain.FollowBoth(frames, input, output);
        } else {
            gain.FollowInput(frames, input);
            gain.FollowOutput(frames, output);
        }
        benchmark::DoNotOptimize(gain.GetRatio());
    }
    Report(state, frames);
}

enum class Switches { Stereo, Rotation };

void BM_ChannelOps(benchmark::State& state, Switches switches)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    host.SetInitializing(true);
    DSP::ChannelOps::ChannelOps ops(&host, 48000.0f, 1);
    host.SetInitializing(false);
    if (switches == Switches::Stereo) {
        for (const char* name : {"Mono", "Switch L/R", "Invert L", "Invert R"})
            ops.SetBoolParamValue(0, ops.GetParamIndex(name), true);
    } else {
        ops.SetFloatParamValue(0, ops.GetParamIndex("Phase Rotation Amount"), 70.0f);
        ops.SetBoolParamValue(0, ops.GetParamIndex("Rotate Phase"), true);
    }
    StereoBlock block(frames);
    for (auto _ : state) {
        ops.Process(frames, block.channels);
        benchmark::ClobberMemory();
    }
    Report(state, frames);
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int frames : {64, 512, 8192})
        benchmark->Arg(frames);
}

BENCHMARK(BM_ReferenceMultiply)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Gain, Steady, GainLoad::Steady)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Gain, Ramping, GainLoad::Ramping)->Apply(Sizes);
BENCHMARK(BM_GainStage)->Apply(Sizes);
BENCHMARK(BM_AutoGainFollow)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AutoGainFollowPair, InputThenOutput, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AutoGainFollowPair, Both, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ChannelOps, StereoSwitches, Switches::Stereo)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ChannelOps, PhaseRotation, Switches::Rotation)->Apply(Sizes);

}  // namespace
