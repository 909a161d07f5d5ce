/*
 * Exercises a phase meter that measures correlation per channel pair and balance between the first
 * two channels, first by reading its averages directly and then through the result streams it
 * publishes. Feed pushes generated channels straight into the meter, while PhaseDelivery wraps a
 * meter, a busy host and one Listener per stream, and after each block makes the trips that carry
 * results to the listeners. Many cases run two meters side by side on the same samples and compare
 * what they deliver, with Readings holding the values. The last cases run the meter's different
 * processing passes on one signal and hold the lane passes to the scalar one, within a tolerance
 * or bit for bit.
 */
#include <gtest/gtest.h>

#include <bit>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "dsp/meter/MeterSubscriberSentry.h"
#include "dsp/meter/PhaseMeter.h"
#include "tests/dsp/meter/StreamProbe.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BadSamples.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::Meter::DataStreamResult;
using DSP::Meter::MeterResultDelegate;
using DSP::Meter::MeterResultProvider;
using DSP::Meter::MeterSubscriberSentry;
using DSP::Meter::SingleValueResult;
using DSP::Meter::TraceResult;
using DSP::Meter::Phase::BalanceResult;
using DSP::Meter::Phase::CorrelationResult;
using DSP::Meter::Phase::Phase;
using ScopedLock = Atomic::CriticalSection::ScopedLock;

// The number names a configuration and is not a channel count: 0 goes with one buffer, 1 with two
// and 5 with four, so the number of channels fed has to be given separately.
constexpr DSP::ChannelConfig kMono = 0;
constexpr DSP::ChannelConfig kStereo = 1;
constexpr DSP::ChannelConfig kFourChannels = 5;

// The pair's correlation as the averages stand.
float Correlation(const Phase& phase, unsigned r, unsigned c)
{
    const Phase::PairStats& s = phase.GetPairStats(r, c);
    // Both RMS values must exceed 1e-4, otherwise the result is 0 and a silent channel never
    // causes a division by zero. For two identical tones of amplitude 0.5 both mean squares and
    // the mean product tend to 0.125, so the quotient is 0.125 / 0.125 = 1; with one tone inverted
    // the product is -0.125 and the result -1.
    const float rmsR = std::sqrt(s.meanSquareR);
    const float rmsC = std::sqrt(s.meanSquareC);
    return rmsR > 1e-4f && rmsC > 1e-4f ? s.meanProduct / (rmsR * rmsC) : 0.0f;
}

// Channels made by a generator of (frame, channel), fed in blocks.
struct Feed {
    Feed(unsigned channels, unsigned frames, const std::function<float(unsigned, unsigned)>& sample)
        : data(channels, std::vector<float>(frames))
    {
        // The generator runs through all frames of channel 0 before it sees channel 1. That is of
        // no account for a pure function of (frame, channel), but a generator drawing from a
        // random engine depends on this order. The pointers go into the inner vectors, which
        // already have their full size and must not be resized afterwards.
        for (unsigned ch = 0; ch < channels; ++ch) {
            for (unsigned i = 0; i < frames; ++i)
                data[ch][i] = sample(i, ch);
            pointers.push_back(data[ch].data());
        }
    }
    // Splits the frames into blocks and ends with a shorter one when they do not divide evenly:
    // 9600 frames in blocks of 512 are 18 full blocks and one of 384. It builds a pointer list for
    // each block and so allocates, which is why the allocation checks call Process with pointers
    // made beforehand.
    void Into(Phase& phase, unsigned block = 512)
    {
        const auto frames = static_cast<unsigned>(data[0].size());
        for (unsigned at = 0; at < frames; at += block) {
            std::vector<float*> offset;
            for (float* p : pointers)
                offset.push_back(p + at);
            phase.Process(std::min(block, frames - at), offset.data());
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// A sine advancing 0.05 radians a sample, so one period is about 126 samples, and its mean square
// is 0.125. Tone(0) is exactly 0, which matters where a case needs a signal from its first sample.
float Tone(unsigned i)
{
    return 0.5f * std::sin(0.05f * static_cast<float>(i));
}

TEST(PhaseMeter, RegistersItsThreeSavedSwitchesOn)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, 1, "Phase", true);
    EXPECT_EQ(phase.GetName(), String("Phase"));
    MeterTest::ExpectParams(phase, {
                                       {0, "PhaseMeter Enable Balance Meter", 1, 0, 1, 1, 0},
                                       {1, "PhaseMeter Enable Correlation Meter", 1, 0, 1, 1, 0},
                                       {2, "PhaseMeter Enable Correlation Trace Meter", 1, 0, 1, 1, 0},
                                   });
    EXPECT_TRUE(phase.IsBalanceEnabled());
    EXPECT_TRUE(phase.IsCorrelationEnabled());
    EXPECT_TRUE(phase.IsTraceEnabled());
}

TEST(PhaseMeter, FixesItsRateConstantsAtConstruction)
{
    struct Case {
        float rate;
        uint32_t decimation;
        float alpha;
    };
    // D = fs / 50 rounded half away from zero; alpha = 1 - exp(-1 / (0.05 fs)).
    const Case cases[] = {
        {44100.0f, 882, 4.53411e-4f}, {48000.0f, 960, 4.16580e-4f}, {44125.0f, 883, 4.53154e-4f},  // 882.5 rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        DSPTest::TestHost host;
        Phase phase(&host, c.rate, 1, "Phase", false);
        EXPECT_EQ(phase.GetDecimation(), c.decimation);
        // The tolerance is tight enough to tell the exponential form from its first-order
        // approximation: at 44100 Hz, 1 / 2205 is 4.53515e-4 while 1 - exp(-1 / 2205) is
        // 4.53411e-4, about 1e-7 apart and ten times the permitted error.
        EXPECT_NEAR(phase.GetCorrelationCoefficient(), c.alpha, 1e-8f);
        EXPECT_FALSE(phase.HasSmoothStream());
    }
}

TEST(PhaseMeter, SwitchesFollowTheProcessingSide)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, 1, "Phase", true);
    // The host is not marked busy here, so the switch is expected to take effect without a block
    // being processed in between.
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Correlation Meter"), false);
    EXPECT_FALSE(phase.IsCorrelationEnabled());
    EXPECT_TRUE(phase.IsBalanceEnabled());
}

