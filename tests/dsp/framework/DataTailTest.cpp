/*
 * Checks a per-channel sample buffer that holds a tail of earlier samples in front of each new
 * block. The usual cycle is to set up the sizes, append a block behind the tail or write it in
 * place and commit it, read through the channel pointers, then consume the block so that the tail
 * moves to the front. The tests follow the fill count through that cycle, and also cover refused
 * input, changes of capacity, reserved room and allocation. Several of them read past the fill on
 * purpose, because the room behind it must be silent as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dsp/framework/DataTail.h"
#include "tests/support/AllocationCounter.h"

namespace {

using DSP::DataTail;

// Copies from the front of the buffer without looking at the fill, so count may reach behind the
// fill but must stay within block capacity plus tail.
std::vector<float> Read(DataTail& tail, int channel, int count)
{
    const float* samples = tail.ChannelPointers(0)[channel];
    return std::vector<float>(samples, samples + count);
}

// Two channels with different contents, so a channel mix-up shows.
struct TwoChannels {
    std::vector<float> left, right;
    const float* pointers[2];
    TwoChannels(std::vector<float> l, std::vector<float> r) : left(std::move(l)), right(std::move(r))
    {
        // The addresses are taken from the members after the moves. They point into this object's
        // own vectors, so those must not be resized, and a copy of the struct would still point at
        // the original.
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
};

TEST(DataTailTest, StartsWithTheTailOfZerosAndDelaysTheInputByIt)
{
    DataTail tail;
    // Two channels, blocks of 4 and a tail of 3, so there is room for 7 samples, and the fill
    // starts at the 3 zeros of the tail.
    tail.Setup(2, 44100, 4, 3);
    EXPECT_EQ(tail.GetFill(), 3);
    EXPECT_EQ(Read(tail, 0, 3), (std::vector<float>{0, 0, 0}));

    TwoChannels input({1, 2, 3, 4}, {-1, -2, -3, -4});
    ASSERT_TRUE(tail.Append(input.pointers, 4, 0));
    EXPECT_EQ(tail.GetFill(), 7);
    EXPECT_EQ(Read(tail, 0, 7), (std::vector<float>{0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Read(tail, 1, 7), (std::vector<float>{0, 0, 0, -1, -2, -3, -4}));

    // Of the 7 samples held, the first 4 go and the remaining 2, 3, 4 move to the front as the
    // next block's tail.
    tail.Consume(4);
    EXPECT_EQ(tail.GetFill(), 3);
    EXPECT_EQ(Read(tail, 0, 3), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(Read(tail, 1, 3), (std::vector<float>{-2, -3, -4}));
}

TEST(DataTailTest, TheUsualCycleAlwaysHoldsTheLastTailSamples)
{
    // Blocks shorter than the tail make the kept samples overlap the front they move to.
    DataTail tail;
    tail.Setup(1, 48000, 2, 5);
    // A plain model of the expected tail: it grows at the back and is cut at the front by the same
    // two samples as the buffer.
    std::vector<float> history(5, 0.0f);
    float next = 1.0f;
    for (int block = 0; block < 6; ++block) {
        std::vector<float> input = {next, next + 1};
        next += 2;
        const float* pointers[] = {input.data()};
        ASSERT_TRUE(tail.Append(pointers, 2, 0));
        history.insert(history.end(), input.begin(), input.end());
        // Seven samples are held here, so indices 2 to 6 move to 0 to 4. The two ranges overlap,
        // and a copy in the wrong direction would overwrite samples before they are moved.
        tail.Consume(2);
        history.erase(history.begin(), history.begin() + 2);
        SCOPED_TRACE(block);
        EXPECT_EQ(Read(tail, 0, 5), history);
    }
}

TEST(DataTailTest, AppendHonoursTheSourceOffsetAndRefusesWhatDoesNotFit)
{
    DataTail tail;
    tail.Setup(2, 44100, 3, 1);
    TwoChannels input({9, 8, 7, 6, 5}, {1, 2, 3, 4, 5});
    // The last argument skips samples in the source, not in the buffer: two samples from offset 1
    // are 8, 7 on the left and 2, 3 on the right.
    ASSERT_TRUE(tail.Append(input.pointers, 2, 1));
    EXPECT_EQ(Read(tail, 0, 3), (std::vector<float>{0, 8, 7}));
    EXPECT_EQ(Read(tail, 1, 3), (std::vector<float>{0, 2, 3}));

    // One sample of room is left; two would run past the buffer.
    EXPECT_FALSE(tail.Append(input.pointers, 2, 0));
    // A negative count is refused and leaves the fill alone, while the count of zero below is
    // accepted and adds nothing.
    EXPECT_FALSE(tail.Append(input.pointers, -1, 0));
    EXPECT_EQ(tail.GetFill(), 3);
    EXPECT_TRUE(tail.Append(input.pointers, 0, 0));
    // Fills the last free place with the source sample at index 4, which also shows that the
    // refused calls wrote nothing into the kept samples.
    ASSERT_TRUE(tail.Append(input.pointers, 1, 4));
    EXPECT_EQ(Read(tail, 0, 4), (std::vector<float>{0, 8, 7, 5}));
}

TEST(DataTailTest, ConsumeKeepsAtMostTheTailAndEmptiesWhenAskedForMore)
{
    struct Case {
        int consume;
        int fill;
        std::vector<float> front;
    };
    // Each case starts from 0, 0, 1, 2, 3, 4 with a tail of two. What is kept are the samples
    // right behind the consumed ones, not the newest: consuming 1 keeps 0, 1. Consuming 5 leaves
    // one sample, fewer than the tail, and consuming 0 cuts nothing even though six are held.
    const Case cases[] = {
        {0, 6, {0, 0, 1, 2, 3, 4}},
        {1, 2, {0, 1}},  // five left, but only the tail of two is kept
        {4, 2, {3, 4}},
        {5, 1, {4}},
        {6, 0, {}},
        {9, 0, {}},  // more than is held
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.consume);
        DataTail tail;
        tail.Setup(1, 44100, 4, 2);
        std::vector<float> input = {1, 2, 3, 4};
        const float* pointers[] = {input.data()};
        ASSERT_TRUE(tail.Append(pointers, 4, 0));
        tail.Consume(c.consume);
        EXPECT_EQ(tail.GetFill(), c.fill);
        EXPECT_EQ(Read(tail, 0, c.fill), c.front);
    }
}

TEST(DataTailTest, SetCapacityKeepsTheTailOnlyWhenThereIsOne)
{
    std::vector<float> input = {1, 2, 3, 4};
    const float* pointers[] = {input.data()};

    DataTail kept;
    kept.Setup(1, 44100, 4, 2);
    ASSERT_TRUE(kept.Append(pointers, 4, 0));
    kept.Consume(4);
    // The capacity counts the block alone; with the tail of 2 the buffer now takes 18 samples, so
    // index 17 is its last.
    kept.SetCapacity(16);
    EXPECT_EQ(kept.GetBlockCapacity(), 16);
    EXPECT_EQ(kept.GetFill(), 2);
    EXPECT_EQ(Read(kept, 0, 2), (std::vector<float>{3, 4}));
    // The room behind the tail is cleared, and the new capacity is usable.
    EXPECT_EQ(Read(kept, 0, 18)[17], 0.0f);
    std::vector<float> longer(16, 1.0f);
    const float* longPointers[] = {longer.data()};
    // The 2 kept samples and these 16 fill the buffer exactly.
    EXPECT_TRUE(kept.Append(longPointers, 16, 0));

    DataTail dropped;
    dropped.Setup(1, 44100, 4, 0);
    ASSERT_TRUE(dropped.Append(pointers, 4, 0));
    // With a tail of zero there is no history to carry over, so the four samples not yet consumed
    // are dropped and the storage reads as silence.
    dropped.SetCapacity(8);
    EXPECT_EQ(dropped.GetFill(), 0);
    EXPECT_EQ(Read(dropped, 0, 4), (std::vector<float>{0, 0, 0, 0}));

    // A capacity of zero is raised to one.
    dropped.SetCapacity(0);
    EXPECT_EQ(dropped.GetBlockCapacity(), 1);
}

TEST(DataTailTest, ChannelPointersOffsetEveryChannelAndLeaveEmptyBuffersNull)
{
    DataTail tail;
    tail.Setup(2, 44100, 2, 2);
    float* const* at0 = tail.ChannelPointers(0);
    // The addresses are copied out before the next call, so the comparison holds even if both
    // calls return the same array with new contents.
    float* first0 = at0[0];
    float* first1 = at0[1];
    float* const* at3 = tail.ChannelPointers(3);
    EXPECT_EQ(at3[0], first0 + 3);
    EXPECT_EQ(at3[1], first1 + 3);

    DataTail empty;
    empty.Setup(2, 44100, 0, 0);
    // A buffer without length has no storage, and the offset of 5 must not be added to its null
    // pointers.
    float* const* none = empty.ChannelPointers(5);
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(none[1], nullptr);
}

TEST(DataTailTest, ASetupWithFewerChannelsAfterMoreStillWorks)
{
    DataTail tail;
    tail.Setup(4, 44100, 8, 2);
    // Shrinks from four channels of 10 samples to one channel of 4. The tail must be silent again
    // and the single channel usable, whatever the larger setup left behind.
    tail.Setup(1, 44100, 3, 1);
    EXPECT_EQ(tail.GetChannels(), 1);
    std::vector<float> input = {5, 6, 7};
    const float* pointers[] = {input.data()};
    ASSERT_TRUE(tail.Append(pointers, 3, 0));
    EXPECT_EQ(Read(tail, 0, 4), (std::vector<float>{0, 5, 6, 7}));
}

TEST(DataTailTest, ConfigureStartsWithSilentHistoryAndConsumeKeepsIt)
{
    DSP::DataTailT<float> tail;
    tail.Configure(1, 4, 3);
    std::vector<float> input = {1, 2, 3, 4};
    const float* pointers[] = {input.data()};
    // Without an offset the samples are taken from the start of the source.
    ASSERT_TRUE(tail.Append(pointers, 4));
    // Seven samples are held at this point; the first four show the three silent ones followed by
    // the first input.
    EXPECT_EQ(Read(tail, 0, 4), (std::vector<float>{0, 0, 0, 1}));
    tail.Consume(4);
    EXPECT_EQ(tail.GetFill(), 3);
    EXPECT_EQ(Read(tail, 0, 3), (std::vector<float>{2, 3, 4}));

    // A new capacity keeps the history and its fill.
    tail.SetCapacity(10);
    EXPECT_EQ(tail.GetFill(), 3);
    EXPECT_EQ(tail.GetBlockCapacity(), 10);
    // The 3 samples of history and the new capacity of 10 make 13, and the part behind the history
    // is silent.
    EXPECT_EQ(Read(tail, 0, 13), (std::vector<float>{2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Shrinking keeps the history too: 3 samples plus room for one.
    tail.SetCapacity(1);
    EXPECT_EQ(Read(tail, 0, 4), (std::vector<float>{2, 3, 4, 0}));
}

// A Configure skips the zeros it knows are there (fresh storage, or its own last fill with nothing
// written since): whichever way samples went in, the next Configure, at the size they were
// written at or another, starts from silence again.
TEST(DataTailTest, AConfigureAfterAnyWriteStartsSilentAgain)
{
    const std::vector<float> nines(12, 9.0f);
    const float* source[] = {nines.data()};
    struct Case {
        const char* name;
        void (*write)(DataTail& tail, const float* const* source);
    };
    // Each entry leaves nines behind in another way. The uncommitted one overwrites all 8 samples
    // from the front while the fill stays at 2, so the fill alone cannot tell what was written.
    // The last one leaves nines as the history itself, which SetCapacity keeps but Configure must
    // clear.
    const Case cases[] = {
        {"append", [](DataTail& tail, const float* const* s) { ASSERT_TRUE(tail.Append(s, 6)); }},
        {"in place, committed",
         [](DataTail& tail, const float* const*) {
             std::fill_n(tail.Channel(0) + tail.GetFill(), 6, 9.0f);
             ASSERT_TRUE(tail.Commit(6));
         }},
        {"in place, not committed",
         [](DataTail& tail, const float* const*) { std::fill_n(tail.ChannelPointers(0)[0], 8, 9.0f); }},
        {"history kept by a new capacity",
         [](DataTail& tail, const float* const* s) {
             ASSERT_TRUE(tail.Append(s, 6));
             tail.Consume(6);
             tail.SetCapacity(4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same size, a smaller and a larger one, because the stretch that needs zeros differs
        // with each.
        for (const int block : {6, 3, 10}) {
            DataTail tail;
            // Makes more room than the later sizes need, so that they can reuse storage that still
            // holds the nines.
            tail.Configure(1, 100, 0);
            tail.Configure(1, 6, 2);
            c.write(tail, source);
            tail.Configure(1, block, 2);
            // Reads block + 2 samples although the fill is 2, to check the room for the block as
            // well as the tail.
            EXPECT_EQ(Read(tail, 0, block + 2), std::vector<float>(static_cast<size_t>(block + 2), 0.0f));
        }
    }
}

TEST(DataTailTest, CommitCountsSamplesWrittenInPlace)
{
    DataTail tail;
    tail.Configure(1, 3, 2);
    float* samples = tail.Channel(0);
    // The tail of 2 puts the fill at 2, so index 2 is where the next block starts. Commit then
    // only counts what is already there.
    samples[2] = 5;
    samples[3] = 6;
    ASSERT_TRUE(tail.Commit(2));
    EXPECT_EQ(tail.GetFill(), 4);
    EXPECT_FALSE(tail.Commit(2));  // one sample of room left
    EXPECT_FALSE(tail.Commit(-1));
    EXPECT_EQ(tail.GetFill(), 4);
    tail.Consume(2);
    EXPECT_EQ(Read(tail, 0, 2), (std::vector<float>{5, 6}));
}

TEST(DataTailTest, ReservedRoomMakesLaterConfiguresAllocationFree)
{
    DataTail tail;
    tail.Configure(1, 4, 1);
    std::vector<float> input = {1, 2, 3};
    const float* pointers[] = {input.data()};
    ASSERT_TRUE(tail.Append(pointers, 3));
    // Makes room for a second channel although one is configured, which the two-channel set-ups
    // below rely on.
    tail.Reserve(2, 1000);
    // Contents, lengths and the channel count stay.
    EXPECT_EQ(tail.GetChannels(), 1);
    EXPECT_EQ(tail.GetFill(), 4);
    EXPECT_EQ(Read(tail, 0, 4), (std::vector<float>{0, 1, 2, 3}));

    // The buffers come from zero pages, which the counter does not see: that they stay where
    // they are shows that nothing was made anew.
    const float* const left = tail.Channel(0);
    TestSupport::AllocationCounter counter;
    // The sizes stay within the reserved 1000 samples: 64 + 900 here, and 500 + 500 below reaches
    // the limit exactly.
    tail.Configure(2, 64, 900);
    const float* const right = tail.Channel(1);
    // Going down to one channel in between must not give up the buffer of the second, whose
    // address is compared at the end.
    tail.Configure(1, 500, 500);
    tail.Configure(2, 10, 0);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(tail.Channel(0), left);
    EXPECT_EQ(tail.Channel(1), right);
    EXPECT_EQ(tail.GetFill(), 0);
    EXPECT_EQ(Read(tail, 1, 10), std::vector<float>(10, 0.0f));

    // An empty buffer still gets storage, so its channel pointer is there once it has a length.
    DataTail empty;
    empty.Reserve(1, 0);
    empty.Configure(1, 1, 0);
    EXPECT_NE(empty.Channel(0), nullptr);
}

// Reserve copies only what may be other than zero into the new room; whatever way a sample was
// written before, it is kept, and a tail nobody wrote stays silent through later set-ups.
TEST(DataTailTest, ReserveKeepsEveryWrittenSampleAndTheSilenceOfAnUnwrittenTail)
{
    struct Case {
        const char* name;
        void (*write)(DataTail&);
        std::vector<float> expected;
    };
    // The fill is 3, so the appended sample lands at index 3. The in-place cases write inside the
    // history, at index 1 directly and at index 2 through an offset pointer, without any change to
    // the fill.
    const Case cases[] = {
        {"nothing written", [](DataTail&) {}, {0, 0, 0, 0}},
        {"appended",
         [](DataTail& tail) {
             const float sample = 7;
             const float* pointers[] = {&sample};
             ASSERT_TRUE(tail.Append(pointers, 1));
         },
         {0, 0, 0, 7}},
        {"written in place", [](DataTail& tail) { tail.Channel(0)[1] = 5; }, {0, 5, 0, 0}},
        {"written through the pointer array", [](DataTail& tail) { tail.ChannelPointers(2)[0][0] = 3; }, {0, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataTail tail;
        tail.Configure(1, 4, 3);
        c.write(tail);
        tail.Reserve(1, 20000);
        EXPECT_EQ(Read(tail, 0, 4), c.expected);
    }

    DataTail silent;
    silent.Configure(1, 4, 3);
    silent.Reserve(1, 20000);
    // 512 + 19000 = 19512 samples fit into the reserved 20000, so this reads silence across nearly
    // all of the new room.
    silent.Configure(1, 512, 19000);
    EXPECT_EQ(Read(silent, 0, 19512), std::vector<float>(19512, 0.0f));
}

TEST(DataTailTest, BlockOperationsAllocateNothing)
{
    DSP::DataTailCirc tail;
    tail.Setup(2, 44100, 64, 16);
    std::vector<float> left(64, 0.5f), right(64, -0.5f);
    const float* pointers[] = {left.data(), right.data()};
    // Created after the vectors, so that their own allocations stay out of the count.
    TestSupport::AllocationCounter counter;
    for (int block = 0; block < 4; ++block) {
        // Each round fills the buffer to 16 + 64 = 80 samples and consumes it back to 16, so the
        // four rounds repeat the same steady state.
        tail.Append(pointers, 64, 0);
        tail.ChannelPointers(16);
        tail.Consume(64);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
