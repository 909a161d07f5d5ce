#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/Bitmap.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/Window.h"
#include "tests/support/AllocationCounter.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/HotDraw.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace {

using UI::Point;
using UI::Rect;
using UI::Size;

// Colours are 0xAARRGGBB and opaque. Black is what a newly made surface holds, so it stands for
// "nothing drawn here" throughout these tests.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Reads one device pixel, not a logical one: at scale 2 the logical pixel (5, 6) begins at (10,
// 12). The coordinates are not checked and the context must have a surface, so callers stay within
// the section's width and height.
uint32_t At(const UI::BaseMemoryDrawContext& dc, int32_t x, int32_t y)
{
    const auto section = dc.GetDIBSection();
    // The stride counts pixels, not bytes, and may differ from the width. The product is formed in
    // 64 bits before it indexes the pixels.
    return section->pixels[int64_t{y} * section->stride + x];
}

// The pixels of one row (or column) that are not black, by index.
std::vector<int32_t> Painted(const UI::BaseMemoryDrawContext& dc, bool vertical, int32_t line)
{
    // Takes the section once for the loop's bound; the indexes it collects come out ascending, so
    // tests can compare them with a literal list.
    const auto section = dc.GetDIBSection();
    std::vector<int32_t> painted;
    for (int32_t i = 0; i < (vertical ? section->height : section->width); ++i) {
        if ((vertical ? At(dc, line, i) : At(dc, i, line)) != kBlack)
            painted.push_back(i);
    }
    return painted;
}

// A frame's thickness and a pixel's block are the scale rounded to a whole number, with halves
// going up: 1.5 gives 2 and 2.5 gives 3, while 1.4 gives 1 and 0.4 gives 0.
TEST(BaseMemoryDrawContext, FramesGrowWithTheRoundedScaleAndPixelsCoverItsBlock)
{
    struct Case {
        float scale;
        int32_t thickness;
    };
    for (const Case& c : {Case{1.0f, 1}, Case{1.5f, 2}, Case{2.5f, 3}}) {
        SCOPED_TRACE(c.scale);
        UI::OffscreenMemoryDrawContext dc("Frame");
        dc.Resize(Size(20, 20), c.scale);
        dc.DrawRect(Rect(2, 11, 2, 11), UI::DrawContext::kFrame, kRed, 255);
        // Along the middle row of the frame's left edge, from its outer pixel inwards.
        const Rect device = Rect(2, 11, 2, 11).Scale(c.scale);
        // The middle row crosses just the left and right edges of the frame. At scale 1 the device
        // rectangle is 2..11 and the expected columns are 2 and 11.
        const int32_t y = (device.y1 + device.y2) / 2;
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < c.thickness; ++i)
            expected.push_back(device.x1 + i);
        // Counts down from the innermost pixel of the right edge so that the list stays ascending,
        // as Painted returns it.
        for (int32_t i = c.thickness - 1; i >= 0; --i)
            expected.push_back(device.x2 - i);
        EXPECT_EQ(Painted(dc, false, y), expected);
        // The frame starts at logical 2, so device pixel (0, 0) is still black here and would show
        // anything this call drew.
        dc.DrawRect(Rect(0, 3, 0, 3), 2, kBlue, 255);
        EXPECT_EQ(At(dc, 0, 0), kBlack) << "mode 2 draws nothing";
    }

    struct PixelCase {
        float scale;
        int32_t block;
    };
    // At scale 2 the pixel (2, 2) covers device 4..5 on both axes, four pixels in all. At 0.4 the
    // block rounds to 0 and nothing may be painted.
    for (const PixelCase& c : {PixelCase{2.0f, 2}, PixelCase{1.4f, 1}, PixelCase{0.4f, 0}}) {
        SCOPED_TRACE(c.scale);
        UI::OffscreenMemoryDrawContext dc("Pixel");
        dc.Resize(Size(10, 10), c.scale);
        dc.DrawPixel(Point(2, 2), kRed, 255);
        const Point p = Point(2, 2).Scale(c.scale);
        int32_t painted = 0;
        const auto section = dc.GetDIBSection();
        for (int32_t y = 0; y < section->height; ++y)
            for (int32_t x = 0; x < section->width; ++x)
                painted += At(dc, x, y) == kRed ? 1 : 0;
        EXPECT_EQ(painted, c.block * c.block);
        // The count alone would accept a block in the wrong place, so its far corner is checked
        // too: (5, 5) at scale 2. An empty block has no corner to check.
        if (c.block > 0) {
            EXPECT_EQ(At(dc, p.x + c.block - 1, p.y + c.block - 1), kRed);
        }
    }
}

