#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/Region.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/MemoryRenderSource.h"

namespace {

constexpr double kRate = 48000.0;
constexpr uint64_t kSecond = 48000;

// Amplitude of hz in 12000 samples from `first` on, for frequencies that make whole cycles there.
double Amplitude(const std::vector<float>& x, uint64_t first, double hz, double sign = 0.0,
                 const std::vector<float>* minus = nullptr)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    for (uint64_t n = first; n < first + 12000; ++n) {
        const double v = x[n] + (minus != nullptr ? sign * (*minus)[n] : 0.0);
        sum += v * std::polar(1.0, -w * static_cast<double>(n));
    }
    return 2.0 * std::abs(sum) / 12000.0;
}

double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The product's own instance is the host of its elements: a band-limited region rendered through
// one of them goes through the filters that instance handed them.
TEST(ProductRegionRenderTest, ChannelOperationsMakeOnlyTheSelectedBandMono)
{
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
    EXPECT_NE(plugin->GetRegionSplitters(), nullptr);
    DSP::ElementDispatcher* channelOps = plugin->GetTransform()->GetDSPSet().FindElement("ChannelOps");
    ASSERT_NE(channelOps, nullptr);
    // What it processes comes out without its side signal.
    channelOps->SetParamValue(1, "Mono", DSP::ElementParamValue(true));

    // The channels carry the same tones in other phases, so each tone has a side signal.
    const double hz[] = {300.0, 2500.0, 9000.0};
    std::vector<std::vector<float>> audio(2, std::vector<float>(3 * kSecond, 0.0f));
    for (unsigned c = 0; c < 2; ++c) {
        for (double f : hz) {
            for (uint64_t n = 0; n < audio[c].size(); ++n)
                audio[c][n] += static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * f * n / kRate + 1.1 * c));
        }
    }
    const std::vector<std::vector<float>> original = audio;
    DSPTest::MemoryRenderSource source(std::move(audio));
    source.region = DSP::Region::MakeRectangle(kSecond, 2 * kSecond - 1, 1000, 5000, 10.0f);
    ASSERT_TRUE(channelOps->ProcessRegion(source, 0));
    EXPECT_EQ(source.messages.front(), "Initializing crossover");

    const uint64_t inside = kSecond + 18000;
    const auto side = [](const std::vector<std::vector<float>>& x, double f, uint64_t at) {
        return Amplitude(x[0], at, f, -1.0, &x[1]);
    };
    for (double f : {300.0, 9000.0}) {
        SCOPED_TRACE(f);
        for (unsigned c = 0; c < 2; ++c)
            EXPECT_NEAR(Decibels(Amplitude(source.audio[c], inside, f) / Amplitude(original[c], inside, f)), 0.0, 0.1);
        EXPECT_NEAR(Decibels(side(source.audio, f, inside) / side(original, f, inside)), 0.0, 0.1);
    }
    EXPECT_LT(Decibels(side(source.audio, 2500.0, inside) / side(original, 2500.0, inside)), -20.0);
    // Before the region the side signal of the band is still there.
    EXPECT_NEAR(Decibels(side(source.audio, 2500.0, kSecond - 13000) / side(original, 2500.0, kSecond - 13000)), 0.0,
                1e-6);
}

}  // namespace
