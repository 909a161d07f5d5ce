/*
 * Tests the double-precision complex transform on split real and imaginary arrays. Small orders
 * are compared with the defining sums, larger ones by a round trip, and further tests cover
 * scaling flags, refused arguments and planning from several threads. A set-up is created first,
 * then asked for its length and work buffer size, and the caller supplies that buffer to both
 * directions. FFTW's planner is shared by the whole process, so the last two tests look at how
 * set-ups behave beside other planners and plans.
 */
#include "platform/vmath/ComplexFFTSetup.h"
#include "tests/platform/vmath/FFTSetupTestSupport.h"

#include <gtest/gtest.h>

#include <fftw3.h>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace VMath {
namespace {

// The default flag divides the inverse by n, so a forward followed by an inverse gives the signal
// back unscaled.
std::unique_ptr<ComplexFFTSetup> Make(int order, int flag = kFFTDivInverseByN)
{
    return MakeSetup<ComplexFFTSetup>(order, flag);
}

// Energy in every bin, real and imaginary parts unrelated, no symmetry to hide a wrong index.
double TestRe(int i)
{
    // The sine and the sawtooth of period 7 do not repeat together within a power-of-two length,
    // so a swapped or shifted sample changes the result.
    return std::sin(0.37 * i) + 0.25 * (i % 7) - 0.5;
}
double TestIm(int i)
{
    return std::cos(0.91 * i) - 0.125 * (i % 5);
}

TEST(ComplexFFTSetupTest, ForwardAndInverseMatchTheDefiningSums)
{
    for (bool inPlace : {false, true}) {
        // The expected values cost n squared terms, 65536 at order 8, so this comparison stays
        // with small orders. Order 0 is the edge case of a single sample.
        for (int order = 0; order <= 8; ++order) {
            SCOPED_TRACE(testing::Message() << "order " << order << (inPlace ? ", in place" : ""));
            auto setup = Make(order);
            ASSERT_NE(setup, nullptr);
            const int n = setup->Length();
            ASSERT_EQ(n, 1 << order);
            std::vector<double> re(n), im(n), outRe(n), outIm(n);
            // The extra byte leaves the full work size available after the start is moved up by
            // one.
            std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()) + 1);
            uint8_t* workStart = work.data() + 1;  // any alignment is accepted
            for (int i = 0; i < n; ++i) {
                re[i] = TestRe(i);
                im[i] = TestIm(i);
            }
            for (bool forward : {true, false}) {
                std::vector<std::complex<double>> expected(n);
                // The exponent is negative for the forward transform and positive for the inverse.
                // With the default flag the inverse alone is divided by n.
                const double sign = forward ? -1.0 : 1.0;
                for (int k = 0; k < n; ++k) {
                    for (int i = 0; i < n; ++i)
                        expected[k] += std::complex<double>(TestRe(i), TestIm(i)) *
                                       std::polar(1.0, sign * 2.0 * std::numbers::pi * k * i / n);
                    if (!forward)
                        expected[k] /= n;
                }
                // Each direction starts from fresh copies, because the in-place run overwrites its
                // input and re and im must stay intact for the check at the end.
                std::vector<double> a = re, b = im;
                double* destinationRe = inPlace ? a.data() : outRe.data();
                double* destinationIm = inPlace ? b.data() : outIm.data();
                const Status status = forward
                                          ? setup->Forward(a.data(), b.data(), destinationRe, destinationIm, workStart)
                                          : setup->Inverse(a.data(), b.data(), destinationRe, destinationIm, workStart);
                ASSERT_EQ(status, Status::kNoError);
                for (int k = 0; k < n; ++k) {
                    // The allowed error grows with the length, as the sums do: 1e-10 for one
                    // sample and 2.56e-8 for 256.
                    EXPECT_NEAR(destinationRe[k], expected[k].real(), 1e-10 * n)
                        << (forward ? "forward " : "inverse ") << k;
                    EXPECT_NEAR(destinationIm[k], expected[k].imag(), 1e-10 * n)
                        << (forward ? "forward " : "inverse ") << k;
                }
                if (!inPlace) {
                    EXPECT_TRUE(a == re && b == im) << "the source is kept";
                }
            }
        }
    }
}

