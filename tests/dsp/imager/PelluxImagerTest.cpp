#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/imager/PelluxImager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamRowCheck.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::ElementParamValue;
using DSP::kDSPSide;
using DSP::kUISide;
using DSP::PelluxImager;
using DSPTest::ParamRow;

// A host that counts the refresh requests of band changes.
class RefreshCountingHost : public DSPTest::TestHost {
public:
    int refreshes = 0;
    void RequestDeferredRefresh() override { ++refreshes; }
};

// Built as the instance builds its modules: while the host initializes, so that the scratch of
// the bypass crossfade is reserved.
struct Fixture {
    explicit Fixture(unsigned bands = 1, std::optional<unsigned> mode = 1u)
        : imager((host.SetInitializing(true), &host), "Stereo Imager", 48000.0f, 2, bands, mode)
    {
        host.SetInitializing(false);
    }
    RefreshCountingHost host;
    PelluxImager imager;
};

TEST(PelluxImager, OneBandLayoutOfTheModuleAndItsBase)
{
    Fixture f;
    const ParamRow rows[] = {
        {0, "SmoothVectorscope Mode", 'e', 0, 2, 1, 0, nullptr, "Rectangular", "PolarPeak"},
        {1, "Currently Visible Meter", 'e', 0, 2, 2, 0, nullptr, "Crossover View", "Correlation Trace"},
        {2, "Enable Crossover Learn", 'b', 0, 1, 0},
        {3, "Enable Stereoizer", 'b', 0, 1, 0},
        {4, "Stereoizer Mode", 'e', 0, 1, 1, 0, nullptr, "Haas", "Velvet"},
        {5, "Prevent Antiphase", 'b', 0, 1, 0},
        {6, "Stereoizer Delay", 'f', 1, 20, 6, 0, "ms"},
        {7, "Module Amount", 'f', 0, 200, 100},
        {8, "Crossover Cutoff 1", 'f', 20, 20000, 140, 0, "Hz"},
        {9, "Crossover Cutoff 2", 'f', 20, 20000, 2000, 0, "Hz"},
        {10, "Crossover Cutoff 3", 'f', 20, 20000, 10000, 0, "Hz"},
        {11, "Num Bands", 'e', 1, 1, 1, 0, nullptr, "Band 1", "Band 1"},
        {12, "Crossover Type", 'e', 0, 2, 2, 0, nullptr, "Analog", "Hybrid"},
        {13, "Crossover Buffer Size", 'e', 0, 6, 3, 0, nullptr, "128", "8192"},
        {14, "Crossover Q", 'f', 1, 40, 5},
        {15, "Link All Bands", 'b', 0, 1, 0},
        {16, "Active Band", 'e', 0, 3, 0, 0, nullptr, "Band 1", "Band 4"},
        {17, "Band 1 Width Percent", 'f', -100, 100, 0, 0, "%"},
        {18, "Band 1 Band Delay", 'f', -30, 30, 0},
        {19, "Band 0 Bypass", 'b', 0, 1, 0},
        {20, "Band 0 Solo", 'b', 0, 1, 0},
        {21, "Band 0 Active", 'b', 0, 1, 1},
        {22, "Solo", 'b', 0, 1, 0, 2},
        {23, "Solo Mute", 'b', 0, 1, 0, 2},
        {24, "Bypass", 'b', 0, 1, 0, 0},
        {25, "Global Bypass", 'b', 0, 1, 0, 2},
        {26, "Preset Changing Bypass", 'b', 0, 1, 0, 2},
        {27, "Auto Gain Enable", 'b', 0, 1, 0, 1},
    };
    EXPECT_EQ(f.imager.GetNumParams(), 28u);
    DSPTest::ExpectParamRows(f.imager, rows);
}

