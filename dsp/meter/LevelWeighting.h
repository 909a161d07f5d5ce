#pragma once

#include "dsp/meter/WeightingFilters.h"

namespace DSP {
namespace Meter {
namespace Level {

// [ui-thread, never the processing one] The weighting set a level meter at this rate filters
// with: the built-in table where there is one for exactly this rate, else the designed set of the
// rate (designed on first use, which takes a while).
const WeightingFilters& ChooseWeightingFilters(float sampleRate);

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
