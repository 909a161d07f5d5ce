#pragma once

#include <cstdint>

namespace Win {

// [any-thread] The character that a legacy X11 key symbol types (the Latin-2, -3, -4 and -9,
// Katakana, Arabic, Cyrillic, Greek, technical, special, publishing, APL, Hebrew, Thai, Korean and
// currency ranges, 0x01A1 to 0x0EFF and 0x13BC to 0x20AC), as one UTF-16 unit: each of them lies
// in the Basic Multilingual Plane. 0 for a key symbol outside those ranges or one that types no
// character there.
char16_t LegacyKeySymToUtf16(unsigned long keySym);

}  // namespace Win
