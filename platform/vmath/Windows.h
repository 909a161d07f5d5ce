#pragma once

#include "platform/vmath/VMath.h"

// Analysis windows and their application, in the platform library's calling style. Each window
// multiplies the values in place by w[n] for n = 0 .. length - 1, with x = 2 pi n / (length - 1),
// so that the window spans the whole buffer and both ends are its edge values. A window needs at
// least three values: kSizeError below that, kNullPointerError for a null pointer, and nothing is
// written on an error. Windows are computed in double precision and rounded once per value.
namespace VMath {

// [any-thread] w = 0.54 - 0.46 cos x.
Status WinHamming32fInPlace(float* sourceDestination, int length);

// [any-thread] The Blackman family of one parameter:
// w = (alpha + 1) / 2 - cos(x) / 2 - (alpha / 2) cos(2x). The sign convention is the platform
// library's: the textbook window (0.42, 0.5, 0.08) is alpha = -0.16, while alpha = 0.16 gives
// 0.58 - 0.5 cos x - 0.08 cos 2x; both are 0 at the ends and 1 at the centre.
Status WinBlackman32fInPlace(float* sourceDestination, int length, float alpha);

// [any-thread] The triangle: w = 2n / (length - 1) up to the centre, 2 - 2n / (length - 1) after.
Status WinBartlett32fInPlace(float* sourceDestination, int length);

// [any-thread] w = 0.5 - 0.5 cos x.
Status WinHann32fInPlace(float* sourceDestination, int length);

}  // namespace VMath
