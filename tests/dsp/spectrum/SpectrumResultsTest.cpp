#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "controller/Trackable.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "dsp/spectrum/Spectrum.h"
#include "dsp/spectrum/SpectrumMeterResult.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BadSamples.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::SpectrumMeter::Spectrum;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

constexpr float kRate = 48000.0f;

Spectrum::Options ProductOptions()
{
    Spectrum::Options options;
    options.m_elementName = String("Spectrum");
    return options;
}

// What a subscriber keeps of a delivered result: the copy it must make during the emission.
struct Received {
    std::vector<float> mid, side, left, right;
    size_t maxSize = 0;
    uint32_t bands = 0, fftSize = 0, generation = 0;
    uint64_t time = 0;
};

// The four spectra of two deliveries, sample for sample.
void ExpectSameSpectra(const Received& got, const Received& expected)
{
    EXPECT_EQ(got.mid, expected.mid);
    EXPECT_EQ(got.side, expected.side);
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.right, expected.right);
}

// An analyser with a subscriber that copies what it receives, fed with per-channel signals.
class Subscribed {
public:
    // Without `subscribeNow` the subscriber comes with Subscribe().
    explicit Subscribed(Spectrum::Options options = ProductOptions(), DSP::ChannelConfig config = 1,
                        bool allAnalyses = false, bool subscribeNow = true)
        : element(&host, kRate, config, options)
    {
        for (unsigned i = 0; i < (allAnalyses ? unsigned{Spectrum::kAnalysisCount} : 1u); ++i)
            element.AddUse(i);
        Spectrum::ResultDelegate& delegate = element.GetResultDelegate();
        delegate.GetResultsSignal().Connect(
            tracker, [this](boost::any*, const std::vector<SpectrumMeterResult*>& batch) {
                for (const SpectrumMeterResult* r : batch) {
                    Received copy;
                    copy.mid.assign(r->fMidResults.begin(), r->fMidResults.begin() + r->uBands);
                    if (!r->fSideResults.empty()) {
                        copy.side.assign(r->fSideResults.begin(), r->fSideResults.begin() + r->uBands);
                        copy.left.assign(r->fLeftResults.begin(), r->fLeftResults.begin() + r->uBands);
                        copy.right.assign(r->fRightResults.begin(), r->fRightResults.begin() + r->uBands);
                    }
                    copy.maxSize = r->fMaxResults.size();
                    copy.bands = r->uBands;
                    copy.fftSize = r->uFFTSize;
                    copy.generation = r->uGenCount;
                    copy.time = r->time;
                    received.push_back(std::move(copy));
                }
            });
        if (subscribeNow)
            Subscribe();
    }

    void Subscribe()
    {
        sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
        element.DrainCommands();
    }

    // Processes `frames` frames in blocks, channel c carrying signal(c, n) for sample n.
    template <typename Signal>
    void Run(unsigned frames, Signal signal, unsigned block = 512)
    {
        const unsigned channels = element.GetNumChannels();
        std::vector<std::vector<float>> buffers(channels, std::vector<float>(block));
        std::vector<float*> pointers(channels);
        for (unsigned c = 0; c < channels; ++c)
            pointers[c] = buffers[c].data();
        for (unsigned done = 0; done < frames; done += block) {
            const unsigned count = std::min(block, frames - done);
            for (unsigned c = 0; c < channels; ++c)
                for (unsigned i = 0; i < count; ++i)
                    buffers[c][i] = signal(c, position + i);
            element.Process(count, pointers.data());
            host.AddProcessedFrames(count);
            position += count;
        }
    }
    void Deliver() { element.DrainCommands(); }
    void Set(const char* name, unsigned value) { element.SetEnumParamValue(0, element.GetParamIndex(name), value); }

    DSPTest::TestHost host;
    Spectrum element;
    Trackable tracker;
    std::vector<Received> received;
    std::shared_ptr<DSP::Meter::MeterSubscriberSentry> sentry;
    uint64_t position = 0;
};

float Sine(double amplitude, uint32_t bin, uint32_t n, uint64_t i)
{
    return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * bin * static_cast<double>(i) / n));
}

// A unit sine on a bin centre reads sum(w) / N with the Hann window scaled to sum(w^2) = N.
double HannLevel(uint32_t n)
{
    double sum = 0.0, squares = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        sum += w;
        squares += w * w;
    }
    return sum * std::sqrt(n / squares) / n;
}

