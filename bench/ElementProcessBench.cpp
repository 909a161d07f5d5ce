/*
 * Times ProcessInput of a stereo element that adds no work of its own, once for each way of
 * driving it and each block size. Configuration and Reset happen before the timed loop, which then
 * feeds the same two constant buffers over and over.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchElementHost.h"
#include "dsp/framework/ElementImpl.h"

namespace {

using Bench::BenchHost;

// Processes nothing itself, so that what is measured is the framework around it.
class NoOpElement : public DSP::ElementImpl {
public:
    explicit NoOpElement(DSP::ElementHost* host) : DSP::ElementImpl(host, "NoOp", 48000.0f, 1, {}) {}
    bool active = true;
    bool IsActive(int) override { return active; }
};

enum class Mode { PassThrough, FixedBlocks, Crossfade };

void BM_ProcessInput(benchmark::State& state, Mode mode)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    // Block size and crossfade are set while the host's initializing flag is up; Reset follows
    // once the flag is down and before the first ProcessInput.
    host.SetInitializing(true);
    NoOpElement element(&host);
    // Against a 64-frame block the sizes cover half a block (32), exactly one (64), 8 blocks (512)
    // and 128 blocks (8192).
    constexpr unsigned kFixedBlock = 64;
    if (mode == Mode::FixedBlocks) {
        element.ResizeFixedBlockAdapters(kFixedBlock);
        element.SetFixedBlockSize(kFixedBlock);
    }
    if (mode == Mode::Crossfade)
        element.SetCrossfadeEnabled(true);
    host.SetInitializing(false);
    element.Reset();

    std::vector<float> left(frames, 0.25f), right(frames, -0.25f);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        element.ProcessInput(0, frames, channels);
        // Turning round every block keeps the fade running (a reversal mirrors it in place).
        if (mode == Mode::Crossfade)
            element.active = !element.active;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int frames : {32, 64, 512, 8192})
        benchmark->Arg(frames);
}

BENCHMARK_CAPTURE(BM_ProcessInput, PassThrough, Mode::PassThrough)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ProcessInput, FixedBlocks64, Mode::FixedBlocks)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ProcessInput, CrossfadeRunning, Mode::Crossfade)->Apply(Sizes);

}  // namespace
