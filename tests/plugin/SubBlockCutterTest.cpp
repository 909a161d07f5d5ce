/*
 * Runs a SubBlockCutter over host blocks and checks the pieces it hands out: length, offset,
 * channel pointers and auxiliary groups. A pass has one order: Begin takes the block, Next moves
 * to a piece or returns false after the last, and the getters describe the current piece.
 * Expectations compare addresses, so the samples in the buffers play no part. The table tests
 * reuse one cutter for all their cases, so a Begin that kept state from the previous block would
 * show up.
 */
#include "plugin/SubBlockCutter.h"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

namespace {

// Holds channel 0's pointer only; the other channels need checks of their own.
struct Piece {
    uint32_t frames;
    uint32_t offset;
    float* first;

    friend bool operator==(const Piece&, const Piece&) = default;
};

// Runs the cutter over a block and notes every sub-block it handed out.
std::vector<Piece> Cut(SubBlockCutter& cutter, uint32_t frames, float* const* channels, unsigned channelCount,
                       uint32_t largest)
{
    std::vector<Piece> pieces;
    cutter.Begin(frames, channels, channelCount, largest, 0, nullptr, nullptr);
    // With no channels the channel array may be null, so it is not indexed and the piece records a
    // null pointer.
    while (cutter.Next())
        pieces.push_back(
            {cutter.GetFrames(), cutter.GetOffset(), channelCount > 0 ? cutter.GetChannels()[0] : nullptr});
    return pieces;
}

}  // namespace

TEST(SubBlockCutterTest, AHostBlockIsCutIntoPiecesOfAtMostTheLargestSize)
{
    // As long as the longest case, so each expected pointer stays inside the buffer.
    std::vector<float> left(40000);
    std::vector<float> right(40000);
    float* channels[2] = {left.data(), right.data()};
    struct Case {
        uint32_t frames;
        uint32_t largest;
        std::vector<uint32_t> pieces;
    };
    // 20000 frames at 8192 give two full pieces and 20000 - 16384 = 3616 left over. A largest size
    // of 0 counts as 1, so the cutter still advances. With 0xFFFFFFFF, a sum such as frames +
    // largest would wrap in 32 bits; the block must come out whole.
    const Case cases[] = {
        {0, 8192, {}},           {1, 8192, {1}},
        {8191, 8192, {8191}},    {8192, 8192, {8192}},
        {8193, 8192, {8192, 1}}, {20000, 8192, {8192, 8192, 3616}},
        {5, 2, {2, 2, 1}},       {3, 1, {1, 1, 1}},
        {3, 0, {1, 1, 1}},       {40000, 0xFFFFFFFF, {40000}},
    };
    SubBlockCutter cutter;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, largest " << c.largest);
        std::vector<Piece> expected;
        uint32_t offset = 0;
        for (uint32_t frames : c.pieces) {
            expected.push_back({frames, offset, left.data() + offset});
            offset += frames;
        }
        EXPECT_EQ(Cut(cutter, c.frames, channels, 2, c.largest), expected);
        // Every channel moves on with the first.
        if (!c.pieces.empty()) {
            cutter.Begin(c.frames, channels, 2, c.largest, 0, nullptr, nullptr);
            ASSERT_TRUE(cutter.Next());
            // A block of one piece stays on its first, where both distances are 0; longer ones are
            // compared on the second piece.
            ASSERT_TRUE(c.pieces.size() < 2 || cutter.Next());
            EXPECT_EQ(cutter.GetChannels()[1] - right.data(), cutter.GetChannels()[0] - left.data());
            // Ends the block with pieces possibly still to come; the next case begins again on the
            // same cutter.
            cutter.End();
        }
    }
}

TEST(SubBlockCutterTest, NullBuffersRunNothingUnlessThereAreNoChannels)
{
    SubBlockCutter cutter;
    EXPECT_TRUE(Cut(cutter, 512, nullptr, 2, 256).empty());
    // A null array is fine when the count is 0: the block is still cut, at offsets 0 and 256.
    EXPECT_EQ(Cut(cutter, 512, nullptr, 0, 256), (std::vector<Piece>{{256, 0, nullptr}, {256, 256, nullptr}}));

    // A missing channel stays missing in every piece; the others move on.
    std::vector<float> right(512);
    float* channels[2] = {nullptr, right.data()};
    cutter.Begin(512, channels, 2, 256, 0, nullptr, nullptr);
    ASSERT_TRUE(cutter.Next());
    // The second piece is the telling one: an offset of 256 added to the missing channel would
    // make it non-null.
    ASSERT_TRUE(cutter.Next());
    EXPECT_EQ(cutter.GetChannels()[0], nullptr);
    EXPECT_EQ(cutter.GetChannels()[1], right.data() + 256);
}

