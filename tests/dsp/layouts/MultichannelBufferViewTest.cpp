/*
 * Tests views onto the channels of a buffer: cutting them by offset and length, the pointer table
 * they keep beside their spans, copying samples through them, and the limit of 24 channels.
 * Several tests take a buffer from Numbered, whose samples encode channel and frame, so a wrong
 * pointer shows up as a wrong number. Writes through a view land in the buffer it was made from,
 * which therefore has to outlive the view. One test covers moves and copies of the buffers
 * themselves.
 */
#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <vector>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"

namespace {

using View = DSP::MultichannelBufferView<float>;
using ConstView = DSP::MultichannelBufferView<const float>;

// Sample j of channel c holds 100 c + j.
DSP::MultichannelBuffer Numbered(uint32_t channels, uint32_t frames)
{
    DSP::MultichannelBuffer buffer(channels, frames);
    // Values are unique only up to 100 frames: sample 100 of channel 0 would equal sample 0 of
    // channel 1.
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t j = 0; j < frames; ++j)
            buffer.GetChannelPointers()[c][j] = static_cast<float>(100 * c + j);
    }
    return buffer;
}

TEST(MultichannelBufferViewTest, OffsetAndTruncatedStayInsideTheFrames)
{
    DSP::MultichannelBuffer buffer = Numbered(3, 10);
    const View view(buffer);
    struct Case {
        const char* name;
        View view;
        uint32_t frames;
        float first;  // of channel 2
    };
    const Case cases[] = {
        {"whole", view, 10, 200},
        {"offset 4", view.Offset(4), 6, 204},
        {"offset past the end", view.Offset(11), 0, 210},
        {"truncated to 3", view.Truncated(3), 3, 200},
        {"truncated past the end", view.Truncated(20), 10, 200},
        {"offset then truncated", view.Offset(2).Truncated(5), 5, 202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.view.GetNumChannels(), 3u);
        EXPECT_EQ(c.view.GetNumFrames(), c.frames);
        // Subtracting 200 turns the expected sample back into a frame index, so 204 means frame 4.
        // For the offset past the end, 210 means frame 10: the start is clamped to one past the
        // last frame, an address that is compared but not read.
        EXPECT_EQ(c.view.GetChannel(2), buffer.GetChannelPointers()[2] + static_cast<size_t>(c.first - 200));
        EXPECT_EQ(c.view.GetSpan(2).length, c.frames);
        // An empty channel has no entry in the pointer table.
        EXPECT_EQ(c.view.GetChannelPointers()[2], c.frames != 0 ? c.view.GetChannel(2) : nullptr);
    }
}

TEST(MultichannelBufferViewTest, EmptyChannelsInThePointerTable)
{
    DSP::MultichannelBuffer none(2, 0);
    const View ofBuffer(none);
    EXPECT_EQ(ofBuffer.GetNumChannels(), 2u);
    EXPECT_EQ(ofBuffer.GetChannelPointers()[0], nullptr);
    EXPECT_EQ(ofBuffer.GetChannelPointers()[1], nullptr);
    EXPECT_EQ(ofBuffer.GetSpan(1).length, 0u);
    // Made from pointers, a view keeps them whatever its frame count.
    std::vector<float> samples(4, 1.0f);
    float* pointers[] = {samples.data(), samples.data() + 2};
    const View ofPointers(2, 0, pointers);
    EXPECT_EQ(ofPointers.GetChannelPointers()[1], samples.data() + 2);
    // Cut to nothing, its table empties; a read-only copy rebuilds the table from the spans.
    EXPECT_EQ(View(2, 4, pointers).Truncated(0).GetChannelPointers()[0], nullptr);
    EXPECT_EQ(ConstView(ofPointers).GetChannelPointers()[0], nullptr);
    // The span keeps its start although the table entry is null, so GetChannel and
    // GetChannelPointers disagree for a channel without frames.
    EXPECT_EQ(ConstView(ofPointers).GetChannel(0), samples.data());
}

TEST(MultichannelBufferViewTest, InvalidateKeepsTheCounts)
{
    DSP::MultichannelBuffer buffer = Numbered(3, 10);
    View view(buffer);
    view.Invalidate();
    EXPECT_EQ(view.GetNumChannels(), 3u);
    EXPECT_EQ(view.GetNumFrames(), 10u);
    // An invalidated span still reports 10 frames but starts at null, so its length says nothing
    // about whether there are samples to read.
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(view.GetChannel(c), nullptr);
        EXPECT_EQ(view.GetSpan(c).length, 10u);
        EXPECT_EQ(view.GetChannelPointers()[c], nullptr);
    }
}

