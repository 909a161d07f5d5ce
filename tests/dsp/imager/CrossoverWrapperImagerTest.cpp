#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/imager/ImagerCrossoverWrapper.h"
#include "tests/support/AllocationCounter.h"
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

}  // namespace
