/*
 * Paints focus marks around a control in one of two styles, with line opacity taken from the
 * colour's top byte. Any other style draws nothing.
 */
#include "ui/skin/CorvelProperFocusIndicator.h"

#include <cstdint>

#include "ui/graphics/DrawContext.h"

namespace UI {

void CorvelProperFocusIndicator::Paint(DrawContext& dc)
{
    const uint32_t color = usePalette ? GetPaletteColor("FocusIndicatorColor").value_or(kDefaultColor) : GetColor();
    const auto alpha = static_cast<uint8_t>(color >> 24);
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        dc.DrawLine(x0, y0, x1, y1, color, false, alpha);
    };
    switch (GetLastStyle()) {
    case 0:
        // Each corner gets two strokes with ends 5 pixels apart, running along the window's edges.
        line(0, 0, 0, 5);
        line(0, h - 6, 0, h - 1);
        line(w - 1, 0, w - 1, 5);
        line(w - 1, h - 6, w - 1, h - 1);
        line(0, 0, 5, 0);
        line(0, h - 1, 5, h - 1);
        line(w - 6, 0, w - 1, 0);
        line(w - 6, h - 1, w - 1, h - 1);
        break;
    case 1: {
        // Outside the window on both sides: the parent's clip decides how much shows.
        const int32_t m = h / 2;
        // The right arrow mirrors the left one, x becoming w - 1 - x: in a window 40 wide the tips
        // are at -3 and 42.
        line(-13, m, -3, m);
        line(-8, m - 5, -3, m);
        line(-8, m + 5, -3, m);
        line(w + 12, m, w + 2, m);
        line(w + 7, m - 5, w + 2, m);
        line(w + 7, m + 5, w + 2, m);
        break;
    }
    default:
        break;
    }
}

void CorvelProperFocusIndicator::AdjustIndicatorRect(Rect& rect)
{
    // Rect takes x1, x2, y1, y2, so columns 10 to 19 become 8 to 21.
    rect = Rect(rect.x1 - 2, rect.x2 + 2, rect.y1 - 2, rect.y2 + 2);
}

}  // namespace UI
