#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/imager/ImagerCrossoverWrapper.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BadSamples.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr unsigned kBlock = 512;

// The crossover wrapper as the module builds it: an imager per band behind four Analog bands.
struct Fixture {
    Fixture()
    {
        host.SetInitializing(true);
        wrapper = DSP::Imager::MakeImagerCrossoverWrapper(&host, kRate, 1, 4);
        wrapper->ReserveBlockMemory();
        host.SetInitializing(false);
    }
    void SetWidth(unsigned band, float percent)
    {
        wrapper->SetFloatParamValue(DSP::kDSPSide,
                                    wrapper->GetParamIndex(String("Band %1 Band 1 Width Percent").Arg(band)), percent);
    }
    // Uncorrelated stereo noise in, the side signal (L - R) of the output's last block out.
    double SideEnergy(unsigned blocks)
    {
        double energy = 0.0;
        for (unsigned k = 0; k < blocks; ++k) {
            std::vector<float> left = DSPTest::Noise(kBlock, 1 + k), right = DSPTest::Noise(kBlock, 100 + k);
            float* channels[] = {left.data(), right.data()};
            wrapper->Process(kBlock, channels);
            energy = 0.0;
            for (unsigned i = 0; i < kBlock; ++i)
                energy += double(left[i] - right[i]) * (left[i] - right[i]);
        }
        return energy;
    }

    DSPTest::TestHost host;
    std::unique_ptr<DSP::CrossoverElementWrapper> wrapper;
};

TEST(CrossoverWrapperImagerTest, EveryBandGetsItsOwnImager)
{
    Fixture f;
    EXPECT_EQ(f.wrapper->GetBandChain().GetSubElements().size(), 4u);
    EXPECT_FALSE(f.wrapper->GetBandChain().IsShared());
    const double wide = f.SideEnergy(4);
    // Width -100 % on every band folds each band to mono: no side signal is left.
    for (unsigned b = 0; b < 4; ++b)
        f.SetWidth(b, -100.0f);
    f.wrapper->ForceReset();
    EXPECT_LT(f.SideEnergy(4), 1e-6 * wide);
}

TEST(CrossoverWrapperImagerTest, ProcessingWithImagersDoesNotAllocate)
{
    Fixture f;
    for (unsigned b = 0; b < 4; ++b)
        f.SetWidth(b, 40.0f);
    f.SideEnergy(2);
    std::vector<float> left = DSPTest::Noise(kBlock, 5), right = DSPTest::Noise(kBlock, 6);
    float* channels[] = {left.data(), right.data()};
    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 8; ++k)
        f.wrapper->Process(kBlock, channels);
    f.wrapper->SetBoolParamValue(DSP::kDSPSide, f.wrapper->GetParamIndex("Band 2 Active"), false);
    f.wrapper->SetBoolParamValue(DSP::kDSPSide, f.wrapper->GetParamIndex("Band 1 Bypass"), true);
    for (int k = 0; k < 8; ++k)
        f.wrapper->Process(kBlock, channels);
    EXPECT_EQ(counter.Count(), 0u);
}

// The four bands of every crossover type, each band widened by its own amount (so that the
// bands do not merely add up to the input): one NaN at frame 200 comes out as it is where the
// type's latency puts it; two blocks after that (the Digital type's blocks are its partitions of
// 1024, over which its convolution spreads the NaN) the output is finite again, and once the
// filters have rung out it is the clean run's (the same noise without the NaN) within 1e-5.
// Blocks with the NaN allocate nothing.
TEST(CrossoverWrapperImagerTest, OneNaNLeavesEveryTypeOnceItHasPassed)
{
    constexpr size_t kFrames = 24000;
    constexpr size_t kBad = 200;
    constexpr unsigned kDigitalPartition = 1024;
    // Longer than the lowest band's Linkwitz-Riley filters take to ring down to 1e-5 of the noise.
    constexpr size_t kRingOut = 2400;
    const float kWidths[] = {-80.0f, 20.0f, 60.0f, 100.0f};
    struct Case {
        const char* name;
        unsigned type;
        unsigned block;
    };
    const Case cases[] = {
        {"Analog, 64", 0, 64},  {"Analog, 441", 0, 441},  {"Analog, 4096", 0, 4096},
        {"Hybrid, 64", 2, 64},  {"Hybrid, 441", 2, 441},  {"Hybrid, 4096", 2, 4096},
        {"Digital, 64", 1, 64}, {"Digital, 441", 1, 441}, {"Digital, 4096", 1, 4096},
    };
    const std::vector<float> left = DSPTest::Noise(kFrames, 11, 0.5f), right = DSPTest::Noise(kFrames, 12, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned latency = 0;
        const auto run = [&](bool withNaN) {
            Fixture f;
            f.wrapper->SetEnumParamValue(DSP::kDSPSide, f.wrapper->GetParamIndex("Crossover Type"), c.type);
            for (unsigned b = 0; b < 4; ++b)
                f.SetWidth(b, kWidths[b]);
            latency = f.wrapper->GetLatency(DSP::kDSPSide);
            std::array<std::vector<float>, 2> out = {left, right};
            if (withNaN)
                out[0][kBad] = std::numeric_limits<float>::quiet_NaN();
            // The first block sets up what the elements keep.
            std::optional<TestSupport::AllocationCounter> counter;
            for (size_t done = 0; done < kFrames; done += c.block) {
                const auto n = static_cast<unsigned>(std::min<size_t>(c.block, kFrames - done));
                float* channels[] = {out[0].data() + done, out[1].data() + done};
                f.wrapper->Process(n, channels);
                if (!counter)
                    counter.emplace();
            }
            EXPECT_EQ(counter->Count(), 0u);
            return out;
        };
        const auto clean = run(false);
        const auto hit = run(true);
        const size_t finiteFrom = kBad + latency + 2 * std::max(c.block, c.type == 1 ? kDigitalPartition : 0u);
        ASSERT_LT(finiteFrom + kRingOut, kFrames);
        const bool passedOut = TestSupport::FirstNonFinite(hit) < kFrames;
        ASSERT_NO_FATAL_FAILURE(TestSupport::ExpectRecovered(hit, clean, kBad, finiteFrom, kRingOut));
        EXPECT_TRUE(passedOut);
    }
}

}  // namespace
