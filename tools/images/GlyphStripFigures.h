#pragma once

#include <cairo.h>

// The I/O panel's numeric glyph strips: pixel glyphs in the cells the glyph texts cut them by.
namespace ImageTool {

// Adds the glyphs' pixels to the path of cr, in the strip's own units (one unit a pixel at scale
// 1); the caller picks the colour and fills. The Small strip is 116 x 8, the Smallest 68 x 6.
void AddSmallGlyphStrip(cairo_t* cr);
void AddSmallestGlyphStrip(cairo_t* cr);

}  // namespace ImageTool