TEST(PhaseMeter, CorrelationOfIdenticalOppositeAndSilentChannels)
{
    struct Case {
        const char* name;
        std::function<float(unsigned, unsigned)> sample;
        float expected;
    };
    const Case cases[] = {
        {"identical", [](unsigned i, unsigned) { return Tone(i); }, 1.0f},
        {"opposite", [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : -Tone(i); }, -1.0f},
        {"right silent", [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : 0.0f; }, 0.0f},
        // Below the sample floor a channel counts as silence.
        {"right below the floor", [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : 1e-13f; }, 0.0f},
        {"quadrature", [](unsigned i, unsigned ch) { return 0.5f * std::sin(0.05f * i + (ch ? 1.5707964f : 0.0f)); },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        Phase phase(&host, 48000.0f, kStereo, "Phase", false);
        // 9600 samples are 0.2 s, four time constants of the 50 ms average. The averages have then
        // reached about 98 % of their final level, and the ripple of the tone's products is small
        // enough for the quadrature case to stay within 0.02 of zero.
        Feed(2, 9600, c.sample).Into(phase);
        EXPECT_NEAR(Correlation(phase, 0, 1), c.expected, 0.02f);
        // Each channel is fully correlated with itself, a silent one has no correlation at all.
        EXPECT_NEAR(Correlation(phase, 0, 0), 1.0f, 1e-5f);
    }
}

TEST(PhaseMeter, MonoIsItsOwnMainPairAndHasNoBalance)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, kMono, "Phase", false);
    // The constant offset makes the signal asymmetric, yet a channel correlated with itself still
    // gives 1, because the product and both squares are the same numbers.
    Feed(1, 4800, [](unsigned i, unsigned) { return Tone(i) - 0.1f; }).Into(phase);
    EXPECT_NEAR(Correlation(phase, 0, 0), 1.0f, 1e-5f);
    EXPECT_EQ(phase.GetBalance(), 0.0f);
}

TEST(PhaseMeter, FourChannelsRunAllTenPairs)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, kFourChannels, "Phase", false);
    Feed(4, 1000, [](unsigned i, unsigned ch) { return Tone(i + 7 * ch) * static_cast<float>(ch + 1); }).Into(phase);
    unsigned used = 0;
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            const Phase::PairStats& s = phase.GetPairStats(r, c);
            // Only the upper triangle with its diagonal is measured, 4 x 5 / 2 = 10 pairs; entries
            // with r > c must keep their initial zeros. After 1000 samples at a decimation of 960
            // each running counter has wrapped once and stands at 40.
            if (r <= c) {
                ++used;
                EXPECT_GT(s.meanSquareR, 0.0f);
                EXPECT_EQ(s.counter, 1000u % phase.GetDecimation());
            } else {
                EXPECT_EQ(s.meanSquareR, 0.0f);
                EXPECT_EQ(s.counter, 0u);
            }
        }
    }
    EXPECT_EQ(used, 10u);
}

TEST(PhaseMeter, BalanceLeansToTheLouderChannel)
{
    struct Case {
        const char* name;
        float left, right;
        float expected;
    };
    // (sqrt(mR) - sqrt(mL)) / (sqrt(mR) + sqrt(mL)): the RMS ratio of a tone is its gain ratio.
    const Case cases[] = {
        {"centre", 0.5f, 0.5f, 0.0f},     {"right louder", 0.25f, 0.75f, 0.5f}, {"left only", 0.5f, 0.0f, -1.0f},
        {"right only", 0.0f, 0.5f, 1.0f}, {"silence", 0.0f, 0.0f, 0.0f},
    };
    // Worked through for "right louder": the RMS values are proportional to 0.25 and 0.75, so the
    // balance is (0.75 - 0.25) / (0.75 + 0.25) = 0.5. With both channels silent the quotient would
    // be 0 / 0, and the meter must give 0 instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        Phase phase(&host, 48000.0f, kStereo, "Phase", false);
        Feed(2, 9600, [&](unsigned i, unsigned ch) {
            return (ch == 0 ? c.left : c.right) * std::sin(0.05f * static_cast<float>(i));
        }).Into(phase);
        EXPECT_NEAR(phase.GetBalance(), c.expected, 0.01f);
    }
}

TEST(PhaseMeter, DisabledMetersStandStillAndResetClearsEveryAverage)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, kStereo, "Phase", false);
    Feed feed(2, 2000, [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : 0.3f * Tone(i); });
    feed.Into(phase);
    // Taken by value, so it keeps the figures of this moment for comparison while the meter is fed
    // further.
    const Phase::PairStats before = phase.GetPairStats(0, 1);
    const float balance = phase.GetBalance();
    EXPECT_NEAR(balance, -0.7f / 1.3f, 0.01f);
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Correlation Meter"), false);
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Balance Meter"), false);
    // A loud constant, equal in both channels, would move every figure if it were measured: the
    // balance would be drawn from about -0.54 towards 0, and the pair's counter would go from 2000
    // % 960 = 80 to 4000 % 960 = 160.
    Feed(2, 2000, [](unsigned, unsigned) { return 0.9f; }).Into(phase);
    EXPECT_EQ(phase.GetPairStats(0, 1).meanProduct, before.meanProduct);
    EXPECT_EQ(phase.GetPairStats(0, 1).counter, before.counter);
    EXPECT_EQ(phase.GetBalance(), balance);

    // Called while both switches are off: a reset has to clear the averages of stopped meters too,
    // or old values would come back when a meter is switched on again.
    phase.Reset();
    EXPECT_EQ(phase.GetBalance(), 0.0f);
    for (unsigned r = 0; r < 2; ++r) {
        for (unsigned c = r; c < 2; ++c) {
            const Phase::PairStats& s = phase.GetPairStats(r, c);
            EXPECT_EQ(s.meanSquareR, 0.0f);
            EXPECT_EQ(s.meanSquareC, 0.0f);
            EXPECT_EQ(s.meanProduct, 0.0f);
            EXPECT_EQ(s.counter, 0u);
        }
    }
    // The balance starts from silence again: one quiet right block leans hard left.
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Balance Meter"), true);
    // The index starts at 1 because Tone(0) is 0. Any average left over in the right channel would
    // hold the reading well above -1 after only 64 samples; from cleared averages the right side
    // is exactly 0 and the quotient is -1 however small the left average still is.
    Feed(2, 64, [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i + 1) : 0.0f; }).Into(phase);
    EXPECT_NEAR(phase.GetBalance(), -1.0f, 1e-3f);
}

TEST(PhaseMeter, PassesAudioThroughWithoutAllocating)
{
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        DSPTest::TestHost host;
        Phase phase(&host, 48000.0f, kStereo, "Phase", smooth);
        MeterTest::ExpectTransparentWithoutAllocation(phase, host.GetMaxBlockSize());
        // A balance other than 0 shows that the meter was really measuring during the transparency
        // check and did not merely pass the audio along.
        EXPECT_NE(phase.GetBalance(), 0.0f);
    }
}

