/*
 * Checks the interpolating FIR filter against two models of the same sum. DirectInterpolation
 * works in double precision and is compared within a tolerance, while TapOrderInterpolation
 * repeats the float additions in a fixed order and is compared exactly. The signals go through in
 * blocks of uneven size, so the results also depend on the delay line joining one call to the
 * next. Further tests cover in-place filtering, reading and clearing the delay line, allocations,
 * and the arguments that are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/vmath/Cpu.h"
#include "platform/vmath/Multirate.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace {

using VMath::MultirateFIRState32f;
using VMath::Status;

// The interpolator written out: the input stuffed with zeros, then convolved with the taps, with
// `history` standing before the first input.
std::vector<double> DirectInterpolation(const std::vector<float>& taps, int up, const std::vector<float>& history,
                                        const std::vector<float>& x)
{
    std::vector<float> all = history;
    all.insert(all.end(), x.begin(), x.end());
    // The history is laid out oldest first, so its last value is the input just before x[0].
    const int offset = static_cast<int>(history.size());
    std::vector<double> y;
    for (int n = 0; n < static_cast<int>(x.size()); ++n) {
        for (int p = 0; p < up; ++p) {
            double sum = 0.0;
            // Stuffing with zeros leaves each output phase p with the taps p, p + up, p + 2 * up
            // and so on. With 7 taps and up 3, phase 0 uses taps 0, 3 and 6, phase 1 uses 1 and 4,
            // and phase 2 uses 2 and 5.
            for (int k = 0; k * up + p < static_cast<int>(taps.size()); ++k) {
                const int m = offset + n - k;
                // Inputs older than the given history count as zero. With an empty history that
                // holds for everything before x[0].
                if (m >= 0)
                    sum += static_cast<double>(taps[static_cast<size_t>(k * up + p)]) * all[static_cast<size_t>(m)];
            }
            y.push_back(sum);
        }
    }
    return y;
}

TEST(MultirateFIR, InterpolatesLikeTheZeroStuffedConvolutionAcrossCalls)
{
    struct Case {
        int taps;
        int up;
    };
    // Tap counts that fill every phase, leave phases short, and a plain filter (up 1).
    const Case cases[] = {{48, 4}, {64, 4}, {289, 9}, {7, 3}, {5, 1}, {3, 8}};
    // With 3 taps and up 8, phases 3 to 7 have no tap at all, so five of every eight outputs are
    // zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taps << " taps, up " << c.up);
        const std::vector<float> taps = DSPTest::Noise(static_cast<size_t>(c.taps), 11);
        const std::vector<float> x = DSPTest::Noise(1500, 12);
        const std::vector<double> expected = DirectInterpolation(taps, c.up, {}, x);
        auto state = MultirateFIRState32f::Create(taps.data(), c.taps, c.up, 0, 1, 0, nullptr);
        ASSERT_NE(state, nullptr);
        // The delay line is as long as the longest phase, taps / up rounded up: 7 taps at up 3
        // give 3 inputs, 289 at up 9 give 33, and 3 at up 8 give 1.
        EXPECT_EQ(state->GetDelayLineLength(), (c.taps + c.up - 1) / c.up);
        // Blocks shorter than the delay line, one sample, and longer than a pass.
        std::vector<float> y(x.size() * static_cast<size_t>(c.up));
        size_t done = 0;
        // The blocks add up to 1 + 2 + 700 + 3 + 794 = 1500, the whole signal. Each input yields
        // up outputs, so the output position moves up times as fast as the input position.
        for (size_t block : {size_t{1}, size_t{2}, size_t{700}, size_t{3}, size_t{794}}) {
            ASSERT_EQ(
                state->Filter(x.data() + done, y.data() + done * static_cast<size_t>(c.up), static_cast<int>(block)),
                Status::kNoError);
            done += block;
        }
        ASSERT_EQ(done, x.size());
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], expected[i], 1e-4) << i;
    }
}

// The interpolator as a float loop: each output's products added one by one from the oldest
// input to the newest, the phases' zero padding included, through fused multiply-adds where the
// filter's vector bodies have them (AVX2 with FMA; not in a thread-sanitizer build).
std::vector<float> TapOrderInterpolation(const std::vector<float>& taps, int up, const std::vector<float>& x)
{
#if defined(__SANITIZE_THREAD__)
    const bool fused = false;
#else
    const bool fused = VMath::HasAVX2();
#endif
    const int length = (static_cast<int>(taps.size()) + up - 1) / up;
    std::vector<float> y;
    for (int n = 0; n < static_cast<int>(x.size()); ++n) {
        for (int p = 0; p < up; ++p) {
            float sum = 0.0f;
            // Float addition is not associative, so the order of this loop is part of the expected
            // result. Turning it round would change the last bits.
            for (int k = length - 1; k >= 0; --k) {
                const size_t tap = static_cast<size_t>(k * up + p);
                const float c = tap < taps.size() ? taps[tap] : 0.0f;
                const float input = n - k >= 0 ? x[static_cast<size_t>(n - k)] : 0.0f;
                // A fused multiply-add rounds once, a separate product and sum round twice. The
                // model must take the same way as the filter or exact equality would fail.
                sum = fused ? std::fma(c, input, sum) : sum + c * input;
            }
            y.push_back(sum);
        }
    }
    return y;
}

TEST(MultirateFIR, EveryOutputHasTheBitsOfItsTapOrderSum)
{
    struct Case {
        int taps;
        int up;
    };
    const Case cases[] = {{48, 4}, {289, 9}, {64, 4}, {7, 3}, {5, 1}};
    // Blocks around the vector widths (16 and 64 inputs) and the 256-input pass, so that every
    // output lands once in each kind of block and in the one-at-a-time tail.
    const int blocks[] = {1, 15, 16, 17, 63, 64, 65, 100, 255, 256, 257, 700, 31, 33};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taps << " taps, up " << c.up);
        const std::vector<float> taps = DSPTest::Noise(static_cast<size_t>(c.taps), 31);
        std::vector<float> x = DSPTest::Noise(2000, 32);
        // Signed zeros and a stretch of silence, whose sums depend on the order of the additions.
        for (size_t i = 900; i < 1000; ++i)
            x[i] = i % 2 == 0 ? 0.0f : -0.0f;
        const std::vector<float> expected = TapOrderInterpolation(taps, c.up, x);
        auto state = MultirateFIRState32f::Create(taps.data(), c.taps, c.up, 0, 1, 0, nullptr);
        ASSERT_NE(state, nullptr);
        std::vector<float> y(x.size() * static_cast<size_t>(c.up));
        std::vector<float> inPlace(y.size());
        size_t done = 0;
        // One round of the list covers 1873 inputs. The second round runs 1, 15, 16, 17 and 63,
        // and the last block is cut from 64 to the 15 inputs left, which makes 2000.
        for (size_t b = 0; done < x.size(); ++b) {
            const int block = std::min(blocks[b % std::size(blocks)], static_cast<int>(x.size() - done));
            ASSERT_EQ(state->Filter(x.data() + done, y.data() + done * static_cast<size_t>(c.up), block),
                      Status::kNoError);
            done += static_cast<size_t>(block);
        }
        // Without this the in-place run would start with the end of the previous run in its delay
        // line, and its first outputs would differ.
        state->ZeroDelayLine();
        // The buffer has room for the whole output, and the input fills just its first x.size()
        // values.
        std::copy(x.begin(), x.end(), inPlace.begin());
        ASSERT_EQ(state->FilterInPlace(inPlace.data(), static_cast<int>(x.size())), Status::kNoError);
        for (size_t i = 0; i < y.size(); ++i) {
            // The == below takes 0.0f and -0.0f for equal, so the sign is compared separately.
            ASSERT_EQ(std::signbit(y[i]), std::signbit(expected[i])) << i;
            ASSERT_EQ(y[i], expected[i]) << i;
            ASSERT_EQ(inPlace[i], expected[i]) << i;
        }
    }
}

TEST(MultirateFIR, InPlaceGivesTheSameOutputAndTheDelayLineCarriesOver)
{
    const std::vector<float> taps = DSPTest::Noise(64, 21);
    // 64 taps at up 4 need a delay line of 16 inputs, which is the length of this history.
    const std::vector<float> history = DSPTest::Noise(16, 22);
    const std::vector<float> x = DSPTest::Noise(1000, 23);
    const std::vector<double> expected = DirectInterpolation(taps, 4, history, x);

    auto state = MultirateFIRState32f::Create(taps.data(), 64, 4, 0, 1, 0, history.data());
    ASSERT_NE(state, nullptr);
    std::vector<float> buffer(x.size() * 4);
    std::copy(x.begin(), x.end(), buffer.begin());
    // The second part gets a buffer of its own: filtering 600 inputs in place writes 2400 outputs,
    // which run over the inputs from 600 on in the first buffer.
    std::vector<float> rest(x.begin() + 600, x.end());
    rest.resize(rest.size() * 4);
    TestSupport::AllocationCounter counter;
    ASSERT_EQ(state->FilterInPlace(buffer.data(), 600), Status::kNoError);
    ASSERT_EQ(state->FilterInPlace(rest.data(), 400), Status::kNoError);
    EXPECT_EQ(counter.Count(), 0u);
    // The second part's output belongs at 600 * 4 = 2400.
    std::copy(rest.begin(), rest.end(), buffer.begin() + 2400);
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_NEAR(buffer[i], expected[i], 1e-4) << i;

    std::vector<float> line(16);
    ASSERT_EQ(state->GetDelayLine(line.data()), Status::kNoError);
    // After both calls the delay line holds the last 16 inputs, oldest first, the same order in
    // which a history is passed to Create.
    EXPECT_EQ(line, std::vector<float>(x.end() - 16, x.end()));
    state->ZeroDelayLine();
    ASSERT_EQ(state->GetDelayLine(line.data()), Status::kNoError);
    EXPECT_EQ(line, std::vector<float>(16, 0.0f));
}

TEST(MultirateFIR, RefusesWhatItDoesNotMake)
{
    const float taps[4] = {1, 2, 3, 4};
    struct Case {
        const float* taps;
        int count, up, upPhase, down, downPhase;
        Status expected;
    };
    // The two factor errors are an up factor of 0 and a down factor of 2. The last case has valid
    // factors but an up phase of 1, and gets the phase error instead.
    const Case cases[] = {
        {nullptr, 4, 2, 0, 1, 0, Status::kNullPointerError}, {taps, 0, 2, 0, 1, 0, Status::kSizeError},
        {taps, 4, 0, 0, 1, 0, VMath::kFIRMRFactorError},     {taps, 4, 2, 0, 2, 0, VMath::kFIRMRFactorError},
        {taps, 4, 2, 1, 1, 0, VMath::kFIRMRPhaseError},
    };
    for (const Case& c : cases) {
        Status status = Status::kNoError;
        EXPECT_EQ(MultirateFIRState32f::Create(c.taps, c.count, c.up, c.upPhase, c.down, c.downPhase, nullptr, &status),
                  nullptr);
        EXPECT_EQ(status, c.expected);
    }
    auto state = MultirateFIRState32f::Create(taps, 4, 2, 0, 1, 0, nullptr);
    // The nines mark the output, so a write by either refused call would show in the first value.
    float out[4] = {9, 9, 9, 9};
    EXPECT_EQ(state->Filter(taps, out, 0), Status::kSizeError);
    EXPECT_EQ(state->Filter(nullptr, out, 1), Status::kNullPointerError);
    EXPECT_EQ(out[0], 9.0f);
}

}  // namespace
