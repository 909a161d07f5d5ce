#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "bench/BenchElementHost.h"
#include "dsp/framework/ElementImpl.h"
#include "dsp/meter/AudioStreamer.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "dsp/meter/SimpleLevelMeter.h"

// What result delivery costs per block. Each measured block is one processing call (the element's
// flush with the shuttle's exchange, then taking and handing over its results) followed by one
// drain of the mailbox (the shuttle's delivery to every subscriber): a trip every block, where the
// plug-in makes one every 100 ms, so the figures are an upper bound. The references beside them
// run the same elements with nobody subscribed: the block as the framework runs it, without
// delivery.

namespace {

using Bench::BenchHost;
using DSP::Meter::MeterResultDelegate;
using DSP::Meter::MeterSubscriberSentry;
using LevelResult = MeterResults::SimpleStereoLevelResult;

// Posts one level result per block, as the simple level meter does, without measuring.
class PostingElement : public DSP::ElementImpl {
public:
    explicit PostingElement(DSP::ElementHost* host) : DSP::ElementImpl(host, "Posting", 48000.0f, 2, {}) {}

    MeterResultDelegate<LevelResult> stream{this, "Posting Results"};

protected:
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        LevelResult* const result = stream.AcquireResult();
        if (result == nullptr)
            return;
        result->left = channels[0][0];
        result->right = channels[1][frames - 1];
        stream.SubmitResult(result);
    }
};

// Subscribers that read every delivered result.
template <class R>
struct Subscribers {
    Subscribers(DSP::Meter::MeterResultProvider<R>& provider, int count)
    {
        for (int i = 0; i < count; ++i) {
            provider.GetResultsSignal().Connect(
                tracker, [this](boost::any*, const std::vector<R*>& batch) { seen += batch.size(); });
            sentries.push_back(std::make_shared<MeterSubscriberSentry>(&provider));
        }
    }

    Trackable tracker;
    size_t seen = 0;
    std::vector<std::shared_ptr<MeterSubscriberSentry>> sentries;
};

// One host call of `frames` frames, then the UI thread's drain.
void Block(BenchHost& host, DSP::ElementImpl& element, unsigned frames, float* const* channels)
{
    host.BeginProcessingCall(std::nullopt, false, false);
    element.Process(frames, channels);
    host.AddProcessedFrames(frames);
    host.EndProcessingCall();
    element.DrainCommands();
}

// The measured loop, after a few blocks that let the streams flow.
void RunBlocks(benchmark::State& state, BenchHost& host, DSP::ElementImpl& element, unsigned frames,
               float* const* channels)
{
    for (int warmUp = 0; warmUp < 4; ++warmUp)
        Block(host, element, frames, channels);
    for (auto _ : state) {
        Block(host, element, frames, channels);
        benchmark::ClobberMemory();
    }
}

void BM_LevelDelivery(benchmark::State& state)
{
    const int subscriberCount = static_cast<int>(state.range(0));
    BenchHost host;
    PostingElement element(&host);
    std::optional<Subscribers<LevelResult>> subscribers;
    if (subscriberCount > 0)
        subscribers.emplace(element.stream, subscriberCount);
    constexpr unsigned kFrames = 64;
    std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f);
    float* channels[] = {left.data(), right.data()};
    RunBlocks(state, host, element, kFrames, channels);
    if (subscribers)
        state.counters["delivered per block"] =
            static_cast<double>(subscribers->seen) / static_cast<double>(state.iterations() * subscriberCount);
}

void BM_AudioStreamerDelivery(benchmark::State& state, bool subscribed)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    DSP::Meter::AudioStreamer::AudioStreamer streamer(&host, 48000.0f, 2, "Audio Streamer");
    std::optional<Subscribers<DSP::Meter::AudioStreamer::AudioResult>> raw;
    std::optional<Subscribers<DSP::Meter::AudioStreamer::MinMaxResult>> minMax;
    if (subscribed) {
        raw.emplace(streamer.GetRawDelegate(), 1);
        minMax.emplace(streamer.GetMinMaxDelegate(), 1);
    }
    std::vector<float> left(frames, 0.25f), right(frames, -0.25f);
    float* channels[] = {left.data(), right.data()};
    RunBlocks(state, host, streamer, frames, channels);
    state.SetItemsProcessed(state.iterations() * frames);
}

// The simple level meter, subscribed, measuring each block's RMS (one copy, one norm per
// channel) and posting its levels.
void BM_SimpleLevelMeterDelivery(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    BenchHost host;
    DSP::SimpleLevelMeter meter(&host, 48000.0f, 2, "Simple Level Meter");
    meter.SetEnumParamValue(0, meter.GetParamIndex("Detection Mode"), 1u);
    Subscribers<LevelResult> subscribers(meter.GetResultDelegate(), 1);
    std::vector<float> left(frames, 0.25f), right(frames, -0.25f);
    float* channels[] = {left.data(), right.data()};
    RunBlocks(state, host, meter, frames, channels);
    state.SetItemsProcessed(state.iterations() * frames);
}

BENCHMARK(BM_LevelDelivery)->ArgName("subscribers")->Arg(0)->Arg(1)->Arg(16);
BENCHMARK(BM_SimpleLevelMeterDelivery)->ArgName("frames")->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(BM_AudioStreamerDelivery, Reference, false)->ArgName("frames")->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(BM_AudioStreamerDelivery, Subscribed, true)->ArgName("frames")->Arg(64)->Arg(512);

}  // namespace
