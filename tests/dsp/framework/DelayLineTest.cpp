/*
 * Checks a delay line whose maximum is fixed at construction from a sample rate and a time, and
 * the ring buffer that does the delaying. Blocks are processed in place, and the ring carries
 * samples from one block to the next, so the tests use consecutive blocks with rising values to
 * show where a sample comes out. Setting a new delay starts from silence, and changing the delay,
 * clearing and processing must not allocate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/framework/DelayLine.h"
#include "tests/support/AllocationCounter.h"

namespace {

using DSP::DelayLine;

TEST(DelayLineTest, MaximumIsTheCeilingOfTheMillisecondsInSamples)
{
    struct Case {
        float rate;
        float ms;
        unsigned samples;
    };
    // A fraction rounds up: 10.01 ms at 44100 Hz is 441.441 samples and gives 442. A negative time
    // or a rate of zero gives no delay.
    const Case cases[] = {
        {44100.0f, 10.0f, 441}, {44100.0f, 10.01f, 442}, {48000.0f, 0.0f, 0}, {48000.0f, -5.0f, 0},
        {0.0f, 10.0f, 0},       {96000.0f, 1.0f, 97},  // 1 / 1000 * 96000 is a little above 96 in single precision
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.ms << " ms");
        DelayLine line(c.rate, c.ms);
        EXPECT_EQ(line.GetMaxSamples(), c.samples);
        EXPECT_EQ(line.GetDelaySamples(), 0u);
        EXPECT_FALSE(line.GetRing().active);
    }
}

TEST(DelayLineTest, RingDelaysByItsSizeAcrossBlocks)
{
    DelayLine::Ring ring;
    // The size of the ring is the delay: four zeros come out before the first input does.
    ring.Assign(4, 0.0f);
    ring.active = true;
    std::vector<float> first = {1, 2, 3};
    std::vector<float> second = {4, 5, 6};
    ring.Process(3, first.data());
    ring.Process(3, second.data());
    EXPECT_EQ(first, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(second, (std::vector<float>{0, 1, 2}));

    // A ring that was never assigned or activated leaves the block as it is.
    DelayLine::Ring empty;
    std::vector<float> untouched = {1, 2};
    empty.Process(2, untouched.data());
    EXPECT_EQ(untouched, (std::vector<float>{1, 2}));
}

// Allocations made by one step; the checks between steps build vectors of their own.
template <typename Step>
size_t AllocationsOf(Step step)
{
    TestSupport::AllocationCounter counter;
    step();
    return counter.Count();
}

TEST(DelayLineTest, SettingTheDelayClampsToTheMaximumClearsTheHistoryAndAllocatesNothing)
{
    DelayLine line(1000.0f, 5.0f);  // five samples at most
    ASSERT_EQ(line.GetMaxSamples(), 5u);

    std::vector<float> block = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(AllocationsOf([&] {
                  // At 1000 Hz a sample is a millisecond, so 9 is cut to 5. The block of 8 is
                  // longer than the ring, which has to wrap inside one call.
                  line.SetDelaySamples(9);
                  line.Process(8, block.data());
              }),
              0u);
    EXPECT_EQ(line.GetDelaySamples(), 5u);
    EXPECT_FLOAT_EQ(line.GetDelayMilliseconds(), 5.0f);
    EXPECT_EQ(block, (std::vector<float>{0, 0, 0, 0, 0, 1, 2, 3}));

    std::vector<float> next = {9, 10, 11};
    EXPECT_EQ(AllocationsOf([&] {
                  // The ring still holds 4 to 8 from the first block; the two leading zeros show
                  // that they are dropped with the change.
                  line.SetDelaySamples(2);
                  line.Process(3, next.data());
              }),
              0u);
    EXPECT_FLOAT_EQ(line.GetDelayMilliseconds(), 2.0f);
    EXPECT_EQ(next, (std::vector<float>{0, 0, 9}));

    std::vector<float> afterClear = {12, 13, 14};
    EXPECT_EQ(AllocationsOf([&] {
                  // Drops the waiting 10 and 11 but keeps the delay of 2, so 12 still comes out
                  // third.
                  line.Clear();
                  line.Process(3, afterClear.data());
              }),
              0u);
    EXPECT_EQ(afterClear, (std::vector<float>{0, 0, 12}));

    std::vector<float> passed = {1, 2};
    EXPECT_EQ(AllocationsOf([&] {
                  // A delay of zero switches the ring off, and the block passes unchanged.
                  line.SetDelaySamples(0);
                  line.Process(2, passed.data());
              }),
              0u);
    EXPECT_FALSE(line.GetRing().active);
    EXPECT_EQ(passed, (std::vector<float>{1, 2}));
}

}  // namespace
