#pragma once

#include <cstdint>

#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

namespace DesignTest {

// Every pixel of a frame its own colour: x in green, y in blue, red 0x40.
inline uint32_t PatternAt(int32_t x, int32_t y)
{
    return 0xFF400000u | (static_cast<uint32_t>(x) & 0xFFu) << 8 | (static_cast<uint32_t>(y) & 0xFFu);
}

// A window at the frame's origin that paints the pattern, under its children.
class PatternWindow : public UI::Window {
public:
    using Window::Window;
    void Paint(UI::DrawContext& dc) override
    {
        for (int32_t y = 0; y < GetHeight(); ++y)
            for (int32_t x = 0; x < GetWidth(); ++x)
                dc.DrawRect(UI::Rect(x, x, y, y), UI::DrawContext::kFill, PatternAt(x, y), 255);
        Window::Paint(dc);
    }
};

}  // namespace DesignTest
