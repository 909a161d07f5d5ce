/*
 * Paints glyph texts off screen and compares them with pixels worked out independently. Paint runs
 * the text's own drawing, while Expected rebuilds the same picture from the strip image, the
 * text's cells and a start column taken from a table in the test; Pixels brings the painted side
 * into the same layout. The fixture opens the process archive first because the strips are loaded
 * from it. The remaining tests cover font cells, presses, repaints on change and rendering at a
 * second display scale.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FontDescription.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ImageCache.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/meters/GlyphText.h"
#include "ui/platform/HostWindowWindows.h"

// Texts painted from glyph cells: the two strips of the archive, the cells' arithmetic, and the
// font-rendered cells of the readouts.
namespace {

using UI::DIBits;
using UI::GlyphText;
using UI::IOPanelGlyphText;
using UI::Rect;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The text painted alone on opaque black, as wide as its window and as high as its glyphs.
std::shared_ptr<DIBits> Paint(GlyphText& text)
{
    // The context is as large as the text at scale 1, so one pixel here is one pixel of the strip.
    // Nothing is filled first: the comparisons rely on a resized context reading as opaque black.
    UI::OffscreenMemoryDrawContext dc("Test");
    dc.Resize(UI::Size(text.GetWidth(), text.GetHeight()), 1.0f);
    text.Paint(dc);
    return dc.Snapshot();
}

uint32_t At(const DIBits& bits, int x, int y)
{
    // The stride counts pixels, not bytes, and may exceed the width. Nothing is range checked, so
    // callers keep x and y inside the image.
    return bits.pixels[static_cast<size_t>(y) * static_cast<size_t>(bits.stride) + static_cast<size_t>(x)];
}

// What white glyphs of a strip at `start` must leave on black, pixel for pixel: every cell copied
// from the strip as it is in the archive, side by side, cut at the strip's right edge.
std::vector<uint32_t> Expected(const DIBits& strip, const std::vector<Rect>& cells, const std::string& text, int width,
                               int height, int start)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), kBlack);
    int x = start;
    for (const char byte : text) {
        // A byte without a glyph draws nothing and does not move x, so blanks take no room in a
        // text.
        const int glyph = GlyphText::GlyphIndex(byte);
        if (glyph == GlyphText::kNoGlyph)
            continue;
        const Rect& cell = cells[static_cast<size_t>(glyph)];
        // The right edge of a cell is inclusive. The second condition keeps the read inside the
        // strip when the last cell reaches past it.
        for (int column = cell.x1; column <= cell.x2 && column < strip.width; ++column) {
            for (int y = 0; y < height; ++y) {
                const int to = x + column - cell.x1;
                // Columns outside the window are dropped, so a long text cannot write past a row.
                // Testing for full alpha alone is enough because the strips hold only alpha 0 and
                // FF, which the first test checks.
                if (to >= 0 && to < width && (At(strip, column, y) >> 24) == 0xFF)
                    pixels[static_cast<size_t>(y * width + to)] = kWhite;
            }
        }
        // The advance is the whole cell, its blank last column included, even where the copy was
        // cut at the strip's edge.
        x += static_cast<int>(cell.Width());
    }
    return pixels;
}

class GlyphStrips : public ::testing::Test {
protected:
    // The alias below gives this class a second suite name, so in a full run this is called once
    // for each of the two suites and opening the archive has to bear repetition.
    static void SetUpTestSuite() { ASSERT_TRUE(IOMeterTest::OpenProcessArchive()); }
};
using GlyphTextTest = GlyphStrips;

// Goes row by row and leaves out any stride padding, which is the order Expected uses (y * width +
// x), so the two vectors compare directly.
std::vector<uint32_t> Pixels(const DIBits& bits)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x)
            pixels.push_back(At(bits, x, y));
    return pixels;
}

TEST_F(GlyphStrips, BothStripsAreInTheArchiveWhiteOnTransparentWithoutAVariant)
{
    struct Case {
        const char* path;
        int width, height, variant;
    };
    for (const Case& c :
         {Case{IOPanelGlyphText::kSmallStrip, 116, 8, 0}, Case{IOPanelGlyphText::kSmallestStrip, 68, 6, 1}}) {
        SCOPED_TRACE(c.path);
        const std::shared_ptr<DIBits> bits = UI::LoadImageBits(c.path, 0.0f);
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits->width, c.width);
        EXPECT_EQ(bits->height, c.height);
        // Asking for twice the scale gives null rather than the plain bits.
        EXPECT_EQ(UI::Image::Create(c.path)->GetBits(2.0f), nullptr);
        // Ink is white and whole, the ground transparent; every cell has ink and ends in a blank
        // column.
        for (int y = 0; y < bits->height; ++y) {
            for (int x = 0; x < bits->width; ++x) {
                const uint32_t p = At(*bits, x, y);
                EXPECT_TRUE(p >> 24 == 0 || (p >> 24 == 0xFF && (p & 0xFFFFFFu) == 0xFFFFFFu)) << x << "," << y;
            }
        }
        // The ink search stops before x2, the spacing column, so ink there cannot stand in for a
        // missing glyph. The loop after it checks that column alone; its condition on x2 makes it
        // run zero times for a cell that ends beyond the strip.
        for (const Rect& cell : IOPanelGlyphText::StripCells(c.variant)) {
            bool ink = false;
            for (int x = cell.x1; x < cell.x2 && x < bits->width; ++x)
                for (int y = 0; y < bits->height; ++y)
                    ink = ink || (At(*bits, x, y) >> 24) != 0;
            EXPECT_TRUE(ink) << cell.x1;
            for (int y = 0; cell.x2 < bits->width && y < bits->height; ++y)
                EXPECT_EQ(At(*bits, cell.x2, y) >> 24, 0u) << cell.x2;
        }
    }
}

TEST_F(GlyphTextTest, EveryByteMapsToItsGlyphAndTheCommaToThePoint)
{
    // The order of this string is the order of the cells: the digits are 0 to 9, "I", "n" and "f"
    // 10 to 12, the point 13, then "-" 14, "(" 15, ")" 16 and "+" 17.
    const std::string glyphs = "0123456789Inf.-()+";
    for (size_t k = 0; k < glyphs.size(); ++k)
        EXPECT_EQ(GlyphText::GlyphIndex(glyphs[k]), static_cast<int>(k)) << glyphs[k];
    EXPECT_EQ(GlyphText::GlyphIndex(','), 13);
    // Case matters: "I", "n" and "f" have glyphs, but "i", "N" and "F" have none. E2 is negative
    // where char is signed and must not end up as an index.
    for (const char other : {' ', 'x', 'N', 'F', 'i', '\0', '\xE2', '['})
        EXPECT_EQ(GlyphText::GlyphIndex(other), GlyphText::kNoGlyph) << static_cast<int>(other);
}

// Texts at their start: centred on their extent (the cells less the last one's spacing), a signed
// number a quarter of its sign's cell further left.
TEST_F(GlyphTextTest, StripTextsDrawTheirCellsSideBySideFromTheCentredStart)
{
    TestSupport::FrameOnCanvas f;
    struct Case {
        int variant;
        const char* text;
        int width;
        int extent;
        int start;
    };
    // The extent is the sum of the cells less one column: "-Inf" has 3 + 2 + 4 + 3 = 12, so 11.
    // The start is half of what is left, rounded down: "12.5" gives (40 - 15) / 2 = 12 and "(99)"
    // gives (29 - 13) / 2 = 8. Without any glyph the extent is 0, not -1, and the start is 29 / 2
    // = 14.
    const Case cases[] = {
        // Cells 3, 2, 4 and 3 wide: (29 - 11) / 2 = 9, less 3 / 4 = 0.
        {IOPanelGlyphText::kSmallest, "-Inf", 29, 11, 9},
        // The "+" cell is 4 wide: one column left of (40 - 19) / 2 = 10.
        {IOPanelGlyphText::kSmall, "+12.5", 40, 19, 9},
        {IOPanelGlyphText::kSmall, "12.5", 40, 15, 12},
        {IOPanelGlyphText::kSmall, "1,5", 40, 10, 15},
        {IOPanelGlyphText::kSmall, "1.5", 40, 10, 15},
        // One byte only: the sign stays where the centre puts it.
        {IOPanelGlyphText::kSmall, "-", 20, 3, 8},
        {IOPanelGlyphText::kSmallest, "(99)", 29, 13, 8},
        // The last Smallest cell reaches past the strip: only the strip's columns are drawn.
        {IOPanelGlyphText::kSmallest, "+", 9, 3, 3},
        {IOPanelGlyphText::kSmall, "   ", 29, 0, 14},
        {IOPanelGlyphText::kSmall, "", 29, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IOPanelGlyphText text(&f.frame, nullptr, "Glyphs", {kWhite}, c.variant, nullptr);
        text.SetBounds(0, 0, c.width, text.GetHeight());
        text.SetText(c.text);
        // Checked apart from the picture, so a failure shows whether the measuring or the drawing
        // went wrong.
        EXPECT_EQ(text.GetExtent(c.text), c.extent);
        const std::shared_ptr<DIBits> strip = UI::LoadImageBits(
            c.variant == IOPanelGlyphText::kSmall ? IOPanelGlyphText::kSmallStrip : IOPanelGlyphText::kSmallestStrip);
        ASSERT_NE(strip, nullptr);
        const std::shared_ptr<DIBits> painted = Paint(text);
        // Fatal, because the comparison below takes its number of rows from the strip.
        ASSERT_EQ(painted->height, strip->height);
        EXPECT_EQ(Pixels(*painted), Expected(*strip, text.GetCells(), c.text, c.width, strip->height, c.start));
    }
}

TEST_F(GlyphTextTest, ATextOfBlanksOrOfNoColourLeavesTheWindowEmpty)
{
    TestSupport::FrameOnCanvas f;
    IOPanelGlyphText blanks(&f.frame, nullptr, "Blanks", {kWhite}, IOPanelGlyphText::kSmall, nullptr);
    blanks.SetBounds(0, 0, 30, 8);
    blanks.SetText("  x ");
    // No colour at all: one colour 00000000, which multiplies the strip's alpha away.
    IOPanelGlyphText none(&f.frame, nullptr, "None", {}, IOPanelGlyphText::kSmall, nullptr);
    none.SetBounds(0, 0, 30, 8);
    none.SetText("-8.8");
    // An empty colour list is stored as one entry, so colour index 0 has something to refer to.
    EXPECT_EQ(none.GetColours(), std::vector<uint32_t>{0u});
    for (GlyphText* text : {static_cast<GlyphText*>(&blanks), static_cast<GlyphText*>(&none)}) {
        // The size of the expected vector comes from the painted one, so this checks the colour of
        // the pixels and not their number.
        const std::vector<uint32_t> pixels = Pixels(*Paint(*text));
        EXPECT_EQ(pixels, std::vector<uint32_t>(pixels.size(), kBlack)) << text->GetName().CString();
    }
}

TEST_F(GlyphTextTest, AFontTextMeasuresItsCellsAndWithoutColoursPaintsBlack)
{
    TestSupport::FrameOnCanvas f;
    f.canvas.CreateFont(0, UI::FontDescription("Arial", 13.0f));
    UI::Font* const font = f.canvas.GetFont(0);
    ASSERT_NE(font, nullptr);
    GlyphText text(&f.frame, nullptr, "Readout", nullptr, {}, {}, 5, font);
    EXPECT_EQ(text.GetColourIndex(), 0u);
    EXPECT_EQ(text.GetHeight(), font->GetHeight());
    ASSERT_EQ(text.GetCells().size(), 18u);
    // Runs along the cells to show that they tile the row: the first starts at 0 and each next one
    // a column after the inclusive right edge of the one before. There are 18, one for each glyph.
    int32_t x = 0;
    for (const Rect& cell : text.GetCells()) {
        EXPECT_EQ(cell.x1, x);
        EXPECT_EQ(cell.y1, 0);
        EXPECT_EQ(cell.y2, font->GetHeight() - 1);
        EXPECT_GT(cell.Width(), 1);
        x = cell.x2 + 1;
    }
    // On white, the colourless text's glyphs are black: the font's coverage keeps its alpha.
    text.SetBounds(0, 0, 40, text.GetHeight());
    text.SetText("-8.8");
    UI::OffscreenMemoryDrawContext dc("Test");
    dc.Resize(UI::Size(40, text.GetHeight()), 1.0f);
    // Paint's black ground would hide black glyphs, so this test fills its own context white
    // before the text is drawn. The rectangle takes x1, x2, y1, y2 with inclusive edges, hence 39
    // for 40 columns.
    dc.DrawRect(Rect(0, 39, 0, text.GetHeight() - 1), UI::DrawContext::kFill, kWhite, 255);
    text.Paint(dc);
    const std::shared_ptr<DIBits> painted = dc.Snapshot();
    int dark = 0;
    // One component is enough to tell dark from light here. Pale edge pixels of the smoothed
    // glyphs do not count, and the low limit leaves room for differences in font rendering.
    for (const uint32_t p : Pixels(*painted))
        dark += (p & 0xFFu) < 0x40 ? 1 : 0;
    EXPECT_GT(dark, 10);
}

TEST_F(GlyphTextTest, OnlyAClickableTextEmitsAndTakesItsPresses)
{
    TestSupport::FrameOnCanvas f;
    IOPanelGlyphText text(&f.frame, nullptr, "Clip Text 0", {kBlack}, IOPanelGlyphText::kSmallest, nullptr);
    int presses = 0, doubles = 0;
    Trackable tracker;
    text.GetPressSignal().Connect(tracker, [&] { ++presses; });
    text.GetDoublePressSignal().Connect(tracker, [&] { ++doubles; });
    // These two calls must neither take the press nor emit. The counters are read only at the end,
    // where a value of 1 each shows that just the later calls counted.
    EXPECT_FALSE(text.OnLeftDown(UI::Point(1, 1), 0));
    EXPECT_FALSE(text.OnLeftDoubleClick(UI::Point(1, 1), 0));
    text.SetClickable(true);
    EXPECT_TRUE(text.OnLeftDown(UI::Point(1, 1), 0));
    EXPECT_TRUE(text.OnLeftDoubleClick(UI::Point(1, 1), 0));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(doubles, 1);
}

TEST_F(GlyphTextTest, SetTextRepaintsOnlyForANewTextOrColourAndFallsBackToColourZero)
{
    TestSupport::FrameOnCanvas f;
    auto* text =
        new IOPanelGlyphText(&f.frame, nullptr, "Readout", {kWhite, kBlack}, IOPanelGlyphText::kSmall, nullptr);
    text->SetBounds(0, 0, 29, 8);
    text->SetText("1.0", 1u);
    EXPECT_EQ(text->GetColourIndex(), 1u);
    // Setting the bounds and the first text has marked the frame dirty; without clearing it the
    // checks for an empty list would fail.
    f.ClearDirty();
    EXPECT_TRUE(f.frame.GetDirtyRects().empty());
    // Leaving the colour out keeps index 1. Falling back to 0 would be a change of colour, which
    // the call with 0 below shows to be a repaint.
    text->SetText("1.0");
    text->SetText("1.0", 1u);
    EXPECT_TRUE(f.frame.GetDirtyRects().empty());
    text->SetText("1.0", 0u);
    EXPECT_FALSE(f.frame.GetDirtyRects().empty());
    // The text has two colours, so 7 is out of range and ends as 0.
    text->SetText("1.0", 7u);
    EXPECT_EQ(text->GetColourIndex(), 0u);
    // Deleted while the frame it was built on still exists.
    delete text;
}

// A new display scale renders once: a strip text keeps its plain strip's height, a font text
// measures again at the new scale.
TEST_F(GlyphTextTest, ASecondDisplayScaleRendersOnce)
{
    UI::Canvas canvas("UI/Layouts");
    canvas.CreateFont(0, UI::FontDescription("Arial", 13.0f));
    Util::ConfigFile settings("SOFTWARE/QxTest/GlyphTextScale");
    std::unique_ptr<UI::Native::HostWindowWindows> host =
        TestSupport::OpenPopupHostWindow(canvas, settings, Rect(0, 99, 0, 49));
    auto* root = new UI::Window(host->GetFrame(), nullptr, "Root");
    root->SetBounds(0, 0, 100, 50);
    host->GetFrame()->SetRootWindow(root);
    auto* strip = new IOPanelGlyphText(host->GetFrame(), root, "Strip", {kWhite}, IOPanelGlyphText::kSmall, nullptr);
    auto* font = new GlyphText(host->GetFrame(), root, "Font", nullptr, {}, {kWhite}, 0, canvas.GetFont(0));
    strip->SetBounds(0, 0, 40, strip->GetHeight());
    font->SetBounds(0, 20, 40, font->GetHeight());
    strip->SetText("-1.5");
    font->SetText("-1.5");
    EXPECT_EQ(strip->GetHeight(), 8);
    // This first update renders both texts, and the counts are taken after it, so the later + 1
    // measures the scale change alone.
    host->RequestUpdate();
    Win::PumpMessages();
    const uint32_t stripRenders = strip->GetRenderCount();
    const uint32_t fontRenders = font->GetRenderCount();

    host->SetDisplayScale(2.0f);
    // Both texts have to paint again before their render counts are read, so the whole root is
    // marked dirty and the messages are pumped.
    root->InvalidateWhole();
    host->RequestUpdate();
    Win::PumpMessages();
    EXPECT_EQ(strip->GetRenderCount(), stripRenders + 1);
    EXPECT_EQ(font->GetRenderCount(), fontRenders + 1);
    EXPECT_EQ(strip->GetRenderScale(), 2.0f);
    // The window keeps its layout height of 8 although the text was rendered at scale 2.
    EXPECT_EQ(strip->GetHeight(), 8);
    ASSERT_FALSE(font->GetTintedBitmaps().empty());
    EXPECT_EQ(font->GetTintedBitmaps()[0]->scale, 2.0f);
    // The bitmap is sized in device pixels and the window in layout units, hence twice the height.
    EXPECT_EQ(font->GetTintedBitmaps()[0]->height, 2 * font->GetHeight());
    host.reset();
    Win::PumpMessages();
}

}  // namespace
