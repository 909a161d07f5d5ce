#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dsp/framework/FixedBlockAdapter.h"
#include "tests/support/AllocationCounter.h"

namespace {

using DSP::BlockTiming;
using DSP::FixedBlockAdapter;
using DSP::StreamMarker;

constexpr StreamMarker kAbsent{};

// Drives one adapter the way an element does: one host block at a time, every block that the
// adapter hands out goes to `process`.
struct Driver {
    using Process = std::function<void(unsigned frames, float* const* inputs, float* const* sideOutputs)>;

    Driver(unsigned inputs, unsigned outputs, unsigned blockSize, unsigned largestHostBlock = 64)
        : adapter(inputs, outputs), inputPointers(inputs), sidePointers(outputs)
    {
        adapter.Configure(largestHostBlock, blockSize);
        adapter.SetBlockSize(blockSize);
        adapter.MarkDirty();
        adapter.Reset();
    }

    void Run(unsigned frames, float* const* inputs, float* const* outputs, bool modifies = true,
             StreamMarker a = kAbsent, StreamMarker b = kAbsent)
    {
        adapter.BeginBlock(frames, inputs, outputs, a, b);
        BlockTiming timing;
        while (const unsigned block = adapter.NextBlock(inputPointers.data(), sidePointers.data(), timing)) {
            blocks.push_back(block);
            timings.push_back(timing);
            if (process)
                process(block, inputPointers.data(), outputs != nullptr ? sidePointers.data() : nullptr);
        }
        adapter.EndBlock(modifies);
    }

    FixedBlockAdapter adapter;
    std::vector<float*> inputPointers;
    std::vector<float*> sidePointers;
    std::vector<unsigned> blocks;
    std::vector<BlockTiming> timings;
    Process process;
};

// 1, 2, 3, ... so that every output names its input.
std::vector<float> Counting(size_t count)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(i + 1);
    return samples;
}

