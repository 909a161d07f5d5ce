// The same 10 s of stereo audio in host blocks of 512 frames through the library two ways: a host
// of ours driving the exported entry (host), and an LV2 host (lilv) running the bundle's
// plug-in, which drives the same entry behind LV2's ports. What the adapter adds is the difference,
// measured best by the pair of them in turn. Then instances side by side in one LV2 host: a
// further instance's start, the memory each further instance adds, and one run() among 16
// instances beside one run() alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/PairedRatios.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProcessCall.h"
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

// Width 50 % with the stereoizer on, in both. One pass is the ten seconds, block by block, with
// the output collected.
class PlatformHostRun {
public:
    PlatformHostRun() : host_(Host::HostSide::Unrecorded{}), instance_(Library(), host_, Settings())
    {
        Host::ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
        layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), kRate);
        layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig),
                            HostProtocol::kChannelStereo);
        instance_.Call(HostProtocol::Selector::SetSampleRateAndLayout, HostProtocol::kUIThread, layout.Data());
        instance_.Call(HostProtocol::Selector::Initialize, HostProtocol::kUIThread, words_.Data());
        Host::ArgumentBlock value(8);
        for (const auto& [index, v] : {std::pair{3u, 50.0f}, std::pair{1u, 1.0f}}) {
            value.Put<uint32_t>(0, index);
            value.Put<float>(4, v);
            instance_.Call(HostProtocol::Selector::SetParameterValue, HostProtocol::kUIThread, value.Data());
        }
        out_.left.reserve(kFrames);
        out_.right.reserve(kFrames);
    }
    ~PlatformHostRun() { instance_.Call(HostProtocol::Selector::Uninitialize, HostProtocol::kUIThread, words_.Data()); }
    bool Valid() const { return true; }
    void Pass()
    {
        const Sound& sound = TenSeconds();
        out_.left.clear();
        out_.right.clear();
        for (size_t done = 0; done < kFrames; done += kBlock) {
            std::copy_n(sound.left.begin() + static_cast<std::ptrdiff_t>(done), kBlock, left_.begin());
            std::copy_n(sound.right.begin() + static_cast<std::ptrdiff_t>(done), kBlock, right_.begin());
            float* channels[2] = {left_.data(), right_.data()};
            call_->Run(instance_, kBlock, channels, 2, position_);
            position_ += kBlock;
            out_.left.insert(out_.left.end(), left_.begin(), left_.end());
            out_.right.insert(out_.right.end(), right_.begin(), right_.end());
        }
        benchmark::DoNotOptimize(out_.left.data());
    }

private:
    static const Host::PluginLibrary& Library()
    {
        std::string error;
        static const Host::PluginLibrary& library =
            Host::PluginLibrary::KeepUntilExit(Host::PluginLibrary::Load(QX_LV2_PRODUCT_LIBRARY, error));
        return library;
    }
    static Host::CreateSettings Settings()
    {
        Host::CreateSettings settings;
        settings.sampleRate = kRate;
        settings.channelConfig = HostProtocol::kChannelStereo;
        return settings;
    }
    Host::HostSide host_;
    Host::PluginInstance instance_;
    Host::ArgumentBlock words_{16};
    std::vector<float> left_ = std::vector<float>(kBlock), right_ = std::vector<float>(kBlock);
    Sound out_;
    std::unique_ptr<Host::ProcessCall> call_ = std::make_unique<Host::ProcessCall>();
    int64_t position_ = 0;
};

Lv2Test::World& World()
{
    static Lv2Test::World world;
    return world;
}

