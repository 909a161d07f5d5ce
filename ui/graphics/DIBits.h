#pragma once

#include <cstdint>
#include <memory>

#include "controller/CheckedValue.h"
#include "ui/core/Geometry.h"

namespace UI {

namespace Native {
struct DIBSection;
}

// A plain block of 32-bit pixels (decoded images, snapshots, glyph and layer buffers), always
// held through a std::shared_ptr. Copying the value shares the pixel array; Copy and Clone make
// a new one.
struct DIBits {
    std::shared_ptr<uint32_t[]> pixels;
    // Pixels per row; equal to the width for every bitmap made here.
    int32_t stride = 0;
    // -1 x -1 marks an invalid bitmap.
    int32_t width = -1;
    int32_t height = -1;
    // Whether the alpha bytes mean anything: blits copy rows unchanged without it and blend by
    // source alpha with it.
    bool hasAlpha = false;
    // Device pixels per logical unit the pixels were made for.
    float scale = 1.0f;

    // [ui-thread] A new bitmap of that size, every pixel set to the fill when it is set; a negative
    // side makes it -1 x -1 without pixels. Throws std::bad_alloc when the memory is not there
    // (a size whose bytes overflow counts as such).
    static std::shared_ptr<DIBits> Create(Size size, checked_value<uint32_t> fill);

    // [ui-thread] The same fields over a new copy of the pixels (none when this has none).
    DIBits Copy() const;
    std::shared_ptr<DIBits> Clone() const;

    // [ui-thread] Replaces every pixel's RGB by the colour's; the alpha stays, or is scaled by the
    // colour's alpha / 255 (truncated) with useColourAlpha. Nothing for a null bitmap.
    static void Colorize(const std::shared_ptr<DIBits>& bits, uint32_t color, bool useColourAlpha);

    // [ui-thread] Draws sourceRect of this bitmap into the section at targetPoint, clipped to both
    // and to the clip, through BlitPixels with hasAlpha and the alpha.
    void BlitInto(const Rect& sourceRect, Native::DIBSection& target, Point targetPoint, uint8_t alpha,
                  const checked_value<Rect>& clip) const;
};

// [ui-thread] Draws the size at sourcePoint of one section into another at targetPoint, clipped as
// DIBits::BlitInto; useSourceAlpha plays the part of hasAlpha.
void BlitDIBSection(const Native::DIBSection& source, Point sourcePoint, Size size, Native::DIBSection& target,
                    Point targetPoint, bool useSourceAlpha, uint8_t alpha, const checked_value<Rect>& clip);

// [ui-thread] The area (device pixels of the bitmap) cut to the bitmap; the width and height of
// the result are never negative.
Rect ClampToBits(const Rect& area, const DIBits& bits);

}  // namespace UI
