#pragma once

#include <xmmintrin.h>
#include <algorithm>

#include <cmath>
#include <cstdint>

#include "controller/CheckedValue.h"
#include "ui/core/Geometry.h"

// The pixel arithmetic every classic window draws with. Pixels and colours are 0xAARRGGBB (bytes
// blue, green, red, alpha in memory), straight alpha except where a name says premultiplied,
// rows top-down, strides in pixels. The arithmetic is exact: the same inputs give the same bytes
// on every path, vector or scalar. All of it runs on the UI thread while a window paints and
// touches nothing but its arguments.
namespace UI {

namespace PixelDetail {

// Single-precision value to the nearest integer, ties to even (the processor's default mode).
inline int32_t RoundEven(float value)
{
    return static_cast<int32_t>(std::lrintf(value));
}

// (s x ws + d x wd + 128) >> 8 on blue, green and red at once: red and blue in the 0x00ff00ff
// lanes, green in the 0x0000ff00 lane. The alpha byte of the result is 0.
inline uint32_t MixChannels(uint32_t s, uint32_t d, uint32_t ws, uint32_t wd)
{
    const uint32_t rb = (((s & 0x00ff00ffu) * ws + (d & 0x00ff00ffu) * wd + 0x00800080u) >> 8) & 0x00ff00ffu;
    const uint32_t g = (((s & 0x0000ff00u) * ws + (d & 0x0000ff00u) * wd + 0x00008000u) >> 8) & 0x0000ff00u;
    return rb | g;
}

// round(srcA x a / 255) as the alpha blits compute it: srcA x (1/255) x a in single precision.
inline uint32_t ScaledAlpha(uint32_t sourceAlpha, uint32_t alpha)
{
    return static_cast<uint32_t>(
        RoundEven(static_cast<float>(sourceAlpha) * (1.0f / 255.0f) * static_cast<float>(alpha)));
}

}  // namespace PixelDetail

constexpr uint32_t MakeColorWithAlpha(uint32_t rgb, uint32_t alpha)
{
    return alpha << 24 | (rgb & 0xffffffu);
}

// A full weight returns the source untouched (alpha included): the divisor 256 would turn 255
// into 254.
inline uint32_t BlendPixel(uint32_t dst, uint32_t src, uint32_t alpha)
{
    if (alpha >= 255)
        return src;
    if (alpha == 0)
        return dst;
    return 0xff000000u | PixelDetail::MixChannels(src, dst, alpha, 255 - alpha);
}

// The source must be premultiplied (no channel above alpha); larger channels overflow into their
// neighbour.
inline uint32_t BlendPixelPremultiplied(uint32_t dst, uint32_t src, uint32_t alpha)
{
    if (alpha >= 255)
        return src;
    if (alpha == 0)
        return dst;
    return 0xff000000u | PixelDetail::MixChannels(src, dst, 255, 255 - alpha);
}

// From alpha 128 on the source colour wins outright; below it mixes at twice the weight.
inline uint32_t BlendPixelThreshold(uint32_t dst, uint32_t src, uint32_t alpha)
{
    if (alpha == 0)
        return dst;
    const uint32_t resultAlpha = std::max(dst >> 24, alpha) << 24;
    if (alpha >= 128)
        return resultAlpha | (src & 0xffffffu);
    return resultAlpha | PixelDetail::MixChannels(src, dst, 2 * alpha, 255 - 2 * alpha);
}

inline uint32_t BlendPixelWeighted(uint32_t dst, uint32_t src, uint32_t srcWeight, uint32_t dstWeight)
{
    if (srcWeight == 255)
        return src;
    if (srcWeight == 0)
        return dst;
    return 0xff000000u | PixelDetail::MixChannels(src, dst, srcWeight, dstWeight);
}

// Source over destination with straight alpha on both.
uint32_t CompositePixel(uint32_t dst, uint32_t src);

// The colour's alpha scaled by a coverage of 0 to 1, then CompositePixel.
uint32_t CompositePixelCoverage(uint32_t dst, uint32_t color, float coverage);

// Clips a source rectangle and the equally sized target rectangle in place against both sizes and
// the clip (ignored when unset). The target is empty when nothing is left to draw.
void ClipBlitRects(Rect& sourceRect, Rect& targetRect, Size sourceSize, Size targetSize,
                   const checked_value<Rect>& clip);

// The rectangle walks below expect rectangles inside both bitmaps (ClipBlitRects makes them so).
// They keep columns inside both strides and rows at 0 or later, but know no heights.

// Opaque copy, a blend by source alpha, or a blend by source alpha times `alpha`.
void BlitPixels(bool hasAlpha, const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                int32_t targetStride, Point targetPoint, uint8_t alpha);
// As BlitPixels; the full-opacity blend is BlendPixelThreshold.
void BlitPixelsThreshold(bool hasAlpha, const uint32_t* source, int32_t sourceStride, const Rect& sourceRect,
                         uint32_t* target, int32_t targetStride, Point targetPoint, uint8_t alpha);
// As BlitPixels, but alpha 0 selects full opacity, whose blend is dithered by a generator that
// restarts with every call.
void BlitPixelsDithered(bool hasAlpha, const uint32_t* source, int32_t sourceStride, const Rect& sourceRect,
                        uint32_t* target, int32_t targetStride, Point targetPoint, uint8_t alpha);
void CompositeRect(const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                   int32_t targetStride, Point targetPoint);
// The source is premultiplied; each pixel blends by its own alpha.
void BlendPremultipliedRect(const uint32_t* source, int32_t sourceStride, const Rect& sourceRect, uint32_t* target,
                            int32_t targetStride, Point targetPoint);

// Fills rect ∩ clip. Alpha 255 sets the colour as given; any other alpha scales the colour bytes by
// (256 - alpha) / 256 (255/256 for alpha 0) and adds the colour x alpha / 255 and the alpha,
// saturating.
void FillRect(uint32_t* target, int32_t stride, const Rect& clip, const Rect& rect, uint32_t color, uint8_t alpha);

}  // namespace UI
