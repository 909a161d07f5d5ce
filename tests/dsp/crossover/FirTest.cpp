/*
 * Designs FIR kernels from magnitude responses, transforms them back with MagnitudeSpectrum and
 * compares the result with the design. Transform sizes are prepared first, and an operation whose
 * size was not prepared returns false and leaves its output alone, which prefilled buffers make
 * visible. The linear-phase kernel serves as the yardstick for the minimum-phase one, in response
 * and in energy. The last test repeats the chain with memory from a host and expects the same
 * values without any allocation while processing.
 */
#include "dsp/crossover/Fir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

// Fills output buffers before a call, so that an element left alone stands out. A magnitude cannot
// be negative, so no spectrum can contain it.
constexpr float kUnwritten = -7.0f;

// A low-pass magnitude response with a raised-cosine transition from bin 60 to bin 120 of the
// n / 2 + 1 bins, down to floor: smooth enough for a short kernel to meet it.
std::vector<float> LowPass(uint32_t n, float floor)
{
    std::vector<float> magnitudes(n / 2 + 1);
    // The bin limits are given on the 1024 grid and stretched with n, so the shape keeps its place
    // relative to the sample rate: bin 90 of 1024 and bin 180 of 2048 both lie halfway down the
    // transition.
    const double scale = n / 1024.0;
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        const double position = (k / scale - 60.0) / 60.0;
        const double fall = position <= 0.0   ? 1.0
                            : position >= 1.0 ? 0.0
                                              : 0.5 + 0.5 * std::cos(std::numbers::pi * position);
        // The floor is blended in, not added, so the pass band stays at exactly 1. Halfway down,
        // the magnitude is (1 + floor) / 2.
        magnitudes[k] = static_cast<float>(floor + (1.0 - floor) * fall);
    }
    return magnitudes;
}

double Energy(const float* values, size_t count)
{
    // Squares are summed in double, so that the many tiny taps in a kernel's tails are not lost
    // beside the large ones.
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(values[i]) * values[i];
    return sum;
}

TEST(Fir, LinearPhaseKernelOfUnitMagnitudesIsOneCentredTap)
{
    // With n = 2 the centre is tap 0 and the only other tap is the zero at the end, the shortest
    // kernel tried here.
    for (uint32_t n : {2u, 16u, 1024u}) {
        SCOPED_TRACE(n);
        Fir fir(nullptr, nullptr);
        fir.PrepareRealFFT(n);
        std::vector<float> kernel(n, kUnwritten);
        ASSERT_TRUE(fir.MakeLinearPhaseKernel(std::vector<float>(n / 2 + 1, 1.0f).data(), n, 9.0, kernel.data()));
        // The last tap is zero, which leaves n - 1 taps, an odd number with a true middle: tap 7
        // for n = 16, tap 511 for n = 1024.
        const uint32_t centre = n / 2 - 1;
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_NEAR(kernel[i], i == centre ? 1.0f : 0.0f, 1e-6f) << "tap " << i;
        EXPECT_EQ(kernel[n - 1], 0.0f);
    }
}

TEST(Fir, LinearPhaseKernelIsSymmetricAndMeetsItsMagnitudes)
{
    Fir fir(nullptr, nullptr);
    fir.PrepareRealFFT(1024);
    fir.PrepareRealFFT(8192);
    const std::vector<float> design = LowPass(1024, 1e-4f);
    std::vector<float> kernel(1024, kUnwritten);
    ASSERT_TRUE(fir.MakeLinearPhaseKernel(design.data(), 1024, 9.0, kernel.data()));
    // The pairs cover taps 0 to 1022 and are compared exactly, without a tolerance. Tap 1023 has
    // no partner, so it has to be zero for the symmetry to hold.
    for (int i = 1; i <= 511; ++i)
        ASSERT_EQ(kernel[511 - i], kernel[511 + i]) << "exactly symmetric about tap 511: delay 511, linear phase";
    EXPECT_EQ(kernel[1023], 0.0f);

    std::vector<float> response(513);
    // A 1024-point real transform gives 513 bins, the same grid as the design, so the two compare
    // bin by bin.
    ASSERT_TRUE(fir.MagnitudeSpectrum(kernel.data(), 1024, 1024, response.data()));
    for (size_t k = 0; k < response.size(); ++k)
        EXPECT_NEAR(response[k], design[k], 2e-3f) << "bin " << k;
}

