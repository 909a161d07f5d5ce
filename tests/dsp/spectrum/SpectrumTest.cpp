#include <gtest/gtest.h>

#include <memory>

#include "controller/Trackable.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "dsp/spectrum/Spectrum.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::SpectrumMeter::Spectrum;

// What the product's DSP set builds.
Spectrum::Options ProductOptions()
{
    Spectrum::Options options;
    options.m_elementName = String("Spectrum");
    return options;
}

TEST(Spectrum, RegistersTheDisplayAndAnalysisSettings)
{
    DSPTest::TestHost host;
    Spectrum element(&host, 48000.0f, 1, ProductOptions());
    EXPECT_EQ(element.GetName(), String("Spectrum"));
    EXPECT_EQ(element.GetStreamName(), String("Spectrum meter stream"));
    MeterTest::ExpectParams(
        element, {
                     {0, "Spectrum Fill", 1, 0, 1, 1, 1},
                     {1, "Spectrum Show Peak Hold", 1, 0, 1, 0, 0},
                     {2, "Spectrum Flip Channel Phase", 1, 0, 1, 0, 2},
                     {3, "Spectrum Type", 2, 0, 3, 0, 0, {"Linear", "1/3 Octave", "Critical", "Full Octave"}},
                     {4,
                      "Spectrum Average Window Size",
                      2,
                      0,
                      5,
                      1,
                      0,
                      {"Real Time", "1 sec", "3 secs", "5 secs", "10 secs", "Infinite"}},
                     {5, "Spectrum Window Size", 2, 0, 4, 3, 0, {"512", "1024", "2048", "4096", "8192"}},
                     {6, "Spectrum Overlap", 2, 0, 3, 1, 0, {"0%", "50%", "75%", "87.5%"}},
                     {7, "Spectrum Window Type", 2, 0, 4, 4, 0, {"Hamming", "Blackman", "Bartlett", "Kaiser", "Hann"}},
                     {8, "Spectrum Peak Hold Time", 2, 0, 5, 2, 0, {"5", "250", "500", "1000", "5000", "Infinite"}},
                     {9, "Pre Spectrum Delay Time", 0, 0, 0, 0, 1},
                     {10,
                      "Spectrum Display Mode",
                      2,
                      0,
                      6,
                      0,
                      1,
                      {"Follow Module", "Stereo Average (Mid)", "Stereo Difference (Side)", "Average/Diff (Mid/Side)",
                       "Left/Right", "Stereo Maximum", "Hybrid Stereo Width"}},
                 });
}

TEST(Spectrum, OptionsNameTheElementAndSetTheDefaults)
{
    DSPTest::TestHost host;
    Spectrum::Options options;
    options.m_streamName = String("Side stream");
    options.m_maxPreDelay = 480;
    options.m_defaultAverageIndex = 4;
    Spectrum element(&host, 48000.0f, 1, options);
    EXPECT_EQ(element.GetName(), String("Spectrum Meter"));
    EXPECT_EQ(element.GetStreamName(), String("Side stream"));
    EXPECT_EQ(element.GetEnumValue(1, "Spectrum Average Window Size"), 4u);
    const auto range = DSP::GetElementFloatParamRange(element, "Pre Spectrum Delay Time");
    EXPECT_EQ(range.maximum, 480.0f);
}

TEST(Spectrum, UseCountsStartAtZeroAndAreRaisedByTheOwner)
{
    DSPTest::TestHost host;
    Spectrum element(&host, 48000.0f, 1, ProductOptions());
    for (unsigned i = 0; i < Spectrum::kAnalysisCount; ++i)
        EXPECT_EQ(element.GetUseCount(i), 0);
    element.AddUse(Spectrum::kMid);
    EXPECT_EQ(element.GetUseCount(Spectrum::kMid), 1);
    EXPECT_EQ(element.GetUseCount(Spectrum::kSide), 0);
}

