/*
 * Checks a scroll bar through its calls and its painted pixels: how range, position and page
 * become a thumb, and how wheel, buttons, track presses and thumb drags change the position.
 * ScrollBars holds one vertical bar and records its two signals in positions and ends, so a test
 * can compare what was emitted as well as the final state. HeldScrollBar adds simulated time:
 * PointerAt places the pointer and Rest lets a held press repeat. A press that takes the capture
 * keeps it, and its timers, until OnLeftUp.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/HostedFrame.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/controls/SimpleScrollBar.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// A flat bar that counts how often it computed its thumb.
class CountingBar : public SimpleScrollBar {
public:
    using SimpleScrollBar::SimpleScrollBar;
    // Counts the computations and leaves the result to the base class. An equal count before and
    // after a call shows that no thumb was computed in between, which the thumb's values alone
    // could not tell.
    int32_t ComputeThumbLength() const override
    {
        ++computed;
        return SimpleScrollBar::ComputeThumbLength();
    }
    // Mutable because ComputeThumbLength is const and still has to count.
    mutable int computed = 0;
};

std::shared_ptr<Image> Piece(int32_t width, int32_t height)
{
    return Image::FromBits(DIBits::Create(Size(width, height), checked_value<uint32_t>(0xFF808080u)));
}

// A vertical bar 12 x 100: flat, its track from y 2 to 97, 96 pixels long.
struct ScrollBars : ::testing::Test {
    // Declared before bar, which is built on its frame: members are destroyed in reverse order, so
    // the bar goes while the frame still exists.
    TestSupport::FrameOnCanvas f;
    CountingBar bar{&f.frame, nullptr, "Bar", kVertical};
    std::vector<int> positions;
    std::vector<int> ends;
    Trackable owner;

    ScrollBars()
    {
        bar.SetBounds(0, 0, 12, 100);
        bar.GetPositionChangedSignal().Connect(owner, [this](int p) { positions.push_back(p); });
        bar.GetEndReachedSignal().Connect(owner, [this](int e) { ends.push_back(e); });
    }
    // Image style: 12 x 10 buttons at both ends, thumb ends 12 x 3.
    void UseImages()
    {
        bar.SetStyle(SimpleScrollBar::kImages);
        bar.SetImage(SimpleScrollBar::kDecreaseImage, Piece(12, 10));
        bar.SetImage(SimpleScrollBar::kIncreaseImage, Piece(12, 10));
        // The two ends together take 3 + 3 = 6 pixels along the bar, which is the least thumb
        // length the image style reports.
        bar.SetImage(SimpleScrollBar::kThumbStartImage, Piece(12, 3));
        bar.SetImage(SimpleScrollBar::kThumbEndImage, Piece(12, 3));
    }
};

TEST_F(ScrollBars, TheThumbShowsPageAndPosition)
{
    struct Case {
        int32_t minimum, maximum, position, page;
        int32_t offset, length;
    };
    // Apart from a page of 0, a single value and an empty range, the length is track × page /
    // (number of values + page), rounded and raised to at least 12. The offset is the free room ×
    // (position - minimum) / (maximum - minimum), rounded: for 0..1000 at 500 the room is 96 - 12
    // = 84, so 84 × 500 / 1000 = 42. For 0..10 at 5 the room is 1 and 0.5 rounds up to 1. The
    // int32 row has 2^32 values, so even their count does not fit in 32 bits.
    const Case cases[] = {
        // 96 × 100 / 1101 rounds to 9, below the flat minimum of 12.
        {0, 1000, 0, 100, 0, 12},
        {0, 1000, 500, 100, 42, 12},
        {0, 1000, 1000, 100, 84, 12},
        // 96 × 100 / 201 = 47.76.
        {0, 100, 100, 100, 48, 48},
        // A page of 0: the thumb fills the track.
        {0, 100, 50, 0, 0, 96},
        // A page far over the range: 96 × 1000 / 1011 = 94.96, with one pixel of room.
        {0, 10, 5, 1000, 1, 95},
        // The whole of int32 without overflowing.
        {INT32_MIN, INT32_MAX, INT32_MAX, 100, 84, 12},
        // One value: offset 0. An empty range: no thumb at all.
        {7, 7, 7, 10, 0, 87},
        {0, -1, 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position << " page "
                                        << c.page);
        bar.SetRange(c.minimum, c.maximum, c.position, c.page);
        EXPECT_EQ(bar.GetThumbOffset(), c.offset);
        EXPECT_EQ(bar.GetThumbLength(), c.length);
    }
    EXPECT_TRUE(positions.empty()) << "SetRange emits nothing";
}

TEST_F(ScrollBars, SetRangeClampsAndSkipsWhatIsUnchanged)
{
    bar.SetRange(0, 100, 250, 10);
    EXPECT_EQ(bar.GetPosition(), 100);
    const int computed = bar.computed;
    // The bar now holds 100, not the 250 asked for. Both calls must be compared after clamping, or
    // the first would look like a change and compute the thumb again.
    bar.SetRange(0, 100, 250, 10);
    bar.SetRange(0, 100, 100, 10);
    EXPECT_EQ(bar.computed, computed) << "nothing changed";
    bar.SetRange(0, -1, 30, 10);
    EXPECT_EQ(bar.GetPosition(), 0) << "an empty range holds 0";
    const int empty = bar.computed;
    // The bounds differ from 0..-1, but a maximum below the minimum means empty whatever the
    // numbers are.
    bar.SetRange(5, 2, 0, 10);
    EXPECT_EQ(bar.computed, empty) << "two empty ranges are equal";
    EXPECT_TRUE(positions.empty());

    // SetRange moves the position to 10 without a signal, so positions starts empty here. The -5
    // clamps to 0 and is emitted, the second 0 changes nothing, and the step of 300 clamps to 100
    // and is emitted.
    bar.SetRange(0, 100, 10, 10);
    bar.SetPosition(-5);
    bar.SetPosition(0);
    bar.Step(300);
    EXPECT_EQ(positions, (std::vector<int>{0, 100})) << "clamped, and only changes";
}

TEST_F(ScrollBars, OneWheelNotchMovesFortyTimesTenWithShiftAThirdWithControl)
{
    struct Case {
        int delta;
        uint32_t modifiers;
        int32_t expected;
    };
    // A notch is a delta of 120, and a negative delta raises the position. With Ctrl one notch is
    // 40 / 3 = 13.33, rounded to 13, and two are 80 / 3 = 26.67, rounded to 27. Rounding each
    // notch by itself would give 26.
    const Case cases[] = {
        {-120, 0, 540}, {120, 0, 460}, {-120, Frame::kShift, 900}, {-120, Frame::kCtrl, 513}, {-240, Frame::kCtrl, 527},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta << " with " << c.modifiers);
        // Puts the position back to 500, so that the cases do not add up.
        bar.SetRange(0, 1000, 500, 100);
        EXPECT_TRUE(bar.OnMouseWheelDelta(Point(5, 50), c.delta, c.modifiers));
        EXPECT_EQ(bar.GetPosition(), c.expected);
    }
}

TEST_F(ScrollBars, AnEmptyRangeShowsNoThumbAndItsButtonsOnlyReportTheEnds)
{
    UseImages();
    bar.SetRange(0, -1, 0, 100);
    EXPECT_EQ(bar.GetThumbLength(), 0);
    // The three presses are handled although nothing can move: the first reports end 0, the second
    // end 1, and the one on the track reports nothing. No release follows, because none of them
    // may take the capture or start a timer.
    EXPECT_TRUE(bar.OnLeftDown(Point(5, 2), 0));
    EXPECT_TRUE(bar.OnLeftDown(Point(5, 95), 0));
    EXPECT_TRUE(bar.OnLeftDown(Point(5, 50), 0));
    EXPECT_EQ(ends, (std::vector<int>{0, 1}));
    EXPECT_EQ(bar.GetDragMode(), ScrollBar::kNoDrag);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_TRUE(f.canvas.GetTimers().empty());
}

TEST_F(ScrollBars, ButtonsStepATenthOfAPageOrReportTheEnd)
{
    UseImages();
    bar.SetRange(0, 100, 0, 25);
    bar.OnLeftDown(Point(5, 2), 0);
    EXPECT_EQ(ends, std::vector<int>{0}) << "at the minimum already";
    // Reaching the end does not cancel the press. The button still holds the capture, so the
    // release has something to undo.
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), &bar);
    bar.OnLeftUp(Point(5, 2), 0);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_TRUE(f.canvas.GetTimers().empty()) << "the release stops the delay";
    bar.OnLeftDown(Point(5, 95), 0);
    bar.OnLeftUp(Point(5, 95), 0);
    EXPECT_EQ(positions, std::vector<int>{2}) << "25 / 10, truncated";
}

TEST_F(ScrollBars, TheImageStyleLeavesFourPixelsBesideEachButton)
{
    UseImages();
    // The corners are inclusive: rows 0 to 9 are the ten rows of the image. The track starts at
    // 14, after the free rows 10 to 13, and ends at 86, before the free rows 87 to 90.
    EXPECT_EQ(bar.GetDecreaseButtonRect(), Rect(0, 11, 0, 9));
    EXPECT_EQ(bar.GetIncreaseButtonRect(), Rect(0, 11, 91, 100));
    EXPECT_EQ(bar.GetTrackRect(), Rect(0, 11, 14, 86));
    EXPECT_EQ(bar.GetMinimumThumbLength(10, 100, 1.0), 6);

    SimpleScrollBar across(&f.frame, nullptr, "Across", kHorizontal, SimpleScrollBar::kImages);
    // The same button turned for a horizontal bar: its 10 pixels lie along the bar and its 12
    // across, so the track runs in x from 10 + 4 = 14 to 90 - 4 - 1 = 85.
    across.SetImage(SimpleScrollBar::kDecreaseImage, Piece(10, 12));
    across.SetImage(SimpleScrollBar::kIncreaseImage, Piece(10, 12));
    across.SetBounds(0, 0, 100, 12);
    EXPECT_EQ(across.GetIncreaseButtonRect(), Rect(90, 99, 0, 11));
    EXPECT_EQ(across.GetTrackRect(), Rect(14, 85, 0, 11));

    bar.SetStyle(7);
    EXPECT_TRUE(bar.GetTrackRect().IsEmpty()) << "an unknown style has no areas";
    EXPECT_TRUE(bar.GetDecreaseButtonRect().IsEmpty());
}

TEST_F(ScrollBars, DraggingTheThumbMapsThePointerOntoTheRange)
{
    // 96 × 100 / 941 rounds to 10 and is raised to 12, which leaves 96 - 12 = 84 pixels of room,
    // so one pixel of drag is worth 840 / 84 = 10 values.
    bar.SetRange(0, 840, 0, 100);
    ASSERT_EQ(bar.GetThumbLength(), 12);
    bar.OnLeftDown(Point(5, 5), 0);
    EXPECT_TRUE(bar.IsThumbPressed());
    EXPECT_EQ(bar.GetDragMode(), ScrollBar::kThumbDrag);
    // Grabbed 3 pixels into the thumb; the track has 84 pixels of room for 840 values.
    bar.OnMouseMove(Point(5, 45), 0);
    // The pointer's 45 less the 3 pixels of the grab and the track's start at 2 gives an offset of
    // 40, and 40 × 10 = 400. Without the grab offset the thumb would jump on the first move.
    EXPECT_EQ(bar.GetPosition(), 400);
    bar.OnMouseMove(Point(5, 500), 0);
    EXPECT_EQ(bar.GetPosition(), 840);
    bar.OnLeftUp(Point(5, 500), 0);
    EXPECT_FALSE(bar.IsThumbPressed());
    EXPECT_FALSE(bar.OnMouseMove(Point(5, 20), 0)) << "no drag after the release";
    EXPECT_EQ(bar.GetPosition(), 840);
}

// The flat style's pixels: the track inset 2 along and 3 across, the thumb in it, in the palette's
// colours or the fallbacks.
TEST_F(ScrollBars, TheFlatStylePaintsTrackAndThumbInThePaletteColours)
{
    bar.SetRange(0, 1000, 0, 100);
    const auto paint = [&] {
        OffscreenMemoryDrawContext dc("Bar");
        dc.Resize(Size(12, 100), 1);
        dc.Clear();
        bar.Paint(dc);
        const Native::DIBSection& pixels = *dc.GetDIBSection();
        // Copies the pixels out, because the context that holds them ends with the lambda.
        return std::vector<uint32_t>(pixels.pixels, pixels.pixels + pixels.stride * 100);
    };
    const auto at = [](const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
        // Sets the alpha byte so that the comparison depends on the colour alone. The index takes
        // rows to be 12 pixels apart, the width given to Resize.
        return pixels[y * 12 + x] | 0xFF000000u;
    };
    std::vector<uint32_t> pixels = paint();
    EXPECT_EQ(at(pixels, 6, 50), 0xFFD5D5D5u) << "track";
    EXPECT_EQ(at(pixels, 6, 8), 0xFF7F7F7Fu) << "thumb, from y 2 to 13";
    EXPECT_EQ(at(pixels, 6, 15), 0xFFD5D5D5u);
    EXPECT_NE(at(pixels, 1, 50), 0xFFD5D5D5u) << "3 pixels in across";
    EXPECT_NE(at(pixels, 6, 0), 0xFFD5D5D5u) << "2 pixels in along";

    // Set after the bar has already painted once: the next paint must pick up the new colours, so
    // the bar may not keep those of its first paint.
    f.canvas.GetPalette()->SetColor("SliderColor", 0xFF102030u);
    f.canvas.GetPalette()->SetColor("SliderHandleColor", 0xFF405060u);
    pixels = paint();
    EXPECT_EQ(at(pixels, 6, 50), 0xFF102030u);
    EXPECT_EQ(at(pixels, 6, 8), 0xFF405060u);
}

TEST_F(ScrollBars, TheDefaultCreatorsMakeASimpleBarTwelveThick)
{
    const BasicWindowCreators& creators = f.canvas.GetBasicWindowCreators();
    ScrollBar* vertical = creators.CreateScrollBar(&f.frame, nullptr, "V", kVertical);
    ScrollBar* horizontal = creators.CreateScrollBar(&f.frame, nullptr, "H", kHorizontal);
    ASSERT_NE(dynamic_cast<SimpleScrollBar*>(vertical), nullptr);
    ASSERT_NE(dynamic_cast<SimpleScrollBar*>(horizontal), nullptr);
    // Both bars are offered 40 pixels across and must stay 12 thick, while the length along the
    // bar is taken as given.
    vertical->SetBounds(0, 0, 40, 200);
    horizontal->SetBounds(0, 0, 200, 40);
    EXPECT_EQ(vertical->GetWidth(), 12);
    EXPECT_EQ(vertical->GetHeight(), 200);
    EXPECT_EQ(horizontal->GetHeight(), 12);
    EXPECT_EQ(horizontal->GetWidth(), 200);
    EXPECT_TRUE(vertical->IsVertical());
    EXPECT_FALSE(horizontal->IsVertical());
    delete vertical;
    delete horizontal;
}

// Every piece of the image style is drawn into the archive for both orientations.
TEST(ScrollBarImages, TheImageStyleFindsItsPiecesInTheArchive)
{
    // The archive has to be open before the images are created from their paths.
    ASSERT_TRUE(Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    for (const Orientation orientation : {kHorizontal, kVertical}) {
        for (std::size_t i = 0; i < SimpleScrollBar::kImageCount; ++i) {
            const String path = SimpleScrollBar::ImagePath(orientation, static_cast<SimpleScrollBar::ImageIndex>(i));
            SCOPED_TRACE(path.CString());
            const Size size = Image::Create(path)->GetSize1x();
            EXPECT_GT(size.width, 0);
            EXPECT_EQ(orientation == kVertical ? size.width : size.height, 12) << "as thick as the bar";
        }
    }
    TestSupport::FrameOnCanvas f;
    SimpleScrollBar bar(&f.frame, nullptr, "Bar", kVertical, SimpleScrollBar::kImages);
    bar.SetBounds(0, 0, 12, 100);
    // The archive's button is 12 pixels long, not the 10 of Piece, so the track starts at 12 + 4 =
    // 16.
    EXPECT_EQ(bar.GetDecreaseButtonRect(), Rect(0, 11, 0, 11));
    EXPECT_EQ(bar.GetTrackRect(), Rect(0, 11, 16, 84));
    EXPECT_EQ(bar.GetMinimumThumbLength(10, 100, 1.0), 6);
}

// A press held on the track, timed by the canvas: it pages at once, waits 200 ms, then pages every
// 100 ms until the thumb reaches the pointer.
struct HeldScrollBar : ::testing::Test {
    TestSupport::HostedFrame hosted;
    SimpleScrollBar* bar = new SimpleScrollBar(hosted.frame, nullptr, "Bar", kVertical);

    HeldScrollBar() { bar->SetBounds(0, 0, 12, 100); }
};

TEST_F(HeldScrollBar, ATrackPressRepeatsUntilTheThumbReachesThePointer)
{
    bar->SetRange(0, 1000, 0, 100);
    hosted.PointerAt(*bar, Point(5, 50));
    bar->OnLeftDown(Point(5, 50), 0);
    EXPECT_EQ(bar->GetPosition(), 100);
    EXPECT_EQ(bar->GetDragMode(), ScrollBar::kTrackPaging);
    std::vector<int32_t> seen;
    // With the thumb 12 long the offset at 400 is 33.6, rounded to 34, which covers rows 36 to 47
    // and misses the pointer at 50. At 500 it is 42, covering rows 44 to 55, so the paging pauses
    // there.
    for (int step = 0; step < 8; ++step) {
        hosted.Rest(100);
        seen.push_back(bar->GetPosition());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 100, 200, 300, 400, 500, 500, 500}))
        << "the delay passes at 200 ms, the repeats come at 300, 400 ...; the thumb covers the pointer at 500";

    // The press is still held and its timer still runs. Moving the pointer alone is enough for the
    // next repeat to page again, with no call to OnMouseMove.
    hosted.PointerAt(*bar, Point(5, 95));
    hosted.Rest(100);
    EXPECT_EQ(bar->GetPosition(), 600) << "the pointer moved past the thumb";
    bar->OnLeftUp(Point(5, 95), 0);
    hosted.Rest(500);
    EXPECT_EQ(bar->GetPosition(), 600) << "released";
    EXPECT_EQ(hosted.frame->GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(HeldScrollBar, AHeldButtonRepeatsOnlyWhileThePointerIsOverIt)
{
    bar->SetStyle(SimpleScrollBar::kImages);
    bar->SetImage(SimpleScrollBar::kIncreaseImage, Piece(12, 10));
    bar->SetRange(0, 1000, 0, 100);
    hosted.PointerAt(*bar, Point(5, 95));
    bar->OnLeftDown(Point(5, 95), 0);
    hosted.Rest(200);
    hosted.Rest(100);
    // A tenth of the page is 10: one step at the press and one at the first repeat, 100 ms after
    // the 200 ms delay.
    EXPECT_EQ(bar->GetPosition(), 20);
    hosted.PointerAt(*bar, Point(5, 40));
    hosted.Rest(100);
    EXPECT_EQ(bar->GetPosition(), 20);
}

}  // namespace
}  // namespace UI
