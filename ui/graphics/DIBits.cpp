/*
 * Allocates, copies, recolours and blits blocks of 32-bit pixels. Both blits, from a bitmap and
 * from a section, go through ClippedBlit, which cuts the rectangles and passes what is left to
 * BlitPixels. Rectangle corners are inclusive, so a width of n ends at x1 + n - 1. Pixel counts
 * are formed in 64 bits, so that NewPixels can check them before it allocates.
 */
#include "ui/graphics/DIBits.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

#include "ui/graphics/PixelOps.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

// The new pixels are uninitialised: the caller has to fill or overwrite them before they are read.
std::shared_ptr<uint32_t[]> NewPixels(int64_t count)
{
    // Dividing the limit avoids a product that could itself wrap: with a 32-bit size_t, 1073741823
    // pixels is the largest count let through.
    if (count < 0 || static_cast<uint64_t>(count) > std::numeric_limits<size_t>::max() / sizeof(uint32_t))
        throw std::bad_alloc();
    return std::shared_ptr<uint32_t[]>(new uint32_t[static_cast<size_t>(count)]);
}

// Both rectangles cut to their bitmaps and the clip, then one BlitPixels.
void ClippedBlit(const uint32_t* source, Size sourceSize, int32_t sourceStride, Rect sourceRect, uint32_t* target,
                 Size targetSize, int32_t targetStride, Point targetPoint, bool hasAlpha, uint8_t alpha,
                 const checked_value<Rect>& clip)
{
    if (source == nullptr || target == nullptr)
        return;
    Rect targetRect(targetPoint.x, static_cast<int32_t>(targetPoint.x + sourceRect.Width() - 1), targetPoint.y,
                    static_cast<int32_t>(targetPoint.y + sourceRect.Height() - 1));
    ClipBlitRects(sourceRect, targetRect, sourceSize, targetSize, clip);
    if (targetRect.IsEmpty())
        return;
    // Starts at the clipped corner, not at targetPoint, since clipping may have moved the left or
    // top edge.
    BlitPixels(hasAlpha, source, sourceStride, sourceRect, target, targetStride, Point(targetRect.x1, targetRect.y1),
               alpha);
}

}  // namespace

std::shared_ptr<DIBits> DIBits::Create(Size size, checked_value<uint32_t> fill)
{
    auto bits = std::make_shared<DIBits>();
    // A zero side goes on: it gives a valid bitmap whose array is not null but holds no pixels.
    if (size.width < 0 || size.height < 0)
        return bits;
    const int64_t count = int64_t{size.width} * size.height;
    bits->pixels = NewPixels(count);
    bits->stride = size.width;
    bits->width = size.width;
    bits->height = size.height;
    if (fill.IsValid())
        std::fill_n(bits->pixels.get(), count, fill.Get());
    return bits;
}

DIBits DIBits::Copy() const
{
    // Shares the pixel array until the branch below replaces it.
    DIBits copy = *this;
    if (pixels) {
        // Counts by stride, not width, so that the row layout is kept; the max turns a height of
        // -1 into no pixels.
        const int64_t count = int64_t{stride} * std::max(height, 0);
        copy.pixels = NewPixels(count);
        std::copy_n(pixels.get(), count, copy.pixels.get());
    }
    return copy;
}

std::shared_ptr<DIBits> DIBits::Clone() const
{
    return std::make_shared<DIBits>(Copy());
}

void DIBits::Colorize(const std::shared_ptr<DIBits>& bits, uint32_t color, bool useColourAlpha)
{
    if (!bits || !bits->pixels || bits->width < 0 || bits->height < 0)
        return;
    // Example: pixel alpha 200 with colour alpha 128 gives 200 * 128 / 255 = 100.4, stored as 100.
    const float factor = useColourAlpha ? static_cast<float>(color >> 24) * (1.0f / 255.0f) : 1.0f;
    const uint32_t rgb = color & 0xffffffu;
    uint32_t* p = bits->pixels.get();
    // One run over the array without row steps, which relies on stride being equal to width, as
    // Create sets it. The change is in place, so every DIBits that shares the array shows it.
    const int64_t count = int64_t{bits->width} * bits->height;
    for (int64_t i = 0; i < count; ++i) {
        const auto alpha = static_cast<uint32_t>(static_cast<float>(p[i] >> 24) * factor);
        p[i] = alpha << 24 | rgb;
    }
}

void DIBits::BlitInto(const Rect& sourceRect, Native::DIBSection& target, Point targetPoint, uint8_t alpha,
                      const checked_value<Rect>& clip) const
{
    ClippedBlit(pixels.get(), Size(width, height), stride, sourceRect, target.pixels, Size(target.width, target.height),
                target.stride, targetPoint, hasAlpha, alpha, clip);
}

void BlitDIBSection(const Native::DIBSection& source, Point sourcePoint, Size size, Native::DIBSection& target,
                    Point targetPoint, bool useSourceAlpha, uint8_t alpha, const checked_value<Rect>& clip)
{
    const Rect sourceRect(sourcePoint.x, sourcePoint.x + size.width - 1, sourcePoint.y,
                          sourcePoint.y + size.height - 1);
    ClippedBlit(source.pixels, Size(source.width, source.height), source.stride, sourceRect, target.pixels,
                Size(target.width, target.height), target.stride, targetPoint, useSourceAlpha, alpha, clip);
}

Rect ClampToBits(const Rect& area, const DIBits& bits)
{
    Rect clamped(std::max(area.x1, 0), std::min(area.x2, bits.width - 1), std::max(area.y1, 0),
                 std::min(area.y2, bits.height - 1));
    // Without overlap the edges cross, so the far one is pulled back to give a width of 0: for an
    // area from 120 to 150 in a bitmap 100 wide, x2 goes from 99 to 119. Such an empty result can
    // lie outside the bitmap.
    clamped.x2 = std::max(clamped.x2, clamped.x1 - 1);
    clamped.y2 = std::max(clamped.y2, clamped.y1 - 1);
    return clamped;
}

}  // namespace UI
