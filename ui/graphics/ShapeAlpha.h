#pragma once

#include <cstdint>

namespace UI {

// The controls draw a colour at its alpha byte times the window's effective alpha over 255, rounded
// to the nearest integer; the same product scales a button state's alpha.
constexpr uint8_t ScaleAlpha(uint32_t alpha, uint32_t by)
{
    return static_cast<uint8_t>((alpha * by + 127u) / 255u);
}

}  // namespace UI
