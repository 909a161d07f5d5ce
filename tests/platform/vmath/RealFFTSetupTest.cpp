/*
 * Checks the real FFT set-ups, which transform 2^order floats to a packed half spectrum and back
 * through FFTW plans. Make creates a set-up and checks its status; the caller then supplies the
 * source, the destination and a work buffer of the size the set-up asks for. Results are checked
 * by round trips, by signals with known spectra and by exact comparison between set-ups. The last
 * tests turn to the planner, whose state is shared across the process: they compare recorded plans
 * with searched ones, and plan while another thread uses FFTW directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/vmath/FFTSupport.h"
#include "platform/vmath/PlanWisdom.h"
#include "platform/vmath/RealFFTSetup.h"
#include "tests/platform/vmath/FFTSetupTestSupport.h"

namespace VMath {
namespace {

// Floats around every buffer handed to a transform, to see writes past either end.
constexpr int kGuard = 4;
// The guards are compared exactly, so this value should be one that the transforms of the test
// signals don't produce.
constexpr float kSentinel = -12345.0f;

// A float buffer with sentinels on both sides, whose data may start off the 16-byte boundary.
class GuardedFloats {
public:
    // The misalignment counts floats, so 1 moves the data by four bytes. The four spare floats in
    // the storage keep at least kGuard sentinels behind the data for shifts of up to four.
    GuardedFloats(int count, int misalignment = 0)
        : misalignment_(misalignment), count_(count), storage_(static_cast<size_t>(count + 2 * kGuard + 4), kSentinel)
    {
    }
    // kGuard floats are 16 bytes, so with misalignment 0 the data keeps the alignment of the
    // storage itself.
    float* data() { return storage_.data() + kGuard + misalignment_; }
    float& operator[](int i) { return data()[i]; }
    // Looks at everything outside the data. The front guard grows with the misalignment and the
    // back one shrinks: with a shift of 1 there are five sentinels before the data and seven after
    // it.
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuard + misalignment_; ++i)
            if (storage_[static_cast<size_t>(i)] != kSentinel)
                return false;
        for (size_t i = static_cast<size_t>(kGuard + misalignment_ + count_); i < storage_.size(); ++i)
            if (storage_[i] != kSentinel)
                return false;
        return true;
    }

private:
    int misalignment_;
    int count_;
    std::vector<float> storage_;
};

std::unique_ptr<RealFFTSetup> Make(int order, int flag = kFFTDivInverseByN)
{
    return MakeSetup<RealFFTSetup>(order, flag);
}

// A signal with energy in every bin and no symmetry that a wrong index could hide behind.
float TestSignal(int i)
{
    // The period of 7 never divides a length that is a power of two, and the offsets put energy
    // into bin 0. Being a pure function of i, it can be called again later to get the exact value
    // that was stored.
    return std::sin(0.37f * static_cast<float>(i)) + 0.25f * static_cast<float>(i % 7) - 0.5f;
}

TEST(RealFFTSetupTest, RoundTripReturnsTheInputForEveryOrderAndAlignment)
{
    // Misaligned buffers run on the plans that assume no alignment; the forward transform then
    // the inverse (scaled by 1/N) must give back the signal, and leave each one's input alone.
    for (int misalignment : {0, 1}) {
        for (int order = 0; order <= RealFFTSetup::kMaxOrder; ++order) {
            SCOPED_TRACE(testing::Message() << "order " << order << ", misaligned by " << misalignment);
            auto setup = Make(order);
            ASSERT_NE(setup, nullptr);
            const int n = setup->Length();
            ASSERT_EQ(n, 1 << order);
            // The spectrum is longer than the signal, two floats for each of N/2 + 1 bins. For
            // order 3 that is 10 floats against 8.
            GuardedFloats signal(n, misalignment), spectrum(setup->CCSLength(), misalignment), back(n, misalignment);
            // The extra byte leaves room to start the work buffer one byte later in the misaligned
            // round, so the work buffer is off its boundary as well.
            std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()) + 1);
            uint8_t* workStart = work.data() + misalignment;
            for (int i = 0; i < n; ++i)
                signal[i] = TestSignal(i);

            ASSERT_EQ(setup->ForwardToCCS(signal.data(), spectrum.data(), workStart), Status::kNoError);
            // FFTW's complex-to-real transforms may overwrite their input by default, so the copy
            // is needed to show that the inverse leaves the caller's spectrum alone.
            const std::vector<float> spectrumBefore(spectrum.data(), spectrum.data() + setup->CCSLength());
            ASSERT_EQ(setup->InverseFromCCS(spectrum.data(), back.data(), workStart), Status::kNoError);

            const float tolerance = 4e-6f;  // the observed error stays below 1.4e-6 up to order 20
            // Stops reporting after about five failures. Without the limit, a broken transform of
            // order 20 could log over a million of them.
            int wrong = 0;
            for (int i = 0; i < n && wrong < 5; ++i) {
                if (std::fabs(back[i] - TestSignal(i)) > tolerance) {
                    ADD_FAILURE() << "value " << i << ": " << back[i] << " instead of " << TestSignal(i);
                    ++wrong;
                }
                if (signal[i] != TestSignal(i)) {
                    ADD_FAILURE() << "forward changed its input at " << i;
                    ++wrong;
                }
            }
            EXPECT_TRUE(std::equal(spectrumBefore.begin(), spectrumBefore.end(), spectrum.data()))
                << "inverse changed its input";
            EXPECT_TRUE(signal.GuardsIntact() && spectrum.GuardsIntact() && back.GuardsIntact());
        }
    }
}

TEST(RealFFTSetupTest, KnownSignalsGiveTheirBinsInThePackedLayout)
{
    enum class Signal { kImpulseAtZero, kImpulseAtOne, kCosineAtBin };
    struct Case {
        int order;
        Signal signal;
        int bin;  // for the cosine
    };
    const Case cases[] = {
        {0, Signal::kImpulseAtZero, 0}, {1, Signal::kImpulseAtZero, 0},  {4, Signal::kImpulseAtZero, 0},
        {1, Signal::kImpulseAtOne, 0},  {3, Signal::kImpulseAtOne, 0},   {10, Signal::kImpulseAtOne, 0},
        {3, Signal::kCosineAtBin, 0},   {3, Signal::kCosineAtBin, 1},    {3, Signal::kCosineAtBin, 4},
        {10, Signal::kCosineAtBin, 37}, {10, Signal::kCosineAtBin, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << ", signal " << static_cast<int>(c.signal) << ", bin "
                                        << c.bin);
        auto setup = Make(c.order);
        ASSERT_NE(setup, nullptr);
        const int n = setup->Length();
        // For N = 1 the integer division gives a single bin, so bin 0 and the last bin are the
        // same. For N = 8 there are five bins, 0 to 4.
        const int bins = n / 2 + 1;
        ASSERT_EQ(setup->CCSLength(), 2 * bins);
        std::vector<float> signal(static_cast<size_t>(n), 0.0f);
        std::vector<double> re(static_cast<size_t>(bins), 0.0), im(static_cast<size_t>(bins), 0.0);
        switch (c.signal) {
        case Signal::kImpulseAtZero:
            signal[0] = 1.0f;
            for (int k = 0; k < bins; ++k)
                re[k] = 1.0;
            break;
        case Signal::kImpulseAtOne:
            signal[1] = 1.0f;
            // A delay of one sample turns each bin by -2 pi k / N.
            for (int k = 0; k < bins; ++k) {
                re[k] = std::cos(2.0 * std::numbers::pi * k / n);
                im[k] = -std::sin(2.0 * std::numbers::pi * k / n);
            }
            break;
        // For order 3, bin 1 expects 8 / 2 = 4, while bins 0 and 4 expect the full 8. At bin 4 =
        // N/2 the cosine alternates between 1 and -1, and its mirror image falls on the same bin.
        case Signal::kCosineAtBin:
            for (int i = 0; i < n; ++i)
                signal[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * c.bin * i / n));
            // Half the energy at +k and half at -k, except where the two are the same bin.
            re[c.bin] = (c.bin == 0 || c.bin == n / 2) ? n : n / 2.0;
            break;
        }
        GuardedFloats spectrum(setup->CCSLength());
        std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
        ASSERT_EQ(setup->ForwardToCCS(signal.data(), spectrum.data(), work.data()), Status::kNoError);
        // The forward transform is unscaled here, so its peaks grow with N and the tolerance grows
        // with them: 8e-5 at order 3, about 0.01 at order 10.
        const double tolerance = 1e-5 * n;
        for (int k = 0; k < bins; ++k) {
            EXPECT_NEAR(spectrum[2 * k], re[k], tolerance) << "re of bin " << k;
            EXPECT_NEAR(spectrum[2 * k + 1], im[k], tolerance) << "im of bin " << k;
        }
        // The imaginary parts of the two end bins are compared exactly, without the tolerance used
        // above, because the layout has slots for them that must hold a true zero.
        EXPECT_EQ(spectrum[1], 0.0f) << "bin 0 must be real";
        EXPECT_EQ(spectrum[2 * (bins - 1) + 1], 0.0f) << "bin N/2 must be real";
        EXPECT_TRUE(spectrum.GuardsIntact());
    }
}

TEST(RealFFTSetupTest, FlagsSetTheScaleOfEachDirection)
{
    // An impulse's spectrum is flat at the forward scale; a lone bin 0 of 1 comes back as a
    // constant at the inverse scale.
    struct Case {
        int flag;
        float forward;
        float inverse;
    };
    // Order 4 makes sqrt(N) exactly 4, so the square root flag gives 0.25 both ways and the four
    // flags are easy to tell apart.
    const int order = 4;
    const float n = 16.0f;
    const Case cases[] = {
        {kFFTDivForwardByN, 1.0f / n, 1.0f},
        {kFFTDivInverseByN, 1.0f, 1.0f / n},
        {kFFTDivBySqrtN, 0.25f, 0.25f},
        {kFFTNoDivByAny, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        auto setup = Make(order, c.flag);
        ASSERT_NE(setup, nullptr);
        // Sixteen values have 16 / 2 + 1 = 9 bins, which take 18 floats.
        std::vector<float> impulse(16, 0.0f), spectrum(18, 0.0f), back(16, 0.0f);
        std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
        impulse[0] = 1.0f;
        ASSERT_EQ(setup->ForwardToCCS(impulse.data(), spectrum.data(), work.data()), Status::kNoError);
        for (int k = 0; k < 9; ++k)
            EXPECT_FLOAT_EQ(spectrum[2 * k], c.forward) << "bin " << k;

        // The inverse gets a spectrum built by hand instead of the forward result, so a wrong
        // forward scale can't cancel a wrong inverse one.
        std::vector<float> lone(18, 0.0f);
        lone[0] = 1.0f;
        ASSERT_EQ(setup->InverseFromCCS(lone.data(), back.data(), work.data()), Status::kNoError);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(back[i], c.inverse) << "value " << i;
    }
}

TEST(RealFFTSetupTest, SetupsThatCannotBeMadeAnswerNullAndTheReason)
{
    struct Case {
        int order;
        int flag;
        Status expected;
    };
    // The orders lie just below the range, just above it and at 31, where the length 2^31 no
    // longer fits a 32-bit int. The flags include none at all and two at once, since exactly one
    // way of scaling has to be chosen.
    const Case cases[] = {
        {-1, kFFTDivInverseByN, Status::kFFTOrderError},
        {RealFFTSetup::kMaxOrder + 1, kFFTDivInverseByN, Status::kFFTOrderError},
        {31, kFFTDivInverseByN, Status::kFFTOrderError},
        {4, 0, Status::kFFTFlagError},
        {4, kFFTDivForwardByN | kFFTDivInverseByN, Status::kFFTFlagError},
        {4, 16, Status::kFFTFlagError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << ", flag " << c.flag);
        // Starts as success, so a Create that returned null without writing its reason would fail
        // the test.
        Status status = Status::kNoError;
        EXPECT_EQ(RealFFTSetup::Create(c.order, c.flag, kAlgHintFast, &status), nullptr);
        EXPECT_EQ(status, c.expected);
    }
}

TEST(RealFFTSetupTest, OneBufferForSourceAndDestinationWorksBothWays)
{
    auto setup = Make(6);
    ASSERT_NE(setup, nullptr);
    const int n = setup->Length();
    std::vector<float> signal(static_cast<size_t>(n)), expected(static_cast<size_t>(setup->CCSLength()));
    std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
    for (int i = 0; i < n; ++i)
        signal[i] = TestSignal(i);
    ASSERT_EQ(setup->ForwardToCCS(signal.data(), expected.data(), work.data()), Status::kNoError);

    // A shared buffer must have the size of the spectrum, the larger side: order 6 has 64 signal
    // values but 66 spectrum floats.
    std::vector<float> shared(static_cast<size_t>(setup->CCSLength()), 0.0f);
    std::copy(signal.begin(), signal.end(), shared.begin());
    ASSERT_EQ(setup->ForwardToCCS(shared.data(), shared.data(), work.data()), Status::kNoError);
    // Exact equality holds the in-place transform to the same bits as the one with separate
    // buffers, not just to a close result.
    EXPECT_EQ(shared, expected);
    ASSERT_EQ(setup->InverseFromCCS(shared.data(), shared.data(), work.data()), Status::kNoError);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(shared[i], signal[i], 4e-6f) << "value " << i;
}

TEST(RealFFTSetupTest, SetUpsOfOneOrderStayExactWhateverBecomesOfTheOthers)
{
    // Set-ups of one order share their plans: destroying one must leave the others, and the
    // order's next set-up, giving the very same spectrum.
    constexpr int kOrder = 9;
    auto first = Make(kOrder);
    auto second = Make(kOrder);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int n = first->Length();
    std::vector<float> signal(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        signal[i] = TestSignal(i);
    std::vector<uint8_t> work(static_cast<size_t>(first->WorkBufferSize()));
    // The helper reuses one signal and one work buffer for whichever set-up it gets. That works
    // because the set-ups have the same order and run one after another.
    const auto spectrum = [&](const RealFFTSetup& setup) {
        std::vector<float> bins(static_cast<size_t>(setup.CCSLength()));
        EXPECT_EQ(setup.ForwardToCCS(signal.data(), bins.data(), work.data()), Status::kNoError);
        return bins;
    };
    const std::vector<float> expected = spectrum(*first);
    // The first set-up goes while the second is still in use. If destroying it took the shared
    // plans along, the next spectrum would run on plans that are gone.
    first.reset();
    EXPECT_EQ(spectrum(*second), expected);
    second.reset();
    // By now neither earlier set-up is left. The new one must still arrive at the same algorithm,
    // as a different one would round differently and break the exact comparison.
    auto third = Make(kOrder);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(spectrum(*third), expected);
}

TEST(RealFFTSetupTest, NullBuffersAreRefused)
{
    auto setup = Make(3);
    ASSERT_NE(setup, nullptr);
    // Ten floats are the spectrum size for order 3, enough for either buffer in either direction.
    std::vector<float> a(10, 0.0f), b(10, 0.0f);
    std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
    EXPECT_EQ(setup->ForwardToCCS(nullptr, b.data(), work.data()), Status::kNullPointerError);
    EXPECT_EQ(setup->ForwardToCCS(a.data(), nullptr, work.data()), Status::kNullPointerError);
    EXPECT_EQ(setup->ForwardToCCS(a.data(), b.data(), nullptr), Status::kNullPointerError);
    EXPECT_EQ(setup->InverseFromCCS(nullptr, b.data(), work.data()), Status::kNullPointerError);
    EXPECT_EQ(setup->InverseFromCCS(a.data(), nullptr, work.data()), Status::kNullPointerError);
    EXPECT_EQ(setup->InverseFromCCS(a.data(), b.data(), nullptr), Status::kNullPointerError);
}

TEST(RealFFTSetupTest, ThreadsShareOneSetupWithWorkBuffersOfTheirOwn)
{
    // A setup keeps no per-call state of its own; two threads running it at once must each get
    // their own exact result.
    auto setup = Make(12);
    ASSERT_NE(setup, nullptr);
    const int n = setup->Length();
    // Each thread has its own signal, spectrum, result and work buffer, so the set-up is the one
    // thing both transforms share. Mismatches are collected and judged on the test's own thread
    // after the joins.
    auto run = [&](float gain, std::vector<float>& mismatches) {
        std::vector<float> signal(static_cast<size_t>(n)), spectrum(static_cast<size_t>(setup->CCSLength())),
            back(static_cast<size_t>(n));
        std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
        for (int i = 0; i < n; ++i)
            signal[i] = gain * TestSignal(i);
        for (int round = 0; round < 200; ++round) {
            setup->ForwardToCCS(signal.data(), spectrum.data(), work.data());
            setup->InverseFromCCS(spectrum.data(), back.data(), work.data());
            // Checking each 97th value samples 43 of the 4096 per round, which leaves most of the
            // time to the transforms and so to their overlap.
            for (int i = 0; i < n; i += 97)
                if (std::fabs(back[i] - signal[i]) > 4e-6f * gain)
                    mismatches.push_back(back[i]);
        }
    };
    std::vector<float> firstMismatches, secondMismatches;
    // std::ref is needed because std::thread copies its arguments; it hands over the vector
    // itself, so the test can read what the thread added.
    std::thread first(run, 1.0f, std::ref(firstMismatches));
    // A gain of 100 against 1 makes data leaking from one thread into the other far larger than
    // the tolerance, which scales with the gain.
    std::thread second(run, 100.0f, std::ref(secondMismatches));
    first.join();
    second.join();
    EXPECT_TRUE(firstMismatches.empty());
    EXPECT_TRUE(secondMismatches.empty());
}

// The four plans of an order as the planner prints them (algorithms, codelets and sizes), destroyed.
std::vector<std::string> DescribeRealPlans(int order)
{
    // Takes no lock itself, so the caller must hold PlannerMutex. The result has one entry per
    // plan in a fixed order, so two calls can be compared as lists.
    const int length = 1 << order;
    // FFTW's own allocator returns memory aligned for its vector code, which the aligned plans
    // rely on.
    float* real = fftwf_alloc_real(static_cast<size_t>(length));
    fftwf_complex* packed = fftwf_alloc_complex(static_cast<size_t>(length / 2 + 1));
    const RealPlans plans = PlanReal(length, real, packed);
    std::vector<std::string> described;
    for (fftwf_plan plan :
         {plans.forwardAligned, plans.forwardUnaligned, plans.inverseAligned, plans.inverseUnaligned}) {
        // A missing plan gets an entry too. This keeps the list at four and lets a plan that is
        // absent on one side show as a difference.
        if (plan == nullptr) {
            described.emplace_back("(none)");
            continue;
        }
        // FFTW returns the text in memory that the caller has to release with free, apart from the
        // plan itself.
        char* text = fftwf_sprint_plan(plan);
        described.emplace_back(text);
        std::free(text);
        fftwf_destroy_plan(plan);
    }
    fftwf_free(packed);
    fftwf_free(real);
    return described;
}

TEST(RealFFTSetupTest, TheBuildsRecordedPlannerAnswersAreTheSearchsOwnPlans)
{
    // A wrong recording would change every transform's rounding behind the set-ups' back.
    if (PlannerProcessorFeatures() != BuiltRealPlanProcessor())
        GTEST_SKIP() << "recorded on a processor with other features; the set-ups search";
    // FFTW's planner and its wisdom are shared by the whole process, and planning is not
    // thread-safe by default. The lock is held through the loop so that no set-up using the same
    // mutex can plan between a forget and the plans that depend on it.
    std::lock_guard<std::mutex> planner(PlannerMutex());
    for (int order = 0; order <= RealFFTSetup::kMaxOrder; ++order) {
        // Drops what earlier planning left behind, so the first description comes from a search
        // that starts with nothing.
        fftwf_forget_wisdom();
        const std::vector<std::string> searched = DescribeRealPlans(order);
        // The search has just added its own answers to the wisdom. If they stayed, the second
        // description could repeat them and agree whatever the recording says.
        fftwf_forget_wisdom();
        // The import returns 0 when it fails. Without this check the planner would simply search
        // again and the comparison would pass without having used the recording.
        ASSERT_NE(fftwf_import_wisdom_from_string(BuiltRealPlanWisdom()), 0) << "the planner refused the recording";
        EXPECT_EQ(DescribeRealPlans(order), searched) << "order " << order;
    }
}

TEST(RealFFTSetupTest, SetUpsPlanBesideAnotherLibraryThatPlansWithoutOurLock)
{
    // The other library plans both precisions straight through FFTW, as another plug-in of the
    // host's process would; neither side's plans may suffer. Ours plans first, as it does when the
    // instance starts before the other library plans.
    ASSERT_NE(RealFFTSetup::Create(4, kFFTNoDivByAny, 0), nullptr);
    std::atomic<bool> stop{false};
    // Failures are counted in an atomic and checked after the join, so the other thread makes no
    // test assertions.
    std::atomic<int> foreignFailures{0};
    std::thread foreign([&] {
        for (int round = 0; !stop.load(); ++round) {
            // The lengths run from 64 to 2048, inside the 16 to 2048 that the set-ups below use,
            // so both sides often plan the same sizes.
            const int length = 64 << (round % 6);
            float* real = fftwf_alloc_real(static_cast<size_t>(length));
            fftwf_complex* packed = fftwf_alloc_complex(static_cast<size_t>(length / 2 + 1));
            // FFTW_ESTIMATE chooses a plan without timing any transforms, which keeps the rounds
            // short and the planner calls frequent. The plans are never run, so the arrays need no
            // values.
            fftwf_plan single = fftwf_plan_dft_r2c_1d(length, real, packed, FFTW_ESTIMATE);
            fftw_complex* values = fftw_alloc_complex(static_cast<size_t>(length));
            fftw_plan twice = fftw_plan_dft_1d(length, values, values, FFTW_FORWARD, FFTW_ESTIMATE);
            foreignFailures += (single == nullptr ? 1 : 0) + (twice == nullptr ? 1 : 0);
            if (single != nullptr)
                fftwf_destroy_plan(single);
            if (twice != nullptr)
                fftw_destroy_plan(twice);
            fftw_free(values);
            fftwf_free(packed);
            fftwf_free(real);
        }
    });
    for (int round = 0; round < 200; ++round) {
        // The orders cycle from 4 to 11, giving 25 set-ups of each over the 200 rounds. Each one
        // is put to use at once, so a damaged plan shows in its own round.
        const int order = 4 + round % 8;
        const auto setup = RealFFTSetup::Create(order, kFFTNoDivByAny, 0);
        ASSERT_NE(setup, nullptr);
        // An impulse has a flat spectrum: every bin's real part is 1.
        const int length = 1 << order;
        std::vector<float> impulse(static_cast<size_t>(length), 0.0f);
        impulse[0] = 1.0f;
        // length + 2 floats hold the length / 2 + 1 bins, two floats each.
        std::vector<float> spectrum(static_cast<size_t>(length + 2));
        std::vector<uint8_t> work(static_cast<size_t>(setup->WorkBufferSize()));
        ASSERT_EQ(setup->ForwardToCCS(impulse.data(), spectrum.data(), work.data()), Status::kNoError);
        for (int bin = 0; bin <= length / 2; ++bin)
            ASSERT_FLOAT_EQ(spectrum[static_cast<size_t>(2 * bin)], 1.0f) << "order " << order << " bin " << bin;
    }
    // The flag has to be set before the join, or the other thread would never leave its loop. The
    // count is read after the join, when it can no longer change.
    stop = true;
    foreign.join();
    EXPECT_EQ(foreignFailures.load(), 0);
}

}  // namespace
}  // namespace VMath