TEST(SpectrumResults, WithoutASubscriberNothingIsFedOrProduced)
{
    DSPTest::TestHost host;
    Spectrum element(&host, kRate, 1, ProductOptions());
    element.AddUse(Spectrum::kMid);
    std::vector<float> left(512, 0.5f), right(512, -0.5f);
    float* channels[] = {left.data(), right.data()};
    for (int b = 0; b < 20; ++b)
        element.Process(512, channels);
    EXPECT_EQ(element.GetAnalysis(Spectrum::kMid).m_fillPosition, 0u);
    EXPECT_FALSE(element.GetResultDelegate().GetManager().HasPool());
}

// The transforms of every window size are planned when the first subscriber comes, before the
// processing thread can see it: until then nothing is planned, and the first frames analysed after
// it find their transform ready (planning there would allocate).
TEST(SpectrumResults, TheTransformsArePlannedAtTheFirstSubscription)
{
    constexpr uint32_t kWindowOrders = 0x1Fu << 9;
    DSPTest::TestHost host;
    Spectrum element(&host, kRate, 1, ProductOptions());
    element.AddUse(Spectrum::kMid);
    EXPECT_EQ(host.GetFFTPool().GetPreparedMask() & kWindowOrders, 0u);

    auto sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
    EXPECT_EQ(host.GetFFTPool().GetPreparedMask() & kWindowOrders, kWindowOrders);
    element.DrainCommands();

    std::vector<float> left(512, 0.5f), right(512, -0.25f);
    float* channels[] = {left.data(), right.data()};
    {
        TestSupport::AllocationCounter counter;
        for (int b = 0; b < 16; ++b)
            element.Process(512, channels);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_GT(element.GetAnalysis(Spectrum::kMid).m_values.at(0), 0.0f) << "the frames were analysed";
}

TEST(SpectrumResults, TheProductsAnalyserDeliversOnlyTheMidSpectrum)
{
    Subscribed s;
    EXPECT_EQ(s.element.GetResultDelegate().GetName(), String("Spectrum meter stream"));
    // 4 x 4097 floats a result: 7 of them.
    EXPECT_EQ(s.element.GetResultDelegate().GetManager().GetPoolCount(), 7u);
    constexpr uint32_t kN = 4096, kBin = 64;
    s.Run(8 * 2048, [](unsigned c, uint64_t i) { return Sine(c == 0 ? 1.0 : 0.5, kBin, kN, i); });
    s.Deliver();
    ASSERT_FALSE(s.received.empty());
    const Received& last = s.received.back();
    EXPECT_EQ(last.bands, kN / 2 + 1);
    EXPECT_EQ(last.fftSize, kN);
    EXPECT_EQ(last.generation, 0u);
    EXPECT_EQ(last.maxSize, 0u);
    // Mid is the mean of the channels: 0.75 of a unit sine.
    EXPECT_NEAR(last.mid[kBin], 0.75 * HannLevel(kN), 1e-3);
    for (float v : last.side)
        ASSERT_EQ(v, 0.0f);
    for (float v : last.right)
        ASSERT_EQ(v, 0.0f);
}

TEST(SpectrumResults, TheStereoSetAnalysesMidSideLeftAndRight)
{
    struct Case {
        const char* name;
        DSP::ChannelConfig config;
        // Expected level of the tones on bins 32 and 96 in mid, side, left and right, as
        // fractions of a unit sine.
        double mid[2], side[2], left[2], right[2];
    };
    // Channel 0 carries bin 32 at 0.8, channel 1 bin 96 at 0.4, channel 2 bin 32 at 0.4.
    const Case cases[] = {
        {"stereo", 1, {0.4, 0.2}, {0.4, 0.2}, {0.8, 0.0}, {0.0, 0.4}},
        // Every analysis takes the one channel.
        {"mono", 0, {0.8, 0.0}, {0.8, 0.0}, {0.8, 0.0}, {0.8, 0.0}},
        // Mid is the mean of all three; side and its scaling use channels 0 and 1 over three.
        {"three channels", 3, {0.4, 0.4 / 3}, {0.8 / 3, 0.4 / 3}, {0.8, 0.0}, {0.0, 0.4}},
    };
    constexpr uint32_t kN = 4096;
    Spectrum::Options options = ProductOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subscribed s(options, c.config, true);
        s.Set("Spectrum Average Window Size", 0);
        s.Run(3 * kN, [](unsigned channel, uint64_t i) {
            const double amplitude = channel == 1 ? 0.4 : channel == 0 ? 0.8 : 0.4;
            return Sine(amplitude, channel == 1 ? 96 : 32, kN, i);
        });
        s.Deliver();
        ASSERT_FALSE(s.received.empty());
        const Received& r = s.received.back();
        const double unit = HannLevel(kN);
        const std::vector<float>* spectra[] = {&r.mid, &r.side, &r.left, &r.right};
        const double* expected[] = {c.mid, c.side, c.left, c.right};
        for (int a = 0; a < 4; ++a) {
            SCOPED_TRACE(a);
            ASSERT_EQ(spectra[a]->size(), kN / 2 + 1);
            EXPECT_NEAR((*spectra[a])[32], expected[a][0] * unit, 2e-3);
            EXPECT_NEAR((*spectra[a])[96], expected[a][1] * unit, 2e-3);
        }
    }
}

