#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "ui/core/Geometry.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PixelOps.h"
#include "ui/platform/DIBSection.h"

// One paint pass of a large editor, 1000 x 600, at display scales 1 and 2: for each of 50 dirty
// rectangles the clip is set and the same 200 draws are issued (fills, frames, rounded
// rectangles, lines), as the window tree does for each area it repaints. The reference fills the
// same 200 rectangles, clipped to each dirty rectangle, straight into a bitmap of the device
// size: the pixel work a pass cannot avoid. The decoded-image cache's hit against a fresh decode
// is measured in ImageBench.
//
// Lines far longer than the surface they cross: a slanted thin line 2^29 pixels long through a
// 50 x 40 surface at scale 1, and dotted lines at scale 2 of 2^20 and 2^28 logical pixels across
// it, each beside the same line cut by hand to the surface, the work a draw cannot avoid.
namespace {

constexpr int32_t kWidth = 1000;
constexpr int32_t kHeight = 600;

struct Draw {
    int kind;
    UI::Rect rect;
    uint32_t colour;
};

std::vector<Draw> Draws()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> x(0, kWidth - 80), y(0, kHeight - 40), w(8, 80), h(6, 40);
    std::vector<Draw> draws;
    for (int i = 0; i < 200; ++i) {
        const int32_t left = x(random), top = y(random);
        draws.push_back({i % 4, UI::Rect(left, left + w(random), top, top + h(random)),
                         0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8)});
    }
    return draws;
}

std::vector<UI::Rect> DirtyRects()
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> x(0, kWidth - 120), y(0, kHeight - 60), w(10, 120), h(10, 60);
    std::vector<UI::Rect> rects;
    for (int i = 0; i < 50; ++i) {
        const int32_t left = x(random), top = y(random);
        rects.emplace_back(left, left + w(random), top, top + h(random));
    }
    return rects;
}

void PaintPass(UI::DrawContext& dc, const std::vector<UI::Rect>& dirty, const std::vector<Draw>& draws)
{
    for (const UI::Rect& area : dirty) {
        dc.SetClipRect(area);
        dc.DrawRect(area, UI::DrawContext::kFill, 0x202020, 255);
        for (const Draw& d : draws) {
            switch (d.kind) {
            case 0:
                dc.DrawRect(d.rect, UI::DrawContext::kFill, d.colour, 255);
                break;
            case 1:
                dc.DrawRect(d.rect, UI::DrawContext::kFrame, d.colour, 200);
                break;
            case 2:
                dc.DrawRoundRect(d.rect, 4, UI::DrawContext::kFill, d.colour, 255);
                break;
            default:
                dc.DrawLine(d.rect.TopLeft(), UI::Point(d.rect.x2, d.rect.y2), d.colour, true, 255, 1.0f);
                break;
            }
        }
    }
}

void BM_PaintPass(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0));
    UI::OffscreenMemoryDrawContext dc("Bench DrawContext");
    dc.Resize(UI::Size(kWidth, kHeight), scale);
    const std::vector<Draw> draws = Draws();
    const std::vector<UI::Rect> dirty = DirtyRects();
    for (auto _ : state) {
        PaintPass(dc, dirty, draws);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dirty.size() * draws.size()));
}
BENCHMARK(BM_PaintPass)->Arg(1)->Arg(2);

void BM_PaintPassFillReference(benchmark::State& state)
{
    const int32_t scale = static_cast<int32_t>(state.range(0));
    UI::Native::DIBSection section;
    section.Create(UI::Size(kWidth * scale, kHeight * scale), 1.0f);
    std::vector<Draw> draws = Draws();
    std::vector<UI::Rect> dirty = DirtyRects();
    for (Draw& d : draws)
        d.rect = d.rect.Scale(static_cast<float>(scale));
    for (UI::Rect& r : dirty)
        r = r.Scale(static_cast<float>(scale));
    for (auto _ : state) {
        for (const UI::Rect& area : dirty) {
            UI::FillRect(section.pixels, section.stride, area, area, 0xFF202020u, 255);
            for (const Draw& d : draws)
                UI::FillRect(section.pixels, section.stride, area, d.rect, d.colour, 255);
        }
        benchmark::DoNotOptimize(section.pixels);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dirty.size() * draws.size()));
}
BENCHMARK(BM_PaintPassFillReference)->Arg(1)->Arg(2);

constexpr int32_t kSmallWidth = 50;
constexpr int32_t kSmallHeight = 40;

// Through (0, 20) at slope 1/2; of its 2^29 + 1 pixels about 40 fall inside 50 x 40.
constexpr int32_t kLongHalf = 1 << 28;
const UI::Point kLongFrom(-kLongHalf, 20 - kLongHalf / 2);
const UI::Point kLongTo(kLongHalf, 20 + kLongHalf / 2);

void BM_LongSlantedLine(benchmark::State& state)
{
    UI::OffscreenMemoryDrawContext dc("Long line");
    dc.Resize(UI::Size(kSmallWidth, kSmallHeight), 1.0f);
    for (auto _ : state) {
        dc.DrawLine(kLongFrom, kLongTo, 0xFFFFFF, false, 128, 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LongSlantedLine)->Unit(benchmark::kMicrosecond);

// The same pixels: the line from where it enters the surface to where it leaves it.
void BM_LongSlantedLineVisibleReference(benchmark::State& state)
{
    UI::OffscreenMemoryDrawContext dc("Visible line");
    dc.Resize(UI::Size(kSmallWidth, kSmallHeight), 1.0f);
    for (auto _ : state) {
        dc.DrawLine(UI::Point(-1, 20), UI::Point(kSmallWidth, 20 + kSmallWidth / 2), 0xFFFFFF, false, 128, 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LongSlantedLineVisibleReference)->Unit(benchmark::kMicrosecond);

// Argument: the dotted line's logical length as a power of two.
void BM_LongDottedLineAtScaleTwo(benchmark::State& state)
{
    const int32_t half = int32_t{1} << (state.range(0) - 1);
    UI::OffscreenMemoryDrawContext dc("Long dotted line");
    dc.Resize(UI::Size(kSmallWidth, kSmallHeight), 2.0f);
    for (auto _ : state) {
        dc.DrawDottedLine(false, 10, -half, half, 0xFFFFFF, 255);
        dc.DrawDottedLine(true, 10, -half, half, 0xFFFFFF, 255);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LongDottedLineAtScaleTwo)->Arg(20)->Arg(28)->Unit(benchmark::kMicrosecond);

void BM_LongDottedLineAtScaleTwoVisibleReference(benchmark::State& state)
{
    UI::OffscreenMemoryDrawContext dc("Visible dotted line");
    dc.Resize(UI::Size(kSmallWidth, kSmallHeight), 2.0f);
    for (auto _ : state) {
        dc.DrawDottedLine(false, 10, 0, kSmallWidth, 0xFFFFFF, 255);
        dc.DrawDottedLine(true, 10, 0, kSmallHeight, 0xFFFFFF, 255);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LongDottedLineAtScaleTwoVisibleReference)->Unit(benchmark::kMicrosecond);

}  // namespace
