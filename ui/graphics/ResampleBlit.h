#pragma once

#include <cstdint>
#include <memory>

#include "controller/CheckedValue.h"
#include "ui/core/Geometry.h"

namespace UI {

struct DIBits;

// The resampling filters.
constexpr int kResampleAreaAverage = 0;
constexpr int kResampleBilinear = 1;

// [ui-thread] Draws sourceRect of one pixel memory into targetRect of another of a different size,
// by area average (mode 0) or bilinear interpolation (mode 1); another mode draws nothing. Each
// rectangle is first limited to its memory (strides and heights): a rectangle reaching outside
// is squeezed into the part that remains, never read or written past it. Without useSourceAlpha
// the result replaces the target; with it the result is composited (alpha 255) or blended by
// source alpha x alpha. Rectangles of equal size are blitted unscaled, the alpha ignored. The
// clip is in target pixels.
void ResampleBlit(const uint32_t* source, int32_t sourceStride, int32_t sourceHeight, Rect sourceRect, uint32_t* target,
                  int32_t targetStride, int32_t targetHeight, Rect targetRect, const checked_value<Rect>& clip,
                  bool useSourceAlpha, uint8_t alpha, int mode);

// [ui-thread] Overwrites targetRect of the target bitmap with the area average of sourceRect of
// the source, both rectangles first limited to their bitmaps; takes over the source's hasAlpha.
// Nothing when either bitmap is missing.
void ResampleBitsInto(const std::shared_ptr<DIBits>& source, Rect sourceRect, const std::shared_ptr<DIBits>& target,
                      Rect targetRect);

}  // namespace UI