class Lv2Run {
public:
    Lv2Run() : features_(kBlock), instance_(World(), features_, kRate, kBlock)
    {
        if (!instance_.Valid())
            return;
        instance_.Control(Lv2Test::kWidth) = 50.0f;
        instance_.Control(Lv2Test::kStereoize) = 1.0f;
        instance_.Activate();
        out_.left.reserve(kFrames);
        out_.right.reserve(kFrames);
    }
    bool Valid() const { return instance_.Valid(); }
    void Pass()
    {
        const Sound& sound = TenSeconds();
        out_.left.clear();
        out_.right.clear();
        for (size_t done = 0; done < kFrames; done += kBlock)
            instance_.Run(sound.left, sound.right, done, kBlock, out_.left, out_.right);
        benchmark::DoNotOptimize(out_.left.data());
    }

private:
    Lv2Test::Features features_;
    Lv2Test::Instance instance_;
    Sound out_;
};

template <class Run>
void Through(benchmark::State& state)
{
    Run run;
    if (!run.Valid()) {
        state.SkipWithError("the bundle is not on LV2_PATH");
        return;
    }
    for (auto _ : state)
        run.Pass();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
}

void ThroughPlatformHost(benchmark::State& state)
{
    Through<PlatformHostRun>(state);
}
BENCHMARK(ThroughPlatformHost)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ThroughLv2Adapter(benchmark::State& state)
{
    Through<Lv2Run>(state);
}
BENCHMARK(ThroughLv2Adapter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two in turn, a pass of each per iteration, so that both see the same machine, the one that
// goes first changing every iteration (the second finds the caches as the first left them):
// "lv2_ratio" is the median of the pairs' ratios (adapter over our own host), the figure to quote,
// with the quartiles and the least and largest; the time is the adapter's. 101 pairs hold the
// median to about a percent on a loaded machine, where 21 moved it across the goal.
void AdapterAgainstPlatformHost(benchmark::State& state)
{
    PlatformHostRun reference;
    Lv2Run adapter;
    if (!adapter.Valid()) {
        state.SkipWithError("the bundle is not on LV2_PATH");
        return;
    }
    reference.Pass();
    adapter.Pass();
    std::vector<double> ratios;
    const auto timed = [](auto& run) {
        const auto start = std::chrono::steady_clock::now();
        run.Pass();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bool referenceFirst = true;
    for (auto _ : state) {
        double referenceSeconds = 0.0;
        double adapterSeconds = 0.0;
        if (referenceFirst) {
            referenceSeconds = timed(reference);
            adapterSeconds = timed(adapter);
        } else {
            adapterSeconds = timed(adapter);
            referenceSeconds = timed(reference);
        }
        referenceFirst = !referenceFirst;
        state.SetIterationTime(adapterSeconds);
        ratios.push_back(adapterSeconds / referenceSeconds);
    }
    BenchSupport::ReportPairedRatios(state, ratios, "lv2_ratio");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
}
BENCHMARK(AdapterAgainstPlatformHost)->Unit(benchmark::kMillisecond)->Iterations(101)->UseManualTime();

// ---- instances side by side in one host ----

// The process's resident memory, in MiB (0 when /proc cannot say).
double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident))
        return 0.0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// An instance as a host starts one: instantiated, its controls set, activated and given its first
// block.
std::unique_ptr<Lv2Test::Instance> Started(Lv2Test::Features& features, Sound& out)
{
    auto instance = std::make_unique<Lv2Test::Instance>(World(), features, kRate, kBlock);
    if (!instance->Valid())
        return nullptr;
    instance->Control(Lv2Test::kWidth) = 50.0f;
    instance->Control(Lv2Test::kStereoize) = 1.0f;
    instance->Activate();
    const Sound& sound = TenSeconds();
    instance->Run(sound.left, sound.right, 0, kBlock, out.left, out.right);
    return instance;
}

