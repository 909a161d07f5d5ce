/*
 * Checks the double-precision IIR filter state against Reference, a direct evaluation of the
 * difference equation over the whole signal. The filter works in place and in pieces, so agreement
 * depends on the delay line that the state carries from call to call, while Reference sees its
 * input in one go and needs no state. Direct filters and biquad cascades share one tap layout, and
 * a cascade's expected output comes from running Reference once per section. ExpectClose allows
 * for rounding against Reference; two states that should behave alike are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/vmath/IIR.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace VMath {
namespace {

// The recursion as written, y[n] = (sum Bk x[n-k] - sum(k >= 1) Ak y[n-k]) / A0, over the whole
// signal with explicit histories: the reference the state must match.
std::vector<double> Reference(const std::vector<double>& taps, int order, const std::vector<double>& x)
{
    // The taps are B0..Border followed by A0..Aorder, 2 * (order + 1) values in one array. For
    // order 2 that is six values, with A0 at index 3.
    const double* b = taps.data();
    const double* a = taps.data() + order + 1;
    std::vector<double> y(x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n) {
        double sum = 0.0;
        // The bound k <= n treats samples before the start as zero, which is what a new state with
        // an empty delay line sees.
        for (int k = 0; k <= order && static_cast<size_t>(k) <= n; ++k)
            sum += b[k] * x[n - k];
        for (int k = 1; k <= order && static_cast<size_t>(k) <= n; ++k)
            sum -= a[k] * y[n - k];
        // The division comes before y[n] is stored, so the feedback reads outputs that are already
        // normalised.
        y[n] = sum / a[0];
    }
    return y;
}

// The tolerance is absolute near zero and relative for large values: 1e-12 for an expected 0,
// 1.01e-10 for an expected 100. A failed ASSERT leaves this helper but not the test that called
// it.
void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], 1e-12 * (1.0 + std::fabs(expected[i]))) << "at " << i;
}

// Stable sections, some with A0 other than 1 so that the normalisation shows.
const std::vector<double> kSectionA = {0.2, 0.35, 0.1, 1.0, -0.6, 0.25};
// Divided by its A0 of 2, this section is B = 0.7, -0.4, 0.3 and A = 1, 0.25, 0.15. A filter that
// forgot to normalise would be far outside the tolerance.
const std::vector<double> kSectionB = {1.4, -0.8, 0.6, 2.0, 0.5, 0.3};
// The pole radius is sqrt(0.7), about 0.84, against 0.5 for kSectionA, so this section rings the
// longest of the three.
const std::vector<double> kSectionC = {0.05, 0.1, 0.05, 1.0, -1.6, 0.7};

TEST(IIRTest, DirectFiltersOfSeveralOrdersFollowTheRecursion)
{
    struct Case {
        int order;
        std::vector<double> taps;
    };
    // Each tap list holds 2 * (order + 1) values: four, six and eight.
    const Case cases[] = {
        {1, {0.5, 0.5, 1.0, -0.3}},
        {2, kSectionB},
        {3, {0.1, 0.3, 0.3, 0.1, 2.0, -1.0, 0.5, -0.1}},
    };
    const std::vector<double> x = DSPTest::Noise<double>(700, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Status status = Status::kSizeError;
        auto state = IIRState64f::CreateDirect(c.taps.data(), c.order, &status);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(status, Status::kNoError);
        EXPECT_FALSE(state->IsBiquad());
        std::vector<double> y = x;
        // Uneven pieces: the delay line carries the signal across calls.
        ASSERT_EQ(state->Filter(y.data(), 3), Status::kNoError);
        // The three pieces are 3 + 400 + 297 = 700 samples, the whole signal. Each must start
        // where the last one stopped, both in the buffer and in the filter's history.
        ASSERT_EQ(state->Filter(y.data() + 3, 400), Status::kNoError);
        ASSERT_EQ(state->Filter(y.data() + 403, 297), Status::kNoError);
        ExpectClose(y, Reference(c.taps, c.order, x));
    }
}

TEST(IIRTest, ABiquadCascadeIsItsSectionsOneAfterAnother)
{
    // One to six sections: the cascade runs in passes of up to four, so five and six cross a
    // pass boundary.
    const std::vector<double>* const sections[] = {&kSectionA, &kSectionB, &kSectionC,
                                                   &kSectionA, &kSectionC, &kSectionB};
    const std::vector<double> x = DSPTest::Noise<double>(513, 2);
    for (int count = 1; count <= 6; ++count) {
        SCOPED_TRACE(count);
        std::vector<double> taps;
        // The expected signal is fed through Reference section by section, so each section is
        // normalised by its own A0 before the next one reads it.
        std::vector<double> expected = x;
        for (int s = 0; s < count; ++s) {
            taps.insert(taps.end(), sections[s]->begin(), sections[s]->end());
            expected = Reference(*sections[s], 2, expected);
        }
        auto state = IIRState64f::CreateBiquad(taps.data(), count);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->Sections(), count);
        EXPECT_EQ(state->TapCount(), 6 * count);
        std::vector<double> y = x;
        state->Filter(y.data(), 100);
        state->Filter(y.data() + 100, 413);
        ExpectClose(y, expected);
    }
}

TEST(IIRTest, NewTapsKeepTheDelayLineAndZeroingClearsIt)
{
    auto state = IIRState64f::CreateBiquad(kSectionA.data(), 1);
    ASSERT_NE(state, nullptr);
    std::vector<double> warm = DSPTest::Noise<double>(64, 3);
    state->Filter(warm.data(), 64);

    // Same taps set again: the output goes on as if nothing happened.
    auto twin = IIRState64f::CreateBiquad(kSectionA.data(), 1);
    // The same length and seed give the twin the same warm-up, so both states hold the same
    // history when the taps are set again.
    std::vector<double> twinWarm = DSPTest::Noise<double>(64, 3);
    twin->Filter(twinWarm.data(), 64);
    ASSERT_EQ(state->SetTaps(kSectionA.data()), Status::kNoError);
    // With zeros as input, whatever comes out stems from the delay line alone. Had SetTaps cleared
    // it, a would be all zeros and differ from b.
    std::vector<double> a(8, 0.0), b(8, 0.0);
    state->Filter(a.data(), 8);
    twin->Filter(b.data(), 8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a[0], 0.0);  // the ringing of the warm-up

    state->ZeroDelayLine();
    std::vector<double> silence(8, 0.0);
    state->Filter(silence.data(), 8);
    EXPECT_EQ(silence, std::vector<double>(8, 0.0));
}

TEST(IIRTest, RefusesWhatItCannotFilterAndChangesNothing)
{
    // In the six-value layout index 3 is A0, here zero, so normalising would divide by zero.
    const std::vector<double> zeroA0 = {1.0, 0.0, 0.0, 0.0, 0.5, 0.0};
    struct Case {
        const char* name;
        bool biquad;
        const double* taps;
        int count;
        Status expected;
    };
    // The count is the order for a direct filter and the number of sections for a cascade. The
    // same six values are therefore passed as order 2 in one case and as one section in the other.
    const Case cases[] = {
        {"order 0", false, kSectionA.data(), 0, Status::kSizeError},
        {"no biquads", true, kSectionA.data(), 0, Status::kSizeError},
        {"null taps", true, nullptr, 1, Status::kNullPointerError},
        {"A0 zero, direct", false, zeroA0.data(), 2, kDivByZeroError},
        {"A0 zero, biquad", true, zeroA0.data(), 1, kDivByZeroError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from kNoError shows that a refusal really writes its reason.
        Status status = Status::kNoError;
        auto state = c.biquad ? IIRState64f::CreateBiquad(c.taps, c.count, &status)
                              : IIRState64f::CreateDirect(c.taps, c.count, &status);
        EXPECT_EQ(state, nullptr);
        EXPECT_EQ(status, c.expected);
    }

    // A refused tap set leaves the previous taps; a refused call leaves the buffer.
    std::vector<double> taps = kSectionA;
    // The bad section stands second, so the check has to go on past a valid first one to find it.
    taps.insert(taps.end(), zeroA0.begin(), zeroA0.end());
    std::vector<double> two = kSectionA;
    two.insert(two.end(), kSectionC.begin(), kSectionC.end());
    auto state = IIRState64f::CreateBiquad(two.data(), 2);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->SetTaps(taps.data()), kDivByZeroError);
    EXPECT_EQ(state->SetTaps(nullptr), Status::kNullPointerError);
    std::vector<double> x = DSPTest::Noise<double>(50, 4);
    std::vector<double> y = x;
    EXPECT_EQ(state->Filter(y.data(), 0), Status::kSizeError);
    EXPECT_EQ(state->Filter(nullptr, 5), Status::kNullPointerError);
    EXPECT_EQ(y, x);
    // The output must match a fresh two-section cascade from its first sample, which shows that
    // the refused calls touched neither the taps nor the delay line.
    state->Filter(y.data(), 50);
    ExpectClose(y, Reference(kSectionC, 2, Reference(kSectionA, 2, x)));
}

// A NaN or infinite value comes out of the call it came in with, but the next call starts from
// a zero delay line: exactly what a new state gives, in both shapes.
TEST(IIRTest, ACallThatLeavesTheDelayLineNonFiniteClearsIt)
{
    const std::vector<double> direct = {0.1, 0.2, 0.2, 0.1, 1.0, -0.5, 0.25, -0.05};
    std::vector<double> cascade = kSectionA;
    cascade.insert(cascade.end(), kSectionC.begin(), kSectionC.end());
    const auto make = [&](bool biquad) {
        return biquad ? IIRState64f::CreateBiquad(cascade.data(), 2) : IIRState64f::CreateDirect(direct.data(), 3);
    };
    struct Case {
        const char* name;
        bool biquad;
        double bad;
        int at;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The positions cover a first sample, two in the middle and the last one. A bad value at 63 is
    // still among the latest samples when the call ends, while one at 0 or 20 lives on through the
    // feedback.
    const Case cases[] = {
        {"NaN into a cascade", true, std::numeric_limits<double>::quiet_NaN(), 20},
        {"+inf into a cascade", true, inf, 0},
        {"-inf into a direct filter", false, -inf, 63},
        {"NaN into a direct filter", false, std::numeric_limits<double>::quiet_NaN(), 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = make(c.biquad);
        ASSERT_NE(state, nullptr);
        std::vector<double> warm = DSPTest::Noise<double>(64, 6);
        // The warm-up gives the state a history that is not zero, so starting afresh later is a
        // visible change.
        state->Filter(warm.data(), 64);
        std::vector<double> x = DSPTest::Noise<double>(64, 7);
        x[static_cast<size_t>(c.at)] = c.bad;
        ASSERT_EQ(state->Filter(x.data(), 64), Status::kNoError);
        EXPECT_FALSE(std::isfinite(x[static_cast<size_t>(c.at)]));

        std::vector<double> after = DSPTest::Noise<double>(100, 8);
        std::vector<double> fresh = after;
        state->Filter(after.data(), 100);
        // A new state of the same shape filters the same noise. The comparison is exact, because
        // even a small remainder in the old delay line would count as a failure.
        make(c.biquad)->Filter(fresh.data(), 100);
        EXPECT_EQ(after, fresh);
    }
}

TEST(IIRTest, FilteringAndNewTapsAllocateNothing)
{
    auto state = IIRState64f::CreateBiquad(kSectionB.data(), 1);
    ASSERT_NE(state, nullptr);
    std::vector<double> x = DSPTest::Noise<double>(256, 5);
    // The counter starts after the state and the buffer exist, so their own allocations stay out
    // of the count.
    TestSupport::AllocationCounter counter;
    state->Filter(x.data(), 256);
    state->SetTaps(kSectionA.data());
    state->ZeroDelayLine();
    state->Filter(x.data(), 256);
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
}  // namespace VMath
