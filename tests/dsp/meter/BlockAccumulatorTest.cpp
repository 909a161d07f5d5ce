/*
 * Tests a buffer that gathers input of any length and hands it to a routine in blocks of a set
 * size. Numbered supplies frames that carry their own number, and Recorder is the routine that
 * notes what each block held, so the tests can tell which input frames reached which block. Frames
 * that do not fill a block wait for the next call, which makes the order of calls part of the
 * result; each scenario therefore starts with a fresh accumulator.
 */
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"
#include "dsp/meter/DoubleBlockBuffer.h"
#include "tests/support/AllocationCounter.h"

namespace DSP {
namespace Meter {
namespace {

using ConstView = MultichannelBufferView<const float>;

// Frames numbered from `first` on: channel 0 holds the number, channel 1 its negative.
struct Numbered {
    MultichannelBuffer buffer;
    Numbered(uint32_t frames, float first) : buffer(2, frames)
    {
        for (uint32_t j = 0; j < frames; ++j) {
            buffer.GetChannelPointers()[0][j] = first + static_cast<float>(j);
            buffer.GetChannelPointers()[1][j] = -(first + static_cast<float>(j));
        }
    }
    // The view points into this object's buffer, so the Numbered has to stay alive while the view
    // is used.
    ConstView View() { return ConstView(MultichannelBufferView<float>(buffer)); }
};

// What a block routine saw: the first and last sample of channel 0, the frame count and the context.
struct Block {
    float first;
    float last;
    uint32_t frames;
    DoubleBlockBuffer::FrameRange valid;
    uint32_t inputPosition;
};

struct Recorder {
    std::vector<Block> blocks;
    // While this is set, every block asks for that size; when empty, the request is left
    // untouched.
    std::optional<uint32_t> nextSize;
    void operator()(const ConstView& block, const DoubleBlockBuffer::BlockContext& context)
    {
        // A block must have at least one frame: with none, the unsigned frame count minus 1 would
        // wrap to a huge index.
        blocks.push_back({block.GetChannel(0)[0], block.GetChannel(0)[block.GetNumFrames() - 1], block.GetNumFrames(),
                          context.validInBlock, context.inputPosition});
        EXPECT_EQ(block.GetChannel(1)[0], -block.GetChannel(0)[0]) << "both channels move together";
        if (nextSize)
            *context.request = *nextSize;
    }
};

DoubleBlockBuffer::Layout FromZero(uint32_t leadIn = 0)
{
    DoubleBlockBuffer::Layout layout;
    layout.leadIn = leadIn;
    layout.startAtZero = true;
    return layout;
}

TEST(BlockAccumulator, BlocksOfTheHopFromCallsOfAnyLength)
{
    DoubleBlockBuffer accumulator(2, 256, FromZero());
    Recorder recorder;
    float next = 0;
    const auto feed = [&](uint32_t frames) {
        Numbered input(frames, next);
        // Numbering goes on across calls, so a block built from two inputs still holds consecutive
        // numbers.
        next += static_cast<float>(frames);
        accumulator.ProcessBlocks(input.View(), recorder);
    };
    feed(100);
    EXPECT_TRUE(recorder.blocks.empty());
    EXPECT_EQ(accumulator.GetWritePosition(), 100u);
    feed(200);
    ASSERT_EQ(recorder.blocks.size(), 1u);
    EXPECT_EQ(recorder.blocks[0].first, 0.0f) << "the 100 old frames first";
    EXPECT_EQ(recorder.blocks[0].last, 255.0f);
    // With 100 frames waiting, the block is complete after 156 of this call's 200 frames, and the
    // other 44 stay in the buffer.
    EXPECT_EQ(recorder.blocks[0].inputPosition, 156u);
    EXPECT_EQ(accumulator.GetWritePosition(), 44u);
    feed(0);
    EXPECT_EQ(accumulator.GetWritePosition(), 44u);

    DoubleBlockBuffer exact(2, 256, FromZero());
    Recorder once;
    Numbered block(256, 0);
    exact.ProcessBlocks(block.View(), once);
    EXPECT_EQ(once.blocks.size(), 1u);
    EXPECT_EQ(exact.GetWritePosition(), 0u);

    DoubleBlockBuffer many(2, 256, FromZero());
    Recorder three;
    // 1000 frames are 3 x 256 plus 232 left over. The third block covers frames 512 to 767.
    Numbered long_input(1000, 0);
    many.ProcessBlocks(long_input.View(), three);
    ASSERT_EQ(three.blocks.size(), 3u);
    EXPECT_EQ(three.blocks[1].first, 256.0f);
    EXPECT_EQ(three.blocks[2].last, 767.0f);
    EXPECT_EQ(many.GetWritePosition(), 232u);
}

TEST(BlockAccumulator, FramesBeforeTheBlockAreKeptForTheNext)
{
    DoubleBlockBuffer accumulator(2, 256, FromZero(64));
    ASSERT_EQ(accumulator.GetTotalLength(), 320u);
    Recorder recorder;
    // The first block needs the 64 lead-in frames as well as its own 256, so 319 frames are one
    // short.
    Numbered first(319, 0);
    accumulator.ProcessBlocks(first.View(), recorder);
    EXPECT_TRUE(recorder.blocks.empty());
    Numbered second(1 + 256, 319);
    accumulator.ProcessBlocks(second.View(), recorder);
    ASSERT_EQ(recorder.blocks.size(), 2u);
    EXPECT_EQ(recorder.blocks[0].first, 64.0f) << "64 frames into the buffer";
    EXPECT_EQ(recorder.blocks[0].last, 319.0f);
    // Blocks follow each other without a gap or overlap: the first covers frames 64 to 319, the
    // second 320 to 575, with frames 256 to 319 kept ahead of it as lead-in.
    EXPECT_EQ(recorder.blocks[1].first, 320.0f);
    EXPECT_EQ(recorder.blocks[1].last, 575.0f);
}

TEST(BlockAccumulator, TheValidPartOfTheInputIsTrackedIntoTheBlocks)
{
    DoubleBlockBuffer accumulator(2, 8, FromZero());
    Recorder recorder;
    Numbered input(20, 0);
    // Both ends of a range are included. Frames 5 to 11 are split at the block border: 5 to 7 fall
    // in the first block, and 8 to 11 become 0 to 3 of the second.
    accumulator.ProcessBlocks(input.View(), recorder, DoubleBlockBuffer::FrameRange(5, 11));
    ASSERT_EQ(recorder.blocks.size(), 2u);
    EXPECT_EQ(recorder.blocks[0].valid, DoubleBlockBuffer::FrameRange(5, 7));
    EXPECT_EQ(recorder.blocks[1].valid, DoubleBlockBuffer::FrameRange(0, 3));
    EXPECT_TRUE(accumulator.GetValidRange().IsEmpty()) << "frames 16 .. 19 were not valid";
}

TEST(BlockAccumulator, AnotherChannelCountChangesNothing)
{
    DoubleBlockBuffer accumulator(3, 4, FromZero());
    Recorder recorder;
    // Ten frames would fill two blocks of 4, but the input has two channels and the accumulator
    // three, so the whole call is ignored and not even the write position moves.
    Numbered input(10, 0);
    accumulator.ProcessBlocks(input.View(), recorder);
    EXPECT_TRUE(recorder.blocks.empty());
    EXPECT_EQ(accumulator.GetWritePosition(), 0u);
}

TEST(BlockAccumulator, ARoutineMayAskForAnotherBlockSize)
{
    DoubleBlockBuffer accumulator(2, 8, {16, 0, 0, true});
    Recorder recorder;
    recorder.nextSize = 4;
    Numbered input(24, 0);
    accumulator.ProcessBlocks(input.View(), recorder);
    ASSERT_GE(recorder.blocks.size(), 2u);
    // A request takes effect from the next block on, so the first one still has 8 frames although
    // it already asked for 4.
    EXPECT_EQ(recorder.blocks[0].frames, 8u);
    EXPECT_EQ(recorder.blocks[1].frames, 4u);
}

TEST(BlockAccumulator, ProcessingAllocatesNothing)
{
    DoubleBlockBuffer accumulator(2, 256, FromZero(64));
    Numbered input(1000, 0);
    const ConstView view = input.View();
    uint32_t blocks = 0;
    // A plain count stands in for Recorder, whose growing vector would allocate. The input and its
    // view are also made before the counter starts.
    const auto count = [&blocks](const ConstView&, const DoubleBlockBuffer::BlockContext&) { ++blocks; };
    const TestSupport::AllocationCounter counter;
    accumulator.ProcessBlocks(view, count);
    EXPECT_EQ(counter.Count(), 0u);
    // Three blocks need 64 + 3 x 256 = 832 frames; a fourth would need 1088, more than the 1000
    // given.
    EXPECT_EQ(blocks, 3u);
}

}  // namespace
}  // namespace Meter
}  // namespace DSP
