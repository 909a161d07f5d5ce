/*
 * Checks the arithmetic for placing a piece of pixels in content that wraps at both edges, first
 * as plain functions and then through a quad. The quad tests share a vector of strings with their
 * RecordingQuad, which adds a line for each allocation and upload, so an expected log also proves
 * that nothing else happened. Resize has to come before Upload, since an unsized quad takes no
 * pixels. The remaining tests cover layer depths, view origins and the bounded frame rate history.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/graphics/RecordingDrawing.h"
#include "ui/graphics/gl/TextureQuad.h"

namespace {

using Lumavane::UploadRect;

// The cases fill this by position: content size, piece size, destination, then the expected parts
// as source corner, destination corner and size.
struct SplitCase {
    const char* name;
    int32_t contentWidth, contentHeight, width, height, x, y;
    std::vector<UploadRect> expected;
};

class SplitWrappedTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWrappedTest, LandsInsideTheContent)
{
    const SplitCase& c = GetParam();
    const Lumavane::UploadRects parts =
        Lumavane::SplitWrapped(c.contentWidth, c.contentHeight, c.width, c.height, c.x, c.y);
    // Stops here on a wrong count, because the loop indexes both lists by the same i.
    ASSERT_EQ(parts.size(), c.expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const UploadRect& got = parts[i];
        const UploadRect& want = c.expected[i];
        EXPECT_EQ(std::vector<int32_t>({got.sourceX, got.sourceY, got.x, got.y, got.width, got.height}),
                  std::vector<int32_t>({want.sourceX, want.sourceY, want.x, want.y, want.width, want.height}))
            << "part " << i;
        EXPECT_LE(got.x + got.width, c.contentWidth);
        EXPECT_LE(got.y + got.height, c.contentHeight);
    }
}

// In FourPieces, columns 290 to 309 run 10 past a width of 300, and rows 195 to 204 run 5 past a
// height of 200. The overhang restarts at 0, with source offsets of 10 and 5. FarDestination
// reduces 230 to 30 modulo 100 and -20 to 30 modulo 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitWrappedTest,
    ::testing::Values(
        SplitCase{"InPlace", 300, 200, 20, 10, 10, 20, {{0, 0, 10, 20, 20, 10}}},
        // Over both edges: in place, wrapped to column 0, to row 0, and in both.
        SplitCase{"FourPieces",
                  300,
                  200,
                  20,
                  10,
                  290,
                  195,
                  {{0, 0, 290, 195, 10, 5}, {10, 0, 0, 195, 10, 5}, {0, 5, 290, 0, 10, 5}, {10, 5, 0, 0, 10, 5}}},
        SplitCase{"RightEdge", 100, 50, 10, 50, 95, 0, {{0, 0, 95, 0, 5, 50}, {5, 0, 0, 0, 5, 50}}},
        // Destinations outside the content are reduced modulo its size.
        SplitCase{"FarDestination", 100, 50, 10, 10, 230, -20, {{0, 0, 30, 30, 10, 10}}},
        // A piece larger than the content is cut to it.
        SplitCase{"LargerThanContent", 100, 50, 150, 80, 0, 0, {{0, 0, 0, 0, 100, 50}}},
        SplitCase{"LargerAndShifted", 100, 50, 150, 50, 40, 0, {{0, 0, 40, 0, 60, 50}, {60, 0, 0, 0, 40, 50}}},
        SplitCase{"EmptyContent", 0, 0, 10, 10, 0, 0, {}}, SplitCase{"EmptyPiece", 100, 50, 0, 10, 5, 5, {}}),
    [](const ::testing::TestParamInfo<SplitCase>& param) { return std::string(param.param.name); });

TEST(GLTextureQuadTest, AllocatesInPowersOfTwoAndReusesThem)
{
    const auto lines = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& log = *lines;
    TestSupport::RecordingQuad quad(lines, 0);
    quad.Resize(300, 200);
    EXPECT_EQ(quad.GetTextureWidth(), 512);
    EXPECT_EQ(quad.GetTextureHeight(), 256);
    // The share of the texture that the content covers: 300 / 512 across and 200 / 256 down.
    EXPECT_FLOAT_EQ(quad.GetS(), 0.5859375f);
    EXPECT_FLOAT_EQ(quad.GetT(), 0.78125f);
    // 310x250 still fits 512x256, so the log gains no line; a width of 600 then forces 1024.
    quad.Resize(310, 250);
    EXPECT_EQ(quad.GetWidth(), 310);
    quad.Resize(600, 200);
    EXPECT_EQ(quad.GetTextureWidth(), 1024);
    EXPECT_EQ(log, (std::vector<std::string>{"quad 0 allocate 512x256", "quad 0 allocate 1024x256"}));
}

TEST(GLTextureQuadTest, PowersOfTwoOfSmallSizesAreOne)
{
    EXPECT_EQ(Lumavane::PowerOfTwoAtLeast(0), 1);
    EXPECT_EQ(Lumavane::PowerOfTwoAtLeast(1), 1);
    EXPECT_EQ(Lumavane::PowerOfTwoAtLeast(2), 2);
    EXPECT_EQ(Lumavane::PowerOfTwoAtLeast(257), 512);
}

TEST(GLTextureQuadTest, UploadSplitsAtTheWrapAndKeepsTheSourceRows)
{
    const auto lines = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& log = *lines;
    TestSupport::RecordingQuad quad(lines, 0);
    quad.Resize(300, 200);
    // Drops the allocation line, leaving just the uploads to compare.
    log.clear();
    // Each pixel names its own column and row in the piece.
    std::vector<uint32_t> piece(20 * 10);
    for (uint32_t row = 0; row < 10; ++row)
        for (uint32_t column = 0; column < 20; ++column)
            piece[row * 20 + column] = (row << 8) | column;
    quad.Upload(piece.data(), 20, 10, 20, 290, 195);
    EXPECT_EQ(log, (std::vector<std::string>{"quad 0 upload 10x5 at 290,195", "quad 0 upload 10x5 at 0,195",
                                             "quad 0 upload 10x5 at 290,0", "quad 0 upload 10x5 at 0,0"}));
    EXPECT_EQ(quad.Texel(290, 195), 0x000u);
    EXPECT_EQ(quad.Texel(0, 195), 0x00Au);
    EXPECT_EQ(quad.Texel(290, 0), 0x500u);
    // Column 9, row 4 lies in the part wrapped both ways: source column 10 + 9 = 19 (0x13) and row
    // 5 + 4 = 9, hence 0x913.
    EXPECT_EQ(quad.Texel(9, 4), 0x913u);
}

TEST(GLTextureQuadTest, UploadBeforeSizingWritesNothing)
{
    const auto lines = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& log = *lines;
    TestSupport::RecordingQuad quad(lines, 0);
    const uint32_t pixel = 1;
    quad.Upload(&pixel, 1, 1, 1, 0, 0);
    EXPECT_TRUE(log.empty());
}

TEST(GLTextureQuadTest, ExplodedLayersSpreadToDepth500)
{
    // Depth is 500 * layer / count, so the last layer lands exactly on 500.
    EXPECT_NEAR(Lumavane::ExplodedDepth(1, 3), 166.67f, 0.01f);
    EXPECT_NEAR(Lumavane::ExplodedDepth(2, 3), 333.33f, 0.01f);
    EXPECT_FLOAT_EQ(Lumavane::ExplodedDepth(3, 3), 500.0f);
}

TEST(GLTextureQuadTest, ViewOriginsWrapIntoTheContent)
{
    // A negative origin must come out in range, where the % operator alone would leave -20. A size
    // of 0 gives 0 and must not be divided by.
    EXPECT_EQ(Lumavane::WrapOrigin(130, 100), 30);
    EXPECT_EQ(Lumavane::WrapOrigin(-20, 50), 30);
    EXPECT_EQ(Lumavane::WrapOrigin(-100, 100), 0);
    EXPECT_EQ(Lumavane::WrapOrigin(7, 0), 0);
}

TEST(GLTextureQuadTest, HistoriesKeepTheNewest400)
{
    Lumavane::FrameRateHistory history;
    for (int i = 0; i < 450; ++i) {
        const double measured = 50.0 + i;
        history.Record(60.0 + i, i % 2 == 0 ? &measured : nullptr, static_cast<uint32_t>(i));
    }
    // The first 50 of 450 entries are dropped, so the oldest rate left is 60 + 50 = 110. A null
    // measurement adds nothing: the 225 even rounds stay below the limit and all remain.
    EXPECT_EQ(history.published.size(), 400u);
    EXPECT_EQ(history.published.front(), 110.0);
    EXPECT_EQ(history.queued.back(), 449u);
    EXPECT_EQ(history.measured.size(), 225u);
}

}  // namespace
