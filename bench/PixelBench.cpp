#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "bench/CountedAllocations.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/Rasterisers.h"
#include "ui/graphics/ResampleBlit.h"

// What the pixel arithmetic costs, in megapixels per second of the area it writes, with the
// allocations it makes per call. Each measured routine stands beside a reference in the same
// binary: the plain per-pixel loop of the same formula (what the vector paths must beat), a bare
// memory copy or fill, a nearest-neighbour scale, or the integer rasterisers that draw the same
// shape at scale 1.

namespace {

using UI::Point;
using UI::Rect;

constexpr int32_t kSide = 512;
constexpr int64_t kArea = int64_t{kSide} * kSide;

// Pixels of every kind of alpha, the same every run.
std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(count);
    for (uint32_t& p : pixels)
        p = random();
    return pixels;
}

// Reports the rate of `pixelsPerCall` and the allocations counted since `before`.
void Report(benchmark::State& state, int64_t pixelsPerCall, uint64_t before)
{
    const auto calls = static_cast<double>(state.iterations());
    state.counters["Mpx/s"] =
        benchmark::Counter(calls * static_cast<double>(pixelsPerCall) / 1e6, benchmark::Counter::kIsRate);
    state.counters["allocs/call"] = static_cast<double>(allocations.load() - before) / std::max(calls, 1.0);
}

// --- Per-pixel operations --------------------------------------------------------------------

// One operation of (destination, source) over a whole surface of random pixels per call.
template <typename PixelOp>
void MeasurePixelOp(benchmark::State& state, PixelOp op)
{
    const std::vector<uint32_t> source = RandomPixels(kArea, 1);
    std::vector<uint32_t> target = RandomPixels(kArea, 2);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        for (int64_t i = 0; i < kArea; ++i)
            target[i] = op(target[i], source[i]);
        benchmark::DoNotOptimize(target.data());
    }
    Report(state, kArea, before);
}

void BM_BlendPixel(benchmark::State& state)
{
    MeasurePixelOp(state, [](uint32_t d, uint32_t s) { return UI::BlendPixel(d, s, s >> 24); });
}
BENCHMARK(BM_BlendPixel);

// The reference: the same mix channel by channel in floating point.
void BM_BlendPixelFloatReference(benchmark::State& state)
{
    MeasurePixelOp(state, [](uint32_t d, uint32_t s) {
        const float a = static_cast<float>(s >> 24) / 255.0f;
        uint32_t result = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const float sc = static_cast<float>((s >> shift) & 0xff);
            const float dc = static_cast<float>((d >> shift) & 0xff);
            result |= static_cast<uint32_t>(sc * a + dc * (1.0f - a) + 0.5f) << shift;
        }
        return result;
    });
}
BENCHMARK(BM_BlendPixelFloatReference);

void BM_CompositePixel(benchmark::State& state)
{
    MeasurePixelOp(state, UI::CompositePixel);
}
BENCHMARK(BM_CompositePixel);

// --- Blits -------------------------------------------------------------------------------------

// The four forms of BlitPixels: 0 copies rows (no alpha), 1 blends by source alpha, 2 blends by
// source alpha x 128, 3 the same without hasAlpha. The second argument is 1 for a 16-byte aligned
// target, 0 for one a pixel off.
struct BlitForm {
    bool hasAlpha;
    uint8_t alpha;
};
constexpr BlitForm kForms[4] = {{false, 255}, {true, 255}, {true, 128}, {false, 128}};

struct BlitSetup {
    explicit BlitSetup(bool aligned)
        : source(RandomPixels(kArea + 4, 5)), background(RandomPixels(kArea + 4, 6)), target(background),
          offset(aligned ? 0 : 1)
    {
        // std::vector's storage is 16-byte aligned here; the offset moves the target off it.
        while ((reinterpret_cast<uintptr_t>(target.data() + offset) & 15u) != (aligned ? 0u : 4u))
            ++offset;
    }
    uint32_t* Target() { return target.data() + offset; }
    std::vector<uint32_t> source;
    std::vector<uint32_t> background;
    std::vector<uint32_t> target;
    int32_t offset;
};

// Each call blends onto the same background, so that every call does the same work.
template <typename Call>
void MeasureBlit(benchmark::State& state, BlitSetup& setup, Call call)
{
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        state.PauseTiming();
        std::copy(setup.background.begin(), setup.background.end(), setup.target.begin());
        state.ResumeTiming();
        call(setup.source.data(), setup.Target());
        benchmark::DoNotOptimize(setup.target.data());
    }
    Report(state, kArea, before);
}

const Rect kWhole(0, kSide - 1, 0, kSide - 1);

