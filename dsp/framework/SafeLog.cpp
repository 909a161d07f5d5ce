/*
 * Takes a logarithm, substituting a constant near zero.
 */
#include "dsp/framework/SafeLog.h"

#include <cmath>

float SafeLog(const float& x)
{
    constexpr float kBound = 1e-36f;
    constexpr float kFloor = -1e35f;
    if (x > -kBound && x < kBound)
        return kFloor;
    // NaN fails both comparisons, so it propagates here.
    return std::log(x);
}
