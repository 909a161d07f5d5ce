/*
 * Checks a filter that replaces a signal with the sum of signed, delayed copies of itself, the
 * delays drawn from a seeded generator and dealt to segments with a gain each. The early tests pin
 * the pattern: tap count, positions, signs and segments. The later ones run noise through in
 * blocks and compare it with a direct convolution and, bit for bit, with a plain reference filter.
 * Settings take effect through Rebuild, while segment gains may change between blocks. Output that
 * falls past a block is carried in a history, which must be cleared for a fresh start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "QxBase/Util/FloatModeGuard.h"
#include "dsp/imager/VelvetDecorrelator.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::Imager::VelvetDecorrelator;

constexpr float kRate = 48000.0f;

// A decorrelator as the imager builds it, on a host whose stack holds its scratch.
struct Fixture {
    explicit Fixture(uint32_t maxBlock = 512) : decorrelator(&host, kRate, 1, 20.0f, 4000.0f, maxBlock)
    {
        host.SetInitializing(true);
        // The scratch size comes from the finished decorrelator, so the reservation is made in the
        // body, between the two calls that mark the host as initializing. With the default block
        // it is 8 x (960 + 512) = 11776 bytes.
        host.ReserveProcessingMemory(decorrelator.GetScratchBytes());
        host.SetInitializing(false);
    }
    void Configure(float density, float lengthMs, uint32_t segments)
    {
        // Clears what earlier blocks left behind, then sets all three values before Rebuild, which
        // makes the pattern from them.
        decorrelator.ZeroHistory();
        decorrelator.SetDensity(density);
        decorrelator.SetLength(lengthMs);
        decorrelator.SetSegmentCount(segments);
        decorrelator.Rebuild();
    }
    // The signal through the decorrelator in blocks of the given sizes, cycled.
    std::vector<float> Run(std::vector<float> signal, const std::vector<uint32_t>& blocks)
    {
        // The signal is a copy and is filtered in place. The last block is cut to what is left:
        // 400 samples in blocks of 64 give six full blocks and one of 16. The list must not be
        // empty, and it needs a size above 0 or the loop would never end.
        size_t done = 0;
        for (size_t b = 0; done < signal.size(); ++b) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(blocks[b % blocks.size()], signal.size() - done));
            float* channel = signal.data() + done;
            decorrelator.Process(n, &channel, 1);
            done += n;
        }
        return signal;
    }

    // Declared before the decorrelator, which is built with its address and must be destroyed
    // first.
    DSPTest::TestHost host;
    VelvetDecorrelator decorrelator;
};

TEST(VelvetDecorrelator, StartsWithTheDefaultSettingsAndHistoryForTheLongestFilter)
{
    Fixture f;
    const VelvetDecorrelator& d = f.decorrelator;
    EXPECT_EQ(d.GetLength(), 6.0f);
    EXPECT_EQ(d.GetSegmentCount(), 4u);
    EXPECT_EQ(d.GetDensity(), 1000.0f);
    const float gains[] = {0.85f, 0.55f, 0.35f, 0.2f, 0.18f, 0.14f, 0.1f, 0.05f};
    for (unsigned k = 0; k < 8; ++k)
        EXPECT_EQ(d.GetSegmentGain(k), gains[k]) << k;
    // The longest filter is 20 ms, or 960 samples at 48000 Hz. The last sample of a 512 block
    // meeting a tap at 959 lands at 511 + 959 = 1470, so 1471 places hold everything.
    EXPECT_EQ(d.GetHistoryLength(), 960u + 512 - 1);
    EXPECT_EQ(d.GetScratchBytes(), 8u * (960 + 512));
    // 1000 impulses a second over 6 ms give 6.
    EXPECT_EQ(d.GetImpulses().size(), 6u);
}

TEST(VelvetDecorrelator, ImpulseCountFollowsDensityAndLength)
{
    struct Case {
        float density, lengthMs;
        size_t impulses;
    };
    // The count is cut to a whole number: 2100 a second over 7 ms is 14.7, hence 14. The longest,
    // densest case is nominally 80 and is pinned at 79. A density of 1 gives far less than one
    // impulse, yet one tap must remain.
    const Case cases[] = {
        {1000, 7, 7}, {2100, 7, 14}, {4000, 20, 79}, {1, 7, 1}, {1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        Fixture f;
        f.Configure(c.density, c.lengthMs, 4);
        const auto& impulses = f.decorrelator.GetImpulses();
        ASSERT_EQ(impulses.size(), c.impulses);
        // Every tap lies inside the filter, in order of the growing intervals.
        const int64_t filterSamples = static_cast<int64_t>(c.lengthMs * 48);
        for (size_t i = 0; i < impulses.size(); ++i) {
            EXPECT_TRUE(impulses[i].sign == 1 || impulses[i].sign == -1);
            EXPECT_GE(impulses[i].position, 0);
            EXPECT_LT(impulses[i].position, filterSamples);
            if (i > 0) {
                // Not strict, as two taps may share a sample.
                EXPECT_GE(impulses[i].position, impulses[i - 1].position);
            }
        }
    }
}

TEST(VelvetDecorrelator, ThePatternComesFromTheGeneratorSeededAfreshOneDrawPerValue)
{
    Fixture a;
    a.Configure(1000, 7, 4);
    // Seed 42 draws 1608637542, 3421126067, 4083286876, 787846414: signs from the 1st and 3rd,
    // places within the first two intervals (3.16 and 6.10 samples) from the 2nd and 4th.
    const auto& impulses = a.decorrelator.GetImpulses();
    ASSERT_EQ(impulses.size(), 7u);
    // The 2nd draw is about 0.797 of the generator's range, and 0.797 x 3.16 = 2.5 is cut to 2.
    // The 4th is about 0.183, and 3.16 + 0.183 x 6.10 = 4.3 is cut to 4. The 1st draw, at about
    // 0.37 of the range, gives the sign -1, and the 3rd, at about 0.95, gives +1.
    EXPECT_EQ(impulses[0].position, 2);
    EXPECT_EQ(impulses[0].sign, -1);
    EXPECT_EQ(impulses[1].position, 4);
    EXPECT_EQ(impulses[1].sign, 1);

    // Another decorrelator, or this one after other settings, gives the same pattern again.
    Fixture b;
    // Other settings first, so that a generator that kept running from one Rebuild to the next
    // would give a different pattern below.
    b.Configure(3000, 15, 2);
    b.Configure(1000, 7, 4);
    ASSERT_EQ(b.decorrelator.GetImpulses().size(), impulses.size());
    for (size_t i = 0; i < impulses.size(); ++i) {
        EXPECT_EQ(b.decorrelator.GetImpulses()[i].position, impulses[i].position);
        EXPECT_EQ(b.decorrelator.GetImpulses()[i].sign, impulses[i].sign);
    }
}

TEST(VelvetDecorrelator, ImpulsesAreDealtToTheSegmentsInOrder)
{
    struct Case {
        uint32_t segments;
        std::vector<size_t> sizes;
    };
    // With 14 impulses and 4 segments each segment spans 3.5 impulses: 0 to 3 fall below 3.5, 4 to
    // 6 below 7, 7 to 10 below 10.5, and 11 to 13 remain. Segments past the count stay empty.
    const Case cases[] = {
        {4, {4, 3, 4, 3, 0, 0, 0, 0}},
        {1, {14, 0, 0, 0, 0, 0, 0, 0}},
        {8, {2, 2, 2, 1, 2, 2, 2, 1}},  // 7 = 7 x 1.75 opens segment 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        Fixture f;
        f.Configure(2100, 7, c.segments);
        const auto& impulses = f.decorrelator.GetImpulses();
        // Index of the first impulse of segment k. It moves on by the expected size, so the
        // segments must take up the impulses without gap or overlap.
        size_t next = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const auto& segment = f.decorrelator.GetSegment(k);
            EXPECT_EQ(segment.positive.size() + segment.negative.size(), c.sizes[k]) << k;
            // In impulse order: each list holds the next impulses of its sign.
            size_t p = 0, n = 0;
            for (size_t i = next; i < next + c.sizes[k]; ++i) {
                if (impulses[i].sign == 1) {
                    EXPECT_EQ(segment.positive.at(p++), impulses[i].position);
                } else {
                    EXPECT_EQ(segment.negative.at(n++), impulses[i].position);
                }
            }
            next += c.sizes[k];
        }
    }
}

TEST(VelvetDecorrelator, FiltersAsTheDirectConvolutionOfItsTapsAcrossBlocks)
{
    struct Case {
        float density, lengthMs;
        uint32_t segments;
        std::vector<uint32_t> blocks;
    };
    const Case cases[] = {
        {1000, 7, 4, {64}},    {2100, 7, 8, {1, 511, 37, 512}},
        {4000, 20, 4, {512}},  {4000, 20, 1, {2000}},  // longer than the largest block: in pieces
        {300, 3, 2, {7, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        Fixture f;
        f.Configure(c.density, c.lengthMs, c.segments);
        // Moves one gain off its default to show that a change needs no Rebuild. With a single
        // segment it touches a gain that is not in use.
        f.decorrelator.SetSegmentGain(1, 0.5f);
        const std::vector<float> x = DSPTest::Noise(6000, 7);
        const std::vector<float> y = f.Run(x, c.blocks);

        // The expected output is built in double over the whole signal, without blocks, so a fault
        // in carrying the tail over a block border would show. A tap at p adds x[i - p] to sample
        // i, starting at i = p because the input before the signal is zero.
        std::vector<double> expected(x.size(), 0.0);
        for (unsigned k = 0; k < c.segments; ++k) {
            const auto& segment = f.decorrelator.GetSegment(k);
            const double gain = f.decorrelator.GetSegmentGain(k);
            for (auto [list, sign] : {std::pair{&segment.positive, 1.0}, std::pair{&segment.negative, -1.0}}) {
                for (int64_t p : *list) {
                    for (size_t i = static_cast<size_t>(p); i < x.size(); ++i)
                        expected[i] += sign * gain * x[i - static_cast<size_t>(p)];
                }
            }
        }
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], expected[i], 1e-5) << i;
    }
}

// The filter as it was first written, list by list: each list's shifted inputs summed over its
// reach in a scratch, then the sum times the gain added to the history. The one-pass stretches
// must give its samples bit for bit.
class ListByList {
public:
    // Keeps a reference to the decorrelator and reads its lists and gains anew for each piece, so
    // gain changes reach both filters. The history size and filter length are taken once, so the
    // object must be made after Configure.
    ListByList(const VelvetDecorrelator& d, float lengthMs, uint32_t maxBlock)
        : d_(d), maxBlock_(maxBlock), history_(d.GetHistoryLength()), sum_(d.GetHistoryLength() + 1),
          filterSamples_(static_cast<uint32_t>(std::trunc(lengthMs / 1000.0f * kRate)))
    {
    }
    void Process(uint32_t frames, float* x)
    {
        for (uint32_t done = 0; done < frames;) {
            const uint32_t piece = std::min(frames - done, maxBlock_);
            Piece(piece, x + done);
            done += piece;
        }
    }

private:
    void AddTaps(const std::vector<int64_t>& positions, float gain, const float* x, uint32_t frames, uint32_t span)
    {
        if (positions.empty())
            return;
        // The highest shift at which a whole piece still fits into the span; taps beyond it are
        // clamped to it.
        const int64_t last = static_cast<int64_t>(span) - frames;
        int64_t low = last, high = 0;
        for (int64_t p : positions) {
            low = std::min(low, std::clamp<int64_t>(p, 0, last));
            high = std::max(high, std::clamp<int64_t>(p, 0, last));
        }
        // Just the stretch the taps touch is summed and added. Taps at 2 and 4 with 64 frames
        // reach 4 - 2 + 64 = 66 samples, written from history index 2 on. Adding over the whole
        // span would matter with an infinite gain, as 0 times infinity is NaN.
        const size_t reach = static_cast<size_t>(high - low) + frames;
        std::fill_n(sum_.begin(), reach, 0.0f);
        for (int64_t p : positions) {
            float* s = sum_.data() + (std::clamp<int64_t>(p, 0, last) - low);
            for (uint32_t i = 0; i < frames; ++i)
                s[i] = s[i] + x[i];
        }
        float* h = history_.data() + low;
        for (size_t i = 0; i < reach; ++i)
            h[i] = h[i] + sum_[i] * gain;
    }
    void Piece(uint32_t frames, float* x)
    {
        // Bounds the filter so that the span fits the history: with 1471 places and 512 frames the
        // filter is at most 960, and the span 959 + 512 = 1471. A filter of 0 counts as 1 below,
        // which keeps the subtraction from wrapping around.
        const uint32_t filter = std::min(filterSamples_, static_cast<uint32_t>(history_.size()) + 1 - frames);
        const uint32_t span = std::max(filter, 1u) - 1 + frames;
        const uint32_t segments = std::clamp<uint32_t>(d_.GetSegmentCount(), 1, 8);
        for (uint32_t k = 0; k < segments; ++k) {
            AddTaps(d_.GetSegment(k).positive, d_.GetSegmentGain(k), x, frames, span);
            // Negative taps share the summing code; their sign enters through the gain.
            AddTaps(d_.GetSegment(k).negative, -d_.GetSegmentGain(k), x, frames, span);
        }
        // The block is input and output at once, so it may be overwritten only after all lists
        // have read it.
        std::copy_n(history_.begin(), frames, x);
        // Moves the tail to the front for the next piece; the resize then restores the length with
        // zeros at the end.
        history_.erase(history_.begin(), history_.begin() + frames);
        history_.resize(history_.size() + frames, 0.0f);
    }

    const VelvetDecorrelator& d_;
    uint32_t maxBlock_;
    std::vector<float> history_;
    std::vector<float> sum_;
    uint32_t filterSamples_;
};

// Noise with, here and there, the values whose arithmetic differs: signed zeros, denormals,
// infinities and NaN.
std::vector<float> AwkwardNoise(size_t n, unsigned seed, bool withNonFinite)
{
    std::vector<float> x = DSPTest::Noise(n, seed);
    std::mt19937 pick(seed);
    // The finite values must come first, because the count of 5 below selects them by position.
    // The third to fifth are denormal: even 1e-38 lies under the smallest normal float, about
    // 1.18e-38.
    const float awkward[] = {0.0f,
                             -0.0f,
                             1e-40f,
                             -3e-39f,
                             1e-38f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    const size_t kinds = withNonFinite ? std::size(awkward) : 5;
    // Steps of 1 to 97 samples leave most of the noise in place. Sample 0 is replaced each time,
    // so the awkward values meet the start of the signal too.
    for (size_t i = 0; i < n; i += 1 + pick() % 97)
        x[i] = awkward[pick() % kinds];
    return x;
}

bool SameSample(float a, float b)
{
    // Comparing bits tells 0 from -0, which == would not. NaNs count as equal whatever their bits.
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TEST(VelvetDecorrelator, BothPassesGiveTheSamplesOfAddingEachListsSumInTurn)
{
    struct Case {
        float density, lengthMs;
        uint32_t segments;
        std::vector<uint32_t> blocks;
        bool nonFinite;
    };
    const Case cases[] = {
        {2100, 7, 4, {512}, false},  // as the module runs it
        {2100, 7, 4, {512}, true},
        {4000, 20, 8, {1, 3, 64, 511, 512, 100}, false},
        {4000, 20, 1, {2000}, false},  // in pieces
        {300, 3, 2, {7, 100}, false},
        {1, 7, 1, {64, 9}, false},                 // one tap
        {1000, 1, 8, {5, 512}, true},              // more segments than taps
        {2100, 7, 4, {32}, true},                  // as a host's small buffer runs it
        {4000, 20, 8, {256, 257, 16, 255}, true},  // list by list and by stretches in turn
    };
    for (const bool lists : {false, true}) {
        for (const bool wide : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "lists " << lists << ", wide " << wide << ", density " << c.density
                                                << ", " << c.lengthMs << " ms, " << c.segments << " segments");
                Fixture f;
                f.decorrelator.UseWidePass(wide);
                f.decorrelator.UseListPass(lists);
                f.Configure(c.density, c.lengthMs, c.segments);
                // Made after Configure, with the fixture's own largest block of 512, so that both
                // filters cut long blocks into the same pieces.
                ListByList reference(f.decorrelator, c.lengthMs, 512);
                std::vector<float> x = AwkwardNoise(6000, 11, c.nonFinite);
                std::vector<float> expected = x;
                size_t done = 0;
                for (size_t b = 0; done < x.size(); ++b) {
                    // Gains change between blocks as the module's parameters do, to 0 and below too, and
                    // once to infinity (0 times it is NaN).
                    const float gains[] = {0.0f, -0.3f, 1e-30f};
                    const float gain = b == 5 ? std::numeric_limits<float>::infinity() : gains[b % 3];
                    // Set before either filter runs, as the reference reads the gain from the
                    // decorrelator. With four segments the infinity of block 5 goes to segment 1
                    // and stays until block 9 sets that gain to 0.
                    f.decorrelator.SetSegmentGain(b % c.segments, gain);
                    const auto n =
                        static_cast<uint32_t>(std::min<size_t>(c.blocks[b % c.blocks.size()], x.size() - done));
                    float* channel = x.data() + done;
                    f.decorrelator.Process(n, &channel, 1);
                    reference.Process(n, expected.data() + done);
                    done += n;
                }
                for (size_t i = 0; i < x.size(); ++i)
                    ASSERT_TRUE(SameSample(x[i], expected[i])) << i << ": " << x[i] << " against " << expected[i];
            }
        }
    }
}

// As the instance runs it, denormals flushed: sums and history values can then be -0, which the
// list-by-list filter above turns to +0 where no tap reaches. Both passes agree to the bit
// all the same, and the same signal without flushing differs from them.
TEST(VelvetDecorrelator, ListsAndStretchesAgreeWithDenormalsFlushed)
{
    const auto run = [](bool lists, bool flush, bool wide) {
        Fixture f;
        f.decorrelator.UseWidePass(wide);
        f.decorrelator.UseListPass(lists);
        f.Configure(2100, 7, 4);
        // Tiny values whose sums and products fall below the normal range, with signed zeros.
        std::vector<float> x = AwkwardNoise(6000, 5, false);
        // Scaled before the guard is made, so that flushing cannot change the input and the runs
        // start from the same samples.
        for (float& sample : x)
            sample *= 1e-36f;
        // Lives until the lambda returns, so each run has its own float mode and the comparisons
        // happen outside it.
        std::optional<Util::FloatModeGuard> guard;
        if (flush)
            guard.emplace();
        size_t done = 0;
        for (size_t b = 0; done < x.size(); ++b) {
            // A sample of 0.5 is 5e-37 after scaling, still a normal float; times 1e-3 it is
            // 5e-40, a denormal. The other gain, -0.7, leaves it normal and turns its sign, so
            // both kinds meet in the history.
            f.decorrelator.SetSegmentGain(b % 4, b % 2 == 0 ? 1e-3f : -0.7f);
            const auto n = static_cast<uint32_t>(std::min<size_t>(b % 2 == 0 ? 32 : 7, x.size() - done));
            float* channel = x.data() + done;
            f.decorrelator.Process(n, &channel, 1);
            done += n;
        }
        return x;
    };
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        const std::vector<float> stretches = run(false, true, wide);
        const std::vector<float> lists = run(true, true, wide);
        for (size_t i = 0; i < stretches.size(); ++i)
            ASSERT_TRUE(SameSample(lists[i], stretches[i])) << i << ": " << lists[i] << " against " << stretches[i];
        // Shows that the test has substance: if flushing made no difference, the agreement above
        // would say nothing about denormals.
        const std::vector<float> unflushed = run(true, false, wide);
        EXPECT_FALSE(std::equal(unflushed.begin(), unflushed.end(), stretches.begin(), SameSample))
            << "the signal never reached the denormal range";
    }
}

TEST(VelvetDecorrelator, ASingleImpulseDelaysAndScalesIntoTheNextBlock)
{
    Fixture f;
    // A density of 1 leaves a single tap, and one segment gives it the first default gain, 0.85.
    f.Configure(1, 7, 1);
    ASSERT_EQ(f.decorrelator.GetImpulses().size(), 1u);
    const int64_t p = f.decorrelator.GetImpulses()[0].position;
    const float sign = static_cast<float>(f.decorrelator.GetImpulses()[0].sign);
    // A tap lies at 335 at most, so the echo of sample 60 comes no later than sample 395 and fits
    // into 400.
    std::vector<float> x(400, 0.0f);
    x[60] = 1.0f;
    const std::vector<float> y = f.Run(x, {64});
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_EQ(y[i], static_cast<int64_t>(i) == 60 + p ? sign * 0.85f : 0.0f) << i;
}

TEST(VelvetDecorrelator, ZeroingTheHistorySilencesTheTail)
{
    Fixture f;
    f.Configure(2100, 7, 4);
    // Loud input leaves a tail of up to 335 samples in the history, which would sound in the next
    // block if it were not cleared.
    f.Run(DSPTest::Noise(512, 3), {512});
    f.decorrelator.ZeroHistory();
    const std::vector<float> silence = f.Run(std::vector<float>(512, 0.0f), {512});
    EXPECT_EQ(silence, std::vector<float>(512, 0.0f));
}

TEST(VelvetDecorrelator, ProcessingAndRebuildingAllocateNothing)
{
    Fixture f;
    std::vector<float> x = DSPTest::Noise(512, 5);
    float* channel = x.data();
    // Counts from here on, after the fixture and the noise have made their own allocations. Going
    // from density 1 to 4000 makes the lists grow, so room for the densest pattern must be there
    // from the start.
    TestSupport::AllocationCounter counter;
    for (float density : {1.0f, 4000.0f, 2100.0f}) {
        f.decorrelator.SetDensity(density);
        f.decorrelator.SetLength(20.0f);
        f.decorrelator.SetSegmentCount(8);
        f.decorrelator.Rebuild();
        // By stretches, then list by list at the longest piece that goes so, and the shortest.
        for (uint32_t frames : {512u, 256u, 1u, 32u})
            f.decorrelator.Process(frames, &channel, 1);
    }
    EXPECT_EQ(counter.Count(), 0u) << "lists reserved, scratch from the stack";
    // Each Process call must have given its scratch back to the host.
    EXPECT_EQ(f.host.GetUsedProcessingMemory(), 0u);
}

}  // namespace
