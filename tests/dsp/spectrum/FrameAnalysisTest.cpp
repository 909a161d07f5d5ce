#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "QxBase/Util/FFTPool.h"
#include "dsp/crossover/KaiserWindow.h"
#include "dsp/spectrum/AntiDenormal.h"
#include "dsp/spectrum/FrameAnalysis.h"
#include "tests/support/AllocationCounter.h"

namespace {

using DSP::Meter::SpectrumMeter::AnalysisSettings;
using DSP::Meter::SpectrumMeter::DitherCounters;
using DSP::Meter::SpectrumMeter::Spectrum;

enum Average : uint32_t { kRealTime = 0, kOneSecond = 1, kTenSeconds = 4, kInfinite = 5 };
enum Type : uint32_t { kLinear = 0, kThirdOctave = 1, kCritical = 2, kOctave = 3 };

// One analysis on its own, configured as the element would, with the pool's transforms.
class AnalysisFixture {
public:
    explicit AnalysisFixture(AnalysisSettings settings) : settings_(settings)
    {
        DSP::Meter::SpectrumMeter::ReserveAnalysis(analysis, settings.sampleRate);
        DSP::Meter::SpectrumMeter::ConfigureAnalysis(analysis, settings);
        order_ = static_cast<unsigned>(std::countr_zero(settings.windowLength));
        pool_.Prepare(order_);
    }

    // Fills the frame from its fill position and analyses it.
    template <typename Signal>
    void Analyse(Signal signal)
    {
        for (uint32_t n = analysis.m_fillPosition; n < analysis.m_frame.size(); ++n)
            analysis.m_frame[n] = signal(n);
        DSP::Meter::SpectrumMeter::AnalyseFrame(analysis, settings_, pool_.Get(order_), pool_.GetWorkBuffer(), dither_);
    }

    Spectrum::Analysis analysis;

private:
    AnalysisSettings settings_;
    unsigned order_ = 0;
    Util::FFTPool pool_{"Frame analysis test"};
    DitherCounters dither_;
};

AnalysisSettings Settings(uint32_t type, uint32_t average, uint32_t window, uint32_t length, float overlap = 0.0f)
{
    AnalysisSettings settings;
    settings.spectrumType = type;
    settings.averageIndex = average;
    settings.windowType = window;
    settings.windowLength = length;
    settings.overlap = overlap;
    settings.sampleRate = 48000.0f;
    return settings;
}

// A sine of the given amplitude on the centre of bin k.
auto BinSine(uint32_t k, uint32_t n, double amplitude = 1.0)
{
    return [=](uint32_t i) { return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * k * i / n)); };
}

