#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

// NaNs and infinities as a host may send them, and how a stereo output is checked once one has
// passed through.
namespace TestSupport {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A non-finite value and the channels it comes in.
struct BadSample {
    const char* what;
    float bad;
    bool left, right;

    bool In(unsigned channel) const { return channel == 0 ? left : right; }
};

// Each kind of non-finite value, in one channel and in both.
inline constexpr BadSample kBadSamples[] = {
    {"NaN left", kNaN, true, false},       {"NaN right", kNaN, false, true},
    {"NaN both", kNaN, true, true},        {"+inf left", kInfinity, true, false},
    {"+inf both", kInfinity, true, true},  {"-inf right", -kInfinity, false, true},
    {"-inf both", -kInfinity, true, true},
};

using StereoSamples = std::array<std::vector<float>, 2>;

// The first frame at which either channel is not finite; the length when there is none.
inline size_t FirstNonFinite(const StereoSamples& samples)
{
    for (size_t t = 0; t < samples[0].size(); ++t) {
        if (!std::isfinite(samples[0][t]) || !std::isfinite(samples[1][t]))
            return t;
    }
    return samples[0].size();
}

// `hit`, the output of a run that met a bad sample at frame `bad`, against `clean`, the run
// without it: the same before `bad`, finite from `finiteFrom`, and within 1e-5 once `ringOut`
// frames later the filters have forgotten it. Fatal at the first frame that is not: call it
// through ASSERT_NO_FATAL_FAILURE.
inline void ExpectRecovered(const StereoSamples& hit, const StereoSamples& clean, size_t bad, size_t finiteFrom,
                            size_t ringOut)
{
    for (size_t t = 0; t < hit[0].size(); ++t) {
        for (unsigned ch = 0; ch < 2; ++ch) {
            const float y = hit[ch][t];
            if (t < bad) {
                ASSERT_EQ(y, clean[ch][t]) << ch << " " << t;
            } else if (t >= finiteFrom + ringOut) {
                ASSERT_NEAR(y, clean[ch][t], 1e-5) << ch << " " << t;
            } else if (t >= finiteFrom) {
                ASSERT_TRUE(std::isfinite(y)) << ch << " " << t;
            }
        }
    }
}

}  // namespace TestSupport
