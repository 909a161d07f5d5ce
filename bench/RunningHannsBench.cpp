#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/framework/RunningHanns.h"

namespace {

// The smoother's cost per sample should not depend on its width; the range shows whether it does.
void BM_RunningHannsProcessSample(benchmark::State& state)
{
    const auto halfWidth = static_cast<unsigned>(state.range(0));
    constexpr int kBlock = 4096;
    std::vector<float> input(kBlock);
    for (int i = 0; i < kBlock; ++i)
        input[static_cast<size_t>(i)] = std::sin(0.01f * static_cast<float>(i));
    RunningHanns<float> hann;
    hann.Setup(1, halfWidth, 0.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float x : input)
            sum += hann[0].Push(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["taps"] = 2.0 * halfWidth + 1;
}
BENCHMARK(BM_RunningHannsProcessSample)->RangeMultiplier(4)->Range(1, 1024);

}  // namespace
