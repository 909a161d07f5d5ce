#include "ui/graphics/ResampleBlit.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "ui/graphics/DIBits.h"
#include "ui/graphics/PixelOps.h"

namespace UI {

namespace {

// Left and top at least 0, right and bottom at most width - 1 and height - 1.
Rect LimitTo(const Rect& rect, int32_t width, int32_t height)
{
    return Rect(std::max(rect.x1, 0), std::min(rect.x2, width - 1), std::max(rect.y1, 0),
                std::min(rect.y2, height - 1));
}

// The blit's own limits: left, right and bottom into the memory, top at least 0. A rectangle
// reaching outside is squeezed into the part that remains.
Rect LimitEdges(const Rect& rect, int32_t stride, int32_t height)
{
    return Rect(std::clamp(rect.x1, 0, stride - 1), std::clamp(rect.x2, 0, stride - 1), std::max(rect.y1, 0),
                std::clamp(rect.y2, 0, height - 1));
}

// The source span F .. G that target row or column `index` covers, for a factor D = source
// extent / target extent.
struct Span {
    int32_t first;
    int32_t last;
};

Span CoveredSpan(int32_t index, float factor, int32_t sourceExtent)
{
    const float start = (static_cast<float>(index) - 0.5f) * factor;
    const float end = start + factor;
    int32_t f = std::clamp(static_cast<int32_t>(start), 0, sourceExtent - 1);
    int32_t g = std::clamp(static_cast<int32_t>(end), 0, sourceExtent - 1);
    if (f != g) {
        if (end - static_cast<float>(g) >= static_cast<float>(g) - start)
            ++f;
        else
            --g;
    }
    return {f, g};
}

// The four channels of a pixel as 32-bit lanes, blue first.
inline __m128i Lanes(uint32_t pixel)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero), zero);
}

// Each lane rounded to the nearest integer, ties to even, limited to 0 .. 255 and packed.
inline uint32_t Pack(__m128 channels)
{
    const __m128i rounded = _mm_cvtps_epi32(channels);
    const __m128i words = _mm_packs_epi32(rounded, rounded);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

struct Source {
    const uint32_t* origin;  // the limited rectangle's top-left pixel
    int32_t stride;
    int32_t width;
    int32_t height;
    uint32_t At(int32_t x, int32_t y) const { return origin[int64_t{y} * stride + x]; }
};

uint32_t AreaAverage(const Source& source, Span rows, Span columns)
{
    if (rows.first == rows.last && columns.first == columns.last)
        return source.At(columns.first, rows.first);
    __m128i sums = _mm_setzero_si128();
    for (int32_t y = rows.first; y <= rows.last; ++y)
        for (int32_t x = columns.first; x <= columns.last; ++x)
            sums = _mm_add_epi32(sums, Lanes(source.At(x, y)));
    const int32_t count = (rows.last - rows.first + 1) * (columns.last - columns.first + 1);
    const float scale = count < 2 ? 1.0f : 1.0f / static_cast<float>(count);
    return Pack(_mm_mul_ps(_mm_cvtepi32_ps(sums), _mm_set1_ps(scale)));
}

// The sample position of target index i for a factor D, and its two neighbours and weight.
struct Sample {
    int32_t first;
    int32_t second;
    float weight;
};

Sample BilinearSample(int32_t index, float factor, int32_t sourceExtent)
{
    const float position = std::max((static_cast<float>(index) + 0.5f - 0.5f / factor) * factor, 0.0f);
    const int32_t first = std::clamp(static_cast<int32_t>(position), 0, sourceExtent - 1);
    const int32_t second = std::min(first + 1, sourceExtent - 1);
    return {first, second, position - static_cast<float>(first)};
}

// (1 - fx)(1 - fy) p00 + fx (1 - fy) p10 + (1 - fx) fy p01 + fx fy p11, summed in that order.
uint32_t Bilinear(const Source& source, Sample ys, Sample xs)
{
    const float fx = xs.weight;
    const float fy = ys.weight;
    const __m128 w00 = _mm_set1_ps((1.0f - fx) * (1.0f - fy));
    const __m128 w10 = _mm_set1_ps(fx * (1.0f - fy));
    const __m128 w01 = _mm_set1_ps((1.0f - fx) * fy);
    const __m128 w11 = _mm_set1_ps(fx * fy);
    const __m128 p00 = _mm_cvtepi32_ps(Lanes(source.At(xs.first, ys.first)));
    const __m128 p10 = _mm_cvtepi32_ps(Lanes(source.At(xs.second, ys.first)));
    const __m128 p01 = _mm_cvtepi32_ps(Lanes(source.At(xs.first, ys.second)));
    const __m128 p11 = _mm_cvtepi32_ps(Lanes(source.At(xs.second, ys.second)));
    __m128 sum = _mm_add_ps(_mm_mul_ps(w00, p00), _mm_mul_ps(w10, p10));
    sum = _mm_add_ps(sum, _mm_mul_ps(w01, p01));
    sum = _mm_add_ps(sum, _mm_mul_ps(w11, p11));
    return Pack(sum);
}

// The columns' spans and samples depend on the column alone: worked out once per call for
// targets up to this wide (on the stack, nothing allocated), per pixel beyond.
constexpr int32_t kCachedColumns = 2048;

}  // namespace

