#pragma once

#include <cstdint>

#include "ui/core/Geometry.h"

// The integer shape rasterisers the memory draw contexts use at display scale 1 (and, for round
// frames, at every scale): they write 32-bit pixels directly and clip every write to the clip
// rectangle, which must lie inside the pixel memory. All coordinates are device pixels; colours
// are RGB with the alpha byte 0xff, the alpha is given on its own.
namespace UI {

// [ui-thread] A one-pixel frame along the edges of rect; an edge outside the clip is left out.
// Each frame pixel changes exactly once.
void FrameRect(uint32_t* pixels, int32_t stride, const Rect& clip, const Rect& rect, uint32_t color, uint8_t alpha);

// [ui-thread] The part of the rounded rectangle outside rect inset by the radius, with
// anti-aliased quarter discs in the corners; a filled shape adds its centre itself.
void FillRoundRectBand(uint32_t* pixels, int32_t stride, const Rect& clip, const Rect& rect, int32_t radius,
                       uint32_t color, uint8_t alpha);

// [ui-thread] Straight edges `thickness` pixels thick joined by one-pixel anti-aliased arcs.
void FrameRoundRect(uint32_t* pixels, int32_t stride, const Rect& clip, const Rect& rect, int32_t radius,
                    int32_t thickness, uint32_t color, uint8_t alpha);

// A thin line, filled in and drawn at once. Both end points are drawn.
struct PixelLine {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    uint32_t colour = 0xff000000u;
    uint8_t alpha = 255;
    uint32_t* pixels = nullptr;
    int32_t stride = 0;
    // Inclusive.
    struct Clip {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = -1;
        int32_t bottom = -1;
    } clip;

    // [ui-thread] Straight lines fill as FillRect does; a slanted one steps pixel by pixel, and
    // with alpha 0 writes its colour unblended (colours drawn without an alpha byte arrive so).
    void Draw() const;
};

}  // namespace UI