// The analyses' buffers arrive with the first subscription (an idle host takes the command at
// once): before it an analyser holds none, after it they have the room of the largest settings,
// and they stay when the subscriber goes.
TEST(Spectrum, TheAnalysesBuffersComeWithTheFirstSubscription)
{
    DSPTest::TestHost host;
    Spectrum element(&host, 48000.0f, 1, ProductOptions());
    element.AddUse(Spectrum::kMid);
    EXPECT_FALSE(element.HasAnalysisStorage());
    for (unsigned i = 0; i < Spectrum::kAnalysisCount; ++i) {
        SCOPED_TRACE(i);
        const Spectrum::Analysis& analysis = element.GetAnalysis(i);
        EXPECT_EQ(analysis.m_frame.capacity(), 0u);
        EXPECT_EQ(analysis.m_values.capacity(), 0u);
        EXPECT_EQ(analysis.m_historyStorage.capacity(), 0u);
    }
    auto sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
    ASSERT_TRUE(element.HasAnalysisStorage());
    sentry.reset();
    element.DrainCommands();
    EXPECT_TRUE(element.HasAnalysisStorage());
    // The longest averaging over the shortest hop of the 512-sample window: 1875 slots of 257.
    for (unsigned i = 0; i < Spectrum::kAnalysisCount; ++i) {
        SCOPED_TRACE(i);
        const Spectrum::Analysis& analysis = element.GetAnalysis(i);
        EXPECT_EQ(analysis.m_frame.capacity(), 8192u);
        EXPECT_EQ(analysis.m_transform.capacity(), 8194u);
        EXPECT_EQ(analysis.m_values.capacity(), Spectrum::kMostValues);
        EXPECT_EQ(analysis.m_accumulator.capacity(), Spectrum::kMostValues);
        EXPECT_GE(analysis.m_historySlots.capacity(), 1875u);
        EXPECT_GE(analysis.m_historyStorage.capacity(), size_t{1875} * 257);
        EXPECT_EQ(analysis.m_frame.size(), 4096u);
    }
}

TEST(Spectrum, SettingsReconfigureTheAnalyses)
{
    struct Case {
        const char* name;
        unsigned type, windowSize, overlap, average;
        unsigned effectiveWindowIndex;
        uint32_t frame, outputs, retained, ring;
        int32_t hop;
    };
    // Ring: ceil(T x fs / hop / 4) at 48 kHz.
    const Case cases[] = {
        {"defaults", 0, 3, 1, 1, 3, 4096, 2049, 2048, 6, 2048},
        {"band spectra always take 8192", 1, 0, 1, 1, 4, 8192, 32, 4096, 3, 256},
        {"critical bands", 2, 3, 2, 0, 4, 8192, 26, 6144, 0, 1024},
        {"full octaves", 3, 3, 1, 5, 4, 8192, 11, 4096, 0, 2048},
        {"no overlap keeps nothing", 0, 0, 0, 2, 0, 512, 257, 0, 71, 512},
        {"longest averaging, shortest hop", 0, 0, 3, 4, 0, 512, 257, 448, 1875, 64},
    };
    // Set while the buffers are in, or before a subscriber brings them: those are configured for
    // the settings of the moment as they arrive.
    for (const bool subscribedFirst : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(subscribedFirst ? "subscribed first" : "subscribed after the changes");
            DSPTest::TestHost host;
            Spectrum element(&host, 48000.0f, 1, ProductOptions());
            std::shared_ptr<DSP::Meter::MeterSubscriberSentry> sentry;
            if (subscribedFirst)
                sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
            const unsigned type = element.GetParamIndex("Spectrum Type");
            const unsigned windowSize = element.GetParamIndex("Spectrum Window Size");
            const unsigned overlap = element.GetParamIndex("Spectrum Overlap");
            const unsigned average = element.GetParamIndex("Spectrum Average Window Size");
            {
                // Changes applied on the processing side stay within what the buffers reserved.
                TestSupport::AllocationCounter counter;
                element.SetEnumParamValue(0, type, c.type);
                element.SetEnumParamValue(0, windowSize, c.windowSize);
                element.SetEnumParamValue(0, overlap, c.overlap);
                element.SetEnumParamValue(0, average, c.average);
                EXPECT_EQ(counter.Count(), 0u);
            }
            if (!subscribedFirst)
                sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
            EXPECT_EQ(element.GetEffectiveWindowIndex(), c.effectiveWindowIndex);
            EXPECT_EQ(element.GetHopLength(0), c.hop);
            for (unsigned i = 0; i < Spectrum::kAnalysisCount; ++i) {
                SCOPED_TRACE(i);
                const Spectrum::Analysis& analysis = element.GetAnalysis(i);
                EXPECT_EQ(analysis.m_frame.size(), c.frame);
                EXPECT_EQ(analysis.m_outputCount, c.outputs);
                EXPECT_EQ(analysis.m_values.size(), c.outputs);
                EXPECT_EQ(analysis.m_retained, c.retained);
                EXPECT_EQ(analysis.m_windowed.size(), c.frame);
                EXPECT_TRUE(analysis.m_pendingCopy);
                if (c.ring != 0) {
                    ASSERT_EQ(analysis.m_historySlots.size(), c.ring);
                    EXPECT_EQ(analysis.m_historyStorage.size(), size_t{c.ring} * c.outputs);
                    EXPECT_EQ(analysis.m_historySlots.back(),
                              analysis.m_historyStorage.data() + size_t{c.ring - 1} * c.outputs);
                } else {
                    // "Real Time" and "Infinite" keep no ring, also after a mode that had one.
                    EXPECT_TRUE(analysis.m_historySlots.empty());
                }
            }
        }
}