// One subscription as a meter window holds it: connected to the results, with a sentry; each
// delivered result is copied.
template <class R>
struct Listener {
    // Again after the sentry went: subscribed anew, still connected once.
    void Bind(MeterResultProvider<R>& provider)
    {
        if (!std::exchange(connected, true)) {
            // The connection captures this, so once bound a listener must stay at its address. It
            // is made once only; a second one would enter every result twice in received.
            provider.GetResultsSignal().Connect(tracker, [this](boost::any*, const std::vector<R*>& batch) {
                for (const R* result : batch)
                    received.push_back(*result);
            });
        }
        // The subscription lasts as long as this sentry: resetting the pointer ends it, while the
        // signal connection above remains and serves the next Bind.
        sentry = std::make_shared<MeterSubscriberSentry>(&provider);
    }
    Trackable tracker;
    bool connected = false;
    std::vector<R> received;
    // Declared last and therefore destroyed first, so the subscription ends while the received
    // values and the tracker still exist.
    std::shared_ptr<MeterSubscriberSentry> sentry;
};

// A phase meter with every stream subscribed and flowing, on a busy host: commands wait for a
// block, as while the host plays.
struct PhaseDelivery {
    // Without `subscribed` the streams wait for Subscribe.
    PhaseDelivery(DSP::ChannelConfig config, unsigned channels, bool subscribed = true, bool onDemand = false)
        : phase(&host, 48000.0f, config, "Phase", false)
    {
        // Set before anything is subscribed, so that the subscriptions already take the route
        // commands have during playback. Whether to measure on demand is likewise settled before
        // the first subscriber can appear.
        host.busy = true;
        phase.MeasureOnDemand(onDemand);
        if (subscribed)
            Subscribe();
        // Each channel has room for 512 frames, which is the largest block that Block may be asked
        // for; it writes into these buffers without checking.
        for (unsigned ch = 0; ch < channels; ++ch)
            audio.emplace_back(512);
    }
    void Subscribe()
    {
        correlationResults.Bind(phase.GetCorrelationResults());
        balanceResults.Bind(phase.GetBalanceResults());
        trace.Bind(phase.GetCorrelationTrace());
        correlation.Bind(phase.GetCorrelation());
        stereoBalance.Bind(phase.GetStereoBalance());
        // Two trips: the pools are issued, then the shuttles reach the element.
        Settle();
    }
    // As the meter windows close: every stream loses its subscriber, and what it received goes.
    void Unsubscribe()
    {
        // Only the sentries go. Each listener's connected flag stays true, so a later Subscribe
        // creates new sentries without connecting to the signals again.
        for (std::shared_ptr<MeterSubscriberSentry>* sentry :
             {&correlationResults.sentry, &balanceResults.sentry, &trace.sentry, &correlation.sentry,
              &stereoBalance.sentry})
            sentry->reset();
        // The received values are cleared after these trips, so that anything still delivered on
        // the way is dropped too and a later subscription starts with empty lists.
        Settle();
        correlationResults.received.clear();
        balanceResults.received.clear();
        trace.received.clear();
        correlation.received.clear();
        stereoBalance.received.clear();
    }
    // Two trips of the shuttles: whatever the blocks so far filled has reached the listeners.
    void Settle()
    {
        for (int i = 0; i < 2; ++i) {
            {
                // The commands are flushed under the processing lock, as the processing side would
                // do it between blocks. The scope releases the lock before the commands are
                // drained on the other side.
                ScopedLock lock(host.GetProcessingLock());
                phase.FlushCommands();
            }
            phase.DrainCommands();
        }
    }
    // [processing-thread] One block of `frames`, then the trips that carry its results.
    void Block(unsigned frames, const std::function<float(unsigned frame, unsigned channel)>& sample)
    {
        std::vector<float*> pointers;
        for (unsigned ch = 0; ch < audio.size(); ++ch) {
            // The generator gets the frame number counted from the meter's first block, not from
            // the start of this one, so a tone runs on without a jump whatever block sizes are
            // used.
            for (unsigned i = 0; i < frames; ++i)
                audio[ch][i] = sample(at + i, ch);
            pointers.push_back(audio[ch].data());
        }
        {
            // Only the call to Process is counted. The pointer list is filled before the counter
            // exists, and the trips that deliver results to the growing vectors come after it is
            // gone.
            TestSupport::AllocationCounter counter;
            phase.Process(frames, pointers.data());
            allocations += counter.Count();
        }
        at += frames;
        Settle();
    }

    // The order of these members matters: the meter is built with the host's address, so the host
    // must come first and is destroyed after it. The listeners come last, which ends their
    // subscriptions before the meter that provides the streams is destroyed.
    DSPTest::TestHost host;
    Phase phase;
    std::vector<std::vector<float>> audio;
    // Number of the first frame of the next block. Two meters with different pasts differ here, so
    // a case that feeds them alike subtracts the value at its start.
    unsigned at = 0;
    size_t allocations = 0;
    Listener<CorrelationResult> correlationResults;
    Listener<BalanceResult> balanceResults;
    Listener<TraceResult> trace;
    Listener<SingleValueResult> correlation;
    Listener<SingleValueResult> stereoBalance;
};

TEST(PhaseMeterResults, TheStreamsArePublishedUnderTheirNames)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, kStereo, "Phase", false);
    const DSP::Element::KeyValues values = phase.GetKeyValues();
    // The cast checks more than the address: it throws if the entry holds a pointer to a provider
    // of another result type, and at() throws if the name is absent.
    EXPECT_EQ(boost::any_cast<MeterResultProvider<CorrelationResult>*>(values.at("Correlation Result")),
              &phase.GetCorrelationResults());
    EXPECT_EQ(boost::any_cast<MeterResultProvider<BalanceResult>*>(values.at("Stereo Balance Result")),
              &phase.GetBalanceResults());
    EXPECT_EQ(boost::any_cast<MeterResultProvider<TraceResult>*>(values.at("Correlation Trace")),
              &phase.GetCorrelationTrace());
    EXPECT_EQ(boost::any_cast<MeterResultProvider<SingleValueResult>*>(values.at("Correlation")),
              &phase.GetCorrelation());
    EXPECT_EQ(boost::any_cast<MeterResultProvider<SingleValueResult>*>(values.at("Stereo Balance")),
              &phase.GetStereoBalance());
    // One balance in fifty becomes a balance result, while the single correlation values are
    // handed on one by one. The delivery counts expected in the later cases follow from these two
    // intervals.
    EXPECT_EQ(phase.GetBalanceResults().GetResultInterval(), 50u);
    EXPECT_EQ(phase.GetCorrelation().GetResultInterval(), 1u);
}

