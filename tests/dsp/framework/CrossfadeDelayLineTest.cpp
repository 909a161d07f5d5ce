/*
 * Feeds number ramps through a delay line and checks which input each output came from, so that a
 * wrong delay or fade weight shows up as a wrong number. A delay set on a fresh or reset line
 * applies at once, while one set on a running line waits for the next sample and then fades in
 * over 127 samples. The per-sample results are checked against plain arithmetic first. The block
 * calls are then compared with a second line that is pushed sample by sample and given the same
 * delay requests at the same positions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/framework/CrossfadeDelayLine.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Line = DSP::CrossfadeDelayLine<float>;

// 1, 2, 3, ...: every output names the input it came from.
std::vector<float> Ramp(size_t count, float first = 1.0f)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = first + static_cast<float>(i);
    return samples;
}

// The line keeps its state between calls, so a second call continues where the first one stopped.
std::vector<float> PushAll(Line& line, const std::vector<float>& input)
{
    std::vector<float> output;
    for (float x : input)
        output.push_back(line.Process(x));
    return output;
}

// The input delayed by `delay`, silence before it.
float Delayed(const std::vector<float>& input, size_t i, uint32_t delay)
{
    // The comparison comes first because the indices are unsigned: i - delay would wrap round to a
    // huge index during the silent start.
    return i >= delay ? input[i - delay] : 0.0f;
}

TEST(CrossfadeDelayLineTest, ADelaySetBeforeTheFirstSampleTakesEffectAtOnce)
{
    struct Case {
        uint32_t length;
        uint32_t delay;
    };
    // 8 with 7 is the longest delay that ring takes, and 1 with 0 is a ring of a single sample.
    const Case cases[] = {{512, 240}, {8, 7}, {8, 0}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        Line line(c.length);
        line.SetDelay(c.delay);
        EXPECT_FALSE(line.IsPending());
        EXPECT_EQ(line.GetDelay(), c.delay);
        // The 20 extra samples make real input come out after the silence: with a delay of 240,
        // outputs 0 to 239 are zero and output 240 is 1.
        const std::vector<float> input = Ramp(c.delay + 20);
        const std::vector<float> output = PushAll(line, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(output[i], Delayed(input, i, c.delay)) << i;
    }
}

TEST(CrossfadeDelayLineTest, AChangeOnARunningLineCrossfadesOver127Samples)
{
    Line line(512);
    const std::vector<float> input = Ramp(1000);
    std::vector<float> output;
    // 300 samples are more than the new delay of 240, so the fade mixes two real signals and
    // input[i - 240] stays in range.
    for (size_t i = 0; i < 300; ++i)
        output.push_back(line.Process(input[i]));
    line.SetDelay(240);
    EXPECT_TRUE(line.IsPending());
    EXPECT_EQ(line.GetDelay(), 0u) << "the old delay plays until the next sample";
    for (size_t i = 300; i < input.size(); ++i)
        output.push_back(line.Process(input[i]));

    for (size_t i = 0; i < 300; ++i)
        ASSERT_EQ(output[i], input[i]);
    // The weight of the new delay rises from 1/128 to 127/128 and never reaches 0 or 1 inside the
    // fade. At k = 0 the output is 61/128 + 301 * 127/128 = 299.125.
    for (size_t k = 0; k < 127; ++k) {
        const size_t i = 300 + k;
        const float weight = static_cast<float>(k + 1) / 128.0f;
        ASSERT_FLOAT_EQ(output[i], weight * input[i - 240] + (1.0f - weight) * input[i]) << k;
    }
    for (size_t i = 300 + 127; i < input.size(); ++i)
        ASSERT_EQ(output[i], input[i - 240]) << i;
    EXPECT_FALSE(line.IsFading());
    EXPECT_EQ(line.GetDelay(), 240u);
}

TEST(CrossfadeDelayLineTest, ARequestDuringACrossfadeStartsWhenItEnds)
{
    Line line(64);
    const std::vector<float> input = Ramp(600);
    // One index runs through all the loops, so it is also the count of samples pushed. The first
    // fade covers samples 10 to 136.
    size_t i = 0;
    for (; i < 10; ++i)
        line.Process(input[i]);
    line.SetDelay(10);
    for (; i < 60; ++i)
        line.Process(input[i]);
    ASSERT_TRUE(line.IsFading());
    line.SetDelay(30);
    line.SetDelay(20);  // replaces the waiting 30
    for (; i < 10 + 127; ++i)
        line.Process(input[i]);
    EXPECT_FALSE(line.IsFading());
    EXPECT_TRUE(line.IsPending());
    // The next sample starts the second fade, from 10 towards 20.
    const float first = line.Process(input[i]);
    // Here i is 137, so the result is 118/128 + 128 * 127/128 = 127.921875.
    EXPECT_FLOAT_EQ(first, input[i - 20] / 128.0f + input[i - 10] * 127.0f / 128.0f);
    ++i;
    for (; i < 10 + 127 + 127; ++i)
        line.Process(input[i]);
    EXPECT_EQ(line.Process(input[i]), input[i - 20]);
}

TEST(CrossfadeDelayLineTest, DelaysBeyondTheRingOrUnchangedAreIgnored)
{
    Line line(16);
    line.SetDelay(16);
    EXPECT_EQ(line.GetDelay(), 0u) << "16 does not fit a ring of 16";
    line.SetDelay(15);
    EXPECT_EQ(line.GetDelay(), 15u);
    // One sample makes the line a running one. Without it a new delay would apply at once, and
    // IsPending would be false whether or not the request was ignored.
    line.Process(1.0f);
    line.SetDelay(15);
    EXPECT_FALSE(line.IsPending()) << "the same delay again starts nothing";
    line.SetDelay(100);
    EXPECT_FALSE(line.IsPending());
    EXPECT_EQ(line.GetDelay(), 15u);
}

TEST(CrossfadeDelayLineTest, ResetSilencesTheHistoryKeepsTheDelayAndLetsTheNextChangeJump)
{
    struct Case {
        const char* name;
        bool changeWaiting;  // a change was still waiting when the reset came
        uint32_t keptDelay;
    };
    // A change still waiting at the reset is adopted, not dropped, so 9 replaces 6.
    const Case cases[] = {{"settled", false, 6}, {"change waiting", true, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line(32);
        line.SetDelay(6);
        // These values start at 100, so any history that survived would stand out against the
        // zeros and the ramp from 1 expected below.
        PushAll(line, Ramp(50, 100.0f));
        if (c.changeWaiting)
            line.SetDelay(9);
        line.Clear();
        EXPECT_EQ(line.GetDelay(), c.keptDelay);
        EXPECT_FALSE(line.IsPending());

        const std::vector<float> input = Ramp(20);
        const std::vector<float> output = PushAll(line, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(output[i], Delayed(input, i, c.keptDelay)) << i;

        // The 20 samples above set the line running again, so this reset is what lets the delay of
        // 3 apply without a fade.
        line.Reset();
        line.SetDelay(3);
        EXPECT_FALSE(line.IsPending()) << "no fade right after a reset";
        EXPECT_EQ(line.GetDelay(), 3u);
    }
}

// The block forms as an element uses them: with a crossfade while one waits or runs, otherwise
// short or long by the block's length.
void ProcessAsElement(Line& line, const float* source, float* destination, uint32_t frames)
{
    // The fade check must come first, since the other two forms are for a settled delay. The
    // crossfade form works in place, hence the copy. A block exactly as long as the ring takes the
    // long form.
    if (line.NeedsCrossfade()) {
        std::copy_n(source, frames, destination);
        line.ProcessBlockWithCrossfade(frames, destination);
    } else if (frames < line.GetLength()) {
        line.ProcessShortBlock(source, destination, frames);
    } else {
        line.ProcessLongBlock(source, destination, frames);
    }
}

TEST(CrossfadeDelayLineTest, BlockFormsGiveWhatPushingSampleBySampleGives)
{
    struct Case {
        uint32_t length;
        uint32_t maxBlock;
    };
    // Blocks of up to 3 on a ring of 5, or 40 on 64, never reach the long form; a ring of 1 never
    // takes the short one. The remaining cases mix both.
    const Case cases[] = {{1, 8}, {5, 3}, {5, 17}, {64, 40}, {64, 300}, {300, 600}};
    // The fixed seed repeats the same delays and block sizes on each run, so a failure can be
    // reproduced.
    std::mt19937 random(1234);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", blocks up to " << c.maxBlock);
        Line blocks(c.length);
        Line reference(c.length);
        const std::vector<float> input = Ramp(20000);
        std::vector<float> output(input.size());
        size_t at = 0;
        while (at < input.size()) {
            // Now and then a new delay, sometimes while a fade still runs.
            if (random() % 3 == 0) {
                // Draws 0 to length + 1, so the top two values do not fit the ring and both lines
                // must ignore them.
                const auto delay = static_cast<uint32_t>(random() % (c.length + 2));
                blocks.SetDelay(delay);
                reference.SetDelay(delay);
            }
            // Sizes run from 1 to maxBlock, cut to what is left, so the last block ends exactly at
            // the end of the input.
            const auto frames = static_cast<uint32_t>(std::min<size_t>(1 + random() % c.maxBlock, input.size() - at));
            ProcessAsElement(blocks, input.data() + at, output.data() + at, frames);
            for (uint32_t i = 0; i < frames; ++i)
                ASSERT_EQ(output[at + i], reference.Process(input[at + i])) << "sample " << at + i;
            // Comparing the state after each block also catches a fade that ends in the wrong
            // block.
            ASSERT_EQ(blocks.GetDelay(), reference.GetDelay());
            ASSERT_EQ(blocks.IsFading(), reference.IsFading());
            at += frames;
        }
    }
}

TEST(CrossfadeDelayLineTest, AfterAnyBlockAChangeFadesInsteadOfJumping)
{
    // A long block must not leave the line looking untouched, or the next change would click.
    for (uint32_t frames : {1u, 3u, 4u, 8u, 9u, 12u}) {
        SCOPED_TRACE(frames);
        // With a ring of 4, blocks of 1 and 3 take the short form and the rest the long one; 4, 8
        // and 12 fill the ring a whole number of times, 9 does not.
        Line line(4);
        const std::vector<float> input = Ramp(frames);
        std::vector<float> output(frames);
        ProcessAsElement(line, input.data(), output.data(), frames);
        line.SetDelay(2);
        EXPECT_TRUE(line.IsPending());
    }
}

TEST(CrossfadeDelayLineTest, ProcessingAllocatesNothing)
{
    Line line(1024);
    std::vector<float> input = Ramp(4096);
    std::vector<float> output(4096);
    // Starts after the line and both buffers exist, so their own allocations are not counted.
    TestSupport::AllocationCounter counter;
    line.SetDelay(100);
    line.ProcessLongBlock(input.data(), output.data(), 4096);
    line.SetDelay(700);
    // 512 samples outlast the 127 of the fade to 700, so the delay has settled again before the
    // short form runs.
    line.ProcessBlockWithCrossfade(512, output.data());
    line.ProcessShortBlock(input.data(), output.data(), 200);
    line.Reset();
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
