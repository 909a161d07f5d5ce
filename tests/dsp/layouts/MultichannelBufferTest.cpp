#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "dsp/layouts/MultichannelBuffer.h"

namespace {

// Channel i's pointer is i x capacity into the storage and its span covers the frames in use.
void ExpectLaidOut(DSP::MultichannelBuffer& buffer)
{
    const float* start = buffer.GetStorage().data();
    ASSERT_EQ(buffer.GetChannelSpans().size(), buffer.GetNumChannels());
    for (uint32_t i = 0; i < buffer.GetNumChannels(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buffer.GetChannelPointers()[i], start + static_cast<size_t>(i) * buffer.GetCapacity());
        EXPECT_EQ(buffer.GetChannelSpans()[i].data(), buffer.GetChannelPointers()[i]);
        EXPECT_EQ(buffer.GetChannelSpans()[i].size(), buffer.GetNumFrames());
    }
}

void FillChannels(DSP::MultichannelBuffer& buffer)
{
    for (uint32_t c = 0; c < buffer.GetNumChannels(); ++c)
        for (uint32_t f = 0; f < buffer.GetNumFrames(); ++f)
            buffer.GetChannelPointers()[c][f] = static_cast<float>(c * 1000 + f + 1);
}

void ExpectFilled(DSP::MultichannelBuffer& buffer, uint32_t frames)
{
    for (uint32_t c = 0; c < buffer.GetNumChannels(); ++c)
        for (uint32_t f = 0; f < frames; ++f)
            ASSERT_EQ(buffer.GetChannelPointers()[c][f], static_cast<float>(c * 1000 + f + 1)) << c << "/" << f;
}

TEST(MultichannelBufferTest, ConstructionGivesZeroedChannelsOneCapacityApart)
{
    DSP::MultichannelBuffer buffer(2, 480);
    EXPECT_EQ(buffer.GetCapacity(), 480u);
    EXPECT_EQ(buffer.GetNumFrames(), 480u);
    EXPECT_EQ(buffer.GetStorage().size(), 960u);
    EXPECT_TRUE(std::ranges::all_of(buffer.GetStorage(), [](float v) { return v == 0.0f; }));
    ExpectLaidOut(buffer);
}

TEST(MultichannelBufferTest, GrowingKeepsEachChannelsSamplesAtItsNewStart)
{
    DSP::MultichannelBuffer buffer(2, 480);
    FillChannels(buffer);
    buffer.Reserve(1024);
    EXPECT_EQ(buffer.GetCapacity(), 1024u);
    ExpectLaidOut(buffer);
    ExpectFilled(buffer, 480);
    EXPECT_EQ(buffer.GetChannelPointers()[0][480], 0.0f) << "new storage is zero";
    EXPECT_EQ(buffer.GetChannelPointers()[1][1023], 0.0f);
}

// Storage that was written and then left unused (no frames in use) is not what a larger Reserve
// hands out again: the new room reads as zero whether the block is small enough for the heap or
// large enough to be mapped, and whether or not the heap had just been dirtied.
TEST(MultichannelBufferTest, GrowingWithoutFramesInUseGivesZeroedStorage)
{
    struct Case {
        uint32_t channels;
        uint32_t frames;
        uint32_t grownTo;
    };
    for (const Case& c : {Case{2, 16, 64}, Case{2, 1024, 4096}, Case{8, 4096, 32768}, Case{1, 3, 5}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.frames << " -> " << c.grownTo);
        DSP::MultichannelBuffer buffer(c.channels, c.frames);
        FillChannels(buffer);
        buffer.SetFrames(0);
        buffer.UpdateChannelPointers();
        {
            // Freed heap memory full of non-zero floats, for a heap block to be carved from.
            std::vector<float> dirty(static_cast<size_t>(c.channels) * c.grownTo, 7.0f);
        }
        buffer.Reserve(c.grownTo);
        buffer.SetFrames(c.grownTo);
        buffer.UpdateChannelPointers();
        ExpectLaidOut(buffer);
        EXPECT_EQ(buffer.GetStorage().size(), static_cast<size_t>(c.channels) * c.grownTo);
        EXPECT_TRUE(std::ranges::all_of(buffer.GetStorage(), [](float v) { return v == 0.0f; }));
    }
}

TEST(MultichannelBufferTest, ReservingNoMoreThanTheCapacityMovesNothing)
{
    DSP::MultichannelBuffer buffer(3, 256);
    float* const first = buffer.GetChannelPointers()[0];
    float* const last = buffer.GetChannelPointers()[2];
    for (uint32_t frames : {0u, 100u, 256u}) {
        buffer.Reserve(frames);
        EXPECT_EQ(buffer.GetChannelPointers()[0], first);
        EXPECT_EQ(buffer.GetChannelPointers()[2], last);
        EXPECT_EQ(buffer.GetCapacity(), 256u);
    }
}

TEST(MultichannelBufferTest, FramesInUseAreSetByHandAndAnOverstatedCountStaysInside)
{
    DSP::MultichannelBuffer buffer(2, 8);
    FillChannels(buffer);
    buffer.SetFrames(4);
    buffer.UpdateChannelPointers();
    ExpectLaidOut(buffer);
    EXPECT_EQ(buffer.GetChannelSpans()[1].size(), 4u);

    // More frames than the capacity: growing copies no more than each channel's old place (the
    // sanitizer build catches a read past the old storage).
    buffer.SetFrames(50);
    buffer.Reserve(64);
    ExpectFilled(buffer, 8);
    EXPECT_EQ(buffer.GetChannelPointers()[0][8], 0.0f);
}

TEST(MultichannelBufferTest, CopiesAndMovesPointIntoTheirOwnStorage)
{
    DSP::MultichannelBuffer original(2, 16);
    FillChannels(original);

    DSP::MultichannelBuffer copy(original);
    ExpectLaidOut(copy);
    ExpectFilled(copy, 16);
    EXPECT_NE(copy.GetChannelPointers()[0], original.GetChannelPointers()[0]);

    DSP::MultichannelBuffer moved(std::move(copy));
    ExpectLaidOut(moved);
    ExpectFilled(moved, 16);

    DSP::MultichannelBuffer assigned(1, 1);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetNumChannels(), 2u);
    ExpectLaidOut(assigned);
    ExpectFilled(assigned, 16);
}

}  // namespace
