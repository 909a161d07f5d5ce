#pragma once

#include "platform/vmath/VMath.h"

// Reductions the meters take over a block, in the calling style of VMath.h.
namespace VMath {

// [any-thread] The smallest and the largest of the first `length` values into *minimum and
// *maximum. kSizeError for a length of 0 or less, kNullPointerError for a null pointer; nothing is
// written on an error.
Status MinMax32f(const float* source, int length, float* minimum, float* maximum);

}  // namespace VMath
