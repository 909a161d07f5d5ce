// The same 10 s of stereo audio in host blocks of 512 frames through the library two ways: a host
// of ours driving the exported entry (platform/host), and an LV2 host (lilv) running the bundle's
// plug-in, which drives the same entry behind LV2's ports. What the adapter adds is the difference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/host/ArgumentBlock.h"
#include "platform/host/HostSide.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginLibrary.h"
#include "platform/host/ProcessCall.h"
#include "protocol/HostProtocol.h"
#include "tests/support/Lv2Host.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr size_t kFrames = 10 * kRate;
constexpr uint32_t kBlock = 512;

struct Sound {
    std::vector<float> left, right;
};

const Sound& TenSeconds()
{
    static const Sound sound = [] {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        Sound s;
        for (size_t i = 0; i < kFrames; ++i) {
            const float shared = noise(random);
            s.left.push_back(shared + 0.3f * noise(random));
            s.right.push_back(shared - 0.3f * noise(random));
        }
        return s;
    }();
    return sound;
}

// Width 50 % with the stereoizer on, in both.
void ThroughPlatformHost(benchmark::State& state)
{
    std::string error;
    static const Host::PluginLibrary& library =
        Host::PluginLibrary::KeepUntilExit(Host::PluginLibrary::Load(QX_LV2_PRODUCT_LIBRARY, error));
    Host::HostSide host(Host::HostSide::Unrecorded{});
    Host::CreateSettings settings;
    settings.sampleRate = kRate;
    settings.channelConfig = 1;
    Host::PluginInstance instance(library, host, settings);
    Host::ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), kRate);
    layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), 1);
    instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, 1, layout.Data());
    Host::ArgumentBlock words(16);
    instance.Call(HostProtocol::Selector::Initialize, 1, words.Data());
    Host::ArgumentBlock value(8);
    for (const auto& [index, v] : {std::pair{3u, 50.0f}, std::pair{1u, 1.0f}}) {
        value.Put<uint32_t>(0, index);
        value.Put<float>(4, v);
        instance.Call(HostProtocol::Selector::SetParameterValue, 1, value.Data());
    }
    const Sound& sound = TenSeconds();
    std::vector<float> left(kBlock), right(kBlock);
    Sound out;
    out.left.reserve(kFrames);
    out.right.reserve(kFrames);
    auto call = std::make_unique<Host::ProcessCall>();
    int64_t position = 0;
    for (auto _ : state) {
        out.left.clear();
        out.right.clear();
        for (size_t done = 0; done < kFrames; done += kBlock) {
            std::copy_n(sound.left.begin() + static_cast<std::ptrdiff_t>(done), kBlock, left.begin());
            std::copy_n(sound.right.begin() + static_cast<std::ptrdiff_t>(done), kBlock, right.begin());
            float* channels[2] = {left.data(), right.data()};
            call->Run(instance, kBlock, channels, 2, position);
            position += kBlock;
            out.left.insert(out.left.end(), left.begin(), left.end());
            out.right.insert(out.right.end(), right.begin(), right.end());
        }
        benchmark::DoNotOptimize(out.left.data());
    }
    instance.Call(HostProtocol::Selector::Uninitialize, 1, words.Data());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
}
BENCHMARK(ThroughPlatformHost)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ThroughLv2Adapter(benchmark::State& state)
{
    static Lv2Test::World world;
    Lv2Test::Features features(kBlock);
    Lv2Test::Instance instance(world, features, kRate, kBlock);
    if (!instance.Valid()) {
        state.SkipWithError("the bundle is not on LV2_PATH");
        return;
    }
    instance.Control(Lv2Test::kWidth) = 50.0f;
    instance.Control(Lv2Test::kStereoize) = 1.0f;
    instance.Activate();
    const Sound& sound = TenSeconds();
    Sound out;
    out.left.reserve(kFrames);
    out.right.reserve(kFrames);
    for (auto _ : state) {
        out.left.clear();
        out.right.clear();
        for (size_t done = 0; done < kFrames; done += kBlock)
            instance.Run(sound.left, sound.right, done, kBlock, out.left, out.right);
        benchmark::DoNotOptimize(out.left.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
}
BENCHMARK(ThroughLv2Adapter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
