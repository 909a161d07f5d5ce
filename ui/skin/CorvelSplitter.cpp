/*
 * Draws one horizontal line across the window's top pixel row, as opaque as its colour's top byte
 * says.
 */
#include "ui/skin/CorvelSplitter.h"

#include <cstdint>

#include "ui/graphics/DrawContext.h"

namespace UI {

void CorvelSplitter::Paint(DrawContext& dc)
{
    const uint32_t color = GetPaletteColor("ListSeparatorColor").value_or(kDefaultColor);
    dc.DrawLine(0, 0, GetWidth() - 1, 0, color, false, static_cast<uint8_t>(color >> 24));
}

}  // namespace UI
