/*
 * Checks the software layer service at two levels. In the SoftwareService tests a service composes
 * overlays and animations into a memory section made for it, and the pixels and the frame's dirty
 * list are read back directly; time comes from a variable and animation content from a scripted
 * renderer. The SoftwareHostWindow tests let the host window make the service, drive it with a
 * manual clock and the message pump, and read the presented image. Coded pixels carry their own
 * coordinates, so one read tells which content pixel landed where. Composition goes through a
 * background update, invalidation through a tick.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/SmoothAnimationWindow.h"
#include "ui/graphics/LumavaneInterface.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/LumavaneFallbackImpl.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace {

using Lumavane::LumavaneInterface;
using UI::Point;
using UI::Rect;
using UI::Size;
using UI::Native::HostWindowWindows;
using UI::Native::LumavaneFallbackImpl;

constexpr uint32_t kBackground = 0xFF203040u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Opaque pixels that name their own place: (x, y) reads 0xFF000000 | x << 8 | y; `tag` sets bit 23
// so that a piece's pixels differ from a content's.
uint32_t Code(int32_t x, int32_t y, bool tag = false)
{
    // Code(30, 49) is 0xFF001E31. y has to stay below 256, or it would run into x's byte; the
    // largest section made here is 120 x 60.
    return 0xFF000000u | (tag ? 0x800000u : 0u) | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
}

std::unique_ptr<UI::Native::DIBSection> Section(Size size, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    auto section = std::make_unique<UI::Native::DIBSection>();
    section->Create(size, 1.0f);
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
            section->pixels[y * section->stride + x] = pixel(x, y);
    return section;
}

Lumavane::PixelBuffer Coded(Size size, bool tag = false)
{
    return Lumavane::MakePixelBuffer(Section(size, [tag](int32_t x, int32_t y) { return Code(x, y, tag); }));
}

// A piece of tagged coded pixels for the destination.
Lumavane::PartialPixelBuffer Piece(Size size, Point destination)
{
    // The code counts from the piece's own corner, not from the destination, so reading Code(0, 0,
    // true) shows where that corner landed.
    return Lumavane::MakePartialPixelBuffer(Section(size, [](int32_t x, int32_t y) { return Code(x, y, true); }),
                                            destination);
}

Lumavane::PixelBuffer Solid(Size size, uint32_t color)
{
    return Lumavane::MakePixelBuffer(Section(size, [color](int32_t, int32_t) { return color; }));
}

// The frame's renderer, as the test scripts it.
class ScriptedRenderer final : public LumavaneInterface::AnimationRenderer {
public:
    // Records the elapsed time, then runs the script in next if there is one. The script is taken
    // out before it runs, so it serves a single tick; a later tick without a new script leaves the
    // frames untouched.
    void RenderAnimationFrames(Lumavane::AnimationFrames& frames, float elapsed) override
    {
        elapsedTimes.push_back(elapsed);
        if (next)
            std::exchange(next, nullptr)(frames);
    }
    std::function<void(Lumavane::AnimationFrames&)> next;
    std::vector<float> elapsedTimes;
};

// A 100 x 80 host window in the animation mode, with time in the test's hands.
class WithHostWindow : public ::testing::Test {
protected:
    // Members are built in declaration order, so the manual clock is installed and the settings
    // and canvas exist before the window opens with them.
    explicit WithHostWindow(int32_t animationMode)
        : host_(TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 99, 0, 79), animationMode, kBackground))
    {
    }
    ~WithHostWindow() override
    {
        // The window goes while the clock, settings and canvas it was opened with still live, and
        // the pump handles any messages its closing leaves.
        host_.reset();
        Win::PumpMessages();
    }
    UI::Frame& frame() { return *host_->GetFrame(); }

    TestSupport::ManualTickCount clock_{1000};
    Win::ScopedTickClock installed_{clock_};
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/SoftwareService", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<HostWindowWindows> host_;
};

// A host window whose frame takes the service's invalidations, and a service over a 100 x 50 draw
// context of its own, so that the composed pixels are read before any present.
class SoftwareService : public WithHostWindow {
protected:
    // Mode 1 gives the host no service of its own, as the modes test at the end shows, so the one
    // made here does not compete with another.
    SoftwareService() : WithHostWindow(1)
    {
        context_.Resize(Size(100, 50), 1.0f);
        service_ = std::make_unique<LumavaneFallbackImpl>(30.0f, context_, *host_);
        service_->SetClock([this] { return seconds_; });
        ClearSection();
    }
    ~SoftwareService() override { service_.reset(); }

    void ClearSection()
    {
        const auto section = context_.GetDIBSection();
        for (int32_t i = 0; i < section->stride * section->height; ++i)
            section->pixels[i] = kBackground;
    }
    uint32_t At(int32_t x, int32_t y) const
    {
        const auto section = context_.GetDIBSection();
        return section->pixels[y * section->stride + x];
    }
    // A repaint of the whole window: the background again, the layers over it.
    void Recompose()
    {
        // Clearing comes first because the layers blend over what the section holds; without it a
        // translucent layer would be blended again by each call. The one transparent pixel is just
        // a carrier: the call itself makes the service draw.
        ClearSection();
        service_->UpdateBackground(Solid(Size(1, 1), 0));
    }
    // The frame's dirty list, emptied.
    std::vector<Rect> TakeDirty()
    {
        std::vector<Rect> dirty = frame().GetDirtyRects();
        // Painting is what empties the list, so the copy has to be taken before it.
        frame().Paint(true);
        return dirty;
    }

    UI::MemoryDrawContext context_{"Test Memory DrawContext"};
    double seconds_ = 100.0;
    std::unique_ptr<LumavaneFallbackImpl> service_;
};

TEST_F(SoftwareService, RunsAtThirtyFramesAndKeepsItsRatesAndFlags)
{
    EXPECT_EQ(service_->GetTimerInterval(), 33u);
    EXPECT_FALSE(service_->IsHardwareAccelerated());
    // Both setters are accepted without effect: the rate stays at the constructor's 30 and the
    // three flags read back false.
    service_->SetNominalFrameRate(60.0f);
    service_->SetDebugFlags(Lumavane::DebugFlags{true, true, true});
    EXPECT_EQ(service_->GetNominalFrameRate(), 30.0f);
    EXPECT_EQ(service_->GetFrameRate(), 30.0f);
    const Lumavane::DebugFlags flags = service_->GetDebugFlags();
    EXPECT_FALSE(flags.showFrameRate || flags.explodeLayers || flags.hotdraw);
    EXPECT_EQ(LumavaneFallbackImpl(60.0f, context_, *host_).GetTimerInterval(), 17u) << "16.67 rounds up";
}

TEST_F(SoftwareService, WithoutLayersABackgroundUpdateDrawsNothing)
{
    // Both buffers are opaque and differ from the background, so a service that copied them would
    // show 0xFF000000 at (0, 0) and Code(1, 1, true) at (2, 2).
    service_->UpdateBackground(Coded(Size(100, 50)));
    service_->UpdatePartialBackground(Piece(Size(4, 4), Point(1, 1)));
    EXPECT_EQ(At(0, 0), kBackground);
    EXPECT_EQ(At(2, 2), kBackground);
}

TEST_F(SoftwareService, LayersAreDrawnByZOrderAnimationsBelowOverlaysAtEqualOrder)
{
    const auto firstOverlay = service_->CreateOverlay();
    const auto animation = service_->CreateAnimation();
    const auto secondOverlay = service_->CreateOverlay();
    using Order = std::vector<std::pair<bool, int32_t>>;
    EXPECT_EQ(animation->GetId(), 0);
    // Pairs read (is an animation, id), bottom layer first. The three layers still share the
    // default z order, so the animation comes below the overlays, and the overlays follow their
    // ids.
    EXPECT_EQ(service_->GetDrawingOrder(), (Order{{true, 0}, {false, 0}, {false, 1}}));

    animation->SetContent(Solid(Size(10, 10), kGreen));
    firstOverlay->SetContent(Solid(Size(10, 10), kBlue));
    Recompose();
    EXPECT_EQ(At(5, 5), kBlue) << "the overlay covers the animation";

    animation->SetZOrder(1.0f);
    EXPECT_EQ(service_->GetDrawingOrder(), (Order{{false, 0}, {false, 1}, {true, 0}})) << "sorted at once";
    Recompose();
    EXPECT_EQ(At(5, 5), kGreen);

    secondOverlay->SetZOrder(-1.0f);
    EXPECT_EQ(service_->GetDrawingOrder(), (Order{{false, 1}, {false, 0}, {true, 0}}));
    const auto second = service_->CreateAnimation();
    EXPECT_EQ(second->GetId(), 1) << "animations count their own ids";
    // The z orders are now -1, 0, 0 and 1: the new animation goes below the overlay at 0, and the
    // older animation stays on top.
    EXPECT_EQ(service_->GetDrawingOrder(), (Order{{false, 1}, {true, 1}, {false, 0}, {true, 0}}));
}

// A section pixel shows the content pixel at (section - position + origin), wrapped by the
// content's size. The layer's position does not wrap, so the background shows beside it.
TEST_F(SoftwareService, ALayerReadsItsContentAroundTheViewOriginAndIsClippedAtEveryEdge)
{
    struct Probe {
        Point at;
        std::optional<Point> content;  // none: the background shows
    };
    struct Case {
        const char* what;
        std::pair<float, float> position;
        std::pair<int32_t, int32_t> viewOrigin;
        std::vector<Probe> probes;
    };
    // With the origin (130, -20) reduced to (30, 30), section (0, 20) asks for row 50, which wraps
    // to 0, hence (30, 0). Drawing rounds the position: (-5.4, 3.6) draws from (-5, 4), so (94,
    // 49) reads (99, 45) and column 95 lies past the layer's end.
    const Case cases[] = {
        {"origin (30, 0)",
         {0.0f, 0.0f},
         {30, 0},
         {{{0, 0}, Point(30, 0)}, {{69, 7}, Point(99, 7)}, {{70, 7}, Point(0, 7)}, {{99, 49}, Point(29, 49)}}},
        {"origin (130, -20) reads as (30, 30)",
         {0.0f, 0.0f},
         {130, -20},
         {{{0, 0}, Point(30, 30)}, {{0, 19}, Point(30, 49)}, {{0, 20}, Point(30, 0)}, {{70, 20}, Point(0, 0)}}},
        {"at (-5.4, 3.6)",
         {-5.4f, 3.6f},
         {0, 0},
         {{{0, 4}, Point(5, 0)}, {{0, 3}, std::nullopt}, {{94, 49}, Point(99, 45)}, {{95, 10}, std::nullopt}}},
        {"at (-5, 0), origin (30, 0)", {-5.0f, 0.0f}, {30, 0}, {{{0, 0}, Point(35, 0)}, {{64, 0}, Point(99, 0)}}},
        {"at (90.5, 45.5), cut at the right and bottom",
         {90.5f, 45.5f},
         {0, 0},
         {{{91, 46}, Point(0, 0)}, {{99, 49}, Point(8, 3)}, {{90, 46}, std::nullopt}}},
        {"beyond the section", {150.0f, 0.0f}, {0, 0}, {{{99, 0}, std::nullopt}}},
    };
    const auto overlay = service_->CreateOverlay();
    overlay->SetContent(Coded(Size(100, 50)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lumavane::OverlayProperties properties;
        properties.position = c.position;
        properties.viewOrigin = c.viewOrigin;
        overlay->Update(std::move(properties));
        Recompose();
        for (const Probe& probe : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << probe.at.x << ", " << probe.at.y);
            EXPECT_EQ(At(probe.at.x, probe.at.y),
                      probe.content ? Code(probe.content->x, probe.content->y) : kBackground);
        }
    }
}

// A destination is reduced modulo the content's size; a piece that runs over the right or bottom
// edge goes on at the opposite side.
TEST_F(SoftwareService, PiecesWrapIntoTheContentReducedAndClippedToIt)
{
    struct Probe {
        Point content;
        std::optional<Point> piece;  // none: the content's own pixel stays
    };
    struct Case {
        const char* what;
        Size size;
        Point destination;
        std::vector<Probe> probes;
    };
    // The 20 x 10 piece at (90, 45) puts its columns 0 to 9 at 90 to 99 and 10 to 19 at 0 to 9, so
    // content (9, 4) gets piece pixel (9 + 100 - 90, 4 + 50 - 45) = (19, 9). The 120 x 60 piece is
    // cut to 100 x 50 instead of wrapping, or its column 100 would overwrite column 0.
    const Case cases[] = {
        {"10 x 50 at (95, 0)",
         {10, 50},
         {95, 0},
         {{{95, 0}, Point(0, 0)},
          {{99, 9}, Point(4, 9)},
          {{0, 9}, Point(5, 9)},
          {{4, 49}, Point(9, 49)},
          {{5, 0}, std::nullopt},
          {{94, 0}, std::nullopt}}},
        {"at (-5, 0) as at (95, 0)", {10, 50}, {-5, 0}, {{{95, 0}, Point(0, 0)}, {{0, 0}, Point(5, 0)}}},
        {"at (195, 100) as at (95, 0)", {10, 50}, {195, 100}, {{{95, 0}, Point(0, 0)}, {{4, 3}, Point(9, 3)}}},
        {"20 x 10 at (90, 45) wraps both ways",
         {20, 10},
         {90, 45},
         {{{90, 45}, Point(0, 0)},
          {{99, 49}, Point(9, 4)},
          {{0, 45}, Point(10, 0)},
          {{90, 0}, Point(0, 5)},
          {{9, 4}, Point(19, 9)},
          {{10, 4}, std::nullopt},
          {{89, 45}, std::nullopt}}},
        {"120 x 60 clipped to the content", {120, 60}, {0, 0}, {{{0, 0}, Point(0, 0)}, {{99, 49}, Point(99, 49)}}},
    };
    const auto overlay = service_->CreateOverlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh content for each case, since a piece stays written into the content. Position and
        // origin are untouched, so content coordinates serve as section coordinates in At().
        overlay->SetContent(Coded(Size(100, 50)));
        Lumavane::PartialUpdate update;
        update.pieces.push_back(Piece(c.size, c.destination));
        overlay->PartialUpdate(std::move(update));
        Recompose();
        for (const Probe& probe : c.probes) {
            SCOPED_TRACE(testing::Message() << "content " << probe.content.x << ", " << probe.content.y);
            EXPECT_EQ(At(probe.content.x, probe.content.y), probe.piece ? Code(probe.piece->x, probe.piece->y, true)
                                                                        : Code(probe.content.x, probe.content.y));
        }
    }
}

TEST_F(SoftwareService, PiecesAndOriginsNeedAPixelContent)
{
    const auto overlay = service_->CreateOverlay();
    // An update sent before there is pixel content is dropped as a whole. Had its origin been
    // kept, (0, 0) would read Code(7, 0) later; had its piece been kept, a tagged code.
    Lumavane::PartialUpdate dropped;
    dropped.pieces.push_back(Piece(Size(5, 5), Point(0, 0)));
    dropped.viewOrigin = std::make_pair(7, 0);
    overlay->PartialUpdate(std::move(dropped));
    overlay->SetContent(Coded(Size(100, 50)));
    Recompose();
    EXPECT_EQ(At(0, 0), Code(0, 0)) << "no origin was kept from before the content";

    Lumavane::PartialUpdate scroll;
    scroll.viewOrigin = std::make_pair(7, 2);
    overlay->PartialUpdate(std::move(scroll));
    Recompose();
    EXPECT_EQ(At(0, 0), Code(7, 2));
    // Tagged this time, so that the read proves the new pixels as well as the kept origin.
    overlay->SetContent(Coded(Size(100, 50), true));
    Recompose();
    EXPECT_EQ(At(0, 0), Code(7, 2, true)) << "new content keeps the origin";
}

TEST_F(SoftwareService, ARepaintedRectangleBlendsTheLayersOnlyThere)
{
    const auto overlay = service_->CreateOverlay();
    // Half transparent on purpose: an opaque layer would look the same after one blend or two.
    overlay->SetContent(Solid(Size(20, 20), 0x80000080u));
    Recompose();
    const uint32_t once = At(5, 5);
    // The rectangle covers 10 to 13 both ways. (5, 5) is under the overlay but outside it, so a
    // redraw of the whole layer would change that pixel.
    service_->UpdatePartialBackground(Piece(Size(4, 4), Point(10, 10)));
    EXPECT_EQ(At(5, 5), once) << "outside the rectangle nothing is blended twice";
}

TEST_F(SoftwareService, AMovingAnimationInvalidatesItsOldAndNewPlaceInOneTick)
{
    ScriptedRenderer renderer;
    // A tick hands the renderer a collection of frames indexed by animation id, applies the
    // entries to the animations and invalidates the changed places in the frame.
    service_->SetAnimationRenderer(&renderer);
    const auto animation = service_->CreateAnimation();
    const int32_t id = animation->GetId();
    TakeDirty();
    renderer.next = [id](Lumavane::AnimationFrames& frames) {
        frames[id].content = Coded(Size(10, 10));
        frames[id + 1].content = Coded(Size(10, 10));
    };
    // A quarter second has an exact binary form, which lets the elapsed time be compared for
    // equality.
    seconds_ += 0.25;
    service_->Tick();
    EXPECT_EQ(renderer.elapsedTimes, std::vector<float>{0.25f});
    EXPECT_EQ(TakeDirty(), (std::vector<Rect>{Rect(0, 9, 0, 9)})) << "an id without an animation is ignored";

    renderer.next = [id](Lumavane::AnimationFrames& frames) { frames[id].position = std::make_pair(50.5f, 20.0f); };
    service_->Tick();
    // The new place comes first, then the old one; the layer has to be drawn at one and erased at
    // the other.
    EXPECT_EQ(TakeDirty(), (std::vector<Rect>{Rect(50, 59, 20, 29), Rect(0, 9, 0, 9)}));

    renderer.next = [id](Lumavane::AnimationFrames& frames) { frames[id].position = std::make_pair(-5.4f, 3.6f); };
    service_->Tick();
    const std::vector<Rect> dirty = TakeDirty();
    ASSERT_EQ(dirty.size(), 2u);
    EXPECT_EQ(dirty[0], Rect(0, 4, 3, 12)) << "from (-5, 3), clipped by the frame";
    Recompose();
    EXPECT_EQ(At(0, 4), Code(5, 0));
}

TEST_F(SoftwareService, AnAnimationFrameSetsContentPiecesAndOrigin)
{
    ScriptedRenderer renderer;
    service_->SetAnimationRenderer(&renderer);
    const auto animation = service_->CreateAnimation();
    const int32_t id = animation->GetId();
    animation->SetContent(Coded(Size(100, 50)));
    // The frame's own origin has to replace this one: had it stayed, (0, 0) would read Code(3, 0).
    Lumavane::OverlayProperties scrolled;
    scrolled.viewOrigin = std::make_pair(3, 0);
    animation->Update(std::move(scrolled));

    renderer.next = [id](Lumavane::AnimationFrames& frames) {
        Lumavane::PartialUpdate update;
        // The content is 100 wide, so the piece's two columns land at 99 and 0. Seen from origin
        // 1, section column 98 shows content 99 and section column 99 shows content 0.
        update.pieces.push_back(Piece(Size(2, 50), Point(99, 0)));
        update.viewOrigin = std::make_pair(1, 0);
        frames[id].content = std::move(update);
    };
    service_->Tick();
    Recompose();
    EXPECT_EQ(At(99, 0), Code(1, 0, true)) << "the piece's second column went to column 0";
    EXPECT_EQ(At(98, 0), Code(0, 0, true));
    EXPECT_EQ(At(0, 0), Code(1, 0)) << "seen from the frame's origin";

    renderer.next = [id](Lumavane::AnimationFrames& frames) { frames[id].content = Solid(Size(100, 50), kBlue); };
    service_->Tick();
    // The script was used up by the tick before, so this one brings no entry for the animation.
    service_->Tick();
    Recompose();
    EXPECT_EQ(At(0, 0), kBlue) << "a whole frame, and a tick without an entry keeps it";
}

TEST_F(SoftwareService, TicksDoNothingWithoutARendererWhileAnimationsExist)
{
    const auto overlay = service_->CreateOverlay();
    overlay->SetContent(Coded(Size(10, 10)));
    // An animation without a renderer holds the whole tick back, the overlay's pending change
    // included. The change is not lost: it shows with the first tick that has a renderer.
    const auto animation = service_->CreateAnimation();
    TakeDirty();
    service_->Tick();
    EXPECT_TRUE(frame().GetDirtyRects().empty());
    ScriptedRenderer renderer;
    service_->SetAnimationRenderer(&renderer);
    service_->Tick();
    EXPECT_EQ(renderer.elapsedTimes.size(), 1u);
    EXPECT_EQ(TakeDirty(), (std::vector<Rect>{Rect(0, 9, 0, 9)})) << "the overlay's change shows";
    service_->SetAnimationRenderer(nullptr);
}

TEST_F(SoftwareService, AnOverlayThatMovesOrHidesGivesItsPlaceBack)
{
    const auto overlay = service_->CreateOverlay();
    overlay->SetContent(Coded(Size(10, 10)));
    // With no animation in the service a tick works without a renderer. This one settles the
    // overlay's first place, the baseline for the move.
    service_->Tick();
    TakeDirty();
    overlay->SetPosition(30.0f, 0.0f);
    service_->Tick();
    EXPECT_EQ(TakeDirty(), (std::vector<Rect>{Rect(30, 39, 0, 9), Rect(0, 9, 0, 9)}));
    overlay->SetVisible(false);
    service_->Tick();
    EXPECT_EQ(TakeDirty(), (std::vector<Rect>{Rect(30, 39, 0, 9)}));
}

TEST_F(SoftwareService, ALayerThatOutlivesItsServiceLetsGoQuietly)
{
    auto overlay = service_->CreateOverlay();
    // The test still holds the overlay here, so the call and the release that follow have to work
    // without the service.
    service_.reset();
    overlay->SetVisible(false);
    overlay.reset();
}

// An animation that fills itself with one colour and sends the whole of it.
class FilledAnimation final : public UI::SmoothAnimationWindow {
public:
    using UI::SmoothAnimationWindow::SmoothAnimationWindow;
    // Repaints the whole window each time, so a colour changed between ticks shows in full at the
    // next render. The counter tells a missing render from a wrong colour.
    void RenderAnimation(UI::AnimationRenderResult& result, UI::OffscreenMemoryDrawContext& dc, float, bool) override
    {
        ++renders;
        dc.SetClipRect(UI::DrawContext::kUnclipped);
        dc.FillRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), UI::DrawContext::kFill, color, 255);
        result.patches.push_back({0, 0, GetWidth(), GetHeight(), 0, 0});
        result.position = Point(0, 0);
    }
    uint32_t color = kGreen;
    int renders = 0;
};

// A host window in the software animation mode: its frame finds the service itself.
class SoftwareHostWindow : public WithHostWindow {
protected:
    SoftwareHostWindow() : WithHostWindow(2) {}
    // Call it after the window has painted, as the image pointer is used without a check.
    uint32_t Presented(int32_t x, int32_t y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        return image->pixels[y * image->stride + x];
    }
    // One timer interval, and whatever it makes the window do.
    void Step()
    {
        // 33 ms is the service's interval at 30 frames per second. The clock moves first, so that
        // the timer is due when the messages are pumped.
        clock_.Advance(33);
        Win::PumpMessages();
    }
};

TEST_F(SoftwareHostWindow, OverlayAndAnimationLayersReachThePresentedImageThroughTheTicks)
{
    LumavaneInterface* const service = host_->GetAnimationService();
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->IsHardwareAccelerated());
    EXPECT_EQ(frame().GetOverlays().GetOverlayPlatform(), service) << "the frame took the host's service when attached";

    UI::OverlayWindow overlay(&frame(), nullptr, "Overlay");
    overlay.SetBounds(10, 10, 20, 10);
    TestSupport::FilledWindow inside(&frame(), &overlay, "Inside", kBlue);
    inside.SetBounds(0, 0, 20, 10);
    FilledAnimation meter(&frame(), nullptr, "Meter");
    // Columns 50 to 57, rows 40 to 69: (53, 50) lies inside and (60, 50) to the right of it.
    meter.SetBounds(50, 40, 8, 30);
    frame().AddSmoothAnimationWindow(&meter);
    Win::PumpMessages();
    Step();
    Step();
    EXPECT_GE(meter.renders, 1);
    EXPECT_EQ(Presented(15, 15), kBlue);
    EXPECT_EQ(Presented(53, 50), kGreen);
    EXPECT_EQ(Presented(5, 5), kBackground);
    EXPECT_EQ(Presented(60, 50), kBackground);

    // Colour and place change together, so blue at (73, 50) proves a new render and not old pixels
    // moved along.
    meter.color = kBlue;
    meter.SetPosition(70, 40);
    Step();
    Step();
    EXPECT_EQ(Presented(73, 50), kBlue);
    EXPECT_EQ(Presented(53, 50), kBackground) << "the old place was repainted";
}

TEST_F(SoftwareHostWindow, ANewNativeWindowGetsAServiceOverItsNewContext)
{
    // Closing and opening again replaces the native window under the same host and frame, and the
    // frame has to end up with the service that belongs to the new one.
    host_->Close();
    Win::PumpMessages();
    host_->OpenAt(nullptr, nullptr, "Pellux", Rect(0, 99, 0, 79), true, UI::Native::HostWindowOptions(), false);
    Win::PumpMessages();
    // Needed before the comparison, which two null pointers would also pass.
    ASSERT_NE(host_->GetAnimationService(), nullptr);
    EXPECT_EQ(frame().GetOverlays().GetOverlayPlatform(), host_->GetAnimationService());
    UI::OverlayWindow overlay(&frame(), nullptr, "Overlay");
    overlay.SetBounds(10, 10, 20, 10);
    TestSupport::FilledWindow inside(&frame(), &overlay, "Inside", kBlue);
    inside.SetBounds(0, 0, 20, 10);
    Win::PumpMessages();
    Step();
    EXPECT_EQ(Presented(15, 15), kBlue);
}

TEST(SoftwareHostWindowModes, OnlyModesZeroAndTwoMakeTheSoftwareService)
{
    for (const int32_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        // Registry, settings and canvas are new for each mode, so no stored value carries over
        // from the one before.
        auto registry = std::make_shared<TestSupport::FakeRegistry>();
        Util::ConfigFile settings("SOFTWARE/QxTest/SoftwareModes", registry);
        UI::Canvas canvas("UI/Layouts");
        std::unique_ptr<HostWindowWindows> host =
            TestSupport::OpenPopupHostWindow(canvas, settings, Rect(0, 49, 0, 49), mode);
        EXPECT_EQ(host->GetAnimationService() != nullptr, mode == 0 || mode == 2);
        host.reset();
        Win::PumpMessages();
    }
}

}  // namespace
