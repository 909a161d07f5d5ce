/*
 * Checks the direct dot writer against cairo, pixel for pixel. The first test copies one random
 * background twice, lets cairo fill the dots on one copy and OpenDotCanvas, DotSource and
 * CompositeDots on the other, then compares the raw buffers. Both copies get their context from
 * the same helper, so scale, clip and translation cannot differ between them. The second test
 * covers the refusals: canvases OpenDotCanvas must turn down, and a grid CompositeDots must reject
 * without touching a pixel.
 */
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "views/imager/VectorscopeDots.h"

namespace UI {
namespace {

// A premultiplied pixel of any opacity, fully transparent and opaque ones often.
uint32_t AnyPixel(std::mt19937& random)
{
    // A third of the pixels get alpha 0, a third 255, and the rest a value from 0 to 255.
    const uint32_t a = random() % 3 == 0 ? 0u : random() % 2 == 0 ? 255u : random() % 256;
    // Premultiplied channels may not exceed alpha, so each is drawn from 0 to a.
    const auto channel = [&] { return a == 0 ? 0u : static_cast<uint32_t>(random() % (a + 1)); };
    return a << 24 | channel() << 16 | channel() << 8 | channel();
}

// The clip is in logical units too, but it is set before the translation, so dx and dy move the
// dots and not the clip.
struct Scene {
    double scale;
    float x0, y0;
    double dx, dy;  // the translation after the scale, in logical units
    int32_t clipX, clipY, clipW, clipH;
};

// Draws the grid's fills one after the other through cairo, as the vectorscope used to: one path
// of one-unit squares per fill, each in its colour.
void DrawThroughCairo(cairo_t* canvas, const DotGrid& grid, const std::vector<uint32_t>& rgb,
                      const std::vector<uint32_t>& alpha)
{
    // Fill number 0 marks an empty cell, so the loop starts at 1 and slot 0 of both tables goes
    // unused.
    for (size_t fill = 1; fill < rgb.size(); ++fill) {
        cairo_new_path(canvas);
        bool any = false;
        for (int32_t row = 0; row < grid.height; ++row)
            for (int32_t column = 0; column < grid.width; ++column)
                if (grid.fills[static_cast<size_t>(row * grid.width + column)] == fill) {
                    // x0, y0 is the centre of the first square, not its corner. At scale 1, x0 =
                    // 2.5 covers 2 to 3, one whole pixel, while x0 = 2.0 covers 1.5 to 2.5 and
                    // straddles two.
                    cairo_rectangle(canvas, grid.x0 + static_cast<float>(column) - 0.5,
                                    grid.y0 + static_cast<float>(row) - 0.5, 1.0, 1.0);
                    any = true;
                }
        if (!any)
            continue;
        // The colour goes in unpremultiplied; cairo multiplies it by alpha itself.
        cairo_set_source_rgba(canvas, ((rgb[fill] >> 16) & 0xFFu) / 255.0, ((rgb[fill] >> 8) & 0xFFu) / 255.0,
                              (rgb[fill] & 0xFFu) / 255.0, alpha[fill] / 255.0);
        // The squares of one number are filled together, so neighbours that each cover half a
        // pixel add up to full coverage before blending. Filled one by one they would blend twice
        // and reach only three quarters.
        cairo_fill(canvas);
    }
}

// The context draws straight into pixels, so the vector must outlive it and must not be resized
// meanwhile. The stride is counted in pixels; the caller destroys the context.
cairo_t* Canvas(std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t stride, const Scene& scene)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride * 4);
    cairo_t* canvas = cairo_create(surface);
    // The context holds its own reference, so destroying it later also releases the surface.
    cairo_surface_destroy(surface);
    cairo_scale(canvas, scene.scale, scene.scale);
    // Without antialiasing the clip keeps hard pixel edges even where the scale puts them between
    // pixels: a clip at 2 under scale 1.25 lands on 2.5. The default is restored below because the
    // fills need partial coverage.
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(canvas, scene.clipX, scene.clipY, scene.clipW, scene.clipH);
    cairo_clip(canvas);
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
    cairo_translate(canvas, scene.dx, scene.dy);
    return canvas;
}