TEST(SpectrumFrameAnalysis, AFullScaleSineOnABinCentreReadsTheWindowSumOverN)
{
    struct Case {
        const char* name;
        uint32_t type;
        double (*window)(double x, uint32_t i, uint32_t n);
    };
    // The raw windows, x = 2 pi i / (N - 1). The analysis scales its window so that the sum of
    // the squares is N; a bin reads 2|X|/N, so a unit sine on bin k reads sum(w) / N.
    const Case cases[] = {
        {"Hamming", 0, [](double x, uint32_t, uint32_t) { return 0.54 - 0.46 * std::cos(x); }},
        {"Blackman", 1, [](double x, uint32_t, uint32_t) { return 0.58 - 0.5 * std::cos(x) - 0.08 * std::cos(2 * x); }},
        {"Bartlett", 2,
         [](double, uint32_t i, uint32_t n) {
             const double rise = 2.0 * i / (n - 1);
             return 2.0 * i <= n - 1 ? rise : 2.0 - rise;
         }},
        {"Kaiser", 3,
         [](double, uint32_t i, uint32_t n) {
             const double c = 0.5 * (n - 1);
             const double alpha = 24.0f / static_cast<float>(n);
             const double d = c * c - (i - c) * (i - c);
             return BesselI0(alpha * std::sqrt(d)) / BesselI0(alpha * c);
         }},
        {"Hann", 4, [](double x, uint32_t, uint32_t) { return 0.5 - 0.5 * std::cos(x); }},
    };
    constexpr uint32_t kN = 4096;
    constexpr uint32_t kBin = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double sum = 0.0, squares = 0.0;
        for (uint32_t i = 0; i < kN; ++i) {
            const double w = c.window(2.0 * std::numbers::pi * i / (kN - 1), i, kN);
            sum += w;
            squares += w * w;
        }
        const double expected = sum * std::sqrt(kN / squares) / kN;
        AnalysisFixture fixture(Settings(kLinear, kRealTime, c.type, kN));
        fixture.Analyse(BinSine(kBin, kN));
        const Spectrum::Analysis& a = fixture.analysis;
        ASSERT_EQ(a.m_values.size(), kN / 2 + 1);
        EXPECT_NEAR(a.m_values[kBin], expected, 2e-4);
        double windowSquares = 0.0;
        for (float w : a.m_window)
            windowSquares += double{w} * w;
        EXPECT_NEAR(windowSquares, kN, 0.05);
        EXPECT_EQ(a.m_cachedWindowType, c.type);
        // Far from the tone only the window's leakage and the anti-denormal offset remain.
        EXPECT_LT(a.m_values[kBin + 400], 1e-3f);
        EXPECT_TRUE(a.m_pendingCopy);
    }
}

TEST(SpectrumFrameAnalysis, BandsAreTheRootMeanSquareOfTheirBinsBetweenTheEdges)
{
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<double> edges;
    };
    std::vector<double> third, octave;
    for (int k = 0; k < 32; ++k)
        third.push_back(static_cast<float>(20.0 * std::pow(2.0, k / 3.0)));
    for (int k = 0; k < 11; ++k)
        octave.push_back(20.0 * std::pow(2.0, k));
    const Case cases[] = {
        {"1/3 octave", kThirdOctave, third},
        {"critical", kCritical, {20,   100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480,  1720,
                                 2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 20000}},
        {"octave", kOctave, octave},
    };
    constexpr uint32_t kN = 8192;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> signal(kN);
    for (float& s : signal)
        s = noise(random);
    // The bins as the Linear spectrum reads them, from the same frame.
    AnalysisFixture linear(Settings(kLinear, kRealTime, 4, kN));
    linear.Analyse([&](uint32_t i) { return signal[i]; });
    const std::vector<float>& bins = linear.analysis.m_values;
    const double spacing = 24000.0 / (kN / 2 + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisFixture bands(Settings(c.type, kRealTime, 4, kN));
        bands.Analyse([&](uint32_t i) { return signal[i]; });
        const std::vector<float>& values = bands.analysis.m_values;
        ASSERT_EQ(values.size(), c.edges.size());
        for (size_t b = 0; b < c.edges.size(); ++b) {
            SCOPED_TRACE(b);
            const double upper = b + 1 < c.edges.size() ? c.edges[b + 1] : 1e9;
            double power = 0.0;
            int count = 0;
            for (uint32_t j = 1; j <= kN / 2; ++j) {
                const double f = j * spacing;
                if (f > c.edges[b] && f <= upper) {
                    // The Nyquist bin is real: half the power of a bin pair.
                    const double amplitude = j == kN / 2 ? bins[j] * 0.5 : bins[j];
                    power += amplitude * amplitude;
                    ++count;
                }
            }
            // Bands that reach above the last bin never complete at 48 kHz.
            if (upper > 24000.0 && (upper < 1e9 || c.edges[b] > 24000.0)) {
                EXPECT_EQ(values[b], 0.0f);
                continue;
            }
            ASSERT_GT(count, 0);
            EXPECT_NEAR(values[b], std::sqrt(power / count), 1e-3 * std::sqrt(power / count));
        }
    }
}