TEST(Fir, MagnitudeSpectrumTakesAtMostNSamplesAndPadsTheRest)
{
    Fir fir(nullptr, nullptr);
    fir.PrepareRealFFT(64);
    std::vector<float> magnitudes(33, kUnwritten);

    const float impulse = 1.0f;
    // Only one sample may be read here. The other 63 count as zeros, and a lone impulse has the
    // same magnitude, 1, in every bin.
    ASSERT_TRUE(fir.MagnitudeSpectrum(&impulse, 1, 64, magnitudes.data()));
    for (float m : magnitudes)
        EXPECT_NEAR(m, 1.0f, 1e-6f);

    // A cosine on bin 5 for 64 samples, then samples the transform must not see.
    std::vector<float> signal(128, 100.0f);
    // The transform is not scaled by its length: a cosine of amplitude 1 that fits 64 samples
    // exactly puts 64 / 2 = 32 in its own bin. Reading on into the samples of 100 would swamp
    // that.
    for (int i = 0; i < 64; ++i)
        signal[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 5.0 * i / 64.0));
    ASSERT_TRUE(fir.MagnitudeSpectrum(signal.data(), 128, 64, magnitudes.data()));
    for (size_t k = 0; k < magnitudes.size(); ++k)
        EXPECT_NEAR(magnitudes[k], k == 5 ? 32.0f : 0.0f, 1e-4f) << "bin " << k;
}

