/*
 * Blends, copies and fills rectangles of 32-bit pixels whose top byte is alpha; rectangle edges
 * are inclusive. Each blit picks a pixel operation from the opacity and the alpha flag and hands
 * it to WalkRows, which limits the columns and passes on one run of pixels per row. The faster
 * blends go through BlendRow, which pairs a scalar function with an SSE2 one; the target's
 * alignment decides which of them handles a pixel, so both must give the same result. Nothing is
 * remembered between calls.
 */
#include "ui/graphics/PixelOps.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "QxBase/Util/RuntimeRandom.h"
#include "platform/vmath/Pixels.h"

namespace UI {

using PixelDetail::MixChannels;
using PixelDetail::RoundEven;
using PixelDetail::ScaledAlpha;

namespace {

// 255 / n for every n = k + as from 1 to 510, divided once when the program is built: the same
// single-precision quotients the formula asks for, without a division per pixel.
constexpr std::array<float, 511> kInverses = [] {
    // Entry 0 stays 0 and is never read: CompositePixel returns early for a source alpha of 0, so
    // its index is at least 1.
    std::array<float, 511> inverses{};
    for (size_t n = 1; n < inverses.size(); ++n)
        inverses[n] = 255.0f / static_cast<float>(n);
    return inverses;
}();

}  // namespace

// Source over destination with a translucent result. k is the share of the destination's alpha
// that shows through, and dividing by k + as turns both shares into colour weights. For alphas of
// 128 each, k = 127 x 128 / 255 = 64, the weights are 128 x 255 / 192 = 170 and 85, and the
// result's alpha is 255 - 127 x 127 / 255 = 192. Over an empty destination k is 0, so the source
// colour gets the full weight 255.
uint32_t CompositePixel(uint32_t dst, uint32_t src)
{
    const uint32_t as = src >> 24;
    const uint32_t ad = dst >> 24;
    if (as == 255)
        return src;
    if (as == 0)
        return dst;
    const auto k = static_cast<uint32_t>(
        RoundEven(static_cast<float>(255 - as) * static_cast<float>(ad) * (1.0f / 255.0f)) & 0xff);
    const float x = kInverses[k + as];
    const auto ws = static_cast<uint32_t>(RoundEven(static_cast<float>(as) * x));
    const auto wd = static_cast<uint32_t>(RoundEven(static_cast<float>(k) * x));
    const auto alpha =
        static_cast<uint32_t>(RoundEven(255.0f - static_cast<float>((255 - ad) * (255 - as)) * (1.0f / 255.0f)) & 0xff);
    return alpha << 24 | MixChannels(src, dst, ws, wd);
}

uint32_t CompositePixelCoverage(uint32_t dst, uint32_t color, float coverage)
{
    const int32_t a = std::clamp(RoundEven(static_cast<float>(color >> 24) * coverage), 0, 255);
    if (a == 255)
        return color;
    if (a == 0)
        return dst;
    return CompositePixel(dst, MakeColorWithAlpha(color, static_cast<uint32_t>(a)));
}

// Cuts the source to its bitmap, shifts the target by the same amount, cuts the target to its
// bitmap and the optional clip, and maps the outcome back to the source. Of the target rectangle
// only the top-left corner is read; its size comes from the source. A source of x 0 to 9 put at x
// = -3 gives target 0 to 6 and source 3 to 9.
void ClipBlitRects(Rect& sourceRect, Rect& targetRect, Size sourceSize, Size targetSize,
                   const checked_value<Rect>& clip)
{
    const Rect s = sourceRect;
    const Rect d = targetRect;
    const int32_t sl = std::max(0, s.x1);
    // With inclusive edges an empty span has its end one before its start. Each limit of this kind
    // stops at that, so a miss gives width 0 and not a negative width.
    const int32_t sr = std::max(std::min(s.x2, sourceSize.width - 1), sl - 1);
    const int32_t st = std::max(0, s.y1);
    const int32_t sb = std::max(std::min(s.y2, sourceSize.height - 1), st - 1);

    int32_t l = d.x1 + (sl - s.x1);
    int32_t r = std::min(d.x1 + (sr - s.x1), targetSize.width - 1);
    int32_t t = d.y1 + (st - s.y1);
    int32_t b = std::min(d.y1 + (sb - s.y1), targetSize.height - 1);
    l = std::max(0, l);
    r = std::max(r, l - 1);
    t = std::max(0, t);
    b = std::max(b, t - 1);

    if (clip.IsValid()) {
        const Rect& c = clip.Get();
        r = std::min(r, c.x2);
        l = std::max(l, c.x1);
        b = std::min(b, c.y2);
        t = std::max(t, c.y1);
        r = std::max(r, l - 1);
        b = std::max(b, t - 1);
    }

    // The constructor takes both x edges before the y edges. The source is derived from the final
    // target, so the two rectangles keep the same size and pixel pairing.
    targetRect = Rect(l, r, t, b);
    sourceRect = Rect(s.x1 + (l - d.x1), s.x1 + (r - d.x1), s.y1 + (t - d.y1), s.y1 + (b - d.y1));
}

namespace {

// Walks the source rectangle row by row, handing each row's run of pixels to `row` with the
// target run beside it. Columns stay inside both strides and rows at 0 or later.
template <typename RowOp>
void WalkRows(const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
              int32_t targetStride, Point targetPoint, RowOp&& row)
{
    // No bitmap heights are passed in, so the caller must already have cut the bottom rows, as
    // ClipBlitRects does.
    if (sourceRect.IsEmpty() || source == nullptr || target == nullptr)
        return;
    const int64_t width = sourceRect.Width();
    const int64_t height = sourceRect.Height();
    // Offsets into the rectangle that lie inside both bitmaps' columns.
    const int64_t x0 = std::max({int64_t{0}, -int64_t{sourceRect.x1}, -int64_t{targetPoint.x}});
    // Both limits are offsets shared by the two bitmaps, so a column cut on one side is skipped on
    // the other: a source starting at -2 and a target at -5 both begin at offset 5. The 64-bit
    // arithmetic keeps the negations and differences from overflowing.
    const int64_t x1 = std::min({width, int64_t{sourceStride} - sourceRect.x1, int64_t{targetStride} - targetPoint.x});
    const int64_t y0 = std::max({int64_t{0}, -int64_t{sourceRect.y1}, -int64_t{targetPoint.y}});
    if (x1 <= x0 || height <= y0)
        return;
    const auto count = static_cast<int32_t>(x1 - x0);
    for (int64_t y = y0; y < height; ++y) {
        const uint32_t* s = source + (sourceRect.y1 + y) * sourceStride + sourceRect.x1 + x0;
        uint32_t* t = target + (targetPoint.y + y) * targetStride + targetPoint.x + x0;
        row(s, t, count);
    }
}

void CopyRow(const uint32_t* s, uint32_t* t, int32_t count)
{
    // This copy counts bytes, hence four per pixel.
    VMath::Copy8u(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(t), count * 4);
}

// The vector forms of the row blends: four pixels per register, each channel widened to 16 bits,
// where (s x ws + d x wd + 128) >> 8 fits because ws + wd never exceeds 255.
namespace Simd {

// Each mask lane is all ones or all zeros, as the SSE2 comparisons produce, so the bitwise choice
// takes whole pixels.
inline __m128i Select(__m128i mask, __m128i whenSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

// Per-pixel weights in the 32-bit lanes, mixed into every channel of their pixel.
inline __m128i Mix(__m128i s, __m128i d, __m128i ws, __m128i wd)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // Copies the weight into the upper half of its lane; the unpacking below then doubles the
    // lane, which leaves one 16-bit weight beside each of the pixel's four channels.
    const __m128i ws16 = _mm_or_si128(ws, _mm_slli_epi32(ws, 16));
    const __m128i wd16 = _mm_or_si128(wd, _mm_slli_epi32(wd, 16));
    const __m128i wsLo = _mm_unpacklo_epi32(ws16, ws16);
    const __m128i wsHi = _mm_unpackhi_epi32(ws16, ws16);
    const __m128i wdLo = _mm_unpacklo_epi32(wd16, wd16);
    const __m128i wdHi = _mm_unpackhi_epi32(wd16, wd16);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), wsLo),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wdLo));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), wsHi),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wdHi));
    // Adding 128 rounds the division by 256: channels 200 and 40 with weights 100 and 155 give
    // (20000 + 6200 + 128) >> 8 = 102.
    lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
    return _mm_packus_epi16(lo, hi);
}