// The pair's counter runs on across blocks: with 512-frame blocks at 48 kHz the first value of
// every pair falls on sample 959, in the second block, and one follows every 960 samples.
TEST(PhaseMeterResults, CorrelationValuesComeEvery960SamplesWhateverTheBlocks)
{
    PhaseDelivery meter(kStereo, 2);
    // After 512 samples no value is due. The second block covers samples 512 to 1023 and holds
    // sample 959 at its position 447, so one value has arrived after it.
    for (size_t expected : {0u, 1u}) {
        meter.Block(512, [](unsigned i, unsigned) { return Tone(i); });
        EXPECT_EQ(meter.correlation.received.size(), expected);
    }
    for (int b = 2; b < 12; ++b)
        meter.Block(512, [](unsigned i, unsigned) { return Tone(i); });
    EXPECT_EQ(meter.allocations, 0u);

    // 12 x 512 = 6144 samples: values at 959, 1919, ..., 5759.
    ASSERT_EQ(meter.correlation.received.size(), 6u);
    ASSERT_EQ(meter.trace.received.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const SingleValueResult& single = meter.correlation.received[k];
        // For k = 0 the stamp is 959 % 512 + 960 = 447 + 960 = 1407, and for k = 1 it is 1919 %
        // 512 + 960 = 383 + 960 = 1343. The stamps can fall from one value to the next because the
        // host's clock does not advance between blocks.
        const unsigned expected = 959 + 960 * static_cast<unsigned>(k);
        // Stamped at the sample's place in its block plus one period (the host's clock stands at
        // 0 here).
        EXPECT_EQ(single.time, expected % 512 + 960);
        EXPECT_NEAR(single.value, 1.0f, 1e-6f);
        EXPECT_EQ(single.sampleFrames, 960u);
        EXPECT_FALSE(single.hasChannel);
        const TraceResult& point = meter.trace.received[k];
        EXPECT_EQ(point.time, single.time);
        EXPECT_NEAR(point.value, 1.0f, 1e-6f);
        EXPECT_EQ(point.samplesPerPoint, 960u);
    }
    // Every pair, (0, 0), (0, 1), (1, 1), at each of the six points.
    ASSERT_EQ(meter.correlationResults.received.size(), 18u);
    // A point posts its pairs row by row before the next point posts anything, so k % 3 gives the
    // pair and k / 3 the point.
    const unsigned pairs[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    for (size_t k = 0; k < 18; ++k) {
        const CorrelationResult& result = meter.correlationResults.received[k];
        EXPECT_EQ(result.firstChannel, pairs[k % 3][0]) << k;
        EXPECT_EQ(result.secondChannel, pairs[k % 3][1]) << k;
        EXPECT_EQ(result.samplesPerValue, 960u);
        EXPECT_NEAR(result.correlation, 1.0f, 1e-6f);
    }

    // Blocks of another size keep the rhythm: 100-frame blocks from sample 6144 on.
    for (int b = 0; b < 20; ++b)
        meter.Block(100, [](unsigned i, unsigned) { return Tone(i); });
    // The 2000 further samples end at 8144 and contain the points 6719 and 7679, which makes
    // eight. Sample 6719 lies 575 samples after the change of block size, hence at position 75 of
    // its 100-frame block, and its stamp is 1035.
    ASSERT_EQ(meter.correlation.received.size(), 8u);
    EXPECT_EQ(meter.correlation.received[6].time, (6719u - 6144u) % 100u + 960u);
}

// The values each stream delivered, in order.
struct Readings {
    // Takes the values alone, without stamps or channel numbers, and copies them, so a reading
    // does not change when its meter goes on.
    explicit Readings(const PhaseDelivery& meter)
    {
        for (const SingleValueResult& r : meter.correlation.received)
            correlation.push_back(r.value);
        for (const TraceResult& r : meter.trace.received)
            trace.push_back(r.value);
        for (const CorrelationResult& r : meter.correlationResults.received)
            pairs.push_back(r.correlation);
        for (const SingleValueResult& r : meter.stereoBalance.received)
            balance.push_back(r.value);
        for (const BalanceResult& r : meter.balanceResults.received)
            balanceResults.push_back(r.balance);
    }
    void ExpectEqual(const Readings& other) const
    {
        // Exact: a NaN anywhere fails, and silence in the bad samples' place must give the same
        // arithmetic to the last bit.
        EXPECT_EQ(correlation, other.correlation);
        EXPECT_EQ(trace, other.trace);
        EXPECT_EQ(pairs, other.pairs);
        EXPECT_EQ(balance, other.balance);
        EXPECT_EQ(balanceResults, other.balanceResults);
    }
    std::vector<float> correlation, trace, pairs, balance, balanceResults;
};

// A NaN or an infinity from the host counts as silence: whether in one channel or both, a whole
// block of them or a single sample, the meter delivers exactly what it delivers with 0 in their
// place, allocating nothing; identical channels read a correlation of 1 again (and the balance 0)
// once the 50 ms averages have forgotten them.
TEST(PhaseMeterResults, NonFiniteSamplesCountAsSilence)
{
    constexpr unsigned kBlock = 512;
    constexpr unsigned kBlocks = 150;  // 1.6 s
    // Both channels are given this same noise. They differ only where bad samples are put into one
    // of them, so the correlation must come back to 1 and the balance to 0 afterwards.
    const std::vector<float> noise = DSPTest::Noise(kBlock * kBlocks, 11, 0.5f);
    // The bad samples: all of block 20 (0.21 s) and one sample in block 60 (0.64 s).
    const auto bad = [](unsigned frame) { return frame / kBlock == 20 || frame == 60 * kBlock + 77; };
    for (const TestSupport::BadSample& c : TestSupport::kBadSamples) {
        SCOPED_TRACE(c.what);
        PhaseDelivery poisoned(kStereo, 2), clean(kStereo, 2);
        for (unsigned b = 0; b < kBlocks; ++b) {
            for (float value : {c.bad, 0.0f}) {
                // The value to insert also picks the meter: 0 means the clean one. A NaN compares
                // unequal to 0 and an infinity does too, so both go to the poisoned meter, and
                // both meters see the same block before the next one begins.
                PhaseDelivery& meter = value == 0.0f ? clean : poisoned;
                meter.Block(kBlock, [&](unsigned frame, unsigned ch) {
                    const bool hit = bad(frame) && c.In(ch);
                    return hit ? value : noise[frame];
                });
            }
        }
        EXPECT_EQ(poisoned.allocations, 0u);
        const Readings readings(poisoned);
        readings.ExpectEqual(Readings(clean));
        // 150 blocks of 512 are 76800 samples, or 80 values of 960 samples each: a bad sample must
        // not cost a value or shift the rhythm. The last bad sample is frame 30797, some 19 time
        // constants before the end, so its effect on the averages has faded far below the 1e-4
        // allowed.
        ASSERT_EQ(readings.correlation.size(), kBlock * kBlocks / 960);
        EXPECT_NEAR(readings.correlation.back(), 1.0f, 1e-4f);
        ASSERT_FALSE(readings.balance.empty());
        EXPECT_NEAR(readings.balance.back(), 0.0f, 1e-4f);
    }
}

// A meter that has measured (and met a NaN) reads, after a reset, exactly as a new meter does:
// the same values at the same samples.
TEST(PhaseMeterResults, AfterAResetTheMeterReadsAsANewOne)
{
    PhaseDelivery used(kStereo, 2), fresh(kStereo, 2);
    used.Block(512, [](unsigned i, unsigned) { return Tone(i); });
    // The first block ended at frame 512, so frame 700 falls inside this one, and the NaN enters
    // both channels. The meter has seen 812 samples by then; a counter that survived the reset
    // would bring the next value after 148 samples instead of 960.
    used.Block(300, [](unsigned i, unsigned ch) {
        return i == 700 ? std::numeric_limits<float>::quiet_NaN() : (ch == 0 ? 0.9f : 0.1f) * Tone(i);
    });
    used.phase.Reset();
    used.correlation.received.clear();
    used.trace.received.clear();
    used.correlationResults.received.clear();
    used.stereoBalance.received.clear();
    used.balanceResults.received.clear();
    for (PhaseDelivery* meter : {&used, &fresh}) {
        // The used meter stands at frame 812 and the fresh one at 0. Subtracting the start gives
        // both the same samples in the same blocks, which an exact comparison requires.
        const unsigned start = meter->at;
        for (int b = 0; b < 12; ++b) {
            meter->Block(
                512, [start](unsigned frame, unsigned ch) { return (ch == 0 ? 0.25f : 0.75f) * Tone(frame - start); });
        }
    }
    const Readings readings(used);
    readings.ExpectEqual(Readings(fresh));
    ASSERT_EQ(readings.correlation.size(), 6u);
    EXPECT_NEAR(readings.correlation.back(), 1.0f, 1e-5f);
    EXPECT_NEAR(readings.balance.back(), 0.5f, 0.01f);
}

// On demand, blocks nobody subscribes to leave the averages alone; the first subscriber reads
// what a meter started at its subscription reads, and a meter that is always read is measured
// block by block as before.
TEST(PhaseMeterResults, OnDemandTheMeterRestsUntilSubscribedAndThenReadsAsANewOne)
{
    const auto early = [](unsigned frame, unsigned ch) { return (ch == 0 ? 0.9f : -0.3f) * Tone(frame); };
    PhaseDelivery resting(kStereo, 2, false, true), fresh(kStereo, 2);
    for (int b = 0; b < 8; ++b)
        resting.Block(512, early);
    // Eight blocks are 4096 samples, which would have left the counter at 256 had they been
    // measured.
    EXPECT_EQ(resting.phase.GetPairStats(0, 1).counter, 0u);
    EXPECT_EQ(resting.phase.GetPairStats(0, 1).meanProduct, 0.0f);
    EXPECT_EQ(resting.phase.GetBalance(), 0.0f);
    // Read for a while, then left alone again: the averages stand still.
    resting.Subscribe();
    for (int b = 0; b < 4; ++b)
        resting.Block(512, early);
    resting.Unsubscribe();
    const Phase::PairStats before = resting.phase.GetPairStats(0, 1);
    const float balance = resting.phase.GetBalance();
    ASSERT_NE(before.meanProduct, 0.0f);
    // Equal constants in both channels would pull the balance towards 0 and change the mean
    // product, so a single measured block would show in the comparisons that follow.
    for (int b = 0; b < 8; ++b)
        resting.Block(512, [](unsigned, unsigned) { return 0.5f; });
    EXPECT_EQ(resting.phase.GetPairStats(0, 1).meanProduct, before.meanProduct);
    EXPECT_EQ(resting.phase.GetPairStats(0, 1).counter, before.counter);
    EXPECT_EQ(resting.phase.GetBalance(), balance);
    EXPECT_EQ(resting.allocations, 0u);

    // What was measured during the first subscription must not leak into this one. Unsubscribe has
    // emptied the lists, so the readings taken below contain only what is delivered from here on.
    resting.Subscribe();
    const auto late = [](unsigned frame, unsigned ch) { return (ch == 0 ? 0.25f : 0.75f) * Tone(frame); };
    for (PhaseDelivery* meter : {&resting, &fresh}) {
        const unsigned start = meter->at;
        for (int b = 0; b < 12; ++b)
            meter->Block(300, [&](unsigned frame, unsigned ch) { return late(frame - start, ch); });
    }
    const Readings readings(resting);
    readings.ExpectEqual(Readings(fresh));
    // Two empty lists would compare equal as well. Twelve blocks of 300 are 3600 samples, enough
    // for the values at 959, 1919 and 2879.
    EXPECT_FALSE(readings.correlation.empty());
    EXPECT_EQ(resting.allocations, 0u);

    // Read from its first block, an on-demand meter is the meter it always was.
    PhaseDelivery read(kStereo, 2, true, true), always(kStereo, 2);
    for (PhaseDelivery* meter : {&read, &always}) {
        for (int b = 0; b < 12; ++b)
            meter->Block(b % 2 == 0 ? 512 : 77, early);
    }
    Readings(read).ExpectEqual(Readings(always));
}

TEST(PhaseMeterResults, FourChannelsPostEveryPairButNoMainPairValues)
{
    PhaseDelivery meter(kFourChannels, 4);
    for (int b = 0; b < 4; ++b)
        meter.Block(512, [](unsigned i, unsigned ch) { return Tone(i + 11 * ch); });
    // Two points (959, 1919) of ten pairs.
    ASSERT_EQ(meter.correlationResults.received.size(), 20u);
    std::vector<std::pair<unsigned, unsigned>> seen;
    for (size_t k = 0; k < 10; ++k)
        seen.emplace_back(meter.correlationResults.received[k].firstChannel,
                          meter.correlationResults.received[k].secondChannel);
    const std::vector<std::pair<unsigned, unsigned>> expected = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1},
                                                                 {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
    EXPECT_EQ(seen, expected);
    // The single-value stream and the trace carry a main pair, which is (0, 1) in stereo and (0,
    // 0) in mono. The four-channel meter posts to neither, although its ten pairs include both.
    EXPECT_TRUE(meter.correlation.received.empty());
    EXPECT_TRUE(meter.trace.received.empty());
    // The balance of the first two channels still goes out.
    EXPECT_EQ(meter.stereoBalance.received.size(), 4u);
}

TEST(PhaseMeterResults, BalanceGoesOutEveryBlockAndItsResultsOneInFifty)
{
    PhaseDelivery stereo(kStereo, 2);
    const auto louderRight = [](unsigned i, unsigned ch) { return (ch == 0 ? 0.25f : 0.75f) * Tone(i); };
    // One block short of the interval: 49 balances go out singly but yield no balance result. The
    // 50th block brings the first and the 100th the second, so 120 blocks end with two.
    for (int b = 0; b < 49; ++b)
        stereo.Block(64, louderRight);
    EXPECT_TRUE(stereo.balanceResults.received.empty());
    stereo.Block(64, louderRight);
    EXPECT_EQ(stereo.balanceResults.received.size(), 1u);
    for (int b = 50; b < 120; ++b)
        stereo.Block(64, louderRight);
    EXPECT_EQ(stereo.allocations, 0u);
    ASSERT_EQ(stereo.stereoBalance.received.size(), 120u);
    EXPECT_NEAR(stereo.stereoBalance.received.back().value, 0.5f, 0.01f);
    ASSERT_EQ(stereo.balanceResults.received.size(), 2u);
    EXPECT_NEAR(stereo.balanceResults.received[1].balance, 0.5f, 0.01f);

    // Mono has no balance to post, and its own pair is the main pair.
    PhaseDelivery mono(kMono, 1);
    for (int b = 0; b < 4; ++b)
        mono.Block(512, [](unsigned i, unsigned) { return Tone(i); });
    EXPECT_TRUE(mono.stereoBalance.received.empty());
    EXPECT_TRUE(mono.balanceResults.received.empty());
    // Four blocks of 512 are 2048 samples with points at 959 and 1919. Mono has a single pair, so
    // the stream of pairs carries as many results as that of single values.
    EXPECT_EQ(mono.correlation.received.size(), 2u);
    EXPECT_EQ(mono.correlationResults.received.size(), 2u);
}

TEST(PhaseMeterResults, ASingleValueNamesItsFramesAndOnlyAGivenChannel)
{
    SingleValueResult result;
    EXPECT_EQ(result.GetSize(), 56u);
    result.value = 0.5f;
    result.sampleFrames = 960;
    Util::Dictionary plain = result.ToDictionary();
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain["Value"].GetFloat(), 0.5f);
    EXPECT_EQ(plain["Sample Frames"].GetUInt(), 960u);
    // Chosen above 32 bits to show that the dictionary keeps only the low half of the time: 2^32 +
    // 7 is read back as 7. The time and the channel each appear only when their flag is set, which
    // is why the plain dictionary has two entries and this one four.
    result.time = (uint64_t{1} << 32) + 7;
    result.timeSet = true;
    result.channelIndex = 1;
    result.hasChannel = true;
    Util::Dictionary full = result.ToDictionary();
    EXPECT_EQ(full.size(), 4u);
    EXPECT_EQ(full["Time"].GetUInt(), 7u);
    EXPECT_EQ(full["Channel"].GetUInt(), 1u);
    EXPECT_EQ(TraceResult{}.GetSize(), 48u);
    EXPECT_EQ(BalanceResult{}.GetSize(), 48u);
    EXPECT_EQ(CorrelationResult{}.GetSize(), 56u);
}

