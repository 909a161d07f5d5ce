#include <gtest/gtest.h>

#include "dsp/meter/PhaseMeter.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::Phase::Phase;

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
        EXPECT_NEAR(phase.GetCorrelationCoefficient(), c.alpha, 1e-8f);
        EXPECT_FALSE(phase.HasSmoothStream());
    }
}

TEST(PhaseMeter, SwitchesFollowTheProcessingSide)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, 1, "Phase", true);
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Correlation Meter"), false);
    EXPECT_FALSE(phase.IsCorrelationEnabled());
    EXPECT_TRUE(phase.IsBalanceEnabled());
}

TEST(PhaseMeter, PassesAudioThroughWithoutAllocating)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, 1, "Phase", true);
    MeterTest::ExpectTransparentWithoutAllocation(phase, host.GetMaxBlockSize());
    EXPECT_EQ(phase.GetBalance(), 0.0f);
}

}  // namespace
