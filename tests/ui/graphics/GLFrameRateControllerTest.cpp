/*
 * Checks the frame pacing arithmetic with plain numbers, without a window or OpenGL. The
 * controller turns the queue length passed on each update into a smoothed fill and an output rate,
 * while the clock turns tick times into a count of due frames and a carried remainder. Both keep
 * state between calls, so each test builds its own and the order of calls matters.
 */
#include <gtest/gtest.h>

#include "ui/graphics/gl/FrameRateController.h"

namespace {

TEST(GLFrameRateControllerTest, SmootherCoefficientOfTheTimeConstant)
{
    Lumavane::RunningExp<float> smoother;
    smoother.Init(240.0f, 1.0f, 3.0f);
    // 1 - exp(-1/240) = 0.0041580; the plain quotient 1/240 = 0.0041667 would miss the tolerance.
    EXPECT_NEAR(smoother.GetCoefficient(), 0.0041580f, 1e-7f);
    smoother.Init(0.0f, 1.0f, 3.0f);
    // With a zero time constant the coefficient is 1, so there is no division by zero to leak out.
    EXPECT_FLOAT_EQ(smoother.GetCoefficient(), 1.0f);
}

// The settled rate at 60 Hz for a queue that stays at one length.
struct SettledCase {
    uint32_t queued;
    float rate;
};

class GLFrameRateSettledTest : public ::testing::TestWithParam<SettledCase> {};

TEST_P(GLFrameRateSettledTest, SettlesAtTheRateOfTheFill)
{
    Lumavane::FrameRateController controller;
    controller.Init(60.0f);
    float rate = 0.0f;
    // The fill is smoothed, so only the rate after many equal updates is compared.
    for (int i = 0; i < 6000; ++i)
        rate = controller.Update(GetParam().queued);
    EXPECT_NEAR(rate, GetParam().rate, 0.01f);
}

// The ends are 1.2 and 0.8 times 60; 5 and 9 queued frames both give 48, which shows the lower
// limit.
INSTANTIATE_TEST_SUITE_P(Fills, GLFrameRateSettledTest,
                         ::testing::Values(SettledCase{0, 72.0f}, SettledCase{2, 60.0f}, SettledCase{5, 48.0f},
                                           SettledCase{9, 48.0f}));

TEST(GLFrameRateControllerTest, TheFirst61FramesKeepTheBaseRate)
{
    Lumavane::FrameRateController controller;
    controller.Init(60.0f);
    // The smoother starts at the target fill, 3 frames at 60 Hz, and only counts at first.
    for (int i = 0; i < 61; ++i) {
        ASSERT_EQ(controller.Update(0), 60.0f) << "frame " << i;
        ASSERT_EQ(controller.GetSmoothedFill(), 3.0f) << "frame " << i;
    }
    controller.Update(0);
    EXPECT_LT(controller.GetSmoothedFill(), 3.0f);
    controller.Reset();
    EXPECT_EQ(controller.GetOutputRate(), 60.0f);
    EXPECT_EQ(controller.GetSmoothedFill(), 3.0f);
    // Reset also restarts the counting phase, otherwise this empty queue would already pull the
    // fill below 3.
    controller.Update(0);
    EXPECT_EQ(controller.GetSmoothedFill(), 3.0f);
}

struct LateTickCase {
    double lateSeconds;
    uint32_t frames;
    double carryLow, carryHigh;
};

class GLFrameClockTest : public ::testing::TestWithParam<LateTickCase> {};

// At 60 frames per second with a target depth of 12: a late tick makes what is due, at most 12,
// and keeps less than a period.
TEST_P(GLFrameClockTest, LateTickMakesAtMostTheTargetDepth)
{
    Lumavane::FrameClock clock;
    // The first call only records the time, so nothing is due however large it is.
    EXPECT_EQ(clock.Advance(5.0, 60.0f, 12), 0u);
    EXPECT_EQ(clock.Advance(5.0 + GetParam().lateSeconds, 60.0f, 12), GetParam().frames);
    EXPECT_GE(clock.GetCarry(), GetParam().carryLow);
    EXPECT_LT(clock.GetCarry(), GetParam().carryHigh);
}

// 0.110 s holds 6.6 periods: 6 frames, and 0.110 - 6/60 = 0.010 s carried. 1 s would owe 60 frames
// but gives 12, and the excess is dropped.
INSTANTIATE_TEST_SUITE_P(Ticks, GLFrameClockTest,
                         ::testing::Values(LateTickCase{0.110, 6, 0.0099, 0.0101}, LateTickCase{1.0, 12, 0.0, 1.0 / 60},
                                           LateTickCase{60.0, 12, 0.0, 1.0 / 60},
                                           LateTickCase{0.010, 0, 0.0099, 0.0101}));

TEST(GLFrameRateControllerTest, ClearedClockOnlyStartsAgain)
{
    Lumavane::FrameClock clock;
    clock.Advance(1.0, 60.0f, 12);
    clock.Advance(1.5, 60.0f, 12);
    clock.Clear();
    // Without the clear, the 7.5 s since the last tick would yield 12 frames.
    EXPECT_EQ(clock.Advance(9.0, 60.0f, 12), 0u);
    EXPECT_EQ(clock.GetCarry(), 0.0);
}

}  // namespace
