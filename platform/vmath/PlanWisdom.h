#pragma once

#include <string>

#include <fftw3.h>

// The real set-ups' plans and the planner answers ("wisdom") that the build records for them.
// Header-only, so that the program that records them at build time plans exactly what the set-ups
// plan without linking the library it is built for.
namespace VMath {

// ESTIMATE plans without running trial transforms, so a plan is the same on every machine with
// the same processor features and in every run (a measured plan may pick a different algorithm,
// and so round differently, from one load to the next). NO_BUFFERING keeps out the algorithms
// that allocate their buffers while they run. The forward transform keeps its input; the inverse
// may consume its input, which is always our own copy in the work buffer.
constexpr unsigned kRealForwardFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING | FFTW_PRESERVE_INPUT;
constexpr unsigned kRealInverseFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING | FFTW_DESTROY_INPUT;
// The largest order of a real set-up (2^20 points).
constexpr int kRealPlanMaxOrder = 20;

// The four plans of a real set-up: for source and destination aligned as the planner's own arrays
// are, and for any alignment, in both directions.
struct RealPlans {
    fftwf_plan forwardAligned = nullptr;
    fftwf_plan forwardUnaligned = nullptr;
    fftwf_plan inverseAligned = nullptr;
    fftwf_plan inverseUnaligned = nullptr;
};

// [any-thread, under the planner lock] Plans the four on `real` (length floats) and `packed`
// (length / 2 + 1 bins), both from fftwf_alloc. An entry is null when its planning failed.
inline RealPlans PlanReal(int length, float* real, fftwf_complex* packed)
{
    RealPlans plans;
    plans.forwardAligned = fftwf_plan_dft_r2c_1d(length, real, packed, kRealForwardFlags);
    plans.forwardUnaligned = fftwf_plan_dft_r2c_1d(length, real, packed, kRealForwardFlags | FFTW_UNALIGNED);
    plans.inverseAligned = fftwf_plan_dft_c2r_1d(length, packed, real, kRealInverseFlags);
    plans.inverseUnaligned = fftwf_plan_dft_c2r_1d(length, packed, real, kRealInverseFlags | FFTW_UNALIGNED);
    return plans;
}

// The processor features that decide which of the planner's vector algorithms apply, and so
// which plan a search finds: recorded answers are used only where this matches the recording.
inline std::string PlannerProcessorFeatures()
{
    __builtin_cpu_init();
    std::string features;
    const auto add = [&features](bool has, const char* name) {
        features += has ? name : "-";
        features += ' ';
    };
    add(__builtin_cpu_supports("sse2"), "sse2");
    add(__builtin_cpu_supports("avx"), "avx");
    add(__builtin_cpu_supports("avx2"), "avx2");
    add(__builtin_cpu_supports("fma"), "fma");
    add(__builtin_cpu_supports("fma4"), "fma4");
    add(__builtin_cpu_supports("avx512f"), "avx512f");
    return features;
}

// What the build recorded (made by tools/fftwisdom): the planner's answers for every real set-up
// of orders 0 to kRealPlanMaxOrder, and the features of the processor they were found on.
const char* BuiltRealPlanWisdom();
const char* BuiltRealPlanProcessor();

}  // namespace VMath