TEST(SpectrumFrameAnalysis, ABandWithoutABinOfItsOwnTakesANeighboursValue)
{
    struct Case {
        const char* name;
        float sampleRate;
        // Band that borrows, and the band it takes its value from.
        uint32_t band, source;
        // Bands left without any value.
        std::vector<uint32_t> empty;
    };
    // 1/3 octaves of 8192-sample frames. At 229432 Hz the bins lie 28 Hz apart: the first one is
    // in band 1 and band 0 takes its value. At 192 kHz (23.4 Hz apart) the second bin skips bands
    // 1 and 2, so band 2 takes band 1's (none), and the third skips band 4, which takes band 3's.
    const Case cases[] = {
        {"first bin above the first band", 229432.0f, 0, 1, {}},
        {"bins skipping bands", 192000.0f, 4, 3, {1, 2}},
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> signal(8192);
    for (float& v : signal)
        v = noise(random);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisSettings settings = Settings(kThirdOctave, kRealTime, 4, 8192);
        settings.sampleRate = c.sampleRate;
        AnalysisFixture fixture(settings);
        fixture.Analyse([&](uint32_t i) { return signal[i]; });
        const std::vector<float>& values = fixture.analysis.m_values;
        EXPECT_GT(values[c.source], 0.0f);
        EXPECT_EQ(values[c.band], values[c.source]);
        for (uint32_t band : c.empty)
            EXPECT_EQ(values[band], 0.0f) << band;
    }
}

TEST(SpectrumFrameAnalysis, NothingAtOrBelowTwentyHertzEntersABand)
{
    AnalysisFixture fixture(Settings(kOctave, kRealTime, 4, 8192));
    fixture.Analyse([](uint32_t) { return 1.0f; });
    for (float v : fixture.analysis.m_values)
        EXPECT_LT(v, 1e-4f);
}

TEST(SpectrumFrameAnalysis, RealTimeHoldsPeaksAndFallsOncePerCopiedResult)
{
    constexpr uint32_t kN = 1024;
    constexpr uint32_t kBin = 40;
    AnalysisFixture fixture(Settings(kLinear, kRealTime, 4, kN));
    Spectrum::Analysis& a = fixture.analysis;
    fixture.Analyse(BinSine(kBin, kN));
    const float loud = a.m_values[kBin];
    // A quieter frame leaves the peak as long as no result took it.
    fixture.Analyse(BinSine(kBin, kN, 0.1));
    EXPECT_NEAR(a.m_values[kBin], loud, 1e-3f * loud);
    // Once copied, the next frame first lowers it by 120 dB per second of hop (the whole frame).
    a.m_decayPending = true;
    fixture.Analyse([](uint32_t) { return 0.0f; });
    const float fall = std::pow(10.0f, -0.05f * 120.0f * 1024.0f / 48000.0f);
    EXPECT_NEAR(a.m_values[kBin], loud * fall, 1e-3f * loud);
    EXPECT_FALSE(a.m_decayPending);
    // A louder frame replaces the value at once.
    fixture.Analyse(BinSine(kBin, kN, 2.0));
    EXPECT_NEAR(a.m_values[kBin], 2.0f * loud, 2e-3f * loud);
}

TEST(SpectrumFrameAnalysis, InfiniteWeightsEveryFrameSinceTheConfigurationEqually)
{
    constexpr uint32_t kN = 512;
    constexpr uint32_t kBin = 20;
    const double amplitudes[] = {1.0, 0.2, 0.6, 0.0, 0.9, 0.3};
    AnalysisFixture fixture(Settings(kLinear, kInfinite, 4, kN));
    fixture.Analyse(BinSine(kBin, kN));
    const double unit = fixture.analysis.m_values[kBin];
    DSP::Meter::SpectrumMeter::ConfigureAnalysis(fixture.analysis, Settings(kLinear, kInfinite, 4, kN));
    double sum = 0.0;
    int frames = 0;
    for (double amplitude : amplitudes) {
        fixture.Analyse(BinSine(kBin, kN, amplitude));
        sum += amplitude;
        ++frames;
        EXPECT_NEAR(fixture.analysis.m_values[kBin], unit * sum / frames, 1e-4) << frames;
    }
    EXPECT_EQ(fixture.analysis.m_infiniteCount, static_cast<float>(frames));
}

