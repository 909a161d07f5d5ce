#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/crossover/RegionSplitterFilters.h"
#include "dsp/framework/Region.h"
#include "tests/support/MemoryRenderSource.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::Region;

constexpr float kRate = 48000.0f;
constexpr uint64_t kSecond = 48000;

// The product's host as far as renders go: the real filters for band splits and masks.
class FilterHost : public DSPTest::TestHost {
public:
    explicit FilterHost(unsigned block = 8192, bool filters = true) : maxBlock(block)
    {
        if (filters)
            SetRegionSplitters(std::make_shared<DSP::RegionSplitterFilters>());
    }
    unsigned maxBlock;
    unsigned GetMaxBlockSize() override { return maxBlock; }
};

// Multiplies the signal by a gain, late by `latency` samples.
class GainElement : public DSPTest::PlainElement {
public:
    GainElement(DSP::ElementHost* host, float gain, unsigned latency)
        : PlainElement(host, "Gain", kRate), gain_(gain), latency_(latency),
          delay_(GetNumChannels(), std::vector<float>(latency, 0.0f)), positions_(GetNumChannels(), 0)
    {
    }

protected:
    unsigned DoGetLatency(int) override { return latency_; }
    void OnReset() override
    {
        for (auto& line : delay_)
            std::fill(line.begin(), line.end(), 0.0f);
    }
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        for (unsigned c = 0; c < GetNumChannels(); ++c) {
            for (unsigned n = 0; n < frames; ++n) {
                float x = channels[c][n];
                if (latency_ > 0) {
                    std::swap(x, delay_[c][positions_[c]]);
                    positions_[c] = (positions_[c] + 1) % latency_;
                }
                channels[c][n] = gain_ * x;
            }
        }
    }

private:
    float gain_;
    unsigned latency_;
    std::vector<std::vector<float>> delay_;
    std::vector<unsigned> positions_;
};

// Sines of the given frequencies, amplitude 0.1 each, their phases differing per channel.
std::vector<std::vector<float>> Tones(const std::vector<double>& hz, uint64_t length)
{
    std::vector<std::vector<float>> audio(2, std::vector<float>(length, 0.0f));
    for (unsigned c = 0; c < 2; ++c) {
        for (size_t t = 0; t < hz.size(); ++t) {
            const double w = 2.0 * std::numbers::pi * hz[t] / kRate;
            const double phase = 0.7 * static_cast<double>(t + 1) + 1.3 * c;
            for (uint64_t n = 0; n < length; ++n)
                audio[c][n] += static_cast<float>(0.1 * std::sin(w * static_cast<double>(n) + phase));
        }
    }
    return audio;
}

// Amplitude of the frequency in [first, first + count): every tone here makes whole cycles in
// count = 12000 samples (a multiple of 4 Hz), so the others do not leak into it.
double Amplitude(const std::vector<float>& x, uint64_t first, uint64_t count, double hz)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    for (uint64_t n = first; n < first + count; ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return 2.0 * std::abs(sum) / static_cast<double>(count);
}

double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

struct ToneCheck {
    double hz;
    uint64_t first;  // of 12000 samples measured
    double gain;     // of the render there: 1 where the region leaves the tone alone
};

// The render leaves each tone at its gain (within 0.1 dB; a silenced one 60 dB down) and every
// sample outside the written range as it was.
void ExpectTones(const DSPTest::MemoryRenderSource& rendered, const std::vector<std::vector<float>>& original,
                 const std::vector<ToneCheck>& checks)
{
    constexpr uint64_t kCount = 12000;
    for (unsigned c = 0; c < 2; ++c) {
        for (const ToneCheck& check : checks) {
            SCOPED_TRACE(std::to_string(check.hz) + " Hz at " + std::to_string(check.first) + ", channel " +
                         std::to_string(c));
            const double before = Amplitude(original[c], check.first, kCount, check.hz);
            const double after = Amplitude(rendered.audio[c], check.first, kCount, check.hz);
            ASSERT_GT(before, 0.09);
            if (check.gain == 0.0)
                EXPECT_LT(Decibels(after / before), -60.0);
            else
                EXPECT_NEAR(Decibels(after / before), Decibels(check.gain), 0.1);
        }
        for (uint64_t n = 0; n < original[c].size(); ++n) {
            if (n >= rendered.firstWritten && n <= rendered.lastWritten)
                continue;
            ASSERT_EQ(rendered.audio[c][n], original[c][n]) << "channel " << c << " sample " << n;
        }
    }
}

// Renders the region of `audio` through a gain element late by `latency`, in blocks of `block`
// frames; the source as the render left it.
DSPTest::MemoryRenderSource RenderThroughGain(std::vector<std::vector<float>> audio, std::shared_ptr<Region> region,
                                              float gain, unsigned latency, unsigned block)
{
    FilterHost host(block);
    GainElement element(&host, gain, latency);
    DSPTest::MemoryRenderSource source(std::move(audio));
    source.region = std::move(region);
    EXPECT_TRUE(element.ProcessRegion(source, 0));
    EXPECT_EQ(source.messages, (std::vector<std::string>{"Initializing crossover", "Running Gain"}));
    return source;
}