void BM_BlitPixels(benchmark::State& state)
{
    const BlitForm form = kForms[state.range(0)];
    BlitSetup setup(state.range(1) != 0);
    MeasureBlit(state, setup, [form](const uint32_t* source, uint32_t* target) {
        UI::BlitPixels(form.hasAlpha, source, kSide, kWhole, target, kSide, Point(0, 0), form.alpha);
    });
}
BENCHMARK(BM_BlitPixels)->ArgsProduct({{0, 1, 2, 3}, {1, 0}});

// The reference: the per-pixel formulas the vector paths must equal; a plain copy for the copy.
void BM_BlitPixelsScalarReference(benchmark::State& state)
{
    const BlitForm form = kForms[state.range(0)];
    BlitSetup setup(state.range(1) != 0);
    MeasureBlit(state, setup, [form](const uint32_t* source, uint32_t* target) {
        if (form.alpha == 255 && !form.hasAlpha) {
            std::copy(source, source + kArea, target);
            return;
        }
        for (int64_t i = 0; i < kArea; ++i) {
            const uint32_t sa = source[i] >> 24;
            const uint32_t a = form.alpha == 255
                                   ? sa
                                   : static_cast<uint32_t>(std::lrintf(static_cast<float>(sa) * (1.0f / 255.0f) *
                                                                       static_cast<float>(form.alpha)));
            target[i] = UI::BlendPixel(target[i], source[i], a);
        }
    });
}
BENCHMARK(BM_BlitPixelsScalarReference)->ArgsProduct({{0, 1, 2, 3}, {1, 0}});

void BM_BlendPremultipliedRect(benchmark::State& state)
{
    BlitSetup setup(state.range(0) != 0);
    for (uint32_t& p : setup.source) {
        const uint32_t a = p >> 24;
        uint32_t premultiplied = a << 24;
        for (int shift = 0; shift < 24; shift += 8)
            premultiplied |= (((p >> shift) & 0xff) * a / 255) << shift;
        p = premultiplied;
    }
    MeasureBlit(state, setup, [](const uint32_t* source, uint32_t* target) {
        UI::BlendPremultipliedRect(source, kSide, kWhole, target, kSide, Point(0, 0));
    });
}
BENCHMARK(BM_BlendPremultipliedRect)->Arg(1)->Arg(0);

// --- Fills -------------------------------------------------------------------------------------

void BM_FillRect(benchmark::State& state)
{
    const auto alpha = static_cast<uint8_t>(state.range(0));
    std::vector<uint32_t> target = RandomPixels(kArea, 7);
    const Rect all(0, kSide - 1, 0, kSide - 1);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        UI::FillRect(target.data(), kSide, all, all, 0xff336699u, alpha);
        benchmark::DoNotOptimize(target.data());
    }
    Report(state, kArea, before);
}
BENCHMARK(BM_FillRect)->Arg(255)->Arg(128);

// The reference: std::fill for the opaque fill, the fill's formula pixel by pixel otherwise.
void BM_FillRectScalarReference(benchmark::State& state)
{
    const auto alpha = static_cast<uint32_t>(state.range(0));
    std::vector<uint32_t> target = RandomPixels(kArea, 7);
    const uint32_t color = 0xff336699u;
    const uint32_t keep = 256 - alpha;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        if (alpha == 255) {
            std::fill(target.begin(), target.end(), color);
        } else {
            for (uint32_t& p : target) {
                uint32_t result = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t c = (((p >> shift) & 0xff) * keep + 128) >> 8;
                    result |= std::min(c + ((color >> shift) & 0xff) * alpha / 255, 255u) << shift;
                }
                p = result | std::min((p >> 24) + alpha, 255u) << 24;
            }
        }
        benchmark::DoNotOptimize(target.data());
    }
    Report(state, kArea, before);
}
BENCHMARK(BM_FillRectScalarReference)->Arg(255)->Arg(128);

// --- Resampling ----------------------------------------------------------------------------------

// Arguments: mode, source side, target side. The rate counts target pixels.
void BM_ResampleBlit(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const auto sourceSide = static_cast<int32_t>(state.range(1));
    const auto targetSide = static_cast<int32_t>(state.range(2));
    const std::vector<uint32_t> source = RandomPixels(static_cast<size_t>(sourceSide) * sourceSide, 8);
    std::vector<uint32_t> target(static_cast<size_t>(targetSide) * targetSide);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        UI::ResampleBlit(source.data(), sourceSide, sourceSide, Rect(0, sourceSide - 1, 0, sourceSide - 1),
                         target.data(), targetSide, targetSide, Rect(0, targetSide - 1, 0, targetSide - 1), {}, false,
                         255, mode);
        benchmark::DoNotOptimize(target.data());
    }
    Report(state, int64_t{targetSide} * targetSide, before);
}
BENCHMARK(BM_ResampleBlit)->Args({0, 256, 512})->Args({0, 512, 256})->Args({1, 256, 512});

