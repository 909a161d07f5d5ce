/*
 * Feeds numbered frames through the metering stream classes and reads the delivered results back,
 * so that a lost, repeated or misplaced frame shows up as a wrong number. The path runs from
 * process blocks into a `DoubleBlockBuffer` that cuts 1024-frame blocks, from there into a
 * `DataStreamResult`, and through a delegate to a `StreamProbe` that keeps copies. `TapTest`
 * drives a `StreamTapState` directly, while the last two tests go through the streamer and tap
 * built around one. A probe has to subscribe and the mailbox rounds have to run before frames are
 * fed, and further rounds carry the results out.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dsp/meter/AudioStreamer.h"
#include "dsp/meter/AudioStreamerTap.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/DoubleBlockBuffer.h"
#include "dsp/meter/SmoothAudioStreamer.h"
#include "dsp/meter/StreamTapState.h"
#include "tests/dsp/meter/StreamProbe.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::MultichannelBufferView;
using DSP::Meter::DataStreamResult;
using DSP::Meter::DoubleBlockBuffer;
using DSP::Meter::StreamTapState;
using Blocks = MeterTest::StreamProbe<DataStreamResult>;

// Frames numbered from `first` on, channel c offset by 10000 c.
struct Numbered {
    // A sample's value tells its channel and frame: channel 1, frame 1024 holds 11024. The values
    // used here are whole numbers far below 2^24, so float holds them exactly and equality checks
    // are sound.
    Numbered(unsigned channels, unsigned frames, unsigned first) : samples(channels, std::vector<float>(frames))
    {
        for (unsigned c = 0; c < channels; ++c) {
            for (unsigned i = 0; i < frames; ++i)
                samples[c][i] = static_cast<float>(10000 * c + first + i);
            pointers.push_back(samples[c].data());
        }
    }
    MultichannelBufferView<float> View() { return {static_cast<unsigned>(pointers.size()), Frames(), pointers.data()}; }
    // Reads the first channel, so at least one channel is required.
    uint32_t Frames() const { return static_cast<uint32_t>(samples.front().size()); }

    std::vector<std::vector<float>> samples;
    // Points into the heap storage of `samples`. Moving a `Numbered` keeps these pointers valid,
    // because moved vectors hand over their storage; a copy would still point into the source's
    // samples.
    std::vector<float*> pointers;
};

// Lets the stream flow, feeds `calls` process blocks of `frames` numbered frames of two channels
// through `process` under the allocation counter, and carries the results to the subscribers.
template <class Process>
void StreamWithoutAllocating(DSPTest::TestHost& host, DSP::ElementImpl& element, unsigned calls, unsigned frames,
                             Process process)
{
    MeterTest::MailboxRounds(host, element);
    // Built before the counter exists, since the inputs themselves allocate. The vector may regrow
    // here: its elements are moved, so their channel pointers stay good.
    std::vector<Numbered> inputs;
    for (unsigned call = 0; call < calls; ++call)
        inputs.emplace_back(2, frames, call * frames);
    {
        TestSupport::AllocationCounter counter;
        for (Numbered& input : inputs)
            process(input);
        // Checked before the second mailbox rounds, so only the process calls are held to zero
        // allocations; delivery may allocate.
        EXPECT_EQ(counter.Count(), 0u);
    }
    MeterTest::MailboxRounds(host, element);
}

TEST(DoubleBlockBuffer, HandsOverEachCompletedBlockWithItsEndOffset)
{
    struct Case {
        const char* name;
        // With 300 frames a push, push 3 covers frames 900 to 1199 and reaches 1024 after 124 of
        // them, hence (3, 124). Eleven pushes give 3300 frames: three blocks take 3072 and 228
        // stay behind.
        std::vector<unsigned> pushes;
        // (push, end offset) of each block
        std::vector<std::pair<size_t, uint32_t>> blocks;
        uint32_t kept;
    };
    const Case cases[] = {
        {"300 frames a push", std::vector<unsigned>(11, 300), {{3, 124}, {6, 248}, {10, 72}}, 228},
        {"one long push", {2500}, {{0, 1024}, {0, 2048}}, 452},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleBlockBuffer buffer(2, 1024);
        std::vector<std::pair<size_t, uint32_t>> blocks;
        unsigned frame = 0;
        for (size_t push = 0; push < c.pushes.size(); ++push) {
            Numbered input(2, c.pushes[push], frame);
            buffer.Push(input.View(), [&](const MultichannelBufferView<float>& block, uint32_t end) {
                // Recorded before `first` is computed, so that `size() - 1` is the index of the
                // current block.
                blocks.emplace_back(push, end);
                // Consecutive, non-overlapping blocks of every channel.
                const float first = static_cast<float>(1024 * (blocks.size() - 1));
                EXPECT_EQ(block.GetNumFrames(), 1024u);
                EXPECT_EQ(block.GetChannel(0)[0], first);
                EXPECT_EQ(block.GetChannel(1)[1023], 10000.0f + first + 1023.0f);
            });
            frame += c.pushes[push];
        }
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(buffer.GetWritePosition(), c.kept);
    }
    EXPECT_THROW(DoubleBlockBuffer(2, 0), std::invalid_argument);
}

TEST(DataStreamResult, SetUpNamesAndSizesItsBuffers)
{
    DataStreamResult result;
    result.Setup({{0, "A"}, {1, "B"}}, {{0, 2}, {1, 1}});
    // Two channels plus one, 1024 frames each.
    EXPECT_EQ(result.GetSize(), 3u * 1024);
    // A marker sample: it survives the second set-up only if the buffer is neither replaced nor
    // cleared. That set-up asks for four channels in stream 0 and still leaves two.
    result.buffers.at(0).GetChannelPointers()[0][5] = 1.0f;
    // A repeated set-up changes only the names.
    result.Setup({{0, "A2"}, {1, "B2"}}, {{0, 4}, {1, 1}});
    EXPECT_EQ(result.buffers.at(0).GetNumChannels(), 2u);
    EXPECT_EQ(result.buffers.at(0).GetChannelPointers()[0][5], 1.0f);
    const auto views = result.StreamViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views.at("A2").GetNumChannels(), 2u);
    EXPECT_EQ(views.at("B2").GetNumFrames(), 1024u);

    DataStreamResult unnamed;
    // Stream 1 gets a buffer but no name. The set-up accepts that; asking for views by name
    // throws.
    unnamed.Setup({{0, "A"}}, {{0, 2}, {1, 2}});
    EXPECT_THROW(unnamed.StreamViews(), std::out_of_range);
}

// A tap state of two streams (two channels and one) on a probe element's stream.
struct TapTest : ::testing::Test {
    TapTest()
    {
        host.busy = true;
        // The longest block that `Write` stages in these tests.
        state.ReserveStaging(512);
    }
    void StartFlowing() { MeterTest::MailboxRounds(host, element); }
    void Deliver() { MeterTest::MailboxRounds(host, element); }
    // One process block through a scope: each stream written from its own numbered frames.
    void Write(unsigned frames, unsigned first)
    {
        // Without staged frames, `Release` would push nothing and leave the scope open.
        state.Stage(frames);
        DSP::Meter::BufferScope scope;
        scope.Open(state);
        for (size_t place = 0; place < 2; ++place) {
            const MultichannelBufferView<float> view = scope.GetView(place);
            // Offsets the second stream by 100000, so its values can't be mistaken for either
            // channel of the first.
            Numbered input(view.GetNumChannels(), frames, first + 100000 * static_cast<unsigned>(place));
            view.CopyFrom(input.View());
        }
        scope.Release();
    }

    // Declaration order matters: the stream needs the element and `counts`, and the state holds a
    // pointer to the stream. Destruction runs backwards, so the state goes before the stream it
    // points to.
    DSPTest::TestHost host;
    DSPTest::PlainElement element{&host, "Tap", 48000.0f, 2};
    const std::map<int, int> counts{{0, 2}, {1, 1}};
    DSP::Meter::MeterResultDelegate<DataStreamResult> stream{&element, "Tap Stream", [this](DataStreamResult* result) {
                                                                 result->Setup({{0, "Wide"}, {1, "Narrow"}}, counts);
                                                             }};
    StreamTapState state{{counts, 1024, &stream}};
};

TEST_F(TapTest, WritersFillTheirStreamsAndEachBlockBecomesOneResult)
{
    Blocks blocks(stream);
    StartFlowing();
    for (unsigned first = 0; first < 2048; first += 512)
        Write(512, first);
    Deliver();
    ASSERT_EQ(blocks.copies.size(), 2u);
    DataStreamResult& second = blocks.copies[1];
    auto views = second.StreamViews();
    // The second block starts at frame 1024, so channel 1 opens with 10000 + 1024.
    EXPECT_EQ(views.at("Wide").GetChannel(1)[0], 11024.0f);
    EXPECT_EQ(views.at("Narrow").GetChannel(0)[1023], 100000.0f + 2047.0f);
    EXPECT_EQ(second.resetGeneration, 0u);
    // The fourth write completes this block with its last frame, at offset 512. Nothing else is
    // added, so the host's own position counts as 0 here.
    EXPECT_EQ(second.time, 512u) << "no position pushed: the host's, at the block's end within the push";
}

// Process blocks of changing lengths, repeated and not: every staged frame lands in the results
// in order, none twice, none missing.
TEST_F(TapTest, BlocksOfChangingLengthsFillTheResultsFrameByFrame)
{
    Blocks blocks(stream);
    StartFlowing();
    // One pass is 1597 frames, and the loop stops after 17 writes at 3130. The block ends fall
    // inside writes: frame 1024 comes 3 frames into the write that starts at 1021.
    const unsigned lengths[] = {512, 100, 100, 7, 1, 1, 300, 512, 64};
    unsigned first = 0;
    for (size_t k = 0; first < 3072; ++k) {
        const unsigned frames = lengths[k % std::size(lengths)];
        Write(frames, first);
        first += frames;
    }
    Deliver();
    ASSERT_GE(blocks.copies.size(), 3u);
    for (size_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        auto views = blocks.copies[b].StreamViews();
        for (unsigned i = 0; i < 1024; ++i) {
            const float frame = static_cast<float>(1024 * b + i);
            // ASSERT rather than EXPECT: one slipped frame would otherwise report every sample
            // after it.
            ASSERT_EQ(views.at("Wide").GetChannel(0)[i], frame) << i;
            ASSERT_EQ(views.at("Wide").GetChannel(1)[i], 10000.0f + frame) << i;
            ASSERT_EQ(views.at("Narrow").GetChannel(0)[i], 100000.0f + frame) << i;
        }
    }
}

TEST_F(TapTest, AResetRestartsTheBlockAndBumpsTheGeneration)
{
    Blocks blocks(stream);
    StartFlowing();
    Write(512, 0);
    // Drops the 512 frames already buffered. Had they stayed, the next write would complete a
    // block that starts with frame 0; the count would still be one, so the first sample is what
    // tells the two apart.
    state.Reset();
    Write(512, 7000);
    Write(512, 7512);
    Deliver();
    ASSERT_EQ(blocks.copies.size(), 1u);
    EXPECT_EQ(blocks.copies[0].resetGeneration, 1u);
    EXPECT_EQ(blocks.copies[0].StreamViews().at("Wide").GetChannel(0)[0], 7000.0f);
}

TEST_F(TapTest, APushedPositionStampsTheBlocksFirstFrame)
{
    Blocks blocks(stream);
    StartFlowing();
    // A direct push takes the channels of both streams in one view: two for the first, one for the
    // second.
    Numbered first(3, 700, 0);
    state.Push(first.View(), 50000);
    Numbered second(3, 700, 700);
    state.Push(second.View(), 50700);
    Deliver();
    ASSERT_EQ(blocks.copies.size(), 1u);
    // The block began 700 frames before the second push: 50700 - 700.
    EXPECT_EQ(blocks.copies[0].time, 50000u);
}

TEST_F(TapTest, AStreamWhoseBufferHasAnotherShapeKeepsItsSamples)
{
    Blocks blocks(stream);
    StartFlowing();
    // A pooled result set up for another layout: stream 0 has three channels there.
    for (DataStreamResult* result : stream.GetManager().GetFreeResults()) {
        // Erased first because `emplace` leaves an existing entry alone. All free results are
        // changed, so it doesn't matter which one the block picks up.
        result->buffers.erase(0);
        result->buffers.emplace(0, DSP::MultichannelBuffer(3, 1024));
        result->buffers.at(0).GetChannelPointers()[2][9] = -1.0f;
    }
    Write(512, 0);
    Write(512, 512);
    Deliver();
    ASSERT_EQ(blocks.copies.size(), 1u);
    // The mismatched stream is skipped, marker included, while stream 1 of the same result is
    // still filled.
    EXPECT_EQ(blocks.copies[0].buffers.at(0).GetChannelPointers()[2][9], -1.0f);
    EXPECT_EQ(blocks.copies[0].buffers.at(1).GetChannelPointers()[0][9], 100009.0f);
}

TEST_F(TapTest, AClosedScopeGivesNothingAndAnUnstagedReleaseChangesNothing)
{
    DSP::Meter::BufferScope scope;
    EXPECT_EQ(scope.GetView(0).GetNumChannels(), 0u);
    scope.Open(state);
    scope.Release();
    EXPECT_TRUE(scope.IsOpen()) << "nothing staged: nothing pushed, the scope stays";
    EXPECT_EQ(state.GetBlockBuffer().GetWritePosition(), 0u);
    // Only places 0 and 1 exist; a place beyond them gives an empty view, not an error.
    EXPECT_EQ(scope.GetView(5).GetNumChannels(), 0u);
}

TEST(SmoothAudioStreamer, DeliversWholeBlocksOfAllChannelsOnlyToSubscribers)
{
    DSPTest::TestHost host;
    host.busy = true;
    DSP::Meter::SmoothAudioStreamer streamer(&host, "Smooth Audio Streamer", 48000.0f, 2);
    EXPECT_EQ(streamer.GetKeyValueObjects().count("SmoothAudioDataStream"), 1u);
    EXPECT_EQ(streamer.GetResultDelegate().ResultPoolSize(), 250u);
    auto call = [&](unsigned first) {
        Numbered input(2, 256, first);
        streamer.Process(256, input.pointers.data());
    };
    call(0);
    EXPECT_EQ(streamer.GetTapState().GetBlockBuffer().GetWritePosition(), 0u) << "no subscriber: nothing buffered";

    // Subscribes the probe; from here on frames are buffered. Had the earlier 256 frames been
    // kept, the second block would start at 768 instead of 1024.
    Blocks blocks(streamer.GetResultDelegate());
    StreamWithoutAllocating(host, streamer, 8, 256,
                            [&](Numbered& input) { streamer.Process(256, input.pointers.data()); });
    ASSERT_EQ(blocks.copies.size(), 2u);
    const auto views = blocks.copies[1].StreamViews();
    ASSERT_EQ(views.count("SmoothAudioDataStream"), 1u);
    const MultichannelBufferView<float>& view = views.at("SmoothAudioDataStream");
    EXPECT_EQ(view.GetNumChannels(), 2u);
    EXPECT_EQ(view.GetChannel(0)[0], 1024.0f);
    EXPECT_EQ(view.GetChannel(1)[1023], 10000.0f + 2047.0f);
}

TEST(AudioStreamerTap, NamesItsStreamsAndFillsTheFirstFromTheBlock)
{
    DSPTest::TestHost host;
    host.busy = true;
    DSP::Meter::AudioStreamer::AudioStreamer streamer(&host, 48000.0f, 2, "Audio Streamer");
    DSP::Meter::AudioStreamer::StreamTap tap(&streamer, 3);
    EXPECT_EQ(tap.GetResultDelegate().GetName(), String("SmoothNDimAudioDataStream"));
    // Three streams, each with the streamer's two channels.
    EXPECT_EQ(tap.GetState().GetTotalChannels(), 6u);
    Blocks blocks(tap.GetResultDelegate());
    // Mailbox rounds run on the streamer, the tap's parent element, while the samples go straight
    // into the tap. Four blocks of 512 make two results.
    StreamWithoutAllocating(host, streamer, 4, 512, [&](Numbered& input) { tap.Process(512, input.pointers.data()); });
    ASSERT_EQ(blocks.copies.size(), 2u);
    const auto views = blocks.copies[1].StreamViews();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views.at("SmoothNDimAudioDataStream 0").GetChannel(1)[0], 11024.0f);
    // Process supplies samples for the first stream only, so just the shape is checked here.
    EXPECT_EQ(views.at("SmoothNDimAudioDataStream 2").GetNumChannels(), 2u);
    tap.Reset();
    EXPECT_EQ(tap.GetState().GetResetGeneration(), 1u);
}

}  // namespace