TEST(SpectrumFrameAnalysis, TimedAveragingIsTheMeanOfTheRingOfSubAverages)
{
    struct Case {
        const char* name;
        uint32_t average;
        uint32_t framesPerSubAverage;
    };
    // 512-sample frames without overlap at 48 kHz: "1 sec" keeps ceil(93.75 / 4) = 24 single
    // frames, "10 secs" ceil(937.5 / 4) = 235 sub-averages of 4 frames.
    const Case cases[] = {{"1 sec", kOneSecond, 1}, {"10 secs", kTenSeconds, 4}};
    constexpr uint32_t kN = 512;
    constexpr uint32_t kBin = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisFixture fixture(Settings(kLinear, c.average, 4, kN));
        const Spectrum::Analysis& a = fixture.analysis;
        const size_t ring = a.m_historySlots.size();
        EXPECT_EQ(ring, c.average == kOneSecond ? 24u : 235u);
        // Distinct amplitudes per frame; what the values must be is the mean of the last `ring`
        // sub-averages.
        std::vector<double> amplitudes;
        std::vector<double> subAverages;
        const size_t frames = (ring + 5) * c.framesPerSubAverage;
        double unit = 0.0;
        for (size_t f = 0; f < frames; ++f) {
            const double amplitude = 0.25 + 0.5 * ((f * 7) % 11) / 11.0;
            amplitudes.push_back(amplitude);
            fixture.Analyse(BinSine(kBin, kN, amplitude));
            if (f == 0 && c.framesPerSubAverage == 1)
                unit = a.m_values[kBin] / amplitude;
            if ((f + 1) % c.framesPerSubAverage != 0)
                continue;
            double sum = 0.0;
            for (size_t g = f + 1 - c.framesPerSubAverage; g <= f; ++g)
                sum += amplitudes[g];
            subAverages.push_back(sum / c.framesPerSubAverage);
            if (unit == 0.0)
                unit = a.m_values[kBin] / subAverages.back();
            const size_t held = std::min(subAverages.size(), ring);
            double mean = 0.0;
            for (size_t s = subAverages.size() - held; s < subAverages.size(); ++s)
                mean += subAverages[s];
            mean /= static_cast<double>(held);
            ASSERT_NEAR(a.m_values[kBin], unit * mean, 1e-3 * unit) << "frame " << f;
        }
        EXPECT_EQ(a.m_historyFilled, ring);
    }
}

TEST(SpectrumFrameAnalysis, OverlapKeepsTheFrameTailAndAnalysesWithoutAllocating)
{
    struct Case {
        float overlap;
        uint32_t retained;
    };
    const Case cases[] = {{0.0f, 0}, {0.5f, 256}, {0.875f, 448}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        AnalysisFixture fixture(Settings(kLinear, kOneSecond, 4, 512, c.overlap));
        Spectrum::Analysis& a = fixture.analysis;
        EXPECT_EQ(a.m_retained, c.retained);
        for (uint32_t n = 0; n < 512; ++n)
            a.m_frame[n] = static_cast<float>(n);
        TestSupport::AllocationCounter counter;
        fixture.Analyse([](uint32_t n) { return static_cast<float>(n); });
        EXPECT_EQ(counter.Count(), 0u);
        EXPECT_EQ(a.m_fillPosition, c.retained);
        for (uint32_t n = 0; n < c.retained; ++n)
            ASSERT_EQ(a.m_frame[n], static_cast<float>(512 - c.retained + n));
    }
}