TEST(PelluxImager, FourBandsInterleaveThePerBandParameters)
{
    Fixture f(4);
    const ParamRow rows[] = {
        {11, "Num Bands", 'e', 1, 4, 4, 0, nullptr, "Band 1", "Band 4"},
        {17, "Band 1 Width Percent", 'f', -100, 100, 0},
        {20, "Band 4 Width Percent", 'f', -100, 100, 0},
        {21, "Band 1 Band Delay", 'f', -30, 30, 0},
        {25, "Band 0 Bypass", 'b', 0, 1, 0},
        {28, "Band 3 Bypass", 'b', 0, 1, 0},
        {32, "Band 3 Solo", 'b', 0, 1, 0},
        {33, "Band 0 Active", 'b', 0, 1, 1},
        {34, "Band 1 Active", 'b', 0, 1, 0},
        {36, "Band 3 Active", 'b', 0, 1, 0},
        {37, "Solo", 'b', 0, 1, 0, 2},
        {42, "Auto Gain Enable", 'b', 0, 1, 0, 1},
    };
    EXPECT_EQ(f.imager.GetNumParams(), 43u);
    DSPTest::ExpectParamRows(f.imager, rows);
}

TEST(PelluxImager, EveryBandCountRegistersWithoutGaps)
{
    struct Case {
        unsigned bands;
        unsigned solo;
    };
    const Case cases[] = {{1, 22}, {2, 27}, {3, 32}, {4, 37}, {0, 22}, {9, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bands);
        Fixture f(c.bands);
        const unsigned bands = f.imager.bandCount;
        EXPECT_EQ(f.imager.GetParamIndex("Solo"), c.solo);
        EXPECT_EQ(f.imager.GetNumParams(), c.solo + 6);
        EXPECT_EQ(f.imager.GetParamIndex(String("Band %1 Active").Arg(bands - 1)), 17 + 4 * bands + bands - 1);
        for (unsigned i = 0; i < f.imager.GetNumParams(); ++i)
            EXPECT_EQ(f.imager.GetParamIndex(f.imager.GetParamName(i)), i);
    }
}

TEST(PelluxImager, NamesItsBandCountAndCutoffParameters)
{
    Fixture f;
    EXPECT_EQ(f.imager.GetNumBandsParamName(), String("Num Bands"));
    EXPECT_EQ(f.imager.GetCrossoverParamName(0), String("Crossover Cutoff 1"));
    EXPECT_EQ(f.imager.GetCrossoverParamName(1), String("Crossover Cutoff 2"));
    EXPECT_FALSE(f.imager.AcceptsSetup(44100.0f, 2));
}

