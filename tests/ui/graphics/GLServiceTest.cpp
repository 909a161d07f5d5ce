#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/graphics/GLTestPixels.h"
#include "tests/ui/graphics/RecordingDrawing.h"
#include "ui/graphics/gl/LumavaneImpl.h"

namespace {

using Lumavane::LumavaneImpl;

// The window and context of a render thread that has neither. Making the context current fetches
// the drawable's size, as a display's driver does; with `fetchesAfterSwapsOnly`, only the first
// time after a swap, as Mesa's software path does.
class NullDelegate final : public LumavaneImpl::DrawingDelegate {
public:
    void MakeCurrent() override
    {
        if (!fetchesAfterSwapsOnly || std::exchange(fetchDue, false))
            drawable = size;
    }
    void SwapBuffers() override
    {
        ++swaps;
        swappedDrawable = drawable;
        fetchDue = true;
    }
    void KeepFrame() override { ++kept; }
    bool TakeShownFrameLost() override { return std::exchange(lost, false); }
    std::pair<int32_t, int32_t> GetSize() override { return size; }
    std::pair<int32_t, int32_t> GetDrawableSize() override { return drawable; }
    bool DrawableTrails() override { return drawable != size; }
    void SetSize(int32_t width, int32_t height) override { size = {width, height}; }

    std::pair<int32_t, int32_t> size{100, 50};
    int swaps = 0;
    int kept = 0;
    bool lost = false;
    bool fetchesAfterSwapsOnly = false;
    bool fetchDue = true;
    std::pair<int32_t, int32_t> drawable{0, 0};
    std::pair<int32_t, int32_t> swappedDrawable{0, 0};
};

// Adds a whole image of a new colour for every animation it knows, and counts
// its calls.
class CountingRenderer final : public Lumavane::LumavaneInterface::AnimationRenderer {
public:
    void RenderAnimationFrames(Lumavane::AnimationFrames& frames, float elapsedSeconds) override
    {
        ++calls;
        elapsed.push_back(elapsedSeconds);
        for (int32_t id : ids) {
            Lumavane::AnimationFrame frame;
            frame.content = TestSupport::FilledPixels(4, 4, static_cast<uint32_t>(calls));
            frames[id] = std::move(frame);
        }
    }
    std::vector<int32_t> ids;
    int calls = 0;
    std::vector<float> elapsed;
};

// Gives each animation it knows what `next` makes of its frame, when set.
class ScriptedRenderer final : public Lumavane::LumavaneInterface::AnimationRenderer {
public:
    void RenderAnimationFrames(Lumavane::AnimationFrames& frames, float) override
    {
        for (int32_t id : ids) {
            if (next)
                next(frames[id]);
        }
    }
    std::vector<int32_t> ids;
    std::function<void(Lumavane::AnimationFrame&)> next;
};

// A service on the test's thread: the test moves its clock, runs its tick and
// renders its frames.
struct GLService {
    double now = 0.0;
    std::function<void()> tick;
    float tickSeconds = 0.0f;
    LumavaneImpl service{[this](std::function<void()> callback, float seconds) {
                             tick = std::move(callback);
                             tickSeconds = seconds;
                             return boost::any(std::make_shared<int>(0));
                         },
                         [this] { return now; }, 60.0f};
    NullDelegate delegate;
    TestSupport::RecordingDrawing drawing;