// The reference: nearest-neighbour scaling, the least a scaled blit can do.
void BM_ResampleNearestReference(benchmark::State& state)
{
    const auto sourceSide = static_cast<int32_t>(state.range(1));
    const auto targetSide = static_cast<int32_t>(state.range(2));
    const std::vector<uint32_t> source = RandomPixels(static_cast<size_t>(sourceSide) * sourceSide, 8);
    std::vector<uint32_t> target(static_cast<size_t>(targetSide) * targetSide);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        for (int32_t y = 0; y < targetSide; ++y) {
            const int32_t sy = y * sourceSide / targetSide;
            for (int32_t x = 0; x < targetSide; ++x)
                target[static_cast<size_t>(y) * targetSide + x] =
                    source[static_cast<size_t>(sy) * sourceSide + x * sourceSide / targetSide];
        }
        benchmark::DoNotOptimize(target.data());
    }
    Report(state, int64_t{targetSide} * targetSide, before);
}
BENCHMARK(BM_ResampleNearestReference)->Args({0, 256, 512})->Args({0, 512, 256});

// --- AGG shapes ----------------------------------------------------------------------------------

// A rounded rectangle of 200 x 100 logical units, radius 8, at scale 1 or 2; the rate counts the
// device pixels of its box.
void BM_AGGRoundedRect(benchmark::State& state)
{
    const auto scale = static_cast<float>(state.range(0));
    std::vector<uint32_t> pixels(kArea, 0xff000000u);
    UI::AGGRenderHelperRGBA helper(pixels.data(), kSide, kSide, kSide, scale, nullptr);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        helper.FillRoundedRect(Rect(10, 209, 10, 109), 8.0f, 8.0f, UI::AGGColor(0xc0336699u));
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, static_cast<int64_t>(200 * 100 * scale * scale), before);
}
BENCHMARK(BM_AGGRoundedRect)->Arg(1)->Arg(2);

// The reference at scale 1: the integer rasterisers' rounded rectangle (band plus centre).
void BM_IntegerRoundedRectReference(benchmark::State& state)
{
    std::vector<uint32_t> pixels(kArea, 0xff000000u);
    const Rect all(0, kSide - 1, 0, kSide - 1);
    const Rect shape(10, 209, 10, 109);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        UI::FillRoundRectBand(pixels.data(), kSide, all, shape, 8, 0xff336699u, 0xc0);
        UI::FillRect(pixels.data(), kSide, all, Rect(18, 201, 18, 101), 0xff336699u, 0xc0);
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, 200 * 100, before);
}
BENCHMARK(BM_IntegerRoundedRectReference);

// A 512-point polyline across the surface, 1.5 units wide; the rate counts points.
void BM_AGGPolyline512(benchmark::State& state)
{
    std::vector<float> xs(512);
    std::vector<float> ys(512);
    for (int i = 0; i < 512; ++i) {
        xs[i] = static_cast<float>(i);
        ys[i] = 256.0f + 200.0f * std::sin(static_cast<float>(i) * 0.05f);
    }
    std::vector<uint32_t> pixels(kArea, 0xff000000u);
    auto helper = std::make_shared<UI::AGGRenderHelperRGBA>(pixels.data(), kSide, kSide, kSide, 1.0f, nullptr);
    UI::AGGPainter painter("Bench Curve", helper);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        painter.DrawPolyline(xs.data(), ys.data(), 512, 1.5f, 0xffffffffu, 1.0f);
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, 512, before);
}
BENCHMARK(BM_AGGPolyline512);

// The reference: the same 511 segments as thin integer lines.
void BM_PixelLinePolylineReference(benchmark::State& state)
{
    std::vector<int32_t> ys(512);
    for (int i = 0; i < 512; ++i)
        ys[i] = static_cast<int32_t>(256.0f + 200.0f * std::sin(static_cast<float>(i) * 0.05f));
    std::vector<uint32_t> pixels(kArea, 0xff000000u);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting inside;
        UI::PixelLine line;
        line.colour = 0xffffffffu;
        line.pixels = pixels.data();
        line.stride = kSide;
        line.clip = {0, 0, kSide - 1, kSide - 1};
        for (int i = 1; i < 512; ++i) {
            line.x0 = i - 1;
            line.y0 = ys[i - 1];
            line.x1 = i;
            line.y1 = ys[i];
            line.Draw();
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, 512, before);
}
BENCHMARK(BM_PixelLinePolylineReference);

}  // namespace
