#pragma once

#include <cstdint>
#include <vector>

#include "dsp/meter/MeterResult.h"

namespace DSP {
namespace Meter {
namespace SpectrumMeter {

// One delivered set of spectra of the analyser. Values are linear amplitudes (2|X|/N per bin, the
// root mean square of its bins' amplitudes per band), never decibels. The element sizes the
// arrays once, through its result set-up (Spectrum::InitializeResult), to the largest spectrum,
// so that filling a result never allocates; `uBands` tells how many values are valid. The field
// names are the keys under which the record is published.
class SpectrumMeterResult : public ResultBase {
public:
    // A spectrum holds something when a value lies above this: e^-20.723267 in single precision,
    // about 1e-9.
    static const float kSilenceThreshold;

    // The record itself and 4 bytes per float held in its arrays.
    uint32_t GetSize() const override;

    std::vector<float> fMidResults;
    std::vector<float> fSideResults;
    std::vector<float> fLeftResults;
    std::vector<float> fRightResults;
    // Never sized or written by the element.
    std::vector<float> fMaxResults;
    // Valid values at the start of each array: the mid analysis's bins or bands.
    uint32_t uBands = 0;
    // The mid analysis's generation; 0, since nothing attaches a generation counter.
    uint32_t uGenCount = 0;
    // The window length that "Spectrum Window Size" selects, also when band spectra analyse
    // 8192-sample frames.
    uint32_t uFFTSize = 0;
};

}  // namespace SpectrumMeter
}  // namespace Meter
}  // namespace DSP
