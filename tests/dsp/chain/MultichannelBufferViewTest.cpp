#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "dsp/chain/Layouts/MultichannelBuffer.h"
#include "dsp/chain/Layouts/MultichannelBufferView.h"

namespace {

using View = DSP::MultichannelBufferView<float>;
using ConstView = DSP::MultichannelBufferView<const float>;

// Sample j of channel c holds 100 c + j.
DSP::MultichannelBuffer Numbered(uint32_t channels, uint32_t frames)
{
    DSP::MultichannelBuffer buffer(channels, frames);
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
        EXPECT_EQ(c.view.GetChannel(2), buffer.GetChannelPointers()[2] + static_cast<size_t>(c.first - 200));
        EXPECT_EQ(c.view.GetChannelPointers()[2], c.view.GetChannel(2));
    }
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
        EXPECT_EQ(to.GetChannelPointers()[1][6], c.copies ? 106.0f : 0.0f);
    }
}

TEST(MultichannelBufferViewTest, HoldsAtMostTwentyFourChannels)
{
    std::vector<float> samples(4, 1.0f);
    std::vector<float*> pointers(25, samples.data());
    EXPECT_EQ(View(24, 4, pointers.data()).GetNumChannels(), 24u);
    EXPECT_THROW(View(25, 4, pointers.data()), std::bad_alloc);
    DSP::MultichannelBuffer wide(25, 4);
    EXPECT_THROW(View{wide}, std::bad_alloc);

    View view(2, 4, pointers.data());
    view.clear();
    EXPECT_EQ(view.GetNumChannels(), 0u);
    EXPECT_EQ(view.GetNumFrames(), 0u);
    EXPECT_TRUE(View().IsEmpty());
}

}  // namespace
