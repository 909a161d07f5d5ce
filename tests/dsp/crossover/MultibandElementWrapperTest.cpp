#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "dsp/crossover/MultibandElementWrapper.h"
#include "tests/dsp/crossover/ProbeBandElement.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::MultibandElementWrapper;

constexpr float kRate = 48000.0f;
constexpr DSP::ChannelConfig kStereo = 1;

using DSPTest::ParamNames;
using DSPTest::ProbeElement;

struct Fixture {
    Fixture(unsigned bands, unsigned mode, unsigned latency = 0, unsigned subBands = 1)
    {
        host.SetInitializing(true);
        MultibandElementWrapper::Config config;
        config.bandCount = bands;
        config.bandMode = mode;
        wrapper = std::make_unique<MultibandElementWrapper>(
            &host, "Chain", kRate, kStereo,
            [this, latency, subBands](DSP::ElementHost* h, const String& name, float, DSP::ChannelConfig) {
                ++made;
                return std::make_shared<ProbeElement>(h, name, latency, subBands);
            },
            config);
        host.SetInitializing(false);
    }
    unsigned Index(const String& name) const { return wrapper->GetParamIndex(name); }
    void SetBool(const String& name, bool value) { wrapper->SetBoolParamValue(0, Index(name), value); }
    // Band b of a stereo ramp 1, 2, 3, ... through the chain; the left channel comes back.
    std::vector<float> Run(unsigned band, unsigned frames, float start = 1.0f)
    {
        std::vector<float> left(frames), right(frames);
        for (unsigned i = 0; i < frames; ++i)
            left[i] = right[i] = start + static_cast<float>(i);
        float* channels[] = {left.data(), right.data()};
        wrapper->ProcessBand(band, frames, channels);
        EXPECT_EQ(left, right);
        return left;
    }
    static std::vector<float> Ramp(unsigned frames, unsigned delay = 0)
    {
        std::vector<float> y(frames, 0.0f);
        for (unsigned i = delay; i < frames; ++i)
            y[i] = 1.0f + static_cast<float>(i - delay);
        return y;
    }

    DSPTest::TestHost host;
    int made = 0;
    std::unique_ptr<MultibandElementWrapper> wrapper;
};

