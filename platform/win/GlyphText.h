#pragma once

#include <cstdint>
#include <string_view>

// One line of text drawn straight into 32-bit BGRA pixels, for the few windows the platform draws
// itself (the popup menu's list, the message box). The face is the desktop's sans-serif one as
// fontconfig names it, at one size in points: its pixels grow with the display scale. Without a
// face, text measures 0 and draws nothing.
namespace Win {

struct PixelTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // In pixels.
    int32_t stride = 0;
};

// [any-thread] The advance of the text, in pixels.
int32_t MeasureGlyphText(std::u16string_view text, float scale = 1.0f);
// [any-thread] The pixel height from the top of a line to its baseline, and of a whole line.
int32_t GlyphTextAscent(float scale = 1.0f);
int32_t GlyphTextLineHeight(float scale = 1.0f);
// [any-thread] Draws the text with its baseline at y, starting at x, in the colour (0xAARRGGBB,
// alpha ignored), blending coverage over what is there; clipped to the target.
void DrawGlyphText(const PixelTarget& target, int32_t x, int32_t y, std::u16string_view text, uint32_t color,
                   float scale = 1.0f);

}  // namespace Win