TEST(SpectrumFrameAnalysis, WithoutAMatchingTransformTheFrameIsDropped)
{
    AnalysisFixture fixture(Settings(kLinear, kRealTime, 4, 1024, 0.5f));
    Spectrum::Analysis& a = fixture.analysis;
    a.m_fillPosition = 1024;
    a.m_pendingCopy = false;
    DitherCounters dither;
    DSP::Meter::SpectrumMeter::AnalyseFrame(a, Settings(kLinear, kRealTime, 4, 1024, 0.5f), nullptr, nullptr, dither);
    EXPECT_EQ(a.m_fillPosition, 512u);
    EXPECT_FALSE(a.m_pendingCopy);
}

TEST(AntiDenormalOffset, AlternatesEvery128SamplesAndKeepsItsPlaceOnRequest)
{
    std::vector<float> samples(300, 0.0f);
    uint8_t counter = 120;
    AddAntiDenormalOffset(300, samples.data(), &counter, true);
    // 120 .. 127 positive, 128 .. 255 negative, then from 0 positive again.
    EXPECT_EQ(samples[0], 1e-10f);
    EXPECT_EQ(samples[7], 1e-10f);
    EXPECT_EQ(samples[8], -1e-10f);
    EXPECT_EQ(samples[135], -1e-10f);
    EXPECT_EQ(samples[136], 1e-10f);
    EXPECT_EQ(counter, static_cast<uint8_t>(120 + 300));
    uint8_t unchanged = 5;
    AddAntiDenormalOffset(10, samples.data(), &unchanged, false);
    EXPECT_EQ(unchanged, 5);
    EXPECT_EQ(samples[0], 2e-10f);
}

