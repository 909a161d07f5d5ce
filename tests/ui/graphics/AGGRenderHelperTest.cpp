/*
 * Draws shapes through an AGG render helper into small in-memory canvases and checks the resulting
 * pixels, mostly white on opaque black. A canvas owns the pixels and its helper writes into them,
 * asking the clip and offset providers where it may draw and from which origin. Shapes are either
 * filled or stroked in one call, or added as coverage and rendered in a second one. That coverage,
 * and the gamma last set, stay in the helper's rasterizer between calls, so the order of draws
 * matters. The painter tests build on this: a painter forwards polylines to a shared helper and
 * can render held coverage again while nothing else has used the rasterizer.
 */
#include <gtest/gtest.h>

#include <agg_gamma_functions.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/PixelMemory.h"
#include "ui/graphics/AGGRenderHelper.h"

namespace {

using UI::AGGRenderHelperRGBA;
using UI::Point;
using UI::Rect;

constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kWhite = 0xffffffffu;
const agg::rgba8 kWhiteColour = UI::AGGColor(kWhite);

// The pixels belong to the base class, which is constructed before the helper, so data() is valid
// when the helper takes it. The row stride passed is the width, counted in pixels. The helper is
// held by shared_ptr because painters take it that way.
struct Canvas : TestSupport::PixelMemory {
    Canvas(int32_t w, int32_t h, float scale = 1.0f)
        : PixelMemory(w, h, kBlack), helper(std::make_shared<AGGRenderHelperRGBA>(data(), w, h, w, scale, nullptr))
    {
    }
    // Compares with the black fill only, so a shape drawn in black would go unnoticed; the tests
    // draw in white for that reason.
    bool Untouched() const
    {
        return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == kBlack; });
    }
    std::shared_ptr<AGGRenderHelperRGBA> helper;
};

TEST(AGGRenderHelper, ColoursAreTakenByteByByte)
{
    // The top byte is alpha and the others follow as red, green and blue: 0x80102030 gives a =
    // 0x80, r = 0x10, g = 0x20, b = 0x30.
    const agg::rgba8 colour = UI::AGGColor(0x80102030u);
    EXPECT_EQ(colour.r, 0x10);
    EXPECT_EQ(colour.g, 0x20);
    EXPECT_EQ(colour.b, 0x30);
    EXPECT_EQ(colour.a, 0x80);
}

TEST(AGGRenderHelper, SquareRectCoversExactlyItsPixels)
{
    Canvas c(14, 14);
    // Rect takes left, right, top, bottom, with right and bottom included, so 0 to 9 is ten
    // pixels. The canvas is 14 wide so that a spill into columns or rows 10 to 13 would show. With
    // zero radii the edges lie on pixel borders and no pixel is partly covered.
    c.helper->FillRoundedRect(Rect(0, 9, 0, 9), 0.0f, 0.0f, kWhiteColour);
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 14; ++x)
            EXPECT_EQ(c.at(x, y), x <= 9 && y <= 9 ? kWhite : kBlack) << x << "," << y;
}

TEST(AGGRenderHelper, RoundedCornersArePartlyCovered)
{
    Canvas c(12, 12);
    c.helper->FillRoundedRect(Rect(0, 9, 0, 9), 3.0f, 3.0f, kWhiteColour);
    // With radius 3 the corner circle has its centre at (3, 3). The inner corner of pixel (0, 0),
    // at (1, 1), is about 2.83 away and inside; its outer corner is about 4.24 away and outside.
    // The pixel therefore gets a blend, neither pure black nor pure white.
    for (const Point corner : {Point(0, 0), Point(9, 0), Point(0, 9), Point(9, 9)}) {
        SCOPED_TRACE(testing::Message() << corner.x << "," << corner.y);
        EXPECT_NE(c.at(corner.x, corner.y), kBlack);
        EXPECT_NE(c.at(corner.x, corner.y), kWhite);
    }
    EXPECT_EQ(c.at(5, 0), kWhite);
    EXPECT_EQ(c.at(0, 5), kWhite);
    EXPECT_EQ(c.at(5, 5), kWhite);
    // Column 10 is the first one past the included right edge 9.
    EXPECT_EQ(c.at(10, 5), kBlack);
}

