/*
 * Draws small shapes through the frame, rounded-rectangle and line routines into an in-memory
 * pixel surface and compares the result pixel by pixel. The surface starts opaque black, so a
 * changed pixel shows up as one that is no longer black, and expected blends come from the same
 * pixel helpers the tests name. The line tests go further: a plain reference walk over the whole
 * line draws the same random lines as the clipped drawing, and both surfaces must match exactly.
 * Lines too long for that walk are checked against pixel sets worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/PixelMemory.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/Rasterisers.h"

namespace {

using UI::Rect;

constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kWhite = 0xffffffffu;

// Owns the pixels of one drawing; the routines get the raw pointer plus the width as stride, so
// the surface must outlive the call.
struct Surface : TestSupport::PixelMemory {
    Surface(int32_t w, int32_t h) : PixelMemory(w, h, kBlack) {}
    // Edges are inclusive, hence the minus one, and the order is x1, x2, y1, y2. The clip of a
    // line is ordered left, top, right, bottom instead, so the two can't be copied from one
    // another.
    Rect all() const { return Rect(0, width - 1, 0, height - 1); }
    // The pixels no longer black.
    std::set<std::pair<int32_t, int32_t>> Touched() const
    {
        // This tells only that a pixel changed, not its value: one that was drawn but came out
        // black again is not listed.
        std::set<std::pair<int32_t, int32_t>> touched;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (at(x, y) != kBlack)
                    touched.emplace(x, y);
        return touched;
    }
};

TEST(FrameRect, BlendsEveryFramePixelOnceCornersIncluded)
{
    // The value after exactly one blend at half weight. A corner drawn by both its horizontal and
    // its vertical edge would be blended twice, come out brighter and fail the comparison.
    const uint32_t once = UI::BlendPixelWeighted(kBlack, kWhite, 128, 128);
    // Besides a normal frame, these are one row, one column and a single pixel, where opposite
    // edges fall on each other and could be blended twice.
    for (const Rect& rect : {Rect(1, 3, 1, 3), Rect(1, 3, 2, 2), Rect(2, 2, 0, 4), Rect(2, 2, 2, 2)}) {
        SCOPED_TRACE(rect.ToString().CString());
        Surface s(5, 5);
        UI::FrameRect(s.data(), s.width, s.all(), rect, kWhite, 128);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const bool inside = x >= rect.x1 && x <= rect.x2 && y >= rect.y1 && y <= rect.y2;
                const bool edge = x == rect.x1 || x == rect.x2 || y == rect.y1 || y == rect.y2;
                EXPECT_EQ(s.at(x, y), inside && edge ? once : kBlack) << x << "," << y;
            }
    }
}

TEST(FrameRect, LeavesOutEdgesOutsideTheClip)
{
    Surface s(5, 5);
    // The left edge lies left of the clip: no left column, top and bottom from the clip edge on.
    UI::FrameRect(s.data(), s.width, Rect(1, 4, 0, 4), Rect(0, 4, 0, 4), kWhite, 255);
    // Eleven pixels in all: four on top, four at the bottom and three on the right.
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t x = 1; x <= 4; ++x) {
        expected.emplace(x, 0);
        expected.emplace(x, 4);
    }
    // Rows 0 and 4 are left out because the horizontal edges already hold the right-hand corners.
    for (int32_t y = 1; y <= 3; ++y)
        expected.emplace(4, y);
    EXPECT_EQ(s.Touched(), expected);

    // Two ways to draw nothing share one surface: alpha 0, and a frame lying wholly outside its
    // clip.
    Surface untouched(5, 5);
    UI::FrameRect(untouched.data(), untouched.width, untouched.all(), Rect(0, 4, 0, 4), kWhite, 0);
    UI::FrameRect(untouched.data(), untouched.width, Rect(0, 1, 0, 1), Rect(3, 4, 3, 4), kWhite, 255);
    EXPECT_TRUE(untouched.Touched().empty());
}

TEST(FillRoundRectBand, RadiusOneCompositesEachCornerAndFillsNone)
{
    Surface s(6, 6);
    UI::FillRoundRectBand(s.data(), s.width, s.all(), Rect(0, 5, 0, 5), 1, kWhite, 255);
    // K = sqrt(1 - 0.25) ~ 0.866, L = 0: coverage 0.866 at the corner pixel itself.
    const uint32_t corner = UI::CompositePixelCoverage(kBlack, kWhite, std::sqrt(0.75f));
    // Guards the loop below: if the corner value equalled white, a fully filled corner would pass
    // unnoticed.
    EXPECT_NE(corner, kWhite);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool isCorner = (x == 0 || x == 5) && (y == 0 || y == 5);
            const bool band = x == 0 || x == 5 || y == 0 || y == 5;
            EXPECT_EQ(s.at(x, y), isCorner ? corner : band ? kWhite : kBlack) << x << "," << y;
        }
}

TEST(FillRoundRectBand, CornersAreMirrorImagesInsideTheBand)
{
    Surface s(16, 12);
    // The one-pixel margin on each side centres the shape on the surface, so x maps to 15 - x (1
    // to 14) and y to 11 - y (1 to 10).
    UI::FillRoundRectBand(s.data(), s.width, s.all(), Rect(1, 14, 1, 10), 4, kWhite, 255);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(s.at(x, y), s.at(15 - x, y));
            EXPECT_EQ(s.at(x, y), s.at(x, 11 - y));
            // The hole starts one radius inside each edge: 1 + 4 = 5 and 14 - 4 = 10 across, 5 and
            // 10 - 4 = 6 down. Anything in the hole or the margin has to stay black.
            const bool ring = x >= 1 && x <= 14 && y >= 1 && y <= 10 && !(x >= 5 && x <= 10 && y >= 5 && y <= 6);
            if (!ring) {
                EXPECT_EQ(s.at(x, y), kBlack);
            }
        }
    // The outer corner lies outside the disc; the straight bands are filled, and the disc's edge
    // next to them is anti-aliased.
    EXPECT_EQ(s.at(1, 1), kBlack);
    EXPECT_EQ(s.at(5, 1), kWhite);
    EXPECT_EQ(s.at(1, 5), kWhite);
    EXPECT_EQ(s.at(2, 2), kWhite);
    EXPECT_NE(s.at(4, 1), kWhite);
    EXPECT_NE(s.at(4, 1), kBlack);
}

TEST(RoundRects, RadiusZeroDrawsNothing)
{
    Surface s(8, 8);
    UI::FillRoundRectBand(s.data(), s.width, s.all(), Rect(0, 7, 0, 7), 0, kWhite, 255);
    // Thickness 2 would give visible straight edges, so an empty surface shows that the radius of
    // zero stops those as well as the arcs.
    UI::FrameRoundRect(s.data(), s.width, s.all(), Rect(0, 7, 0, 7), 0, 2, kWhite, 255);
    EXPECT_TRUE(s.Touched().empty());
}

TEST(FrameRoundRect, ArcsStartAtFullCoverageOnTheEdges)
{
    // Thickness 0 leaves the straight edges out, so only the arcs write.
    Surface s(10, 10);
    UI::FrameRoundRect(s.data(), s.width, s.all(), Rect(0, 9, 0, 9), 3, 0, kWhite, 255);
    // j = 0: (right, top + r) and, in the other octant, (right - r, top), at full coverage.
    EXPECT_EQ(s.at(9, 3), kWhite);
    // With right = 9 and r = 3 this is x = 9 - 3 = 6 on the top row; the next check is the
    // mirrored point on the left edge, y = 9 - 3 = 6.
    EXPECT_EQ(s.at(6, 0), kWhite);
    EXPECT_EQ(s.at(0, 6), kWhite);
    // j = 1: y = sqrt(8), I = floor((3 - 2.828) x 255 + 0.5) = 44, the major coordinate stays 3.
    const uint32_t outer = UI::CompositePixelCoverage(kBlack, kWhite, (255.0f - 44.0f) / 255.0f);
    // The two neighbouring pixels share the coverage: 211/255 goes to the outer one and the
    // remaining 44/255 to the one inside it.
    const uint32_t inner = UI::CompositePixelCoverage(kBlack, kWhite, 44.0f / 255.0f);
    EXPECT_EQ(s.at(9, 2), outer);
    EXPECT_EQ(s.at(8, 2), inner);
    EXPECT_EQ(s.at(7, 0), outer);
    EXPECT_EQ(s.at(0, 7), outer);
    EXPECT_EQ(s.at(4, 4), kBlack);

    Surface thick(10, 10);
    // Row 4 lies between the corner arcs, so the two checks below see the straight left edge
    // alone: columns 0 and 1 belong to it, column 2 does not.
    UI::FrameRoundRect(thick.data(), thick.width, thick.all(), Rect(0, 9, 0, 9), 3, 2, kWhite, 255);
    EXPECT_EQ(thick.at(1, 4), kWhite) << "straight edges are two pixels thick";
    EXPECT_EQ(thick.at(2, 4), kBlack);
}

TEST(PixelLine, SteppedLineWritesTheExpectedPixels)
{
    Surface s(6, 4);
    UI::PixelLine line;
    line.x0 = 0;
    line.y0 = 0;
    line.x1 = 3;
    line.y1 = 1;
    line.colour = kWhite;
    line.alpha = 255;
    line.pixels = s.data();
    line.stride = s.width;
    line.clip = {0, 0, 5, 3};
    line.Draw();
    // Here n = 3 and both error terms start at 3 / 2 = 1. The y term grows by 1 a step and reaches
    // 3 after the second step, so y moves to 1 together with x = 2.
    const std::set<std::pair<int32_t, int32_t>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    EXPECT_EQ(s.Touched(), expected);

    // Drawn backwards and clipped, the same pixels less the clipped one.
    Surface back(6, 4);
    line.pixels = back.data();
    std::swap(line.x0, line.x1);
    std::swap(line.y0, line.y1);
    line.clip = {1, 0, 5, 3};
    line.Draw();
    EXPECT_EQ(back.Touched(), (std::set<std::pair<int32_t, int32_t>>{{1, 0}, {2, 1}, {3, 1}}));
}

TEST(PixelLine, AlphaZeroWritesSlantedLinesUnblendedAndStraightOnesThroughFillRect)
{
    Surface s(4, 4);
    // A white ground is needed because the straight line below only darkens what it covers, which
    // black would not show.
    std::fill(s.pixels.begin(), s.pixels.end(), kWhite);
    UI::PixelLine line;
    line.colour = 0xff102030u;
    line.alpha = 0;
    line.pixels = s.data();
    line.stride = s.width;
    line.clip = {0, 0, 3, 3};
    line.x0 = 0;
    line.y0 = 1;
    line.x1 = 2;
    line.y1 = 3;
    line.Draw();
    EXPECT_EQ(s.at(0, 1), 0xff102030u);
    EXPECT_EQ(s.at(1, 2), 0xff102030u);
    EXPECT_EQ(s.at(2, 3), 0xff102030u);

    line.x0 = 0;
    line.y0 = 0;
    line.x1 = 3;
    line.y1 = 0;
    line.Draw();
    // Each colour byte becomes 255 x 255 / 256, cut to 254 = 0xfe. The line's own colour leaves no
    // trace, unlike on the slanted line above.
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(s.at(x, 0), 0xfffefefeu) << "only darkened by 255/256";

    line.alpha = 128;
    line.x0 = 3;
    line.y0 = 1;
    line.x1 = 2;
    line.y1 = 2;
    line.Draw();
    // Neither earlier line touched this pixel, so the blend starts from plain white.
    EXPECT_EQ(s.at(3, 1), UI::BlendPixel(kWhite, 0xff102030u, 128));
}

// The walk as it was before lines were clipped: every step of the whole line, each pixel written
// when it lies inside the clip.
void SteppedEverywhere(const UI::PixelLine& line)
{
    // Widened before subtracting, since the distance between two 32-bit coordinates may not fit in
    // 32 bits.
    const int64_t dx = std::abs(int64_t{line.x1} - line.x0);
    const int64_t dy = std::abs(int64_t{line.y1} - line.y0);
    const int64_t n = std::max(dx, dy);
    // Starting at half of n puts the step of the shorter axis in the middle of its run. The longer
    // axis adds n each time and so moves on every step, which means no pixel is visited twice.
    int64_t ex = n / 2;
    int64_t ey = n / 2;
    int64_t x = line.x0;
    int64_t y = line.y0;
    for (int64_t i = 0; i <= n; ++i) {
        if (x >= line.clip.left && x <= line.clip.right && y >= line.clip.top && y <= line.clip.bottom) {
            uint32_t& p = line.pixels[y * line.stride + x];
            p = line.alpha == 0 ? line.colour : UI::BlendPixel(p, line.colour, line.alpha);
        }
        ey += dy;
        ex += dx;
        if (ey >= n) {
            y += line.y1 > line.y0 ? 1 : -1;
            ey -= n;
        }
        if (ex >= n) {
            x += line.x1 > line.x0 ? 1 : -1;
            ex -= n;
        }
    }
}

// A slanted line starts its walk where it enters the clip: the pixels are those of the walk over
// the whole line, for lines from inside, from near and from far, ending anywhere, with any clip.
TEST(PixelLine, ClippedLinesKeepThePixelsOfTheWholeWalk)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(104);
    std::uniform_int_distribution<int32_t> near(-30, 80);
    std::uniform_int_distribution<int32_t> far(-(1 << 14), 1 << 14);
    std::uniform_int_distribution<int32_t> clipX(0, 49);
    std::uniform_int_distribution<int32_t> clipY(0, 39);
    // About one end in three is far away, yet within 16384 pixels so that the reference walk stays
    // quick.
    const auto end = [&] { return random() % 3 == 0 ? far(random) : near(random); };
    int drawn = 0;
    for (int round = 0; round < 4000; ++round) {
        UI::PixelLine line;
        line.x0 = near(random);
        line.y0 = near(random);
        line.x1 = end();
        line.y1 = end();
        if (random() % 2 == 0) {
            std::swap(line.x0, line.x1);
            std::swap(line.y0, line.y1);
        }
        // Horizontal and vertical lines are drawn as filled rectangles, which treat alpha 0
        // differently from the reference walk.
        if (line.x0 == line.x1 || line.y0 == line.y1)
            continue;
        line.colour = 0xff000000u | static_cast<uint32_t>(random() & 0xffffff);
        line.alpha = static_cast<uint8_t>(random() % 3 == 0 ? 0 : 100);
        int32_t a = clipX(random), b = clipX(random), c = clipY(random), d = clipY(random);
        line.clip = round % 2 == 0
                        ? UI::PixelLine::Clip{0, 0, 49, 39}
                        : UI::PixelLine::Clip{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
        Surface clipped(50, 40);
        Surface whole(50, 40);
        line.stride = 50;
        line.pixels = clipped.data();
        line.Draw();
        line.pixels = whole.data();
        SteppedEverywhere(line);
        // Compares colours, not just positions: at alpha 100 a pixel blended twice would differ.
        ASSERT_EQ(clipped.pixels, whole.pixels)
            << "(" << line.x0 << ", " << line.y0 << ") to (" << line.x1 << ", " << line.y1 << ") in (" << line.clip.left
            << ", " << line.clip.top << ", " << line.clip.right << ", " << line.clip.bottom << ")";
        drawn += clipped.Touched().empty() ? 0 : 1;
    }
    // Without this the test could pass on lines that all miss their clip, comparing black with
    // black.
    EXPECT_GT(drawn, 1000) << "many lines cross their clip";

    // Ends at the edges of the 32-bit range, too long to walk here: the walk's own arithmetic says
    // which pixels they pass.
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
        std::set<std::pair<int32_t, int32_t>> pixels;
    };
    // Both axes are equally long and step together, so x equals y all the way; the surface height
    // of 40 ends the run.
    std::set<std::pair<int32_t, int32_t>> diagonal;
    for (int32_t i = 0; i < 40; ++i)
        diagonal.emplace(i, i);
    // Here n = 2^32 - 1 and the y term starts at 2^31 - 1, so it reaches n after 2^31 steps. By
    // then x = -2^31 + 2^31 = 0, so row 1 begins exactly at the surface's left edge and row 0 gets
    // nothing.
    std::set<std::pair<int32_t, int32_t>> secondRow;
    for (int32_t x = 0; x < 50; ++x)
        secondRow.emplace(x, 1);
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"corner to corner", kMin, kMin, kMax, kMax, diagonal},
        {"corner to corner, backwards", kMax, kMax, kMin, kMin, diagonal},
        // Half the walk on row 0, the other half, from x = 0 on, on row 1.
        {"across, one row down", kMin, 0, kMax, 1, secondRow},
        {"past the surface", kMin, 100, kMax, 101, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(50, 40);
        UI::PixelLine line;
        line.x0 = c.x0;
        line.y0 = c.y0;
        line.x1 = c.x1;
        line.y1 = c.y1;
        line.colour = kWhite;
        line.pixels = s.data();
        line.stride = s.width;
        line.clip = {0, 0, 49, 39};
        line.Draw();
        EXPECT_EQ(s.Touched(), c.pixels);
    }
}

}  // namespace