// The blends' common shape with a per pixel: a = 255 keeps s, a = 0 keeps d, else the mix with
// the source weight given and the destination weight 255 - a, opaque.
inline __m128i BlendWith(__m128i s, __m128i d, __m128i a, __m128i sourceWeight)
{
    const __m128i full = _mm_set1_epi32(255);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // All outcomes are computed and then selected by mask, without branches. The two ends need
    // their own cases because the mix divides by 256: at full weight 255 would become (65025 +
    // 128) >> 8 = 254, so opaque pixels would darken and empty ones would wear down the target.
    const __m128i mixed = _mm_or_si128(Mix(s, d, sourceWeight, _mm_sub_epi32(full, a)), opaque);
    const __m128i chosen = Select(_mm_cmpeq_epi32(a, full), s, mixed);
    return Select(_mm_cmpeq_epi32(a, _mm_setzero_si128()), d, chosen);
}

// BlendPixel (d, s, a).
inline __m128i Blend(__m128i s, __m128i d, __m128i a)
{
    return BlendWith(s, d, a, a);
}

// BlendPixelPremultiplied (d, s, a): the source counts whole.
inline __m128i BlendPremultiplied(__m128i s, __m128i d, __m128i a)
{
    // Here the weights can add up to more than 255. The 16-bit sums still fit as long as no source
    // channel exceeds its alpha: a x 255 + 255 x (255 - a) + 128 is 65153 at most. Pixels that are
    // not premultiplied break that bound.
    return BlendWith(s, d, a, _mm_set1_epi32(255));
}

