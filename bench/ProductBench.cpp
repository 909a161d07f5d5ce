// The whole product per block as the instance runs it (input gain and meter, the imager module
// with its crossover, imager and stereoizer, output gains, channel operations, streamers,
// spectrum and output meter), 48 kHz stereo with Width +50 % and the Velvet stereoizer on. "RTF"
// is seconds of audio per second of processing on one core. Three ways in: the transform's block
// alone; the same with every meter stream subscribed, as an open editor has them, and their
// results taken back on the UI side between blocks (outside the timing); and the whole block path
// of a host, selector 23 through the entry, with every meter subscribed. Beside them, as the
// reference, a general-purpose measurement of the same audio: loudness (momentary, short-term,
// integrated, range), true peak and correlation through libebur128.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include <ebur128.h>

#include "QxBase/Util/ThreadRoles.h"
#include "bench/BenchSignals.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/ElementParamValue.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"

namespace {

constexpr float kRate = 48000.0f;
// Seconds of noise the blocks cycle through, so that no block sees the same input twice in a row.
constexpr size_t kSourceFrames = 48000;
// How often the UI side takes the meters' results back while they are subscribed: an editor's
// timer at about 30 frames per second.
constexpr unsigned kUIIntervalFrames = 1600;

// Every result stream that an element publishes, its children's included.
void SubscribeEveryStream(DSP::Element& element, std::vector<std::unique_ptr<DSP::Meter::MeterSubscriberSentry>>& out)
{
    for (const auto& [name, object] : element.GetKeyValueObjects()) {
        if (auto* stream = dynamic_cast<DSP::Meter::MeterResultDelegateBase*>(object))
            out.push_back(std::make_unique<DSP::Meter::MeterSubscriberSentry>(stream));
    }
    for (unsigned i = 0; i < element.GetNumChildren(); ++i)
        SubscribeEveryStream(*element.GetChild(i), out);
}

enum class Path { kTransform, kTransformSubscribed, kEntry, kEntrySubscribed };

struct ProductRun {
    ProductRun()
        : plugin(&Host::HostSide::Callback, &host, "", Info(), kRate, 1, false),
          sourceLeft(Bench::Noise(kSourceFrames, 1, -0.5f, 0.5f)),
          sourceRight(Bench::Noise(kSourceFrames, 2, -0.5f, 0.5f))
    {
        DSP::TransformBase* transform = plugin.GetTransform();
        DSP::ElementDispatcher* imager = transform->GetDSPSet().FindElement("Stereo Imager");
        imager->SetParamValue(DSP::kUISide, "Band 1 Width Percent", DSP::ElementParamValue(50.0f));
        imager->SetParamValue(DSP::kUISide, "Enable Stereoizer", DSP::ElementParamValue(true));
    }
    static HostProtocol::HostInfoBlock Info()
    {
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        return info;
    }
    void SubscribeEveryMeter()
    {
        for (const auto& [name, element] : plugin.GetTransform()->GetDSPSet().GetElements())
            SubscribeEveryStream(*element, sentries);
    }
    // The input of one block of `frames` from the running position of the source.
    void Load(unsigned frames)
    {
        if (position + frames > kSourceFrames)
            position = 0;
        std::copy_n(sourceLeft.begin() + static_cast<std::ptrdiff_t>(position), frames, left.begin());
        std::copy_n(sourceRight.begin() + static_cast<std::ptrdiff_t>(position), frames, right.begin());
        position += frames;
    }
    void Process(Path path, unsigned frames)
    {
        std::array<float*, 2> channels{left.data(), right.data()};
        if (path != Path::kEntrySubscribed && path != Path::kEntry) {
            plugin.GetTransform()->ProcessBlock(frames, channels.data());
            return;
        }
        args.frameCount = frames;
        args.channels = channels.data();
        args.transport = sendRecord ? &transport : nullptr;
        PluginEntry::GuardedDispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                     Util::kProcessingThread, &plugin, &args);
    }
    // What the UI thread does between blocks while results flow: it takes them back.
    void ServiceUI(unsigned frames)
    {
        sinceUI += frames;
        if (sentries.empty() || sinceUI < kUIIntervalFrames)
            return;
        sinceUI = 0;
        plugin.GetTransform()->GetDSPSet().ServiceMainContext();
    }
    void Block(Path path, unsigned frames)
    {
        Load(frames);
        Process(path, frames);
        ServiceUI(frames);
    }

    Host::HostSide host;
    Plugin plugin;
    std::vector<float> sourceLeft, sourceRight;
    std::vector<float> left = std::vector<float>(8192), right = std::vector<float>(8192);
    size_t position = 0;
    unsigned sinceUI = 0;
    std::vector<std::unique_ptr<DSP::Meter::MeterSubscriberSentry>> sentries;
    HostProtocol::ProcessBlockArgs args{};
    HostProtocol::TransportBlock transport{};
    // Off: the blocks come without a host record.
    bool sendRecord = true;
};

