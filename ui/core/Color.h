#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"

// Colours are 32-bit values 0xAARRGGBB.
namespace UI {

// Each channel taken modulo 256; opaque.
uint32_t ColorFromRGB(uint32_t red, uint32_t green, uint32_t blue);
uint32_t ColorFromRGBA(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

// An optional "#", red, green and blue as two upper-case hexadecimal digits each, then "." and the
// alpha in two digits only when it is below 0xFF: "566068", "#E0F0FF.00".
String ColorToString(uint32_t color, bool withHash);

// Blanks around the text and one leading "#" are skipped; the rest has 6 characters (opaque) or
// 9, whose seventh is not examined and whose last two are the alpha. Unset for anything else.
checked_value<uint32_t> ColorFromString(const String& text);

}  // namespace UI
