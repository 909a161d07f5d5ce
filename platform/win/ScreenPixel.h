#pragma once

#include <cstdint>
#include <vector>

// The colour of one pixel of the screen, as a colour picker's eyedropper reads it. Under the X11
// backend it is the root window's pixel; headless, the screen is an image that tests script (all
// black until they do).
namespace Win {

// [any-thread] 0x00RRGGBB of the pixel at the screen point; false outside the screen (or the
// scripted image), the colour then left as it was.
bool GetScreenPixel(int32_t x, int32_t y, uint32_t* color);

// [any-thread] The headless screen: width x height pixels, row by row, 0xAARRGGBB (the alpha
// byte is not reported). An empty image makes every read fail.
void SetScriptedScreen(int32_t width, int32_t height, std::vector<uint32_t> pixels);

}  // namespace Win