TEST(AGGRenderHelper, LogicalPointsAreScaledThenOffset)
{
    Canvas c(16, 4, 2.0f);
    // The offset is in device pixels and is added after scaling. The one logical pixel at 0
    // becomes two device pixels, 0 and 1, and then moves to columns 10 and 11. Scaling the offset
    // too would put it at 20, outside the 16 columns.
    c.helper->offsetProvider = [] { return Point(10, 0); };
    c.helper->FillRoundedRect(Rect(0, 0, 0, 0), 0.0f, 0.0f, kWhiteColour);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(c.at(x, y), x >= 10 && x <= 11 && y <= 1 ? kWhite : kBlack) << x << "," << y;
    // The same order seen through the transform itself: x = 3 * 2 + 10 = 16 and y = 1 * 2 + 0 = 2.
    const agg::trans_affine transform = c.helper->CurrentTransform();
    double x = 3.0;
    double y = 1.0;
    transform.transform(&x, &y);
    EXPECT_EQ(x, 16.0);
    EXPECT_EQ(y, 2.0);
}

TEST(AGGRenderHelper, OutlineRadiusIsLimitedToHalfTheSmallerSide)
{
    Canvas limited(16, 12);
    Canvas huge(16, 12);
    // Rows 1 to 6 are six pixels high. The middle of a one-pixel outline inside them runs along a
    // box 5 high, and half of that is 2.5, the largest radius that fits. A radius of 100 must come
    // out the same.
    limited.helper->StrokeRoundedRect(Rect(1, 10, 1, 6), 2.5f, 2.5f, 1.0f, kWhiteColour, 1.0f);
    huge.helper->StrokeRoundedRect(Rect(1, 10, 1, 6), 100.0f, 100.0f, 1.0f, kWhiteColour, 1.0f);
    // Without this check, two blank canvases would pass the comparison below.
    EXPECT_FALSE(limited.Untouched());
    EXPECT_EQ(huge.pixels, limited.pixels);
}

TEST(AGGRenderHelper, DottedLineAtScaleTwoAlternatesEveryTwoPixels)
{
    Canvas c(40, 6, 2.0f);
    // At scale 2 the line from 0 to 20 spans all 40 columns, and a dash or gap of 1 is two pixels:
    // columns 0 and 1 white, 2 and 3 black. The line's middle is at y = 2 in pixels and its width
    // is two pixels, so it fills exactly rows 1 and 2.
    const float xs[2] = {0.0f, 20.0f};
    const float ys[2] = {1.0f, 1.0f};
    c.helper->StrokeDashedLine(xs, ys, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, kWhiteColour);
    for (int32_t y : {1, 2})
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(c.at(x, y), (x / 2) % 2 == 0 ? kWhite : kBlack) << x << "," << y;
    for (int32_t x = 0; x < 40; ++x) {
        EXPECT_EQ(c.at(x, 0), kBlack);
        EXPECT_EQ(c.at(x, 3), kBlack);
    }
}

