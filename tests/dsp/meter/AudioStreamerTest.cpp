/*
 * Checks newly built streamers that have no subscribers: they keep their given name, finish
 * registration with no parameters, and pass audio through unchanged without allocating. For the
 * plain streamer it also checks the zeroed chunk buffers. Each test creates its host before the
 * streamers that take its address, so the host outlives them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "dsp/meter/AudioStreamer.h"
#include "dsp/meter/SmoothAudioStreamer.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::SmoothAudioStreamer;
using DSP::Meter::AudioStreamer::AudioStreamer;

TEST(AudioStreamer, KeepsItsGivenNameAndHasNoParameters)
{
    DSPTest::TestHost host;
    // The 1 is a layout code and not a channel count: it stands for two channels, as the pair {1,
    // 2} in the next test shows.
    AudioStreamer streamer(&host, 48000.0f, 1, "Audio Streamer");
    EXPECT_EQ(streamer.GetName(), String("Audio Streamer"));
    EXPECT_TRUE(streamer.IsParamRegistrationFinished());
    EXPECT_EQ(streamer.GetNumParams(), 0u);

    SmoothAudioStreamer smooth(&host, "Smooth Audio Streamer", 48000.0f, 1);
    EXPECT_EQ(smooth.GetName(), String("Smooth Audio Streamer"));
    EXPECT_TRUE(smooth.IsParamRegistrationFinished());
    EXPECT_EQ(smooth.GetNumParams(), 0u);
}

TEST(AudioStreamer, HasOneZeroedChunkBufferPerChannel)
{
    struct Case {
        DSP::ChannelConfig config;
        size_t channels;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        DSPTest::TestHost host;
        AudioStreamer streamer(&host, 44100.0f, c.config, "Audio Streamer");
        ASSERT_EQ(streamer.GetChunkBuffers().size(), c.channels);
        for (const std::vector<float>& buffer : streamer.GetChunkBuffers()) {
            EXPECT_EQ(buffer.size(), AudioStreamer::kChunkBufferSamples);
            // std::count returns a signed number, hence the cast. Equality with the size means
            // that every sample is zero.
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0.0f), static_cast<long>(buffer.size()));
        }
        EXPECT_EQ(streamer.GetRawFillPosition(), 0u);
    }
}

TEST(AudioStreamer, BothStreamersPassAudioThroughWithoutAllocating)
{
    DSPTest::TestHost host;
    AudioStreamer streamer(&host, 48000.0f, 1, "Audio Streamer");
    MeterTest::ExpectTransparentWithoutAllocation(streamer, host.GetMaxBlockSize());
    SmoothAudioStreamer smooth(&host, "Smooth Audio Streamer", 48000.0f, 1);
    MeterTest::ExpectTransparentWithoutAllocation(smooth, host.GetMaxBlockSize());
}

}  // namespace