// The run's real-time factor, and the median block's time and factor beside it: on a machine shared
// with other work the mean follows the blocks that were preempted, the median the processing.
// Whether there were block times to take the median of.
bool SetRateCounters(benchmark::State& state, std::vector<double>& seconds, unsigned frames)
{
    const double audio = static_cast<double>(state.iterations()) * frames / kRate;
    state.counters["RTF"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
    if (seconds.empty())
        return false;
    const size_t middle = seconds.size() / 2;
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(middle), seconds.end());
    state.counters["p50_us"] = seconds[middle] * 1e6;
    state.counters["RTF_p50"] = frames / kRate / seconds[middle];
    return true;
}

void RunProductBlocks(benchmark::State& state, Path path, const std::function<void(ProductRun&)>& setUp = {})
{
    const auto frames = static_cast<unsigned>(state.range(0));
    ProductRun run;
    if (path != Path::kTransform && path != Path::kEntry)
        run.SubscribeEveryMeter();
    if (setUp)
        setUp(run);
    // Past the parameter changes and the first blocks' set-up.
    for (unsigned k = 0; k < 48000 / frames + 1; ++k)
        run.Block(path, frames);
    std::vector<double> seconds;
    seconds.reserve(1 << 20);
    // Timed by hand: the UI side's share stays out of the processing figure.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run.Load(frames);
        run.Process(path, frames);
        const auto end = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        if (seconds.size() < seconds.capacity())
            seconds.push_back(elapsed);
        benchmark::DoNotOptimize(run.left.data());
        run.ServiceUI(frames);
    }
    if (SetRateCounters(state, seconds, frames)) {
        const size_t at =
            std::min(seconds.size() - 1, static_cast<size_t>(0.999 * static_cast<double>(seconds.size())));
        std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(at), seconds.end());
        const double period = frames / kRate;
        state.counters["p99.9_us"] = seconds[at] * 1e6;
        state.counters["p99.9_of_period_%"] = 100.0 * seconds[at] / period;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

void BM_ProductBlock(benchmark::State& state)
{
    RunProductBlocks(state, Path::kTransform);
}
void BM_ProductBlockSubscribed(benchmark::State& state)
{
    RunProductBlocks(state, Path::kTransformSubscribed);
}
void BM_ProductEntryBlockSubscribed(benchmark::State& state)
{
    RunProductBlocks(state, Path::kEntrySubscribed);
}
BENCHMARK(BM_ProductBlock)->Arg(1)->Arg(16)->Arg(32)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();
BENCHMARK(BM_ProductBlockSubscribed)->Arg(1)->Arg(16)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();
BENCHMARK(BM_ProductEntryBlockSubscribed)->Arg(1)->Arg(16)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();

// The block path as `pellux-host process` and an LV2 host drive it: selector 23 through the entry,
// nothing subscribed. Beside it, the reference: a plain loop over the same frames doing the same
// kind of arithmetic per sample (the width on mid and side, a sparse decorrelating filter of the
// stereoizer's size on the side, the output's peak and mean square), whose cost per second of
// audio does not depend on the block. The ratio of the two at one block size is what the
// library's work per block adds; its change from 4096 to 32 frames is what a small host buffer
// costs.
void BM_ProductEntryBlock(benchmark::State& state)
{
    RunProductBlocks(state, Path::kEntry);
}
BENCHMARK(BM_ProductEntryBlock)->Arg(32)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();

