#include "dsp/crossover/KaiserWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

TEST(KaiserWindow, BesselI0MatchesKnownValues)
{
    struct Case {
        double x;
        double expected;
    };
    // Reference values of I0 to 15 significant digits.
    const Case cases[] = {
        {0.0, 1.0}, {1.0, 1.26606587775201}, {5.0, 27.2398718236044}, {9.0, 1093.58835451137}, {14.0, 129418.562700649},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BesselI0(c.x) / c.expected, 1.0, 1e-13) << c.x;
}

TEST(KaiserWindow, WindowIsSymmetricWithItsPeakAtTheCentre)
{
    for (int n : {2, 7, 8, 1023}) {
        std::vector<float> w(n, 1.0f);
        ApplyKaiserWindow(w.data(), n, 9.0, 2);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(w[i], w[n - 1 - i]) << n << " " << i;
        // The ends sit at distance 1 from the centre: I0(0) / I0(beta).
        EXPECT_NEAR(w[0], 1.0 / BesselI0(9.0), 1e-9) << n;
        EXPECT_LE(*std::max_element(w.begin(), w.end()), 1.0f);
    }
}

TEST(KaiserWindow, UnscaledModeKeepsTheCentreSampleOfAnOddLength)
{
    std::vector<float> values = {3, 3, 3, 2.5f, 3, 3, 3};
    ApplyKaiserWindow(values.data(), 7, 14.0, 2);
    EXPECT_EQ(values[3], 2.5f);
    EXPECT_LT(values[0], 3.0f * 1e-5f);
}

TEST(KaiserWindow, ScaledModeGivesTheWindowAMeanOfOne)
{
    for (int n : {2, 9, 1024}) {
        for (int mode : {0, 1}) {
            std::vector<float> w(n, 1.0f);
            ApplyKaiserWindow(w.data(), n, 14.0, mode);
            const double mean = std::accumulate(w.begin(), w.end(), 0.0) / n;
            EXPECT_NEAR(mean, 1.0, 1e-6) << n << " " << mode;
        }
    }
}

TEST(KaiserWindow, FewerThanTwoValuesAreLeftAlone)
{
    float one = 4.0f;
    ApplyKaiserWindow(&one, 1, 9.0, 1);
    EXPECT_EQ(one, 4.0f);
    ApplyKaiserWindow(nullptr, 8, 9.0, 1);
}

}  // namespace