inline __m128i SourceAlpha(__m128i s)
{
    // A logical shift, so alphas above 127 do not turn negative.
    return _mm_srli_epi32(s, 24);
}

// round(srcA x (1/255) x alpha), the same single-precision products as the scalar form.
inline __m128i ScaledAlpha(__m128i s, __m128 alpha)
{
    const __m128 sourceAlpha = _mm_cvtepi32_ps(SourceAlpha(s));
    // Keep the order of the two products: grouping them differently can change the last bit and
    // with it the rounding, and the scalar and vector parts of a row would then differ. Alpha 128
    // at opacity 128 gives 64.25, so 64.
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(sourceAlpha, _mm_set1_ps(1.0f / 255.0f)), alpha));
}

}  // namespace Simd

// Scalar code up to the first 16-byte aligned target pixel, sixteen pixels per step from there,
// scalar code for the rest. Every blend keeps the target where the source alpha is 0, so sixteen
// such pixels leave the target unread and unwritten: a layer that is mostly empty costs little
// more than reading it.
template <typename Scalar, typename Vector>
void BlendRow(const uint32_t* s, uint32_t* t, int32_t count, Scalar&& scalar, Vector&& vector)
{
    int32_t i = 0;
    // The aligned loads and stores below fault on any other address. Pixels are four bytes wide,
    // so at most three are handled here. The source may have another alignment and is loaded
    // unaligned.
    while (i < count && (reinterpret_cast<uintptr_t>(t + i) & 15u) != 0) {
        t[i] = scalar(t[i], s[i]);
        ++i;
    }
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 16 <= count; i += 16) {
        __m128i sv[4];
        for (int32_t k = 0; k < 4; ++k)
            sv[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4 * k));
        // After the four registers are ORed together, the alpha bits are zero only if all sixteen
        // pixels have alpha 0.
        const __m128i alphas =
            _mm_and_si128(_mm_or_si128(_mm_or_si128(sv[0], sv[1]), _mm_or_si128(sv[2], sv[3])), alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())) == 0xffff)
            continue;
        for (int32_t k = 0; k < 4; ++k) {
            __m128i* at = reinterpret_cast<__m128i*>(t + i + 4 * k);
            _mm_store_si128(at, vector(sv[k], _mm_load_si128(at)));
        }
    }
    for (; i < count; ++i)
        t[i] = scalar(t[i], s[i]);
}

void BlendRowBySourceAlpha(const uint32_t* s, uint32_t* t, int32_t count)
{
    // The scalar function takes the destination first and the vector one the source first.
    // Swapping either still compiles, since both arguments have the same type.
    BlendRow(
        s, t, count, [](uint32_t d, uint32_t p) { return BlendPixel(d, p, p >> 24); },
        [](__m128i p, __m128i d) { return Simd::Blend(p, d, Simd::SourceAlpha(p)); });
}

