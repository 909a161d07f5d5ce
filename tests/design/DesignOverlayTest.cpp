/*
 * Paints a frame in design mode and reads single pixels back, to pin where the overlay draws and
 * in which colour. The tests set up windows, guides or mouse input through the fixture, repaint,
 * and compare pixels lying on a mark or clear of it. A change shows in the pixels only after a
 * paint, so PaintAll stands between the two. The last test looks at the frame's dirty rectangles
 * instead.
 */
#include <vector>

#include <gtest/gtest.h>

#include "design/PixelZoom.h"
#include "platform/win/Bitmap.h"
#include "tests/design/DesignScene.h"
#include "ui/core/FrameInput.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace {

using DesignTest::DesignScene;
using DesignTest::Element;
using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;

constexpr uint32_t kBackground = 0xFF202020u;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kCyan = 0xFF00FFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Design mode on over a root at the frame's origin on a dark background, with the default fonts;
// the pixels are those of the frame's memory draw context.
class DesignOverlay : public DesignScene {
protected:
    // DesignScene has opened the frame and made the root by now. DesignOn also ticks the canvas,
    // and the aid is used only after it.
    DesignOverlay()
    {
        canvas->InstallDefaultFonts();
        frame->SetBackground(kBackground, true);
        root->SetBounds(0, 0, 400, 300);
        DesignOn();
        Aid()->GetSnapToGuidesParam().SetValue(false);
        Aid()->GetPixelZoom()->GetGridsOnWindow().SetValue(false);
    }
    // The loupe's settings are stored: the next test must not find the grids on.
    ~DesignOverlay() override
    {
        if (Aid() != nullptr && Aid()->GetPixelZoom() != nullptr)
            Aid()->GetPixelZoom()->GetGridsOnWindow().SetValue(false);
    }
    void PaintAll()
    {
        // The whole frame is invalidated first, so places whose marks are now gone get redrawn
        // too.
        frame->InvalidateRect(nullptr, frame->GetRect(), false);
        frame->Paint(true);
    }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        auto* const dc = dynamic_cast<UI::BaseMemoryDrawContext*>(frame->GetDrawContext());
        EXPECT_NE(dc, nullptr);
        const auto section = dc->GetDIBSection();
        // The stride counts array elements, not bytes: (40, 19) is at 19 * stride + 40.
        return section->pixels[y * section->stride + x];
    }
    void Send(uint32_t kind, Point at) { frame->HandleMouseEvent(kind, at, 0, 0, 0); }
    void CursorAt(Point framePoint)
    {
        // The cursor is set in screen coordinates: with the client area at (100, 100), frame point
        // (60, 100) becomes (160, 200).
        const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + framePoint.x, origin.y + framePoint.y);
    }
};

TEST_F(DesignOverlay, SelectionFramesTakeTheWindowsColourAndOnlyFreeSidesHaveHandles)
{
    Window* const plain = Child(root, "plain", 20, 20, 40, 30);     // outline 19..60, 19..50
    Window* const made = Child(root, "made", 100, 20, 40, 30);      // outline 99..140
    Window* const noSave = Child(root, "nosave", 180, 20, 40, 30);  // outline 179..220
    Window* const fixed = Child(root, "fixed", 260, 20, 40, 30);    // outline 259..300
    made->SetCreatedByLayout(true);
    noSave->SetDesignerMode(4);
    // The width is 40 already; setting it by itself is what makes it fixed. That takes the side
    // handles away and leaves the top one, centred at 259 + 42 / 2 = 280.
    fixed->SetWidth(40);
    for (Window* w : {plain, made, noSave, fixed})
        Design().AddToSelection(E(w));
    PaintAll();
    struct Case {
        const char* name;
        Point at;
        uint32_t expected;
    };
    // cy = 19 + 32 / 2 = 35; a side handle spans x = outline left .. +4.
    const Case cases[] = {
        {"an ordinary window's frame is yellow", {40, 19}, kYellow},
        {"a window the factory made is cyan", {120, 19}, kCyan},
        {"a no-save window is red", {200, 19}, kRed},
        {"corner handle", {22, 22}, kYellow},
        {"side handle of a free width", {22, 35}, kYellow},
        {"no side handle on a fixed width", {262, 35}, kBackground},
        {"the fixed window keeps its top handle", {280, 22}, kYellow},
        {"inside, away from the handles", {40, 35}, kBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pixel(c.at.x, c.at.y), c.expected);
    }

    DesignOff();
    PaintAll();
    EXPECT_EQ(Pixel(40, 19), kBackground) << "nothing is drawn while design mode is off";
}

