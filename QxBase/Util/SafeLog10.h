#pragma once

#include <cmath>

// The base-10 logarithm that stays finite at zero: a value strictly between -1e-36 and 1e-36 gives
// -1e35, so that level scales and meters never meet an infinity. Other values (a negative one, a
// NaN) give the logarithm's own answer.
inline float SafeLog10(const float& value)
{
    if (value < 1e-36f && value > -1e-36f)
        return -1e35f;
    return std::log10(value);
}