TEST(Spectrum, TheSingleAnalysisModeConfiguresOnlyTheFirstRecord)
{
    DSPTest::TestHost host;
    Spectrum::Options options = ProductOptions();
    options.m_analysisMode = 1;
    Spectrum element(&host, 48000.0f, 1, options);
    auto sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
    EXPECT_EQ(element.GetAnalysis(Spectrum::kMid).m_frame.size(), 4096u);
    EXPECT_TRUE(element.GetAnalysis(Spectrum::kSide).m_frame.empty());
    EXPECT_EQ(element.GetAnalysis(Spectrum::kSide).m_frame.capacity(), 0u);
    EXPECT_EQ(element.GetAnalysis(Spectrum::kRight).m_outputCount, 0u);
}

TEST(Spectrum, PreDelayLinesFollowTheDelayTime)
{
    DSPTest::TestHost host;
    Spectrum::Options options = ProductOptions();
    options.m_maxPreDelay = 100;
    Spectrum element(&host, 48000.0f, 1, options);
    ASSERT_EQ(element.GetPreDelayLines().size(), 2u);
    const unsigned index = element.GetParamIndex("Pre Spectrum Delay Time");
    struct Step {
        float value;
        bool active;
        size_t length;
    };
    // Above the bound the value is clamped; back at 0 the line stops and keeps its buffer.
    const Step steps[] = {{0.0f, false, 0}, {10.7f, true, 10}, {500.0f, true, 100}, {0.0f, false, 100}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        size_t allocations = 0;
        {
            TestSupport::AllocationCounter counter;
            element.SetFloatParamValue(0, index, step.value);
            allocations = counter.Count();
        }
        EXPECT_EQ(allocations, 0u);
        for (const Spectrum::PreDelayLine& line : element.GetPreDelayLines()) {
            EXPECT_EQ(line.m_active, step.active);
            EXPECT_EQ(line.m_buffer.size(), step.length);
        }
    }
}

TEST(Spectrum, LeavesTheAudioAloneWithoutAllocatingAndAnnouncesItsEnd)
{
    DSPTest::TestHost host;
    Trackable tracker;
    int destroyed = 0;
    {
        Spectrum element(&host, 48000.0f, 1, ProductOptions());
        element.AddUse(Spectrum::kMid);
        element.GetDestroyedAnalyserSignal().Connect(tracker, [&destroyed] { ++destroyed; });
        MeterTest::ExpectTransparentWithoutAllocation(element, host.GetMaxBlockSize());
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
