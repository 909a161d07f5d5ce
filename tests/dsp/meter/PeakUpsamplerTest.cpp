#include <gtest/gtest.h>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <numeric>
#include <utility>
#include <vector>

#include "dsp/meter/PeakUpsampler.h"
#include "dsp/meter/ResampleInt.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::CubicPeak;
using DSP::PeakUpsampler;
using DSP::ResampleInt;

constexpr double kPi = std::numbers::pi;
constexpr double kRate = 48000.0;

double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// A stereo signal, both channels alike unless the generator looks at the channel.
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

Stereo Generate(size_t frames, const std::function<float(size_t frame, int channel)>& sample)
{
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    for (size_t i = 0; i < frames; ++i) {
        s.left[i] = sample(i, 0);
        s.right[i] = sample(i, 1);
    }
    return s;
}

// The detector's peak of each channel over the whole signal, fed in blocks and followed by enough
// silence to flush what its queries still lag behind.
std::vector<float> DetectorPeaks(const Stereo& signal, bool highQuality, uint32_t block = 512, bool sinc = true,
                                 bool bs1770 = true)
{
    PeakUpsampler detector;
    detector.Setup(2, static_cast<int>(block), highQuality);
    detector.SetUseSincPath(sinc);
    detector.SetUseBs1770Path(bs1770);
    std::vector<float> left = signal.left;
    std::vector<float> right = signal.right;
    left.resize(left.size() + 2 * block, 0.0f);
    right.resize(right.size() + 2 * block, 0.0f);
    std::vector<float> peaks(2, 0.0f);
    for (size_t at = 0; at < left.size(); at += block) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(block, left.size() - at));
        const float* channels[2] = {left.data() + at, right.data() + at};
        detector.Process(channels, n);
        for (uint32_t ch = 0; ch < 2; ++ch)
            peaks[ch] = std::max(peaks[ch], detector.GetPeak(ch, 0, n));
    }
    return peaks;
}

