/*
 * Tests the vector arithmetic on complex numbers, both packed as real and imaginary pairs and
 * split into two arrays. Results are compared with std::complex or with values worked out by hand,
 * at lengths that reach both the vector loops and their tails. Several tests let the destination
 * be one of the sources, which callers may rely on for those functions. The last test holds the
 * argument checks of the functions together.
 */
#include "platform/vmath/Complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace VMath {
namespace {

std::vector<float> Bins(int bins, float seed)
{
    // A bin takes two floats, so the vector is twice as long as the bin count. Different seeds
    // give unrelated values between -2 and 2, the same on each run.
    std::vector<float> values(2 * static_cast<size_t>(bins));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(seed * static_cast<float>(i + 1)) * 2.0f;
    return values;
}

std::complex<float> Bin(const std::vector<float>& values, int k)
{
    // Bin k lies at 2k and 2k + 1: bin 3 is made of elements 6 and 7.
    return {values[2 * k], values[2 * k + 1]};
}

TEST(ComplexTest, MultiplyAndMultiplyAccumulateEveryBin)
{
    // Odd and even bin counts: the vector loop takes two bins at a time and the tail one.
    for (int bins : {1, 2, 3, 8, 9, 513}) {
        SCOPED_TRACE(bins);
        const auto a = Bins(bins, 0.3f);
        const auto b = Bins(bins, 0.7f);
        std::vector<float> product(a.size(), -1.0f);
        ASSERT_EQ(MulCCS32f(a.data(), b.data(), product.data(), bins), Status::kNoError);
        std::vector<float> accumulator = Bins(bins, 1.1f);
        // The accumulator is both input and output, so its old contents are copied to form the
        // expected sums.
        const auto before = accumulator;
        ASSERT_EQ(AddProductCCS32f(a.data(), b.data(), accumulator.data(), bins), Status::kNoError);
        for (int k = 0; k < bins; ++k) {
            const std::complex<float> expected = Bin(a, k) * Bin(b, k);
            EXPECT_NEAR(product[2 * k], expected.real(), 1e-6f) << k;
            EXPECT_NEAR(product[2 * k + 1], expected.imag(), 1e-6f) << k;
            EXPECT_NEAR(accumulator[2 * k], before[2 * k] + expected.real(), 1e-6f) << k;
            EXPECT_NEAR(accumulator[2 * k + 1], before[2 * k + 1] + expected.imag(), 1e-6f) << k;
        }
        std::vector<float> inPlace = a;
        MulCCS32f(inPlace.data(), b.data(), inPlace.data(), bins);
        // Exact equality is meant: writing over a source must not change even the last bit.
        EXPECT_EQ(inPlace, product) << "the destination may be a source";
    }
}

TEST(ComplexTest, SumOfProductsAddsEveryPairBinByBin)
{
    // Bin counts around the four-bin vector step, and one to many terms.
    for (int bins : {1, 3, 4, 5, 8, 513}) {
        for (int count : {1, 2, 15}) {
            SCOPED_TRACE(testing::Message() << bins << " bins, " << count << " terms");
            std::vector<std::vector<float>> as, bs;
            std::vector<const float*> a, b;
            for (int m = 0; m < count; ++m) {
                as.push_back(Bins(bins, 0.3f + 0.1f * static_cast<float>(m)));
                bs.push_back(Bins(bins, 0.7f + 0.05f * static_cast<float>(m)));
            }
            // The pointers are taken after both outer vectors have stopped growing. They are
            // borrowed, so as and bs must outlive the call.
            for (int m = 0; m < count; ++m) {
                a.push_back(as[m].data());
                b.push_back(bs[m].data());
            }
            // The sum must replace what the destination held: had the call added to it, each value
            // would be off by 1.
            std::vector<float> sum(2 * static_cast<size_t>(bins), -1.0f);
            ASSERT_EQ(SumOfProductsCCS32f(a.data(), b.data(), count, sum.data(), bins), Status::kNoError);
            for (int k = 0; k < bins; ++k) {
                std::complex<float> expected;
                for (int m = 0; m < count; ++m)
                    expected += Bin(as[m], k) * Bin(bs[m], k);
                // Float sums of many terms in another order: relative to the sum's size.
                EXPECT_NEAR(sum[2 * k], expected.real(), 1e-5f * (1.0f + std::abs(expected))) << k;
                EXPECT_NEAR(sum[2 * k + 1], expected.imag(), 1e-5f * (1.0f + std::abs(expected))) << k;
            }
        }
    }
}

TEST(ComplexTest, MagnitudesOfPackedAndSplitValues)
{
    // The pairs are (3, 0), (3, -4) and (0, -2), so the middle one gives the square root of 9 +
    // 16, which is 5.
    const std::vector<float> packed{3.0f, 0.0f, 3.0f, -4.0f, 0.0f, -2.0f};
    std::vector<float> magnitudes(3);
    ASSERT_EQ(MagnitudeCCS32f(packed.data(), magnitudes.data(), 3), Status::kNoError);
    EXPECT_EQ(magnitudes, (std::vector<float>{3.0f, 5.0f, 2.0f}));

    std::vector<double> re{3.0, -5.0, 0.0}, im{4.0, 12.0, 0.0};
    // The real parts are also the destination. The second value comes from -5 and 12: 25 + 144 =
    // 169, whose root is 13.
    ASSERT_EQ(Magnitude64f(re.data(), im.data(), re.data(), 3), Status::kNoError);
    EXPECT_EQ(re, (std::vector<double>{5.0, 13.0, 0.0}));
}

TEST(ComplexTest, ThresholdLogarithmAndPolarForm)
{
    std::vector<double> values{-1.0, 0.0, 1e-30, 1e-20, 2.0};
    // Values below the threshold are raised to it, negative ones too, while 1e-20 itself and 2
    // stay. This must come before the logarithm, which would otherwise meet -1 and 0.
    ASSERT_EQ(ThresholdLT64fInPlace(values.data(), 5, 1e-20), Status::kNoError);
    EXPECT_EQ(values, (std::vector<double>{1e-20, 1e-20, 1e-20, 1e-20, 2.0}));

    ASSERT_EQ(Ln64f(values.data(), values.data(), 5), Status::kNoError);
    EXPECT_NEAR(values[0], std::log(1e-20), 1e-12);
    EXPECT_NEAR(values[4], std::log(2.0), 1e-15);

    std::vector<double> magnitudes{2.0, 1.0, 3.0}, phases{0.0, std::acos(-1.0) / 2, 1.0};
    // im starts as a copy of the phases, because the call below reads its phases from im and
    // writes the imaginary parts over them. The untouched phases serve the expected values.
    std::vector<double> re(3), im = phases;
    ASSERT_EQ(PolarToCart64f(magnitudes.data(), im.data(), re.data(), im.data(), 3), Status::kNoError);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(re[i], magnitudes[i] * std::cos(phases[i]), 1e-15) << i;
        EXPECT_NEAR(im[i], magnitudes[i] * std::sin(phases[i]), 1e-15) << i;
    }
}