TEST(PelluxImager, StereoizerModeDefaultComesFromConstruction)
{
    struct Case {
        std::optional<unsigned> mode;
        unsigned expected;
    };
    const Case cases[] = {{std::nullopt, 0}, {0u, 0}, {1u, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Fixture f(1, c.mode);
        EXPECT_EQ(f.imager.GetEnumValue(kUISide, "Stereoizer Mode"), c.expected);
        EXPECT_EQ(f.imager.GetStereoizerMode(), c.expected);
    }
}

TEST(PelluxImager, PreElementMeterNameKeepsItsTrailingBlank)
{
    Fixture f;
    EXPECT_EQ(f.imager.GetPreElementMeter().GetName(), String("Stereo Imager Pre Element Level Meter "));
    EXPECT_EQ(f.imager.GetPostElementMeter().GetName(), String("Stereo Imager Post Element Level Meter "));
    EXPECT_EQ(f.imager.GetNumChildren(), 2u);
}

TEST(PelluxImager, ActivityFollowsEveryBypassAndSoloMute)
{
    struct Case {
        const char* name;
        bool active;
    };
    const Case cases[] = {
        {"Bypass", false},    {"Global Bypass", false}, {"Preset Changing Bypass", false},
        {"Solo Mute", false}, {"Solo", true},           {"Auto Gain Enable", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_TRUE(f.imager.IsActive(0));
        f.imager.SetParamValue(kDSPSide, c.name, ElementParamValue(true));
        EXPECT_EQ(f.imager.IsActive(0), c.active);
        // The editor's side has not been told.
        EXPECT_TRUE(f.imager.IsActive(1));
        f.imager.SetParamValue(kDSPSide, c.name, ElementParamValue(false));
        EXPECT_TRUE(f.imager.IsActive(0));
    }
}

TEST(PelluxImager, EditorSideActivityReadsTheEditorValues)
{
    Fixture f;
    f.host.busy = true;  // keeps the posted value away from the processing side
    f.imager.SetParamValue(kUISide, "Solo Mute", ElementParamValue(true));
    EXPECT_FALSE(f.imager.IsActive(1));
    EXPECT_TRUE(f.imager.IsActive(0));
    f.host.busy = false;
}

TEST(PelluxImager, ProcessingPassesTheBlockBitExactWithoutAllocating)
{
    Fixture f;
    std::vector<float> left(1000), right(1000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(0.003f * static_cast<float>(i)) * 0.9f;
        right[i] = std::cos(0.017f * static_cast<float>(i)) * -0.3f;
    }
    const std::vector<float> leftIn = left, rightIn = right;
    float* channels[] = {left.data(), right.data()};
    TestSupport::AllocationCounter counter;
    f.imager.Process(1000, channels);
    f.imager.Process(1, channels);
    f.imager.Reset();
    f.imager.Process(0, channels);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(left, leftIn);
    EXPECT_EQ(right, rightIn);
}

TEST(PelluxImager, CrossoverChangesTakeEffectAndTellTheHostAboutLatency)
{
    Fixture f;
    EXPECT_EQ(f.imager.GetCrossoverTypeInForce(), 2u);
    EXPECT_EQ(f.imager.GetCrossoverBufferSizeInForce(), 3u);
    const int notes = f.host.latencyNotes;
    f.imager.SetParamValue(kDSPSide, "Crossover Type", ElementParamValue(1u));
    EXPECT_EQ(f.imager.GetCrossoverTypeInForce(), 1u);
    EXPECT_EQ(f.host.latencyNotes, notes + 1);
    f.imager.SetParamValue(kDSPSide, "Crossover Buffer Size", ElementParamValue(6u));
    EXPECT_EQ(f.imager.GetCrossoverBufferSizeInForce(), 6u);
    EXPECT_EQ(f.host.latencyNotes, notes + 2);
}

TEST(PelluxImager, ActiveBandsGiveTheCutoffCount)
{
    struct Case {
        unsigned bands;
        std::vector<unsigned> switchedOn;
        std::vector<unsigned> switchedOff;
        unsigned expected;
    };
    const Case cases[] = {
        {1, {}, {}, 0}, {1, {}, {0}, 0}, {4, {}, {}, 0}, {4, {1, 2, 3}, {}, 3}, {4, {2}, {0}, 0}, {4, {1}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bands * 100 + c.expected);
        Fixture f(c.bands);
        const int refreshes = f.host.refreshes;
        for (unsigned b : c.switchedOn)
            f.imager.SetParamValue(kDSPSide, String("Band %1 Active").Arg(b), ElementParamValue(true));
        for (unsigned b : c.switchedOff)
            f.imager.SetParamValue(kDSPSide, String("Band %1 Active").Arg(b), ElementParamValue(false));
        EXPECT_EQ(f.imager.GetActiveCutoffCount(), c.expected);
        EXPECT_EQ(f.host.refreshes - refreshes, static_cast<int>(c.switchedOn.size() + c.switchedOff.size()));
    }
}

TEST(PelluxImager, BypassSwitchesTheMetersUnlessAutoGainKeepsThemRunning)
{
    Fixture f;
    auto metersBypassed = [&f] {
        const bool pre = f.imager.GetPreElementMeter().IsBypassed();
        EXPECT_EQ(f.imager.GetPostElementMeter().IsBypassed(), pre);
        return pre;
    };
    EXPECT_FALSE(metersBypassed());
    f.imager.SetParamValue(kDSPSide, "Bypass", ElementParamValue(true));
    EXPECT_TRUE(metersBypassed());
    f.imager.SetParamValue(kDSPSide, "Auto Gain Enable", ElementParamValue(true));
    EXPECT_FALSE(metersBypassed());
    f.imager.SetParamValue(kDSPSide, "Auto Gain Enable", ElementParamValue(false));
    EXPECT_TRUE(metersBypassed());
    f.imager.SetParamValue(kDSPSide, "Bypass", ElementParamValue(false));
    EXPECT_FALSE(metersBypassed());
}

TEST(PelluxImager, ProcessingFlagIsStored)
{
    Fixture f;
    EXPECT_FALSE(f.imager.GetProcessingFlag());
    f.imager.SetProcessingFlag(true);
    EXPECT_TRUE(f.imager.GetProcessingFlag());
    f.imager.SetProcessingFlag(false);
    EXPECT_FALSE(f.imager.GetProcessingFlag());
}

}  // namespace
