#pragma once

#include "controller/ParamTypes.h"
#include "controller/Signal.h"

namespace UI {

// [ui-thread] The axes' range change: stores (lower, upper) in the two parameters with their
// change connections blocked, upper first; an upper below the lower stores the empty range (1, 0),
// clamped by the parameters. False, with nothing stored, when both ranges are empty, when the
// range is the current one, or when it is narrower than 1.
inline bool StoreAxisRange(Controller::FloatParam& lowerParam, const Connection& lowerChanged,
                           Controller::FloatParam& upperParam, const Connection& upperChanged, float lower, float upper)
{
    const float currentLower = lowerParam.GetValue();
    const float currentUpper = upperParam.GetValue();
    if (currentUpper < currentLower && upper < lower)
        return false;
    if (currentLower == lower && currentUpper == upper)
        return false;
    if (upper >= lower && upper - lower < 1.0f)
        return false;
    const ConnectionBlocker blockUpper(upperChanged);
    const ConnectionBlocker blockLower(lowerChanged);
    if (upper >= lower) {
        upperParam.SetValue(upper);
        lowerParam.SetValue(lower);
    } else {
        lowerParam.SetValue(1.0f);
        upperParam.SetValue(0.0f);
    }
    return true;
}

}  // namespace UI