// The clip is stored already cut to the context's size. Present sets that size to (-1, -1), which
// leaves no room for a clip, so each frame has to begin with a Resize before anything can draw.
TEST(BaseMemoryDrawContext, TheClipIsClampedToTheSizeAndEmptyAfterAPresent)
{
    UI::MemoryDrawContext dc("Clip");
    dc.Resize(Size(100, 50), 1.0f);
    EXPECT_EQ(dc.GetClipRect(), Rect(0, 99, 0, 49)) << "a resize clips to the whole size";
    struct Case {
        Rect given;
        Rect stored;
    };
    // A clip entirely to the right of the surface keeps its start and gets an end one below it:
    // 200..300 becomes 200..199, which is empty. The other axis is clamped independently and stays
    // 0..10.
    const Case cases[] = {
        {Rect(-10, 5000, -10, 5000), Rect(0, 99, 0, 49)},
        {Rect(200, 300, 0, 10), Rect(200, 199, 0, 10)},
        {Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
    };
    for (const Case& c : cases) {
        dc.SetClipRect(c.given);
        EXPECT_EQ(dc.GetClipRect(), c.stored) << c.given.ToString().Bytes();
    }

    dc.Present({Rect(0, 9, 0, 9)}, nullptr);
    EXPECT_EQ(dc.GetSize(), Size(-1, -1));
    dc.SetClipRect(Rect(0, 9, 0, 9));
    EXPECT_TRUE(dc.GetClipRect().IsEmpty());
    // The surface still exists after the present, since At reads it below. It is the empty clip
    // that stops this fill.
    dc.DrawRect(Rect(0, 9, 0, 9), UI::DrawContext::kFill, kRed, 255);
    EXPECT_EQ(At(dc, 0, 0), kBlack) << "nothing draws until the next resize";
    dc.Resize(Size(100, 50), 1.0f);
    dc.SetClipRect(Rect(0, 9, 0, 9));
    EXPECT_EQ(dc.GetClipRect(), Rect(0, 9, 0, 9));
}

// Dots fall on every second pixel counted from the line's own start, so clipping must skip dots
// without shifting them. Otherwise a dotted line redrawn in pieces would not join up.
TEST(BaseMemoryDrawContext, DottedLinesKeepTheParityOfTheirUnclippedStart)
{
    struct Case {
        int from;
        int clipStart;
        std::vector<int32_t> dots;
    };
    // The end, 10, is included: a start of 4 paints it and a start of 3 steps over it. With start
    // 4 and clip 5 the first dot is 6, because 5 has the wrong parity.
    const Case cases[] = {
        {3, 0, {3, 5, 7, 9}},
        {3, 4, {5, 7, 9}},
        {3, 5, {5, 7, 9}},
        {4, 5, {6, 8, 10}},
    };
    for (const bool vertical : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.from << " clipped from " << c.clipStart << (vertical ? " down" : ""));
            UI::OffscreenMemoryDrawContext dc("Dots");
            dc.Resize(Size(20, 20), 1.0f);
            // The clip cuts along the direction of the line and leaves the other axis whole, so
            // the same cases serve for rows and columns.
            dc.SetClipRect(vertical ? Rect(0, 19, c.clipStart, 19) : Rect(c.clipStart, 19, 0, 19));
            dc.DrawDottedLine(vertical, 2, c.from, 10, kRed, 255);
            EXPECT_EQ(Painted(dc, vertical, 2), c.dots);
        }
    }
    UI::OffscreenMemoryDrawContext moved("Moved dots");
    moved.Resize(Size(20, 20), 1.0f);
    // The origin adds 3 to the row, 2 + 3 = 5, and 1 to the start, 3 + 1 = 4. The parity follows
    // the moved start, hence even columns.
    moved.SetOrigin(Point(1, 3));
    moved.DrawDottedLine(false, 2, 3, 10, kRed, 255);
    EXPECT_EQ(Painted(moved, false, 5), (std::vector<int32_t>{4, 6, 8, 10})) << "the origin moves both axes";
}

// Lines from a rectangle's top-left at slopes 1 and 1/2 across its width: the same lines, far or
// near, for rectangles of one top-left.
std::vector<Point> Diagonals(const Rect& r)
{
    // The widths used here are even, so halving is exact and the huge and near lines have the same
    // slope. For the shape all around, the first line passes through (0, 0), while the second is
    // still far above the surface there and reaches y = 0 only at its right end.
    const int32_t width = r.x2 - r.x1;
    return {Point(r.x2, r.y1 + width), Point(r.x2, r.y1 + width / 2)};
}

