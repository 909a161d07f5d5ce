/*
 * Times the frame's invalidation, paint and animation paths, each next to a loop that does similar
 * list or pixel work without the frame. Both sides of a comparison take their geometry from the
 * same helpers and constants, so a change to one of these moves path and reference together.
 * PaintedEditor builds the 500-window tree and paints it once before timing; after that an
 * iteration has to invalidate first and paint second. The animation path runs from the frame's
 * renderer through each Meter to a platform that discards what it is sent. Checks after some loops
 * turn a wrong end state into a benchmark error.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/Geometry.h"
#include "ui/core/SmoothAnimationRenderer.h"
#include "ui/core/SmoothAnimationWindow.h"
#include "ui/core/Window.h"
#include "ui/graphics/LumavaneInterface.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PixelOps.h"
#include "ui/platform/DIBSection.h"

// The frame's paint path at the editor's size, 720 x 370: merging invalidations into the dirty
// list, a paint pass over 500 windows (the whole frame, and ten small dirty rectangles), and one
// display frame of 20 animation windows. Each reference does the pixel or list work the path
// cannot avoid, on plain structures: the same fills straight into a bitmap, the rectangles
// appended without merging, the animation images copied.
namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 370;
constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int32_t kCellWidth = 28;
constexpr int32_t kCellHeight = 18;

// UI::Rect takes x1, x2, y1, y2 and both ends belong to the rectangle, hence the minus one: 0 to
// 719 is 720 pixels.
const UI::Rect kWhole(0, kWidth - 1, 0, kHeight - 1);

class FilledWindow : public UI::Window {
public:
    FilledWindow(UI::Frame* frame, UI::Window* parent, uint32_t color)
        : UI::Window(frame, parent, "Cell"), color_(color)
    {
    }
    // One fill of the client area per paint, the counterpart of one cell's fill in FillReference.
    void Paint(UI::DrawContext& dc) override { dc.FillRect(GetClientRect(), UI::DrawContext::kFill, color_, 255); }

private:
    uint32_t color_;
};

// Cells lie on a 28 by 18 grid shifted by 5. Index 26 is column 1, row 1: x = 33, y = 23, giving
// Rect(33, 58, 23, 38), which is 26 by 16 pixels with 2 free pixels before the next cell. Index
// 499 ends at (702, 362), still inside the frame; larger cells or more columns must keep that
// true, or clipping would shrink the work.
UI::Rect Cell(int index)
{
    const int32_t x = (index % kColumns) * kCellWidth + 5;
    const int32_t y = (index / kColumns) * kCellHeight + 5;
    return UI::Rect(x, x + kCellWidth - 3, y, y + kCellHeight - 3);
}

// The canvas is declared before the frame because the frame's constructor takes its address.
struct PaintedEditor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), kWhole};
    UI::OffscreenMemoryDrawContext dc{"Bench DrawContext"};

    PaintedEditor()
    {
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
        auto* panel = new UI::Window(&frame, nullptr, "Panel");
        panel->SetBounds(0, 0, kWidth, kHeight);
        for (int i = 0; i < kColumns * kRows; ++i) {
            // The unsigned product wraps at 32 bits and the shift leaves 24, so the top byte stays
            // 0xFF while the rest varies by cell: i = 1 gives 0x9E3779B1, then 0x9E3779, and the
            // colour 0xFF9E3779.
            auto* cell = new FilledWindow(&frame, panel, 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8));
            const UI::Rect r = Cell(i);
            cell->SetBounds(r.x1, r.y1, static_cast<int32_t>(r.Width()), static_cast<int32_t>(r.Height()));
        }
        // The first paint happens here, so its one-time work stays out of the timed loops.
        frame.Paint(true);
    }
};

// Ten separate 16 by 12 rectangles. Rows repeat after five, but the columns keep moving: i = 4
// starts at (298, 300) and i = 9 at (633, 300), so none overlap.
std::vector<UI::Rect> SmallRects()
{
    std::vector<UI::Rect> rects;
    for (int i = 0; i < 10; ++i) {
        const int32_t x = 30 + i * 67;
        const int32_t y = 20 + (i % 5) * 70;
        rects.emplace_back(x, x + 15, y, y + 11);
    }
    return rects;
}

std::vector<UI::Rect> RandomRects()
{
    // The fixed seed gives the merging benchmark and its reference the same rectangles. Some cross
    // the frame's edge or miss it altogether: a left of 720 is already past the last column, 719.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> x(-20, kWidth), y(-20, kHeight), side(1, 60);
    std::vector<UI::Rect> rects;
    for (int i = 0; i < 1000; ++i) {
        const int32_t left = x(random), top = y(random);
        rects.emplace_back(left, left + side(random), top, top + side(random));
    }
    return rects;
}

void BM_InvalidateRect1000Random(benchmark::State& state)
{
    UI::Canvas canvas("UI/Layouts");
    UI::Frame frame(&canvas, UI::Point(0, 0), kWhole);
    const std::vector<UI::Rect> rects = RandomRects();
    size_t longest = 0;
    for (auto _ : state) {
        // The whole frame resets the list to one rectangle.
        frame.InvalidateRect(nullptr, kWhole, false);
        frame.InvalidateRect(nullptr, UI::Rect(0, 0, 0, 0), false);
        frame.InvalidateRect(nullptr, UI::Rect(0, -1, 0, -1), false);
        for (const UI::Rect& r : rects)
            frame.InvalidateRect(nullptr, r, false);
        // Sampled once per iteration, after the last rectangle, so a longer list in the middle of
        // a pass is not counted.
        longest = std::max(longest, frame.GetDirtyRects().size());
        benchmark::DoNotOptimize(frame.GetDirtyRects().data());
    }
    // Items are the 1000 random rectangles; the three calls before them are timed but not counted.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
    state.counters["dirty rects"] = static_cast<double>(longest);
}
BENCHMARK(BM_InvalidateRect1000Random);

void BM_AppendClippedRectsReference(benchmark::State& state)
{
    const std::vector<UI::Rect> rects = RandomRects();
    std::vector<UI::Rect> list;
    // Reserved for the full input, and clear() keeps the capacity, so no allocation falls inside
    // the loop.
    list.reserve(rects.size());
    for (auto _ : state) {
        list.clear();
        for (const UI::Rect& r : rects) {
            const UI::Rect clipped = r.Intersect(kWhole);
            // A rectangle wholly outside clips to nothing and is dropped, for example one from x =
            // -20 to -15.
            if (!clipped.IsEmpty())
                list.push_back(clipped);
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
}
BENCHMARK(BM_AppendClippedRectsReference);

void BM_FramePaintWhole500Windows(benchmark::State& state)
{
    PaintedEditor editor;
    for (auto _ : state) {
        // Needed in every iteration: painting uses up the dirty list, and without a new entry the
        // next pass would have nothing to redraw.
        editor.frame.InvalidateRect(nullptr, kWhole, false);
        editor.frame.Paint(true);
    }
    // Looks at the state after the last pass only.
    if (!editor.frame.GetDirtyRects().empty())
        state.SkipWithError("the pass left dirty rectangles");
}
BENCHMARK(BM_FramePaintWhole500Windows);

void BM_FramePaintTenSmallRects(benchmark::State& state)
{
    PaintedEditor editor;
    const std::vector<UI::Rect> rects = SmallRects();
    for (auto _ : state) {
        for (const UI::Rect& r : rects)
            editor.frame.InvalidateRect(nullptr, r, false);
        editor.frame.Paint(true);
    }
}
BENCHMARK(BM_FramePaintTenSmallRects);

// The fills of a pass, clipped to the dirty rectangles, straight into a section.
void FillReference(UI::Native::DIBSection& section, const std::vector<UI::Rect>& dirty)
{
    for (const UI::Rect& area : dirty) {
        // The area is filled first, standing in for the panel. Then all 500 cells are tried
        // without skipping those outside, so the whole frame costs 501 calls and ten small
        // rectangles cost 5010, most of them clipped away entirely.
        UI::FillRect(section.pixels, section.stride, area, area, 0xFF000000u, 255);
        for (int i = 0; i < kColumns * kRows; ++i)
            UI::FillRect(section.pixels, section.stride, area, Cell(i), 0xFF808080u, 255);
    }
}

void BM_FillWholeReference(benchmark::State& state)
{
    UI::Native::DIBSection section;
    section.Create(UI::Size(kWidth, kHeight), 1.0f);
    const std::vector<UI::Rect> dirty{kWhole};
    for (auto _ : state) {
        FillReference(section, dirty);
        benchmark::DoNotOptimize(section.pixels);
    }
}
BENCHMARK(BM_FillWholeReference);

void BM_FillTenSmallRectsReference(benchmark::State& state)
{
    UI::Native::DIBSection section;
    section.Create(UI::Size(kWidth, kHeight), 1.0f);
    const std::vector<UI::Rect> dirty = SmallRects();
    for (auto _ : state) {
        FillReference(section, dirty);
        benchmark::DoNotOptimize(section.pixels);
    }
}
BENCHMARK(BM_FillTenSmallRectsReference);

// An overlay platform that drops everything.
class NullPlatform final : public Lumavane::LumavaneInterface {
public:
    class NullOverlay final : public OverlayInterface {
    public:
        void Update(Lumavane::OverlayProperties) override {}
        void PartialUpdate(Lumavane::PartialUpdate) override {}
    };
    class NullAnimation final : public AnimationInterface {
    public:
        explicit NullAnimation(int32_t id) : id_(id) {}
        int32_t GetId() const override { return id_; }
        void Update(Lumavane::OverlayProperties) override {}
        void PartialUpdate(Lumavane::PartialUpdate) override {}

    private:
        int32_t id_;
    };
    void UpdateBackground(Lumavane::PixelBuffer) override {}
    void UpdatePartialBackground(Lumavane::PartialPixelBuffer) override {}
    bool IsHardwareAccelerated() override { return false; }
    std::unique_ptr<OverlayInterface> CreateOverlay() override { return std::make_unique<NullOverlay>(); }
    // Ids count up from 0 and are not reused, so the 20 meters can be told apart.
    std::unique_ptr<AnimationInterface> CreateAnimation() override { return std::make_unique<NullAnimation>(id_++); }
    void SetAnimationRenderer(AnimationRenderer*) override {}
    float GetNominalFrameRate() override { return 60.0f; }
    void SetNominalFrameRate(float) override {}
    float GetFrameRate() override { return 60.0f; }

private:
    int32_t id_ = 0;
};

constexpr int kAnimations = 20;
constexpr int32_t kMeterWidth = 24;
constexpr int32_t kMeterHeight = 120;

// A meter: a bar of a new height each frame, reported as one patch of the changed column.
class Meter final : public UI::SmoothAnimationWindow {
public:
    using UI::SmoothAnimationWindow::SmoothAnimationWindow;
    // The time and the flag are ignored: the level moves by call, so the work does not depend on
    // the frame time passed in.
    void RenderAnimation(UI::AnimationRenderResult& result, UI::OffscreenMemoryDrawContext& dc, float, bool) override
    {
        // The level differs from the last one on every call. It climbs 7, 14 and so on to 119,
        // then wraps to 6, and passes through all 120 values before repeating.
        level_ = (level_ + 7) % kMeterHeight;
        // Lifts any clip still set on the context, so both fills reach the whole image.
        dc.SetClipRect(UI::DrawContext::kUnclipped);
        // Erases the previous bar, which is the taller one when the level wraps from 119 to 6.
        dc.FillRect(UI::Rect(0, kMeterWidth - 1, 0, kMeterHeight - 1), UI::DrawContext::kFill, 0xFF000000u, 255);
        // Both ends are inclusive, so the bar is level_ + 1 rows high: level 7 fills rows 112 to
        // 119.
        dc.FillRect(UI::Rect(0, kMeterWidth - 1, kMeterHeight - 1 - level_, kMeterHeight - 1), UI::DrawContext::kFill,
                    0xFF00C000u, 255);
        // The patch spans the full 24 by 120 image whatever the level.
        result.patches.push_back({0, 0, kMeterWidth, kMeterHeight, 0, 0});
    }

private:
    int32_t level_ = 0;
};

void BM_Render20Animations(benchmark::State& state)
{
    UI::Canvas canvas("UI/Layouts");
    UI::Frame frame(&canvas, UI::Point(0, 0), kWhole);
    NullPlatform platform;
    frame.GetOverlays().SetOverlayPlatform(&platform);
    // The vector owns the meters and the frame is handed plain pointers. Declared after the frame
    // and the platform, the meters are destroyed before both.
    std::vector<std::unique_ptr<Meter>> meters;
    for (int i = 0; i < kAnimations; ++i) {
        meters.push_back(std::make_unique<Meter>(&frame, nullptr, "Meter"));
        meters.back()->SetBounds(i * 30, 10, kMeterWidth, kMeterHeight);
        frame.AddSmoothAnimationWindow(meters.back().get());
    }
    Lumavane::AnimationFrames updates;
    for (auto _ : state) {
        updates.clear();
        frame.GetOverlays().GetRenderer().RenderAnimationFrames(updates, 1.0f / 60.0f);
        benchmark::DoNotOptimize(updates.size());
    }
    // The list is cleared at the start of each iteration, so this counts the last frame's updates:
    // one per meter.
    if (updates.size() != kAnimations)
        state.SkipWithError("not every animation sent an update");
}
BENCHMARK(BM_Render20Animations);

void BM_CopyAnimationImagesReference(benchmark::State& state)
{
    std::vector<UI::Native::DIBSection> sources(kAnimations);
    for (UI::Native::DIBSection& source : sources)
        source.Create(UI::Size(kMeterWidth, kMeterHeight), 1.0f);
    for (auto _ : state) {
        for (UI::Native::DIBSection& source : sources) {
            UI::FillRect(source.pixels, source.stride, source.Bounds(), source.Bounds(), 0xFF000000u, 255);
            // A new section for every image, so the reference's time includes its allocation as
            // well as the fill and the copy.
            auto copy = std::make_unique<UI::Native::DIBSection>();
            copy->CopyFrom(source);
            benchmark::DoNotOptimize(copy->pixels);
        }
    }
}
BENCHMARK(BM_CopyAnimationImagesReference);

}  // namespace
