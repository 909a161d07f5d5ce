/*
 * Tests how audio passed to a streamer in calls of any length comes out in units of 256 frames, as
 * raw blocks and as minima and maxima per channel. The usual order is to attach a probe to a
 * delegate, run StartFlowing so that results begin to flow, feed audio through Call, and run
 * Deliver to bring the filled results to the probe. Samples equal their running frame number, so
 * the values in a block tell which frames it holds. Each probe keeps copies of what it receives,
 * and some tests look at the streamer's held block or the result pool directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dsp/meter/AudioStreamer.h"
#include "tests/dsp/meter/StreamProbe.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::AudioStreamer::AudioResult;
using DSP::Meter::AudioStreamer::AudioStreamer;
using DSP::Meter::AudioStreamer::MinMaxResult;

// A stereo streamer on a busy host; each call is one processing call of the host. Left carries the running frame number, right its
// negative.
struct StreamingTest : ::testing::Test {
    StreamingTest() { host.busy = true; }

    void Call(unsigned frames)
    {
        // These samples are gone when the call returns, so whatever is delivered later has to be a
        // copy.
        std::vector<float> left(frames), right(frames);
        for (unsigned i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(next + i);
            right[i] = -left[i];
        }
        float* channels[] = {left.data(), right.data()};
        MeterTest::HostCall(host, streamer, frames, channels);
        // The count advances whether or not anything is collected, so later samples still give
        // their true position in the input.
        next += frames;
        streamer.DrainCommands();
    }
    void StartFlowing() { MeterTest::MailboxRounds(host, streamer); }
    // Carries what the blocks so far filled to the probes.
    void Deliver() { MeterTest::MailboxRounds(host, streamer); }

    // Declared before the streamer, which receives its address, so that the host is built first
    // and destroyed last.
    DSPTest::TestHost host;
    AudioStreamer streamer{&host, 48000.0f, 2, "Audio Streamer"};
    unsigned next = 0;
};

TEST_F(StreamingTest, StreamsAreNamedAndPooledBySize)
{
    EXPECT_EQ(streamer.GetRawDelegate().GetName(), String("Raw Audio Stream"));
    EXPECT_EQ(streamer.GetMinMaxDelegate().GetName(), String("Audio StreamerMinMax Stream"));
    EXPECT_EQ(streamer.GetKeyValueObjects().size(), 2u);
    EXPECT_EQ(streamer.GetRawDelegate().ResultPoolSize(), 236u);
    EXPECT_EQ(streamer.GetMinMaxDelegate().ResultPoolSize(), 4000u);
}

TEST_F(StreamingTest, RawBlocksAreCutAt256FramesAcrossCalls)
{
    struct Case {
        std::vector<unsigned> calls;
        std::vector<uint64_t> stamps;  // the frame just after each block
        unsigned held;
    };
    const Case cases[] = {
        {{600}, {256, 512}, 88},
        {{100, 200}, {256}, 44},
        {{64, 64, 64, 64, 64}, {256}, 64},
    };
    // Each case needs a streamer of its own, since frames left over from one case would shift the
    // block borders of the next.
    for (const Case& c : cases) {
        DSPTest::TestHost caseHost;
        caseHost.busy = true;
        AudioStreamer fresh(&caseHost, 48000.0f, 2, "Audio Streamer");
        MeterTest::StreamProbe<AudioResult> raw(fresh.GetRawDelegate());
        MeterTest::MailboxRounds(caseHost, fresh);
        unsigned frame = 0;
        for (const unsigned frames : c.calls) {
            std::vector<float> left(frames), right(frames);
            for (unsigned i = 0; i < frames; ++i)
                left[i] = static_cast<float>(frame + i);
            float* channels[] = {left.data(), right.data()};
            MeterTest::HostCall(caseHost, fresh, frames, channels);
            frame += frames;
        }
        // These are the frames of the unfinished block: 600 - 2 x 256 = 88, and 100 + 200 - 256 =
        // 44.
        EXPECT_EQ(fresh.GetRawFillPosition(), c.held);
        MeterTest::MailboxRounds(caseHost, fresh);
        ASSERT_EQ(raw.copies.size(), c.stamps.size());
        for (size_t i = 0; i < c.stamps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(raw.copies[i].time, c.stamps[i]);
            EXPECT_EQ(raw.copies[i].frames, 256u);
            // A raw block is stamped with its end, so its first frame lies 256 before the stamp:
            // the block stamped 512 holds frames 256 to 511.
            EXPECT_EQ(raw.copies[i].channels[0].front(), static_cast<float>(c.stamps[i] - 256));
            EXPECT_EQ(raw.copies[i].channels[0].back(), static_cast<float>(c.stamps[i] - 1));
        }
    }
}

TEST_F(StreamingTest, MinMaxCoversEach256FrameChunkStampedAtItsStart)
{
    MeterTest::StreamProbe<MinMaxResult> minMax(streamer.GetMinMaxDelegate());
    StartFlowing();
    Call(512);
    for (int call = 0; call < 4; ++call)
        Call(64);  // one chunk over four calls
    Deliver();
    ASSERT_EQ(minMax.copies.size(), 3u);
    const uint64_t starts[] = {0, 256, 512};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(minMax.copies[i].time, starts[i]);
        EXPECT_EQ(minMax.copies[i].frames, 256u);
        // The right channel is the negated left one, so its minimum comes from the last frame and
        // its maximum from the first. The chunk starting at 256 has minima 256 and -511 and maxima
        // 511 and -256.
        EXPECT_EQ(minMax.copies[i].minima, (std::vector<float>{static_cast<float>(starts[i]), -(starts[i] + 255.0f)}));
        EXPECT_EQ(minMax.copies[i].maxima, (std::vector<float>{starts[i] + 255.0f, -static_cast<float>(starts[i])}));
    }
}

TEST_F(StreamingTest, AChunkWithoutAResultEndsTheCallsMinMax)
{
    streamer.GetMinMaxDelegate().SetResultInterval(2);
    MeterTest::StreamProbe<MinMaxResult> minMax(streamer.GetMinMaxDelegate());
    StartFlowing();
    // This call holds two chunks. The first gets no result because of the interval of 2, and that
    // ends the min-max work for the call, so the second chunk does not ask.
    Call(512);
    EXPECT_TRUE(streamer.GetMinMaxDelegate().GetManager().GetFilledResults().empty())
        << "the second chunk would have been the interval's second call";
    // The first chunk of this call makes the second request and gets a result. Had all four chunks
    // asked, there would be two.
    Call(512);
    EXPECT_EQ(streamer.GetMinMaxDelegate().GetManager().GetFilledResults().size(), 1u);
}

TEST_F(StreamingTest, WithoutSubscribersNothingIsCopied)
{
    Call(600);
    // With a subscriber, 600 frames would leave 88 in the raw block; 0 shows that none was begun.
    EXPECT_EQ(streamer.GetRawFillPosition(), 0u);
    EXPECT_EQ(streamer.GetHeldRawResult(), nullptr);
    for (const std::vector<float>& buffer : streamer.GetChunkBuffers())
        EXPECT_EQ(buffer.front(), 0.0f);
}

TEST_F(StreamingTest, AfterResetTheNextRawBlockStartsWithTheNextCall)
{
    MeterTest::StreamProbe<AudioResult> raw(streamer.GetRawDelegate());
    StartFlowing();
    Call(100);
    streamer.Reset();
    EXPECT_EQ(streamer.GetRawFillPosition(), 0u);
    ASSERT_NE(streamer.GetHeldRawResult(), nullptr) << "the result stays held, emptied";
    // Frame 50 was written with the value 50 before the reset, so a zero here shows that the held
    // block was cleared.
    EXPECT_EQ(streamer.GetHeldRawResult()->channels[0][50], 0.0f);
    Call(256);
    Deliver();
    ASSERT_EQ(raw.copies.size(), 1u);
    // The 100 frames from before the reset are dropped, and the next 256 fill a block exactly,
    // from frame 100 to frame 355.
    EXPECT_EQ(raw.copies[0].channels[0].front(), 100.0f);
    EXPECT_EQ(raw.copies[0].channels[0].back(), 355.0f);
}

// The raw block is held across calls; a restart takes it back before the pool is set up and
// issued again, so it is never handed out twice.
TEST_F(StreamingTest, ARestartTakesTheHeldBlockBack)
{
    auto raw = std::make_unique<MeterTest::StreamProbe<AudioResult>>(streamer.GetRawDelegate());
    StartFlowing();
    Call(100);
    ASSERT_NE(streamer.GetHeldRawResult(), nullptr);
    // The old probe has to go first. The assignment below builds its new probe before it destroys
    // the old one, so without this line the stream would not be left without a subscriber in
    // between.
    raw.reset();
    raw = std::make_unique<MeterTest::StreamProbe<AudioResult>>(streamer.GetRawDelegate());
    // Frames 100 to 199 are not collected: this call only brings the held block back, after which
    // the free results make up the whole pool.
    Call(100);
    EXPECT_EQ(streamer.GetHeldRawResult(), nullptr);
    const auto& manager = streamer.GetRawDelegate().GetManager();
    EXPECT_EQ(manager.GetFreeResults().size(), manager.GetPoolCount());
    Call(256);  // flows again from this call on
    Deliver();
    ASSERT_EQ(raw->copies.size(), 1u);
    EXPECT_EQ(raw->copies[0].channels[0].front(), 200.0f);
}

TEST_F(StreamingTest, StreamingAllocatesNothingAndLeavesTheAudio)
{
    MeterTest::StreamProbe<AudioResult> raw(streamer.GetRawDelegate());
    MeterTest::StreamProbe<MinMaxResult> minMax(streamer.GetMinMaxDelegate());
    StartFlowing();
    std::vector<float> left(700, 0.5f), right(700, -0.5f);
    float* channels[] = {left.data(), right.data()};
    {
        // The counter's scope ends before Deliver, because the probes' copies allocate. Process is
        // called directly since Call builds vectors that would be counted.
        TestSupport::AllocationCounter counter;
        for (int call = 0; call < 8; ++call)
            streamer.Process(700, channels);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_EQ(left, std::vector<float>(700, 0.5f));
    EXPECT_EQ(right, std::vector<float>(700, -0.5f));
    Deliver();
    // Eight calls of 700 give 5600 frames; the integer division leaves 21 whole blocks, and the
    // remaining 224 frames are not delivered.
    EXPECT_EQ(raw.copies.size(), 700u * 8 / 256);
    EXPECT_EQ(minMax.copies.size(), 700u * 8 / 256);
}

}  // namespace