// Shapes far beyond any surface (±2^28 logical pixels, inside the unclipped range) at display
// scales 1, 1.5 and 2: every operation keeps within its arithmetic (the sanitizer build watches
// the integer and AGG paths), and draws inside the surface what the same shape only a thousand
// pixels past the surface draws there. Each shape once all around the surface and once with one
// corner inside it; each dotted line far longer than the surface keeps the phase of its start.
TEST(BaseMemoryDrawContext, HugeShapesDrawInsideTheSurfaceWhatSmallerOnesDraw)
{
    // At scale 2 the coordinates reach about 2^29 and the widths about 2^30, still within a signed
    // 32-bit integer.
    constexpr int32_t kFar = 1 << 28;
    // Far enough that the outer edges stay out of sight: the surface is 40 x 30 logical pixels at
    // each scale.
    constexpr int32_t kNear = 1000;
    using Draw = std::function<void(UI::BaseMemoryDrawContext&, const Rect&)>;
    const auto bits = UI::DIBits::Create(Size(16, 12), checked_value<uint32_t>());
    // Gives each pixel its own colour, so a blit that is off by one pixel shows. The largest
    // product, 191 * 0x010305, stays below 2^24 and never reaches the alpha byte.
    for (int32_t i = 0; i < 16 * 12; ++i)
        bits->pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010305);
    UI::OffscreenMemoryDrawContext source("Source");
    source.Resize(Size(16, 12), 1.0f);
    source.DrawDIBits(*bits, Rect(0, 15, 0, 11), Point(0, 0), 255);
    // A blit puts the rectangle's top-left at the point: (3, 2) past it shows the source's origin.
    const auto at = [](const Rect& r) { return Point(r.x1 + 3, r.y1 + 2); };
    struct Operation {
        const char* name;
        Draw draw;
    };
    // Each operation takes its whole geometry from the rectangle, so the same code draws the huge
    // and the near shape. For the blits the rectangle's position cancels out: source pixel (x, y)
    // lands at (x + 3, y + 2) for either size, and only the part inside both the bitmap and the
    // rectangle can appear.
    const Operation operations[] = {
        {"filled rectangle", [](auto& dc, const Rect& r) { dc.DrawRect(r, UI::DrawContext::kFill, kRed, 200); }},
        {"framed rectangle", [](auto& dc, const Rect& r) { dc.DrawRect(r, UI::DrawContext::kFrame, kRed, 200); }},
        {"filled round rectangle",
         [](auto& dc, const Rect& r) { dc.DrawRoundRect(r, 5, UI::DrawContext::kFill, kRed, 200); }},
        {"framed round rectangle",
         [](auto& dc, const Rect& r) { dc.DrawRoundRect(r, 5, UI::DrawContext::kFrame, kRed, 200); }},
        {"round rectangle frame", [](auto& dc, const Rect& r) { dc.DrawRoundRectFrame(r, 5, 2, kRed, 200); }},
        {"thin lines",
         [](auto& dc, const Rect& r) {
             for (const Point& to : Diagonals(r))
                 dc.DrawLine(r.TopLeft(), to, kRed, false, 200, 1.0f);
         }},
        {"anti-aliased lines",
         [](auto& dc, const Rect& r) {
             for (const Point& to : Diagonals(r))
                 dc.DrawLine(r.TopLeft(), to, kRed, true, 200, 1.0f);
         }},
        {"wide lines",
         [](auto& dc, const Rect& r) {
             for (const Point& to : Diagonals(r))
                 dc.DrawLine(r.TopLeft(), to, kRed, false, 200, 3.0f);
         }},
        {"dotted lines",
         [](auto& dc, const Rect& r) {
             // The starts of the two shapes are even for the one all around, -2^28 and -1000, and
             // remain even when multiplied by 1.5 or 2. Dots therefore have to fall on the same
             // pixels for both, however many are skipped before the surface.
             dc.DrawDottedLine(false, 10, r.x1, r.x2, kRed, 200);
             dc.DrawDottedLine(true, 11, r.y1, r.y2, kBlue, 200);
             dc.DrawDottedLine(false, r.y1, r.x1, r.x2, kBlue, 200);
         }},
        {"pixel", [](auto& dc, const Rect& r) { dc.DrawPixel(r.TopLeft(), kRed, 200); }},
        {"cleared rectangle", [](auto& dc, const Rect& r) { dc.ClearRect(r); }},
        {"bits", [&](auto& dc, const Rect& r) { dc.DrawBits(*bits, r, at(r), 200); }},
        {"bits' pixels", [&](auto& dc, const Rect& r) { dc.DrawBitsPixels(*bits, r, at(r), 200); }},
        {"stretched bits",
         [&](auto& dc, const Rect& r) {
             // First a one-to-one stretch whose source runs far past the bitmap, then a small part
             // of the bitmap magnified over the whole rectangle.
             dc.StretchBitsWithMode(*bits, r, r, 200, 0);
             dc.StretchBitsWithMode(*bits, Rect(2, 9, 1, 7), r, 200, 1);
         }},
        {"context contents", [&](auto& dc, const Rect& r) { dc.DrawContextContents(source, r, at(r), true, 200); }},
        {"context pixels", [&](auto& dc, const Rect& r) { dc.DrawContextPixels(source, r, at(r), true, 200); }},
        {"DIB section",
         [&](auto& dc, const Rect& r) { dc.DrawDIBSection(source.GetDIBSection(), r, at(r), false, 200); }},
    };
    struct Shape {
        const char* name;
        Rect huge;
        Rect near;
    };
    // The corner shape shares its top-left, (8, 6), between both sizes, so the visible edges and
    // corner must match; the shape all around has no edge on the surface.
    const Shape shapes[] = {
        {"all around", Rect(-kFar, kFar, -kFar, kFar), Rect(-kNear, kNear, -kNear, kNear)},
        {"a corner inside", Rect(8, kFar, 6, kFar), Rect(8, kNear, 6, kNear)},
    };
    // Draws on a fresh context each time so nothing is left from an earlier shape, and returns a
    // copy of the pixels because the context ends with the call. Equal size and scale give both
    // results the same length.
    const auto drawn = [](float scale, const Draw& draw, const Rect& rect) {
        UI::OffscreenMemoryDrawContext dc("Huge");
        dc.Resize(Size(40, 30), scale);
        draw(dc, rect);
        const auto section = dc.GetDIBSection();
        return std::vector<uint32_t>(section->pixels, section->pixels + int64_t{section->stride} * section->height);
    };
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        for (const Operation& operation : operations) {
            for (const Shape& shape : shapes) {
                SCOPED_TRACE(testing::Message() << operation.name << ", " << shape.name << ", scale " << scale);
                const std::vector<uint32_t> huge = drawn(scale, operation.draw, shape.huge);
                const std::vector<uint32_t> near = drawn(scale, operation.draw, shape.near);
                // A level at most: where AGG's lines are cut far away, the cut lands on its 1/256
                // sub-pixel grid a rounding apart from the nearer shape's.
                int most = 0;
                // Compares the four channels of each pixel separately, since a difference of the
                // packed values would let a change in a high channel swamp the low ones. The casts
                // to int keep the subtraction signed.
                for (size_t i = 0; i < huge.size(); ++i)
                    for (int shift = 0; shift < 32; shift += 8)
                        most = std::max(most, std::abs(static_cast<int>(huge[i] >> shift & 0xff) -
                                                       static_cast<int>(near[i] >> shift & 0xff)));
                EXPECT_LE(most, 1);
            }
        }
    }
}

