#include <gtest/gtest.h>

#include <cmath>

#include "dsp/framework/RunningExp.h"

namespace {

TEST(RunningExps, ConfigureGivesEveryAverageTheSinglePrecisionCoefficient)
{
    struct Case {
        float timeConstant;
        float sampleRate;
        double expected;
    };
    const Case cases[] = {
        {0.2f, 44100.0f, static_cast<float>(1.0 - std::exp(-1.0 / 8820.0))},
        {0.2f, 48000.0f, static_cast<float>(1.0 - std::exp(-1.0 / 9600.0))},
        {0.0f, 48000.0f, 1.0},
        {-1.0f, 48000.0f, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeConstant);
        RunningExps<double> bank;
        bank.Configure(4, c.timeConstant, c.sampleRate, 0.25);
        ASSERT_EQ(bank.Size(), 4u);
        for (std::size_t i = 0; i < bank.Size(); ++i) {
            EXPECT_EQ(bank[i].coefficient, c.expected);
            EXPECT_EQ(bank[i].initial, 0.25);
            EXPECT_EQ(bank[i].current, 0.25);
            EXPECT_EQ(bank[i].timeConstant, static_cast<double>(c.timeConstant));
        }
    }
    // The value is a float widened, not the double result of the exponential.
    RunningExps<double> bank;
    bank.Configure(1, 0.2f, 44100.0f, 0.0);
    EXPECT_NE(bank[0].coefficient, 1.0 - std::exp(-1.0 / 8820.0));
}

TEST(RunningExps, UpdatesApproachTheInputAndResetRestoresTheInitialValue)
{
    RunningExps<double> bank;
    bank.Configure(2, 0.001f, 1000.0f, 0.0);  // one sample: a = 1 - 1/e
    const double a = bank[0].coefficient;
    bank[0].Update(1.0);
    EXPECT_DOUBLE_EQ(bank[0].current, a);
    bank[0].Update(1.0);
    EXPECT_DOUBLE_EQ(bank[0].current, a + a * (1.0 - a));
    EXPECT_EQ(bank[1].current, 0.0);  // the averages of a bank are independent

    bank.Reset();
    EXPECT_EQ(bank[0].current, 0.0);
    // Configuring again replaces the bank rather than adding to it.
    bank.Configure(3, 0.2f, 48000.0f, 1.0);
    EXPECT_EQ(bank.Size(), 3u);
    EXPECT_EQ(bank[2].current, 1.0);
}

}  // namespace
