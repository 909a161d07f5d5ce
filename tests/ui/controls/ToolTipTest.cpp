/*
 * Checks how a simple tool tip turns its text into lines, takes its size from them and paints
 * them. Text goes in through SetText, is split at line breaks and, with wrapping on, at a pixel
 * limit; the resulting lines then decide width and height. Painting goes into an offscreen context
 * whose pixels are read back one by one. Expected widths and heights are measured with the
 * canvas's own font, so no font metric is written down here.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/controls/ToolTip.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// A simple tip in a frame whose canvas got its default fonts from the frame.
struct ToolTips : ::testing::Test {
    // Members are built in this order: the tip needs the frame and the font reference needs the
    // canvas, so f has to stay first.
    TestSupport::FrameOnCanvas f;
    SimpleToolTip tip{&f.frame};
    Font& font = *f.canvas.GetFont();

    int32_t Width(const String& text) { return font.GetStringWidth(text, 1); }
};

TEST_F(ToolTips, TheSameTextTwiceIsLaidOutOnce)
{
    // A repeated text must not raise the layout count, so this pair adds one layout and not two.
    tip.SetText("Gain");
    tip.SetText("Gain");
    EXPECT_EQ(tip.GetLayoutCount(), 1u);
    // The 20-pixel limit puts breaks into the text below, so comparing a new text with the shown
    // lines would miss the repeat. SetWrap and both calls together add one layout, from 1 to 2.
    tip.SetWrap(true, 20);
    tip.SetText("Band width in percent");
    tip.SetText("Band width in percent");
    EXPECT_EQ(tip.GetLayoutCount(), 2u) << "also when wrapping changed the shown text";
    tip.SetText("Gain");
    EXPECT_EQ(tip.GetLayoutCount(), 3u);
}

TEST_F(ToolTips, WithoutWrappingOnlyLineBreaksSplit)
{
    tip.SetText("first line, long enough to be wider than any limit\n\nthird");
    ASSERT_EQ(tip.GetLines().size(), 3u);
    EXPECT_EQ(tip.GetLine(1), String(""));
    EXPECT_EQ(tip.GetLine(2), String("third"));
    EXPECT_EQ(tip.GetLine(3), String(""));
    EXPECT_FALSE(tip.GetLine(3).IsNull());
}

TEST_F(ToolTips, WrappingBreaksAfterBlanksAndInsideWordsTooLong)
{
    // The word has to be wider than the 400-pixel limit, or no line would ever break inside it.
    const std::string longWord(60, 'W');
    const std::string text = "The stereo width of each band, set apart from the others, with its own meter and " +
                             longWord + " and the end.";
    tip.SetWrap(true, 400);
    tip.SetText(String(text.c_str()));
    const std::vector<String>& lines = tip.GetLines();
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    bool brokeInsideTheWord = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].CString());
        EXPECT_LE(Width(lines[i]), 400);
        EXPECT_FALSE(lines[i].IsEmpty());
        const std::string& line = lines[i].Bytes();
        // A capital W occurs only in the long word, so a W on both sides of a break means the word
        // itself was cut. At every other break the blank must stay at the end of the upper line.
        if (i + 1 < lines.size() && line.back() == 'W' && lines[i + 1].Bytes().front() == 'W') {
            brokeInsideTheWord = true;
        } else if (i + 1 < lines.size()) {
            EXPECT_EQ(line.back(), ' ') << "a break after a blank keeps the blank";
        }
        joined += line;
    }
    EXPECT_TRUE(brokeInsideTheWord);
    EXPECT_EQ(joined, text) << "only breaks were inserted";
}

TEST_F(ToolTips, AWidthForAtMostOneCharacterStillShowsOnePerLine)
{
    // One pixel is too narrow for a letter, and the width of W has room for just one of these. A
    // line takes one character even when that exceeds the limit; otherwise the split would never
    // advance.
    for (const int32_t maxWidth : {1, Width("W")}) {
        SCOPED_TRACE(maxWidth);
        SimpleToolTip narrow(&f.frame);
        narrow.SetWrap(true, maxWidth);
        narrow.SetText("abc");
        EXPECT_EQ(narrow.GetLines(), (std::vector<String>{"a", "b", "c"}));
    }
}

TEST_F(ToolTips, ASimpleTipIsItsWidestLinePlusEightWideAndItsLinesHigh)
{
    tip.SetText("short\na much longer line\nmid");
    EXPECT_EQ(tip.GetTextWidth(), Width("a much longer line"));
    EXPECT_EQ(tip.GetWidth(), Width("a much longer line") + 8);
    // Each line takes the font height plus 2, and the tip adds 2 more. With a font height of 12,
    // three lines give 14 x 3 + 2 = 44.
    EXPECT_EQ(tip.GetHeight(), (font.GetHeight() + 2) * 3 + 2);
    EXPECT_EQ(tip.GetName(), String("ToolTip"));
    EXPECT_EQ(tip.GetParent(), nullptr);
}

TEST_F(ToolTips, ASimpleTipDrawsEachLineInItsOwnRow)
{
    tip.SetText("Gain\nWidth");
    OffscreenMemoryDrawContext dc("Tip");
    dc.Resize(Size(tip.GetWidth(), tip.GetHeight()), 1);
    tip.Paint(dc);
    const Native::DIBSection& pixels = *dc.GetDIBSection();
    const auto at = [&](int32_t x, int32_t y) {
        // The stride counts pixels, not bytes, and may differ from the width, so rows are
        // addressed through it.
        return pixels.pixels[static_cast<std::ptrdiff_t>(y) * pixels.stride + x];
    };
    // Just inside the frame and above the first text row, which starts at y 2, so this pixel shows
    // the bare fill.
    const uint32_t fill = at(1, 1);
    const int32_t row = font.GetHeight() + 2;
    for (int32_t line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        int32_t inked = 0;
        // With a font height of 12 the two passes cover y 2 to 13 and 16 to 27. The frame columns
        // at both sides are left out, since they would count as ink.
        for (int32_t y = 2 + line * row; y < 2 + line * row + font.GetHeight(); ++y)
            for (int32_t x = 1; x < tip.GetWidth() - 1; ++x)
                inked += at(x, y) != fill ? 1 : 0;
        EXPECT_GT(inked, 10);
    }
}

// The frame in black, the fill light yellow, the lines dark grey; an empty text leaves only
// frame and fill.
TEST_F(ToolTips, ASimpleTipIsFramedInBlackOverLightYellowWithDarkGreyLines)
{
    const auto paint = [&](const String& text, int32_t width, int32_t height) {
        // The text goes first because setting it also sizes the tip; the Resize after it then
        // wins.
        tip.SetText(text);
        tip.Resize(width, height);
        OffscreenMemoryDrawContext dc("Tip");
        dc.Resize(Size(width, height), 1);
        dc.Clear();
        tip.Paint(dc);
        const Native::DIBSection& pixels = *dc.GetDIBSection();
        // Rows are copied without the stride's padding, so the result can be indexed as y * width
        // + x.
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < height; ++y)
            all.insert(all.end(), pixels.pixels + y * pixels.stride, pixels.pixels + y * pixels.stride + width);
        return all;
    };
    const std::vector<uint32_t> empty = paint("", 40, 20);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const bool edge = x == 0 || y == 0 || x == 39 || y == 19;
            ASSERT_EQ(empty[y * 40 + x], edge ? 0xFF000000u : 0xFFFFFFE0u) << x << "," << y;
        }
    }
    const std::vector<uint32_t> lines = paint("Gain\nWidth", 60, (font.GetHeight() + 2) * 2 + 2);
    bool grey = false;
    for (const uint32_t pixel : lines)
        grey = grey || pixel == 0xFF202020u;
    EXPECT_TRUE(grey) << "the darkest ink is the text colour";
    // Smoothed text mixes the dark grey with the light fill, so its red part stays between 0x20
    // and 0xFF. Anything darker can only be the frame's pure black.
    for (const uint32_t pixel : lines) {
        const uint32_t red = (pixel >> 16) & 0xFF;
        EXPECT_TRUE(pixel == 0xFF000000u || red >= 0x20) << std::hex << pixel;
    }
}

TEST_F(ToolTips, TheDefaultCreatorsMakeTheSimpleTipAndTheFocusIndicator)
{
    const BasicWindowCreators& creators = f.canvas.GetBasicWindowCreators();
    ASSERT_TRUE(creators.toolTip);
    // The creator hands back a raw pointer, which the unique_ptr takes over and deletes.
    std::unique_ptr<ToolTip> made(creators.toolTip(&f.frame, nullptr));
    EXPECT_NE(dynamic_cast<SimpleToolTip*>(made.get()), nullptr);
    ASSERT_TRUE(creators.focusIndicator);
    // A slot is emptied in a copy, so the canvas's own creators stay as they are.
    BasicWindowCreators emptied = creators;
    emptied.scrollBar = nullptr;
    EXPECT_EQ(emptied.CreateScrollBar(&f.frame, nullptr, "Scroll", kVertical), nullptr) << "an empty slot";
}

}  // namespace
}  // namespace UI