// A further instance started and freed while a first one keeps the bundle's libraries loaded:
// what a host pays for each instance after the first. (The first one of a process loads the
// libraries as well: that is the process's start-up, timed as a whole process.)
void FurtherInstanceStart(benchmark::State& state)
{
    Lv2Test::Features features(kBlock);
    Sound out;
    out.left.reserve(kBlock);
    out.right.reserve(kBlock);
    const std::unique_ptr<Lv2Test::Instance> first = Started(features, out);
    if (first == nullptr) {
        state.SkipWithError("the bundle is not on LV2_PATH");
        return;
    }
    for (auto _ : state) {
        out.left.clear();
        out.right.clear();
        benchmark::DoNotOptimize(Started(features, out));
    }
}
BENCHMARK(FurtherInstanceStart)->Unit(benchmark::kMillisecond)->Iterations(20);

// The resident memory that each of 15 further instances adds to the first, every one started
// and given a block: "MiB_per_instance".
void MemoryPerFurtherInstance(benchmark::State& state)
{
    constexpr int kFurther = 15;
    for (auto _ : state) {
        Lv2Test::Features features(kBlock);
        Sound out;
        std::vector<std::unique_ptr<Lv2Test::Instance>> instances;
        instances.push_back(Started(features, out));
        if (instances.back() == nullptr) {
            state.SkipWithError("the bundle is not on LV2_PATH");
            return;
        }
        const double before = ResidentMiB();
        for (int i = 0; i < kFurther; ++i)
            instances.push_back(Started(features, out));
        state.counters["MiB_per_instance"] = (ResidentMiB() - before) / kFurther;
    }
}
BENCHMARK(MemoryPerFurtherInstance)->Unit(benchmark::kMillisecond)->Iterations(1);

// 64 blocks through one instance beside the same 64 blocks through 16 instances, each block
// through all 16 in turn as a host runs its tracks, the two in turn with the order swapped every
// iteration: "per_run_ratio" is the median of the pairs' ratios of one run() among 16 over one
// run() alone, with the quartiles; 1 is no cost for the company. Each instance's output goes to
// a block of its own that the next block overwrites, as a host's track buffer: collected over
// the pass, the 16 instances would stream sixteen times the output of one through the cache,
// a cost of the bench and not of the company.
void SixteenInstancesAgainstOne(benchmark::State& state)
{
    constexpr int kInstances = 16;
    constexpr size_t kBlocks = 64;
    Lv2Test::Features features(kBlock);
    struct Track {
        std::unique_ptr<Lv2Test::Instance> instance;
        Sound out;
    };
    const auto started = [&] {
        Track track;
        track.out.left.reserve(kBlock);
        track.out.right.reserve(kBlock);
        track.instance = Started(features, track.out);
        return track;
    };
    std::vector<Track> crowd;
    for (int i = 0; i < kInstances; ++i) {
        crowd.push_back(started());
        if (crowd.back().instance == nullptr) {
            state.SkipWithError("the bundle is not on LV2_PATH");
            return;
        }
    }
    Track alone = started();
    const Sound& sound = TenSeconds();
    const auto pass = [&](std::vector<Track*> tracks) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t block = 1; block <= kBlocks; ++block) {
            for (Track* track : tracks) {
                track->out.left.clear();
                track->out.right.clear();
                track->instance->Run(sound.left, sound.right, block * kBlock, kBlock, track->out.left,
                                     track->out.right);
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return seconds / static_cast<double>(tracks.size());
    };
    std::vector<Track*> all;
    for (Track& track : crowd)
        all.push_back(&track);
    pass(all);
    pass({&alone});
    std::vector<double> ratios;
    bool aloneFirst = true;
    for (auto _ : state) {
        double one = 0.0;
        double amongSixteen = 0.0;
        if (aloneFirst) {
            one = pass({&alone});
            amongSixteen = pass(all);
        } else {
            amongSixteen = pass(all);
            one = pass({&alone});
        }
        aloneFirst = !aloneFirst;
        state.SetIterationTime(amongSixteen);
        ratios.push_back(amongSixteen / one);
    }
    BenchSupport::ReportPairedRatios(state, ratios, "per_run_ratio");
}
BENCHMARK(SixteenInstancesAgainstOne)->Unit(benchmark::kMillisecond)->Iterations(51)->UseManualTime();

}  // namespace
