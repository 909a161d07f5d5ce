/*
 * Paints small frames into memory and compares pixels, dirty rectangles and the calls that reach a
 * recording overlay platform. The base fixture supplies a frame with its context; derived fixtures
 * add an overlay window or an animation window, and a first paint or render brings them to a known
 * state. From there a test changes one thing, paints or renders again and checks what was sent.
 * Other tests cover drop targets, colour helpers and the accessibility root. A platform that dies
 * before the frame has to be taken off it first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/Bitmap.h"
#include "tests/support/RecordingOverlayPlatform.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Color.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameDropTargets.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/SmoothAnimationRenderer.h"
#include "ui/core/SmoothAnimationWindow.h"
#include "ui/core/Window.h"
#include "ui/graphics/HotDraw.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/platform/DIBSection.h"

namespace {

using Layer = Lumavane::LumavaneInterface;
using TestSupport::RecordingOverlayPlatform;
using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;
using Rects = std::vector<Rect>;

// Colours are written as alpha, red, green, blue, one byte each. These are fully opaque, so a
// painted pixel can be compared exactly and differs from the 0 of a transparent one.
constexpr uint32_t kBackground = 0xFF102030u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

using ColorWindow = TestSupport::FilledWindow;

// A 40 x 30 frame painting into a memory context.
class FramePainting : public testing::Test {
protected:
    // The same memory context is handed over for both host arguments. Background and painting must
    // be set up here, as the tests call Paint straight away.
    FramePainting()
    {
        frame.AttachHost(&dc, &dc);
        frame.SetBackground(kBackground, true);
        frame.SetPaintEnabled(true);
    }
    // The highlight mode is global. Left on, it would colour the repaints of tests that run later
    // in the same process.
    ~FramePainting() override { UI::SetHotDrawMode(UI::kHotDrawOff); }

    // Reads straight from the bitmap, whose stride counts pixels: (5,7) is pixels[7 * stride + 5].
    // The context must have been painted before, since the section is used without a null test.
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const auto section = dc.GetDIBSection();
        return section->pixels[y * section->stride + x];
    }
    void PaintAll()
    {
        frame.InvalidateRect(nullptr, frame.GetRect(), false);
        frame.Paint(true);
    }

    UI::Canvas canvas{"UI/Layouts"};
    // A Rect is given as left, right, top, bottom, with both ends included: 0 to 39 and 0 to 29
    // make 40 x 30. SetBounds takes position and size instead, so the two forms must not be mixed
    // up.
    Frame frame{&canvas, Point(0, 0), Rect(0, 39, 0, 29)};
    UI::OffscreenMemoryDrawContext dc{"Test DrawContext"};
};

TEST_F(FramePainting, TheBitmapHoldsTheBackgroundAndTheVisibleWindowsBottomToTop)
{
    ColorWindow a(&frame, nullptr, "A", kRed);
    a.SetBounds(0, 0, 20, 10);
    ColorWindow b(&frame, nullptr, "B", kGreen);
    b.SetBounds(10, 5, 20, 10);
    ColorWindow gone(&frame, nullptr, "Gone", kBlue);
    gone.SetBounds(20, 20, 6, 6);
    gone.SetAlpha(0);
    ColorWindow hidden(&frame, nullptr, "Hidden", kBlue);
    hidden.SetBounds(0, 20, 6, 6);
    hidden.Hide();
    frame.Paint(true);
    EXPECT_TRUE(frame.GetDirtyRects().empty());

    struct Case {
        Point at;
        uint32_t expected;
    };
    // A covers x 0-19, y 0-9 and B x 10-29, y 5-14. (15,7) lies in both and shows B, which was
    // made later. (22,22) and (2,22) lie in the window with alpha 0 and in the hidden one, so the
    // background shows through.
    const Case cases[] = {
        {{5, 5}, kRed},          {{15, 7}, kGreen},      {{25, 12}, kGreen},
        {{22, 22}, kBackground}, {{2, 22}, kBackground}, {{39, 29}, kBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(Pixel(c.at.x, c.at.y), c.expected);
    }

    // Only the dirty rectangle is repainted.
    frame.SetBackground(kBlue, true);
    // Both colours change, but only the 10 x 10 corner at (30,20) is marked dirty. Any pixel
    // repainted outside it would turn blue, so the old colours at (5,5) and (22,22) prove it was
    // left alone.
    a.SetColorQuietly(kBlue);
    frame.InvalidateRect(nullptr, Rect(30, 39, 20, 29), true);
    frame.Paint(true);
    EXPECT_EQ(Pixel(35, 25), kBlue);
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(22, 22), kBackground);
}

TEST_F(FramePainting, WithoutAllowHighlightTheListIsPaintedAndKept)
{
    ColorWindow a(&frame, nullptr, "A", kRed);
    frame.Paint(true);
    a.SetBounds(0, 0, 5, 5);
    // A copy, so that the list after Paint(false) can be compared with the one before it. The
    // pixel shows that the pass did paint.
    const Rects dirty = frame.GetDirtyRects();
    ASSERT_FALSE(dirty.empty());
    frame.Paint(false);
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(frame.GetDirtyRects(), dirty);
}

TEST_F(FramePainting, InvalidationsMadeWhilePaintingStayForTheNextPass)
{
    ColorWindow a(&frame, nullptr, "A", kRed);
    a.SetBounds(0, 0, 10, 10);
    frame.Paint(true);
    // The new rectangle is added while the list is being worked through. Clearing the list after
    // the windows have painted would lose it; A's own area, in contrast, must be gone from the
    // list.
    a.duringPaint = [&] { frame.InvalidateRect(nullptr, Rect(30, 35, 0, 5), true); };
    a.InvalidateWhole();
    frame.Paint(true);
    EXPECT_EQ(frame.GetDirtyRects(), Rects{Rect(30, 35, 0, 5)});
    EXPECT_TRUE(frame.IsBackgroundDirty()) << "the next pass draws it";
}

TEST_F(FramePainting, AContextWithoutPixelsLosesNothing)
{
    frame.Paint(true);
    frame.InvalidateRect(nullptr, Rect(1, 2, 1, 2), true);
    // Left 2 is greater than right 1, so this rectangle has a width of zero. The next one ends at
    // x = -10, left of the frame. Neither may alter the list.
    frame.InvalidateRect(nullptr, Rect(2, 1, 0, 5), true);
    frame.InvalidateRect(nullptr, Rect(-20, -10, 0, 5), true);
    EXPECT_EQ(frame.GetDirtyRects(), Rects{Rect(1, 2, 1, 2)}) << "empty, inverted and outside add nothing";
    {
        // With bitmap creation failing, this context gets no section to paint into. The pass must
        // not clear the list as if it had drawn: the whole frame is dirty afterwards.
        UI::OffscreenMemoryDrawContext starved("Starved");
        Win::ScopedBitmapFailure failure;
        frame.AttachHost(&starved, &starved);
        frame.Paint(true);
        EXPECT_EQ(starved.GetDIBSection(), nullptr);
        EXPECT_EQ(frame.GetDirtyRects(), Rects{Rect(0, 39, 0, 29)});
        // The frame must be back on the good context before starved goes out of scope at the end
        // of this block, or it would keep a pointer to a dead one.
        frame.AttachHost(&dc, &dc);
    }
    frame.Paint(true);
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    EXPECT_EQ(Pixel(39, 29), kBackground);
}

TEST_F(FramePainting, TheHighlightRepaintsAllOnceWhenSwitchedThenFillsWhatIsRepainted)
{
    frame.Paint(true);
    UI::SetHotDrawMode(UI::kHotDrawAlways);
    frame.InvalidateRect(nullptr, Rect(0, 1, 0, 1), true);
    frame.Paint(true);
    // Only a 2 x 2 corner was marked dirty, but the first pass after the mode change covers the
    // frame and leaves out the fill, so the far corner keeps its plain background.
    EXPECT_EQ(Pixel(39, 29), kBackground) << "switching repaints the whole frame, without highlight";

    // seed 1 -> 2745024, x = 41: red 50 + 41.
    UI::SeedHotDrawColor(1);
    frame.InvalidateRect(nullptr, Rect(0, 4, 0, 4), true);
    frame.Paint(true);
    // 50 + 41 is 91, or 0x5B, in the red byte. The dirty rectangle ends at x = 4, y = 4, so (5,5)
    // is the first diagonal pixel without the fill. The seed is set just before this paint because
    // each colour drawn advances the sequence.
    EXPECT_EQ(Pixel(2, 2), 0xFF5B0000u);
    EXPECT_EQ(Pixel(5, 5), kBackground);
    // The sequence goes on from the seed, so the 1000 colours are the same on each run. Red has to
    // stay between 50 and 254.
    for (int i = 0; i < 1000; ++i) {
        const uint32_t red = (UI::HotDrawColor() >> 16) & 0xFFu;
        ASSERT_GE(red, 50u);
        ASSERT_LE(red, 254u);
    }
}

TEST(FrameServices, ColourAndGeometryHelpers)
{
    // A channel keeps its low eight bits and is not clamped: 257 becomes 1, and 0x356 becomes
    // 0x56. Alpha is filled in as 0xFF.
    EXPECT_EQ(UI::ColorFromRGB(257, 0, 0), 0xFF010000u);
    EXPECT_EQ(UI::ColorFromRGB(0x12, 0x34, 0x356), 0xFF123456u);
    UI::Canvas canvas("UI/Layouts");
    Frame frame(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    Window window(&frame, nullptr, "W");
    window.SetBounds(3, 4, 5, 6);
    // The position is kept and only the size changes. With inclusive ends, x runs from 3 to 3+10-1
    // = 12 and y from 4 to 4+20-1 = 23.
    Window::SetSizeFrom(&window, UI::Size(10, 20));
    EXPECT_EQ(window.GetBounds(), Rect(3, 12, 4, 23));
}

// Drop targets: a parent and a child that both accept "text".
class FrameDropTargets : public testing::Test {
protected:
    FrameDropTargets()
    {
        parent.SetBounds(0, 0, 50, 50);
        child.SetBounds(10, 10, 20, 20);
        // An entry is a flag and a name, and both belong to the format. "text" is shared by the
        // two windows, while "wav" with the flag set is accepted by the child alone.
        parent.AddPublishedEntry(false, "text");
        child.AddPublishedEntry(false, "text");
        child.AddPublishedEntry(true, "wav");
    }
    UI::Canvas canvas{"UI/Layouts"};
    Frame frame{&canvas, Point(0, 0), Rect(0, 99, 0, 99)};
    Window parent{&frame, nullptr, "Parent"};
    // Declared after its parent and the frame, so it is destroyed before them.
    Window child{&frame, &parent, "Child"};
};

TEST_F(FrameDropTargets, TheDeepestVisibleEnabledAcceptingWindowWins)
{
    using Formats = std::set<Frame::DropFormat>;
    // A row changes the windows through arrange and then names the window that should accept a
    // drag at the given point, or null when none does.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Formats dragged;
        Point at;
        Window* expected;
    };
    // The child covers (10,10) to (29,29), so (15,15) is over both windows and (5,5) over the
    // parent only. A disabled or hidden child drops out of the search, and the parent is chosen
    // only if it takes the format itself; that is why the hidden child with "wav" leaves null.
    const Case cases[] = {
        {"the child over the parent", [] {}, {{false, "text"}}, {15, 15}, &child},
        {"beside the child", [] {}, {{false, "text"}}, {5, 5}, &parent},
        {"a format only the child takes", [] {}, {{true, "wav"}}, {15, 15}, &child},
        {"the same name of another kind", [] {}, {{true, "text"}}, {15, 15}, nullptr},
        {"outside", [] {}, {{false, "text"}}, {60, 60}, nullptr},
        {"a disabled child leaves the parent", [&] { child.SetEnabled(false); }, {{false, "text"}}, {15, 15}, &parent},
        {"a disabled subtree never", [&] { parent.SetEnabled(false); }, {{false, "text"}}, {15, 15}, nullptr},
        {"a hidden child", [&] { child.Hide(); }, {{true, "wav"}}, {15, 15}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share the fixture's two windows, so the effects of the previous arrange are
        // undone before the next one runs.
        child.SetEnabled(true);
        parent.SetEnabled(true);
        child.Show();
        c.arrange();
        EXPECT_EQ(Frame::FindDropTarget(&parent, c.dragged, c.at), c.expected);
    }
    EXPECT_EQ(Frame::FindDropTarget(nullptr, {{false, "text"}}, {1, 1}), nullptr);
}

TEST_F(FrameDropTargets, TheFrameCollectsEachFormatOnceAndForgetsWindowsThatLeave)
{
    frame.UpdateDropTypes(&parent);
    frame.UpdateDropTypes(&child);
    EXPECT_EQ(frame.GetDropTargets().GetDropFormats(), (std::set<Frame::DropFormat>{{false, "text"}, {true, "wav"}}));
    Window::SetFrame(&child, nullptr);
    // "text" survives because the parent still accepts it, whereas "wav" came from the child
    // alone. Formats must therefore be worked out from the windows still on the frame, not simply
    // removed along with the one that leaves.
    EXPECT_EQ(frame.GetDropTargets().GetDropFormats(), (std::set<Frame::DropFormat>{{false, "text"}}));
    Window::SetFrame(&child, &frame);
    EXPECT_EQ(frame.GetDropTargets().GetDropFormats().size(), 2u) << "joining again registers it again";
}

TEST(FrameAccessibility, OneRootPerFrameMadeOnDemandAndDisconnectedAtTheEnd)
{
    UI::Canvas canvas("UI/Layouts");
    // Held by a unique_ptr so that the frame can be ended in the middle of the test while the root
    // is still being looked at.
    auto frame = std::make_unique<Frame>(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    Window top(frame.get(), nullptr, "Top");
    Window child(frame.get(), &top, "Child");
    EXPECT_EQ(frame->GetExistingAccessibilityRoot(), nullptr) << "made on demand";
    auto* root = static_cast<UI::Native::AccessibilityServerRootWin32*>(frame->GetAccessibilityRoot());
    EXPECT_EQ(frame->GetAccessibilityRoot(), root);
    EXPECT_EQ(root->GetName(), "AccessibilityServer (Top-Level)");
    EXPECT_EQ(root->CountServers(), 0u) << "windows without a control below them are not mirrored";

    // This extra reference keeps the root alive beyond the frame. Without it, reading the root
    // after the reset would touch a deleted object.
    root->AddRef();
    // Top is a local variable and outlives the frame, so it is taken off before the frame goes.
    Window::SetFrame(&top, nullptr);
    frame.reset();
    EXPECT_EQ(root->GetFrame(), nullptr);
    EXPECT_EQ(root->GetReferenceCount(), 1) << "the frame's reference went";
    // Gives back the last reference; root must not be used after this.
    root->Release();
}

// Overlay windows on a frame with a recording overlay platform.
class FrameOverlays : public FramePainting {
protected:
    // The platform is set before the first paint, so that paint already uploads the overlay. The
    // tests start with one whole image sent and the layer visible.
    FrameOverlays()
    {
        frame.GetOverlays().SetOverlayPlatform(&platform);
        holder.SetBounds(0, 0, 40, 30);
        overlay.SetBounds(10, 10, 20, 10);
        inside.SetBounds(2, 1, 4, 3);
        frame.Paint(true);
    }
    // The platform goes before the frame: the frame must not reach it any more.
    ~FrameOverlays() override { frame.GetOverlays().SetOverlayPlatform(nullptr); }
    // Finds the calls recorded for the overlay's layer. The record and its log must exist, as
    // neither pointer is tested. Tests keep the returned reference and see later calls appear in
    // it.
    const RecordingOverlayPlatform::LayerLog& OverlayLog() const
    {
        return *platform.LogOf(frame.GetOverlays().FindOverlayRecord(&overlay)->overlay.get());
    }

    RecordingOverlayPlatform platform;
    Window holder{&frame, nullptr, "Holder"};
    UI::OverlayWindow overlay{&frame, &holder, "Overlay"};
    // A grandchild of holder: at (2,1) in the overlay, which is at (10,10) in holder, it would lie
    // at (12,11) in the frame.
    ColorWindow inside{&frame, &overlay, "Inside", kGreen};
};

TEST_F(FrameOverlays, AFirstChangeGoesWholeThenPatchesAtTheirPlace)
{
    const auto& log = OverlayLog();
    ASSERT_EQ(log.WholeImages().size(), 1u);
    EXPECT_EQ(log.WholeImages()[0]->width, 20);
    EXPECT_EQ(log.WholeImages()[0]->height, 10);
    const UI::Native::DIBSection& image = *log.WholeImages()[0];
    // Row 2, column 3 of the image is inside the child, which covers columns 2-5 and rows 1-3. The
    // same spot in the frame is (10+3, 10+2), checked below as (13,12), and must still show the
    // background.
    EXPECT_EQ(image.pixels[2 * image.stride + 3], kGreen) << "the child paints relative to the overlay";
    EXPECT_EQ(image.pixels[0], 0u) << "the rest is transparent";
    EXPECT_EQ(Pixel(13, 12), kBackground) << "the normal pass leaves the overlay out";
    ASSERT_FALSE(log.updates.empty());
    EXPECT_TRUE(log.updates.back().visible.value_or(false)) << "shown after its first upload";
    EXPECT_EQ(log.Positions().back(), (std::pair<float, float>{10.0f, 10.0f}));
    EXPECT_FALSE(platform.backgrounds.empty());

    inside.InvalidateWhole();
    EXPECT_FALSE(frame.IsBackgroundDirty()) << "the layer's change is not the background's";
    EXPECT_TRUE(frame.GetOverlays().FindOverlayRecord(&overlay)->dirty);
    // The number of background pieces is noted before the paint, so an unneeded repaint beneath
    // the layer would show as a higher count.
    const size_t parts = platform.backgroundParts.size();
    frame.Paint(true);
    EXPECT_EQ(platform.backgroundParts.size(), parts) << "no background repaint";
    ASSERT_EQ(log.partials.size(), 1u);
    ASSERT_EQ(log.partials[0].pieces.size(), 1u);
    const Lumavane::PartialPixelBuffer& piece = log.partials[0].pieces[0];
    // The patch is as large as the child and sits at the child's place in the overlay, not in the
    // frame. The number of whole images stays at one.
    EXPECT_EQ(piece.destination, Point(2, 1));
    EXPECT_EQ(piece.size.width, 4);
    EXPECT_EQ(piece.size.height, 3);
    EXPECT_FALSE(log.partials[0].viewOrigin);
    EXPECT_EQ(log.WholeImages().size(), 1u);
}

// A service that reads the background gets copies of what was painted; one that composes over the
// frame's own context gets the same places and sizes without pixels, so that nothing is copied
// for it.
TEST_F(FramePainting, TheBackgroundGoesAsCopiesOnlyToAServiceThatReadsThem)
{
    ColorWindow window(&frame, nullptr, "Window", kRed);
    window.SetBounds(6, 4, 10, 5);
    for (const bool takesPixels : {true, false}) {
        SCOPED_TRACE(takesPixels ? "a service that reads pixels" : "a service that composes in place");
        RecordingOverlayPlatform platform;
        platform.takesBackgroundPixels = takesPixels;
        // The platform is new in each round, so its first paint sends the whole background and the
        // second, with one dirty rectangle, a part.
        frame.GetOverlays().SetOverlayPlatform(&platform);
        frame.Paint(true);
        frame.InvalidateRect(nullptr, Rect(5, 14, 3, 8), true);
        frame.Paint(true);
        // The platform lives for one round of the loop and the frame for all of them, so it is
        // taken off here. What it recorded stays readable until the round ends.
        frame.GetOverlays().SetOverlayPlatform(nullptr);

        ASSERT_EQ(platform.backgrounds.size(), 1u);
        const Lumavane::PixelBuffer& whole = platform.backgrounds[0];
        EXPECT_EQ(whole.size.width, 40);
        EXPECT_EQ(whole.size.height, 30);
        ASSERT_FALSE(platform.backgroundParts.empty());
        const Lumavane::PartialPixelBuffer& part = platform.backgroundParts.back();
        // The dirty rectangle x 5-14, y 3-8 arrives as position (5,3) and size 10 x 6. This is
        // checked for both kinds of service, before the branch on pixels.
        EXPECT_EQ(part.destination, Point(5, 3));
        EXPECT_EQ(part.size.width, 10);
        EXPECT_EQ(part.size.height, 6);
        if (!takesPixels) {
            EXPECT_EQ(whole.pixels, nullptr);
            EXPECT_EQ(part.pixels, nullptr);
            continue;
        }
        ASSERT_NE(whole.pixels, nullptr);
        ASSERT_NE(part.pixels, nullptr);
        EXPECT_NE(whole.pixels, dc.GetDIBSection()->pixels) << "a copy, not the frame's own pixels";
        EXPECT_EQ(whole.pixels[7 * whole.stride + 8], kRed);
        EXPECT_EQ(part.pixels[0], kBackground) << "(5, 3)";
        // Parts are indexed from their own corner: row 1, column 1 is (5+1, 3+1) in the frame, the
        // first pixel of the window at (6,4).
        EXPECT_EQ(part.pixels[1 * part.stride + 1], kRed) << "(6, 4)";
    }
}

TEST_F(FrameOverlays, AWindowWhoseOverlayHasNoLayerChangesNothing)
{
    // A window whose holder has no overlay record. Its invalidation finds no layer to mark, and it
    // must not fall back to marking the background.
    TestSupport::HostedWindow stray(&frame, &holder);
    frame.Paint(true);
    stray.InvalidateWhole();
    EXPECT_FALSE(frame.IsBackgroundDirty());
    EXPECT_EQ(frame.GetOverlays().FindOverlayRecord(&holder), nullptr);
}

TEST_F(FrameOverlays, HidingTheChainHidesTheLayerAndShowingUploadsBeforeShowing)
{
    const auto& log = OverlayLog();
    holder.Hide();
    // The first true comes from the paint in the fixture. Hiding the parent is enough to hide the
    // layer, although the overlay's own state did not change.
    EXPECT_EQ(log.Visibility(), (std::vector<bool>{true, false}));
    holder.Show();
    // Showing the layer at once would present its old image, so the change waits for the paint
    // that uploads a new one.
    EXPECT_EQ(log.Visibility().size(), 2u) << "shown only after the next upload";
    frame.Paint(true);
    EXPECT_EQ(log.Visibility(), (std::vector<bool>{true, false, true}));
}

TEST_F(FrameOverlays, TheOverlayFollowsItsWindowAndItsZOrder)
{
    const auto& log = OverlayLog();
    holder.SetPosition(5, 3);
    // The overlay keeps its place in holder, but its layer is positioned in the frame: 5+10 and
    // 3+10 give 15, 13.
    EXPECT_EQ(log.Positions().back(), (std::pair<float, float>{15.0f, 13.0f}));
    overlay.SetOverlayZOrder(90.0f);
    ASSERT_TRUE(log.updates.back().zOrder);
    EXPECT_EQ(*log.updates.back().zOrder, 90.0f);
}

TEST(OverlayWindowChain, VisibilityChangesOfTheChainAreEmittedOnce)
{
    UI::Canvas canvas("UI/Layouts");
    Frame frame(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    Window parent(&frame, nullptr, "Parent");
    Window other(&frame, nullptr, "Other");
    UI::OverlayWindow overlay(&frame, &parent, "Overlay");
    // One entry per signal. What counts is whether the overlay and all its parents are visible; a
    // change that leaves this result as it was adds nothing.
    std::vector<bool> seen;
    Trackable tracker;
    overlay.GetVisibleChainChangedSignal().Connect(tracker, [&](bool visible) { seen.push_back(visible); });

    parent.Hide();
    EXPECT_EQ(seen, std::vector<bool>{false});
    // The parent is already hidden, so neither this nor the Show after it changes the combined
    // result.
    overlay.Hide();
    overlay.Show();
    EXPECT_EQ(seen, std::vector<bool>{false}) << "nothing while the parent is hidden";
    parent.Show();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    other.Hide();
    // The overlay itself stays shown, but its new parent is hidden, so moving it counts as a
    // change to hidden.
    Window::SetParent(&overlay, &other);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false})) << "a new parent's chain counts";
    parent.Hide();
    other.Show();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true})) << "the old parent no longer does";
}

TEST(OverlayWindowChain, MovingToAnotherFrameRegistersThere)
{
    // Counts how often the window is told of a new frame; moving it once must tell it once.
    class Counting : public UI::OverlayWindow {
    public:
        using UI::OverlayWindow::OverlayWindow;
        void OnFrameChanged() override { ++changes; }
        int changes = 0;
    };
    UI::Canvas canvas("UI/Layouts");
    RecordingOverlayPlatform platform;
    Frame first(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    Frame second(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    second.GetOverlays().SetOverlayPlatform(&platform);
    Counting overlay(&first, nullptr, "Overlay");
    // Set while the window is on the first frame, which has no platform. The value has to be kept
    // in the window or it could not reach the layer made on the second frame.
    overlay.SetOverlayZOrder(90.0f);
    ASSERT_NE(first.GetOverlays().FindOverlayRecord(&overlay), nullptr);

    Window::SetParent(&overlay, nullptr, &second);
    EXPECT_EQ(first.GetOverlays().FindOverlayRecord(&overlay), nullptr);
    const Frame::OverlayRecord* record = second.GetOverlays().FindOverlayRecord(&overlay);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(overlay.changes, 1);
    const auto* log = platform.LogOf(record->overlay.get());
    ASSERT_TRUE(log->updates.back().zOrder) << "the kept z order goes to the new frame";
    EXPECT_EQ(*log->updates.back().zOrder, 90.0f);

    Window holder(&second, nullptr, "Holder");
    // The overlay is a local variable and holder is destroyed before it. Were it owned by its
    // parent, holder would delete an object that is not on the heap.
    overlay.SetOwnedByParent(false);
    Window::SetParent(&overlay, &holder);
    EXPECT_NE(second.GetOverlays().FindOverlayRecord(&overlay), nullptr) << "a move inside the frame keeps a layer";
}

// An animation window that renders what the test sets and remembers how it was asked.
class Animated : public UI::SmoothAnimationWindow {
public:
    using UI::SmoothAnimationWindow::SmoothAnimationWindow;
    // Notes whether a full image was asked for, paints a single red pixel at the origin (the
    // inclusive Rect 0,0,0,0 is 1 x 1) and returns the prepared answer whatever was asked.
    void RenderAnimation(UI::AnimationRenderResult& result, UI::OffscreenMemoryDrawContext& dc, float,
                         bool full) override
    {
        fulls.push_back(full);
        dc.FillRect(Rect(0, 0, 0, 0), UI::DrawContext::kFill, kRed, 255);
        result = answer;
    }
    std::vector<bool> fulls;
    // Set by the test before it renders. Left at its default it has neither patches nor a
    // position, which means there is nothing to send.
    UI::AnimationRenderResult answer;
};

TEST_F(FramePainting, AnAnimationWindowRegistersOnceAndOnlyWithAFrame)
{
    RecordingOverlayPlatform platform;
    frame.GetOverlays().SetOverlayPlatform(&platform);
    {
        Animated meter(&frame, nullptr, "Meter");
        meter.SetBounds(0, 0, 8, 5);
        EXPECT_TRUE(meter.RegisterAnimation());
        ASSERT_NE(frame.GetOverlays().FindOverlayRecord(&meter), nullptr);
        EXPECT_EQ(frame.GetOverlays().FindOverlayRecord(&meter)->animationWindow, &meter);
        EXPECT_FALSE(meter.RegisterAnimation()) << "attached already";

        // Without a host the display scale is 1: the window's own size.
        const UI::AnimationRenderResult whole = meter.GetFullUpdateRegion();
        ASSERT_EQ(whole.patches.size(), 1u);
        // The patch starts at 0, 0, has the window's 8 x 5 and goes to 0, 0. With a display scale
        // other than 1 the size would differ from the window's.
        EXPECT_EQ(whole.patches[0], (UI::AnimationRenderResult::Patch{0, 0, 8, 5, 0, 0}));
        EXPECT_FALSE(whole.position.has_value());

        Animated loose(nullptr, nullptr, "Loose");
        // Without a frame there is nowhere to keep a record, so registering fails with false.
        EXPECT_FALSE(loose.RegisterAnimation());
    }
    frame.GetOverlays().SetOverlayPlatform(nullptr);
}

class AnimationRendering : public FramePainting {
protected:
    AnimationRendering()
    {
        frame.GetOverlays().SetOverlayPlatform(&platform);
        window.SetBounds(0, 0, 8, 4);
        frame.AddSmoothAnimationWindow(&window);
        // Each reading of the clock moves it on by step, so a render measured by two readings in a
        // row seems to take exactly that long. This makes the pacing independent of the machine.
        renderer().SetClock([this] { return now += step; });
    }
    ~AnimationRendering() override { frame.GetOverlays().SetOverlayPlatform(nullptr); }
    Frame::SmoothAnimationRenderer& renderer() { return frame.GetOverlays().GetRenderer(); }
    // The id under which the renderer returns this window's content. It needs a record with an
    // animation, so the platform must have been set first.
    int32_t Id() const { return frame.GetOverlays().FindOverlayRecord(&window)->animation->GetId(); }
    // One call stands for one display frame at 60 Hz. The returned map has an entry only for a
    // layer with something new to show.
    Lumavane::AnimationFrames Render()
    {
        Lumavane::AnimationFrames frames;
        renderer().RenderAnimationFrames(frames, 1.0f / 60.0f);
        return frames;
    }

    RecordingOverlayPlatform platform;
    Animated window{&frame, nullptr, "Meter"};
    uint64_t now = 0;
    // In nanoseconds: 20,000,000 is the 0.02 s that the average render time shows.
    uint64_t step = 20'000'000;
};

TEST_F(AnimationRendering, TheFirstCallRendersFullyAndPacesTheWindows)
{
    EXPECT_EQ(platform.GetRenderer(), &renderer());
    ASSERT_NE(frame.GetOverlays().FindOverlayRecord(&window)->animation, nullptr);
    EXPECT_EQ(platform.Layer(Id())->Visibility(), std::vector<bool>{true});
    Render();
    EXPECT_EQ(window.fulls, std::vector<bool>{true});
    EXPECT_EQ(renderer().GetCountdown(), 300u);
    EXPECT_FLOAT_EQ(renderer().GetAverageRenderTime(), 0.02f);
    EXPECT_EQ(renderer().GetPattern().size(), 4u) << "0.02 s at 60 Hz: k = 4";
    for (int i = 0; i < 8; ++i)
        Render();
    // Nine calls in all, the first one and eight more. The window is asked in each of them, but
    // for a full image only in calls 1, 5 and 9, as a pattern of four prescribes.
    EXPECT_EQ(window.fulls, (std::vector<bool>{true, false, false, false, true, false, false, false, true}));
}

TEST_F(AnimationRendering, ACostBeyondSixFramesStillRendersOneInSix)
{
    // One second per render is 60 display frames at 60 Hz. The pattern stops growing at six
    // entries, so the window still gets its turn.
    step = 1'000'000'000;
    Render();
    EXPECT_EQ(renderer().GetPattern(), (std::vector<bool>{true, false, false, false, false, false}));
}

TEST_F(AnimationRendering, AHiddenAnimationSendsOneClearedImageThenNothing)
{
    // A patch of the window's full size with position (0,0) makes the first render send something,
    // so there is an image to clear later.
    window.answer.patches.push_back({0, 0, 8, 4, 0, 0});
    window.answer.position = Point(0, 0);
    ASSERT_EQ(Render().count(Id()), 1u);
    window.Hide();
    EXPECT_EQ(platform.Layer(Id())->Visibility().back(), false);
    // The first render after hiding sends a transparent image in place of the last picture. The
    // one after it has nothing to add, so its map is empty.
    Lumavane::AnimationFrames cleared = Render();
    ASSERT_EQ(cleared.count(Id()), 1u);
    const auto& image = std::get<Lumavane::PixelBuffer>(*cleared[Id()].content);
    EXPECT_EQ(image.pixels[0], 0u);
    EXPECT_TRUE(Render().empty());
    EXPECT_EQ(window.fulls.size(), 1u) << "a hidden window is not asked";
}

TEST_F(AnimationRendering, OnlyAWholePatchAtTheOriginIsAWholeImage)
{
    using Patch = UI::AnimationRenderResult::Patch;
    // A row gives the window's answer and the content expected from it. The count is compared for
    // partial updates only.
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        std::optional<Point> position;
        int kind;  // -1 nothing, else the content's index
        size_t count;
    };
    // A whole image needs both a patch of the full 8 x 4 and the position (0,0); lacking either,
    // the same patch goes out as a partial update. A position alone is still worth sending,
    // without pieces. A patch starting at (20,20) lies beyond the window's 8 x 4 and is dropped,
    // which leaves nothing.
    const Case cases[] = {
        {"whole at the origin", {{0, 0, 8, 4, 0, 0}}, Point(0, 0), 0, 0},
        {"whole without a position", {{0, 0, 8, 4, 0, 0}}, std::nullopt, 2, 1},
        {"whole, moved", {{0, 0, 8, 4, 0, 0}}, Point(3, 0), 2, 1},
        {"two parts", {{0, 0, 2, 2, 0, 0}, {4, 2, 2, 2, 4, 2}}, std::nullopt, 2, 2},
        {"a position only", {}, Point(5, 5), 2, 0},
        {"nothing", {}, std::nullopt, -1, 0},
        {"a part outside the context", {{20, 20, 2, 2, 0, 0}}, std::nullopt, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is shared by all rows, so patches and position of the previous row are
        // cleared first.
        window.answer = UI::AnimationRenderResult();
        for (const Patch& patch : c.patches)
            window.answer.patches.push_back(patch);
        window.answer.position = c.position;
        Lumavane::AnimationFrames map = Render();
        if (c.kind < 0) {
            EXPECT_TRUE(map.empty());
            continue;
        }
        ASSERT_EQ(map.count(Id()), 1u);
        const Lumavane::AnimationFrameContent& content = *map[Id()].content;
        EXPECT_EQ(static_cast<int>(content.index()), c.kind);
        EXPECT_FALSE(map[Id()].position) << "the layer's place is the frame's to set";
        if (const auto* update = std::get_if<Lumavane::PartialUpdate>(&content)) {
            EXPECT_EQ(update->pieces.size(), c.count);
            const std::optional<std::pair<int32_t, int32_t>> origin =
                c.position ? std::optional(std::make_pair(c.position->x, c.position->y)) : std::nullopt;
            // Comparing the optionals covers both cases: an answer without a position must leave
            // the view origin unset, not at (0,0).
            EXPECT_EQ(update->viewOrigin, origin);
            if (!update->pieces.empty()) {
                // The first patch in each of these rows starts at (0,0), where the window painted
                // its one red pixel.
                EXPECT_EQ(update->pieces[0].pixels[0], kRed);
            }
        }
    }
}

TEST_F(AnimationRendering, CustomDrawnAnimationsSendAResetThenTheirCallback)
{
    class Drawn : public UI::SmoothAnimationWindow {
    public:
        using UI::SmoothAnimationWindow::SmoothAnimationWindow;
        void GetDrawCallback(DrawCallback& callback, float) override
        {
            // The callback refers to the window itself, so it may be called only as long as the
            // window lives. It records its arguments and draws nothing.
            callback = [this](UI::Size size, float scale) { drawn.push_back({size.width, size.height, scale}); };
        }
        std::vector<std::tuple<int32_t, int32_t, float>> drawn;
    };
    Drawn drawn(&frame, nullptr, "Drawn");
    drawn.SetBounds(0, 0, 6, 5);
    frame.GetOverlays().AddCustomDrawnAnimation(&drawn);
    const int32_t id = frame.GetOverlays().GetCustomDrawnAnimations().at(&drawn).animation->GetId();
    Lumavane::AnimationFrames first = Render();
    const auto& reset = std::get<Layer::CustomOpenGLFrame>(*first[id].content);
    // The first frame for the layer carries the size but no callback, which marks it as the reset.
    // The callback comes with the second frame.
    EXPECT_FALSE(reset.draw);
    EXPECT_EQ(reset.size, (std::pair<float, float>{6.0f, 5.0f}));
    Lumavane::AnimationFrames second = Render();
    // Called by hand in place of the service. The single entry expected below also shows that
    // rendering the frames did not call it.
    std::get<Layer::CustomOpenGLFrame>(*second[id].content).draw();
    EXPECT_EQ(drawn.drawn, (std::vector<std::tuple<int32_t, int32_t, float>>{{6, 5, 1.0f}}));
}

}  // namespace