TEST(SpectrumResults, BandSpectraAnalyseTheLongestFramesAndReportTheChosenSize)
{
    Subscribed s;
    s.Set("Spectrum Type", 1);
    s.Set("Spectrum Window Size", 1);
    EXPECT_EQ(s.element.GetAnalysis(Spectrum::kMid).m_frame.size(), 8192u);
    s.Run(3 * 8192, [](unsigned, uint64_t i) { return Sine(0.5, 100, 8192, i); });
    s.Deliver();
    ASSERT_FALSE(s.received.empty());
    EXPECT_EQ(s.received.back().bands, 32u);
    EXPECT_EQ(s.received.back().fftSize, 1024u);
}

TEST(SpectrumResults, ABurstWithoutAShuttleVisitLeavesOneRecordWithTheNewestValues)
{
    Subscribed s;
    s.Set("Spectrum Average Window Size", 5);
    auto tone = [](double amplitude) {
        return [amplitude](unsigned, uint64_t i) { return Sine(amplitude, 50, 4096, i); };
    };
    s.Run(2 * 4096, tone(0.5));
    s.Deliver();
    s.received.clear();
    // The stream flows; many frames go by before the UI side comes again.
    const uint64_t burstStart = s.position;
    s.Run(10 * 2048, tone(1.0));
    EXPECT_EQ(s.element.GetResultDelegate().GetManager().GetFilledResults().size(), 1u);
    s.Deliver();
    ASSERT_EQ(s.received.size(), 1u);
    const std::vector<float>& values = s.element.GetAnalysis(Spectrum::kMid).m_values;
    EXPECT_EQ(s.received[0].mid, values);
    // Stamped at its first publication, within the burst's first hop.
    EXPECT_GE(s.received[0].time, burstStart);
    EXPECT_LT(s.received[0].time, burstStart + 2048);
}

TEST(SpectrumResults, AReconfigurationChangesTheSizeOfTheNextRecords)
{
    Subscribed s;
    s.Run(3 * 4096, [](unsigned, uint64_t i) { return Sine(1.0, 50, 4096, i); });
    s.Deliver();
    ASSERT_FALSE(s.received.empty());
    EXPECT_GT(s.received.back().mid[50], 0.1f);
    s.received.clear();
    s.Set("Spectrum Window Size", 0);
    s.Run(512, [](unsigned, uint64_t i) { return Sine(1.0, 50, 4096, i); });
    s.Deliver();
    ASSERT_FALSE(s.received.empty());
    EXPECT_EQ(s.received.front().bands, 257u);
    EXPECT_EQ(s.received.front().fftSize, 512u);
}