// The vectorscope's stream, found by name as a subscriber finds it: per sample the main pair's
// correlation and the extremes over the channels, in whole blocks of 1024 frames, while
// processing allocates nothing.
TEST(PhaseMeterResults, TheSmoothDataStreamCarriesCorrelationMinimumAndMaximum)
{
    struct Case {
        const char* what;
        DSP::ChannelConfig config;
        unsigned channels;
        float right;  // channel 1 = right x channel 0
        float correlation;
    };
    for (const Case& c : {Case{"opposite stereo", kStereo, 2, -0.5f, -1.0f}, Case{"mono", kMono, 1, 0.0f, 1.0f}}) {
        SCOPED_TRACE(c.what);
        DSPTest::TestHost host;
        host.busy = true;
        Phase phase(&host, 48000.0f, c.config, "Phase", true);
        auto* provider = boost::any_cast<MeterResultProvider<DataStreamResult>*>(
            phase.GetKeyValues().at("Phase Smooth Data Stream"));
        ASSERT_EQ(provider, phase.GetSmoothDataStream());
        MeterTest::StreamProbe<DataStreamResult> blocks(*provider);
        // Run before any audio: the host is busy, so the subscription is still waiting as a
        // command and has to reach the meter before the first frame for the stream to hold every
        // frame.
        MeterTest::MailboxRounds(host, phase);

        constexpr unsigned kFrames = 4 * 512;
        Feed feed(c.channels, kFrames, [&](unsigned i, unsigned ch) { return (ch == 0 ? 1.0f : c.right) * Tone(i); });
        // The pointer lists are all built in advance, because filling them allocates and would be
        // charged to the meter inside the counted section.
        std::vector<std::vector<float*>> blockPointers;
        for (unsigned at = 0; at < kFrames; at += 512) {
            blockPointers.emplace_back();
            for (float* p : feed.pointers)
                blockPointers.back().push_back(p + at);
        }
        {
            TestSupport::AllocationCounter counter;
            for (const std::vector<float*>& pointers : blockPointers)
                phase.Process(512, pointers.data());
            EXPECT_EQ(counter.Count(), 0u);
        }
        MeterTest::MailboxRounds(host, phase);

        ASSERT_EQ(blocks.copies.size(), 2u);
        // 2048 frames give two stream blocks, and the second holds frames 1024 to 2047. By then
        // the averages are well filled, whereas the first block includes the start, where they
        // rise from zero and Tone(0) is 0.
        const auto views = blocks.copies[1].StreamViews();
        ASSERT_EQ(views.size(), 3u);
        const auto& trace = views.at("Smooth Correlation Trace");
        const auto& low = views.at("Input Audio Min");
        const auto& high = views.at("Input Audio Max");
        for (const auto* view : {&trace, &low, &high}) {
            ASSERT_EQ(view->GetNumChannels(), 1u);
            ASSERT_EQ(view->GetNumFrames(), 1024u);
        }
        for (unsigned i = 0; i < 1024; ++i) {
            const unsigned at = 1024 + i;
            // The extremes are compared exactly, since a minimum or maximum is one of the samples
            // itself. With the right channel at -0.5 times the left, a left sample of 0.4 gives a
            // minimum of -0.2 and a maximum of 0.4; in mono both equal the sample.
            float lowest = feed.data[0][at];
            float highest = feed.data[0][at];
            for (unsigned ch = 1; ch < c.channels; ++ch) {
                lowest = std::min(lowest, feed.data[ch][at]);
                highest = std::max(highest, feed.data[ch][at]);
            }
            ASSERT_EQ(low.GetChannel(0)[i], lowest) << i;
            ASSERT_EQ(high.GetChannel(0)[i], highest) << i;
            ASSERT_NEAR(trace.GetChannel(0)[i], c.correlation, 1e-3f) << i;
        }
    }
}

