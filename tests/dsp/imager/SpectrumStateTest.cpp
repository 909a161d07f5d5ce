/*
 * Builds the element for one channel, then checks its name, its four parameters and that audio of
 * the host's largest block size passes unchanged without allocation.
 */
#include <gtest/gtest.h>

#include "dsp/imager/SpectrumState.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

TEST(SpectrumState, HoldsFourSavedDisplaySettings)
{
    DSPTest::TestHost host;
    DSP::Meter::SpectrumState::SpectrumState element(&host, 48000.0f, 1);
    EXPECT_EQ(element.GetName(), String("SpectrumState"));
    // Musical Units is the one row with 0 where the others have 1.
    MeterTest::ExpectParams(element, {
                                         {0, "Musical Units", 1, 0, 1, 0, 0},
                                         {1, "Readout", 1, 0, 1, 1, 0},
                                         {2, "Enable EQ Spectrum", 1, 0, 1, 1, 0},
                                         {3, "Enable Mini Spectrum", 1, 0, 1, 1, 0},
                                     });
    MeterTest::ExpectTransparentWithoutAllocation(element, host.GetMaxBlockSize());
}

}  // namespace
