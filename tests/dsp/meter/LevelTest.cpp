#include <gtest/gtest.h>

#include <vector>

#include "dsp/meter/Level.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamRowCheck.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::Level::Level;
using DSP::Meter::Level::LevelConfig;

LevelConfig MachineWideConfig()
{
    LevelConfig config;
    config.streamCount = 2;
    config.parameterKind = true;
    config.countClips = true;
    config.enableLUFS = true;
    return config;
}

TEST(LevelMeterElement, RegistersThirtyParametersWithTheConfiguredKind)
{
    DSPTest::TestHost host;
    Level meter(&host, 48000.0f, 2, "Level Meter Input", MachineWideConfig());
    EXPECT_EQ(meter.GetNumParams(), 30u);
    // Rows with a fixed kind keep it; the rest take the configuration's (machine-wide here).
    const DSPTest::ParamRow rows[] = {
        {0, "Enable", 'b', 0, 1, 1, 1},
        {2, "Detect Intersample Peaks", 'b', 0, 1, 0, 1},
        {3, "Enable cubic interpolation for intersample peak detection", 'b', 0, 1, 1, 0},
        {6, "Enable LUFS", 'b', 0, 1, 1, 1},
        {9, "Loudness Overflow", 'b', 0, 1, 0, 0},
        {10, "Allow disabling intersample peak detection in LUFS", 'b', 0, 1, 0, 1},
        {11, "Bypass", 'b', 0, 1, 0, 1},
        {13, "Enable Loudness Automation Output", 'b', 0, 1, 0, 1},
        {14, "Peak/RMS Scale Type", 'e', 0, 4, 1, 1, nullptr, "dB (linear)", "EBU +18"},
        {15, "K-System Scale Type", 'e', 0, 2, 1, 1, nullptr, "K-20", "K-12"},
        {18, "RMS Time", 'e', 0, 6, 2, 1, nullptr, "10 (PPM)", "5000"},
        {20, "Peak Hold Time", 'e', 0, 6, 3, 1, nullptr, "5", "Infinite"},
        {22, "Display Type", 'e', 0, 9, 2, 1, nullptr, "RMS", "Short Term + Max Peak"},
        {25, "True peak detection mode", 'e', 0, 2, 2, 1, nullptr, "Minimal BS.1770-3", "Safest"},
        {26, "Integrated Loudness Value", 'f', -180, 0, 0, 0},
        {27, "Peak Target", 'f', -20, 0, 0, 1},
        {28, "Loudness Target", 'f', -46, 0, -23, 1},
        {29, "Loudness Tolerance", 'f', 0, 10, 0, 0},
    };
    DSPTest::ExpectParamRows(meter, rows);
}

TEST(LevelMeterElement, ConfigurationDecidesDefaultsAndOfferedDisplayTypes)
{
    DSPTest::TestHost host;
    LevelConfig config;
    config.noLoudness = true;
    config.loudnessTarget = -16.0f;
    config.detectIntersamplePeaks = true;
    config.truePeakMode = 1;
    config.enableLUFS = true;
    Level meter(&host, 44100.0f, 2, "Meter", config);
    const DSPTest::ParamRow rows[] = {
        {2, "Detect Intersample Peaks", 'b', 0, 1, 1, 0},
        {22, "Display Type", 'e', 0, 4, 2, 0, nullptr, "RMS", "Single Peak"},
        {25, "True peak detection mode", 'e', 0, 2, 1, 0},
        {28, "Loudness Target", 'f', -46, 0, -16, 0},
    };
    DSPTest::ExpectParamRows(meter, rows);
}

TEST(LevelMeterElement, NeverChangesTheAudioAndAllocatesNothing)
{
    DSPTest::TestHost host;
    Level meter(&host, 48000.0f, 2, "Meter", MachineWideConfig());
    std::vector<float> left(300, 0.25f), right(300, -0.75f);
    float* channels[] = {left.data(), right.data()};
    TestSupport::AllocationCounter counter;
    meter.Process(300, channels);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(left, std::vector<float>(300, 0.25f));
    EXPECT_EQ(right, std::vector<float>(300, -0.75f));
}

}  // namespace
