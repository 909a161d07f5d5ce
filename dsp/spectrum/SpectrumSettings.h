#pragma once

#include <cstdint>

// The settings of the family's smooth spectrum calculator as a spectrum view holds them. Each
// conversion from a parameter's index refuses a value that names no setting with the
// std::runtime_error that saved views and peers expect.
namespace DSP::SmoothSpectrumCalculatorConstants {

enum class SpectrumType : int32_t { LINEAR = 0, THIRD_OCTAVE = 1, CRITICAL = 2, FULL_OCTAVE = 3 };
enum class FFTWindow : int32_t { HAMMING = 0, BLACKMAN = 1, BARTLETT = 2, KAISER = 3, HANN = 4 };
enum class AverageWindowSize : int32_t {
    SIZE_REALTIME = 0,
    SIZE_1 = 1,
    SIZE_3 = 2,
    SIZE_5 = 3,
    SIZE_10 = 4,
    SIZE_INFINITE = 5
};
enum class FFTSize : int32_t { SIZE_512 = 0, SIZE_1024 = 1, SIZE_2048 = 2, SIZE_4096 = 3, SIZE_8192 = 4 };

// [any-thread] Throw std::runtime_error("<Enum>::_from_integral: invalid argument").
SpectrumType SpectrumTypeFromIntegral(int64_t value);
FFTWindow FFTWindowFromIntegral(int64_t value);
AverageWindowSize AverageWindowSizeFromIntegral(int64_t value);
FFTSize FFTSizeFromIntegral(int64_t value);

}  // namespace DSP::SmoothSpectrumCalculatorConstants
