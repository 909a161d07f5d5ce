/*
 * Tests the magnifier PixelZoom by placing the pointer, painting the loupe into memory and
 * comparing its rectangles, points and pixels with a frame whose colours follow from their
 * coordinates. The fixture builds that frame, opens the Design Aid that holds the loupe, and
 * resets the loupe's settings before and after a test. CursorAt moves the pointer, PaintAt lays
 * the loupe out, FrozenAt holds it on a pixel, and ViewPointOf turns a frame pixel into a loupe
 * point. That last step reads the source and view rectangles, so a paint has to come first. Rect
 * takes x1, x2, y1, y2 with inclusive edges: 185 to 214 is 30 columns.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "design/PixelZoom.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Menu.h"
#include "tests/design/DesignScene.h"
#include "tests/design/PatternWindow.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/SavedPicture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SteppedTimers.h"
#include "tests/support/WindowPixels.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PngDecoder.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using DesignTest::DesignScene;
using UI::PixelZoom;
using UI::Point;
using UI::Rect;
using UI::Window;

// What the loupe shows where it draws nothing. InkBounds takes it as the colour to ignore, so an
// empty result means that nothing else was painted in the searched area.
constexpr uint32_t kBackground = 0xFFEEEEEEu;

using DesignTest::PatternAt;
using Pattern = DesignTest::PatternWindow;

// A box that stands out from the pattern: its red is 0xFF, while PatternAt gives 0x40 for red
// everywhere.
class Solid : public Window {
public:
    using Window::Window;
    void Paint(UI::DrawContext& dc) override { dc.FillRect(GetClientRect(), UI::DrawContext::kFill, 0xFFFF8000u, 255); }
};

// The user picks the menu item of that text, or dismisses the menu with none; what was offered
// is kept.
class MenuUser {
public:
    // The script captures this object's address, so a MenuUser has to stay where it was built for
    // as long as its script is installed. It must exist before the click under test, because the
    // menu is answered while that click is being handled.
    explicit MenuUser(std::u16string choice)
    {
        previous_ = Win::SetPopupMenuScript([this, choice](const Win::PopupMenuRequest& request) {
            // Emptied for each menu, so the list describes the latest one, while the count of
            // menus shown keeps growing.
            offered.clear();
            for (int i = 0; i < Win::GetMenuItemCount(request.menu); ++i) {
                char16_t text[256] = {};
                Win::MENUITEMINFOW info;
                info.fMask = Win::MIIM_STRING;
                info.dwTypeData = text;
                info.cch = 256;
                // The index is a position and not a command id, because the flag before the last
                // argument is true. That way the items are listed in the order the user sees them.
                Win::GetMenuItemInfoW(request.menu, static_cast<uint32_t>(i), true, &info);
                offered.emplace_back(text);
            }
            at = Point(request.point.x, request.point.y);
            ++shown;
            // Command 0 stands for a menu closed without a choice.
            return choice.empty() ? 0u : Win::FindMenuCommand(request.menu, {choice});
        });
    }
    // Restores the script found at construction, so users that overlap have to end in the reverse
    // order of their making. The tests below put a user in its own block when another one follows.
    ~MenuUser() { Win::SetPopupMenuScript(previous_); }

    std::vector<std::u16string> offered;
    // Where the menu was asked to open, in screen coordinates.
    Point at;
    int shown = 0;

private:
    Win::PopupMenuScript previous_;
};

// Design mode on over a patterned 400 x 300 frame, the Design Aid shown, its loupe pointed at the
// frame with its stored settings at their defaults.
class PixelZoomTest : public DesignScene {
protected:
    // The order matters: the pattern must be in the frame before it is painted, and the Design Aid
    // must be shown before its loupe can be fetched. The frame is painted before it becomes the
    // source, so the loupe finds finished pixels there.
    PixelZoomTest()
    {
        canvas->InstallDefaultFonts();
        root->SetBounds(0, 0, 400, 300);
        pattern = new Pattern(frame, root, "Pattern");
        pattern->SetBounds(0, 0, 400, 300);
        DesignOn();
        canvas->ShowDesignAid();
        Aid()->Show();
        zoom = Aid()->GetPixelZoom();
        ResetSettings();
        PaintFrame();
        zoom->SetSourceFrame(frame);
    }
    ~PixelZoomTest() override
    {
        // A test may end with the Design Aid or its loupe gone, and then there is nothing to
        // reset. Otherwise the stored settings go back to their defaults, so that values changed
        // here do not reach the next test.
        if (Aid() != nullptr && Aid()->GetPixelZoom() != nullptr)
            ResetSettings();
        Win::SetFileDialogScript(nullptr);
    }
    void ResetSettings()
    {
        // Asks the Design Aid again instead of using the member, which the constructor has set by
        // now but which could be stale by the time the destructor runs.
        PixelZoom* const z = Aid()->GetPixelZoom();
        // Freezing has only a toggle, so the state is checked first; an unconditional call would
        // freeze a loupe that was live.
        if (z->IsFrozen())
            z->ToggleFreeze();
        z->GetZoomFactor().SetValue(8.0f);
        for (size_t grid = 0; grid < PixelZoom::kGridCount; ++grid) {
            // The link goes on before the sizes. Setting one size then moves its partner too, and
            // as both get 10 the order of the two does not matter.
            z->GetGridLink(grid).SetValue(true);
            z->GetGridSize(grid, 0).SetValue(10.0f);
            z->GetGridSize(grid, 1).SetValue(10.0f);
            z->GetShowDesignGrid(grid).SetValue(false);
        }
        z->GetShowPixelGrid().SetValue(false);
        z->GetGridsOnWindow().SetValue(false);
        z->GetGridOpacity().SetValue(255.0f);
    }
    void PaintFrame()
    {
        frame->InvalidateRect(nullptr, frame->GetRect(), false);
        frame->Paint(true);
    }
    void CursorAt(Point framePoint)
    {
        // The pointer lives in screen coordinates, so the frame's origin on the screen is added.
        // Points outside the frame, negative ones included, are allowed and used to test the
        // limits.
        const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + framePoint.x, origin.y + framePoint.y);
    }
    // The loupe at that size, painted alone.
    std::unique_ptr<TestSupport::WindowPixels> PaintAt(int32_t width, int32_t height)
    {
        // Placed at 0, 0 so that a position in the returned pixels equals a position in the loupe.
        zoom->SetBounds(0, 0, width, height);
        return std::make_unique<TestSupport::WindowPixels>(*zoom);
    }
    // A frozen loupe of 250 x 400 over the frame, centred on the pixel.
    std::unique_ptr<TestSupport::WindowPixels> FrozenAt(Point pixel)
    {
        // Two paints are needed. The first makes the loupe take the pointer's pixel as its centre,
        // which the freeze then holds; the second gives the pixels of the frozen state. The loupe
        // must be live on entry, since the toggle would otherwise thaw it.
        CursorAt(pixel);
        PaintAt(250, 400);
        zoom->ToggleFreeze();
        return PaintAt(250, 400);
    }
    // Gives the middle of the block that shows the pixel, which keeps the point clear of the
    // block's edges. With Z = 8, a view starting at 5 and a source starting at 185, pixel 200 lies
    // at 5 + 15 * 8 + 4 = 129. The pixel has to be inside the source rectangle, or the point falls
    // outside the view.
    Point ViewPointOf(Point pixel) const
    {
        const int32_t z = zoom->GetZoom();
        return Point(zoom->GetViewRect().x1 + (pixel.x - zoom->GetSourceRect().x1) * z + z / 2,
                     zoom->GetViewRect().y1 + (pixel.y - zoom->GetSourceRect().y1) * z + z / 2);
    }

    Pattern* pattern = nullptr;
    PixelZoom* zoom = nullptr;
};

// The same with a clock the test moves, installed before the loupe and its timer are made.
struct MovedClock {
    TestSupport::ManualTickCount clock{5000};
    // Declared after the clock it refers to, so it is installed once the clock exists and removed
    // before the clock goes.
    Win::ScopedTickClock installed{clock};
};

// Bases are built from left to right, so the clock is in place before the fixture's constructor
// shows the Design Aid, and it is taken away after the fixture has been torn down.
class PixelZoomRefresh : public MovedClock, public PixelZoomTest {};

TEST_F(PixelZoomTest, TheControlsAreMadeBoundAndCollectedInFocusOrder)
{
    std::vector<Window*> controls;
    zoom->CollectControls(controls);
    std::vector<std::string> names;
    for (Window* control : controls)
        names.push_back(control->GetName().Bytes());
    // The order is part of the expectation. The link boxes and the box for grids in the main
    // window are not in this list, though they exist and are reached through their own getters
    // below.
    const std::vector<std::string> expected = {"Zoom Factor Slider",
                                               "Design Grid 1 Dim 0 Size Slider",
                                               "Design Grid 1 Dim 1 Size Slider",
                                               "Design Grid 2 Dim 0 Size Slider",
                                               "Design Grid 2 Dim 1 Size Slider",
                                               "Design Grid Opacity Slider",
                                               "Freeze CheckBox",
                                               "Show Pixel Grid CheckBox",
                                               "Show Design Grid 1 CheckBox",
                                               "Show Design Grid 2 CheckBox"};
    EXPECT_EQ(names, expected);
    for (Window* control : controls)
        EXPECT_EQ(control->GetParent(), zoom);
    // Grid and dimension indexes start at 0, while the slider labels count grids from 1, so (1, 1)
    // is the Y size of grid 2. The link box's name keeps the index that starts at 0.
    EXPECT_EQ(zoom->GetGridSlider(1, 1)->GetLabelText(), String("Design Grid #2 Y Size"));
    EXPECT_EQ(zoom->GetLinkCheckBox(0)->GetName(), String("Link Grid 0 Dimensions CheckBox"));
    EXPECT_EQ(zoom->GetOnWindowCheckBox()->GetLabel()->GetText(), String("Show Grid In Main Window"));
    EXPECT_EQ(zoom->GetFreezeCheckBox()->GetLabel()->GetToolTipText(),
              String("When frozen, click in the zoom view to see colors and coordinates.\nClick and drag to measure."));

    // The boxes work their params.
    zoom->GetFreezeCheckBox()->Toggle();
    EXPECT_TRUE(zoom->IsFrozen());
    zoom->GetPixelGridCheckBox()->Toggle();
    EXPECT_TRUE(zoom->GetShowPixelGrid().GetValue());

    // Linked, the two spacings of a grid move together; unlinked, apart.
    zoom->GetGridSlider(0, 0)->SetValue(16.0f);
    EXPECT_FLOAT_EQ(zoom->GetGridSize(0, 1).GetValue(), 16.0f);
    EXPECT_FLOAT_EQ(zoom->GetGridSize(1, 0).GetValue(), 10.0f) << "the other grid stays";
    zoom->GetLinkCheckBox(0)->Toggle();
    zoom->GetGridSlider(0, 1)->SetValue(6.0f);
    EXPECT_FLOAT_EQ(zoom->GetGridSize(0, 0).GetValue(), 16.0f);
    EXPECT_FLOAT_EQ(zoom->GetGridSize(0, 1).GetValue(), 6.0f);
}

TEST_F(PixelZoomTest, TheLayoutFollowsTheLoupesSize)
{
    zoom->SetBounds(0, 0, 300, 500);
    // With inclusive edges 220 to 374 is 155 pixels across and 283 to 296 is 14 down.
    EXPECT_EQ(zoom->GetZoomSlider()->GetBounds(), Rect(220, 220 + 155 - 1, 283, 296));
    EXPECT_EQ(zoom->GetGridSlider(0, 0)->GetBounds().TopLeft(), Point(5, 333));
    // The gaps are measured from an inclusive bottom edge, so a distance of 20 leaves 19 free rows
    // between the two sliders.
    EXPECT_EQ(zoom->GetGridSlider(0, 1)->GetBounds().y1, zoom->GetGridSlider(0, 0)->GetBounds().y2 + 20);
    EXPECT_EQ(zoom->GetGridSlider(1, 0)->GetBounds().y1, zoom->GetGridSlider(0, 1)->GetBounds().y2 + 24);
    EXPECT_EQ(zoom->GetOpacitySlider()->GetBounds().y1, zoom->GetGridSlider(1, 1)->GetBounds().y2 + 24);
    EXPECT_EQ(zoom->GetOpacitySlider()->GetWidth(), 155);
    const Rect link = zoom->GetLinkCheckBox(1)->GetBounds();
    EXPECT_EQ(link.TopLeft(),
              Point(zoom->GetGridSlider(1, 0)->GetBounds().x2 + 5, zoom->GetGridSlider(1, 0)->GetBounds().y2 + 5));
    EXPECT_EQ(zoom->GetFreezeCheckBox()->GetBounds().y1, 500 - 86);
    EXPECT_EQ(zoom->GetOnWindowCheckBox()->GetLabel()->GetBounds().x2, 300 - 2) << "the widest item ends at W - 2";
    // Walks down the column of boxes, comparing each with the one above it, so the list has to be
    // in the order from top to bottom.
    Window* previous = zoom->GetFreezeCheckBox();
    for (Window* box : std::initializer_list<Window*>{zoom->GetPixelGridCheckBox(), zoom->GetOnWindowCheckBox(),
                                                      zoom->GetShowGridCheckBox(0), zoom->GetShowGridCheckBox(1)}) {
        SCOPED_TRACE(box->GetName().Bytes());
        EXPECT_EQ(box->GetBounds().x1, zoom->GetFreezeCheckBox()->GetBounds().x1);
        EXPECT_EQ(box->GetBounds().y1, previous->GetBounds().y2 + 5);
        previous = box;
    }
}

TEST_F(PixelZoomTest, ATooSmallLoupeShowsOnlyItsMessage)
{
    struct Case {
        int32_t width;
        int32_t height;
        bool shows;
    };
    // Z = 8: one column needs 16 pixels of width, one row 242 of height.
    const Case cases[] = {{15, 400, false}, {250, 241, false}, {16, 242, true}, {250, 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        zoom->SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(zoom->UpdateSourceRect(), c.shows);
    }
    // One row short of the needed height, so the message is painted in place of the view.
    const auto small = PaintAt(250, 241);
    // Only the two centred lines of text: ink between rows 120 - 7 - 10 and 120 + 7 + 10.
    const Rect ink = small->InkBounds(kBackground, Rect(0, 249, 0, 240));
    EXPECT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.y1, 100);
    EXPECT_LE(ink.y2, 140);
    EXPECT_GT(ink.x1, 10);
    EXPECT_LT(ink.x2, 240);

    // Without a source only the background.
    zoom->SetSourceFrame(nullptr);
    const auto none = PaintAt(250, 400);
    EXPECT_TRUE(none->InkBounds(kBackground, Rect(0, 249, 0, 399)).IsEmpty());
}

TEST_F(PixelZoomTest, TheViewMagnifiesTheSourceAroundThePointerAndStaysInsideIt)
{
    struct Case {
        const char* name;
        Point pointer;
        Rect source;
    };
    // 250 x 400 at Z = 8: 30 columns and 20 rows.
    const Case cases[] = {
        {"in the middle", {200, 150}, Rect(185, 214, 140, 159)},
        {"at the top left corner", {0, 0}, Rect(0, 29, 0, 19)},
        {"at the bottom right corner", {399, 299}, Rect(370, 399, 280, 299)},
        {"outside, beyond the bottom right", {900, 700}, Rect(370, 399, 280, 299)},
        {"outside, before the top left", {-40, -40}, Rect(0, 29, 0, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorAt(c.pointer);
        const auto pixels = PaintAt(250, 400);
        EXPECT_EQ(zoom->GetSourceRect(), c.source);
        // 240 x 160, centred across and in the area above the bottom 230 rows.
        EXPECT_EQ(zoom->GetViewRect(), Rect(5, 244, 5, 164));
        // The two opposite corners are enough to show a wrong offset or a wrong scale, because
        // neighbouring pixels differ in colour.
        for (const Point pixel : {c.source.TopLeft(), Point(c.source.x2, c.source.y2)})
            EXPECT_EQ(pixels->At(ViewPointOf(pixel).x, ViewPointOf(pixel).y), PatternAt(pixel.x, pixel.y));
        // Holds for pointers outside the frame as well, so the readout has a pixel of the source
        // to show.
        const Point first = zoom->GetFirstPoint();
        EXPECT_TRUE(c.source.Contains(first));
    }
    // The readout shows the pointer's pixel.
    CursorAt(Point(17, 33));
    PaintAt(250, 400);
    // Alpha is masked off, so the comparison covers red, green and blue.
    EXPECT_EQ(zoom->GetPickedColor() & 0xFFFFFFu, PatternAt(17, 33) & 0xFFFFFFu);

    // A view larger than the source: columns and rows are the source's, the view centred.
    zoom->GetZoomFactor().SetValue(4.0f);
    CursorAt(Point(10, 10));
    PaintAt(1700, 1474);
    EXPECT_EQ(zoom->GetSourceRect(), Rect(0, 399, 0, 299));
    EXPECT_EQ(zoom->GetViewRect(), Rect(50, 1649, 22, 1221));
}

// A source at display scale 2 holds each of its pixels in a block of 2 x 2: the view shows the
// frame's pixels magnified by the zoom all the same, each in a block of Z x Z.
TEST_F(PixelZoomTest, ASourceAtDisplayScaleTwoIsMagnifiedFromItsScaledPixels)
{
    // The frame has to be painted again after the scale changes, since the loupe reads pixels that
    // were already drawn. The frame is then 200 x 150 in its own units, which is why the source
    // may reach 199 and 149 at most.
    dynamic_cast<UI::Native::HostWindowWindows*>(main.get())->SetDisplayScale(2.0f);
    PaintFrame();
    ASSERT_EQ(frame->GetWidth(), 200);
    for (const Point pointer : {Point(40, 30), Point(0, 0), Point(150, 120)}) {
        SCOPED_TRACE(testing::Message() << pointer.x << ", " << pointer.y);
        CursorAt(pointer);
        const auto pixels = PaintAt(250, 400);
        const Rect source = zoom->GetSourceRect();
        const Rect view = zoom->GetViewRect();
        ASSERT_EQ(view, Rect(5, 244, 5, 164));
        ASSERT_LE(source.x2, 199);
        ASSERT_LE(source.y2, 149);
        const int32_t z = zoom->GetZoom();
        // Samples the middle of every block. The start is half a block in, so (x - view.x1) / z is
        // 0 for the first column, 1 for the next, and names the frame pixel that the block must
        // show.
        for (int32_t y = view.y1 + z / 2; y <= view.y2; y += z)
            for (int32_t x = view.x1 + z / 2; x <= view.x2; x += z)
                ASSERT_EQ(pixels->Rgb(x, y),
                          PatternAt(source.x1 + (x - view.x1) / z, source.y1 + (y - view.y1) / z) & 0xFFFFFFu)
                    << x << "," << y;
    }
}

TEST_F(PixelZoomTest, RepaintsShowTheReadoutsOfTheMomentNotOnesKeptFromBefore)
{
    // The readout rows: swatch, colour texts and position.
    const Rect readouts(0, 249, 400 - 222, 400 - 192);
    // Painted as its frame paints it, where the canvas keeps the strings drawn.
    zoom->SetBounds(0, 0, 250, 400);
    // One drawing surface serves all four paints below. A fresh one for each would hide strings
    // carried over from an earlier paint.
    UI::OffscreenMemoryDrawContext dc("Readouts");
    dc.Resize(UI::Size(250, 400), 1.0f);
    const auto readoutPixels = [&](Point pointer) {
        CursorAt(pointer);
        Window::PaintChild(dc, zoom);
        const auto& section = *dc.GetDIBSection();
        std::vector<uint32_t> row;
        // The scale is 1, so loupe coordinates index the section directly; its stride is counted
        // in pixels here.
        for (int32_t y = readouts.y1; y <= readouts.y2; ++y)
            for (int32_t x = readouts.x1; x <= readouts.x2; ++x)
                row.push_back(section.pixels[y * section.stride + x]);
        return row;
    };
    const std::vector<uint32_t> first = readoutPixels(Point(17, 33));
    EXPECT_EQ(readoutPixels(Point(17, 33)), first) << "an unchanged repaint";
    // Both coordinates and the colour change with this move. Coming back to the first pointer must
    // then give the first pixels again, bit for bit.
    EXPECT_NE(readoutPixels(Point(18, 34)), first);
    EXPECT_EQ(readoutPixels(Point(17, 33)), first);
}

TEST_F(PixelZoomTest, TheZoomIsTheRoundedFactorAndTheWheelMovesItWithinItsRange)
{
    // 10.5 becoming 11 shows that halves go up and not to the even neighbour; 10.49 stays below
    // the half.
    const std::pair<float, int32_t> rounding[] = {{10.5f, 11}, {10.49f, 10}, {4.0f, 4}, {31.5f, 32}};
    for (const auto& [factor, expected] : rounding) {
        zoom->GetZoomFactor().SetValue(factor);
        EXPECT_EQ(zoom->GetZoom(), expected) << factor;
    }
    // The view rectangle comes from a paint, and the wheel is accepted only over the view.
    PaintAt(250, 400);
    const Point inside = zoom->GetViewRect().TopLeft();
    struct Case {
        float from;
        int delta;
        float to;
    };
    // A delta of 120 moves the factor by 3. The ends of the range hold it: 31 + 3 stops at 32, and
    // -240 counts double, so 5 - 6 stops at 4.
    const Case cases[] = {{8.0f, 120, 11.0f}, {8.0f, -120, 5.0f}, {31.0f, 120, 32.0f}, {5.0f, -240, 4.0f}};
    for (const Case& c : cases) {
        zoom->GetZoomFactor().SetValue(c.from);
        EXPECT_TRUE(zoom->OnMouseWheelDelta(inside, c.delta, 0));
        EXPECT_FLOAT_EQ(zoom->GetZoomFactor().GetValue(), c.to) << c.from << " by " << c.delta;
    }
    zoom->GetZoomFactor().SetValue(8.0f);
    EXPECT_FALSE(zoom->OnMouseWheelDelta(Point(2, 390), 120, 0)) << "outside the view";
    EXPECT_FLOAT_EQ(zoom->GetZoomFactor().GetValue(), 8.0f);
}

TEST_F(PixelZoomTest, FrozenClicksAndDragsPickAndMeasureOnlyInsideTheView)
{
    // The source is now columns 185 to 214 and rows 140 to 159, which gives the limits expected
    // for the drags below.
    FrozenAt(Point(200, 150));
    const Rect source = zoom->GetSourceRect();
    const Point centre = zoom->GetCentre();
    // A click outside the view neither moves the points nor takes the capture.
    EXPECT_TRUE(zoom->OnLeftDown(Point(2, 390), 0));
    EXPECT_EQ(zoom->GetFirstPoint(), centre);
    EXPECT_EQ(frame->GetInput().GetCaptureWindow(), nullptr);
    // The loupe lives in the Design Aid's frame, so the capture would show up there; the designed
    // frame's input is checked as well.
    EXPECT_EQ(Aid()->GetFrame()->GetInput().GetCaptureWindow(), nullptr);

    zoom->OnLeftDown(ViewPointOf(Point(190, 145)), 0);
    EXPECT_EQ(zoom->GetFirstPoint(), Point(190, 145));
    EXPECT_EQ(Aid()->GetFrame()->GetInput().GetCaptureWindow(), zoom);
    zoom->OnMouseMove(ViewPointOf(Point(192, 146)), 0);
    EXPECT_EQ(zoom->GetSecondPoint(), Point(192, 146));
    // Dragged past the view, the second point stays on the shown area.
    zoom->OnMouseMove(Point(1000, 1000), 0);
    // The drag is held to the last shown pixel, (214, 159), instead of running on across the
    // frame.
    EXPECT_EQ(zoom->GetSecondPoint(), Point(source.x2, source.y2));
    zoom->OnMouseMove(Point(-50, -50), 0);
    EXPECT_EQ(zoom->GetSecondPoint(), source.TopLeft());
    zoom->OnLeftUp(Point(-50, -50), 0);
    EXPECT_EQ(Aid()->GetFrame()->GetInput().GetCaptureWindow(), nullptr);
    // Without the capture a move measures nothing.
    zoom->OnMouseMove(ViewPointOf(Point(199, 149)), 0);
    EXPECT_EQ(zoom->GetSecondPoint(), zoom->GetFirstPoint());
    // Thawed, the pointer leads again.
    zoom->ToggleFreeze();
    CursorAt(Point(50, 60));
    // The points follow the pointer when the loupe is painted, so the move alone would not be
    // enough.
    PaintAt(250, 400);
    EXPECT_EQ(zoom->GetCentre(), Point(50, 60));
    EXPECT_EQ(zoom->GetSecondPoint(), Point(50, 60));
}

TEST_F(PixelZoomTest, AMeasuredAreaIsFramedAndLabelledWithItsSize)
{
    const UI::Font* const font = canvas->GetFont();
    ASSERT_NE(font, nullptr);
    struct Case {
        Point second;
        const char* label;
    };
    // Sizes count both end pixels: 200 to 202 is 3 across and 150 to 151 is 2 down. The last case
    // drags to the left, 200 back to 197, and must give 4 and not a negative size.
    const Case cases[] = {{{200, 150}, nullptr}, {{202, 151}, "3 x 2"}, {{197, 150}, "4 x 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label != nullptr ? c.label : "equal points");
        FrozenAt(Point(200, 150));
        zoom->OnLeftDown(ViewPointOf(Point(200, 150)), 0);
        zoom->OnMouseMove(ViewPointOf(c.second), 0);
        zoom->OnLeftUp(ViewPointOf(c.second), 0);
        const auto pixels = PaintAt(250, 400);
        // The box starts at the smaller x, whichever way the drag went. No case goes above row
        // 150, so y needs no such choice. Taking 4 off the middle of a block of 8 gives its top
        // left corner.
        const Point corner = ViewPointOf(Point(std::min(200, c.second.x), 150));
        const int32_t boxLeft = corner.x - 4;
        const int32_t boxTop = corner.y - 4;
        EXPECT_EQ(pixels->At(boxLeft, boxTop), 0xFFFFFFFFu) << "white frame";
        EXPECT_EQ(pixels->At(boxLeft - 1, boxTop - 1), 0xFF000000u) << "black frame around it";
        const int32_t n = std::abs(c.second.x - 200) + 1;
        const int32_t m = std::abs(c.second.y - 150) + 1;
        // For 3 x 2 the box starts at 125, 85, so its bottom row is 85 + 16 - 1 = 100 and its
        // middle is 125 + 12 = 137. The label is looked for in row 113.
        const int32_t boxBottom = boxTop + 8 * m - 1;
        const int32_t boxMiddle = boxLeft + 8 * n / 2;
        // The label's dark box under the measured one, as wide as its text and 4 more.
        int32_t darkLeft = boxMiddle;
        int32_t darkRight = boxMiddle;
        const int32_t row = boxBottom + 13;
        // Walks outward from the middle while the neighbour's blue is below 0x80. The pattern
        // counts as light here because its blue is the frame's row, 140 to 159 in this view, so
        // the walk stops at the label's edge.
        while (darkLeft > 0 && (pixels->At(darkLeft - 1, row) & 0xFFu) < 0x80u)
            --darkLeft;
        while (darkRight < 249 && (pixels->At(darkRight + 1, row) & 0xFFu) < 0x80u)
            ++darkRight;
        if (c.label == nullptr) {
            EXPECT_GE(pixels->At(boxMiddle, row) & 0xFFu, 0x80u) << "no label";
        } else {
            EXPECT_LT(pixels->At(boxMiddle, row) & 0xFFu, 0x80u);
            EXPECT_EQ(darkRight - darkLeft + 1, const_cast<UI::Font*>(font)->GetStringWidth(c.label, 1.0f) + 4);
        }
        // Thawed again, because FrozenAt toggles and would otherwise release the loupe in the next
        // case.
        zoom->ToggleFreeze();
    }
}

TEST_F(PixelZoomTest, TheColourMenuCopiesThePickedColourInFiveForms)
{
    struct Case {
        uint32_t colour;
        std::vector<std::u16string> texts;
    };
    // The second colour has small components, which shows that the hexadecimal forms are padded to
    // two digits and the decimal ones are not.
    const Case cases[] = {
        {0xFF8000u,
         {u"FF8000", u"0xFF, 0x80, 0x00", u"255, 128, 0", u"MakePixel(0xFF, 0x80, 0x00)", u"MakePixel(255, 128, 0)"}},
        {0x050A0Fu,
         {u"050A0F", u"0x05, 0x0A, 0x0F", u"5, 10, 15", u"MakePixel(0x05, 0x0A, 0x0F)", u"MakePixel(5, 10, 15)"}},
    };
    for (const Case& c : cases) {
        const std::vector<String> texts = PixelZoom::ColorMenuTexts(c.colour);
        ASSERT_EQ(texts.size(), c.texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(String::FromWide(c.texts[i].c_str()), texts[i]);
    }
    // Through a right click on the readout: the pointer's pixel (0x40, 0x21, 0x0C).
    CursorAt(Point(33, 12));
    PaintAt(250, 400);
    MenuUser user(u"Copy '64, 33, 12'");
    // Moved after the paint, so the menu must copy the colour read at that paint, and must open at
    // this cursor position instead of at the clicked point.
    Win::SetCursorPos(640, 480);
    EXPECT_TRUE(zoom->OnRightDown(Point(30, 400 - 215), 0));
    ASSERT_EQ(user.shown, 1);
    EXPECT_EQ(user.offered,
              (std::vector<std::u16string>{u"Copy '40210C'", u"Copy '0x40, 0x21, 0x0C'", u"Copy '64, 33, 12'",
                                           u"Copy 'MakePixel(0x40, 0x21, 0x0C)'", u"Copy 'MakePixel(64, 33, 12)'"}));
    EXPECT_EQ(user.at, Point(640, 480)) << "at the cursor";
    EXPECT_EQ(Util::GetClipboardText(nullptr, 256), String("64, 33, 12"));
}

TEST_F(PixelZoomTest, ARightClickInTheTopRightCornerSwitchesToDiscs)
{
    CursorAt(Point(200, 150));
    PaintAt(250, 400);
    MenuUser user(u"");
    // The corner click switches the mode but reports itself as not handled, and opens no menu.
    EXPECT_FALSE(zoom->OnRightDown(Point(250 - 3, 2), 0));
    EXPECT_TRUE(zoom->IsCircleMode());
    EXPECT_EQ(user.shown, 0);
    const auto discs = PaintAt(250, 400);
    // Away from the measurement box round the centre pixel.
    const Point centre = ViewPointOf(Point(204, 153));
    EXPECT_EQ(discs->At(centre.x, centre.y), PatternAt(204, 153));
    // Four pixels back from the middle is the corner of the block of 8, which a disc leaves
    // uncovered.
    EXPECT_EQ(discs->At(centre.x - 4, centre.y - 4), kBackground) << "between the discs";
    EXPECT_FALSE(zoom->OnRightDown(Point(250 - 3, 2), 0));
    EXPECT_FALSE(zoom->IsCircleMode());
    EXPECT_FALSE(zoom->OnRightDown(Point(100, 400 - 200), 0)) << "elsewhere outside the view: nothing";
    EXPECT_EQ(user.shown, 0);
}

TEST_F(PixelZoomTest, TheZoomAreaMenuCopiesOrSavesTheView)
{
    zoom->GetShowPixelGrid().SetValue(true);
    CursorAt(Point(200, 150));
    Aid()->GetFrame()->InvalidateRect(nullptr, Aid()->GetFrame()->GetRect(), false);
    // The panel's whole frame is painted here, and not the loupe alone as in PaintAt, so the view
    // has its place inside the panel when the menu is used.
    Aid()->GetFrame()->Paint(true);
    const Rect view = zoom->GetViewRect();
    ASSERT_FALSE(view.IsEmpty());
    {
        MenuUser user(u"Copy zoom area to clipboard");
        EXPECT_TRUE(zoom->OnRightDown(view.TopLeft(), 0));
        EXPECT_EQ(user.offered,
                  (std::vector<std::u16string>{u"Copy zoom area to clipboard", u"Save zoom area as a PNG"}));
    }
    EXPECT_EQ(GetDesign(*Aid()->GetFrame()).GetCaptureArea(), std::optional<Rect>(view));
    std::vector<uint8_t> dib;
    Util::GetClipboardData(nullptr, Win::CF_DIB, dib, 1u << 24);
    // A header of 40 bytes followed by 4 bytes for each pixel; rows need no padding at that size.
    ASSERT_EQ(dib.size(), 40u + static_cast<size_t>(view.Width() * view.Height() * 4));

    TestSupport::ScratchFolder folder("qx-loupe");
    TestSupport::SaveDialogsChoose(folder.Path(), "view.png");
    {
        MenuUser user(u"Save zoom area as a PNG");
        EXPECT_TRUE(zoom->OnRightDown(view.TopLeft(), 0));
    }
    const std::shared_ptr<UI::DIBits> bits = TestSupport::ReadPicture(folder.Path() / "view.png");
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->width, view.Width());
    // A DIB of this kind stores its bottom row first, so offset 40 is the lower left pixel, with
    // blue, green and red in that order. Every seventh column is compared.
    EXPECT_EQ(bits->height, view.Height());
    // Its pixels are the view's: the DIB's bottom row is the PNG's last.
    for (int32_t x = 0; x < bits->width; x += 7) {
        const size_t at = 40 + static_cast<size_t>(x) * 4;
        const uint32_t dibPixel = dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16;
        EXPECT_EQ(bits->pixels[(bits->height - 1) * bits->stride + x] & 0xFFFFFFu, dibPixel) << x;
    }
    Util::ConfigFile settings{UI::Canvas::kSettingsKey};
    // The save leaves its file name and folder in the settings. They are removed because the
    // scratch folder belongs to this test alone.
    settings.DeleteValue("LastScreenShotFilename");
    settings.DeleteValue("LastScreenShotFolder");
}

TEST_F(PixelZoomTest, AFrozenLoupeAdoptsTheFrameItWasOfferedAndForgetsFramesThatGo)
{
    // A second editor window.
    std::unique_ptr<UI::Native::HostWindow> other{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Other", nullptr, nullptr)};
    other->OpenAt(nullptr, nullptr, "Other", UI::Rect(600, 799, 100, 299), true, UI::Native::HostWindowOptions(),
                  false);
    UI::Frame* const otherFrame = other->GetFrame();
    otherFrame->SetBackground(0xFF00FF00u, true);
    otherFrame->SetPaintEnabled(true);
    otherFrame->InvalidateRect(nullptr, otherFrame->GetRect(), false);
    otherFrame->Paint(true);

    // While frozen, a mouse move over the other window makes its frame the pending one and leaves
    // the source as it is. The thaw then puts the pending frame in its place.
    zoom->ToggleFreeze();
    Win::SendMessageW(other->GetNativeHandle(), Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(20, 20));
    EXPECT_EQ(zoom->GetSourceFrame(), frame);
    EXPECT_EQ(zoom->GetPendingFrame(), otherFrame);
    zoom->ToggleFreeze();
    EXPECT_EQ(zoom->GetSourceFrame(), otherFrame);
    // The other frame is one solid green, so it does not matter which part of it the loupe shows.
    CursorAt(Point(-1000, -1000));
    EXPECT_EQ(PaintAt(250, 400)->At(120, 80), 0xFF00FF00u);

    // Frozen, the shown frame goes, then a pending one: the loupe paints its background only.
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "the pending frame" : "the shown frame");
        auto gone = std::unique_ptr<UI::Native::HostWindow>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Gone", nullptr, nullptr));
        gone->OpenAt(nullptr, nullptr, "Gone", UI::Rect(600, 799, 400, 599), true, UI::Native::HostWindowOptions(),
                     false);
        gone->GetFrame()->SetPaintEnabled(true);
        gone->GetFrame()->InvalidateRect(nullptr, gone->GetFrame()->GetRect(), false);
        gone->GetFrame()->Paint(true);
        zoom->SetSourceFrame(pending ? otherFrame : gone->GetFrame());
        zoom->ToggleFreeze();
        if (pending)
            zoom->SetSourceFrame(gone->GetFrame());
        gone->Close();
        gone.reset();
        // Messages left by the closing window are handled before the loupe is checked.
        Win::PumpMessages();
        if (!pending) {
            EXPECT_TRUE(PaintAt(250, 400)->InkBounds(kBackground, Rect(0, 249, 0, 399)).IsEmpty());
        }
        zoom->ToggleFreeze();
        // Losing the pending frame leaves the shown one in place, while losing the shown frame
        // leaves no source at all.
        EXPECT_EQ(zoom->GetSourceFrame(), pending ? otherFrame : nullptr);
    }
    other->Close();
}

TEST_F(PixelZoomRefresh, TheRefreshTimerRepaintsTheLoupeOnlyWhileThePanelShows)
{
    // Nothing but the timer repaints the panel: the loupe's centre follows the pointer through it.
    CursorAt(Point(30, 40));
    TestSupport::RunTimersFor(clock, 120);
    EXPECT_EQ(zoom->GetCentre(), Point(30, 40));
    CursorAt(Point(70, 90));
    TestSupport::RunTimersFor(clock, 120);
    EXPECT_EQ(zoom->GetCentre(), Point(70, 90));
    // After hiding, the pointer moves and the same time passes, but the centre keeps the value of
    // the last paint.
    Aid()->HidePanel();
    CursorAt(Point(10, 10));
    TestSupport::RunTimersFor(clock, 120);
    EXPECT_EQ(zoom->GetCentre(), Point(70, 90)) << "a hidden panel is left alone";
}

// The Design Aid, enlarged, with its loupe over the designed frame: both grids, the pixel grid and
// a measured area. A picture to look at.
TEST_F(PixelZoomTest, PictureOfTheLoupeOverTheDesignedFrame)
{
    auto* const box = new Solid(frame, pattern, "box");
    box->SetBounds(50, 38, 30, 20);
    Design().AddToSelection(E(box));
    zoom->GetShowPixelGrid().SetValue(true);
    zoom->GetShowDesignGrid(0).SetValue(true);
    zoom->GetShowDesignGrid(1).SetValue(true);
    // Grid 1 is still linked, so both of its sizes become 4 while grid 0 keeps 10.
    zoom->GetGridSize(1, 0).SetValue(4.0f);
    // The box and the selection must be in the frame's pixels before the loupe reads them.
    PaintFrame();
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(Aid()->GetHostWindow());
    ASSERT_NE(host, nullptr);
    host->SetBounds(host->GetWindowRect().x1, host->GetWindowRect().y1, 420, 900);
    CursorAt(Point(45, 35));
    Aid()->GetFrame()->InvalidateRect(nullptr, Aid()->GetFrame()->GetRect(), false);
    // This paint centres the loupe and sets the rectangles that ViewPointOf needs for the drag.
    // The freeze comes after it, so that the drag measures.
    Aid()->GetFrame()->Paint(true);
    zoom->ToggleFreeze();
    zoom->OnLeftDown(ViewPointOf(Point(43, 33)), 0);
    zoom->OnMouseMove(ViewPointOf(Point(48, 37)), 0);
    zoom->OnLeftUp(ViewPointOf(Point(48, 37)), 0);
    host->RequestUpdate();
    Aid()->GetFrame()->InvalidateRect(nullptr, Aid()->GetFrame()->GetRect(), false);
    Win::PumpMessages();
    const std::filesystem::path png = TestSupport::PictureFolder() / "PixelZoomOverDesignedFrame.png";
    EXPECT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);
    // The picked colour is that of the drag's first point. At (43, 33) it lies outside the box,
    // which starts at (50, 38), so the pattern's colour is expected.
    EXPECT_EQ(zoom->GetPickedColor() & 0xFFFFFFu, PatternAt(43, 33) & 0xFFFFFFu);
}

}  // namespace
