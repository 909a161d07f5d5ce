#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "plugin/BackgroundCursor.h"

namespace {

// Visits per element over a run of equal blocks.
std::vector<int> VisitsOver(int elements, uint32_t frames, int blocks)
{
    BackgroundCursor cursor;
    std::vector<int> visits(static_cast<size_t>(elements), 0);
    for (int block = 0; block < blocks; ++block) {
        const BackgroundCursor::Visit visit = cursor.Advance(elements, frames);
        for (int i = 0; i < visit.count; ++i)
            ++visits[static_cast<size_t>((visit.first + i) % elements)];
    }
    return visits;
}

struct PaceCase {
    int elements;
    uint32_t frames;
    int blocks;
    // Every element visited this often over the run.
    int visitsEach;
};

TEST(BackgroundCursorTest, EveryElementIsVisitedOncePer81920Frames)
{
    const PaceCase cases[] = {
        {10, 512, 160, 1},                     // one element every 16 blocks
        {10, 512, 320, 2}, {10, 8192, 10, 1},  // one element per block
        {10, 8192, 30, 3}, {4, 40960, 2, 1},   // two elements per block
        {4, 40960, 6, 3},  {3, 81920, 2, 2},   // more visits than elements: all of them, each once
        {1, 64, 1280, 1},
    };
    for (const PaceCase& c : cases) {
        const std::vector<int> visits = VisitsOver(c.elements, c.frames, c.blocks);
        EXPECT_EQ(visits, std::vector<int>(static_cast<size_t>(c.elements), c.visitsEach))
            << c.elements << " elements, " << c.frames << " frames, " << c.blocks << " blocks";
    }
}

TEST(BackgroundCursorTest, SmallBlocksSpendABudgetBeforeTheNextVisit)
{
    BackgroundCursor cursor;
    std::vector<int> visitedBlocks;
    for (int block = 0; block < 40; ++block) {
        if (cursor.Advance(10, 512).count == 1)
            visitedBlocks.push_back(block);
    }
    EXPECT_EQ(visitedBlocks, (std::vector<int>{0, 16, 32}));
}

TEST(BackgroundCursorTest, RoundRobinWrapsAndResumesAfterTheLastVisited)
{
    BackgroundCursor cursor;
    // 4 elements × 40960 frames: two per block, 0-1, 2-3, 0-1.
    EXPECT_EQ(cursor.Advance(4, 40960).first, 0);
    EXPECT_EQ(cursor.Advance(4, 40960).first, 2);
    EXPECT_EQ(cursor.Position(), 0);
    // Three per block over five elements: 0-2, then 3, 4 and 0.
    BackgroundCursor three;
    EXPECT_EQ(three.Advance(5, 49152).count, 3);
    const BackgroundCursor::Visit wrapped = three.Advance(5, 49152);
    EXPECT_EQ(wrapped.first, 3);
    EXPECT_EQ(wrapped.count, 3);
    EXPECT_EQ(three.Position(), 1);
}

TEST(BackgroundCursorTest, AShrunkElementMapStartsAtItsLastElement)
{
    BackgroundCursor cursor;
    for (int i = 0; i < 7; ++i)
        cursor.Advance(10, 8192);
    ASSERT_EQ(cursor.Position(), 7);
    const BackgroundCursor::Visit visit = cursor.Advance(5, 16384);
    EXPECT_EQ(visit.first, 4);
    EXPECT_EQ(visit.count, 1);
    EXPECT_EQ(cursor.Position(), 0);
}

TEST(BackgroundCursorTest, NoElementsClearTheCursor)
{
    BackgroundCursor cursor;
    cursor.Advance(10, 512);
    cursor.Advance(4, 40960);
    const BackgroundCursor::Visit visit = cursor.Advance(0, 512);
    EXPECT_EQ(visit.count, 0);
    EXPECT_EQ(cursor.Position(), 0);
    EXPECT_EQ(cursor.Budget(), 0);
}

// A huge host block over many elements must not wrap the work figure into a negative value.
TEST(BackgroundCursorTest, HugeBlocksVisitEveryElement)
{
    BackgroundCursor cursor;
    const BackgroundCursor::Visit visit = cursor.Advance(1000, 4000000000u);
    EXPECT_EQ(visit.first, 0);
    EXPECT_EQ(visit.count, 1000);
}

// A block that the budget covers passes without the elements; every other block takes the full
// step: the visits come out exactly as from the full step alone, over changing block sizes and
// element counts.
TEST(BackgroundCursorTest, PassingWithoutVisitGivesTheFullStepsVisits)
{
    struct Step {
        int elements;
        uint32_t frames;
    };
    const std::vector<Step> steps = [] {
        std::vector<Step> s;
        const uint32_t sizes[] = {32, 64, 1, 7, 333, 4096, 8192, 65536, 512};
        const int counts[] = {12, 12, 3, 0, 1, 12, 2600, 12};
        for (int i = 0; i < 4000; ++i)
            s.push_back({counts[(i / 97) % std::size(counts)], sizes[(i / 13) % std::size(sizes)]});
        return s;
    }();
    BackgroundCursor full;
    BackgroundCursor passing;
    int passed = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "block " << i << ": " << steps[i].elements << " elements, "
                                        << steps[i].frames << " frames");
        const BackgroundCursor::Visit expected = full.Advance(steps[i].elements, steps[i].frames);
        BackgroundCursor::Visit got;
        if (passing.PassWithoutVisit(steps[i].elements, steps[i].frames))
            ++passed;
        else
            got = passing.Advance(steps[i].elements, steps[i].frames);
        ASSERT_EQ(got.first, expected.first);
        ASSERT_EQ(got.count, expected.count);
        ASSERT_EQ(passing.Position(), full.Position());
        ASSERT_EQ(passing.Budget(), full.Budget());
    }
    // The run has small blocks the budget covers: the cheap path was taken.
    EXPECT_GT(passed, 0);
}

}  // namespace