// The reference library's true peak of each channel.
std::vector<double> ReferenceLibraryPeaks(const Stereo& signal)
{
    ebur128_state* state = ebur128_init(2, static_cast<unsigned long>(kRate), EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved;
    for (size_t i = 0; i < signal.left.size(); ++i) {
        interleaved.push_back(signal.left[i]);
        interleaved.push_back(signal.right[i]);
    }
    // Silence behind, so that its interpolator's delay line is flushed too.
    interleaved.resize(interleaved.size() + 2 * 1024, 0.0f);
    ebur128_add_frames_float(state, interleaved.data(), interleaved.size() / 2);
    std::vector<double> peaks(2, 0.0);
    ebur128_true_peak(state, 0, &peaks[0]);
    ebur128_true_peak(state, 1, &peaks[1]);
    ebur128_destroy(&state);
    return peaks;
}

// The band-limited signal between the samples, written out: x16 by a long Kaiser-windowed sinc
// (64 samples on either side), evaluated in double precision.
double OversampledPeak(const std::vector<float>& x)
{
    constexpr int kFactor = 16;
    constexpr int kHalf = 64;
    constexpr double kBeta = 10.0;
    auto bessel = [](double v) {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60; ++k) {
            term *= (v / (2.0 * k)) * (v / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    // The kernel at every offset d = j / 16 within the window.
    constexpr int kSpan = kHalf * kFactor;
    std::vector<double> kernel(2 * kSpan + 1);
    for (int j = -kSpan; j <= kSpan; ++j) {
        const double d = static_cast<double>(j) / kFactor;
        const double r = d / kHalf;
        const double window = bessel(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel(kBeta);
        kernel[static_cast<size_t>(j + kSpan)] = (j == 0 ? 1.0 : std::sin(kPi * d) / (kPi * d)) * window;
    }
    double peak = 0.0;
    const int n = static_cast<int>(x.size());
    for (int m = 0; m < n * kFactor; ++m) {
        const int centre = m / kFactor;
        double y = 0.0;
        for (int i = std::max(0, centre - kHalf + 1); i <= std::min(n - 1, centre + kHalf); ++i)
            y += x[static_cast<size_t>(i)] * kernel[static_cast<size_t>(m - kFactor * i + kSpan)];
        peak = std::max(peak, std::abs(y));
    }
    return peak;
}

struct SignalCase {
    const char* name;
    std::function<float(size_t, int)> sample;
};

// Noise low-passed at 0.4 of the rate by a long windowed sinc: the band a true-peak meter is made
// for. Content right at the Nyquist rate is where every finite interpolator parts from the ideal
// one, the reference library's by up to a decibel.
std::vector<float> BandLimitedNoise(size_t n, unsigned seed, double cutoff)
{
    const std::vector<float> white = DSPTest::Noise(n + 256, seed);
    std::vector<double> kernel;
    for (int k = -128; k <= 128; ++k) {
        const double window = 0.5 + 0.5 * std::cos(kPi * k / 129.0);
        kernel.push_back(k == 0 ? 2.0 * cutoff : std::sin(2.0 * kPi * cutoff * k) / (kPi * k) * window);
    }
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (size_t k = 0; k < kernel.size(); ++k)
            sum += kernel[k] * white[i + k];
        x[i] = static_cast<float>(sum);
    }
    return x;
}

// A square wave of its odd harmonics below 0.4 of the rate.
float Square(double frequency, double amplitude, double phase, size_t i)
{
    double sum = 0.0;
    for (int h = 1; h * frequency < 0.4 * kRate; h += 2)
        sum += std::sin(2.0 * kPi * h * (frequency * static_cast<double>(i) / kRate + phase)) / h;
    return static_cast<float>(amplitude * 4.0 / kPi * sum);
}

std::vector<SignalCase> TestSignals()
{
    const std::vector<float> noise = BandLimitedNoise(9600, 7, 0.4);
    return {
        {"sine at fs/4, 45 degrees",
         [](size_t i, int) { return static_cast<float>(std::sin(kPi / 2.0 * static_cast<double>(i) + kPi / 4.0)); }},
        {"sine 11 950 Hz, 0.9",
         [](size_t i, int ch) {
             return static_cast<float>(0.9 * std::sin(2.0 * kPi * 11950.0 * i / kRate + 0.3 + ch));
         }},
        {"sine 12 040 Hz, 0.5",
         [](size_t i, int ch) { return static_cast<float>(0.5 * std::sin(2.0 * kPi * 12040.0 * i / kRate + ch)); }},
        {"sine 11 990 Hz, 0.7",
         [](size_t i, int ch) { return static_cast<float>(0.7 * std::sin(2.0 * kPi * 11990.0 * i / kRate + 2 * ch)); }},
        {"sine 12 010 Hz, 0.25",
         [](size_t i, int ch) {
             return static_cast<float>(0.25 * std::sin(2.0 * kPi * 12010.0 * i / kRate + 0.5 + ch));
         }},
        {"noise", [noise](size_t i, int ch) { return noise[(i + 4800 * static_cast<size_t>(ch)) % noise.size()]; }},
        {"square 997 Hz", [](size_t i, int ch) { return Square(997.0, 0.6, 0.1 * ch, i); }},
        {"square 3 001 Hz", [](size_t i, int ch) { return Square(3001.0, 0.5, 0.13 * ch, i); }},
    };
}

TEST(PeakUpsampler, SetupGivesTheHistoriesThatLineThePathsUp)
{
    struct Case {
        bool highQuality;
        uint32_t factor, sincTaps;
        float sincDelay;
        int sincAlign, sincHistory, bs1770History, inputDelay;
    };
    const Case cases[] = {{true, 9, 289, 144.0f, 4, 11, 46, 17}, {false, 4, 64, 31.5f, 2, 6, 14, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highQuality);
        PeakUpsampler detector;
        detector.Setup(2, 256, c.highQuality);
        EXPECT_TRUE(detector.UsesSincPath());
        EXPECT_TRUE(detector.UsesBs1770Path());
        EXPECT_EQ(detector.GetFactor(), c.factor);
        EXPECT_EQ(detector.GetSincResampler()->GetTapCount(), c.sincTaps);
        EXPECT_EQ(detector.GetSincResampler()->GetDelay(), c.sincDelay);
        EXPECT_EQ(detector.GetBs1770Resampler()->GetDelay(), 23.5f);
        EXPECT_EQ(detector.GetSincAlignDelay(), c.sincAlign);
        EXPECT_EQ(detector.GetSincHistory(), c.sincHistory);
        EXPECT_EQ(detector.GetBs1770History(), c.bs1770History);
        EXPECT_EQ(detector.GetInputDelay(), c.inputDelay);
    }
}

// The sine's own peak, away from its start and end, whose edges ring in every interpolator.
TEST(PeakUpsampler, FindsTheFullScalePeakOfA45DegreeQuarterRateSine)
{
    std::vector<float> sine(8192);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(kPi / 2.0 * static_cast<double>(i) + kPi / 4.0));
    struct Case {
        bool highQuality, sinc, bs1770;
    };
    const Case cases[] = {{false, true, true}, {true, true, true},   {false, true, false},
                          {true, true, false}, {false, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "high " << c.highQuality << " sinc " << c.sinc << " bs1770 " << c.bs1770);
        PeakUpsampler detector;
        detector.Setup(2, 512, c.highQuality);
        detector.SetUseSincPath(c.sinc);
        detector.SetUseBs1770Path(c.bs1770);
        for (size_t at = 0; at < sine.size(); at += 512) {
            const float* channels[2] = {sine.data() + at, sine.data() + at};
            detector.Process(channels, 512);
            if (at < 1024)
                continue;
            for (uint32_t ch = 0; ch < 2; ++ch) {
                const float peak = detector.GetPeak(ch, 0, 512);
                // Without the oversampled paths only the samples are seen.
                if (!c.sinc && !c.bs1770)
                    EXPECT_NEAR(peak, std::sqrt(0.5f), 1e-6f);
                else
                    EXPECT_NEAR(Decibels(peak), 0.0, 0.1);
            }
        }
    }
}

// The oversampled signal written out is the truth the detector is held to. The reference library
// interpolates by 4 without refining between its points, so near a quarter of the rate it reads up
// to 0.22 dB low (a point can fall an eighth of a sample from the peak): where it is more than
// 0.1 dB below the truth, the detector must read above it and within 0.3 dB, else within 0.2 dB.
// The normal-quality sinc (64 taps) rolls off above 0.3 of the rate, which costs the band-limited
// squares up to 0.15 dB; high quality holds 0.1 dB throughout.
TEST(PeakUpsampler, AgreesWithTheReferenceLibraryAndTheOversampledSignal)
{
    for (const SignalCase& s : TestSignals()) {
        SCOPED_TRACE(s.name);
        const Stereo signal = Generate(4800, s.sample);
        const std::vector<double> library = ReferenceLibraryPeaks(signal);
        const double oversampled[2] = {OversampledPeak(signal.left), OversampledPeak(signal.right)};
        for (bool highQuality : {false, true}) {
            SCOPED_TRACE(highQuality ? "high quality" : "normal quality");
            // Block sizes that do and do not divide the signal.
            for (uint32_t block : {512u, 37u}) {
                const std::vector<float> peaks = DetectorPeaks(signal, highQuality, block);
                for (size_t ch = 0; ch < 2; ++ch) {
                    SCOPED_TRACE(testing::Message() << "channel " << ch << ", block " << block);
                    const double ours = Decibels(peaks[ch]);
                    const double truth = Decibels(oversampled[ch]);
                    const double theirs = Decibels(library[ch]);
                    EXPECT_NEAR(ours, truth, highQuality ? 0.1 : 0.15);
                    if (theirs < truth - 0.1) {
                        EXPECT_GT(ours, theirs);
                        EXPECT_LT(ours, theirs + 0.3);
                    } else {
                        EXPECT_NEAR(ours, theirs, 0.2);
                    }
                }
            }
        }
    }
}

// With both oversampled paths off the query is the input delayed by D: a peak late in one block
// is reported by the next block's query at a negative position, and the first D positions after
// a reset are silence.
TEST(PeakUpsampler, InputPathLagsTheBlockByItsDelay)
{
    for (bool highQuality : {false, true}) {
        SCOPED_TRACE(highQuality);
        PeakUpsampler detector;
        detector.Setup(1, 64, highQuality);
        detector.SetUseSincPath(false);
        detector.SetUseBs1770Path(false);
        const int d = detector.GetInputDelay();
        std::vector<float> block(64, 0.0f);
        block[10] = -0.5f;
        block[62] = 0.75f;  // within the last D samples
        const float* channels[1] = {block.data()};
        detector.Process(channels, 64);
        float position = 0.0f;
        EXPECT_EQ(detector.GetPeak(0, 0, 64, &position), 0.5f);
        EXPECT_EQ(position, static_cast<float>(10));
        EXPECT_EQ(detector.GetPeak(0, 0, static_cast<uint32_t>(d), &position), 0.0f);
        std::vector<float> silence(64, 0.0f);
        channels[0] = silence.data();
        detector.Process(channels, 64);
        EXPECT_EQ(detector.GetPeak(0, 0, 64, &position), 0.75f);
        EXPECT_EQ(position, static_cast<float>(62 - 64));
        EXPECT_EQ(detector.CountAtOrAbove(0, 0, 64, 0.75f), 1);

        detector.Reset();
        channels[0] = block.data();
        detector.Process(channels, 64);
        EXPECT_EQ(detector.GetPeak(0, 0, static_cast<uint32_t>(d)), 0.0f);
        EXPECT_EQ(detector.GetPeak(0, 0, 64, &position), 0.5f);
        EXPECT_EQ(position, 10.0f);
    }
}

TEST(PeakUpsampler, CountAtOrAboveUsesTheOversampledMaximumEvenBelowTheSample)
{
    // An impulse: the half-sample offset of the sinc path never lands on it, so its oversampled
    // maximum stays below 1 while the sample itself is 1.
    std::vector<float> block(128, 0.0f);
    block[40] = 1.0f;
    for (bool sinc : {false, true}) {
        SCOPED_TRACE(sinc);
        PeakUpsampler detector;
        detector.Setup(1, 128, false);
        detector.SetUseSincPath(sinc);
        detector.SetUseBs1770Path(false);
        const float* channels[1] = {block.data()};
        detector.Process(channels, 128);
        EXPECT_EQ(detector.CountAtOrAbove(0, 0, 128, 0.99f), sinc ? 0 : 1);
        EXPECT_GE(detector.CountAtOrAbove(0, 0, 128, 0.5f), 1);
        EXPECT_EQ(detector.CountAtOrAbove(0, 0, 128, std::nanf("")), 0);
    }
}

// A count over a range is the sum of its samples' counts, whichever paths run and wherever the
// range starts: over whole blocks, across the 128-sample pieces and from an odd start, on loud
// noise whose oversampled values cross the thresholds often, with a NaN and an infinity in it.
TEST(PeakUpsampler, ARangesCountIsTheSumOfItsSamplesCounts)
{
    struct Paths {
        bool sinc;
        bool bs1770;
    };
    const Paths kPaths[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    const float kThresholds[] = {0.3f, 0.75f, 0.95f, 1.05f};
    std::vector<float> block = DSPTest::Noise(512, 7);
    block[200] = std::nanf("");
    block[333] = std::numeric_limits<float>::infinity();
    for (bool highQuality : {false, true}) {
        for (const Paths& paths : kPaths) {
            SCOPED_TRACE(testing::Message()
                         << "hq " << highQuality << ", sinc " << paths.sinc << ", 4x " << paths.bs1770);
            PeakUpsampler detector;
            detector.Setup(1, 512, highQuality);
            detector.SetUseSincPath(paths.sinc);
            detector.SetUseBs1770Path(paths.bs1770);
            const std::vector<float> before = DSPTest::Noise(512, 8);
            const float* channels[1] = {before.data()};
            detector.Process(channels, 512);
            channels[0] = block.data();
            detector.Process(channels, 512);
            for (float threshold : kThresholds) {
                SCOPED_TRACE(threshold);
                for (auto [start, count] : {std::pair{0u, 512u}, {37u, 300u}, {128u, 129u}, {500u, 12u}}) {
                    int sum = 0;
                    for (uint32_t i = start; i < start + count; ++i)
                        sum += detector.CountAtOrAbove(0, i, 1, threshold);
                    EXPECT_EQ(detector.CountAtOrAbove(0, start, count, threshold), sum) << start << " " << count;
                }
            }
            EXPECT_GT(detector.CountAtOrAbove(0, 0, 512, 0.75f), 0);
            EXPECT_LT(detector.CountAtOrAbove(0, 0, 512, 0.75f), 512);
        }
    }
}

TEST(PeakUpsampler, ProcessingQueriesAndResetAllocateNothing)
{
    PeakUpsampler detector;
    detector.Setup(2, 512, true);
    // Longer than set up, once: the excess is ignored.
    const std::vector<float> left = DSPTest::Noise(600, 1);
    const std::vector<float> right = DSPTest::Noise(600, 2);
    const float* channels[2] = {left.data(), right.data()};
    TestSupport::AllocationCounter counter;
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        detector.Process(channels, i == 2 ? 100 : i == 3 ? 600 : 512);
        sum += detector.GetPeak(1, 0, 100) + static_cast<float>(detector.CountAtOrAbove(0, 0, 100, 0.5f));
        detector.Reset();
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_GT(sum, 0.0f);
}

TEST(ResampleInt, DesignsAUnitGainSincWithItsCentreAsDelay)
{
    struct Case {
        uint32_t up, taps;
        float beta, delay;
    };
    const Case cases[] = {{4, 64, 4.5f, 31.5f}, {9, 289, 9.0f, 144.0f}, {2, 33, 6.0f, 16.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        ResampleInt resampler;
        resampler.SetChannels(1, 64);
        resampler.Design(c.up, c.taps, c.beta);
        EXPECT_EQ(resampler.GetDelay(), c.delay);
        const std::vector<float>& taps = resampler.GetTaps();
        EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), static_cast<double>(c.up), 1e-4);
        // A constant comes out as the same constant once the filter is full.
        std::vector<float> buffer(64 * c.up, 0.0f);
        std::fill(buffer.begin(), buffer.begin() + 64, 0.25f);
        float* channels[1] = {buffer.data()};
        for (int i = 0; i < 6; ++i) {
            std::fill(buffer.begin(), buffer.begin() + 64, 0.25f);
            resampler.Process(channels, 64);
        }
        EXPECT_NEAR(buffer.back(), 0.25f, 0.01f);
    }
}

TEST(ResampleInt, TheSameDesignAgainKeepsTheDelayLines)
{
    const std::vector<float> x = DSPTest::Noise(200, 3);
    ResampleInt once;
    ResampleInt twice;
    for (ResampleInt* r : {&once, &twice}) {
        r->SetChannels(1, 100);
        r->Design(4, 64, 4.5f);
    }
    std::vector<float> a(800), b(800);
    const float* in[1] = {x.data()};
    float* outA[1] = {a.data()};
    float* outB[1] = {b.data()};
    once.Process(in, 100, outA);
    twice.Process(in, 100, outB);
    twice.Design(4, 64, 4.5f);
    in[0] = x.data() + 100;
    once.Process(in, 100, outA);
    twice.Process(in, 100, outB);
    EXPECT_EQ(a, b);
    // A different design starts over with empty delay lines.
    twice.Design(4, 64, 5.0f);
    twice.Process(in, 100, outB);
    EXPECT_NE(a, b);
}

// Symmetric samples make the cubic term vanish and nearly symmetric ones make it tiny: the peak
// is then the quadratic's, and must neither fall back to the larger sample nor drown in the
// cancellation of two nearly equal roots.
TEST(CubicPeak, FindsThePeakOfTheCatmullRomCubicBetweenTheMiddleSamples)
{
    struct Case {
        float a, b, c, d;
    };
    const Case cases[] = {{0.2f, 0.9f, 0.8f, 0.1f}, {0.5f, 0.95f, 0.99f, 0.3f},     {-0.1f, 0.7f, 0.72f, 0.6f},
                          {0.0f, 1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.5000001f}, {0.7f, 0.98f, 0.98f, 0.7f},
                          {0.3f, 0.9f, 0.95f, 0.2f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " " << k.b << " " << k.c << " " << k.d);
        double best = -1e9;
        for (int i = 0; i <= 100000; ++i) {
            const double t = i / 100000.0;
            // The Catmull-Rom segment between b and c in its usual basis form.
            const double y = 0.5 * (2.0 * k.b + (-k.a + k.c) * t + (2.0 * k.a - 5.0 * k.b + 4.0 * k.c - k.d) * t * t +
                                    (-k.a + 3.0 * k.b - 3.0 * k.c + k.d) * t * t * t);
            best = std::max(best, y);
        }
        EXPECT_NEAR(CubicPeak(k.a, k.b, k.c, k.d), best, 1e-6);
    }
    // A straight line has no peak between the samples: the larger one.
    EXPECT_EQ(CubicPeak(0.0f, 1.0f, 2.0f, 3.0f), 2.0f);
}

}  // namespace