TEST(ComplexFFTSetupTest, InverseOfForwardReturnsTheSignalForEveryOrder)
{
    // A round trip costs far less than the defining sums, so it can go up to the largest order. It
    // cannot notice an error that the two directions cancel between them; the sums above cover
    // that for small orders.
    for (int order = 0; order <= ComplexFFTSetup::kMaxOrder; ++order) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        auto setup = Make(order);
        ASSERT_NE(setup, nullptr);
        const int n = setup->Length();
        std::vector<double> re(n), im(n);
        std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
        for (int i = 0; i < n; ++i) {
            re[i] = TestRe(i);
            im[i] = TestIm(i);
        }
        setup->Forward(re.data(), im.data(), re.data(), im.data(), work.data());
        setup->Inverse(re.data(), im.data(), re.data(), im.data(), work.data());
        // The largest deviation over both parts is kept, so a long transform reports one failure
        // and not one per sample.
        double error = 0.0;
        for (int i = 0; i < n; ++i)
            error = std::max({error, std::abs(re[i] - TestRe(i)), std::abs(im[i] - TestIm(i))});
        EXPECT_LT(error, 1e-12);
    }
}

TEST(ComplexFFTSetupTest, FlagsSetTheScaleOfEachDirection)
{
    struct Case {
        int flag;
        double forward;  // the value of every bin of a unit impulse's spectrum
        double inverse;  // the value of sample 0 after the inverse of an all-ones spectrum
    };
    const double n = 16.0;
    // An impulse has a spectrum of ones, so each bin shows the forward factor directly. The
    // inverse of all ones adds 16 ones at sample 0, so it shows 16 times the inverse factor. For
    // the square root flag that is 1/4 forward, and 16 times 1/4, or 4, for the inverse.
    const Case cases[] = {
        {kFFTDivInverseByN, 1.0, 1.0},
        {kFFTDivForwardByN, 1.0 / n, n},
        {kFFTDivBySqrtN, 1.0 / std::sqrt(n), std::sqrt(n)},
        {kFFTNoDivByAny, 1.0, n},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        auto setup = Make(4, c.flag);
        ASSERT_NE(setup, nullptr);
        std::vector<double> re(16, 0.0), im(16, 0.0);
        std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
        re[0] = 1.0;
        setup->Forward(re.data(), im.data(), re.data(), im.data(), work.data());
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(re[k], c.forward, 1e-15);
            EXPECT_NEAR(im[k], 0.0, 1e-15);
        }
        // The spectrum is set afresh instead of reusing the forward result, so the inverse scale
        // is measured on its own.
        std::fill(re.begin(), re.end(), 1.0);
        std::fill(im.begin(), im.end(), 0.0);
        setup->Inverse(re.data(), im.data(), re.data(), im.data(), work.data());
        EXPECT_NEAR(re[0], c.inverse, 1e-14);
        // At sample 1 the sixteen terms are evenly spaced around the unit circle and cancel.
        EXPECT_NEAR(re[1], 0.0, 1e-14);
    }
}

TEST(ComplexFFTSetupTest, SetupsThatCannotBeMadeAnswerNullAndTheReason)
{
    struct Case {
        int order;
        int flag;
        Status expected;
    };
    // The round-trip test accepts kMaxOrder itself, so the entry one above it pins the upper bound
    // exactly. The flag entries use a valid order, so the flag alone can be the reason.
    const Case cases[] = {
        {-1, kFFTDivInverseByN, Status::kFFTOrderError},
        {ComplexFFTSetup::kMaxOrder + 1, kFFTDivInverseByN, Status::kFFTOrderError},
        {4, 3, Status::kFFTFlagError},
        {4, 0, Status::kFFTFlagError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " " << c.flag);
        // Starting from kNoError proves that Create wrote the reason, since no case expects that
        // value.
        Status status = Status::kNoError;
        EXPECT_EQ(ComplexFFTSetup::Create(c.order, c.flag, kAlgHintFast, &status), nullptr);
        EXPECT_EQ(status, c.expected);
    }
    EXPECT_EQ(ComplexFFTSetup::Create(-1, kFFTDivInverseByN, kAlgHintFast), nullptr) << "no status wanted";
}