// A context is resized for every frame, so a Resize to the same size and scale must cost no
// allocation and keep surface and pixels. A change of scale replaces them even when the pixel
// dimensions come out equal.
TEST(BaseMemoryDrawContext, ResizingKeepsTheSurfaceOfTheSamePixelsWithoutAllocating)
{
    UI::OffscreenMemoryDrawContext dc("Kept");
    dc.Resize(Size(10, 10), 2.0f);
    // One logical pixel, which at scale 2 fills device (0, 0) to (1, 1). The later reads of (1, 1)
    // look at its far corner.
    dc.DrawRect(Rect(0, 0, 0, 0), UI::DrawContext::kFill, kRed, 255);
    const auto section = dc.GetDIBSection();
    {
        // The inner scope limits the counter to the Resize, leaving out what the assertions and
        // painters around it allocate.
        TestSupport::AllocationCounter counter;
        dc.Resize(Size(10, 10), 2.0f);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_EQ(dc.GetDIBSection(), section);
    EXPECT_EQ(At(dc, 1, 1), kRed) << "the pixels stay";

    UI::AGGPainter first("First", dc);
    UI::AGGPainter second("Second", dc);
    ASSERT_NE(first.renderHelper, nullptr);
    EXPECT_EQ(first.renderHelper, second.renderHelper) << "one helper per surface";

    // 20 x 20 pixels at 2 as at 1: another scale is another surface, black again.
    dc.Resize(Size(20, 20), 1.0f);
    EXPECT_NE(dc.GetDIBSection(), section);
    EXPECT_EQ(At(dc, 1, 1), kBlack);
    // Built after the Resize, because the painter is expected to carry the helper of the surface
    // the context has at that time.
    UI::AGGPainter third("Third", dc);
    EXPECT_NE(third.renderHelper, first.renderHelper) << "a new surface, a new helper";
    // With radii of 0 the corners are square, so the corner pixel (3, 3) is fully covered and can
    // be compared with the plain colour.
    third.renderHelper->FillRoundedRect(Rect(0, 3, 0, 3), 0.0f, 0.0f, UI::AGGColor(kRed));
    EXPECT_EQ(At(dc, 3, 3), kRed) << "the new helper draws on the new pixels";
}

// Counts its calls; draws nothing and answers the rectangle it is given.
struct RecordingFont final : UI::StringDrawer {
    Rect DrawString(const Point& at, const String&, uint32_t, uint8_t, const Rect& clip, UI::Native::DIBSection&,
                    int32_t, int32_t, const Rect&) override
    {
        ++calls;
        lastAt = at;
        lastClip = clip;
        // The context takes this as the area the text covered, so a test chooses through the
        // answer which pixels a highlight should fill.
        return answer;
    }
    int calls = 0;
    Point lastAt;
    Rect lastClip;
    Rect answer;
};

// The hook is a plain function and can't carry state of its own, so it records in these variables.
// Tests share them: each test that installs the hook first resets the count, and the length is
// read only after a counted call.
int hookCalls = 0;
intptr_t lastHookLength = 0;
intptr_t CountingHook(void*, intptr_t, intptr_t length)
{
    ++hookCalls;
    lastHookLength = length;
    return 0;
}

// Two ways to have no surface are run through the same calls: a context never resized, and one
// whose bitmap could not be created. Each drawing call must return without touching pixels, a font
// or the hook.
TEST(BaseMemoryDrawContext, WithoutASurfaceNothingDrawsAndTheSnapshotIsEmpty)
{
    UI::SetTextDrawHook(&CountingHook, nullptr);
    hookCalls = 0;
    const auto bits = UI::DIBits::Create(Size(4, 4), checked_value<uint32_t>(kRed));
    const auto image = UI::Image::FromBits(bits);
    UI::OffscreenMemoryDrawContext other("Other");
    other.Resize(Size(4, 4), 1.0f);
    RecordingFont font;
    font.answer = Rect(0, 3, 0, 3);

    UI::MemoryDrawContext never("Never resized");
    UI::MemoryDrawContext refused("Refused");
    {
        // The failure lasts only for this scope, so nothing but this Resize meets it. The bitmap,
        // the image and the other context were made before and are valid sources below.
        Win::ScopedBitmapFailure failure;
        refused.Resize(Size(10, 10), 1.0f);
    }
    for (UI::MemoryDrawContext* dc : {&never, &refused}) {
        SCOPED_TRACE(dc->GetName().Bytes());
        dc->SetClipRect(Rect(0, 9, 0, 9));
        dc->DrawRect(Rect(0, 9, 0, 9), UI::DrawContext::kFill, kRed, 255);
        dc->DrawRoundRect(Rect(0, 9, 0, 9), 3, UI::DrawContext::kFill, kRed, 255);
        dc->DrawRoundRectFrame(Rect(0, 9, 0, 9), 3, 1, kRed, 255);
        dc->DrawLine(Point(0, 0), Point(9, 9), kRed, true, 255, 2.0f);
        dc->DrawDottedLine(false, 0, 0, 9, kRed, 255);
        dc->DrawPixel(Point(1, 1), kRed, 255);
        dc->DrawBits(*bits, Rect(0, 3, 0, 3), Point(0, 0), 255);
        dc->DrawBitsPixels(*bits, Rect(0, 3, 0, 3), Point(0, 0), 255);
        dc->StretchBits(*bits, Rect(0, 3, 0, 3), Rect(0, 7, 0, 7), 255);
        dc->DrawImage(*image, Point(0, 0), 255);
        dc->DrawContextContents(other, Rect(0, 3, 0, 3), Point(0, 0), false, 255);
        dc->DrawContextPixels(other, Rect(0, 3, 0, 3), Point(0, 0), false, 255);
        dc->DrawDIBSection(other.GetDIBSection(), Rect(0, 3, 0, 3), Point(0, 0), false, 255);
        dc->DrawText(font, Point(0, 0), "text", kRed, 255);
        dc->DrawTextInRect(font, Rect(0, 9, 0, 9), Point(0, 0), "text", kRed, 255, 1, 1);
        dc->Clear();
        dc->Present({Rect(0, 9, 0, 9)}, nullptr);
        // A painter still gets a helper when there is no surface, so its users need no null check,
        // and drawing through that helper must do nothing.
        UI::AGGPainter painter("Detached", *dc);
        ASSERT_NE(painter.renderHelper, nullptr);
        painter.renderHelper->FillCircle(2.0f, 2.0f, 2.0f, UI::AGGColor(kRed));
        const std::shared_ptr<UI::DIBits> snapshot = dc->Snapshot();
        ASSERT_NE(snapshot, nullptr);
        // An empty snapshot is a real object with width -1 and no pixels, not a null pointer.
        // Callers have to test its contents before reading.
        EXPECT_EQ(snapshot->width, -1);
        EXPECT_EQ(snapshot->pixels, nullptr);
        EXPECT_EQ(dc->Snapshot(Rect(0, 1, 0, 1))->pixels, nullptr);
        EXPECT_EQ(dc->GetDIBSection(), nullptr);
    }
    EXPECT_EQ(font.calls, 0) << "no font without a surface";
    EXPECT_EQ(hookCalls, 0) << "nor the hook";
    UI::SetTextDrawHook(nullptr, nullptr);
}

// An area's copy holds the surface's pixels of the part on the surface, from its own (0, 0), at
// the surface's scale; the whole surface's area gives what the whole snapshot gives.
TEST(BaseMemoryDrawContext, AnAreaSnapshotCopiesThePartOnTheSurface)
{
    UI::OffscreenMemoryDrawContext dc("Area");
    dc.Resize(Size(5, 4), 2.0f);  // 10 x 8 pixels
    const auto section = dc.GetDIBSection();
    // Stores the row in the second byte and the column in the lowest one, so every pixel differs
    // and a copy shifted on either axis is noticed.
    for (int32_t y = 0; y < section->height; ++y)
        for (int32_t x = 0; x < section->width; ++x)
            section->pixels[int64_t{y} * section->stride + x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    struct Case {
        Rect area;
        Rect part;  // empty: an empty bitmap
    };
    // Areas are in device pixels: the surface is 10 x 8, so 7..14 by 6..12 is cut to 7..9 by 6..7.
    // Areas just right of the surface, just above it, or with the ends reversed (4..2) leave
    // nothing.
    const Case cases[] = {
        {Rect(2, 4, 1, 5), Rect(2, 4, 1, 5)},     {Rect(7, 14, 6, 12), Rect(7, 9, 6, 7)},
        {Rect(-3, 1, -2, 0), Rect(0, 1, 0, 0)},   {Rect(3, 3, 7, 7), Rect(3, 3, 7, 7)},
        {Rect(10, 12, 0, 3), Rect(0, -1, 0, -1)}, {Rect(0, 9, -5, -1), Rect(0, -1, 0, -1)},
        {Rect(4, 2, 1, 5), Rect(0, -1, 0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.x1 << ".." << c.area.x2 << ", " << c.area.y1 << ".." << c.area.y2);
        const std::shared_ptr<UI::DIBits> bits = dc.Snapshot(c.area);
        ASSERT_NE(bits, nullptr);
        if (c.part.IsEmpty()) {
            EXPECT_EQ(bits->width, -1);
            EXPECT_EQ(bits->pixels, nullptr);
            continue;
        }
        // The copy is as large as the part that was on the surface, not as the area asked for, and
        // its pixel (0, 0) is the part's top-left. It has its own stride, which need not match the
        // section's.
        ASSERT_EQ(bits->width, c.part.Width());
        ASSERT_EQ(bits->height, c.part.Height());
        EXPECT_EQ(bits->scale, 2.0f);
        EXPECT_FALSE(bits->hasAlpha);
        for (int32_t y = 0; y < bits->height; ++y)
            for (int32_t x = 0; x < bits->width; ++x)
                ASSERT_EQ(bits->pixels[int64_t{y} * bits->stride + x], At(dc, c.part.x1 + x, c.part.y1 + y))
                    << x << "," << y;
    }
    const std::shared_ptr<UI::DIBits> whole = dc.Snapshot();
    const std::shared_ptr<UI::DIBits> area = dc.Snapshot(section->Bounds());
    ASSERT_EQ(whole->width, 10);
    ASSERT_EQ(whole->height, 8);
    EXPECT_TRUE(std::equal(whole->pixels.get(), whole->pixels.get() + 80, area->pixels.get()));
}

// After the font has drawn, the highlight fills the area the font answered. That fill must leave
// the caller's clip and origin as they were, and must not add the origin a second time.
TEST(MemoryDrawContext, TheTextHighlightFillsTheLogicalAreaAndKeepsClipAndOrigin)
{
    UI::SetTextDrawHook(&CountingHook, nullptr);
    hookCalls = 0;
    UI::SetHotDrawMode(UI::kHotDrawAlways);
    UI::SetOperationHighlight(true);
    UI::SeedHotDrawColor(1);

    UI::MemoryDrawContext dc("Highlighted");
    dc.Resize(Size(20, 20), 2.0f);
    dc.SetClipRect(Rect(0, 15, 0, 15));
    dc.SetOrigin(Point(3, 4));
    RecordingFont font;
    // The font answers what it drew, logical and moved by the origin already.
    font.answer = Rect(5, 8, 6, 7);
    dc.DrawText(font, Point(2, 2), "abc", kBlue, 255);
    // The font gets the point with the origin added, (2 + 3, 2 + 4), still in logical units. The
    // clip is passed on as it was set, neither moved nor scaled.
    EXPECT_EQ(font.lastAt, Point(5, 6));
    EXPECT_EQ(font.lastClip, Rect(0, 15, 0, 15));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(lastHookLength, 3);
    // Seed 1: the first red is 50 + 41 mod 205.
    EXPECT_EQ(At(dc, 10, 12), 0xFF5B0000u) << "logical (5, 6) at scale 2";
    // The last pixel filled: logical 5..8 by 6..7 becomes device 10..17 by 12..15 at scale 2. The
    // two reads after it lie one pixel beyond the right and the bottom edge.
    EXPECT_EQ(At(dc, 17, 15), 0xFF5B0000u);
    EXPECT_EQ(At(dc, 18, 15), kBlack);
    EXPECT_EQ(At(dc, 17, 16), kBlack);
    EXPECT_EQ(dc.GetClipRect(), Rect(0, 15, 0, 15));
    EXPECT_EQ(dc.GetOrigin(), Point(3, 4));

    UI::SetOperationHighlight(false);
    UI::OffscreenMemoryDrawContext layer("Layer");
    layer.Resize(Size(20, 20), 1.0f);
    layer.DrawText(font, Point(0, 0), "abc", kBlue, 255);
    EXPECT_EQ(At(layer, 5, 6), kBlack) << "a layer highlights nothing";
    EXPECT_EQ(hookCalls, 1) << "nor calls the hook";
    // The vertical axis is not centred, so it is still the point plus the origin: 2 + 4 = 6.
    dc.DrawTextInRect(font, Rect(0, 9, 0, 9), Point(2, 2), "abcd", kBlue, 255, 1, 0);
    EXPECT_EQ(font.lastAt, Point(2, 6)) << "a centred axis is placed by the rectangle alone";
    EXPECT_EQ(lastHookLength, 4);
    EXPECT_EQ(At(dc, 0, 0), kBlack) << "without the text-only flag nothing is highlighted";
    // These settings belong to no context and would otherwise carry over into the tests that run
    // next.
    UI::SetHotDrawMode(UI::kHotDrawOff);
    UI::SetTextDrawHook(nullptr, nullptr);
}

// A bitmap of the given pixel size and scale, each pixel red or blue by its column's half.
std::shared_ptr<UI::DIBits> HalfAndHalf(Size size, float scale)
{
    auto bits = UI::DIBits::Create(size, checked_value<uint32_t>(kRed));
    bits->scale = scale;
    // Everything starts red and the columns from the middle on turn blue: for a width of 8,
    // columns 0..3 stay red and 4..7 are blue.
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = size.width / 2; x < size.width; ++x)
            bits->pixels[int64_t{y} * bits->stride + x] = kBlue;
    return bits;
}

// A bitmap's logical size is its pixels divided by its own scale, and source rectangles are given
// in those logical units. The part of a source rectangle outside the bitmap is cut away, and the
// rest keeps its place in the target.
TEST(BaseMemoryDrawContext, ImagesAndBitmapsOfAnotherScaleAreResampledFromTheirOwnUnits)
{
    // A 1x image at scale 2 covers twice its size.
    UI::OffscreenMemoryDrawContext dc("Images");
    dc.Resize(Size(20, 20), 2.0f);
    const auto image = UI::Image::FromBits(UI::DIBits::Create(Size(4, 3), checked_value<uint32_t>(kRed)));
    dc.DrawImage(*image, Point(1, 1), 255);
    // Logical 1..4 by 1..3 at scale 2 is device 2..9 by 2..7, which gives the columns here and the
    // rows in the next check.
    EXPECT_EQ(Painted(dc, false, 2), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Painted(dc, true, 2), (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));

    // A 2x bitmap of 8 x 8 pixels is 4 x 4 logical: drawn at scale 1 it is halved, and a source
    // reaching past it is cut rather than stretched over.
    const auto twice = HalfAndHalf(Size(8, 8), 2.0f);
    struct Case {
        const char* what;
        Rect source;
        std::vector<int32_t> red;
        std::vector<int32_t> blue;
    };
    // Columns of a blended colour belong to neither list, as the comparison is exact. A source of
    // -2..1 loses its first two columns, so the remaining red lands on columns 2 and 3 and not at
    // 0; a source of 2..9 is cut to 2..3 and gives the same as the right half.
    const Case cases[] = {
        // The area average's spans: column 2 mixes source columns 3 and 4.
        {"the whole bitmap", Rect(0, 3, 0, 3), {0, 1}, {3}},
        {"its right half", Rect(2, 3, 0, 3), {}, {0, 1}},
        {"past its right edge", Rect(2, 9, 0, 3), {}, {0, 1}},
        {"from left of it", Rect(-2, 1, 0, 3), {2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Path 0 copies at the natural size and path 1 goes through the stretch onto a 4 x 4
        // target, so both entry points are held to the same cut.
        for (int path = 0; path < 2; ++path) {
            UI::OffscreenMemoryDrawContext one("Scale 1");
            one.Resize(Size(10, 10), 1.0f);
            if (path == 0)
                one.DrawBits(*twice, c.source, Point(0, 0), 255);
            else
                one.StretchBits(*twice, c.source, Rect::FromPointAndSize(Point(0, 0), Size(4, 4)), 255);
            std::vector<int32_t> red;
            std::vector<int32_t> blue;
            for (int32_t x = 0; x < 10; ++x) {
                if (At(one, x, 1) == kRed)
                    red.push_back(x);
                if (At(one, x, 1) == kBlue)
                    blue.push_back(x);
            }
            if (path == 0) {
                EXPECT_EQ(red, c.red);
                EXPECT_EQ(blue, c.blue);
            } else {
                // Stretched over the whole target: only the cut source's colours appear.
                EXPECT_EQ(!red.empty(), !c.red.empty());
                EXPECT_EQ(!blue.empty(), !c.blue.empty());
            }
        }
    }

    // Another context at scale 2 drawn into one at scale 1 is taken in its own units too.
    UI::OffscreenMemoryDrawContext source("Source");
    source.Resize(Size(4, 4), 2.0f);
    source.DrawRect(Rect(2, 3, 0, 3), UI::DrawContext::kFill, kBlue, 255);
    UI::OffscreenMemoryDrawContext target("Target");
    target.Resize(Size(10, 10), 1.0f);
    // The source is 4 logical pixels wide, so columns 2..5 are cut to 2..3 and land on 1 and 2,
    // beginning at the target point.
    target.DrawContextContents(source, Rect(2, 5, 0, 3), Point(1, 1), false, 255);
    EXPECT_EQ(Painted(target, false, 2), (std::vector<int32_t>{1, 2})) << "cut to the source's 4 x 4";
}

// Records what the window's context puts on it, as the screen would show it.
struct ShownImage final : Win::WindowSurface {
    // Starts at 0, which differs from opaque black, so a pixel the window never received can be
    // told from one presented as black. The 200 x 100 size is that of the test window.
    ShownImage() : pixels(200 * 100, 0) {}
    void PutPixels(int32_t x, int32_t y, const uint32_t* source, int32_t stride, int32_t width, int32_t height) override
    {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                if (x + column < 200 && y + row < 100)
                    pixels[int64_t{y + row} * 200 + x + column] = source[int64_t{row} * stride + column];
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[int64_t{y} * 200 + x]; }
    std::vector<uint32_t> pixels;
};

// Hands every message to the default procedure, so the window behaves normally and does no drawing
// of its own here.
Win::LRESULT Plain(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

TEST(MemoryDrawContext, APresentedRectangleShowsInTheWindowAtEveryScale)
{
    ASSERT_TRUE(Win::EnsureWindowClass("QxPresentTest", &Plain));
    const Win::HWND window = Win::CreateWindowExW(0, "QxPresentTest", u"present", 0, 0, 0, 200, 100, nullptr,
                                                  Win::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // Taken before any present and compared at the end: each Present has to release the device
    // context it used on the window.
    const int contexts = Win::LiveDeviceContextCount();
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        ShownImage shown;
        Win::SetWindowSurface(window, &shown);
        UI::MemoryDrawContext dc("Main Memory DrawContext");
        dc.Resize(Size(100, 50), scale);
        dc.DrawRect(Rect(10, 19, 10, 19), UI::DrawContext::kFill, kRed, 255);
        dc.Present({Rect(0, 99, 0, 49)}, window);
        // The red square is device 10..19 at scale 1 and 20..39 at scale 2, so 15 and 30 are
        // inside it, while (5, 5) is outside at both scales.
        const int32_t inside = scale == 1.0f ? 15 : 30;
        EXPECT_EQ(shown.At(inside, inside), kRed);
        EXPECT_EQ(shown.At(5, 5), kBlack);

        // Only the presented rectangles reach the window, at the present offset.
        ShownImage partial;
        Win::SetWindowSurface(window, &partial);
        // The first Present left the size at (-1, -1), so the context must be resized before it
        // can present again. Size and scale are unchanged, so the red square is still there
        // without being drawn again.
        dc.Resize(Size(100, 50), scale);
        dc.SetPresentOffset(Point(3, 0));
        dc.Present({Rect(10, 14, 10, 14)}, window);
        // The offset is added after scaling, so it counts device pixels: 10..14 shows at 13..17 at
        // scale 1, and as 20..29 moved to 23..32 at scale 2.
        const Rect shownPart = Rect(10, 14, 10, 14).Scale(scale).Translated(Point(3, 0));
        EXPECT_EQ(partial.At(shownPart.x1, shownPart.y1), kRed);
        EXPECT_EQ(partial.At(shownPart.x2, shownPart.y2), kRed);
        EXPECT_EQ(partial.At(shownPart.x2 + 1, shownPart.y2), 0u) << "nothing beyond the rectangle";
        // The window was given the address of a local object, so it has to let go of it before the
        // loop's scope ends.
        Win::SetWindowSurface(window, nullptr);
    }
    EXPECT_EQ(Win::LiveDeviceContextCount(), contexts);
    Win::DestroyWindow(window);
    Win::PumpMessages();
}

}  // namespace