// Both windows start at x 50 and leave rows 50..89 free between them, 40 pixels, where the line
// and its label go.
TEST_F(DesignOverlay, ACtrlHoveredWindowShowsAGreenLineToAWindowWithTheSameLeftEdge)
{
    Window* const upper = Child(root, "upper", 50, 20, 60, 30);  // y 20..49
    Window* const lower = Child(root, "lower", 50, 90, 80, 30);  // y 90..119
    Design().AddToSelection(E(upper));
    Design().AddToSelection(E(lower));
    // The hover check reads the cursor, with the mouse inside the frame as its host window says.
    CursorAt({60, 100});
    frame->GetInput().SetMouseInside(true);
    // Ctrl has to be down only while the move is handled; the hover window stays after the
    // release.
    Win::SetKeyDown(Win::VK_CONTROL, true);
    Send(Frame::kMouseMove, {60, 100});
    Win::SetKeyDown(Win::VK_CONTROL, false);
    ASSERT_EQ(Design().GetHoverWindow(), E(lower));
    PaintAll();
    EXPECT_EQ(Pixel(50, 70), kGreen) << "the shared left edge across the gap";
    EXPECT_EQ(Pixel(50, 51), kGreen);
    EXPECT_EQ(Pixel(51, 70), kBackground);
    EXPECT_EQ(Pixel(49, 89), kWhite) << "the hover frame";
    // The label with the gap (40) sits left of the line, on a dark background.
    bool label = false;
    // The scan ends at x 47, short of the outlines at 49 and the line at 50, so neither can pass
    // for the label.
    for (int32_t x = 20; x < 48; ++x)
        label = label || Pixel(x, 70) != kBackground;
    EXPECT_TRUE(label);
}

// AddGuide takes the axis first (0 for a guide at an x, 1 for one at a y); its last argument
// selects the guide, which turns it cyan and gives it a marker at the top edge.
TEST_F(DesignOverlay, GuidesRubberBandAndGridsDrawWhereTheirStateSays)
{
    Design().AddGuide(0, 30, false);
    Design().AddGuide(0, 80, true);
    Design().AddGuide(1, 200, false);
    PaintAll();
    EXPECT_EQ(Pixel(30, 150), kWhite);
    EXPECT_EQ(Pixel(80, 150), kCyan);
    EXPECT_EQ(Pixel(78, 2), kCyan) << "the selected guide's marker";
    EXPECT_EQ(Pixel(28, 2), kBackground);
    EXPECT_EQ(Pixel(150, 200), kWhite);

    // A band of one pixel has no label; ten by one has one under it.
    Win::SetKeyDown(Win::VK_MENU, true);
    // Alt matters at the press, which starts the band; the move that widens it to 200..209 comes
    // with Alt up.
    Send(Frame::kLeftDown, {200, 100});
    Win::SetKeyDown(Win::VK_MENU, false);
    PaintAll();
    EXPECT_EQ(Pixel(200, 100), 0xFFC8C8C8u);
    EXPECT_EQ(Pixel(200, 108), kBackground);
    Send(Frame::kMouseMove, {209, 100});
    PaintAll();
    EXPECT_NE(Pixel(200, 108), kBackground) << "the label's dark background";
    Send(Frame::kLeftUp, {209, 100});

    UI::PixelZoom* const zoom = Aid()->GetPixelZoom();
    ASSERT_NE(zoom, nullptr);
    // Both sizes are 25, so x 150 falls on a grid line (6 * 25) and y 120 does not; no guide or
    // band touches that pixel.
    zoom->GetShowDesignGrid(0).SetValue(true);
    zoom->GetGridSize(0, 0).SetValue(25.0f);
    zoom->GetGridSize(0, 1).SetValue(25.0f);
    zoom->GetGridOpacity().SetValue(255.0f);
    zoom->GetGridsOnWindow().SetValue(false);
    PaintAll();
    EXPECT_EQ(Pixel(150, 120), kBackground) << "grids stay off the window until its switch is on";
    zoom->GetGridsOnWindow().SetValue(true);
    PaintAll();
    EXPECT_NE(Pixel(150, 120), kBackground);
}

TEST_F(DesignOverlay, RepaintsReachOnlyTheListedAreas)
{
    Window* const w = Child(root, "w", 100, 100, 50, 40);
    frame->Paint(true);
    Design().AddGuide(0, 30, false);
    frame->Paint(true);
    Design().AddGuide(1, 60, false);
    // Rect takes left, right, top, bottom, all inclusive. A guide's strip reaches two pixels to
    // each side, 28..32 for x 30, and adding the second guide lists the first one's strip again.
    EXPECT_EQ(frame->GetDirtyRects(), (std::vector<Rect>{Rect(28, 32, 0, 299), Rect(0, 399, 58, 62)}));
    frame->Paint(true);

    Design().AddToSelection(E(w));
    frame->Paint(true);
    Design().InvalidateAlignmentMarks(true);
    // The window covers 100..149 by 100..139. The area reaches 30 pixels further left and right
    // (70..179), and further up and down by the font height plus 5, so 17 rows for a height of 12.
    const int32_t grow = canvas->GetFont(1)->GetHeight() + 5;
    EXPECT_EQ(frame->GetDirtyRects(), std::vector<Rect>{Rect(70, 179, 100 - grow, 139 + grow)});
    frame->Paint(true);
    Design().InvalidateAlignmentMarks(false);
    EXPECT_TRUE(frame->GetDirtyRects().empty()) << "no solo or hover window";
}

}  // namespace