// Without the smooth-stream mode there is no such stream; with the correlation meter off the
// stream stands still with it.
TEST(PhaseMeterResults, TheSmoothDataStreamFollowsItsModeAndTheCorrelationSwitch)
{
    DSPTest::TestHost host;
    Phase plain(&host, 48000.0f, kStereo, "Phase", false);
    EXPECT_EQ(plain.GetSmoothDataStream(), nullptr);
    EXPECT_EQ(plain.GetKeyValues().count("Phase Smooth Data Stream"), 0u);

    Phase phase(&host, 48000.0f, kStereo, "Phase", true);
    const unsigned correlationSwitch = phase.GetParamIndex("PhaseMeter Enable Correlation Meter");
    phase.SetBoolParamValue(0, correlationSwitch, false);
    Feed(2, 512, [](unsigned i, unsigned) { return Tone(i); }).Into(phase);
    // Nothing has subscribed to the stream in this case. The switch alone decides whether the
    // block buffer fills, and with correlation off its write position must not move.
    EXPECT_EQ(phase.GetSmoothTapState()->GetBlockBuffer().GetWritePosition(), 0u);
    phase.SetBoolParamValue(0, correlationSwitch, true);
    Feed(2, 512, [](unsigned i, unsigned) { return Tone(i); }).Into(phase);
    // 512 frames fill half of a 1024-frame block, so the write position stands in the middle of it
    // and cannot be mistaken for an untouched 0.
    EXPECT_NE(phase.GetSmoothTapState()->GetBlockBuffer().GetWritePosition(), 0u);
}

}  // namespace