TEST(MultibandElementWrapperTest, PerBandElementsAndParametersAreNamedAfterTheirBands)
{
    Fixture f(2, 0);
    EXPECT_EQ(f.made, 2);
    EXPECT_FALSE(f.wrapper->IsShared());
    EXPECT_EQ(f.wrapper->GetNumBandsParamName(), String("Num Bands"));
    ASSERT_EQ(f.wrapper->GetSubElements().size(), 2u);
    EXPECT_EQ(f.wrapper->GetSubElements()[0]->GetName(), String("Chain Band 0"));
    EXPECT_EQ(f.wrapper->GetSubElements()[1]->GetName(), String("Chain Band 1"));
    EXPECT_EQ(f.wrapper->GetNumChildren(), 2u);
    const std::vector<String> expected{"Global Bypass", "Num Bands",     "Band 0 Gain",   "Band 0 Flip", "Band 1 Gain",
                                       "Band 1 Flip",   "Band 0 Bypass", "Band 1 Bypass", "Band 0 Solo", "Band 1 Solo"};
    EXPECT_EQ(ParamNames(*f.wrapper), expected);
    EXPECT_EQ(DSP::GetElementEnumParamDefault(*f.wrapper, "Num Bands"), 2u);
    EXPECT_EQ(DSP::GetElementEnumParamRange(*f.wrapper, "Num Bands").maximum, 2u);

    // A forwarded parameter reaches its band's element only.
    f.wrapper->SetFloatParamValue(0, f.Index("Band 1 Gain"), 2.0f);
    auto* band1 = static_cast<ProbeElement*>(f.wrapper->GetSubElements()[1].get());
    auto* band0 = static_cast<ProbeElement*>(f.wrapper->GetSubElements()[0].get());
    EXPECT_EQ(band1->gain_, 2.0f);
    EXPECT_EQ(band0->gain_, 1.0f);
    EXPECT_EQ(f.Run(1, 4), (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(f.Run(0, 4), Fixture::Ramp(4));
}

TEST(MultibandElementWrapperTest, BandActiveModeHasNoNumBands)
{
    Fixture f(3, 1);
    EXPECT_EQ(f.Index("Num Bands"), DSP::ElementDispatcher::kNoParamIndex);
    EXPECT_EQ(f.wrapper->GetNumBandsParamName(), String("Num Bands"));
    EXPECT_TRUE(f.wrapper->IsBandActive(2));
}

TEST(MultibandElementWrapperTest, SharedElementIsMadeOnceAndKeepsItsNames)
{
    Fixture f(3, 0, 0, 3);
    EXPECT_EQ(f.made, 1);
    EXPECT_TRUE(f.wrapper->IsShared());
    const std::vector<String> expected{"Global Bypass", "Num Bands",     "Gain",        "Flip",        "Band 0 Bypass",
                                       "Band 1 Bypass", "Band 2 Bypass", "Band 0 Solo", "Band 1 Solo", "Band 2 Solo"};
    EXPECT_EQ(ParamNames(*f.wrapper), expected);
    // Every band reaches the shared element with its own number.
    EXPECT_EQ(f.Run(2, 2), (std::vector<float>{3, 4}));
}

TEST(MultibandElementWrapperTest, EmptyFactoryThrows)
{
    DSPTest::TestHost host;
    EXPECT_THROW(MultibandElementWrapper(&host, "Chain", kRate, kStereo, {}, {}), std::bad_function_call);
}

TEST(MultibandElementWrapperTest, SoloMutesTheBandsNotSoloedWhileTheSoloedBandCanBeHeard)
{
    struct Case {
        const char* what;
        unsigned mode;
        unsigned numBands;  // mode 0
        bool soloedActive;  // mode 1
        unsigned soloed;
        std::vector<bool> muted;
    };
    const std::vector<Case> cases{
        {"band 1 of 3 soloed", 0, 3, true, 1, {true, false, true}},
        {"solo beyond Num Bands", 0, 2, true, 2, {false, false, false}},
        {"active band soloed", 1, 3, true, 1, {true, false, true}},
        {"inactive band soloed", 1, 3, false, 1, {false, false, false}},
        {"other band mode", 2, 3, true, 1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(3, c.mode);
        if (c.mode == 0)
            f.wrapper->SetEnumParamValue(0, f.Index("Num Bands"), c.numBands);
        if (c.mode == 1)
            f.wrapper->SetBandActive(c.soloed, c.soloedActive);
        f.SetBool(String("Band %1 Solo").Arg(c.soloed), true);
        for (unsigned b = 0; b < 3; ++b)
            EXPECT_EQ(f.Run(b, 4), c.muted[b] ? std::vector<float>(4, 0.0f) : Fixture::Ramp(4)) << b;
    }
}

TEST(MultibandElementWrapperTest, BypassedBandIsDelayedByTheChainLatency)
{
    Fixture f(2, 0, 5);
    EXPECT_EQ(f.wrapper->GetLatency(0), 5u);
    EXPECT_EQ(f.wrapper->GetMaxLatency(), 15u);
    EXPECT_EQ(f.wrapper->GetBandDelayLength(1, 0), 5u);
    f.SetBool("Band 1 Bypass", true);
    // Processed and bypassed bands come out equally late.
    EXPECT_EQ(f.Run(0, 12), Fixture::Ramp(12, 5));
    EXPECT_EQ(f.Run(1, 12), Fixture::Ramp(12, 5));
}

TEST(MultibandElementWrapperTest, BypassWithoutLatencyPassesUnchanged)
{
    Fixture f(2, 0, 0);
    f.wrapper->SetFloatParamValue(0, f.Index("Band 0 Gain"), 3.0f);
    f.SetBool("Band 0 Bypass", true);
    EXPECT_EQ(f.Run(0, 6), Fixture::Ramp(6));
    EXPECT_EQ(f.wrapper->GetBandDelayLength(0, 0), 0u);
}

TEST(MultibandElementWrapperTest, SwitchingBypassOnStartsTheDelayFromSilence)
{
    Fixture f(1, 0, 3);
    f.SetBool("Band 0 Bypass", true);
    f.Run(0, 8, 100.0f);
    f.SetBool("Band 0 Bypass", false);
    f.SetBool("Band 0 Bypass", true);
    EXPECT_EQ(f.Run(0, 6), Fixture::Ramp(6, 3));
}

TEST(MultibandElementWrapperTest, BandBeyondTheElementsIsLeftAlone)
{
    Fixture f(2, 0);
    EXPECT_EQ(f.Run(2, 3, 7.0f), (std::vector<float>{7, 8, 9}));
}

TEST(MultibandElementWrapperTest, ProcessingDoesNotAllocate)
{
    Fixture f(3, 0, 4);
    f.SetBool("Band 2 Bypass", true);
    std::vector<float> left(256, 0.5f), right(256, 0.5f);
    float* channels[] = {left.data(), right.data()};
    for (unsigned b = 0; b < 3; ++b)
        f.wrapper->ProcessBand(b, 256, channels);
    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 4; ++k) {
        for (unsigned b = 0; b < 3; ++b)
            f.wrapper->ProcessBand(b, 256, channels);
    }
    f.SetBool("Band 1 Solo", true);
    f.SetBool("Band 0 Bypass", true);
    for (unsigned b = 0; b < 3; ++b)
        f.wrapper->ProcessBand(b, 256, channels);
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