// Only the part of a dashed line that can reach the clip is dashed, its start moved on by whole
// periods: a line that starts (and ends) far beyond the surface draws the dashes of one that
// starts a whole number of periods later, whatever the scale, offset, dash start or direction.
TEST(AGGRenderHelper, DashedLinesFarLongerThanTheClipKeepTheirPhase)
{
    // The value is 5242880. Sums such as -2 - 5242880 are whole numbers below 2^24, which a float
    // holds exactly, so no rounding can shift the dashes and blur the comparison.
    constexpr float kPeriods = 5.0f * (1 << 20);  // dash 3 and gap 2, a million times
    // The nearer line's ends lie just off the 48-pixel surface, too close to it to be cut.
    struct Case {
        const char* name;
        float scale;
        Point offset;
        float dashStart;
        bool vertical;
        bool backwards;
        float start;
        float end;
    };
    // The ends are logical and lie just past pixel 48 after scale and offset: 25 * 2 = 50 at scale
    // 2, and 31 * 1.5 + 2 = 48.5 for the moved vertical line.
    const Case cases[] = {
        {"across", 1.0f, Point(0, 0), 0.0f, false, false, -2.0f, 50.0f},
        {"down, from a dash start", 1.0f, Point(0, 0), 1.5f, true, false, -2.0f, 50.0f},
        {"backwards at scale 2", 2.0f, Point(0, 0), 0.0f, false, true, -2.0f, 25.0f},
        {"at scale 1.5, moved", 1.5f, Point(3, 2), 4.0f, true, true, -2.0f, 31.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draws the case's line made longer by the given lengths at its low and high end, and
        // returns a copy of the pixels, since the canvas ends with the call.
        const auto draw = [&](float before, float after) {
            Canvas canvas(48, 48, c.scale);
            canvas.helper->offsetProvider = [&c] { return c.offset; };
            const float first = c.start - before;
            const float last = c.end + after;
            // A backwards line starts at the high end, so there it is the second length that moves
            // the start, and with it the dash phase.
            const float along[2] = {c.backwards ? last : first, c.backwards ? first : last};
            const float across[2] = {7.0f, 7.0f};
            canvas.helper->StrokeDashedLine(c.vertical ? across : along, c.vertical ? along : across, 1.0f, 3.0f, 2.0f,
                                            c.dashStart, 1.0f, kWhiteColour);
            return canvas.pixels;
        };
        // The unextended line is the reference; the check after it makes sure it left something to
        // compare with.
        const std::vector<uint32_t> near = draw(0.0f, 0.0f);
        EXPECT_NE(near, Canvas(48, 48).pixels);
        // Both ends are extended together and then each alone, so a wrong phase at one end can't
        // be hidden by the other.
        EXPECT_EQ(draw(kPeriods, kPeriods), near);
        EXPECT_EQ(draw(kPeriods, 0.0f), near);
        EXPECT_EQ(draw(0.0f, kPeriods), near);
    }
    // Nothing of a line beside the clip reaches the surface.
    Canvas beside(48, 48);
    // The line is one pixel wide at y = 60, well below the last row, 47, though it spans every
    // column.
    const float xs[2] = {-kPeriods, kPeriods};
    const float ys[2] = {60.0f, 60.0f};
    beside.helper->StrokeDashedLine(xs, ys, 1.0f, 3.0f, 2.0f, 0.0f, 1.0f, kWhiteColour);
    EXPECT_TRUE(beside.Untouched());
}

TEST(AGGRenderHelper, GammaCarriesOverToShapesWithoutOne)
{
    // With alpha 0 the stroke changes no pixel, yet it still sets the gamma. A difference in the
    // later fill can then come only from the gamma left behind.
    const agg::rgba8 invisible(0, 0, 0, 0);
    Canvas afterStroke(24, 24);
    afterStroke.helper->StrokeCircle(12.0f, 12.0f, 1.0f, 5.0f, 0.8f, invisible);
    EXPECT_EQ(afterStroke.helper->gamma, 0.8f);
    // FillCircle takes no gamma argument, so it uses what the rasterizer already has. The radius
    // of 7.5 gives many partly covered edge pixels, the only ones a power curve changes, since 0
    // and 1 map to themselves.
    afterStroke.helper->FillCircle(12.0f, 12.0f, 7.5f, kWhiteColour);

    Canvas plain(24, 24);
    plain.helper->FillCircle(12.0f, 12.0f, 7.5f, kWhiteColour);

    Canvas explicitGamma(24, 24);
    // Sets the curve straight on the rasterizer, giving the result the carried gamma must match.
    explicitGamma.helper->rasterizer->gamma(agg::gamma_power(0.8));
    explicitGamma.helper->FillCircle(12.0f, 12.0f, 7.5f, kWhiteColour);

    EXPECT_EQ(afterStroke.pixels, explicitGamma.pixels);
    // Shows that 0.8 has a visible effect here; otherwise the equality above would prove nothing.
    EXPECT_NE(afterStroke.pixels, plain.pixels);
}

TEST(AGGRenderHelper, EmptyClipDrawsNothing)
{
    Canvas c(12, 12);
    // Right 2 is less than left 6, so this clip holds no pixel.
    c.helper->clipProvider = [] { return Rect(6, 2, 0, 11); };
    c.helper->FillRoundedRect(Rect(0, 9, 0, 9), 2.0f, 2.0f, kWhiteColour);
    c.helper->FillCircle(5.0f, 5.0f, 4.0f, kWhiteColour);
    const float xs[3] = {0.0f, 10.0f, 0.0f};
    const float ys[3] = {0.0f, 5.0f, 10.0f};
    // The two-step path has to respect the empty clip as well as the direct fills above.
    c.helper->AddPolygon(xs, ys, 3);
    c.helper->RenderCoverage(kWhiteColour);
    EXPECT_TRUE(c.Untouched());
}

TEST(AGGRenderHelper, ShapesFollowTheClipOfTheMoment)
{
    Canvas c(12, 12);
    Rect clip(0, 4, 0, 11);
    // The lambda refers to the local variable, so assigning to it below changes the clip without
    // telling the helper. Each shape must therefore ask the provider anew.
    c.helper->clipProvider = [&clip] { return clip; };
    c.helper->FillRoundedRect(Rect(0, 9, 0, 9), 0.0f, 0.0f, kWhiteColour);
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(c.at(x, 3), x <= 4 ? kWhite : kBlack) << x;
    // This clip is the bottom row alone. A line one wide at y = 11.5 covers exactly that row, and
    // column 11 lies outside the former clip, so a stale clip would leave it black.
    clip = Rect(0, 11, 11, 11);
    c.helper->StrokeLine(0.0f, 11.5f, 12.0f, 11.5f, 1.0f, kWhiteColour);
    EXPECT_EQ(c.at(11, 11), kWhite);
}

TEST(AGGRenderHelper, CoverageStaysForAnotherRender)
{
    Canvas c(12, 12);
    const float xs[4] = {1.0f, 11.0f, 11.0f, 1.0f};
    const float ys[4] = {1.0f, 1.0f, 11.0f, 11.0f};
    c.helper->AddPolygon(xs, ys, 4);
    EXPECT_TRUE(c.Untouched()) << "adding does not render";
    // Half alpha makes repeated rendering visible: blue goes from 0 to about 128, and then about
    // halfway from there to 255. Opaque white would look the same after one render or two.
    const agg::rgba8 halfWhite(255, 255, 255, 128);
    c.helper->RenderCoverage(halfWhite);
    const uint32_t once = c.at(5, 5);
    c.helper->RenderCoverage(halfWhite);
    EXPECT_NE(once, kBlack);
    EXPECT_GT(c.at(5, 5) & 0xff, once & 0xff) << "the same coverage rendered again";
    // The polygon starts at 1, so pixel (0, 0) stays outside it.
    EXPECT_EQ(c.at(0, 0), kBlack);
}

TEST(AGGPainter, DrawsAPolylineThroughItsHelperOrNothing)
{
    const float xs[3] = {1.0f, 10.0f, 10.0f};
    const float ys[3] = {2.0f, 2.0f, 10.0f};
    Canvas painted(12, 12);
    UI::AGGPainter painter("MiniSpectrum Bands Curve", painted.helper);
    // The painter takes a packed colour and does both steps itself; the direct canvas below
    // repeats them by hand to give the expected pixels.
    painter.DrawPolyline(xs, ys, 3, 2.0f, kWhite, 1.0f);

    Canvas direct(12, 12);
    direct.helper->AddStrokedPolyline(xs, ys, 3, 2.0f, 1.0f);
    direct.helper->RenderCoverage(kWhiteColour);
    EXPECT_FALSE(direct.Untouched());
    EXPECT_EQ(painted.pixels, direct.pixels);

    // A painter may have no helper. Its draw call must then simply return, so reaching the end of
    // the test is the check.
    UI::AGGPainter detached("RGBASlider Renderer", nullptr);
    detached.DrawPolyline(xs, ys, 3, 2.0f, kWhite, 1.0f);
}

TEST(AGGPainter, ThePolylineCacheComparesPointsClipOriginAndHelper)
{
    Canvas c(12, 12);
    Rect clip(0, 11, 0, 11);
    Point origin(0, 0);
    c.helper->clipProvider = [&clip] { return clip; };
    c.helper->offsetProvider = [&origin] { return origin; };
    UI::AGGPainter painter("Dynamics Curve", c.helper);
    float xs[3] = {1.0f, 6.0f, 10.0f};
    const float ys[3] = {2.0f, 8.0f, 2.0f};
    // The call both compares and remembers: an answer of false stores the new points, which is why
    // the same call right after it gives true.
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 3)) << "nothing cached yet";
    EXPECT_TRUE(painter.IsPolylineUnchanged(xs, ys, 3));
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 2)) << "fewer points";
    // The two-point call replaced the stored three points, so going back to three is again a
    // change.
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 3));
    xs[1] = 6.5f;
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 3)) << "a point moved";
    EXPECT_TRUE(painter.IsPolylineUnchanged(xs, ys, 3));
    clip = Rect(0, 5, 0, 11);
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 3)) << "another clip";
    origin = Point(1, 0);
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 3)) << "another origin";
    Canvas other(12, 12);
    // Swapping the helper alone counts as a change, since coverage held by the former one is of no
    // use to the new one.
    painter.renderHelper = other.helper;
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 3)) << "another helper";
    // With no helper the answer is false, even though the points are the same as before.
    painter.renderHelper.reset();
    EXPECT_FALSE(painter.IsPolylineUnchanged(xs, ys, 3)) << "no helper";
}