void BlendRowByScaledAlpha(const uint32_t* s, uint32_t* t, int32_t count, uint8_t alpha)
{
    const __m128 alphaVector = _mm_set1_ps(static_cast<float>(alpha));
    BlendRow(
        s, t, count, [alpha](uint32_t d, uint32_t p) { return BlendPixel(d, p, ScaledAlpha(p >> 24, alpha)); },
        [alphaVector](__m128i p, __m128i d) { return Simd::Blend(p, d, Simd::ScaledAlpha(p, alphaVector)); });
}

// Any alpha but the one that selects full opacity: a blend by source alpha times that alpha.
void BlitScaledAlpha(const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                     int32_t targetStride, Point targetPoint, uint8_t alpha)
{
    WalkRows(source, sourceStride, sourceRect, target, targetStride, targetPoint,
             [alpha](const uint32_t* s, uint32_t* t, int32_t count) { BlendRowByScaledAlpha(s, t, count, alpha); });
}

template <typename PixelOp>
void BlitEachPixel(const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                   int32_t targetStride, Point targetPoint, PixelOp&& op)
{
    // Visits pixels left to right and top to bottom; the dithered blend depends on that order,
    // because each pixel may advance its generator.
    WalkRows(source, sourceStride, sourceRect, target, targetStride, targetPoint,
             [&op](const uint32_t* s, uint32_t* t, int32_t count) {
                 for (int32_t i = 0; i < count; ++i)
                     t[i] = op(t[i], s[i]);
             });
}

// The generator of the dithered blend: the C runtime's rand() formula, restarted at 1 per call.
struct Dither {
    uint32_t state = 1;
    int32_t Draw() { return static_cast<int32_t>(Util::NextRuntimeRandom(state)); }
};

uint32_t DitheredBlend(uint32_t dst, uint32_t src, Dither& dither)
{
    const uint32_t as = src >> 24;
    if (as == 255)
        return src;
    if (as == 0)
        return dst;
    // Drawn only for partly transparent pixels, so opaque and empty ones leave the sequence where
    // it was. The difference of two draws centres the noise on zero.
    const int32_t r1 = dither.Draw();
    const int32_t r2 = dither.Draw();
    // The cast to int8_t bounds the noise to -128 to 127, and all three channels share it, so it
    // varies brightness and not hue.
    const auto noise = static_cast<int8_t>(
        static_cast<uint8_t>(RoundEven(static_cast<float>(r1 - r2) * 128.0f * (1.0f / 32767.0f)) & 0xff));
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t s = static_cast<int32_t>((src >> shift) & 0xff);
        const int32_t d = static_cast<int32_t>((dst >> shift) & 0xff);
        // Stays within a byte at both extremes: 0 - 128 + 128 gives 0, and 65025 + 127 + 128 =
        // 65280 gives exactly 255 after the shift.
        const int32_t c = (s * static_cast<int32_t>(as) + d * static_cast<int32_t>(255 - as) + noise + 128) >> 8;
        result |= static_cast<uint32_t>(c & 0xff) << shift;
    }
    return result;
}

}  // namespace

void BlitPixels(bool hasAlpha, const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                int32_t targetStride, Point targetPoint, uint8_t alpha)
{
    // Below full opacity hasAlpha is not consulted: the source's alpha byte counts for both kinds
    // of bitmap.
    if (alpha != 255)
        BlitScaledAlpha(source, sourceStride, sourceRect, target, targetStride, targetPoint, alpha);
    else if (!hasAlpha)
        WalkRows(source, sourceStride, sourceRect, target, targetStride, targetPoint, CopyRow);
    else
        WalkRows(source, sourceStride, sourceRect, target, targetStride, targetPoint, BlendRowBySourceAlpha);
}

void BlitPixelsThreshold(bool hasAlpha, const uint32_t* source, int32_t sourceStride, const Rect& sourceRect,
                         uint32_t* target, int32_t targetStride, Point targetPoint, uint8_t alpha)
{
    // The threshold applies only at full opacity; every other value blends smoothly, just as
    // BlitPixels does.
    if (alpha != 255)
        BlitScaledAlpha(source, sourceStride, sourceRect, target, targetStride, targetPoint, alpha);
    else if (!hasAlpha)
        WalkRows(source, sourceStride, sourceRect, target, targetStride, targetPoint, CopyRow);
    else
        BlitEachPixel(source, sourceStride, sourceRect, target, targetStride, targetPoint,
                      [](uint32_t d, uint32_t s) { return BlendPixelThreshold(d, s, s >> 24); });
}

