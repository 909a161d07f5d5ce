/*
 * Pins down the geometry, colours and drawing of the skin's scroll bar, list box, focus indicator
 * and splitter. Some tests render a control into pixels and read single points; others paint into
 * a recording context and compare the shapes as text, which gives exact coordinates and alpha.
 * Colours can come from the palette, the style sheet or a property set on the control, and several
 * tests check which one wins. As the bars read their colours from the canvas, the palette and
 * style sheet are prepared before a bar is built.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/StyleSheet.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"
#include "ui/skin/CorvelProperFocusIndicator.h"
#include "ui/skin/CorvelProperListBox.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/skin/CorvelSplitter.h"
#include "ui/palette/Palette.h"

namespace UI {
namespace {

// Four different opaque colours, so that a pixel tells which part of the bar painted it.
constexpr uint32_t kFill = 0xFFC0C0C0u;
constexpr uint32_t kOutline = 0xFF202020u;
constexpr uint32_t kTrack = 0xFF606060u;
constexpr uint32_t kArrow = 0xFF1070E0u;

// A product bar with an arrow colour of its own, set after the bar has drawn its arrows once.
class OwnArrowBar : public CorvelProperScrollBar {
public:
    OwnArrowBar(Frame* frame, uint32_t arrow) : CorvelProperScrollBar(frame, nullptr, "Own", kVertical)
    {
        SetArrowColorOverride(arrow);
    }
};

// The test framework builds a new fixture, and with it a new frame and canvas, for each test.
struct CorvelControls : ::testing::Test {
    TestSupport::FrameOnCanvas f;

    // The arrow images are loaded from this archive, so it has to be open before a bar draws.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // Passing nullopt leaves the arrow entry out, for the test of a palette that has none.
    void ScrollBarPalette(std::optional<uint32_t> arrow = kArrow)
    {
        Palette& palette = *f.canvas.GetPalette();
        palette.SetColor("ScrollBarFillColor", kFill);
        palette.SetColor("ScrollBarOutlineColor", kOutline);
        palette.SetColor("ScrollBarTrackColor", kTrack);
        if (arrow)
            palette.SetColor("ScrollBarArrowColor", *arrow);
    }
};

TEST_F(CorvelControls, TheScrollBarHasSixteenPixelArrowsAndATrackTwoPixelsAway)
{
    CorvelProperScrollBar vertical(&f.frame, nullptr, "V", kVertical);
    // The width of 40 is not taken over: a vertical bar stays 16 wide. Rectangles read left,
    // right, top, bottom, ends included. In a height of 40 the buttons take rows 0 to 15 and 24 to
    // 39, and a gap of two at each leaves rows 18 to 21 for the track.
    vertical.SetBounds(0, 0, 40, 40);
    EXPECT_EQ(vertical.GetWidth(), 16) << "the thickness is fixed";
    EXPECT_EQ(vertical.GetDecreaseButtonRect(), Rect(0, 15, 0, 15));
    EXPECT_EQ(vertical.GetIncreaseButtonRect(), Rect(0, 15, 24, 39));
    EXPECT_EQ(vertical.GetTrackRect(), Rect(0, 15, 18, 21));
    CorvelProperScrollBar horizontal(&f.frame, nullptr, "H", kHorizontal);
    horizontal.SetBounds(0, 0, 100, 40);
    EXPECT_EQ(horizontal.GetHeight(), 16);
    EXPECT_EQ(horizontal.GetIncreaseButtonRect(), Rect(84, 99, 0, 15));
    // The second button starts at 84, so the track ends two pixels short of it at 81.
    EXPECT_EQ(horizontal.GetTrackRect(), Rect(18, 81, 0, 15));
    EXPECT_TRUE(vertical.GetStyleClasses() == std::vector<String>{String("CorvelProperScrollBar")});

    // 100 high: a track of 64. A page over the whole range fills it; a tiny one gives the minimum.
    vertical.SetBounds(0, 0, 16, 100);
    // The page is far larger than the range, and the handle stops at the track's length.
    vertical.SetRange(0, 10, 0, 100000);
    EXPECT_EQ(vertical.GetThumbLength(), 64);
    // In proportion, one step of 100000 would be well under a pixel of the 64; the handle keeps 9
    // pixels instead.
    vertical.SetRange(0, 100000, 0, 1);
    EXPECT_EQ(vertical.GetThumbLength(), 9);
}

TEST_F(CorvelControls, TheScrollBarPaintsButtonsHandleGripAndTrackInThePaletteColours)
{
    ScrollBarPalette();
    CorvelProperScrollBar bar(&f.frame, nullptr, "Bar", kVertical);
    bar.SetBounds(0, 0, 16, 100);
    // Gives the shortest handle at the start of the track, rows 18 to 26, which the rows below
    // count on.
    bar.SetRange(0, 100000, 0, 1);
    ASSERT_EQ(bar.GetThumbOffset(), 0);
    // The style sheet's class gives the handle and track colours of its own.
    const uint32_t fill = bar.GetFillColor();
    const uint32_t track = bar.GetTrackColor();
    ASSERT_EQ(bar.GetOutlineColor(), kOutline);
    const TestSupport::WindowPixels pixels(bar);
    // The alpha is set to 0xFF so that a pixel can be compared with an opaque colour whatever
    // alpha the capture holds.
    const auto at = [&](int32_t x, int32_t y) { return pixels.At(x, y) | 0xFF000000u; };
    EXPECT_EQ(at(0, 0), kOutline);
    EXPECT_EQ(at(1, 1), fill) << "inside the button, off the arrow";
    EXPECT_EQ(at(7, 8), kArrow) << "the arrow's middle, recoloured";
    EXPECT_EQ(at(0, 16), 0xFF000000u) << "the gap before the track is left alone";
    // The 9-pixel handle from row 18: outline, fill, grip lines at offsets 2, 4 and 6.
    EXPECT_EQ(at(8, 18), kOutline);
    EXPECT_EQ(at(8, 19), fill);
    // The lines are on rows 20, 22 and 24 and run from column 3 to 12. Columns 2 and 13 and the
    // row after each line must still show the fill.
    for (const int32_t offset : {2, 4, 6}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(at(3, 18 + offset), kArrow);
        EXPECT_EQ(at(12, 18 + offset), kArrow);
        EXPECT_EQ(at(2, 18 + offset), fill);
        EXPECT_EQ(at(13, 18 + offset), fill);
        EXPECT_EQ(at(8, 18 + offset + 1), fill);
    }
    // The handle's last row, 18 + 9 - 1.
    EXPECT_EQ(at(8, 26), kOutline);
    EXPECT_EQ(at(8, 27), track) << "the track after the handle";
    EXPECT_EQ(at(8, 81), track);
    EXPECT_EQ(at(0, 84), kOutline) << "the second button";

    // An empty range: only the track.
    bar.SetRange(0, -1, 0, 1);
    // The comparison below sets the pixel's alpha, so it holds only for an opaque track colour.
    ASSERT_EQ(track | 0xFF000000u, track);
    EXPECT_EQ(TestSupport::WindowPixels(bar).At(8, 20) | 0xFF000000u, track);
}

// The editor re-reads every window's palette colours once it is built: a handle or track colour
// that a style class or a layout gave the bar must survive that, while an ungiven one follows.
TEST_F(CorvelControls, AGivenHandleOrTrackColourOutlivesAPaletteRefresh)
{
    constexpr uint32_t kStyledFill = 0xFF102030u, kStyledTrack = 0xFF203040u;
    constexpr uint32_t kLaidOutFill = 0xFF405060u, kLaidOutTrack = 0xFF506070u;
    constexpr uint32_t kNewFill = 0xFFA0B0C0u, kNewTrack = 0xFF0A0B0Cu;
    struct Case {
        const char* what;
        bool styled;
        bool laidOut;
        uint32_t fill, track;
    };
    // A colour set on the bar wins over the style class, and the class over the palette. The last
    // case has both, with different colours, to show the order of the first two.
    const Case cases[] = {
        {"given nothing", false, false, kNewFill, kNewTrack},
        {"styled", true, false, kStyledFill, kStyledTrack},
        {"laid out", false, true, kLaidOutFill, kLaidOutTrack},
        {"styled, then laid out", true, true, kLaidOutFill, kLaidOutTrack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The canvas is shared by the cases, so the palette is put back to the old colours that
        // the previous case replaced.
        ScrollBarPalette();
        Util::StyleSheet& sheet = *f.canvas.GetStyleSheet();
        // Removes the classes of the product sheet, which colour the handle and track themselves,
        // and those of the previous case. Otherwise "given nothing" would not be true.
        sheet.Clear();
        if (c.styled) {
            // The six digits carry no alpha; the bar reports the colour as opaque, 0xFF102030.
            sheet.SetClassProperty("CorvelProperScrollBar", CorvelProperScrollBar::kHandleColor, "Color", "102030");
            sheet.SetClassProperty("CorvelProperScrollBar", CorvelProperScrollBar::kTrackColor, "Color", "203040");
        }
        // Built after the style classes are set and before the palette changes, so that the
        // refresh has old colours to replace or keep.
        CorvelProperScrollBar bar(&f.frame, nullptr, "Bar", kVertical);
        if (c.laidOut) {
            bar.SetUIntProperty(CorvelProperScrollBar::kHandleColor, kLaidOutFill);
            bar.SetUIntProperty(CorvelProperScrollBar::kTrackColor, kLaidOutTrack);
        }
        f.canvas.GetPalette()->SetColor("ScrollBarFillColor", kNewFill);
        f.canvas.GetPalette()->SetColor("ScrollBarTrackColor", kNewTrack);
        // Stands for the refresh: the bar reads the changed palette again and must replace just
        // what it was not given.
        Window::UpdatePaletteColors(&bar);
        EXPECT_EQ(bar.GetFillColor(), c.fill);
        EXPECT_EQ(bar.GetTrackColor(), c.track);
        EXPECT_EQ(bar.GetOutlineColor(), kOutline) << "the palette's, always";
    }
}

TEST_F(CorvelControls, GripLinesShowOnlyStrictlyInsideTheHandle)
{
    struct Case {
        int32_t length;
        std::vector<int32_t> lines;
    };
    // The lines fit the handle's middle, length / 2, and two rows to either side, kept where they
    // are neither the first row nor the last. Length 9 gives 4 and so 2, 4, 6. Length 4 gives 2,
    // as 0 is the first row and 4 is outside. Length 2 gives 1, which is the last row, so nothing
    // is drawn.
    const Case cases[] = {{9, {2, 4, 6}}, {4, {2}}, {3, {1}}, {2, {}}, {1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // A bar whose track is exactly the handle's length, so that a full page fills it.
        CorvelProperScrollBar bar(&f.frame, nullptr, "Bar", kVertical);
        // The 36 are two buttons of 16 and two gaps of 2. In a track shorter than 9 pixels the
        // handle is as long as the track, which is how the small lengths are reached.
        bar.SetBounds(0, 0, 16, 36 + c.length);
        bar.SetRange(0, 10, 0, 1000);
        ASSERT_EQ(bar.GetThumbLength(), c.length);
        TestSupport::RecordingDrawContext dc;
        bar.Paint(dc);
        std::vector<int32_t> lines;
        for (const std::string& shape : dc.shapes) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // Only a shape recorded as a line yields all four numbers; the others are passed over.
            if (std::sscanf(shape.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) == 4) {
                EXPECT_EQ(x0, 3);
                EXPECT_EQ(x1, 12);
                // The track starts at row 18, so this turns the row into an offset within the
                // handle.
                lines.push_back(y0 - 18);
            }
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(CorvelControls, WithoutAnArrowColourTheArrowsVanish)
{
    ScrollBarPalette(std::nullopt);
    CorvelProperScrollBar bar(&f.frame, nullptr, "Bar", kHorizontal);
    bar.SetBounds(0, 0, 100, 16);
    const uint32_t fill = bar.GetFillColor();
    const std::shared_ptr<DIBits>& arrow = bar.GetArrowBits(false);
    ASSERT_TRUE(arrow);
    bool shape = false;
    // The product is computed in 64 bits so that it cannot overflow an int.
    for (int64_t i = 0; i < int64_t{arrow->width} * arrow->height; ++i) {
        EXPECT_EQ(arrow->pixels[i] & 0xFFFFFFu, 0u) << "black";
        // One pixel with some alpha is enough to show that the colour was replaced and the shape
        // was not wiped.
        shape = shape || (arrow->pixels[i] >> 24) != 0;
    }
    EXPECT_TRUE(shape) << "the shape stays in the alpha";
    const TestSupport::WindowPixels pixels(bar);
    // Row 8 crosses the middle of the first button. Columns 1 to 14 leave out its outline, so a
    // visible arrow would break the run of fill.
    for (int32_t x = 1; x < 15; ++x)
        EXPECT_EQ(pixels.At(x, 8) | 0xFF000000u, fill) << x << ": drawn at alpha 0";
}

TEST_F(CorvelControls, EachBarRecoloursItsOwnArrowsAndTheCacheKeepsTheOriginal)
{
    ScrollBarPalette();
    const String path = CorvelProperScrollBar::ArrowImagePath(kVertical, false);
    // Loaded before a bar exists, and copied below, because a recolouring in place would also
    // change what this pointer shows.
    const std::shared_ptr<DIBits> cached = LoadImageBits(path);
    ASSERT_TRUE(cached);
    ASSERT_GT(cached->width, 0);
    const DIBits original = cached->Copy();

    OwnArrowBar red(&f.frame, 0xFFFF0000u);
    OwnArrowBar green(&f.frame, 0xFF00FF00u);
    CorvelProperScrollBar plain(&f.frame, nullptr, "Plain", kVertical);
    // Takes the first fully opaque pixel, as the arrow's edges may be partly transparent. If there
    // is none it returns 0xDEAD, which is none of the expected colours.
    const auto rgbOf = [](const DIBits& bits) {
        for (int64_t i = 0; i < int64_t{bits.width} * bits.height; ++i) {
            if ((bits.pixels[i] >> 24) == 0xFF)
                return bits.pixels[i] & 0xFFFFFFu;
        }
        return 0xDEADu;
    };
    EXPECT_EQ(rgbOf(*red.GetArrowBits(false)), 0xFF0000u);
    EXPECT_EQ(rgbOf(*green.GetArrowBits(false)), 0x00FF00u);
    EXPECT_EQ(rgbOf(*plain.GetArrowBits(true)), kArrow & 0xFFFFFFu);
    // Compares pointers: the bar must hold a bitmap of its own, not the cached one.
    EXPECT_NE(red.GetArrowBits(false), cached);

    const std::shared_ptr<DIBits> again = LoadImageBits(path);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->width * again->height, original.width * original.height);
    // Compares every pixel with the copy made before the bars drew, so three recolourings must
    // have left no trace.
    EXPECT_TRUE(std::equal(again->pixels.get(), again->pixels.get() + int64_t{again->width} * again->height,
                           original.pixels.get()))
        << "the cache's bitmap is untouched";
}

TEST_F(CorvelControls, TheHandleAndTrackPropertiesReplaceThePaletteColours)
{
    ScrollBarPalette();
    // The product style sheet's class colours the handle and track over the palette's defaults.
    CorvelProperScrollBar bar(&f.frame, nullptr, "Bar", kVertical);
    // Neither is the palette's colour set above, although both entries exist.
    EXPECT_EQ(bar.GetFillColor(), 0xFFEBEBEBu);
    EXPECT_EQ(bar.GetTrackColor(), 0xFF313A42u);
    // Clearing affects the bar built next, which now has no class to take colours from and falls
    // back to the palette.
    f.canvas.GetStyleSheet()->Clear();
    CorvelProperScrollBar unstyled(&f.frame, nullptr, "Unstyled", kVertical);
    EXPECT_EQ(unstyled.GetUIntProperty(CorvelProperScrollBar::kHandleColor), kFill) << "the palette's as the default";
    EXPECT_EQ(unstyled.GetUIntProperty(CorvelProperScrollBar::kTrackColor), kTrack);
    EXPECT_EQ(unstyled.GetFillColor(), kFill);
    // Set on the first bar, which had its colours from the style class: the property replaces
    // them, and the outline stays the palette's.
    bar.SetUIntProperty(CorvelProperScrollBar::kHandleColor, 0xFF112233u);
    bar.SetUIntProperty(CorvelProperScrollBar::kTrackColor, 0xFF445566u);
    EXPECT_EQ(bar.GetFillColor(), 0xFF112233u);
    EXPECT_EQ(bar.GetTrackColor(), 0xFF445566u);
    EXPECT_EQ(bar.GetOutlineColor(), kOutline);
}

TEST_F(CorvelControls, TheFocusIndicatorDrawsCornersOrArrowsAroundAGrownRectangle)
{
    CorvelProperFocusIndicator indicator(&f.frame, nullptr);
    indicator.SetBounds(0, 0, 20, 10);
    Rect rect(10, 29, 40, 49);
    indicator.AdjustIndicatorRect(rect);
    // Two pixels are added on every side: 10 to 29 becomes 8 to 31, and 40 to 49 becomes 38 to 51.
    EXPECT_EQ(rect, Rect(8, 31, 38, 51));

    struct Case {
        int style;
        std::vector<std::string> shapes;
    };
    const std::string white = " #ffffffff a255";
    // In bounds of 20 by 10, style 0 draws two strokes at each corner, ending in column 19 and row
    // 9. Style 1 draws two arrows outside the bounds on the middle row, 10 / 2 = 5: the tips are
    // at -3 and at 19 + 3 = 22, with shafts of 10 pixels and head strokes reaching back 5. Style 2
    // draws nothing.
    const Case cases[] = {
        {0,
         {"line 0,0 0,5", "line 0,4 0,9", "line 19,0 19,5", "line 19,4 19,9", "line 0,0 5,0", "line 0,9 5,9",
          "line 14,0 19,0", "line 14,9 19,9"}},
        {1,
         {"line -13,5 -3,5", "line -8,0 -3,5", "line -8,10 -3,5", "line 32,5 22,5", "line 27,0 22,5",
          "line 27,10 22,5"}},
        {2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        indicator.SetLastStyle(c.style);
        TestSupport::RecordingDrawContext dc;
        indicator.Paint(dc);
        std::vector<std::string> expected;
        for (const std::string& shape : c.shapes)
            expected.push_back(shape + white);
        EXPECT_EQ(dc.shapes, expected) << "0xFFFFFFFF without the palette entry";
    }

    // The alpha of the entry is also handed to the drawing call: 0x80 is the 128 in the expected
    // text.
    f.canvas.GetPalette()->SetColor("FocusIndicatorColor", 0x80A0B0C0u);
    indicator.SetLastStyle(0);
    TestSupport::RecordingDrawContext dc;
    indicator.Paint(dc);
    EXPECT_EQ(dc.shapes.front(), "line 0,0 0,5 #80a0b0c0 a128");
    indicator.usePalette = false;
    indicator.SetColorProperty(0xFF010203u);
    // The context is used again, and without this the front shape would still be the one in the
    // palette's colour.
    dc.shapes.clear();
    indicator.Paint(dc);
    EXPECT_EQ(dc.shapes.front(), "line 0,0 0,5 #ff010203 a255") << "the window's colour";
}

TEST_F(CorvelControls, TheSplitterDrawsOneTopLineInTheSeparatorColour)
{
    for (const Orientation orientation : {kHorizontal, kVertical}) {
        CorvelSplitter splitter(&f.frame, nullptr, "Splitter", orientation, true);
        splitter.SetBounds(0, 0, 50, 3);
        TestSupport::RecordingDrawContext dc;
        splitter.Paint(dc);
        // Along the top row whatever the orientation (a vertical bar's row is its 3 pixels).
        const std::string end = std::to_string(splitter.GetWidth() - 1);
        // The whole list is compared, so a second line would fail too. The colour is white as long
        // as the palette has no separator entry.
        EXPECT_EQ(dc.shapes, std::vector<std::string>{"line 0,0 " + end + ",0 #ffffffff a255"});
    }
    // A translucent entry: its alpha 0x1A is the 26 in the expected text, and a width of 30 ends
    // the line in column 29.
    f.canvas.GetPalette()->SetColor("ListSeparatorColor", 0x1A566068u);
    CorvelSplitter splitter(&f.frame, nullptr, "Splitter", kVertical, false);
    splitter.SetBounds(0, 0, 30, 1);
    TestSupport::RecordingDrawContext dc;
    splitter.Paint(dc);
    EXPECT_EQ(dc.shapes, std::vector<std::string>{"line 0,0 29,0 #1a566068 a26"});
}

TEST_F(CorvelControls, TheListBoxTakesItsColoursFromThePaletteOrKeepsTheDefaults)
{
    // No entries: the constructor's colours give way to absent ones, the items' defaults.
    CorvelProperListBox bare(&f.frame, nullptr, "Bare", 0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF444444u);
    bare.InsertItem("One");
    const ListBoxItemColors& none = bare.GetItem(0)->GetColors();
    EXPECT_FALSE(none.text);
    EXPECT_FALSE(none.selectedText);
    EXPECT_FALSE(none.highlightedFill);
    EXPECT_FALSE(none.selectedFill);
    // Even the frame's colour is 0 without a border entry, despite the four colours passed in.
    EXPECT_EQ(bare.GetColor(), 0u);

    Palette& palette = *f.canvas.GetPalette();
    palette.SetColor("ListBoxBorderColor", 0xFF13161Au);
    palette.SetColor("ListBoxItemTextColor", 0xFFEBEBEBu);
    palette.SetColor("ListBoxItemSelectedFillColor", 0xFF313A42u);
    palette.SetColor("ListBoxAlternateItemTextColor", 0xFF00FF00u);
    // Built after the entries are set, and the item inserted later takes the colours of the list.
    CorvelProperListBox list(&f.frame, nullptr, "List");
    list.InsertItem("One");
    EXPECT_EQ(list.GetColor(), 0xFF13161Au);
    EXPECT_EQ(list.GetItem(0)->GetColors().text, 0xFFEBEBEBu);
    EXPECT_EQ(list.GetItem(0)->GetColors().selectedFill, 0xFF313A42u);
    // The colours are optional: one without a palette entry stays empty rather than becoming
    // black.
    EXPECT_FALSE(list.GetItem(0)->GetColors().fill);
    EXPECT_FALSE(list.GetItem(0)->GetColors().highlightedText);

    // The flag alone changes nothing yet; the palette is read again in OnPaletteChanged, which
    // also recolours the items already in the list.
    list.useAlternatePalette = 1;
    list.OnPaletteChanged();
    EXPECT_EQ(list.GetItem(0)->GetColors().text, 0xFF00FF00u);
    // The ordinary entry for the selected fill still exists but is not used in its place.
    EXPECT_FALSE(list.GetItem(0)->GetColors().selectedFill) << "no alternate entry";
    EXPECT_EQ(list.GetColor(), 0u);
}

TEST_F(CorvelControls, TheListBoxPaintsNoBackgroundAndAFrameOnlyWhenAsked)
{
    // The border colour is set from the start, so the black corner in the first picture is due to
    // the flag, not to a missing colour.
    f.canvas.GetPalette()->SetColor("ListBoxBorderColor", 0xFF13161Au);
    CorvelProperListBox list(&f.frame, nullptr, "List");
    list.SetBounds(0, 0, 40, 30);
    const TestSupport::WindowPixels plain(list);
    EXPECT_EQ(plain.Rgb(20, 15), 0u);
    EXPECT_EQ(plain.Rgb(0, 0), 0u);
    list.drawFrame = true;
    const TestSupport::WindowPixels framed(list);
    EXPECT_EQ(framed.Rgb(0, 0), 0x13161Au);
    // The last column and row of 40 by 30, which shows that the frame reaches the far corner.
    EXPECT_EQ(framed.Rgb(39, 29), 0x13161Au);
    EXPECT_EQ(framed.Rgb(20, 15), 0u);
}

TEST_F(CorvelControls, TheArrowImagesAreInTheArchiveAtBothScales)
{
    for (const Orientation orientation : {kHorizontal, kVertical}) {
        for (const bool second : {false, true}) {
            const String path = CorvelProperScrollBar::ArrowImagePath(orientation, second);
            SCOPED_TRACE(path.CString());
            const std::shared_ptr<DIBits> bits = LoadImageBits(path);
            ASSERT_TRUE(bits);
            // The size follows the bar's direction: 12 by 16 for a vertical bar and 16 by 12 for a
            // horizontal one.
            EXPECT_EQ(bits->width, orientation == kVertical ? 12 : 16);
            EXPECT_EQ(bits->height, orientation == kVertical ? 16 : 12);
            // Takes the four characters of ".png" off the path and adds the suffix of the image at
            // double scale.
            const String doubled = path.Left(path.Bytes().size() - 4) + "@2x.png";
            const std::shared_ptr<DIBits> large = LoadImageBits(doubled);
            ASSERT_TRUE(large);
            EXPECT_EQ(large->width, bits->width * 2);
        }
    }
}

}  // namespace
}  // namespace UI