// A cached draw renders the held coverage only while no other shape has been begun since; the
// pixels equal a plain draw's every time.
TEST(AGGPainter, ACachedPolylineDrawsWhatAPlainDrawDraws)
{
    const float xs[3] = {1.0f, 6.0f, 10.0f};
    const float ys[3] = {2.0f, 9.0f, 2.0f};
    Canvas cached(12, 12), plain(12, 12);
    UI::AGGPainter painter("Dynamics Curve", cached.helper);
    UI::AGGPainter reference("Reference", plain.helper);
    // Each painter draws twice, and only the second pair is compared. Clearing the pixels in
    // between leaves the helpers' coverage alone, so the second cached draw has to produce the
    // full picture either way.
    const auto both = [&](uint32_t colour) {
        painter.DrawCachedPolyline(xs, ys, 3, 2.5f, colour, 1.0f);
        reference.DrawPolyline(xs, ys, 3, 2.5f, colour, 1.0f);
        std::fill(cached.pixels.begin(), cached.pixels.end(), kBlack);
        std::fill(plain.pixels.begin(), plain.pixels.end(), kBlack);
        painter.DrawCachedPolyline(xs, ys, 3, 2.5f, colour, 1.0f);
        reference.DrawPolyline(xs, ys, 3, 2.5f, colour, 1.0f);
        EXPECT_EQ(cached.pixels, plain.pixels);
    };
    both(0xFF00FF00u);
    // The reference's shapes were begun on its own helper: the global count moved on, so the
    // second draw of each pair rasterised again.
    EXPECT_EQ(painter.GetCacheHits(), 0u);

    // Alone, the second draw renders the held coverage; another shape between, or a new width,
    // makes it add the polyline again.
    Canvas alone(12, 12);
    UI::AGGPainter single("Dynamics Curve", alone.helper);
    single.DrawCachedPolyline(xs, ys, 3, 2.5f, kWhite, 1.0f);
    const std::vector<uint32_t> first = alone.pixels;
    std::fill(alone.pixels.begin(), alone.pixels.end(), kBlack);
    // The pixels were wiped but the coverage is still in the rasterizer, so this draw counts as a
    // hit and must restore the same picture.
    single.DrawCachedPolyline(xs, ys, 3, 2.5f, kWhite, 1.0f);
    EXPECT_EQ(single.GetCacheHits(), 1u);
    EXPECT_EQ(alone.pixels, first);
    // The stroke puts its own coverage in the shared rasterizer. Rendering what is held there
    // without checking would paint this bottom line in place of the curve.
    alone.helper->StrokeLine(0.0f, 11.5f, 12.0f, 11.5f, 1.0f, kWhiteColour);
    std::fill(alone.pixels.begin(), alone.pixels.end(), kBlack);
    single.DrawCachedPolyline(xs, ys, 3, 2.5f, kWhite, 1.0f);
    EXPECT_EQ(single.GetCacheHits(), 1u) << "the line took the rasterizer";
    EXPECT_EQ(alone.pixels, first) << "the line is not drawn again";
    // Points, clip and origin are unchanged here; only the width differs, which is enough to rule
    // out the held coverage.
    single.DrawCachedPolyline(xs, ys, 3, 1.0f, kWhite, 1.0f);
    EXPECT_EQ(single.GetCacheHits(), 1u) << "a new width";
}

