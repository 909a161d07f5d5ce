// An instance's start-up as a host goes through it, through the shared library's exported entry at
// 48 kHz stereo: create (selector 1), set the format (selector 17), one block of 512 frames
// (selector 23), destroy (selector 7). "first_ms" is the first start-up of the process, before any
// cache of the process is warm, as a command-line run sees it. Beside it: the same with a first
// format that differs from the creation's (44.1 kHz and another layout at creation), so that
// selector 17 rebuilds the elements, and creating and destroying alone.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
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

constexpr float kRate = 48000.0f;
constexpr uint32_t kFrames = 512;

const Host::PluginLibrary& Library()
{
    static const std::unique_ptr<Host::PluginLibrary> library = [] {
        std::string error;
        // QX_STARTUP_LIBRARY names another build of the library, so that one binary times both
        // sides of a change (each in processes of its own: the first start-up is per process).
        const char* other = std::getenv("QX_STARTUP_LIBRARY");
        auto loaded = Host::PluginLibrary::Load(other != nullptr ? other : QX_PLUGIN_LIBRARY, error);
        if (!loaded) {
            std::fprintf(stderr, "StartupBench: %s\n", error.c_str());
            std::exit(1);
        }
        return loaded;
    }();
    return *library;
}

struct Format {
    float createRate;
    int32_t createLayout;
};

// One start-up; false when a call failed.
bool StartUp(Host::HostSide& host, Format format, bool withBlock)
{
    Host::CreateSettings settings;
    settings.sampleRate = format.createRate;
    settings.channelConfig = format.createLayout;
    Host::PluginInstance instance(Library(), host, settings);
    if (instance.CreateResult() != 0)
        return false;
    if (!withBlock)
        return true;
    Host::ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), kRate);
    layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), HostProtocol::kChannelStereo);
    if (instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, Util::kUIThread, layout.Data()) != 0)
        return false;
    std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f);
    float* channels[2] = {left.data(), right.data()};
    Host::ProcessCall call;
    return call.Run(instance, kFrames, channels, 2, 0) == 0;
}

double FirstStartUpMs()
{
    static const double first = [] {
        Host::HostSide host;
        const auto start = std::chrono::steady_clock::now();
        const bool done = StartUp(host, {kRate, HostProtocol::kChannelStereo}, true);
        const auto end = std::chrono::steady_clock::now();
        return done ? std::chrono::duration<double, std::milli>(end - start).count() : -1.0;
    }();
    return first;
}

void RunStartUps(benchmark::State& state, Format format, bool withBlock)
{
    const double first = FirstStartUpMs();
    Host::HostSide host;
    for (auto _ : state) {
        if (!StartUp(host, format, withBlock)) {
            state.SkipWithError("a selector failed");
            return;
        }
    }
    state.counters["first_ms"] = first;
}

void BM_StartUp(benchmark::State& state)
{
    RunStartUps(state, {kRate, HostProtocol::kChannelStereo}, true);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUpWithAnotherFirstFormat(benchmark::State& state)
{
    RunStartUps(state, {44100.0f, 2}, true);
}
BENCHMARK(BM_StartUpWithAnotherFirstFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateAndDestroy(benchmark::State& state)
{
    RunStartUps(state, {kRate, HostProtocol::kChannelStereo}, false);
}
BENCHMARK(BM_CreateAndDestroy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library loaded and unloaded at every iteration, as a new process of a host meets it: dlopen,
// an instance through to its first block, dlclose. Beside it, the reference: dlopen and dlclose of
// a small library of the build (the shared-data library the message client loads, under a
// megabyte, on the C and C++ run-time libraries alone), what loading a shared object costs at all.
void BM_LoadToFirstBlock(benchmark::State& state)
{
    Host::HostSide host;
    for (auto _ : state) {
        std::string error;
        const std::unique_ptr<Host::PluginLibrary> library = Host::PluginLibrary::Load(QX_PLUGIN_LIBRARY, error);
        if (!library) {
            state.SkipWithError(error.c_str());
            return;
        }
        Host::CreateSettings settings;
        settings.sampleRate = kRate;
        settings.channelConfig = HostProtocol::kChannelStereo;
        Host::PluginInstance instance(*library, host, settings);
        std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f);
        float* channels[2] = {left.data(), right.data()};
        Host::ProcessCall call;
        if (instance.CreateResult() != 0 || call.Run(instance, kFrames, channels, 2, 0) != 0) {
            state.SkipWithError("a selector failed");
            return;
        }
    }
}
BENCHMARK(BM_LoadToFirstBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSmallLibrary(benchmark::State& state)
{
    for (auto _ : state) {
        void* handle = dlopen(QX_SMALL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            state.SkipWithError(dlerror());
            return;
        }
        benchmark::DoNotOptimize(dlsym(handle, "GetSources"));
        dlclose(handle);
    }
}
BENCHMARK(BM_LoadSmallLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
