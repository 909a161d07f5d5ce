/*
 * Draws through a Quendle::DrawContext onto a small in-memory bitmap and checks what reaches the
 * device pixels. In the pixel tests a Canvas owns the classic memory context, a draw context is
 * built over it, and after the draw calls the bitmap is read back row by row. Expected colours are
 * premultiplied 32-bit values with alpha in the top byte. Tests that load images or fonts by
 * resource path run in a fixture that opens the embedded archive first. The last tests look past
 * pixels, at allocations in a repeated paint, the lifetime of font faces and a context that has no
 * bitmap.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "flex/SkiaDrawContext.h"
#include "tests/support/AllocationCounter.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace {

using Brisvel::Image;
using Rect = Brisvel::DrawContext::Rect;

// The value of an untouched pixel after Clear(), so anything else in an expected list was drawn.
constexpr uint32_t o = 0u;

// A classic memory context of a logical size at a display scale, cleared, as a frame's paint
// hands it to a window.
class Canvas {
public:
    Canvas(int width, int height, float scale) : classic_("flex test")
    {
        // The size is logical and the bitmap is in device pixels: 4 × 2 at scale 2 gives 8 × 4
        // pixels, hence the 32 values expected of that case below.
        classic_.Resize(UI::Size{width, height}, scale);
        classic_.Clear();
    }
    UI::MemoryDrawContext& Classic() { return classic_; }
    // Copies the bitmap into a packed, row-major vector. Rows are found by stride, so padding
    // after a row would not show up in the result, and the copy stays usable after the canvas is
    // gone.
    std::vector<uint32_t> Pixels() const
    {
        const auto section = classic_.GetDIBSection();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < section->height; ++y)
            for (int x = 0; x < section->width; ++x)
                pixels.push_back(section->pixels[y * section->stride + x]);
        return pixels;
    }
    // The row length of Pixels() in device pixels, needed to turn a column and row into an index.
    int PixelWidth() const { return classic_.GetDIBSection()->width; }

private:
    UI::MemoryDrawContext classic_;
};

// An image of one bitmap at scale 1 from literal premultiplied pixels.
Image ImageOf(int width, int height, std::vector<uint32_t> pixels)
{
    auto bits = UI::DIBits::Create(UI::Size{width, height}, 0u);
    // The pixels go in as one run, so the caller passes width × height of them, row by row, and
    // the rows must lie back to back in the bitmap.
    std::copy(pixels.begin(), pixels.end(), bits->pixels.get());
    bits->hasAlpha = true;
    Image image;
    // Bitmaps are keyed by display scale. This single entry at 1 is the one the tint test looks up
    // again with at(1.0f).
    image.bitmaps.emplace(1.0f, bits);
    image.nominalWidth = static_cast<float>(width);
    image.nominalHeight = static_cast<float>(height);
    return image;
}

TEST(FlexDrawContextTest, ShapesLandScaledClippedAndMovedWithTheGlobalAlpha)
{
    // h is B at half alpha. With premultiplied pixels the blue byte falls together with the alpha
    // byte, so both go from FF to 80.
    constexpr uint32_t B = 0xFF0000FFu, h = 0x80000080u;
    {
        SCOPED_TRACE("global alpha 0.5: 127.5 rounds to 128");
        Canvas canvas(4, 2, 1.0f);
        Quendle::DrawContext context(canvas.Classic());
        context.fillColor = {0.0f, 0.0f, 1.0f, 1.0f};
        context.globalAlpha = 0.5f;
        context.FillRect(Rect{1.0f, 0.0f, 2.0f, 1.0f});
        EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{o, h, h, o, o, o, o, o}));
    }
    {
        SCOPED_TRACE("scale 2, the window at (1, 0), clipped to the frame's first 3 × 2");
        Canvas canvas(4, 2, 2.0f);
        canvas.Classic().SetOrigin(UI::Point(1, 0));
        // The bounds are inclusive, x first and then y: columns 0 to 2 and rows 0 to 1. They count
        // from the frame's corner and do not move with the origin set above.
        canvas.Classic().SetClipRect(UI::Rect(0, 2, 0, 1));
        Quendle::DrawContext context(canvas.Classic());
        context.fillColor = {0.0f, 0.0f, 1.0f, 1.0f};
        context.antiAlias = false;
        context.FillRect(Rect{1.0f, 0.5f, 5.0f, 1.0f});
        // The rectangle spans x 1 to 6 and y 0.5 to 1.5, which is 2 to 12 and 1 to 3 in pixels.
        // The origin adds 2 pixels, giving x 4 to 14, and the clip ends at pixel 6. That leaves
        // columns 4 and 5 of rows 1 and 2.
        EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{o, o, o, o, o, o, o, o,  //
                                                          o, o, o, o, B, B, o, o,  //
                                                          o, o, o, o, B, B, o, o,  //
                                                          o, o, o, o, o, o, o, o}));
    }
}

TEST(FlexDrawContextTest, NinePatchKeepsItsCornersAndStretchesTheRest)
{
    // Corners a, b, c, d; edges t, l, r, m (bottom); centre x.
    constexpr uint32_t a = 0xFF200000u, t = 0xFF002000u, b = 0xFF000020u, l = 0xFF404000u, x = 0xFF004040u,
                       r = 0xFF400040u, c = 0xFF808080u, m = 0xFFC00000u, d = 0xFF00C000u;
    Image image = ImageOf(3, 3, {a, t, b, l, x, r, c, m, d});
    // One pixel is kept on each side, so a single centre pixel is left of the 3 × 3 source to
    // stretch in both directions.
    image.centerInsets = Image::CenterInsets{1, 1, 1, 1};
    Canvas canvas(5, 4, 1.0f);
    Quendle::DrawContext context(canvas.Classic());
    context.DrawImage(image, Rect{0.0f, 0.0f, 3.0f, 3.0f}, Rect{0.0f, 0.0f, 5.0f, 4.0f});
    // The corners stay one pixel in size. The middle column grows to 5 - 2 = 3 pixels and the
    // middle row to 4 - 2 = 2. Since all nine source colours differ, a blended or swapped patch
    // would fail the comparison.
    EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{a, t, t, t, b,  //
                                                      l, x, x, x, r,  //
                                                      l, x, x, x, r,  //
                                                      c, m, m, m, d}));
}

TEST(FlexDrawContextTest, ImagesTakeTheTintAndTheGlobalAlpha)
{
    struct Case {
        const char* what;
        std::optional<Brisvel::Color> tint;
        float globalAlpha;
        // The source is opaque white, so the result shows the factors directly. Red at alpha 0.5
        // gives alpha 80, premultiplied red 80 and no green or blue, while a global alpha of 0.5
        // scales all four bytes.
        uint32_t expected;
    };
    const Case cases[] = {
        {"plain", std::nullopt, 1.0f, 0xFFFFFFFFu},
        {"red at half alpha", Brisvel::Color{1.0f, 0.0f, 0.0f, 0.5f}, 1.0f, 0x80800000u},
        {"global alpha", std::nullopt, 0.5f, 0x80808080u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Image image = ImageOf(1, 1, {0xFFFFFFFFu});
        image.tint = k.tint;
        Canvas canvas(2, 1, 1.0f);
        Quendle::DrawContext context(canvas.Classic());
        context.globalAlpha = k.globalAlpha;
        context.DrawImage(image, Brisvel::Point{1.0f, 0.0f});
        EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{o, k.expected}));
        // The decoded pixels stay as they were for the next draw.
        EXPECT_EQ(image.bitmaps.at(1.0f)->pixels[0], 0xFFFFFFFFu);
    }
}

class FlexDrawContextArchiveTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the shared archive instance is opened repeatedly in
    // one process and has to report success each time. A failed assertion here keeps the test body
    // from running.
    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
};

TEST_F(FlexDrawContextArchiveTest, TheDoubleVariantLandsOneToOneAtScaleTwo)
{
    const std::optional<Image> image = Brisvel::LoadImage("UI/png/ComboBox/carrot.png");
    ASSERT_TRUE(image);
    Canvas canvas(12, 8, 2.0f);
    Quendle::DrawContext context(canvas.Classic());
    context.DrawImage(*image, Brisvel::Point{1.0f, 1.0f});
    // at() throws if the image has no bitmap for scale 2, which fails the test instead of
    // comparing against another variant.
    const UI::DIBits& variant = *image->bitmaps.at(2.0f);
    const std::vector<uint32_t> pixels = canvas.Pixels();
    const int width = canvas.PixelWidth();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            // The point (1, 1) is pixel (2, 2) at scale 2, and the canvas is 24 × 16 pixels. Exact
            // equality inside the variant's area rules out resampling, and the zeros around it
            // rule out a shifted or enlarged image.
            const bool inside = x >= 2 && x < 2 + variant.width && y >= 2 && y < 2 + variant.height;
            const uint32_t expected = inside ? variant.pixels[(y - 2) * variant.stride + (x - 2)] : 0u;
            ASSERT_EQ(pixels[y * width + x], expected) << x << ", " << y;
        }
}

// The horizontal extent of the drawn pixels, in device pixels: [first, last].
std::pair<int, int> InkColumns(const Canvas& canvas)
{
    const std::vector<uint32_t> pixels = canvas.Pixels();
    const int width = canvas.PixelWidth();
    // An empty canvas leaves first at width and last at -1. The caller relies on this: first >
    // last means that nothing was drawn.
    int first = width, last = -1;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != 0u) {
            first = std::min(first, static_cast<int>(i % width));
            last = std::max(last, static_cast<int>(i % width));
        }
    return {first, last};
}

TEST_F(FlexDrawContextArchiveTest, AlignmentPlacesTheBaselineAtThePoint)
{
    const Brisvel::Typeface face(Brisvel::FontFamilyName{"Arial"}, 20.0f);
    struct Case {
        int alignment;
        int expectedCentre;  // where the ink's middle lies, in pixels
    };
    Canvas measure(200, 40, 1.0f);
    Quendle::DrawContext measuring(measure.Classic());
    const float width = measuring.MeasureText(face, "HHHH").width;
    // With more than 40 pixels of text the three expected centres lie about 20 or more apart, so
    // the tolerance of 3 below cannot mistake one alignment for another.
    ASSERT_GT(width, 40.0f);
    // Around x = 100, alignment 0 starts the text at the point, 1 centres it there and 2 ends it
    // there. A width of 60 would give centres 130, 100 and 70.
    const Case cases[] = {
        {0, 100 + static_cast<int>(width / 2)},
        {1, 100},
        {2, 100 - static_cast<int>(width / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        Canvas canvas(200, 40, 1.0f);
        Quendle::DrawContext context(canvas.Classic());
        context.DrawText(face, "HHHH", Brisvel::Point{100.0f, 30.0f}, c.alignment);
        const auto [first, last] = InkColumns(canvas);
        ASSERT_LE(first, last);
        EXPECT_NEAR((first + last) / 2.0, c.expectedCentre, 3.0);
    }
}

TEST_F(FlexDrawContextArchiveTest, ChineseTextFallsBackToTheCJKFamily)
{
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";
    auto draw = [&](const Brisvel::Typeface& face, const std::string& text) {
        auto canvas = std::make_unique<Canvas>(60, 30, 1.0f);
        Quendle::DrawContext context(canvas->Classic());
        context.strokeColor = {0.0f, 0.0f, 0.0f, 1.0f};
        context.DrawText(face, text, Brisvel::Point{2.0f, 24.0f}, 0);
        return canvas->Pixels();
    };
    Brisvel::Typeface latinItalic(Brisvel::FontFamilyName{"Arial"}, 18.0f);
    latinItalic.SetSlant(1);
    latinItalic.SetWeight(1);
    Brisvel::Typeface jhengHei(Brisvel::FontFamilyName{"Microsoft JhengHei"}, 18.0f);
    jhengHei.SetSlant(1);
    const std::vector<uint32_t> fallback = draw(latinItalic, chinese);
    // The Latin face sets slant and weight, the other one slant alone. Equal pixels mean that the
    // weight leaves no trace in the fallback.
    EXPECT_EQ(fallback, draw(jhengHei, chinese));
    // Guards the comparison above, which two blank canvases would also pass.
    EXPECT_NE(fallback, std::vector<uint32_t>(fallback.size(), 0u));

    // Latin text keeps its face and its bytes.
    Canvas canvas(4, 4, 1.0f);
    Quendle::DrawContext context(canvas.Classic());
    const Brisvel::Typeface arial(Brisvel::FontFamilyName{"Arial"}, 12.0f);
    std::shared_ptr<const Brisvel::FontFace> face = arial.ResolveSkTypeface();
    const auto before = face;
    const std::string latin = "Gain";
    // Comparing the data pointers shows that the text comes back uncopied. The face is passed by
    // reference and may be replaced, so it is compared with the pointer saved before the call.
    EXPECT_EQ(context.ApplyCJKFallback(latin, face, arial).data(), latin.data());
    EXPECT_EQ(face, before);
    // Decomposed text reaches the fallback face composed.
    EXPECT_EQ(context.ApplyCJKFallback("\xE4\xB8\xAD"
                                       "e\xCC\x81",
                                       face, arial),
              "\xE4\xB8\xAD\xC3\xA9");
    EXPECT_EQ(face->FamilyName(), "Noto Sans CJK TC");
}

TEST_F(FlexDrawContextArchiveTest, APaintAllocatesNothingOnceItsImagesAndFacesAreMade)
{
    std::optional<Image> panel = Brisvel::LoadImage("UI/png/Buttons/Panel.png");
    const std::optional<Image> icon = Brisvel::LoadImage("UI/png/ComboBox/carrot.png");
    ASSERT_TRUE(panel && icon);
    panel->centerInsets = Image::CenterInsets{3, 3, 3, 3};
    const Brisvel::Typeface roboto(Brisvel::FontResourceFile{"UI/fonts/Roboto-Regular.ttf"}, 11.0f);
    const Brisvel::Typeface arial(Brisvel::FontFamilyName{"Arial"}, 11.0f);
    // Text, lines and colours are built outside the paint so that their own allocations are not
    // counted.
    const std::string label = "Stereo width of the low band";
    const std::vector<Brisvel::LineSegment> lines = {{{0, 0}, {100, 50}}, {{0, 50}, {100, 0}}};
    const std::vector<Brisvel::Color> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // Faces live while someone holds them, as a view's do; one nobody holds is reopened per paint.
    const auto held = {roboto.ResolveSkTypeface(), arial.ResolveSkTypeface()};
    for (const float scale : {1.0f, 2.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        UI::MemoryDrawContext classic("allocations");
        classic.Resize(UI::Size{320, 200}, scale);
        auto paint = [&] {
            // A new context is made for each paint, so whatever saves the second paint from
            // allocating must outlive the first one's context.
            Quendle::DrawContext context(classic);
            context.fillColor = {0.2f, 0.4f, 0.6f, 1.0f};
            context.FillRect(Rect{1, 2, 100, 50});
            context.FillRoundedRect(Rect{10, 60, 80, 30}, Brisvel::CornerRadii{Brisvel::CornerRadii::Four{1, 2, 3, 4}});
            context.FillOval(Rect{120, 10, 40, 20});
            context.FillLinearGradient(Rect{0, 100, 100, 20}, {0, 100}, {100, 100}, colors);
            context.StrokeRect(Rect{5, 5, 50, 50});
            context.StrokeOval(Rect{5, 5, 50, 50});
            context.DrawPoint({3, 3});
            context.DrawLines(lines);
            context.DrawImage(*icon, Brisvel::Point{200, 10});
            context.DrawImage(*panel, Rect{0, 0, 12, 12}, Rect{200, 40, 90, 40});
            context.DrawText(roboto, label, Brisvel::Point{10, 150}, 0);
            context.DrawText(arial, label, Brisvel::Point{160, 170}, 1);
            context.MeasureText(arial, label);
        };
        // The first paint makes the faces and, at 1.5, the resampled bitmap; they are kept.
        paint();
        // Counting starts after the warm-up paint. A draw call added to the lambda is therefore
        // warmed up and measured without further changes.
        TestSupport::AllocationCounter counter;
        paint();
        EXPECT_EQ(counter.Count(), 0u);
    }
}

TEST(FlexDrawContextTest, AFaceStaysOpenForTheRestOfThePaint)
{
    const Brisvel::Typeface mono(Brisvel::GenericFontFamily::FixedPitch, 11.0f);
    std::weak_ptr<const Brisvel::FontFace> watched;
    Canvas canvas(40, 20, 1.0f);
    {
        Quendle::DrawContext context(canvas.Classic());
        context.DrawText(mono, "a", Brisvel::Point{1, 15}, 0);
        // The weak pointer does not own the face, and the shared pointer returned here is gone at
        // the end of the statement. What keeps the face alive at the next check is the context,
        // and closing the scope ends that.
        watched = mono.ResolveSkTypeface();
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
}

TEST(FlexDrawContextTest, AContextWithoutABitmapDrawsNothing)
{
    // Without a Resize() there is no bitmap and so no canvas. The calls below must cope with that,
    // and measuring text answers a width of 0.
    UI::MemoryDrawContext classic("unsized");
    Quendle::DrawContext context(classic);
    EXPECT_EQ(context.GetCanvas(), nullptr);
    context.FillRect(Rect{0.0f, 0.0f, 4.0f, 4.0f});
    context.DrawImage(ImageOf(1, 1, {0xFFFFFFFFu}), Brisvel::Point{0.0f, 0.0f});
    context.DrawText(Brisvel::Typeface(), "text", Brisvel::Point{0.0f, 10.0f}, 0);
    EXPECT_EQ(context.MeasureText(Brisvel::Typeface(), "text").width, 0.0f);
}

}  // namespace
