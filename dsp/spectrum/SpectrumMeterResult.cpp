/*
 * Supplies the level above which a spectrum holds something, and a result's size in bytes, which
 * follows the allocated lengths of all five arrays, not uBands.
 */
#include "dsp/spectrum/SpectrumMeterResult.h"

#include <cmath>

namespace DSP {
namespace Meter {
namespace SpectrumMeter {

const float SpectrumMeterResult::kSilenceThreshold = std::exp(-20.723267f);

uint32_t SpectrumMeterResult::GetSize() const
{
    const size_t floats =
        fMidResults.size() + fSideResults.size() + fLeftResults.size() + fRightResults.size() + fMaxResults.size();
    return static_cast<uint32_t>(sizeof(SpectrumMeterResult) + 4 * floats);
}

}  // namespace SpectrumMeter
}  // namespace Meter
}  // namespace DSP