// The one-pass window and offsets and the offsets folded into the magnitudes, in both lane
// widths, against the separate passes: window, time offsets, transform, offsets over the whole
// transform, magnitudes. Counters that start odd put a bin's two values on either side of an
// offset's sign change; 1024 frames give 513 bins, so the passes' tails run too.
TEST(SpectrumFrameAnalysis, FusedPassesGiveTheBinsOfSeparatePasses)
{
    constexpr uint32_t kLength = 1024;
    const AnalysisSettings settings = Settings(kLinear, kRealTime, 4, kLength);
    Util::FFTPool pool("Fused passes test");
    pool.Prepare(10);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> signal(kLength);
    for (float& x : signal)
        x = value(random);
    for (bool wide : {false, true}) {
        for (uint8_t start : {uint8_t{0}, uint8_t{127}, uint8_t{201}}) {
            SCOPED_TRACE(testing::Message() << (wide ? "wide" : "baseline") << ", counters from " << int{start});
            Spectrum::Analysis analysis;
            DSP::Meter::SpectrumMeter::ReserveAnalysis(analysis, settings.sampleRate);
            DSP::Meter::SpectrumMeter::ConfigureAnalysis(analysis, settings);
            analysis.m_wideLanes = wide;
            std::copy(signal.begin(), signal.end(), analysis.m_frame.begin());
            DitherCounters dither{start, static_cast<uint8_t>(start + 3)};
            DSP::Meter::SpectrumMeter::AnalyseFrame(analysis, settings, pool.Get(10), pool.GetWorkBuffer(), dither);
            ASSERT_EQ(analysis.m_window.size(), kLength);

            std::vector<float> frame(kLength), transform(analysis.m_transform.size());
            for (uint32_t i = 0; i < kLength; ++i)
                frame[i] = signal[i] * analysis.m_window[i];
            uint8_t time = start;
            uint8_t spectrum = static_cast<uint8_t>(start + 3);
            AddAntiDenormalOffset(static_cast<int>(kLength), frame.data(), &time, true);
            pool.Get(10)->ForwardToCCS(frame.data(), transform.data(), pool.GetWorkBuffer());
            AddAntiDenormalOffset(static_cast<int>(transform.size()), transform.data(), &spectrum, true);
            EXPECT_EQ(dither.time, time);
            EXPECT_EQ(dither.spectrum, spectrum);
            const uint32_t bins = std::min(kLength / 2 + 1, analysis.m_outputCount);
            ASSERT_EQ(bins, kLength / 2 + 1);
            unsigned mismatches = 0;
            for (uint32_t j = 0; j < bins; ++j) {
                const float re = transform[2 * j];
                const float im = transform[2 * j + 1];
                const float magnitude = std::sqrt(re * re + im * im) * (2.0f / static_cast<float>(kLength));
                mismatches += analysis.m_values[j] != magnitude;
            }
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

// The timed averages' ring in both lane widths, frame after frame (filling, then full): the same
// values bit for bit.
TEST(SpectrumFrameAnalysis, TheRingAveragesAlikeInBothLaneWidths)
{
    for (uint32_t type : {kLinear, kThirdOctave}) {
        SCOPED_TRACE(type);
        const AnalysisSettings settings = Settings(type, kOneSecond, 4, 1024);
        Util::FFTPool pool("Ring lanes test");
        pool.Prepare(10);
        Spectrum::Analysis lanes[2];
        DitherCounters dither[2];
        for (unsigned w = 0; w < 2; ++w) {
            DSP::Meter::SpectrumMeter::ReserveAnalysis(lanes[w], settings.sampleRate);
            DSP::Meter::SpectrumMeter::ConfigureAnalysis(lanes[w], settings);
            lanes[w].m_wideLanes = w == 1;
        }
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        unsigned mismatches = 0;
        for (int frame = 0; frame < 120; ++frame) {
            const float gain = frame % 7 == 0 ? 0.0f : 1.0f / static_cast<float>(1 + frame % 5);
            std::vector<float> signal(1024);
            for (float& x : signal)
                x = gain * value(random);
            for (unsigned w = 0; w < 2; ++w) {
                std::copy(signal.begin(), signal.end(), lanes[w].m_frame.begin());
                DSP::Meter::SpectrumMeter::AnalyseFrame(lanes[w], settings, pool.Get(10), pool.GetWorkBuffer(),
                                                        dither[w]);
            }
            for (size_t j = 0; j < lanes[0].m_values.size(); ++j)
                mismatches += lanes[0].m_values[j] != lanes[1].m_values[j];
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

// The mid of two channels in both lane widths: (a + b) x 0.5 bit for bit at every length through
// the vector tails, and the finite answer false wherever a NaN, an infinity or an overflowing sum
// sits (first, last or inside a vector), true for the largest finite samples that do not overflow.
TEST(SpectrumFrameAnalysis, TheMidOfTwoChannelsTestsWhatItSums)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    struct Bad {
        const char* what;
        float a, b;
        bool finite;
    };
    const Bad bads[] = {
        {"none", 0.25f, -0.5f, true},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.5f, false},
        {"+inf", 0.5f, std::numeric_limits<float>::infinity(), false},
        {"-inf and +inf", -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), false},
        {"an overflowing sum", kMax, kMax, false},
        {"the largest opposite samples", kMax, -kMax, true},
    };
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (bool wide : {false, true}) {
        for (const Bad& bad : bads) {
            for (unsigned count : {1u, 3u, 4u, 7u, 8u, 9u, 17u, 64u}) {
                for (unsigned at : {0u, count / 2, count - 1}) {
                    SCOPED_TRACE(testing::Message() << (wide ? "wide, " : "baseline, ") << bad.what << ", " << count
                                                    << " samples, at " << at);
                    std::vector<float> a(count), b(count), mid(count);
                    for (unsigned i = 0; i < count; ++i) {
                        a[i] = value(random);
                        b[i] = value(random);
                    }
                    a[at] = bad.a;
                    b[at] = bad.b;
                    EXPECT_EQ(DSP::Meter::SpectrumMeter::MidOfTwo(wide, a.data(), b.data(), mid.data(), count, 0.5f),
                              bad.finite);
                    for (unsigned i = 0; i < count; ++i) {
                        const float expected = (a[i] + b[i]) * 0.5f;
                        if (std::isnan(expected))
                            EXPECT_TRUE(std::isnan(mid[i]));
                        else
                            EXPECT_EQ(mid[i], expected) << i;
                    }
                }
            }
        }
    }
}

}  // namespace
