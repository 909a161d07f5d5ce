// One product block through the host's processing selector while the two "Plugin" profilers time
// it (the call and its sub-block), beside the same block while they are idle: what profiling costs
// the processing thread.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "dsp/chain/TransformBase.h"
#include "dsp/framework/PerformanceMonitor.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/PerformanceTestSupport.h"

namespace {

constexpr uint32_t kFrames = 512;

// The settings live in memory, with logging on before the process's monitor is first used; the
// instance is made once for both measurements.
struct Product {
    DSPTest::FakeSettings settings;
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin;
    std::vector<float> left = std::vector<float>(kFrames, 0.25f);
    std::vector<float> right = std::vector<float>(kFrames, -0.25f);
    std::array<float*, 2> channels{left.data(), right.data()};
    HostProtocol::TransportBlock transport{};
    HostProtocol::ProcessBlockArgs args{};

    Product()
    {
        settings.PlantDword("EnablePerfLogging", 1);
        DSP::PerformanceMonitor::Instance();
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        plugin = std::make_unique<Plugin>(&Host::HostSide::Callback, &host, "", info, 48000.0f, 1, false);
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                              HostProtocol::kUIThread, plugin.get(), nullptr);
        args.frameCount = kFrames;
        args.channels = channels.data();
        args.transport = &transport;
    }
    static Product& Get()
    {
        static Product product;
        return product;
    }
};

void Run(benchmark::State& state, bool measuring)
{
    Product& product = Product::Get();
    DSP::PerformanceMonitor& monitor = DSP::PerformanceMonitor::Instance();
    // Paused, with alerts off, both profilers are idle; unpaused they time every block.
    monitor.SetPaused(!measuring);
    if (measuring != product.plugin->GetProfiler().IsActive() || !monitor.IsLoggingEnabled()) {
        state.SkipWithError("the profilers are not in the state to be measured");
        return;
    }
    for (int i = 0; i < 16; ++i)
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                              HostProtocol::kProcessingThread, product.plugin.get(), &product.args);
    DSP::PerformanceProfiler& transform = *product.plugin->GetTransform()->GetProfiler();
    uint32_t blocks = 0;
    for (auto _ : state) {
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                              HostProtocol::kProcessingThread, product.plugin.get(), &product.args);
        benchmark::DoNotOptimize(product.left.data());
        // Keeps room in the logs, so that every measured block is also logged.
        if (++blocks % 8192 == 0) {
            product.plugin->GetProfiler().RequestClearLog();
            transform.RequestClearLog();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}

void BM_ProductBlockProfilersIdle(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_ProductBlockProfilersIdle);

void BM_ProductBlockProfilersMeasuring(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_ProductBlockProfilersMeasuring);

}  // namespace

namespace {

// What one timed block costs by itself: a begin and an end of an active profiler on the
// high-resolution counter.
void BM_ProfilerBlockPair(benchmark::State& state)
{
    Product::Get();
    DSP::PerformanceMonitor monitor;
    DSP::PerformanceProfiler profiler("Pair", std::nullopt, 48000.0f, String(), 0, monitor);
    monitor.SetDropoutAlerts(true);
    for (auto _ : state) {
        profiler.BeginBlock(kFrames);
        profiler.EndBlock();
    }
    if (!profiler.IsActive())
        state.SkipWithError("the profiler is idle");
}
BENCHMARK(BM_ProfilerBlockPair);

}  // namespace