// The fused pass against the per-pair scalar loops, fed the same blocks of every size from 1 to
// 8192 in turn: the averages, the counters and the balance after each block. The random signal
// changes level and falls silent at random, so that averages decay into their floors.
TEST(PhaseMeter, FusedLanesAgreeWithTheScalarLoopsAtEveryBlockSize)
{
    // A pure function of the index, so a sample can be recomputed without keeping any state. The
    // top 24 bits are scaled to [-1, 1), a width that a float holds exactly: 0 gives -1 and 2^23
    // gives 0. The multiplications wrap modulo 2^64, which is defined for unsigned integers.
    const auto hash = [](uint64_t i) {
        i = (i ^ (i >> 31)) * 0x7FB5D329728EA185ull;
        i = (i ^ (i >> 27)) * 0x81DADEF4BC2DD44Dull;
        return static_cast<float>(static_cast<double>(i >> 40) / double(1ull << 24) * 2.0 - 1.0);
    };
    const auto noise = [&](uint64_t i, unsigned ch) { return hash(2 * i + ch); };
    // The level is shared by both channels and holds for 3001 samples. Below -0.3 the stretch is
    // silent; otherwise the gain is 10^(3 level - 3), so a level of 0 gives 0.001 and one near 1
    // almost full scale. The long quiet stretches are what lets the averages decay.
    const auto random = [&](uint64_t i, unsigned ch) {
        const float level = hash(~(i / 3001));
        return level < -0.3f ? 0.0f : std::pow(10.0f, 3.0f * level - 3.0f) * hash(5 * i + ch);
    };
    // The square's channels flip every 50 and every 37 samples, so they drift through agreement
    // and opposition, and the correlation keeps moving although the magnitude is always 1.
    const struct {
        const char* name;
        std::function<float(uint64_t, unsigned)> sample;
    } kSignals[] = {
        {"noise", noise},
        {"silence", [](uint64_t, unsigned) { return 0.0f; }},
        {"full-scale square", [](uint64_t i, unsigned ch) { return (i / (ch ? 37 : 50)) % 2 ? 1.0f : -1.0f; }},
        {"random", random},
    };
    for (const auto& signal : kSignals) {
        for (DSP::ChannelConfig config : {kStereo, kMono}) {
            SCOPED_TRACE(testing::Message() << signal.name << (config == kMono ? ", mono" : ", stereo"));
            DSPTest::TestHost host;
            ASSERT_GE(host.GetMaxBlockSize(), 8192u);
            Phase reference(&host, 48000.0f, config, "Phase", true);
            reference.UsePass(Phase::Pass::kScalarReference);
            Phase baseline(&host, 48000.0f, config, "Phase", true);
            baseline.UsePass(Phase::Pass::kBaselineLanes);
            // AVX2 where the processor has it, else the baseline lanes once more.
            Phase wide(&host, 48000.0f, config, "Phase", true);
            const unsigned channels = config == kMono ? 1 : 2;
            std::vector<std::vector<float>> audio(channels, std::vector<float>(8192));
            std::vector<float*> pointers;
            for (auto& channel : audio)
                pointers.push_back(channel.data());
            // Mono repeats the stereo sweep's first sizes only: its lanes are the stereo ones.
            const unsigned largest = config == kMono ? 700 : 8192;
            uint64_t at = 0;
            float worst = 0.0f;
            unsigned worstBlock = 0;
            // The meters are not reset between sizes, so each block starts from the averages and
            // the counter position the earlier ones left. The stereo sweep runs through 8192 x
            // 8193 / 2 = 33558528 frames.
            for (unsigned frames = 1; frames <= largest; ++frames) {
                for (unsigned ch = 0; ch < channels; ++ch)
                    for (unsigned i = 0; i < frames; ++i)
                        audio[ch][i] = signal.sample(at + i, ch);
                at += frames;
                // The three meters are given the same buffers one after another. That works only
                // because Process leaves the audio unchanged; otherwise the later meters would
                // measure a different signal.
                reference.Process(frames, pointers.data());
                float difference = 0.0f;
                for (Phase* fused : {&baseline, &wide}) {
                    fused->Process(frames, pointers.data());
                    difference = std::max(difference, std::fabs(fused->GetBalance() - reference.GetBalance()));
                    for (unsigned r = 0; r < channels; ++r) {
                        for (unsigned c = r; c < channels; ++c) {
                            const Phase::PairStats& f = fused->GetPairStats(r, c);
                            const Phase::PairStats& s = reference.GetPairStats(r, c);
                            // The counter is an integer and must match exactly, since it
                            // determines on which sample a value is posted. The averages may
                            // differ by rounding, so only their largest deviation is recorded,
                            // with the block size where it occurred.
                            ASSERT_EQ(f.counter, s.counter) << frames;
                            difference = std::max(
                                {difference, std::fabs(f.meanSquareR - s.meanSquareR),
                                 std::fabs(f.meanSquareC - s.meanSquareC), std::fabs(f.meanProduct - s.meanProduct),
                                 std::fabs(Correlation(*fused, r, c) - Correlation(reference, r, c))});
                        }
                    }
                }
                if (difference > worst) {
                    worst = difference;
                    worstBlock = frames;
                }
            }
            EXPECT_LE(worst, 1e-6f) << "block of " << worstBlock;
        }
    }
}