TEST(RegionSplitRenderTest, ABandLimitedRectangleChangesOnlyItsBand)
{
    // One second from 1 s on, 1 kHz to 5 kHz; tones below, inside and above the band.
    const std::vector<double> hz = {300.0, 2500.0, 9000.0};
    struct Case {
        const char* name;
        float gain;
        unsigned latency;
        unsigned block;
    };
    const Case cases[] = {
        {"doubled", 2.0f, 0, 8192},
        {"doubled, late, in small blocks", 2.0f, 37, 512},
        {"silenced, late", 0.0f, 300, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto original = Tones(hz, 3 * kSecond);
        const auto source = RenderThroughGain(
            original, Region::MakeRectangle(kSecond, 2 * kSecond - 1, 1000, 5000, 10.0f), c.gain, c.latency, c.block);
        // The 10 ms fade reaches half its length out on either side.
        EXPECT_EQ(source.firstWritten, kSecond - 240);
        EXPECT_EQ(source.lastWritten, 2 * kSecond - 1 + 240);
        const uint64_t inside = kSecond + 18000;
        ExpectTones(source, original,
                    {{300.0, inside, 1.0},
                     {2500.0, inside, c.gain},
                     {9000.0, inside, 1.0},
                     // Before the region: nothing changed.
                     {2500.0, kSecond - 13000, 1.0}});
    }
}

// A region of two bands, from 1 s to 3 s: 1 kHz to 4 kHz and 8 kHz to 12 kHz.
std::shared_ptr<Region> TwoBands()
{
    auto region = Region::MakeRectangle(kSecond, 3 * kSecond - 1, 1000, 4000, 10.0f);
    region->AddRectangle(kSecond, 3 * kSecond - 1, 8000, 12000);
    return region;
}

// From 1 s to 3 s, from 0 Hz up to 12 kHz at its start and down to 0 Hz at its end: its top
// passes 9 kHz at 1.5 s, 6 kHz at 2 s and 1.5 kHz at 2.75 s.
std::shared_ptr<Region> Triangle()
{
    auto region = std::make_shared<Region>();
    unsigned loop = 0;
    region->AddEdgeLoop({{1.0 * kSecond, 0}, {3.0 * kSecond, 0}, {1.0 * kSecond, 12000}, {1.0 * kSecond, 0}}, &loop);
    region->AddPolygon(loop);
    region->SetFadeMs(10.0f);
    return region;
}

// 1 kHz to 12 kHz from 1 s to 3 s, with a hole from 2 kHz to 4 kHz.
std::shared_ptr<Region> WithHole()
{
    auto region = std::make_shared<Region>();
    unsigned outer = 0;
    unsigned hole = 0;
    region->AddEdgeLoop({{1.0 * kSecond, 1000},
                         {3.0 * kSecond, 1000},
                         {3.0 * kSecond, 12000},
                         {1.0 * kSecond, 12000},
                         {1.0 * kSecond, 1000}},
                        &outer);
    region->AddEdgeLoop({{1.0 * kSecond, 2000},
                         {1.0 * kSecond, 4000},
                         {3.0 * kSecond, 4000},
                         {3.0 * kSecond, 2000},
                         {1.0 * kSecond, 2000}},
                        &hole);
    region->AddPolygon(outer, {hole});
    region->SetFadeMs(10.0f);
    return region;
}

TEST(RegionSplitRenderTest, AMaskFollowsItsPolygon)
{
    const std::vector<double> hz = {500.0, 2500.0, 3000.0, 6000.0, 10000.0, 16000.0};
    const uint64_t early = kSecond + 12000;     // 1.25 s
    const uint64_t middle = 2 * kSecond;        // 2 s
    const uint64_t late = 2 * kSecond + 36000;  // 2.75 s
    struct Case {
        const char* name;
        std::shared_ptr<Region> region;
        float gain;
        unsigned latency;
        unsigned block;
        std::vector<ToneCheck> checks;
    };
    const Case cases[] = {
        {"two bands doubled",
         TwoBands(),
         2.0f,
         0,
         8192,
         {{500, early, 1}, {2500, early, 2}, {6000, early, 1}, {10000, middle, 2}, {16000, late, 1}}},
        {"two bands silenced, late, in small blocks",
         TwoBands(),
         0.0f,
         45,
         300,
         {{500, early, 1}, {2500, early, 0}, {6000, late, 1}, {10000, early, 0}, {16000, early, 1}}},
        {"triangle",
         Triangle(),
         2.0f,
         0,
         4096,
         {{3000, early, 2}, {6000, early, 2}, {3000, late, 1}, {6000, late, 1}, {16000, early, 1}, {500, middle, 2}}},
        {"with a hole",
         WithHole(),
         0.0f,
         20,
         1024,
         {{500, early, 1}, {2500, early, 1}, {3000, late, 1}, {6000, early, 0}, {10000, middle, 0}, {16000, late, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto original = Tones(hz, 4 * kSecond);
        const auto source = RenderThroughGain(original, c.region, c.gain, c.latency, c.block);
        ExpectTones(source, original, c.checks);
        // Before and after the region nothing changed; the written range reaches only as far
        // as the mask's time smoothing.
        ExpectTones(source, original, {{2500, kSecond - 13000, 1}, {10000, 3 * kSecond + 1000, 1}});
        EXPECT_GE(source.firstWritten, kSecond - 1000);
        EXPECT_LE(source.lastWritten, 3 * kSecond + 1000);
    }
}

// Renders noise through a gain element of the given latency in blocks of the given size.
std::vector<std::vector<float>> RenderNoise(const std::shared_ptr<Region>& region, float gain, unsigned latency,
                                            unsigned block)
{
    return RenderThroughGain({DSPTest::Noise(4 * kSecond, 1, 0.5f), DSPTest::Noise(4 * kSecond, 2, 0.5f)}, region, gain,
                             latency, block)
        .audio;
}

float LargestDifference(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    float largest = 0.0f;
    for (size_t c = 0; c < a.size(); ++c) {
        for (size_t n = 0; n < a[c].size(); ++n)
            largest = std::max(largest, std::abs(a[c][n] - b[c][n]));
    }
    return largest;
}

TEST(RegionSplitRenderTest, TheRenderDoesNotDependOnTheElementsLatencyOrBlocks)
{
    const std::shared_ptr<Region> regions[] = {Region::MakeRectangle(kSecond, 2 * kSecond - 1, 1000, 5000, 10.0f),
                                               TwoBands(), Triangle(), WithHole()};
    const std::vector<std::vector<float>> source = {DSPTest::Noise(4 * kSecond, 1, 0.5f),
                                                    DSPTest::Noise(4 * kSecond, 2, 0.5f)};
    for (size_t r = 0; r < std::size(regions); ++r) {
        SCOPED_TRACE(r);
        // A gain of 1 gives the source back: the processed and the dry signal meet sample for
        // sample, and the filters' own delay is taken out.
        EXPECT_LT(LargestDifference(RenderNoise(regions[r], 1.0f, 37, 1000), source), 1e-4f);
        const auto reference = RenderNoise(regions[r], 2.0f, 0, 8192);
        EXPECT_GT(LargestDifference(reference, source), 0.1f);
        struct Variant {
            unsigned latency;
            unsigned block;
        };
        for (const Variant& v : {Variant{300, 8192}, Variant{0, 300}, Variant{4801, 1000}}) {
            SCOPED_TRACE(std::to_string(v.latency) + " late in blocks of " + std::to_string(v.block));
            EXPECT_LT(LargestDifference(RenderNoise(regions[r], 2.0f, v.latency, v.block), reference), 1e-4f);
        }
    }
}

TEST(RegionSplitRenderTest, RefusedReadsAndWritesAndCancelEndTheRender)
{
    struct Case {
        const char* name;
        bool mask;
        int cancelAt, refuseRead, refuseWrite;
        bool writesSomething;
    };
    const Case cases[] = {
        {"band, cancelled at once", false, 0, -1, -1, false},   {"band, cancelled later", false, 3, -1, -1, true},
        {"band, edge read refused", false, -1, 0, -1, false},   {"band, block read refused", false, -1, 2, -1, false},
        {"band, second write refused", false, -1, -1, 1, true}, {"mask, cancelled at once", true, 0, -1, -1, false},
        {"mask, cancelled later", true, 3, -1, -1, true},       {"mask, block read refused", true, -1, 0, -1, false},
        {"mask, first write refused", true, -1, -1, 0, false},  {"mask, second write refused", true, -1, -1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterHost host(1024);
        GainElement element(&host, 2.0f, 0);
        DSPTest::MemoryRenderSource source(Tones({2500.0}, 3 * kSecond));
        source.region = c.mask ? TwoBands() : Region::MakeRectangle(kSecond, 2 * kSecond - 1, 1000, 5000, 10.0f);
        source.cancelAtProgressCall = c.cancelAt;
        source.refuseReadCall = c.refuseRead;
        source.refuseWriteCall = c.refuseWrite;
        EXPECT_FALSE(element.ProcessRegion(source, 0));
        EXPECT_EQ(source.firstWritten != UINT64_MAX, c.writesSomething);
        EXPECT_FALSE(element.GetRenderPosition().valid);
    }
}

TEST(RegionSplitRenderTest, WithoutTheFiltersBandsAndPolygonsAreRefusedUntouched)
{
    for (const auto& region : {Region::MakeRectangle(kSecond, 2 * kSecond - 1, 1000, 5000, 10.0f), TwoBands()}) {
        FilterHost host(1024, false);
        GainElement element(&host, 2.0f, 0);
        DSPTest::MemoryRenderSource source(Tones({2500.0}, 3 * kSecond));
        source.region = region;
        EXPECT_FALSE(element.ProcessRegion(source, 0));
        EXPECT_EQ(source.reads + source.writes, 0);
        EXPECT_TRUE(source.messages.empty());
    }
}

}  // namespace