void ResampleBlit(const uint32_t* source, int32_t sourceStride, int32_t sourceHeight, Rect sourceRect, uint32_t* target,
                  int32_t targetStride, int32_t targetHeight, Rect targetRect, const checked_value<Rect>& clip,
                  bool useSourceAlpha, uint8_t alpha, int mode)
{
    if (source == nullptr || target == nullptr)
        return;
    if (sourceRect.Width() == targetRect.Width() && sourceRect.Height() == targetRect.Height()) {
        // Unscaled: cut both rectangles to their memory and the clip, then one blit.
        ClipBlitRects(sourceRect, targetRect, Size(sourceStride, sourceHeight), Size(targetStride, targetHeight), clip);
        if (!targetRect.IsEmpty())
            BlitPixels(useSourceAlpha, source, sourceStride, sourceRect, target, targetStride,
                       Point(targetRect.x1, targetRect.y1), 255);
        return;
    }
    if ((mode != kResampleAreaAverage && mode != kResampleBilinear) || sourceStride <= 0 || sourceHeight <= 0 ||
        targetStride <= 0 || targetHeight <= 0)
        return;

    const Rect from = LimitEdges(sourceRect, sourceStride, sourceHeight);
    const Rect to = LimitEdges(targetRect, targetStride, targetHeight);
    if (from.IsEmpty() || to.IsEmpty())
        return;
    const auto targetWidth = static_cast<int32_t>(to.Width());
    const auto targetRows = static_cast<int32_t>(to.Height());
    // The loops' extent, relative to the limited target's top-left.
    Rect loops(0, targetWidth - 1, 0, targetRows - 1);
    if (clip.IsValid()) {
        const Rect& c = clip.Get();
        loops = Rect(std::max(loops.x1, c.x1 - to.x1), std::min(loops.x2, c.x2 - to.x1),
                     std::max(loops.y1, c.y1 - to.y1), std::min(loops.y2, c.y2 - to.y1));
        if (loops.IsEmpty())
            return;
    }

    const Source pixels{source + int64_t{from.y1} * sourceStride + from.x1, sourceStride,
                        static_cast<int32_t>(from.Width()), static_cast<int32_t>(from.Height())};
    const float dx = static_cast<float>(pixels.width) / static_cast<float>(targetWidth);
    const float dy = static_cast<float>(pixels.height) / static_cast<float>(targetRows);

    const int32_t columns = loops.x2 - loops.x1 + 1;
    const bool cached = columns <= kCachedColumns;
    Span columnSpans[kCachedColumns];
    Sample columnSamples[kCachedColumns];
    if (cached) {
        for (int32_t i = 0; i < columns; ++i) {
            if (mode == kResampleAreaAverage)
                columnSpans[i] = CoveredSpan(loops.x1 + i, dx, pixels.width);
            else
                columnSamples[i] = BilinearSample(loops.x1 + i, dx, pixels.width);
        }
    }

    // A magnified row that reads the same source rows as the one above it comes out the same: when
    // it replaces what was there, and the target is other memory than the source, it is copied.
    const bool rowsRepeat = !useSourceAlpha && source != target;
    const uint32_t* previous = nullptr;
    Span previousRows{-1, -1};
    Sample previousYs{-1, -1, 0.0f};
    for (int32_t r = loops.y1; r <= loops.y2; ++r) {
        uint32_t* row = target + int64_t{to.y1 + r} * targetStride + to.x1;
        const Span rows = CoveredSpan(r, dy, pixels.height);
        const Sample ys = BilinearSample(r, dy, pixels.height);
        if (rowsRepeat) {
            const bool same =
                mode == kResampleAreaAverage
                    ? rows.first == previousRows.first && rows.last == previousRows.last
                    : ys.first == previousYs.first && ys.second == previousYs.second && ys.weight == previousYs.weight;
            if (same && previous != nullptr) {
                std::copy(previous + loops.x1, previous + loops.x2 + 1, row + loops.x1);
                continue;
            }
            previous = row;
            previousRows = rows;
            previousYs = ys;
        }
        for (int32_t c = loops.x1; c <= loops.x2; ++c) {
            const int32_t i = c - loops.x1;
            uint32_t s = 0;
            if (mode == kResampleAreaAverage)
                s = AreaAverage(pixels, rows, cached ? columnSpans[i] : CoveredSpan(c, dx, pixels.width));
            else
                s = Bilinear(pixels, ys, cached ? columnSamples[i] : BilinearSample(c, dx, pixels.width));
            uint32_t& t = row[c];
            if (!useSourceAlpha)
                t = s;
            else if (alpha == 255)
                t = CompositePixel(t, s);
            else
                t = BlendPixel(t, s, PixelDetail::ScaledAlpha(s >> 24, alpha));
        }
    }
}

void ResampleBitsInto(const std::shared_ptr<DIBits>& source, Rect sourceRect, const std::shared_ptr<DIBits>& target,
                      Rect targetRect)
{
    if (!source || !target || !source->pixels || !target->pixels)
        return;
    target->hasAlpha = source->hasAlpha;
    const Rect from = LimitTo(sourceRect, source->width, source->height);
    const Rect to = LimitTo(targetRect, target->width, target->height);
    if (from.IsEmpty() || to.IsEmpty())
        return;
    ResampleBlit(source->pixels.get(), source->stride, source->height, from, target->pixels.get(), target->stride,
                 target->height, to, checked_value<Rect>(), false, 255, kResampleAreaAverage);
}

}  // namespace UI