TEST(MultichannelBufferViewTest, CopyWithinOneBufferMovesTheTailToTheFront)
{
    DSP::MultichannelBuffer buffer = Numbered(2, 10);
    const View view(buffer);
    // Frames 3 to 9 go onto frames 0 to 6, so source and target overlap. A copy running from the
    // last frame backwards would overwrite frame 6 before frame 3 reads it. Truncating the target
    // to 7 frames gives both sides one shape, and frames 7 to 9 keep their values.
    view.Truncated(7).CopyFrom(ConstView(view.Offset(3)));
    const std::vector<float> expected{3, 4, 5, 6, 7, 8, 9, 7, 8, 9};
    EXPECT_EQ(std::vector<float>(buffer.GetChannelPointers()[0], buffer.GetChannelPointers()[0] + 10), expected);
    EXPECT_EQ(buffer.GetChannelPointers()[1][0], 103.0f);
}

TEST(MultichannelBufferTest, MovesLeaveTheSourceItsChannels)
{
    DSP::MultichannelBuffer source = Numbered(3, 10);
    // The target starts with another shape, so the assignment has to replace counts and spans as
    // well as storage.
    DSP::MultichannelBuffer target(1, 2);
    target = std::move(source);
    EXPECT_EQ(target.GetNumChannels(), 3u);
    EXPECT_EQ(target.GetNumFrames(), 10u);
    EXPECT_EQ(target.GetChannelPointers()[2][4], 204.0f);
    EXPECT_EQ(source.GetNumChannels(), 3u);  // NOLINT: the moved-from state is the point
    EXPECT_EQ(source.GetNumFrames(), 0u);
    EXPECT_EQ(source.GetChannelSpans()[2].size(), 0u);

    DSP::MultichannelBuffer& self = target;
    // Moving a buffer onto itself loses its samples: the channel count stays at 3, while capacity,
    // frames and storage drop to nothing.
    target = std::move(self);
    EXPECT_EQ(target.GetNumChannels(), 3u);
    EXPECT_EQ(target.GetCapacity(), 0u);
    EXPECT_EQ(target.GetNumFrames(), 0u);
    EXPECT_TRUE(target.GetStorage().empty());

    // A copy has storage of its own, samples beyond the frames in use included.
    DSP::MultichannelBuffer original = Numbered(2, 4);
    original.SetFrames(2);
    original.UpdateChannelPointers();
    const DSP::MultichannelBuffer copy(original);
    EXPECT_EQ(copy.GetStorage(), original.GetStorage());
    EXPECT_NE(copy.GetChannelSpans()[0].data(), original.GetChannelSpans()[0].data());
    EXPECT_EQ(copy.GetChannelSpans()[1].size(), 2u);
}

TEST(MultichannelBufferViewTest, CopiesOnlyBetweenViewsOfOneShape)
{
    DSP::MultichannelBuffer from = Numbered(2, 8);
    struct Case {
        const char* name;
        uint32_t channels;
        uint32_t frames;
        bool copies;
    };
    const Case cases[] = {
        {"same shape", 2, 8, true},
        {"fewer frames", 2, 7, false},
        {"more channels", 3, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSP::MultichannelBuffer to(c.channels, c.frames);
        View(to).CopyFrom(ConstView(View(from)));
        // Sample 6 is the last one that all three targets have. A refused copy reports nothing and
        // leaves the zero from construction there.
        EXPECT_EQ(to.GetChannelPointers()[1][6], c.copies ? 106.0f : 0.0f);
    }
}

TEST(MultichannelBufferViewTest, HoldsAtMostTwentyFourChannels)
{
    std::vector<float> samples(4, 1.0f);
    // All 25 entries may point at the same four floats because only the channel count matters
    // here.
    std::vector<float*> pointers(25, samples.data());
    EXPECT_EQ(View(24, 4, pointers.data()).GetNumChannels(), 24u);
    EXPECT_THROW(View(25, 4, pointers.data()), std::bad_alloc);
    DSP::MultichannelBuffer wide(25, 4);
    // The braces matter: written as a statement, View(wide) would declare a new variable named
    // wide instead of building a view from the buffer.
    EXPECT_THROW(View{wide}, std::bad_alloc);

    View view(2, 4, pointers.data());
    view.clear();
    EXPECT_EQ(view.GetNumChannels(), 0u);
    EXPECT_EQ(view.GetNumFrames(), 0u);
    EXPECT_TRUE(View().IsEmpty());
}

}  // namespace