TEST(SpectrumResults, ProcessingWithASubscriberAllocatesNothing)
{
    Subscribed s;
    s.Run(4096, [](unsigned, uint64_t i) { return Sine(1.0, 50, 4096, i); });
    s.Deliver();
    std::vector<float> left(512, 0.25f), right(512, -0.5f);
    float* channels[] = {left.data(), right.data()};
    size_t allocations = 0;
    for (int round = 0; round < 4; ++round) {
        // From the third round on, a NaN: the analyses then take a cleaned copy.
        if (round == 2)
            left[100] = std::numeric_limits<float>::quiet_NaN();
        {
            TestSupport::AllocationCounter counter;
            // Frames analysed and results published, with and without a free result waiting.
            for (int b = 0; b < 24; ++b)
                s.element.Process(512, channels);
            allocations += counter.Count();
        }
        s.Deliver();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_FALSE(s.received.empty());
}

// A NaN or an infinity counts as silence: in one channel or both, a whole block of them or a
// single sample, each averaging mode delivers exactly what it delivers with 0 in their place
// (the running means of the timed and the infinite modes would otherwise keep a NaN for good).
TEST(SpectrumResults, NonFiniteSamplesCountAsSilence)
{
    using TestSupport::kInfinity;
    using TestSupport::kNaN;
    struct Case : TestSupport::BadSample {
        unsigned average;  // "Real Time", "1 sec", ..., "Infinite"
    };
    const Case cases[] = {
        {{"NaN left, 1 sec", kNaN, true, false}, 1},
        {{"NaN both, real time", kNaN, true, true}, 0},
        {{"+inf right, 1 sec", kInfinity, false, true}, 1},
        {{"+inf both, infinite", kInfinity, true, true}, 5},
        {{"-inf left, real time", -kInfinity, true, false}, 0},
        {{"-inf both, 3 secs", -kInfinity, true, true}, 2},
    };
    // All of the block at 0.5 s and single samples at 1 s and just after it; then 2 s to forget
    // them. The mid alone tests the samples in its own pass, chunk by chunk: its blocks of 1000
    // frames put the last one in a block's second chunk, after a frame filled (at 49152).
    const auto bad = [](uint64_t i) { return i / 512 == 47 || i == 48000 || i == 49500; };
    for (const Case& c : cases)
        for (const bool stereoSet : {true, false}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(stereoSet ? "the stereo set" : "the mid alone");
            Subscribed poisoned(ProductOptions(), 1, stereoSet), clean(ProductOptions(), 1, stereoSet);
            for (Subscribed* s : {&poisoned, &clean}) {
                const float value = s == &poisoned ? c.bad : 0.0f;
                s->Set("Spectrum Average Window Size", c.average);
                // The UI side comes every 100 ms.
                for (int visit = 0; visit < 30; ++visit) {
                    s->Run(
                        4800,
                        [&](unsigned channel, uint64_t i) {
                            if (bad(i) && c.In(channel))
                                return value;
                            return Sine(channel == 0 ? 0.5 : 0.25, channel == 0 ? 50 : 70, 4096, i);
                        },
                        stereoSet ? 512 : 1000);
                    s->Deliver();
                }
            }
            ASSERT_GT(clean.received.size(), 20u);
            ASSERT_EQ(poisoned.received.size(), clean.received.size());
            for (size_t k = 0; k < clean.received.size(); ++k) {
                SCOPED_TRACE(k);
                ExpectSameSpectra(poisoned.received[k], clean.received[k]);
                if (HasFailure())
                    return;
            }
            EXPECT_GT((stereoSet ? poisoned.received.back().left : poisoned.received.back().mid)[50], 0.1f);
        }
}

TEST(SpectrumResults, FeedingStopsWithTheLastSubscriptionAndResetClearsTheAnalyses)
{
    Subscribed s;
    s.Run(1000, [](unsigned, uint64_t i) { return Sine(1.0, 50, 4096, i); });
    EXPECT_EQ(s.element.GetAnalysis(Spectrum::kMid).m_fillPosition, 1000u);
    s.sentry.reset();
    s.Deliver();
    s.Run(1000, [](unsigned, uint64_t i) { return Sine(1.0, 50, 4096, i); });
    EXPECT_EQ(s.element.GetAnalysis(Spectrum::kMid).m_fillPosition, 1000u);
    s.element.Reset();
    const Spectrum::Analysis& mid = s.element.GetAnalysis(Spectrum::kMid);
    EXPECT_EQ(mid.m_fillPosition, 0u);
    EXPECT_TRUE(mid.m_pendingCopy);
    for (float v : mid.m_frame)
        ASSERT_EQ(v, 0.0f);
}

// Nothing is fed before the first subscriber, so one that comes late reads from its arrival on
// exactly what one there from the start read from the start: the analyses cleared and configured
// for the settings of the moment, whatever blocks, changes and resets went by unread.
TEST(SpectrumResults, ALateFirstSubscriberReadsWhatOneFromTheStartRead)
{
    struct Case {
        const char* name;
        unsigned blocksBefore;
        // "Spectrum Average Window Size" set before the subscriber comes (in both analysers).
        unsigned average;
        bool resetBefore;
        bool stereoSet;
    };
    const Case cases[] = {
        {"at once", 0, 1, false, false},
        {"after blocks", 37, 1, false, false},
        {"after a change of averaging", 20, 4, false, false},
        {"after a reset, the stereo set", 11, 5, true, true},
        {"real time after blocks, the stereo set", 9, 0, false, true},
    };
    const auto tone = [](unsigned channel, uint64_t i) {
        return Sine(channel == 0 ? 0.5 : 0.3, channel == 0 ? 40 : 90, 4096, i) + 0.01f * static_cast<float>(i % 7);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subscribed fromStart(ProductOptions(), 1, c.stereoSet, false);
        Subscribed late(ProductOptions(), 1, c.stereoSet, false);
        for (Subscribed* s : {&fromStart, &late})
            s->Set("Spectrum Average Window Size", c.average);
        late.Run(c.blocksBefore * 512, [](unsigned, uint64_t i) { return i % 3 == 0 ? 0.7f : -0.2f; });
        if (c.resetBefore)
            late.element.Reset();
        const uint64_t arrival = late.position;
        for (Subscribed* s : {&fromStart, &late}) {
            // The same samples from the subscription on; the UI side comes every 100 ms.
            const uint64_t origin = s->position;
            s->Subscribe();
            for (int visit = 0; visit < 12; ++visit) {
                s->Run(4800, [&](unsigned channel, uint64_t i) { return tone(channel, i - origin); });
                s->Deliver();
            }
        }
        ASSERT_GT(fromStart.received.size(), 5u);
        ASSERT_EQ(late.received.size(), fromStart.received.size());
        for (size_t k = 0; k < fromStart.received.size(); ++k) {
            SCOPED_TRACE(k);
            ExpectSameSpectra(late.received[k], fromStart.received[k]);
            if (HasFailure())
                return;
            EXPECT_EQ(late.received[k].bands, fromStart.received[k].bands);
            EXPECT_EQ(late.received[k].time - arrival, fromStart.received[k].time);
        }
    }
}

// A processing thread runs blocks while the UI thread subscribes against a busy host: the
// buffers' command waits for a block, the blocks before it feed nothing, and the processing side
// allocates and frees nothing on the way, then or while the spectra flow.
TEST(SpectrumResultsThreads, SubscribingWhileBlocksRunAllocatesNothingThere)
{
    DSPTest::TestHost host;
    host.busy = true;
    Spectrum element(&host, kRate, 1, ProductOptions());
    element.AddUse(Spectrum::kMid);
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    size_t processingAllocations = 1;
    std::thread processing([&] {
        std::vector<float> left(512), right(512);
        float* channels[] = {left.data(), right.data()};
        TestSupport::AllocationCounter counter;
        started = true;
        for (uint64_t b = 0; !stop; ++b) {
            for (unsigned i = 0; i < 512; ++i) {
                left[i] = Sine(0.5, 40, 4096, b * 512 + i);
                right[i] = -left[i];
            }
            element.Process(512, channels);
            blocks = b + 1;
        }
        processingAllocations = counter.Count();
    });
    while (!started)
        std::this_thread::yield();

    Trackable tracker;
    std::atomic<size_t> delivered{0};
    element.GetResultDelegate().GetResultsSignal().Connect(
        tracker, [&](boost::any*, const std::vector<SpectrumMeterResult*>& batch) { delivered += batch.size(); });
    auto sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
    // A bound only against a hang: the spectra come within a few blocks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (delivered < 3 && std::chrono::steady_clock::now() < deadline) {
        element.DrainCommands();
        std::this_thread::yield();
    }
    sentry.reset();
    element.DrainCommands();
    const uint64_t target = blocks + 4;
    while (blocks < target && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    processing.join();
    element.DrainCommands();
    EXPECT_GE(delivered.load(), 3u);
    EXPECT_EQ(processingAllocations, 0u);
    EXPECT_TRUE(element.HasAnalysisStorage());
}

TEST(SpectrumResults, ThePreDelayShiftsWhatTheAnalysesSee)
{
    struct Case {
        const char* name;
        unsigned block;
    };
    // Blocks shorter and longer than the delay take the line's two paths.
    const Case cases[] = {{"short blocks", 3}, {"long blocks", 64}};
    constexpr unsigned kDelay = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spectrum::Options options = ProductOptions();
        options.m_maxPreDelay = 100;
        Subscribed s(options);
        s.element.SetFloatParamValue(0, s.element.GetParamIndex("Pre Spectrum Delay Time"), kDelay);
        s.Run(
            600, [](unsigned, uint64_t i) { return static_cast<float>(i + 1); }, c.block);
        const std::vector<float>& frame = s.element.GetAnalysis(Spectrum::kMid).m_frame;
        for (unsigned n = 0; n < 600; ++n)
            ASSERT_EQ(frame[n], n < kDelay ? 0.0f : static_cast<float>(n - kDelay + 1)) << n;
    }
}

}  // namespace