void BlitPixelsDithered(bool hasAlpha, const uint32_t* source, int32_t sourceStride, const Rect& sourceRect,
                        uint32_t* target, int32_t targetStride, Point targetPoint, uint8_t alpha)
{
    // Here 0 selects the copy or the dithering, unlike the 255 of the two blits above. An alpha of
    // 255 takes the scaled blend, which leaves the source alpha as it is and adds no noise.
    if (alpha != 0) {
        BlitScaledAlpha(source, sourceStride, sourceRect, target, targetStride, targetPoint, alpha);
    } else if (!hasAlpha) {
        WalkRows(source, sourceStride, sourceRect, target, targetStride, targetPoint, CopyRow);
    } else {
        // Made anew for each call, so equal input gives equal output.
        Dither dither;
        BlitEachPixel(source, sourceStride, sourceRect, target, targetStride, targetPoint,
                      [&dither](uint32_t d, uint32_t s) { return DitheredBlend(d, s, dither); });
    }
}

// Computes the target's resulting alpha, where the row blends make a mixed pixel opaque. It suits
// targets that are themselves translucent.
void CompositeRect(const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                   int32_t targetStride, Point targetPoint)
{
    BlitEachPixel(source, sourceStride, sourceRect, target, targetStride, targetPoint, CompositePixel);
}

void BlendPremultipliedRect(const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                            int32_t targetStride, Point targetPoint)
{
    WalkRows(source, sourceStride, sourceRect, target, targetStride, targetPoint,
             [](const uint32_t* s, uint32_t* t, int32_t count) {
                 BlendRow(
                     s, t, count, [](uint32_t d, uint32_t p) { return BlendPixelPremultiplied(d, p, p >> 24); },
                     [](__m128i p, __m128i d) { return Simd::BlendPremultiplied(p, d, Simd::SourceAlpha(p)); });
             });
}

void FillRect(uint32_t* target, int32_t stride, const Rect& clip, const Rect& rect, uint32_t color, uint8_t alpha)
{
    // The target's size is not passed in, so the clip must lie inside it; rect may extend beyond
    // the clip.
    const Rect region(std::max(rect.x1, clip.x1), std::min(rect.x2, clip.x2), std::max(rect.y1, clip.y1),
                      std::min(rect.y2, clip.y2));
    if (region.IsEmpty() || target == nullptr)
        return;
    const auto width = static_cast<int32_t>(region.Width());
    uint32_t* row = target + int64_t{region.y1} * stride + region.x1;
    // Stores the colour whole, its top byte included. The path below ignores that byte and uses
    // the alpha argument.
    if (alpha == 255) {
        for (int32_t y = region.y1; y <= region.y2; ++y, row += stride) {
            if (width == 1)
                *row = color;
            else
                VMath::Set32u(color, row, width);
        }
        return;
    }
    // The kept share is counted in 256ths, to match the scale of 8 bits in the multiply. At alpha
    // 0 it would be 256, which a byte cannot hold, so 255 is used.
    const auto keep = static_cast<uint8_t>(alpha == 0 ? 255 : 256 - alpha);
    const uint8_t factors[3] = {keep, keep, keep};
    // In memory order, lowest byte first. With alpha 128, a target channel of 100 and a colour
    // channel of 200, 100 x 128 / 256 = 50 is kept and 200 x 128 / 255 = 100 is added, giving 150.
    const uint8_t added[4] = {static_cast<uint8_t>((color & 0xff) * alpha / 255),
                              static_cast<uint8_t>(((color >> 8) & 0xff) * alpha / 255),
                              static_cast<uint8_t>(((color >> 16) & 0xff) * alpha / 255), alpha};
    for (int32_t y = region.y1; y <= region.y2; ++y, row += stride) {
        auto* bytes = reinterpret_cast<uint8_t*>(row);
        VMath::MulC8uAC4InPlaceSfs(factors, bytes, width, 8);
        VMath::AddC8uC4InPlaceSfs(added, bytes, width, 0);
    }
}

}  // namespace UI