void BM_PlainImagerLoop(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    // Taps at the stereoizer's density (about 2.1 per ms over 7 ms), signs alternating.
    constexpr unsigned kTaps = 14;
    constexpr size_t kRing = 1024;  // more than 7 ms at 48 kHz, a power of two
    std::array<unsigned, kTaps> taps{};
    std::array<float, kTaps> gains{};
    for (unsigned k = 0; k < kTaps; ++k) {
        taps[k] = 7 + k * 23 + (k * k) % 11;
        gains[k] = (k % 2 == 0 ? 0.25f : -0.25f) / static_cast<float>(1 + k / 4);
    }
    const std::vector<float> sourceLeft = Bench::Noise(kSourceFrames, 1, -0.5f, 0.5f);
    const std::vector<float> sourceRight = Bench::Noise(kSourceFrames, 2, -0.5f, 0.5f);
    std::vector<float> left(8192), right(8192), ring(kRing, 0.0f);
    size_t position = 0, write = 0;
    float peak = 0.0f;
    double meanSquare = 0.0;
    std::vector<double> seconds;
    seconds.reserve(1 << 20);
    for (auto _ : state) {
        if (position + frames > kSourceFrames)
            position = 0;
        const auto start = std::chrono::steady_clock::now();
        std::copy_n(sourceLeft.begin() + static_cast<std::ptrdiff_t>(position), frames, left.begin());
        std::copy_n(sourceRight.begin() + static_cast<std::ptrdiff_t>(position), frames, right.begin());
        for (unsigned i = 0; i < frames; ++i) {
            const float mid = 0.5f * (left[i] + right[i]);
            float side = 0.5f * (left[i] - right[i]);
            ring[write] = side;
            for (unsigned k = 0; k < kTaps; ++k)
                side += gains[k] * ring[(write - taps[k]) & (kRing - 1)];
            write = (write + 1) & (kRing - 1);
            side *= 1.5f;
            left[i] = mid + side;
            right[i] = mid - side;
            peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
            meanSquare += double(left[i]) * left[i] + double(right[i]) * right[i];
        }
        const auto end = std::chrono::steady_clock::now();
        position += frames;
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        if (seconds.size() < seconds.capacity())
            seconds.push_back(elapsed);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(peak);
        benchmark::DoNotOptimize(meanSquare);
    }
    SetRateCounters(state, seconds, frames);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}
BENCHMARK(BM_PlainImagerLoop)->Arg(32)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();

// What the host dialogs cost the block path: the block-size capture kept on with its slots full
// (the longest scan) and a host record with every field, copied for the UI thread; against the
// same path with capture off and no record.
void BM_ProductEntryBlockCapturedWithTransport(benchmark::State& state)
{
    RunProductBlocks(state, Path::kEntrySubscribed, [](ProductRun& run) {
        run.plugin.SetBlockSizeCapture(true);
        HostProtocol::TransportBlock& record = run.transport;
        record.tempo = 120.0;
        record.state = 2;
        record.numerator = 4;
        record.denominator = 4;
        record.samplePosition = 48000.0;
        record.samplePositionValid = 1;
        record.valueAValid = record.valueBValid = record.valueCValid = record.valueDValid = 1;
        record.samplesToNextBeat = 100.0;
        record.samplesToNextBeatValid = 1;
        record.loopValid = record.loopStartValid = record.loopEndValid = 1;
        record.loopEnd = 8.0;
    });
}
void BM_ProductEntryBlockPlain(benchmark::State& state)
{
    RunProductBlocks(state, Path::kEntrySubscribed, [](ProductRun& run) { run.sendRecord = false; });
}
BENCHMARK(BM_ProductEntryBlockCapturedWithTransport)->Arg(1)->Arg(64)->UseManualTime();
BENCHMARK(BM_ProductEntryBlockPlain)->Arg(1)->Arg(64)->UseManualTime();

// The reference: loudness, loudness range, true peak and correlation of the same audio.
void BM_ReferenceMeasurement(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    ebur128_state* meter = ebur128_init(2, static_cast<unsigned long>(kRate),
                                        EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    const std::vector<float> left = Bench::Noise(kSourceFrames, 1, -0.5f, 0.5f);
    const std::vector<float> right = Bench::Noise(kSourceFrames, 2, -0.5f, 0.5f);
    std::vector<float> interleaved(2 * static_cast<size_t>(frames));
    size_t position = 0;
    constexpr unsigned kReadingFrames = 4800;
    unsigned sinceReading = 0;
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (auto _ : state) {
        if (position + frames > kSourceFrames)
            position = 0;
        for (unsigned i = 0; i < frames; ++i) {
            const float l = left[position + i], r = right[position + i];
            interleaved[2 * i] = l;
            interleaved[2 * i + 1] = r;
            lr += double(l) * r;
            ll += double(l) * l;
            rr += double(r) * r;
        }
        position += frames;
        ebur128_add_frames_float(meter, interleaved.data(), frames);
        // A meter display reads the values ten times a second, not every block.
        sinceReading += frames;
        if (sinceReading >= kReadingFrames) {
            sinceReading = 0;
            double loudness = 0.0, peak = 0.0;
            ebur128_loudness_momentary(meter, &loudness);
            ebur128_loudness_shortterm(meter, &loudness);
            ebur128_true_peak(meter, 0, &peak);
            benchmark::DoNotOptimize(loudness);
            benchmark::DoNotOptimize(peak);
        }
    }
    benchmark::DoNotOptimize(lr / std::sqrt(ll * rr + 1e-30));
    ebur128_destroy(&meter);
    const double audio = static_cast<double>(state.iterations()) * frames / kRate;
    state.counters["RTF"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}
BENCHMARK(BM_ReferenceMeasurement)->Arg(1)->Arg(16)->Arg(64)->Arg(512)->Arg(4096)->UseRealTime();

}  // namespace