    void Frame() { service.RenderFrame(delegate, drawing); }
    // Each quad's uploads in the last frames, with what the drawing recorded.
    std::vector<std::string> TakeLog() { return std::exchange(drawing.log, {}); }
};

TEST(GLServiceTest, StartsAtTheRefreshRateWithATenMillisecondTick)
{
    GLService gl;
    EXPECT_FLOAT_EQ(gl.tickSeconds, 0.01f);
    EXPECT_TRUE(gl.service.IsHardwareAccelerated());
    EXPECT_EQ(gl.service.GetFrameRate(), 60.0f);
    EXPECT_EQ(gl.service.GetNominalFrameRate(), 60.0f);
    EXPECT_EQ(gl.service.InspectRenderSide().targetDepth, 12);
    gl.service.SetNominalFrameRate(50.0f);
    EXPECT_EQ(gl.service.GetNominalFrameRate(), 50.0f);
    EXPECT_EQ(gl.service.GetFrameRate(), 60.0f);
}

TEST(GLServiceTest, DebugFlagsRoundTrip)
{
    GLService gl;
    EXPECT_FALSE(gl.service.GetDebugFlags().hotdraw);
    gl.service.SetDebugFlags(Lumavane::DebugFlags{true, false, true});
    const Lumavane::DebugFlags flags = gl.service.GetDebugFlags();
    EXPECT_TRUE(flags.showFrameRate);
    EXPECT_FALSE(flags.explodeLayers);
    EXPECT_TRUE(flags.hotdraw);
}

struct LateTick {
    double lateSeconds;
    int frames;
};

class GLServiceTickTest : public ::testing::TestWithParam<LateTick> {};

// The first tick only starts the clock; a late one makes what is due, at most
// the target depth.
TEST_P(GLServiceTickTest, LateTickMakesAtMostTheTargetDepth)
{
    GLService gl;
    CountingRenderer renderer;
    gl.service.SetAnimationRenderer(&renderer);
    auto animation = gl.service.CreateAnimation();
    gl.now = 3.0;
    gl.tick();
    EXPECT_EQ(renderer.calls, 0);
    gl.now += GetParam().lateSeconds;
    gl.tick();
    EXPECT_EQ(renderer.calls, GetParam().frames);
    EXPECT_LT(gl.service.GetFrameClockCarry(), 1.0 / 60.0);
    for (float elapsed : renderer.elapsed)
        EXPECT_FLOAT_EQ(elapsed, 1.0f / 60.0f);
    gl.Frame();
    EXPECT_EQ(gl.service.InspectRenderSide().queuedFrames, GetParam().frames > 0 ? size_t(GetParam().frames - 1) : 0);
}

INSTANTIATE_TEST_SUITE_P(Ticks, GLServiceTickTest,
                         ::testing::Values(LateTick{0.110, 6}, LateTick{1.0, 12}, LateTick{60.0, 12}));

TEST(GLServiceTest, TickKeepsTheCarryOfALateTick)
{
    GLService gl;
    CountingRenderer renderer;
    gl.service.SetAnimationRenderer(&renderer);
    auto animation = gl.service.CreateAnimation();
    gl.tick();
    gl.now = 0.110;
    gl.tick();
    EXPECT_NEAR(gl.service.GetFrameClockCarry(), 0.010, 1e-6);
}

TEST(GLServiceTest, NoFramesWithoutAnAnimationOrARenderer)
{
    GLService gl;
    CountingRenderer renderer;
    gl.service.SetAnimationRenderer(&renderer);
    gl.tick();
    gl.now = 1.0;
    gl.tick();
    EXPECT_EQ(renderer.calls, 0);
    gl.service.SetAnimationRenderer(nullptr);
    auto animation = gl.service.CreateAnimation();
    gl.tick();
    gl.now = 2.0;
    gl.tick();
    gl.Frame();
    EXPECT_EQ(gl.service.InspectRenderSide().queuedFrames, 0u);
}

TEST(GLServiceTest, TheFirst61FramesKeepTheRateThenAnEmptyQueueRaisesIt)
{
    GLService gl;
    auto animation = gl.service.CreateAnimation();
    for (int i = 0; i < 61; ++i) {
        gl.Frame();
        ASSERT_EQ(gl.service.GetFrameRate(), 60.0f) << "frame " << i;
    }
    for (int i = 0; i < 3000; ++i)
        gl.Frame();
    EXPECT_NEAR(gl.service.GetFrameRate(), 72.0f, 0.01f);
}

TEST(GLServiceTest, ADeepQueueIsShownDownToTheTargetDepth)
{
    GLService gl;
    CountingRenderer renderer;
    gl.service.SetAnimationRenderer(&renderer);
    auto animation = gl.service.CreateAnimation();
    renderer.ids = {animation->GetId()};
    gl.tick();
    // Three late ticks of 12 frames each.
    for (int i = 1; i <= 3; ++i) {
        gl.now = i * 1.0;
        gl.tick();
    }
    ASSERT_EQ(renderer.calls, 36);
    gl.Frame();
    EXPECT_EQ(gl.service.InspectRenderSide().queuedFrames, 12u);
    // Only the newest of the frames popped together is seen: the 24th.
    EXPECT_EQ(gl.drawing.quads.back()->Texel(0, 0), 24u);
}

TEST(GLServiceTest, TwoUpdatesBetweenFramesUploadOnlyTheSecond)
{
    GLService gl;
    auto overlay = gl.service.CreateOverlay();
    overlay->SetContent(TestSupport::FilledPixels(300, 200, 0xFF0000FFu));
    overlay->SetContent(TestSupport::FilledPixels(300, 200, 0xFF00FF00u));
    gl.Frame();
    EXPECT_EQ(gl.TakeLog(), (std::vector<std::string>{"quad 0 allocate 512x256", "quad 0 upload 300x200 at 0,0"}));
    EXPECT_EQ(gl.drawing.quads[0]->Texel(10, 10), 0xFF00FF00u);
    // A later content of the same powers of two reuses the texture.
    overlay->SetContent(TestSupport::FilledPixels(310, 250, 0xFF00FF00u));
    gl.Frame();
    EXPECT_EQ(gl.TakeLog(), (std::vector<std::string>{"quad 0 upload 310x250 at 0,0"}));
}

TEST(GLServiceTest, APartialBackgroundAfterTheWholeOneIsWrittenOverIt)
{
    GLService gl;
    gl.service.UpdateBackground(TestSupport::FilledPixels(100, 50, 0xFFFF0000u));
    gl.service.UpdatePartialBackground(TestSupport::FilledPiece(10, 10, 0xFF0000FFu, 5, 5));
    gl.Frame();
    EXPECT_EQ(gl.drawing.quads[0]->Texel(6, 6), 0xFF0000FFu);
    EXPECT_EQ(gl.drawing.drawn, (std::vector<std::string>{"background 0"}));
    // In the other order the piece is discarded with the older background.
    gl.service.UpdatePartialBackground(TestSupport::FilledPiece(10, 10, 0xFF00FF00u, 20, 5));
    gl.service.UpdateBackground(TestSupport::FilledPixels(100, 50, 0xFFFF0000u));
    gl.TakeLog();
    gl.Frame();
    EXPECT_EQ(gl.TakeLog(), (std::vector<std::string>{"quad 0 upload 100x50 at 0,0"}));
    EXPECT_EQ(gl.drawing.quads[0]->Texel(21, 6), 0xFFFF0000u);
}

TEST(GLServiceTest, TheWindowFollowsTheBackgroundsSize)
{
    GLService gl;
    gl.service.UpdateBackground(TestSupport::FilledPixels(64, 32, 0xFFFF0000u));
    gl.Frame();
    gl.Frame();
    EXPECT_EQ(gl.delegate.size, (std::pair<int32_t, int32_t>{64, 32}));
    // The drawable of the frame that resized the window was fetched before: the next one's has
    // the new size.
    gl.Frame();
    EXPECT_EQ(gl.drawing.viewWidth, 64);
}

TEST(GLServiceTest, EqualZOrderDrawsAnimationsBelowOverlaysAndResortsOnChange)
{
    GLService gl;
    auto first = gl.service.CreateOverlay();
    auto second = gl.service.CreateOverlay();
    auto animation = gl.service.CreateAnimation();
    first->SetContent(TestSupport::FilledPixels(4, 4, 1));
    second->SetContent(TestSupport::FilledPixels(4, 4, 2));
    animation->SetContent(TestSupport::FilledPixels(4, 4, 3));
    gl.Frame();
    // Quads are made overlays first, then animations: 0, 1 are the overlays, 2
    // the animation.
    EXPECT_EQ(gl.drawing.drawn, (std::vector<std::string>{"quad 2", "quad 0", "quad 1"}));
    first->SetZOrder(1.0f);
    second->SetVisible(false);
    gl.Frame();
    EXPECT_EQ(gl.drawing.drawn, (std::vector<std::string>{"quad 2", "quad 0"}));
}

TEST(GLServiceTest, ExplodedLayersAreNumberedAmongTheDrawnOnes)
{
    GLService gl;
    std::vector<std::unique_ptr<Lumavane::LumavaneInterface::OverlayInterface>> overlays;
    for (int i = 0; i < 4; ++i) {
        overlays.push_back(gl.service.CreateOverlay());
        overlays.back()->SetContent(TestSupport::FilledPixels(4, 4, 1));
    }
    overlays[1]->SetVisible(false);
    gl.service.SetDebugFlags(Lumavane::DebugFlags{false, true, false});
    gl.Frame();
    ASSERT_EQ(gl.drawing.placements.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(gl.drawing.placements[i].explode);
        EXPECT_EQ(gl.drawing.placements[i].number, i + 1);
        EXPECT_EQ(gl.drawing.placements[i].count, 3);
    }
}

TEST(GLServiceTest, AnimationFramesReplaceContentAndResetTheViewOrigin)
{
    GLService gl;
    CountingRenderer renderer;
    gl.service.SetAnimationRenderer(&renderer);
    auto animation = gl.service.CreateAnimation();
    // An id without an animation is ignored.
    renderer.ids = {animation->GetId(), 99};
    Lumavane::OverlayProperties scrolled;
    scrolled.viewOrigin = std::make_pair(3, 1);
    scrolled.position = std::make_pair(7.0f, 2.0f);
    animation->Update(std::move(scrolled));
    gl.tick();
    gl.now = 1.0 / 60.0 + 1e-9;
    gl.tick();
    gl.Frame();
    ASSERT_EQ(gl.drawing.placements.size(), 1u);
    EXPECT_EQ(gl.drawing.placements[0].originX, 0);
    EXPECT_EQ(gl.drawing.placements[0].x, 7.0f);
}

TEST(GLServiceTest, PartialUpdatesWrapAndMoveTheViewOrigin)
{
    GLService gl;
    auto overlay = gl.service.CreateOverlay();
    overlay->SetContent(TestSupport::FilledPixels(100, 50, 0xFF000000u));
    Lumavane::PartialUpdate update;
    update.pieces.push_back(TestSupport::FilledPiece(10, 50, 0xFFFFFFFFu, 95, 0));
    update.viewOrigin = std::make_pair(130, -20);
    overlay->PartialUpdate(std::move(update));
    gl.Frame();
    const TestSupport::RecordingQuad& quad = *gl.drawing.quads[0];
    EXPECT_EQ(quad.Texel(95, 0), 0xFFFFFFFFu);
    EXPECT_EQ(quad.Texel(4, 49), 0xFFFFFFFFu);
    EXPECT_EQ(quad.Texel(5, 0), 0xFF000000u);
    EXPECT_EQ(quad.Texel(94, 0), 0xFF000000u);
    // The origin reaches the drawing as given; the quad reduces it when it draws.
    EXPECT_EQ(gl.drawing.placements[0].originX, 130);
}

TEST(GLServiceTest, PiecesForALayerWithoutPixelsAreDropped)
{
    GLService gl;
    auto overlay = gl.service.CreateOverlay();
    Lumavane::PartialUpdate update;
    update.pieces.push_back(TestSupport::FilledPiece(10, 10, 1, 0, 0));
    overlay->PartialUpdate(std::move(update));
    gl.Frame();
    EXPECT_TRUE(gl.TakeLog().empty());
    EXPECT_TRUE(gl.drawing.drawn.empty());
}

TEST(GLServiceTest, HotdrawPaintsUploadsBlue)
{
    GLService gl;
    gl.service.SetDebugFlags(Lumavane::DebugFlags{false, false, true});
    auto overlay = gl.service.CreateOverlay();
    overlay->SetContent(TestSupport::FilledPixels(8, 8, 0xFFFF0000u));
    gl.Frame();
    const uint32_t texel = gl.drawing.quads[0]->Texel(3, 3);
    EXPECT_EQ(texel & 0xFFFFFF00u, 0xFF000000u);
    EXPECT_GE(texel & 0xFFu, 50u);
    EXPECT_LT(texel & 0xFFu, 255u);
}

TEST(GLServiceTest, IdsCountOnAndAreNeverReused)
{
    GLService gl;
    auto first = gl.service.CreateAnimation();
    EXPECT_EQ(first->GetId(), 0);
    first.reset();
    auto second = gl.service.CreateAnimation();
    EXPECT_EQ(second->GetId(), 1);
    gl.Frame();
    EXPECT_EQ(gl.service.InspectRenderSide().animations, 1u);
    auto overlay = gl.service.CreateOverlay();
    overlay.reset();
    gl.Frame();
    EXPECT_EQ(gl.service.InspectRenderSide().overlays, 0u);
}

TEST(GLServiceTest, FrameRateGraphRecordsEachFrame)
{
    GLService gl;
    gl.service.SetDebugFlags(Lumavane::DebugFlags{true, false, false});
    gl.Frame();
    gl.Frame();
    EXPECT_EQ(gl.drawing.graphed, 2u);
    EXPECT_EQ(gl.delegate.swaps, 2);
}

// A frame that would show what the window shows is kept (nothing drawn, nothing swapped); anything
// that changes the picture, or a window that lost it, makes the next frame drawn again.
TEST(GLServiceTest, OnlyAFrameWithSomethingNewIsDrawn)
{
    struct Case {
        const char* name;
        std::function<void(GLService&, ScriptedRenderer&, Lumavane::LumavaneInterface::OverlayInterface&)> change;
        bool drawn;
    };
    using Overlay = Lumavane::LumavaneInterface::OverlayInterface;
    const Case cases[] = {
        {"nothing", [](GLService&, ScriptedRenderer&, Overlay&) {}, false},
        {"a piece of background",
         [](GLService& gl, ScriptedRenderer&, Overlay&) {
             gl.service.UpdatePartialBackground(TestSupport::FilledPiece(4, 4, 0xFF0000FFu, 2, 2));
         },
         true},
        {"an overlay moved", [](GLService&, ScriptedRenderer&, Overlay& overlay) { overlay.SetPosition(5.0f, 6.0f); },
         true},
        {"an empty animation frame",
         [](GLService&, ScriptedRenderer& renderer, Overlay&) { renderer.next = [](Lumavane::AnimationFrame&) {}; },
         false},
        {"an animation frame at the same place",
         [](GLService&, ScriptedRenderer& renderer, Overlay&) {
             renderer.next = [](Lumavane::AnimationFrame& frame) { frame.position = std::make_pair(0.0f, 0.0f); };
         },
         false},
        {"an animation frame moved",
         [](GLService&, ScriptedRenderer& renderer, Overlay&) {
             renderer.next = [](Lumavane::AnimationFrame& frame) { frame.position = std::make_pair(3.0f, 0.0f); };
         },
         true},
        {"an animation frame with content",
         [](GLService&, ScriptedRenderer& renderer, Overlay&) {
             renderer.next = [](Lumavane::AnimationFrame& frame) {
                 frame.content = TestSupport::FilledPixels(4, 4, 0xFF00FF00u);
             };
         },
         true},
        {"the window lost its picture", [](GLService& gl, ScriptedRenderer&, Overlay&) { gl.delegate.lost = true; },
         true},
        {"the window resized",
         [](GLService& gl, ScriptedRenderer&, Overlay&) {
             gl.delegate.size = {80, 40};
         },
         true},
        {"layers exploded",
         [](GLService& gl, ScriptedRenderer&, Overlay&) {
             gl.service.SetDebugFlags(Lumavane::DebugFlags{false, true, false});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLService gl;
        ScriptedRenderer renderer;
        gl.service.SetAnimationRenderer(&renderer);
        auto animation = gl.service.CreateAnimation();
        renderer.ids = {animation->GetId()};
        gl.service.UpdateBackground(TestSupport::FilledPixels(100, 50, 0xFFFF0000u));
        auto overlay = gl.service.CreateOverlay();
        overlay->SetContent(TestSupport::FilledPixels(8, 8, 0xFF0000FFu));
        gl.tick();
        gl.Frame();
        gl.Frame();
        ASSERT_EQ(gl.delegate.swaps, 1);
        ASSERT_EQ(gl.delegate.kept, 1);
        c.change(gl, renderer, *overlay);
        // One frame's time on: the renderer's frame is queued and shown by the next frame.
        gl.now += 1.0 / 60.0;
        gl.tick();
        gl.Frame();
        EXPECT_EQ(gl.delegate.swaps, c.drawn ? 2 : 1);
        EXPECT_EQ(gl.delegate.kept, c.drawn ? 1 : 2);
        // What was new is drawn once; a kept frame does not even begin (clear) one.
        gl.Frame();
        EXPECT_EQ(gl.delegate.swaps, c.drawn ? 2 : 1);
        EXPECT_EQ(gl.drawing.frames, gl.delegate.swaps);
    }
}

// The display resized and exposed the window after the kept frames' drawable was fetched, which the
// driver fetches again only after a swap: each frame draws at its drawable's size, not the
// window's (a larger view than its drawable shows the picture shifted), and the drawable that
// trails is swapped so that the next one has the new size. Counted as drawn at the window's size,
// every later frame would keep the old picture with the new part never drawn.
TEST(GLServiceTest, AResizeAfterTheDrawableWasFetchedIsDrawnAtTheNewSize)
{
    GLService gl;
    gl.delegate.fetchesAfterSwapsOnly = true;
    gl.service.UpdateBackground(TestSupport::FilledPixels(100, 50, 0xFFFF0000u));
    gl.Frame();
    gl.Frame();
    ASSERT_EQ(gl.delegate.swaps, 1);
    ASSERT_EQ(gl.delegate.kept, 1);
    gl.delegate.size = {140, 70};
    gl.delegate.lost = true;
    for (int i = 0; i < 4; ++i) {
        gl.Frame();
        EXPECT_EQ(std::make_pair(gl.drawing.viewWidth, gl.drawing.viewHeight), gl.delegate.drawable) << i;
    }
    EXPECT_EQ(gl.delegate.swappedDrawable, (std::pair<int32_t, int32_t>{140, 70})) << "the new size never drawn";
    EXPECT_EQ(gl.delegate.swaps, 3) << "once to fetch the drawable again, once at its new size";
}

// A layer that draws itself through GL and the frame-rate graph change with every frame.
TEST(GLServiceTest, SelfDrawnLayersAndTheFrameRateGraphDrawEveryFrame)
{
    GLService gl;
    auto overlay = gl.service.CreateOverlay();
    int draws = 0;
    Lumavane::OverlayProperties selfDrawn;
    selfDrawn.content = Lumavane::LumavaneInterface::CustomOpenGLFrame{[&draws] { ++draws; }, {8.0f, 8.0f}};
    overlay->Update(std::move(selfDrawn));
    for (int i = 0; i < 3; ++i)
        gl.Frame();
    EXPECT_EQ(draws, 3);
    overlay->SetVisible(false);
    gl.Frame();
    gl.Frame();
    EXPECT_EQ(gl.delegate.kept, 1);
    gl.service.SetDebugFlags(Lumavane::DebugFlags{true, false, false});
    gl.Frame();
    gl.Frame();
    EXPECT_EQ(gl.delegate.kept, 1);
    EXPECT_EQ(gl.delegate.swaps, 6);
}

}  // namespace