TEST(ComplexFFTSetupTest, NullArraysAreRefused)
{
    auto setup = Make(3);
    ASSERT_NE(setup, nullptr);
    // The two arrays serve as source and destination at once, and their different constants would
    // show a refused call that had still written to either.
    std::vector<double> a(8, 1.0), b(8, 2.0);
    std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
    uint8_t* w = work.data();
    EXPECT_EQ(setup->Forward(nullptr, b.data(), a.data(), b.data(), w), Status::kNullPointerError);
    EXPECT_EQ(setup->Forward(a.data(), b.data(), a.data(), nullptr, w), Status::kNullPointerError);
    EXPECT_EQ(setup->Forward(a.data(), b.data(), a.data(), b.data(), nullptr), Status::kNullPointerError);
    EXPECT_EQ(setup->Inverse(a.data(), nullptr, a.data(), b.data(), w), Status::kNullPointerError);
    EXPECT_EQ(setup->Inverse(a.data(), b.data(), nullptr, b.data(), w), Status::kNullPointerError);
    EXPECT_EQ(a, std::vector<double>(8, 1.0));
    EXPECT_EQ(b, std::vector<double>(8, 2.0));
}

TEST(ComplexFFTSetupTest, ThreadsPlanRealAndComplexSetupsAtOnce)
{
    // Both precisions plan under the one planner lock; the sanitizer build sees a race if not.
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector is never resized, so no lock is needed.
    // The totals are read after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 20; ++round) {
                // Orders run from 3 to 10. In the same round the threads differ by one order each:
                // round 0 gives 3, 4, 5 and 6, so different sizes are planned side by side.
                const int order = 3 + (round + t) % 8;
                auto complexSetup = ComplexFFTSetup::Create(order, kFFTDivInverseByN, kAlgHintFast);
                // The real set-up is never run; making and destroying it beside the complex one is
                // what exercises the planning.
                auto realSetup = RealFFTSetup::Create(order, kFFTDivInverseByN, kAlgHintFast);
                if (!complexSetup || !realSetup) {
                    ++failures[t];
                    continue;
                }
                const int n = complexSetup->Length();
                std::vector<double> re(n), im(n, 0.0);
                std::vector<uint8_t> work(static_cast<size_t>(complexSetup->WorkBufferSize()));
                for (int i = 0; i < n; ++i)
                    re[i] = TestRe(i);
                complexSetup->Forward(re.data(), im.data(), re.data(), im.data(), work.data());
                complexSetup->Inverse(re.data(), im.data(), re.data(), im.data(), work.data());
                for (int i = 0; i < n; ++i)
                    if (std::abs(re[i] - TestRe(i)) > 1e-12)
                        ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(ComplexFFTSetupTest, PlansOfOtherFFTWUsersOutliveOurLastSetup)
{
    // FFTW's planner is one per process: the host or another plug-in may hold plans of its own,
    // and our last set-up going must not take the planner away from under them.
    constexpr int n = 64;
    float* real = fftwf_alloc_real(n);
    // A real transform of 64 samples yields 64 / 2 + 1 = 33 bins, as the rest mirror them.
    fftwf_complex* bins = fftwf_alloc_complex(n / 2 + 1);
    fftw_complex* values = fftw_alloc_complex(n);
    ASSERT_TRUE(real != nullptr && bins != nullptr && values != nullptr);
    fftwf_plan theirReal = fftwf_plan_dft_r2c_1d(n, real, bins, FFTW_ESTIMATE);
    fftw_plan theirComplex = fftw_plan_dft_1d(n, values, values, FFTW_FORWARD, FFTW_ESTIMATE);
    ASSERT_TRUE(theirReal != nullptr && theirComplex != nullptr);

    // Each set-up is made and destroyed within its statement while the foreign plans are alive,
    // once in double and once in single precision. Both plans are executed only afterwards, which
    // is the point of the test.
    Make(6).reset();
    MakeSetup<RealFFTSetup>(6).reset();

    for (int i = 0; i < n; ++i) {
        real[i] = 1.0f;
        values[i][0] = 1.0;
        values[i][1] = 0.0;
    }
    fftwf_execute(theirReal);
    fftw_execute(theirComplex);
    // Bin 0 is the plain sum of the input, 64 ones, since FFTW does not scale its results.
    EXPECT_FLOAT_EQ(bins[0][0], static_cast<float>(n));
    EXPECT_DOUBLE_EQ(values[0][0], static_cast<double>(n));
    fftwf_destroy_plan(theirReal);
    fftw_destroy_plan(theirComplex);
    fftwf_free(real);
    fftwf_free(bins);
    fftw_free(values);
}

}  // namespace
}  // namespace VMath