// Every pixel as cairo's fills leave it, to the bit: squares straddling two or four pixels (and
// neighbours of one fill sharing them), whole-pixel squares, scales that round, a clip that cuts
// squares, opaque colours with channels of 1 to 3 (the compositor mixes those another way), over
// backgrounds of any opacity.
TEST(VectorscopeDots, EveryPixelIsWhatCairosFillsMake)
{
    // Worked example, the fifth scene: the first square's left edge is (2.5 - 0.5 - 1) * 2 = 2, on
    // a pixel edge, and its top is (0.75 - 0.5 + 2) * 2 = 4.5, halfway into one. A clip of 999
    // reaches past the surface and cuts nothing.
    const Scene scenes[] = {
        {1.0, 2.0f, 26.0f, 0, 0, 0, 0, 999, 999},      {1.0, 2.5f, 1.0f, 0, 0, 0, 0, 999, 999},
        {1.0, 1.5f, 0.75f, 0, 0, 3, 2, 20, 15},        {2.0, 2.0f, 10.25f, 0, 0, 0, 0, 999, 999},
        {2.0, 2.5f, 0.75f, -1, 2, 1, 1, 18, 12},       {3.0, 1.25f, 0.5f, 0, 0, 0, 0, 999, 999},
        {1.5, 2.0f, 26.0f, 0, 0, 0, 0, 999, 999},      {1.25, 1.75f, 0.25f, 0, 0, 2, 2, 25, 25},
        {1.0, 2.0f, 3.0f, 0.3, 0.125, 0, 0, 999, 999}, {2.0, 0.5f, 0.5f, -3, -2, 0, 0, 999, 999},
    };
    // The fixed seed repeats the same sequence on each run, so a failing scene and round can be
    // reproduced.
    std::mt19937 random(7);
    for (const Scene& scene : scenes) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scene.scale << " at " << scene.x0 << ", " << scene.y0 << " round " << round);
            // Each row has three pixels of padding beyond the width. They are compared as well, so
            // a write past the row's end shows up.
            const int32_t width = 48, height = 40, stride = 51;
            const int32_t gridWidth = 24, gridHeight = 16;
            const size_t fillCount = 1 + random() % 4;
            std::vector<uint32_t> rgb(fillCount + 1), alpha(fillCount + 1);
            for (size_t fill = 1; fill <= fillCount; ++fill) {
                rgb[fill] = random() & 0xFFFFFFu;
                alpha[fill] = random() % 3 == 0 ? 255u : 1u + random() % 255;
                if (random() % 4 == 0)
                    rgb[fill] = (rgb[fill] & 0xFFFF00u) | (1u + random() % 3);
            }
            std::vector<uint16_t> fills(static_cast<size_t>(gridWidth * gridHeight));
            for (uint16_t& fill : fills)
                fill = random() % 5 < 3 ? 0 : static_cast<uint16_t>(1 + random() % fillCount);
            const DotGrid grid{scene.x0, scene.y0, gridWidth, gridHeight, fills.data()};
            std::vector<uint32_t> background(static_cast<size_t>(stride * height));
            for (uint32_t& pixel : background)
                pixel = AnyPixel(random);

            std::vector<uint32_t> expected = background;
            cairo_t* reference = Canvas(expected, width, height, stride, scene);
            DrawThroughCairo(reference, grid, rgb, alpha);
            // Cairo may hold back drawing, so it is flushed before the buffer is read directly.
            cairo_surface_flush(cairo_get_target(reference));
            cairo_destroy(reference);

            std::vector<uint32_t> written = background;
            cairo_t* direct = Canvas(written, width, height, stride, scene);
            DotCanvas canvas;
            ASSERT_TRUE(OpenDotCanvas(direct, canvas));
            std::vector<uint32_t> sources(fillCount + 1);
            for (size_t fill = 1; fill <= fillCount; ++fill)
                sources[fill] = DotSource(rgb[fill], alpha[fill]);
            ASSERT_TRUE(CompositeDots(canvas, grid, sources.data()));
            // Tells cairo that the pixels were changed behind its back.
            cairo_surface_mark_dirty(cairo_get_target(direct));
            cairo_destroy(direct);

            // Counting first gives one failure per round instead of one per pixel.
            size_t differing = 0;
            for (size_t i = 0; i < written.size(); ++i)
                differing += written[i] != expected[i] ? 1 : 0;
            ASSERT_EQ(differing, 0u);
        }
    }
}

// What the pixels cannot be written straight for: cairo draws then.
TEST(VectorscopeDots, ARotatedOrUnevenlyClippedCanvasIsLeftToCairo)
{
    // All pixels start at zero, which the count at the end relies on.
    std::vector<uint32_t> pixels(32 * 32);
    const Scene plain{1.0, 0, 0, 0, 0, 0, 0, 32, 32};
    struct Case {
        const char* name;
        void (*change)(cairo_t*);
    };
    const Case cases[] = {
        {"rotated", [](cairo_t* c) { cairo_rotate(c, 0.1); }},
        {"scaled below one", [](cairo_t* c) { cairo_scale(c, 0.5, 0.5); }},
        {"clip off the pixel grid",
         [](cairo_t* c) {
             cairo_rectangle(c, 0.5, 0.5, 10, 10);
             cairo_clip(c);
         }},
        {"two clip rectangles",
         [](cairo_t* c) {
             // Inside the 32 by 32 clip these leave two separate areas, which no single rectangle
             // describes.
             cairo_rectangle(c, 0, 0, 4, 4);
             cairo_rectangle(c, 8, 8, 4, 4);
             cairo_clip(c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_t* canvas = Canvas(pixels, 32, 32, 32, plain);
        c.change(canvas);
        DotCanvas out;
        EXPECT_FALSE(OpenDotCanvas(canvas, out));
        cairo_destroy(canvas);
    }
    // A grid beyond what fixed point holds: nothing written.
    cairo_t* canvas = Canvas(pixels, 32, 32, 32, plain);
    DotCanvas out;
    // The unchanged scene opens, so the refusals above come from the changes alone.
    ASSERT_TRUE(OpenDotCanvas(canvas, out));
    const std::vector<uint16_t> fills(4, 1);
    // Every cell uses fill 1, opaque green, so any dot written would leave a nonzero pixel.
    const uint32_t sources[2] = {0, 0xFF00FF00u};
    EXPECT_FALSE(CompositeDots(out, DotGrid{3e9f, 0.0f, 2, 2, fills.data()}, sources));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), static_cast<ptrdiff_t>(pixels.size()));
    cairo_destroy(canvas);
}

}  // namespace
}  // namespace UI
