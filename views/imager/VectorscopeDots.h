#pragma once

#include <cstddef>
#include <cstdint>

typedef struct _cairo cairo_t;

namespace UI {

// Premultiplied ARGB32 pixels that a cairo context draws into, with what the context maps onto
// them: device = scale x user + offset on each axis, and the clip as a rectangle of whole device
// pixels (right and bottom excluded).
struct DotCanvas {
    uint32_t* pixels = nullptr;
    int32_t stride = 0;  // pixels per row
    int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    double scaleX = 1.0, scaleY = 1.0;
    double offsetX = 0.0, offsetY = 0.0;
};

// [ui-thread] The pixels behind `canvas` when its matrix is a scale and a translation and its clip
// one pixel-aligned rectangle; false otherwise (the caller then draws through cairo). Flushes the
// surface; the caller marks it dirty after writing.
bool OpenDotCanvas(cairo_t* canvas, DotCanvas& out);

// The lit cells of a grid of dots, each a square of one logical unit centred on
// (x0 + column, y0 + row); `fills` gives every cell's fill (0: not lit).
struct DotGrid {
    float x0 = 0.0f, y0 = 0.0f;
    int32_t width = 0, height = 0;
    const uint16_t* fills = nullptr;
};

// The premultiplied pixel of a colour (0xRRGGBB) at an alpha, as cairo_set_source_rgba makes it
// of 8-bit values.
uint32_t DotSource(uint32_t rgb, uint32_t alpha);

// [ui-thread] Composites the lit cells of the grid over the canvas as cairo fills, one fill after
// the other in the order of the fills, the path of each fill's squares (winding, default
// antialiasing) in the colour `sources[fill]` (from DotSource): a pixel shared by squares of one
// fill takes their summed coverage once. Pixels outside the clip stay as they are. The pixels are
// visited in the grid's order, not fill by fill. False, with nothing written, for a grid too
// large or too far out for fixed point (the caller then draws through cairo).
bool CompositeDots(const DotCanvas& canvas, const DotGrid& grid, const uint32_t* sources);

}  // namespace UI
