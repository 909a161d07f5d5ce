// A thousand openings and closings of the editor through the shared library's exported entry, as
// a host loads it (selectors 1, 17 and 5, then selector 29 with its 80-byte block and no parent),
// with a block of audio (selector 23) after each opening and each closing, as a host that plays
// while its user opens and closes the editor. Reported beside the time of one cycle: the resident
// set after cycle 100 and after cycle 1000, and what it grew by per cycle in between. Goal: cycle
// 1000 within 5 MB of cycle 100.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProcessCall.h"
#include "protocol/HostProtocol.h"

namespace {

constexpr uint32_t kFrames = 256;

const Host::PluginLibrary& Library()
{
    static const std::unique_ptr<Host::PluginLibrary> library = [] {
        std::string error;
        auto loaded = Host::PluginLibrary::Load(QX_PLUGIN_LIBRARY, error);
        if (!loaded) {
            std::fprintf(stderr, "EditorCyclesBench: %s\n", error.c_str());
            std::exit(1);
        }
        return loaded;
    }();
    return *library;
}

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_ThousandEditorOpeningsAndClosings(benchmark::State& state)
{
    Host::HostSide host;
    Host::PluginInstance instance(Library(), host);
    Host::ArgumentBlock format(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    format.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), 48000.0f);
    format.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), HostProtocol::kChannelStereo);
    Host::ArgumentBlock start(16);
    if (instance.CreateResult() != 0 ||
        instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, Util::kUIThread, format.Data()) != 0 ||
        instance.Call(HostProtocol::Selector::Initialize, Util::kUIThread, start.Data()) != 0) {
        state.SkipWithError("the library's instance could not be made");
        return;
    }
    std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f);
    float* channels[2] = {left.data(), right.data()};
    Host::ProcessCall call;
    int64_t position = 0;
    const auto block = [&] {
        const bool played = call.Run(instance, kFrames, channels, 2, position) == 0;
        position += kFrames;
        return played;
    };
    const auto editor = [&](uint32_t operation) {
        Host::ArgumentBlock arguments(80);
        arguments.Put<uint32_t>(0, operation);
        return instance.Call(HostProtocol::Selector::EditorCommand, Util::kUIThread, arguments.Data()) == 0;
    };
    constexpr int kFrom = 100;
    constexpr int kLast = 1000;
    double atFrom = 0.0;
    const auto begun = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int cycle = 1; cycle <= kLast; ++cycle) {
            if (!editor(0) || !block() || !editor(1) || !block()) {
                state.SkipWithError("a call failed");
                return;
            }
            if (cycle == kFrom)
                atFrom = ResidentMegabytes();
        }
    }
    const auto took = std::chrono::steady_clock::now() - begun;
    const double atLast = ResidentMegabytes();
    state.counters["rss_MB_at_100"] = atFrom;
    state.counters["rss_MB_at_1000"] = atLast;
    state.counters["growth_KB_per_cycle"] = (atLast - atFrom) * 1024.0 / (kLast - kFrom);
    state.counters["cycle_ms"] = std::chrono::duration<double, std::milli>(took).count() / kLast;
}
BENCHMARK(BM_ThousandEditorOpeningsAndClosings)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