TEST(Fir, OperationsWithoutTheirTransformsWriteNothing)
{
    Fir fir(nullptr, nullptr);
    // These are the only two sizes available below. Each row of the table lacks one of them or
    // asks for a length that cannot work.
    fir.PrepareRealFFT(1024);
    fir.PrepareComplexFFT(2048);
    const std::vector<float> ones(4097, 1.0f);
    struct Case {
        const char* name;
        uint32_t n;
        uint32_t complexSize;
    };
    const Case cases[] = {
        {"real size not prepared", 4096, 2048},     {"not a power of two", 1000, 2048},
        {"too short to have taps", 1, 2048},        {"complex size not prepared", 1024, 4096},
        {"complex size below the taps", 1024, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> out(4097, kUnwritten);
        // The rows with 1024 taps have their real transform, so the linear-phase kernel succeeds
        // there and only the minimum-phase one is refused for its complex size.
        const bool realMissing = c.n != 1024;
        EXPECT_EQ(fir.MakeLinearPhaseKernel(ones.data(), c.n, 9.0, out.data()), !realMissing);
        if (realMissing) {
            EXPECT_FALSE(fir.MagnitudeSpectrum(ones.data(), c.n, c.n, out.data()));
            EXPECT_EQ(out, std::vector<float>(4097, kUnwritten));
        }
        // The linear-phase call may just have filled the buffer, so it is marked afresh before the
        // next call is checked for writes.
        std::fill(out.begin(), out.end(), kUnwritten);
        EXPECT_EQ(fir.MakeMinimumPhaseKernel(ones.data(), c.n, 9.0, out.data(), c.complexSize),
                  !realMissing && c.complexSize == 2048);
        if (realMissing || c.complexSize != 2048) {
            EXPECT_EQ(out, std::vector<float>(4097, kUnwritten));
        }
    }

    // The size must match exactly: a complex transform of 2048 is ready and would hold these 8
    // values, but it does not stand in for 1024.
    std::vector<double> x(8, 0.5);
    EXPECT_FALSE(fir.MinimumPhase(x.data(), 8, 1024)) << "no set-up of exactly that size";
    std::vector<double> longer(4096, 0.5);
    EXPECT_FALSE(fir.MinimumPhase(longer.data(), 4096, 2048)) << "more values than the transform holds";
    // MinimumPhase works on the caller's array itself, so a refusal must come before any value has
    // been changed.
    EXPECT_EQ(x, std::vector<double>(8, 0.5));
    EXPECT_EQ(longer, std::vector<double>(4096, 0.5));
}

TEST(Fir, MinimumPhaseKernelKeepsTheMagnitudeAndMovesTheEnergyToTheFront)
{
    Fir fir(8192);  // standalone: real transforms of 16384 and 32768, complex of 8192
    fir.PrepareRealFFT(1024);
    const std::vector<float> design = LowPass(1024, 1e-3f);
    std::vector<float> linear(1024), minimum(1024, kUnwritten);
    ASSERT_TRUE(fir.MakeLinearPhaseKernel(design.data(), 1024, 9.0, linear.data()));
    ASSERT_TRUE(fir.MakeMinimumPhaseKernel(design.data(), 1024, 9.0, minimum.data(), 8192));
    EXPECT_EQ(minimum[1023], 0.0f);

    // Compared finely, on the 16384-point grid.
    std::vector<float> linearResponse(8193), minimumResponse(8193);
    // Padding 1024 taps to 16384 points gives bins 16 times closer than the design's, so a
    // deviation between the design bins shows as well.
    ASSERT_TRUE(fir.MagnitudeSpectrum(linear.data(), 1024, 16384, linearResponse.data()));
    ASSERT_TRUE(fir.MagnitudeSpectrum(minimum.data(), 1024, 16384, minimumResponse.data()));
    // The tolerance has a fixed and a relative part: about 2e-3 where the response is 1, and about
    // 1e-3 near the floor, where a purely relative limit would be too tight.
    for (size_t k = 0; k < linearResponse.size(); ++k)
        ASSERT_NEAR(minimumResponse[k], linearResponse[k], 1e-3f + 1e-3f * linearResponse[k]) << "bin " << k;

    const double total = Energy(minimum.data(), 1024);
    // By Parseval's theorem, equal magnitude responses mean equal energy, whatever the phase.
    EXPECT_NEAR(total, Energy(linear.data(), 1024), 1e-3 * total);
    EXPECT_GT(Energy(minimum.data(), 64) / total, 0.99) << "a minimum-phase kernel starts at once";
    EXPECT_LT(Energy(linear.data(), 64) / total, 0.01) << "the linear-phase one waits for its centre";
}

TEST(Fir, WithTheHostsPoolsItMatchesTheStandaloneFormAndAllocatesNothing)
{
    DSPTest::TestHost host;
    // The transforms are prepared while the host is marked as initializing, and the mark is taken
    // off before any kernel is made, so the calls below run as they would during processing.
    host.SetInitializing(true);
    Fir pooled(&host, &host);
    pooled.PrepareRealFFT(1024);
    pooled.PrepareRealFFT(2048);
    pooled.PrepareComplexFFT(2048);
    host.SetInitializing(false);

    Fir own(nullptr, nullptr);
    own.PrepareRealFFT(1024);
    own.PrepareRealFFT(2048);
    own.PrepareComplexFFT(2048);

    const std::vector<float> design = LowPass(1024, 1e-3f);
    std::vector<float> linear(1024), minimum(1024), response(1025);
    {
        // The result vectors already exist, and the scope ends before the comparison vectors are
        // made, so the counter sees only the three operations.
        TestSupport::AllocationCounter counter;
        ASSERT_TRUE(pooled.MakeLinearPhaseKernel(design.data(), 1024, 9.0, linear.data()));
        ASSERT_TRUE(pooled.MagnitudeSpectrum(linear.data(), 1024, 2048, response.data()));
        ASSERT_TRUE(pooled.MakeMinimumPhaseKernel(design.data(), 1024, 9.0, minimum.data(), 2048));
        EXPECT_EQ(counter.Count(), 0u);
    }
    // Whatever the calls took from the host's processing memory must have been given back by now.
    EXPECT_EQ(host.GetUsedProcessingMemory(), 0u);

    std::vector<float> ownLinear(1024), ownMinimum(1024), ownResponse(1025);
    own.MakeLinearPhaseKernel(design.data(), 1024, 9.0, ownLinear.data());
    own.MagnitudeSpectrum(ownLinear.data(), 1024, 2048, ownResponse.data());
    own.MakeMinimumPhaseKernel(design.data(), 1024, 9.0, ownMinimum.data(), 2048);
    // The comparison is exact, so the source of the memory must not change the arithmetic in any
    // way.
    EXPECT_EQ(linear, ownLinear);
    EXPECT_EQ(response, ownResponse);
    EXPECT_EQ(minimum, ownMinimum);
}

}  // namespace
