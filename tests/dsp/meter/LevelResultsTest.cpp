/*
 * Feeds blocks of samples to a level meter and checks the results it hands its subscribers, the
 * conditions under which it measures at all, and the keys its result providers are published
 * under. A Subscriber gathers copies from a provider's signal and holds the sentry that stands for
 * its subscription; ResultsFixture binds one to each stream of the same meter. The tests that read
 * delivered results run their blocks, drain the meter's commands and only then look at the copies.
 * The others read the stream state or the providers directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controller/Trackable.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "tests/dsp/meter/LevelFixture.h"

namespace {

using namespace LevelTest;
using DSP::Meter::MeterResultProvider;
using DSP::Meter::MeterSubscriberSentry;
using DSP::Meter::Level::ChannelLevels;
using DSP::Meter::Level::LevelResult;
using DSP::Meter::Level::LoudnessHistoryResult;
using DSP::Meter::Level::SurroundResult;

// A meter window's side of one stream: keeps copies of what it was shown.
template <class R>
struct Subscriber {
    Trackable tracker;
    std::vector<R> shown;
    // As the last member this is destroyed first, so the subscription ends while the tracker and
    // the copies still exist.
    std::shared_ptr<MeterSubscriberSentry> sentry;

    void Bind(MeterResultProvider<R>& provider)
    {
        // The batch holds pointers, so the results are copied by value to outlast the call. The
        // handler captures this, so a bound Subscriber must stay at its address.
        provider.GetResultsSignal().Connect(tracker, [this](boost::any*, const std::vector<R*>& batch) {
            for (const R* result : batch)
                shown.push_back(*result);
        });
        sentry = std::make_shared<MeterSubscriberSentry>(&provider);
    }
};

struct ResultsFixture {
    ResultsFixture()
    {
        levels0.Bind(f.meter.GetLevelDelegate(0));
        levels1.Bind(f.meter.GetLevelDelegate(1));
        loudness.Bind(f.meter.GetLoudnessDelegate());
        surround.Bind(f.meter.GetSurroundDelegate());
    }
    // Declared ahead of the subscribers, so it exists when the constructor binds them and is
    // destroyed after their sentries have let go of its providers.
    LevelFixture f;
    Subscriber<LevelResult> levels0, levels1;
    Subscriber<LoudnessHistoryResult> loudness;
    Subscriber<SurroundResult> surround;
};

TEST(LevelMeterResults, EveryBlockPostsLoudnessSurroundAndOneLevelResultPerStream)
{
    ResultsFixture r;
    for (int block = 0; block < 3; ++block)
        r.f.Run(std::vector<float>(300, 0.5f));
    r.f.meter.DrainCommands();

    // These are assertions because the indexing and back() calls below would be undefined on
    // shorter or empty vectors.
    ASSERT_EQ(r.loudness.shown.size(), 3u);
    ASSERT_EQ(r.surround.shown.size(), 3u);
    ASSERT_EQ(r.levels0.shown.size(), 3u);
    ASSERT_EQ(r.levels1.shown.size(), 3u);

    // The first loudness result after the settle says so; the frame count runs on from 0.
    const uint64_t firstFrames[] = {0, 300, 600};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LoudnessHistoryResult& result = r.loudness.shown[i];
        EXPECT_EQ(result.reset, i == 0);
        EXPECT_EQ(result.firstFrame, firstFrames[i]);
        EXPECT_EQ(result.frameCount, 300u);
        EXPECT_EQ(result.stream, std::optional<uint32_t>(0));
        EXPECT_EQ(r.surround.shown[i].reset, i == 0);
    }
    const LoudnessHistoryResult& last = r.loudness.shown.back();
    EXPECT_FLOAT_EQ(last.values[DSP::Meter::Level::kMomentaryPower], r.f.Stream().momentary);
    // Run puts the signal in the first channel only, so the mean over two channels is half of its
    // power: 0.25 and 0 give 0.125.
    EXPECT_FLOAT_EQ(last.values[DSP::Meter::Level::kMeanRMSPower], r.f.Stream().currentRMS[0] / 2.0f);
    // currentRMS holds a mean square. Doubling it before the root makes a full-scale sine read 1,
    // so a mean square of 0.25 gives sqrt(0.5), about 0.707.
    EXPECT_NEAR(r.surround.shown.back().levels[0], std::sqrt(r.f.Stream().currentRMS[0] * 2.0f), 1e-6);
    EXPECT_EQ(r.surround.shown.back().levels[1], 0.0f);

    // A stereo level result carries 24 records; only the first two are the channels'.
    const LevelResult& level = r.levels0.shown.back();
    EXPECT_EQ(level.records.size(), 24u);
    EXPECT_EQ(level.channelCount, 2u);
    EXPECT_EQ(level.frameCount, 300u);
    EXPECT_FLOAT_EQ(level.records[0].largestPeak, r.f.Stream().largestPeak[0]);
    // Only a lower bound, because a peak interpolated between samples can exceed the largest
    // sample.
    EXPECT_GE(level.records[0].largestPeak, 0.5f);
    for (size_t i = 2; i < level.records.size(); ++i) {
        EXPECT_EQ(level.records[i], ChannelLevels{});
        // Pins the constructed value itself; the comparison with ChannelLevels{} would still pass
        // if that default changed.
        EXPECT_EQ(level.records[i].largestMomentary, -400.0f);
    }
    // The stream that is never measured posts its settle values.
    const ChannelLevels& unmeasured = r.levels1.shown.back().records[0];
    EXPECT_EQ(unmeasured.largestPeak, 0.0f);
    EXPECT_EQ(unmeasured.rms, 0.0f);
    EXPECT_EQ(unmeasured.meanSquare, 0.0f);
    EXPECT_EQ(unmeasured.rangeLow, -400.0f);
}

TEST(LevelMeterResults, AResetFlagFollowsEverySettle)
{
    ResultsFixture r;
    r.f.Run(std::vector<float>(128, 0.1f));
    r.f.Run(std::vector<float>(128, 0.1f));
    // Without this settle the third block would start at frame 256 with its flag off. Afterwards
    // it starts at 0, and its result alone carries the new flag.
    r.f.meter.ResetAll(true);
    r.f.Run(std::vector<float>(128, 0.1f));
    r.f.meter.DrainCommands();
    ASSERT_EQ(r.loudness.shown.size(), 3u);
    EXPECT_TRUE(r.loudness.shown[0].reset);
    EXPECT_FALSE(r.loudness.shown[1].reset);
    EXPECT_TRUE(r.loudness.shown[2].reset);
    EXPECT_EQ(r.loudness.shown[2].firstFrame, 0u);
}

TEST(LevelMeterResults, DisabledBypassedOrUnsubscribedTheMeterRests)
{
    struct Case {
        const char* name;
        bool subscribed;
        const char* param;
        bool value;
    };
    const Case cases[] = {
        {"no subscriber", false, nullptr, false},
        {"Enable off", true, "Enable", false},
        {"Bypass on", true, "Bypass", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelFixture f;
        // Measured through the fixture's own subscription, so there is a count of 256 and a peak
        // to compare with later.
        f.Run(std::vector<float>(256, 0.25f));
        Subscriber<LoudnessHistoryResult> loudness;
        if (c.subscribed)
            loudness.Bind(f.meter.GetLoudnessDelegate());
        else
            f.sentry.reset();
        // A null param leaves the settings alone; that case rests only because the fixture's
        // sentry is gone.
        if (c.param != nullptr)
            f.SetBool(c.param, c.value);
        // Read after the setting is applied, so that a change made by its handler is not taken for
        // measuring.
        const uint64_t samples = f.Stream().sampleCount;
        const float largest = f.Stream().largestPeak[0];
        // Louder than the first block, so measuring it would raise the largest peak as well as the
        // count.
        f.Run(std::vector<float>(256, 0.75f));
        f.meter.DrainCommands();
        EXPECT_EQ(f.Stream().sampleCount, samples);
        EXPECT_EQ(f.Stream().largestPeak[0], largest);
        // The subscriber was bound after the first block, so that block's result must not reach it
        // either.
        EXPECT_TRUE(loudness.shown.empty());
    }
}

TEST(LevelMeterResults, TheMeterMeasuresWhileAnyStreamHasASubscriber)
{
    // Subscriptions (+) and unsubscriptions (-) of the streams L0, L1 (levels), LU (loudness) and
    // SU (surround), then whether the next block is measured.
    enum Stream { L0, L1, LU, SU };
    struct Step {
        Stream stream;
        bool subscribe;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool measures;
    };
    // Counts are kept from going below zero: two surplus unsubscriptions of L0 followed by one
    // subscription to LU must leave one subscriber, not minus one.
    const Case cases[] = {
        {"none", {}, false},
        {"the second level stream", {{L1, true}}, true},
        {"loudness alone", {{LU, true}}, true},
        {"surround alone", {{SU, true}}, true},
        {"one of two left", {{LU, true}, {L1, true}, {LU, false}}, true},
        {"both gone", {{LU, true}, {L1, true}, {LU, false}, {L1, false}}, false},
        {"two subscribers of one stream, one left", {{SU, true}, {SU, true}, {SU, false}}, true},
        {"two subscribers of one stream, both gone", {{SU, true}, {SU, true}, {SU, false}, {SU, false}}, false},
        {"an extra unsubscription counts for nothing", {{L0, false}, {L0, false}, {LU, true}}, true},
        {"an extra unsubscription leaves nobody", {{LU, true}, {LU, false}, {LU, false}, {L0, false}}, false},
        {"again after all had gone", {{L1, true}, {L1, false}, {L0, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        // Left in place, this subscription would keep the meter measuring even in the "none" case.
        f.sentry.reset();  // the fixture's subscriber to L0
        // Indexed by the Stream enumerators, so the order must stay L0, L1, LU, SU.
        DSP::Meter::MeterResultDelegateBase* streams[] = {&f.meter.GetLevelDelegate(0), &f.meter.GetLevelDelegate(1),
                                                          &f.meter.GetLoudnessDelegate(),
                                                          &f.meter.GetSurroundDelegate()};
        for (const Step& step : c.steps) {
            if (step.subscribe)
                streams[step.stream]->Subscribe();
            else
                streams[step.stream]->Unsubscribe();
        }
        const uint64_t samples = f.Stream().sampleCount;
        f.Run(std::vector<float>(256, 0.5f));
        EXPECT_EQ(f.Stream().sampleCount, c.measures ? samples + 256 : samples);
        // Every subscription goes before the meter does.
        for (const Step& step : c.steps) {
            // This also repeats unsubscriptions the steps already made. With two subscriptions and
            // one unsubscription, one is left, and the second call here counts for nothing.
            if (step.subscribe)
                streams[step.stream]->Unsubscribe();
        }
    }
}

TEST(LevelMeterResults, StreamsArePublishedUnderTheirNames)
{
    LevelFixture f;
    const DSP::Element::KeyValues values = f.meter.GetKeyValues();
    using LevelProvider = MeterResultProvider<LevelResult>*;
    // The cast needs the exact pointer type stored, so publishing a pointer to the derived
    // delegate would throw, as would a missing key.
    EXPECT_EQ(boost::any_cast<LevelProvider>(values.at("LevelMeter Stream Level 0")), &f.meter.GetLevelDelegate(0));
    EXPECT_EQ(boost::any_cast<LevelProvider>(values.at("LevelMeter Stream Level 1")), &f.meter.GetLevelDelegate(1));
    EXPECT_EQ(boost::any_cast<MeterResultProvider<LoudnessHistoryResult>*>(values.at("LevelMeter Loudness")),
              &f.meter.GetLoudnessDelegate());
    EXPECT_EQ(boost::any_cast<MeterResultProvider<SurroundResult>*>(values.at("LevelMeter Surround Level")),
              &f.meter.GetSurroundDelegate());
    // The pools the sizes give: 6408 bytes a level result, 116 a loudness one, 176 a surround one.
    EXPECT_EQ(f.meter.GetLevelDelegate(0).ResultPoolSize(), 79u);
    // Size alone does not set this pool: 4096 results take 475136 bytes, while 2909 surround
    // results take 511984 and 79 level results 506232.
    EXPECT_EQ(f.meter.GetLoudnessDelegate().ResultPoolSize(), 4096u);
    EXPECT_EQ(f.meter.GetSurroundDelegate().ResultPoolSize(), 2909u);
}

}  // namespace