TEST(AGGRenderHelper, HelperOverNoPixelsDrawsNothing)
{
    // A null pixel pointer makes the helper take width 0 in spite of the 10 it is given, and draws
    // then do nothing.
    AGGRenderHelperRGBA helper(nullptr, 10, 10, 10, 1.0f, nullptr);
    helper.FillRoundedRect(Rect(0, 9, 0, 9), 0.0f, 0.0f, kWhiteColour);
    helper.FillCircle(5.0f, 5.0f, 3.0f, kWhiteColour);
    EXPECT_EQ(helper.width, 0);
}

TEST(AGGRenderHelper, SharesAGivenRasterizer)
{
    auto rasterizer = std::make_shared<AGGRenderHelperRGBA::Rasterizer>();
    std::vector<uint32_t> pixels(4, kBlack);
    AGGRenderHelperRGBA helper(pixels.data(), 2, 2, 2, 1.0f, rasterizer);
    // The pointers are equal, so the helper works on the caller's rasterizer and not on one of its
    // own.
    EXPECT_EQ(helper.rasterizer, rasterizer);
    EXPECT_EQ(helper.gamma, 1.0f);
    // Until replaced, the providers give the whole surface, 0 to 1 on both axes for 2 x 2 pixels,
    // and no offset.
    EXPECT_EQ(helper.clipProvider(), Rect(0, 1, 0, 1));
    EXPECT_EQ(helper.offsetProvider(), Point(0, 0));
}

}  // namespace
