// The undo history's push at depth 500 with this product's whole state chunk, captured through
// the plug-in as the history window does after each edit, and the trim of the front entry that
// every push at full depth makes; beside it, the capture alone followed by a plain copy of the
// same bytes into a vector, the least a push can cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/controllers/HistoryStateController.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"

namespace {

constexpr uint32_t kDepth = 500;

struct Instance {
    Instance() : plugin(&Host::HostSide::Callback, &host, "", Info(), 48000.0f, 1, false)
    {
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                              HostProtocol::kUIThread, &plugin, nullptr);
    }
    static HostProtocol::HostInfoBlock Info()
    {
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        return info;
    }
    Host::HostSide host;
    Plugin plugin;
};

void BM_HistoryPushAtFullDepth(benchmark::State& state)
{
    Instance instance;
    Controller::HistoryStateController::Settings settings = Controller::HistoryStateController::DefaultSettings();
    settings.depth = kDepth;
    Controller::HistoryStateController history(&instance.plugin, settings);
    for (uint32_t i = 0; i < kDepth; ++i)
        history.PushState(String("Width"), history.GetCurrentEntry());
    history.SetSnapshot(0, 1u);
    const String name("Width: 40 %");
    for (auto _ : state)
        history.PushState(name, history.GetCurrentEntry());
    state.counters["chunk bytes"] = static_cast<double>(history.GetEntries().back().bytes.size());
    state.counters["entries"] = static_cast<double>(history.GetEntries().size());
}
BENCHMARK(BM_HistoryPushAtFullDepth)->Unit(benchmark::kMicrosecond);

void BM_CaptureAndCopy(benchmark::State& state)
{
    Instance instance;
    std::vector<uint8_t> kept;
    for (auto _ : state) {
        const uint32_t size = instance.plugin.GetStateSize();
        std::vector<uint8_t> captured(size);
        instance.plugin.GetState(size, captured.data());
        kept.assign(captured.begin(), captured.end());
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["chunk bytes"] = static_cast<double>(kept.size());
}
BENCHMARK(BM_CaptureAndCopy)->Unit(benchmark::kMicrosecond);

void BM_CopyChunkOnly(benchmark::State& state)
{
    Instance instance;
    const uint32_t size = instance.plugin.GetStateSize();
    std::vector<uint8_t> chunk(size);
    instance.plugin.GetState(size, chunk.data());
    for (auto _ : state) {
        std::vector<uint8_t> copy(chunk.begin(), chunk.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["chunk bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_CopyChunkOnly);

}  // namespace