TEST(ComplexTest, EmptyAndNullArgumentsAreRefusedWithoutWriting)
{
    float f[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    double d[2] = {7.0, 7.0};
    const float* table[2] = {f, f};
    // The null stands in the second entry, so a check of the first entry alone would miss it.
    const float* withNull[2] = {f, nullptr};
    struct Case {
        const char* name;
        Status status;
        Status expected;
    };
    // The calls run here, while the table is being built; the loop below merely compares the
    // stored statuses.
    const Case cases[] = {
        {"multiply, no bins", MulCCS32f(f, f, f, 0), Status::kSizeError},
        {"multiply, null", MulCCS32f(nullptr, f, f, 1), Status::kNullPointerError},
        {"accumulate, negative", AddProductCCS32f(f, f, f, -1), Status::kSizeError},
        {"accumulate, null", AddProductCCS32f(f, f, nullptr, 1), Status::kNullPointerError},
        {"sum, no terms", SumOfProductsCCS32f(table, table, 0, f, 1), Status::kSizeError},
        {"sum, no bins", SumOfProductsCCS32f(table, table, 1, f, 0), Status::kSizeError},
        {"sum, null entry", SumOfProductsCCS32f(table, withNull, 2, f, 1), Status::kNullPointerError},
        {"sum, null table", SumOfProductsCCS32f(nullptr, table, 1, f, 1), Status::kNullPointerError},
        {"packed magnitude, null", MagnitudeCCS32f(nullptr, f, 1), Status::kNullPointerError},
        {"packed magnitude, no bins", MagnitudeCCS32f(f, f, 0), Status::kSizeError},
        {"magnitude, null", Magnitude64f(d, nullptr, d, 1), Status::kNullPointerError},
        {"magnitude, empty", Magnitude64f(d, d, d, 0), Status::kSizeError},
        {"threshold, null", ThresholdLT64fInPlace(nullptr, 1, 1.0), Status::kNullPointerError},
        {"threshold, empty", ThresholdLT64fInPlace(d, 0, 100.0), Status::kSizeError},
        {"log, null", Ln64f(d, nullptr, 1), Status::kNullPointerError},
        {"log, empty", Ln64f(d, d, -2), Status::kSizeError},
        {"polar, null", PolarToCart64f(d, d, nullptr, d, 1), Status::kNullPointerError},
        {"polar, empty", PolarToCart64f(d, d, d, d, 0), Status::kSizeError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.name;
    // All the calls share these two arrays, so one look at the end covers every case. The empty
    // threshold call uses 100 for this reason: a write would have turned a 7 into 100.
    for (float v : f)
        EXPECT_EQ(v, 7.0f);
    for (double v : d)
        EXPECT_EQ(v, 7.0);
}

}  // namespace
}  // namespace VMath