// Levels whose averages start under their floors, the float ones (1e-11: squares of 1e-22) and
// the balance's (1e-16, which the float averages take as silence): every pass keeps every
// average bit for bit as the scalar loops do, the floors' flushes included.
TEST(PhaseMeter, EveryPassFlushesTheAveragesUnderTheirFloorsAsTheScalarLoopsDo)
{
    DSPTest::TestHost host;
    Phase reference(&host, 48000.0f, kStereo, "Phase", true);
    reference.UsePass(Phase::Pass::kScalarReference);
    Phase baseline(&host, 48000.0f, kStereo, "Phase", true);
    baseline.UsePass(Phase::Pass::kBaselineLanes);
    Phase wide(&host, 48000.0f, kStereo, "Phase", true);
    // Each level lasts eight blocks, and the 48 blocks go through the list once. It begins with a
    // tiny level while the averages are still zero, and later places tiny levels and silence after
    // louder ones, so the floors are approached both from below and from above.
    const float levels[] = {1e-11f, 0.0f, 1e-16f, 3e-11f, 0.5f, 1e-16f};
    std::vector<float> left(512), right(512);
    float* channels[] = {left.data(), right.data()};
    // Comparing the bit patterns is stricter than comparing the floats: +0 and -0 count as
    // different here, so a flush that leaves the other sign of zero is noticed.
    const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
    for (unsigned block = 0; block < 48; ++block) {
        const float level = levels[block / 8 % std::size(levels)];
        // The block sizes alternate between 512, 71 and 200. As 71 is not a multiple of four or
        // eight, lane-wise processing is left with a remainder to finish.
        const unsigned frames = block % 3 == 0 ? 512 : (block % 3 == 1 ? 71 : 200);
        for (unsigned i = 0; i < frames; ++i) {
            left[i] = level * Tone(block * 512 + i);
            right[i] = -0.7f * level * Tone(block * 512 + i + 13);
        }
        reference.Process(frames, channels);
        for (Phase* fused : {&baseline, &wide}) {
            fused->Process(frames, channels);
            SCOPED_TRACE(testing::Message() << (fused == &wide ? "wide" : "baseline") << ", block " << block);
            ASSERT_EQ(bits(fused->GetBalance()), bits(reference.GetBalance()));
            for (unsigned r = 0; r < 2; ++r) {
                for (unsigned c = r; c < 2; ++c) {
                    const Phase::PairStats& f = fused->GetPairStats(r, c);
                    const Phase::PairStats& e = reference.GetPairStats(r, c);
                    ASSERT_EQ(bits(f.meanSquareR), bits(e.meanSquareR)) << r << c << ": " << f.meanSquareR;
                    ASSERT_EQ(bits(f.meanSquareC), bits(e.meanSquareC)) << r << c;
                    ASSERT_EQ(bits(f.meanProduct), bits(e.meanProduct)) << r << c;
                }
            }
        }
    }
}

// What leaves the meter through each pass, on noise of changing level in blocks of uneven sizes:
// the per-sample correlation of the smooth stream and every pair's decimated values.
TEST(PhaseMeterResults, EveryPassDeliversTheSameCorrelations)
{
    struct Delivered {
        std::vector<float> trace;
        std::vector<CorrelationResult> values;
    };
    // Runs one pass from start to finish on a host and meter of its own. The random engine is
    // seeded alike each time and drawn from in the same order, so each call measures identical
    // audio and the results can be compared index by index.
    const auto run = [](Phase::Pass pass) {
        DSPTest::TestHost host;
        host.busy = true;
        Phase phase(&host, 48000.0f, kStereo, "Phase", true);
        phase.UsePass(pass);
        MeterTest::StreamProbe<DataStreamResult> blocks(*phase.GetSmoothDataStream());
        Listener<CorrelationResult> values;
        values.Bind(phase.GetCorrelationResults());
        MeterTest::MailboxRounds(host, phase);
        constexpr unsigned kFrames = 24000;
        std::mt19937 random(9);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        Feed feed(2, kFrames, [&](unsigned i, unsigned ch) {
            // Frames 8000 to 11999 and 20000 to 23999 are a thousand times quieter than the rest,
            // so the passes must also agree while loud averages decay and build up again.
            const float level = (i / 4000) % 3 == 2 ? 1e-3f : 1.0f;
            return level * (ch == 0 ? sample(random) : 0.5f * sample(random));
        });
        const unsigned sizes[] = {1, 7, 64, 333, 512, 1000, 8};
        for (unsigned at = 0, k = 0; at < kFrames; ++k) {
            // The seven sizes add up to 1925 frames and are repeated until the signal ends, with
            // the last block cut to what remains: after twelve rounds and four more blocks 495
            // frames are left, not 512.
            const unsigned frames = std::min(sizes[k % std::size(sizes)], kFrames - at);
            float* pointers[2] = {feed.pointers[0] + at, feed.pointers[1] + at};
            phase.Process(frames, pointers);
            at += frames;
        }
        MeterTest::MailboxRounds(host, phase);
        Delivered delivered;
        for (DataStreamResult& block : blocks.copies) {
            const auto views = block.StreamViews();
            const auto& trace = views.at("Smooth Correlation Trace");
            delivered.trace.insert(delivered.trace.end(), trace.GetChannel(0),
                                   trace.GetChannel(0) + trace.GetNumFrames());
        }
        delivered.values = values.received;
        return delivered;
    };
    const Delivered reference = run(Phase::Pass::kScalarReference);
    // The lower bounds keep the comparisons from passing on empty lists. 24000 frames contain 23
    // whole stream blocks of 1024, of which 20 are demanded, and 25 points of three pairs, 75
    // values, of which 72 are demanded.
    ASSERT_GE(reference.trace.size(), 20u * 1024u);
    ASSERT_GE(reference.values.size(), 3u * 24u);
    for (Phase::Pass pass : {Phase::Pass::kBaselineLanes, Phase::Pass::kWideLanes}) {
        SCOPED_TRACE(pass == Phase::Pass::kWideLanes ? "wide" : "baseline");
        const Delivered fused = run(pass);
        // Equal lengths are required before the loop indexes both lists. The channel numbers must
        // then match exactly, so the order of the pairs is the same in each pass, while the
        // correlations may differ by rounding up to 1e-6.
        ASSERT_EQ(fused.trace.size(), reference.trace.size());
        float worst = 0.0f;
        for (size_t i = 0; i < fused.trace.size(); ++i)
            worst = std::max(worst, std::fabs(fused.trace[i] - reference.trace[i]));
        EXPECT_LE(worst, 1e-6f);
        ASSERT_EQ(fused.values.size(), reference.values.size());
        for (size_t i = 0; i < fused.values.size(); ++i) {
            EXPECT_EQ(fused.values[i].firstChannel, reference.values[i].firstChannel) << i;
            EXPECT_EQ(fused.values[i].secondChannel, reference.values[i].secondChannel) << i;
            EXPECT_NEAR(fused.values[i].correlation, reference.values[i].correlation, 1e-6f) << i;
        }
    }
}
