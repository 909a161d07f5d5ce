/*
 * Turns parameter indices into the calculator's enums through one shared range check, so a bad
 * index throws instead of becoming a nameless enum value.
 */
#include "dsp/spectrum/SpectrumSettings.h"

#include <stdexcept>

namespace DSP::SmoothSpectrumCalculatorConstants {
namespace {

template <typename E>
E Checked(int64_t value, int64_t count, const char* message)
{
    // Works because each enum runs from 0 without gaps: with count 6, 5 gives SIZE_INFINITE, while
    // 6 and -1 throw.
    if (value < 0 || value >= count)
        throw std::runtime_error(message);
    return static_cast<E>(value);
}

}  // namespace

SpectrumType SpectrumTypeFromIntegral(int64_t value)
{
    return Checked<SpectrumType>(value, 4, "SpectrumType::_from_integral: invalid argument");
}

FFTWindow FFTWindowFromIntegral(int64_t value)
{
    return Checked<FFTWindow>(value, 5, "FFTWindow::_from_integral: invalid argument");
}

AverageWindowSize AverageWindowSizeFromIntegral(int64_t value)
{
    return Checked<AverageWindowSize>(value, 6, "AverageWindowSize::_from_integral: invalid argument");
}

FFTSize FFTSizeFromIntegral(int64_t value)
{
    return Checked<FFTSize>(value, 5, "FFTSize::_from_integral: invalid argument");
}

}  // namespace DSP::SmoothSpectrumCalculatorConstants
