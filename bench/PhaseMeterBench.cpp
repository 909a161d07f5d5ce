#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "dsp/meter/FiniteSamples.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "dsp/meter/PhaseMeter.h"

// The phase meter on stereo 48 kHz, as the product runs it (smooth-stream mode, every stream
// subscribed, the mailbox drained every 100 ms), beside a plain loop of the same per-sample work:
// the three 50 ms averages of the main pair, its correlation and the two 30 ms balance averages.
// Items are frames.
namespace {

constexpr unsigned kRate = 48000;

void BM_PhaseMeter(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    DSP::Meter::Phase::Phase phase(&host, static_cast<float>(kRate), 1, "Phase", true);
    std::vector<std::shared_ptr<DSP::Meter::MeterSubscriberSentry>> sentries;
    for (DSP::Meter::MeterResultDelegateBase* stream :
         {static_cast<DSP::Meter::MeterResultDelegateBase*>(&phase.GetCorrelationResults()),
          static_cast<DSP::Meter::MeterResultDelegateBase*>(&phase.GetBalanceResults()),
          static_cast<DSP::Meter::MeterResultDelegateBase*>(&phase.GetCorrelationTrace()),
          static_cast<DSP::Meter::MeterResultDelegateBase*>(&phase.GetCorrelation()),
          static_cast<DSP::Meter::MeterResultDelegateBase*>(&phase.GetStereoBalance()),
          static_cast<DSP::Meter::MeterResultDelegateBase*>(phase.GetSmoothDataStream())})
        sentries.push_back(std::make_shared<DSP::Meter::MeterSubscriberSentry>(stream));
    const unsigned drainEvery = std::max(1u, kRate / 10 / frames);
    unsigned blocks = 0;
    const Bench::StereoNoise signal(frames);
    std::vector<float> left = signal.left, right = signal.right;
    // Range 1: a NaN in every block, which then is measured from a cleaned copy.
    if (state.range(1) != 0)
        left[frames / 2] = std::numeric_limits<float>::quiet_NaN();
    float* channels[2] = {left.data(), right.data()};
    for (auto _ : state) {
        phase.Process(frames, channels);
        if (++blocks % drainEvery == 0)
            phase.DrainCommands();
        benchmark::DoNotOptimize(phase.GetBalance());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_PhaseMeter)->ArgNames({"frames", "nan"})->ArgsProduct({{64, 512, 4096}, {0, 1}});

// What every meter pays per block before it measures: the test of one channel for NaN and
// infinity, and, for a block that has one, the cleaned copy.
void BM_FiniteTest(benchmark::State& state)
{
    const auto frames = static_cast<size_t>(state.range(0));
    const std::vector<float> x = Bench::Noise(frames, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(DSP::Meter::AllFinite(x.data(), frames));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_FiniteTest)->ArgName("frames")->Arg(64)->Arg(512)->Arg(4096);

void BM_CleanCopy(benchmark::State& state)
{
    const auto frames = static_cast<size_t>(state.range(0));
    std::vector<float> x = Bench::Noise(frames, 5), out(frames);
    x[frames / 2] = std::numeric_limits<float>::quiet_NaN();
    for (auto _ : state) {
        DSP::Meter::CopyFinite(x.data(), out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_CleanCopy)->ArgName("frames")->Arg(64)->Arg(512)->Arg(4096);

void BM_PlainPairLoop(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    const Bench::StereoNoise signal(frames);
    const float alpha = static_cast<float>(1.0 - std::exp(-1.0 / (0.05 * kRate)));
    const double beta = 1.0 - std::exp(-1.0 / (0.03 * kRate));
    float msL = 0.0f, msR = 0.0f, mp = 0.0f, rho = 0.0f;
    double balanceL = 0.0, balanceR = 0.0;
    for (auto _ : state) {
        for (unsigned i = 0; i < frames; ++i) {
            const float b = signal.left[i];
            const float a = signal.right[i];
            msL += alpha * (b * b - msL);
            msR += alpha * (a * a - msR);
            mp += alpha * (a * b - mp);
            rho = mp / (std::sqrt(msL) * std::sqrt(msR));
            balanceL += beta * (double(b) * b - balanceL);
            balanceR += beta * (double(a) * a - balanceR);
        }
        benchmark::DoNotOptimize(rho);
        benchmark::DoNotOptimize(balanceL);
        benchmark::DoNotOptimize(balanceR);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_PlainPairLoop)->ArgName("frames")->Arg(64)->Arg(512)->Arg(4096);

// The floor of any loop that gives the meter's float results: one of its averages alone. Each
// value rounds after the subtraction, the multiplication and the addition, and the next value
// needs it, so the three operations' latencies add up sample by sample whatever the lanes.
// Range 1 is the number of such averages run side by side (independent chains overlap).
void BM_OneAverageChain(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    const Bench::StereoNoise signal(frames);
    const float alpha = static_cast<float>(1.0 - std::exp(-1.0 / (0.05 * kRate)));
    float msL = 0.0f, msR = 0.0f, mp = 0.0f;
    const bool three = state.range(1) == 3;
    for (auto _ : state) {
        if (three) {
            for (unsigned i = 0; i < frames; ++i) {
                const float b = signal.left[i];
                const float a = signal.right[i];
                msL += alpha * (b * b - msL);
                msR += alpha * (a * a - msR);
                mp += alpha * (a * b - mp);
            }
        } else {
            for (unsigned i = 0; i < frames; ++i) {
                const float b = signal.left[i];
                msL += alpha * (b * b - msL);
            }
        }
        benchmark::DoNotOptimize(msL);
        benchmark::DoNotOptimize(msR);
        benchmark::DoNotOptimize(mp);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_OneAverageChain)->ArgNames({"frames", "averages"})->ArgsProduct({{512}, {1, 3}});

}  // namespace
