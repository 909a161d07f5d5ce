#pragma once

#include <cstdint>

#include "platform/vmath/VMath.h"

// The vector library's routines on 32-bit pixels (bytes blue, green, red, alpha), in its calling
// style: signed counts, a status for every call, nothing written on an error. The drawing code
// calls them one row at a time. None locks or allocates.
namespace VMath {

// [any-thread] Copies `length` bytes; source and destination may not overlap. Errors as Copy32f.
Status Copy8u(const uint8_t* source, uint8_t* destination, int length);

// [any-thread] destination[i] = value for `length` 32-bit values. Errors as Copy32f.
Status Set32u(uint32_t value, uint32_t* destination, int length);

// [any-thread] In-place multiply of the three colour bytes of each of `pixelCount` pixels by a
// constant: byte c of a pixel becomes round(byte x value[c] / 2^scaleFactor), saturated at 255,
// halves rounded up; the fourth (alpha) byte is left alone. Errors as Copy32f; kSizeError also
// for a scale factor outside 0..16.
Status MulC8uAC4InPlaceSfs(const uint8_t value[3], uint8_t* pixels, int pixelCount, int scaleFactor);

// [any-thread] In-place saturating add of a four-byte constant to each of `pixelCount` pixels:
// byte c becomes round((byte + value[c]) / 2^scaleFactor), saturated at 255. Errors as
// MulC8uAC4InPlaceSfs.
Status AddC8uC4InPlaceSfs(const uint8_t value[4], uint8_t* pixels, int pixelCount, int scaleFactor);

}  // namespace VMath