TEST(FixedBlockAdapterTest, TheOutputIsTheProcessedInputOneBlockLessAFrameLate)
{
    struct Case {
        const char* name;
        unsigned blockSize;
        std::vector<unsigned> hostBlocks;
    };
    const Case cases[] = {
        {"one frame per call", 4, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"host blocks of the block size", 4, {4, 4, 4}},
        {"uneven host blocks", 4, {3, 5, 2, 7, 1, 9, 4}},
        {"host blocks larger than the block", 3, {10, 1, 8, 16}},
        {"block size 1 adds no delay", 1, {3, 1, 5}},
        {"a large block", 64, {50, 13, 64, 1, 63, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver(1, 1, c.blockSize);
        driver.process = [](unsigned frames, float* const* inputs, float* const*) {
            for (unsigned i = 0; i < frames; ++i)
                inputs[0][i] *= 10.0f;
        };
        unsigned total = 0;
        for (unsigned frames : c.hostBlocks)
            total += frames;
        const std::vector<float> input = Counting(total);
        std::vector<float> buffer = input;
        unsigned at = 0;
        for (unsigned frames : c.hostBlocks) {
            float* channels[] = {buffer.data() + at};
            driver.Run(frames, channels, nullptr);
            at += frames;
        }
        const unsigned delay = c.blockSize - 1;
        for (unsigned i = 0; i < total; ++i)
            ASSERT_EQ(buffer[i], i >= delay ? 10.0f * input[i - delay] : 0.0f) << i;
        EXPECT_EQ(driver.blocks, std::vector<unsigned>(total / c.blockSize, c.blockSize)) << "whole blocks only";
    }
}

TEST(FixedBlockAdapterTest, FedOneFramePerCallTheElementSeesItsFirstBlockOnTheFourthCall)
{
    Driver driver(1, 1, 4);
    std::vector<unsigned> callsWithABlock;
    unsigned call = 0;
    driver.process = [&](unsigned, float* const*, float* const*) { callsWithABlock.push_back(call); };
    std::vector<float> outputs;
    for (call = 1; call <= 8; ++call) {
        float sample = static_cast<float>(call);
        float* channels[] = {&sample};
        driver.Run(1, channels, nullptr);
        outputs.push_back(sample);
    }
    EXPECT_EQ(callsWithABlock, (std::vector<unsigned>{4, 8}));
    EXPECT_EQ(outputs, (std::vector<float>{0, 0, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(driver.adapter.GetLatency(), 3u);
}

TEST(FixedBlockAdapterTest, AnAnalysisBlockLeavesTheHostBufferAlone)
{
    Driver driver(2, 2, 4);
    driver.process = [](unsigned frames, float* const* inputs, float* const*) {
        for (unsigned i = 0; i < frames; ++i)
            inputs[0][i] = inputs[1][i] = -1.0f;
    };
    for (unsigned frames : {3u, 6u, 4u}) {
        const std::vector<float> input = Counting(frames);
        std::vector<float> left = input, right = input;
        float* channels[] = {left.data(), right.data()};
        driver.Run(frames, channels, nullptr, false);
        EXPECT_EQ(left, input);
        EXPECT_EQ(right, input);
    }
    EXPECT_EQ(driver.blocks.size(), 3u) << "the element still saw every block";
}

TEST(FixedBlockAdapterTest, SeparateOutputsComeFromTheSideOutputsAndLeaveTheInputAlone)
{
    // Main channel and one side output, written by the element; the host's input stays as it is.
    Driver driver(1, 2, 4);
    driver.process = [](unsigned frames, float* const* inputs, float* const* sides) {
        ASSERT_NE(sides, nullptr);
        for (unsigned i = 0; i < frames; ++i) {
            sides[0][i] = inputs[0][i] + 100.0f;
            sides[1][i] = -inputs[0][i];
        }
    };
    const std::vector<float> input = Counting(12);
    std::vector<float> in = input, main(12, 7.0f), side(12, 7.0f);
    for (unsigned at : {0u, 5u, 7u}) {
        const unsigned frames = at == 0 ? 5 : at == 5 ? 2 : 5;
        float* inputs[] = {in.data() + at};
        float* outputs[] = {main.data() + at, side.data() + at};
        driver.Run(frames, inputs, outputs);
    }
    EXPECT_EQ(in, input);
    for (unsigned i = 0; i < 12; ++i) {
        ASSERT_EQ(main[i], i >= 3 ? input[i - 3] + 100.0f : 0.0f) << i;
        ASSERT_EQ(side[i], i >= 3 ? -input[i - 3] : 0.0f) << i;
    }
}

TEST(FixedBlockAdapterTest, AStereoSetWithoutItsSecondChannelIsFedAsMono)
{
    Driver driver(2, 2, 4);
    std::vector<float*> seen;
    driver.process = [&](unsigned frames, float* const* inputs, float* const*) {
        seen.push_back(inputs[1]);
        for (unsigned i = 0; i < frames; ++i)
            inputs[0][i] *= 2.0f;
    };
    const std::vector<float> input = Counting(8);
    std::vector<float> left = input;
    float* channels[] = {left.data(), nullptr};
    driver.Run(8, channels, nullptr);
    EXPECT_EQ(seen, (std::vector<float*>{nullptr, nullptr}));
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(left[i], i >= 3 ? 2.0f * input[i - 3] : 0.0f) << i;

    // The second channel returning later lines up with the first.
    std::vector<float> l2 = Counting(4), r2 = Counting(4);
    float* both[] = {l2.data(), r2.data()};
    driver.Run(4, both, nullptr);
    EXPECT_NE(seen.back(), nullptr);
    EXPECT_EQ(r2, (std::vector<float>{0, 0, 0, 1})) << "held frames of the missing channel are silent";
}

TEST(FixedBlockAdapterTest, ResetActsOnlyWhenDirtyAndRestoresTheDelay)
{
    Driver driver(1, 1, 4);
    EXPECT_TRUE(driver.adapter.IsClean());
    std::vector<float> samples = Counting(6);
    float* channels[] = {samples.data()};
    driver.Run(6, channels, nullptr);
    EXPECT_FALSE(driver.adapter.IsClean());
    EXPECT_EQ(driver.adapter.GetBufferedFrames(), 2u);

    driver.adapter.Reset();
    EXPECT_TRUE(driver.adapter.IsClean());
    EXPECT_EQ(driver.adapter.GetBufferedFrames(), 0u);
    std::vector<float> next = Counting(4);
    float* again[] = {next.data()};
    driver.Run(4, again, nullptr);
    EXPECT_EQ(next, (std::vector<float>{0, 0, 0, 1})) << "three zeros again, then the new input";
}

TEST(FixedBlockAdapterTest, PassThroughHandsOutTheHostBlockOnceWithItsMarkers)
{
    Driver driver(1, 1, 0);
    std::vector<float> samples = Counting(300);
    float* channels[] = {samples.data()};
    driver.Run(300, channels, nullptr, true, {0, true}, {17, true});
    EXPECT_EQ(driver.blocks, std::vector<unsigned>{300});
    EXPECT_EQ(driver.timings[0], (BlockTiming{{0, true}, {17, true}}));
    EXPECT_EQ(samples, Counting(300));
    EXPECT_EQ(driver.adapter.GetLatency(), 0u);
}

TEST(FixedBlockAdapterTest, EachBlockSeesTheMarkersWithinIt)
{
    struct Case {
        const char* name;
        unsigned held;  // frames buffered before the marked host block
        StreamMarker a, b;
        std::vector<BlockTiming> expected;
    };
    const Case cases[] = {
        // The stream starts after the two held frames: in the first block, at frame 2.
        {"start after held frames", 2, {0, true}, kAbsent, {{{2, true}, kAbsent}, {{0, false}, kAbsent}}},
        {"start in the second block", 0, {5, true}, kAbsent, {{{0, false}, kAbsent}, {{1, true}, kAbsent}}},
        // The end counts from the start: 0 + 6 falls in the second block, at frame 2.
        {"end in the second block", 0, {0, true}, {6, true}, {{{0, true}, {0, false}}, {{0, false}, {2, true}}}},
        {"no markers", 1, kAbsent, kAbsent, {{kAbsent, kAbsent}, {kAbsent, kAbsent}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver(1, 1, 4);
        std::vector<float> samples(16);
        if (c.held > 0) {
            float* channels[] = {samples.data()};
            driver.Run(c.held, channels, nullptr);
        }
        float* channels[] = {samples.data()};
        driver.Run(8 - c.held, channels, nullptr, true, c.a, c.b);
        EXPECT_EQ(driver.timings, c.expected);
    }
}

TEST(FixedBlockAdapterTest, ConfiguredFifosAllocateNothingWhileProcessing)
{
    Driver driver(2, 2, 128, 512);
    driver.process = [](unsigned frames, float* const* inputs, float* const* sides) {
        for (unsigned i = 0; i < frames; ++i)
            sides[0][i] = sides[1][i] = inputs[0][i] + inputs[1][i];
    };
    std::vector<float> left(512), right(512), outLeft(512), outRight(512);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    driver.blocks.reserve(100);
    driver.timings.reserve(100);
    TestSupport::AllocationCounter counter;
    for (unsigned frames : {1u, 512u, 127u, 128u, 300u, 512u, 511u, 2u})
        driver.Run(frames, inputs, outputs);
    driver.adapter.Reset();
    for (unsigned frames : {512u, 512u})
        driver.Run(frames, inputs, outputs);
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