// The flags up to hostCount describe what the host passes; the rest is what the second piece must
// show.
struct GroupCase {
    const char* name;
    bool withArray;
    bool firstPresent;
    bool secondPresent;
    uint32_t hostCount;
    uint32_t seenCount;
    bool firstSeen;
    bool secondSeen;
};

// Each piece hands the groups on moved to its own first frame, as far as they are complete; outside
// a piece nothing is handed out.
TEST(SubBlockCutterTest, AuxiliaryGroupsArePassedAlongMovedOnWithEachPiece)
{
    std::array<float, 64> first{};
    std::array<float, 64> second{};
    std::array<float*, 30> pointers{};
    const GroupCase cases[] = {
        {"complete pair", true, true, true, 2, 2, true, true},
        {"null after the first", true, true, false, 2, 1, true, false},
        {"null first keeps its count", true, false, true, 2, 2, false, false},
        {"no array keeps its count", false, true, true, 2, 2, false, false},
        {"more channels than a group carries", true, true, true, 30, HostProtocol::kMaxChannels, true, true},
        {"no channels", true, true, true, 0, 0, false, false},
    };
    SubBlockCutter cutter;
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Refills all 30 entries, since the previous case may have left nulls in the first two.
        for (float*& p : pointers)
            p = first.data();
        pointers[0] = c.firstPresent ? first.data() : nullptr;
        pointers[1] = c.secondPresent ? second.data() : nullptr;
        float** groups[1] = {c.withArray ? pointers.data() : nullptr};
        const uint32_t counts[1] = {c.hostCount};
        // 48 frames at 16 make three pieces; the main channels are absent, which does not stop the
        // cutting.
        cutter.Begin(48, nullptr, 0, 16, 1, groups, counts);
        ASSERT_TRUE(cutter.Next());
        // On the second piece, which starts at frame 16, hence the + 16 below.
        ASSERT_TRUE(cutter.Next());
        const AuxiliaryGroups& seen = cutter.GetAuxiliaryGroups();
        ASSERT_NE(seen.channels, nullptr);
        EXPECT_EQ(seen.count, 1u);
        EXPECT_EQ(seen.frames, 16u);
        EXPECT_EQ((*seen.channelCounts)[0], c.seenCount);
        EXPECT_EQ((*seen.channels)[0][0], c.firstSeen ? first.data() + 16 : nullptr);
        // Read even when the count is 0 or 1: entries past the count must be null.
        EXPECT_EQ((*seen.channels)[0][1], c.secondSeen ? second.data() + 16 : nullptr);
        ASSERT_TRUE(cutter.Next());
        EXPECT_FALSE(cutter.Next());
        // The Next that returned false has already withdrawn the groups, without a call to End.
        EXPECT_EQ(cutter.GetAuxiliaryGroups().channels, nullptr);
        EXPECT_EQ(cutter.GetAuxiliaryGroups().count, 0u);
    }
}

TEST(SubBlockCutterTest, MoreGroupsThanABlockCarriesAreHeldToTheLimit)
{
    SubBlockCutter cutter;
    // Both group arrays are null, so only the count is at stake here.
    cutter.Begin(8, nullptr, 0, 8, 1000, nullptr, nullptr);
    ASSERT_TRUE(cutter.Next());
    EXPECT_EQ(cutter.GetAuxiliaryGroups().count, HostProtocol::kMaxAuxiliaryGroups);
    // A block that ends early (one that threw) hands nothing out afterwards.
    cutter.End();
    EXPECT_EQ(cutter.GetAuxiliaryGroups().channels, nullptr);
    EXPECT_FALSE(cutter.Next());
}

TEST(SubBlockCutterTest, CuttingAllocatesNothing)
{
    std::vector<float> left(20000);
    std::vector<float> right(20000);
    float* channels[2] = {left.data(), right.data()};
    std::array<float*, 2> groupChannels = {left.data(), right.data()};
    float** groups[HostProtocol::kMaxAuxiliaryGroups] = {};
    uint32_t counts[HostProtocol::kMaxAuxiliaryGroups] = {};
    for (uint32_t g = 0; g < HostProtocol::kMaxAuxiliaryGroups; ++g) {
        groups[g] = groupChannels.data();
        counts[g] = 2;
    }
    SubBlockCutter cutter;
    uint32_t pieces = 0;
    // Created after the buffers, so that their allocations are not counted.
    TestSupport::AllocationCounter counter;
    cutter.Begin(20000, channels, 2, 512, HostProtocol::kMaxAuxiliaryGroups, groups, counts);
    while (cutter.Next())
        ++pieces;
    cutter.End();
    EXPECT_EQ(counter.Count(), 0u);
    // 39 full pieces cover 19968 frames, and a last one takes the remaining 32.
    EXPECT_EQ(pieces, 40u);
}
