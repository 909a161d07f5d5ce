/*
 * Drives Imager at 48 kHz and compares its output with expectations reached by other routes:
 * closed formulas, a double-precision model, a sample-by-sample delay-line model and the velvet
 * steps run one after the other. Parameters go in by name through Fixture, ProcessBand rewrites
 * the two channel buffers in place, and getters show the derived widths, delays and impulse
 * patterns. Delay lines and averages live on in the imager from block to block, so a test that
 * needs silent history builds a new Fixture or calls Reset. Parameter names count bands from 1
 * while the calls count from 0, so "Band 1" is band 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "QxBase/Util/EnumReflection.h"
#include "dsp/imager/Imager.h"
#include "platform/vmath/VMath.h"
#include "product/DSPEnums.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::Imager::Imager;

// One millisecond is 48 samples at this rate, which is where the expected sample counts come from:
// 7 ms is 336 and 20 ms is 960.
constexpr float kRate = 48000.0f;
constexpr DSP::ChannelConfig kStereo = 1;
constexpr DSP::ChannelConfig kMono = 0;
constexpr unsigned kBlock = 512;

// An imager as the module builds it, on a host whose memory stack was reserved while it
// initialized; parameters are set on the processing side unless a test says otherwise.
struct Fixture {
    explicit Fixture(DSP::ChannelConfig config = kStereo, unsigned bands = 4)
    {
        host.SetInitializing(true);
        imager = std::make_unique<Imager>(&host, kRate, config, false, bands);
        host.SetInitializing(false);
    }
    unsigned Index(const char* name) const { return imager->GetParamIndex(name); }
    void SetFloat(const char* name, float value) { imager->SetFloatParamValue(0, Index(name), value); }
    void SetBool(const char* name, bool value) { imager->SetBoolParamValue(0, Index(name), value); }
    void SetEnum(const char* name, unsigned value) { imager->SetEnumParamValue(0, Index(name), value); }
    // The enumerator's value is used directly as the position in the parameter's labels. This
    // holds only while the enumeration keeps the order Haas, Velvet, which the registration test
    // checks.
    void SetMode(StereoizerMode mode) { SetEnum("Sterioze Mode", static_cast<unsigned>(mode)); }
    // Both channels through band 0 in blocks of kBlock frames.
    void Run(std::vector<float>& left, std::vector<float>& right, unsigned band = 0)
    {
        // The buffers are overwritten in place and the last block may be short: 144000 frames make
        // 281 full blocks and one of 128. The right channel must be at least as long as the left,
        // whose size alone ends the loop.
        for (size_t done = 0; done < left.size(); done += kBlock) {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(kBlock, left.size() - done));
            float* channels[] = {left.data() + done, right.data() + done};
            imager->ProcessBand(band, n, channels);
        }
    }

    // Declared before the imager, which is built with a pointer to it. Members are destroyed in
    // reverse order, so the host outlives the imager.
    DSPTest::TestHost host;
    std::unique_ptr<Imager> imager;
};

TEST(Imager, RegistersItsParametersAtTheirIndices)
{
    Fixture f;
    Imager& imager = *f.imager;
    EXPECT_EQ(imager.GetName(), String("Imager"));
    // The imager turns down a rate other than the one it was built with, even with the same
    // channel configuration.
    EXPECT_FALSE(imager.AcceptsSetup(96000.0f, kStereo));
    // The last eight rows depend on the fixture's four bands: widths start at index 20 and band
    // delays at 24, so band b has its width at 20 + b and its delay at 24 + b. A parameter
    // inserted earlier would move them all.
    MeterTest::ExpectParams(
        imager, {
                    {0, "Module Amount", 0, 0, 200, 100, 0},
                    {1, "Stereoizer Delay", 0, 1, 20, 7, 0},
                    {2, "Solo Mute", 1, 0, 1, 0, 0},
                    {3, "Prevent Antiphase", 1, 0, 1, 0, 0},
                    {4, "Enable Stereoizer", 1, 0, 1, 0, 0},
                    {5, "Module Amount Configuration", 2, 0, 0, 0, 0, {"Scale Width"}},
                    {6, "Meter View", 2, 0, 2, 0, 0, {"Mini-Spectrum", "Stereo Width", "Ticker-Tape Correlation"}},
                    {7, "Bypass", 1, 0, 1, 0, 0},
                    {8, "Sterioze Gain", 0, 0.1f, 2, 1, 0},
                    {9, "Sterioze Mode", 2, 0, 1, 0, 0, {"Haas", "Velvet"}},
                    {10, "Velvet Segment Count", 2, 0, 4, 2, 0, {"1", "2", "4", "6", "8"}},
                    {11, "Velvet Density", 0, 1, 4000, 1000, 0},
                    {12, "s0", 0, 0.01f, 0.95f, 0.85f, 0},
                    {13, "s1", 0, 0.01f, 0.95f, 0.55f, 0},
                    {14, "s2", 0, 0.01f, 0.95f, 0.35f, 0},
                    {15, "s3", 0, 0.01f, 0.95f, 0.2f, 0},
                    {16, "s4", 0, 0.01f, 0.95f, 0.18f, 0},
                    {17, "s5", 0, 0.01f, 0.95f, 0.14f, 0},
                    {18, "s6", 0, 0.01f, 0.95f, 0.1f, 0},
                    {19, "s7", 0, 0.01f, 0.95f, 0.05f, 0},
                    {20, "Band 1 Width Percent", 0, -100, 100, 0, 0},
                    {21, "Band 2 Width Percent", 0, -100, 100, 0, 0},
                    {22, "Band 3 Width Percent", 0, -100, 100, 0, 0},
                    {23, "Band 4 Width Percent", 0, -100, 100, 0, 0},
                    {24, "Band 1 Band Delay", 0, -30, 30, 0, 0},
                    {25, "Band 2 Band Delay", 0, -30, 30, 0, 0},
                    {26, "Band 3 Band Delay", 0, -30, 30, 0, 0},
                    {27, "Band 4 Band Delay", 0, -30, 30, 0, 0},
                });
    // The stereoizer mode names are those of the reflected enumeration.
    ASSERT_EQ(EnumReflection<StereoizerMode>::Count(), 2u);
    EXPECT_STREQ(EnumReflection<StereoizerMode>::Names()[0], "Haas");
    EXPECT_STREQ(EnumReflection<StereoizerMode>::Names()[1], "Velvet");
}

// No setter runs here, so a value that is worked out only when its parameter changes would show up
// as wrong.
TEST(Imager, EveryDerivedValueIsComputedFromTheDefaultsAtConstruction)
{
    Fixture f;
    const Imager& imager = *f.imager;
    EXPECT_TRUE(f.imager->IsActive(0));
    for (unsigned b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(imager.GetWidthFactor(b), 1.0f);
        EXPECT_EQ(imager.GetBandDelaySamples(b), 0u);
        EXPECT_EQ(imager.GetBandLine(b, 0).GetLength(), 1442u);    // 30 ms + 2
        EXPECT_EQ(imager.GetStereoizerLine(b).GetLength(), 961u);  // 20 ms + 1
        // The default of 7 ms times 48 samples. The decorrelator takes its length from the same
        // parameter, and 7 ms at 1000 impulses per second gives the 7 impulses expected below.
        EXPECT_EQ(imager.GetStereoizerLine(b).GetDelay(), 336u);
        const auto& decorrelator = imager.GetDecorrelator(b);
        EXPECT_EQ(decorrelator.GetLength(), 7.0f);
        // The segment count parameter holds a position, not a count: its default of 2 selects the
        // label "4".
        EXPECT_EQ(decorrelator.GetSegmentCount(), 4u);
        EXPECT_EQ(decorrelator.GetDensity(), 1000.0f);
        EXPECT_EQ(decorrelator.GetImpulses().size(), 7u);
        for (unsigned j = 0; j < 8; ++j)
            EXPECT_EQ(decorrelator.GetSegmentGain(j), DSP::Imager::VelvetDecorrelator::kDefaultSegmentGains[j]);
    }
}

TEST(Imager, VelvetSettingsReachEveryBandsDecorrelator)
{
    Fixture f;
    f.SetFloat("Velvet Density", 2100.0f);
    // Position 0 selects the label "1", hence the single segment expected below.
    f.SetEnum("Velvet Segment Count", 0);
    f.SetFloat("s0", 0.5f);
    f.SetFloat("Stereoizer Delay", 20.0f);
    for (unsigned b = 0; b < 4; ++b) {
        const auto& decorrelator = f.imager->GetDecorrelator(b);
        EXPECT_EQ(decorrelator.GetImpulses().size(), 42u);  // 20 ms at 2100 per second
        EXPECT_EQ(decorrelator.GetSegmentCount(), 1u);
        EXPECT_EQ(decorrelator.GetSegmentGain(0), 0.5f);
        EXPECT_EQ(f.imager->GetStereoizerLine(b).GetDelay(), 960u);
    }
    // 7 ms at 2100 per second is 14.7 impulses, and the fraction is dropped. Shortening the delay
    // must also rebuild a pattern that was already made for 20 ms.
    f.SetFloat("Stereoizer Delay", 7.0f);
    EXPECT_EQ(f.imager->GetDecorrelator(0).GetImpulses().size(), 14u);
    // The same settings give the same pattern in every band and every element.
    Fixture other;
    other.SetFloat("Velvet Density", 2100.0f);
    // Here f still has one segment and a gain of 0.5 for s0, while the other element has the
    // defaults. Equal patterns therefore also show that neither setting moves an impulse or flips
    // its sign.
    const auto& a = f.imager->GetDecorrelator(3).GetImpulses();
    const auto& b = other.imager->GetDecorrelator(0).GetImpulses();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].sign, b[i].sign);
    }
}

TEST(Imager, WidthFollowsTheAmountAndTheBandsPercent)
{
    struct Case {
        float amount, percent, delayMs;
        float width;
        uint32_t delaySamples;
    };
    // The amount scales percent and delay alike, and each product is clamped before use. Amount 50
    // with 50 % gives 25 %, a width factor of 1.25, and turns 10 ms into 5 ms, or 240 samples.
    // Delays of 5 and -5 ms both give 240 because the getter returns the size without the
    // direction.
    const Case cases[] = {
        {100, 0, 0, 1.0f, 0},      {100, -100, 0, 0.0f, 0},  {200, 80, 0, 2.0f, 0},  // 160 % clamps
        {0, 80, -5, 1.0f, 0},      {50, 50, 10, 1.25f, 240}, {100, 100, -5, 2.0f, 240},
        {200, 0, -30, 1.0f, 1440},  // -60 ms clamps to -30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.percent);
        Fixture f;
        f.SetFloat("Band 2 Width Percent", c.percent);
        f.SetFloat("Band 2 Band Delay", c.delayMs);
        // Set last on purpose of the check: the width and the delay already stored for the band
        // must both be worked out again when only the amount changes.
        f.SetFloat("Module Amount", c.amount);
        EXPECT_FLOAT_EQ(f.imager->GetWidthFactor(1), c.width);
        EXPECT_EQ(f.imager->GetBandDelaySamples(1), c.delaySamples);
        EXPECT_EQ(f.imager->GetWidthFactor(0), 1.0f) << "other bands keep their own";
    }
}

// The band processed in plain double-precision mid/side arithmetic, with integer delays.
struct Reference {
    // A factor on the side signal: 0 collapses to mono, 1 leaves the input as it is and 2 doubles
    // the side. The case table fills these members by position, so their order matters.
    double width = 1;
    uint32_t leftDelay = 0, rightDelay = 0;
    bool stereoizer = false;
    uint32_t stereoizerDelay = 336;
    double gain = 1;

    void Run(const std::vector<float>& inLeft, const std::vector<float>& inRight, std::vector<double>& left,
             std::vector<double>& right) const
    {
        const size_t n = inLeft.size();
        left.assign(n, 0.0);
        right.assign(n, 0.0);
        std::vector<double> sum(n, 0.0);
        for (size_t i = 0; i < n; ++i) {
            // Frames before the start of the input read as silence, like a delay line that has not
            // been fed yet.
            const double l = i >= leftDelay ? inLeft[i - leftDelay] : 0.0;
            const double r = i >= rightDelay ? inRight[i - rightDelay] : 0.0;
            const double m = l + r;
            // With l = 1, r = 0 and width 1.5 the mid is 1 and the side 1.5, giving left 1.25 and
            // right -0.25. Their sum is still 1, so the width leaves the mid alone.
            const double s = (l - r) * width;
            left[i] = (m + s) * 0.5;
            right[i] = (m - s) * 0.5;
            // Taken after the width but before the stereoizer's share is added, so the delayed
            // signal does not feed back into itself.
            sum[i] = left[i] + right[i];
            if (stereoizer && width > 1.0) {
                const double d = i >= stereoizerDelay ? sum[i - stereoizerDelay] : 0.0;
                // At width 1.5 and gain 1.5 the share is 0.375 times the delayed sum. It is added
                // to one side and taken from the other, so it cancels in mono.
                const double c = d * 0.5 * (width - 1.0) * gain;
                left[i] += c;
                right[i] -= c;
            }
        }
    }
};

TEST(Imager, MatchesAnIndependentReferenceOverSecondsOfNoise)
{
    struct Case {
        const char* name;
        StereoizerMode mode;
        float percent;
        float delayMs;  // ignored in Velvet mode
        bool stereoizer;
        // Given by position as width, left delay, right delay, stereoizer, its delay and its gain.
        // A negative band delay belongs to the left channel: -2 ms is {1.5, 96, 0}, while 5 ms is
        // {2.0, 0, 240}.
        Reference reference;
    };
    const Case cases[] = {
        {"Haas -100", StereoizerMode::Haas, -100, 0, false, {0.0}},
        {"Haas 0", StereoizerMode::Haas, 0, 0, false, {1.0}},
        {"Haas 50, left delayed", StereoizerMode::Haas, 50, -2, false, {1.5, 96, 0}},
        {"Haas 100, right delayed", StereoizerMode::Haas, 100, 5, false, {2.0, 0, 240}},
        {"Velvet -100", StereoizerMode::Velvet, -100, -2, false, {0.0}},
        {"Velvet 0", StereoizerMode::Velvet, 0, 5, false, {1.0}},
        {"Velvet 50", StereoizerMode::Velvet, 50, 5, false, {1.5}},
        {"Velvet 100", StereoizerMode::Velvet, 100, -30, false, {2.0}},
        {"Haas stereoizer 50", StereoizerMode::Haas, 50, 0, true, {1.5, 0, 0, true, 336, 1.5}},
        {"Haas stereoizer 100, delayed", StereoizerMode::Haas, 100, -1, true, {2.0, 48, 0, true, 336, 1.5}},
        // The stereoizer adds nothing while the width is at most 100 %.
        {"Haas stereoizer at 0", StereoizerMode::Haas, 0, 0, true, {1.0}},
        {"Velvet stereoizer at -50", StereoizerMode::Velvet, -50, 0, true, {0.5}},
    };
    const std::vector<float> inLeft = DSPTest::Noise(3 * 48000, 1, 0.9f);
    const std::vector<float> inRight = DSPTest::Noise(3 * 48000, 2, 0.9f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.SetMode(c.mode);
        f.SetFloat("Band 1 Width Percent", c.percent);
        // Set before any audio has run, so the delay applies at once. The reference has no
        // crossfade and could not match a delay changed on a running line.
        f.SetFloat("Band 1 Band Delay", c.delayMs);
        f.SetBool("Enable Stereoizer", c.stereoizer);
        f.SetFloat("Sterioze Gain", 1.5f);
        std::vector<float> left = inLeft, right = inRight;
        f.Run(left, right);
        std::vector<double> expectedLeft, expectedRight;
        c.reference.Run(inLeft, inRight, expectedLeft, expectedRight);
        double worst = 0.0;
        for (size_t i = 0; i < left.size(); ++i) {
            worst = std::max(worst, std::fabs(left[i] - expectedLeft[i]));
            worst = std::max(worst, std::fabs(right[i] - expectedRight[i]));
        }
        // The reference works in double precision and the imager returns floats, so the two are
        // compared within a tolerance rather than for equality.
        EXPECT_LE(worst, 1e-6);
    }
}

TEST(Imager, VelvetStereoizerAddsADecorrelatedMidAboveFullWidth)
{
    Fixture f;
    f.SetMode(StereoizerMode::Velvet);
    f.SetFloat("Band 1 Width Percent", 100.0f);
    f.SetBool("Enable Stereoizer", true);
    const std::vector<float> inLeft = DSPTest::Noise(4096, 3, 0.9f);
    const std::vector<float> inRight = DSPTest::Noise(4096, 4, 0.9f);
    std::vector<float> left = inLeft, right = inRight;
    f.Run(left, right);
    double added = 0.0;
    for (size_t i = 0; i < left.size(); ++i) {
        // What goes to the left comes off the right: the mid is kept.
        ASSERT_NEAR(left[i] + right[i], inLeft[i] + inRight[i], 1e-5) << i;
        // At width 2 the plain widened left is ((l + r) + 2 (l - r)) / 2 = 1.5 l - 0.5 r. What
        // remains is the stereoizer's share, and the final check makes sure it is really there,
        // since a silent stereoizer would also keep the mid.
        added = std::max(added, std::fabs(left[i] - (1.5 * inLeft[i] - 0.5 * inRight[i])));
    }
    EXPECT_GT(added, 0.1);
}

TEST(Imager, TheVelvetStereoizersSamplesAreThoseOfItsStepsOneAfterTheOther)
{
    // Mid, width, decorrelated mid and mix, each a pass of its own with the vector routines, as
    // the stereoizer was first written: its one-pass form must give these samples bit for bit.
    Fixture f;
    f.SetMode(StereoizerMode::Velvet);
    f.SetFloat("Band 1 Width Percent", 50.0f);
    f.SetFloat("Velvet Density", 2100.0f);
    f.SetFloat("Sterioze Gain", 0.25f);
    f.SetBool("Enable Stereoizer", true);
    const DSP::Imager::VelvetDecorrelator& used = f.imager->GetDecorrelator(0);
    DSPTest::TestHost host;
    // The limits of 20 ms and 4000 per second are the upper ends of the two parameters' ranges.
    // The settings are then copied from the imager's own decorrelator, and Rebuild comes last so
    // that it works from them.
    DSP::Imager::VelvetDecorrelator decorrelator(&host, kRate, 1, 20.0f, 4000.0f, f.host.GetMaxBlockSize());
    decorrelator.SetLength(used.GetLength());
    decorrelator.SetDensity(used.GetDensity());
    decorrelator.SetSegmentCount(used.GetSegmentCount());
    for (unsigned k = 0; k < DSP::Imager::VelvetDecorrelator::kMaxSegments; ++k)
        decorrelator.SetSegmentGain(k, used.GetSegmentGain(k));
    decorrelator.Rebuild();

    std::vector<float> left = DSPTest::Noise(8 * kBlock + 77, 21, 0.9f);
    std::vector<float> right = DSPTest::Noise(left.size(), 22, 0.9f);
    // 101 is odd, so the positions alternate between even and odd and plant negative zeros and
    // subnormal values in turn. These are the inputs where a different order of operations or a
    // flush to zero shows in the bits. The last position is 4141 of 4173 frames, so i + 1 stays in
    // range.
    for (size_t i = 0; i < left.size(); i += 101) {
        left[i] = i % 2 == 0 ? -0.0f : 3e-39f;
        right[i + 1] = -left[i];
    }
    std::vector<float> expectedLeft = left, expectedRight = right;
    f.Run(left, right);

    const float width = f.imager->GetWidthFactor(0);
    ASSERT_GT(width, 1.0f);
    // Width 1.5 and gain 0.25 give 0.5 * 0.5 * 0.25 = 0.0625.
    const float amount = std::max(width - 1.0f, 0.0f) * 0.5f * 0.25f;
    std::vector<float> mid(kBlock);
    for (size_t done = 0; done < expectedLeft.size(); done += kBlock) {
        const int n = static_cast<int>(std::min<size_t>(kBlock, expectedLeft.size() - done));
        float* l = expectedLeft.data() + done;
        float* r = expectedRight.data() + done;
        float* c = mid.data();
        // The mid must be taken before the loop below overwrites both channels with their widened
        // values.
        VMath::Add32f(l, r, c, n);
        for (int i = 0; i < n; ++i) {
            const float m = l[i] + r[i];
            const float s = (l[i] - r[i]) * width;
            l[i] = (m + s) * 0.5f;
            r[i] = (m - s) * 0.5f;
        }
        // Works in place on the mid and keeps its history between calls. The blocks are cut as in
        // Fixture::Run, with a last one of 77 frames.
        decorrelator.Process(static_cast<uint32_t>(n), &c, 1);
        VMath::AddProductC32fInPlace(c, amount, l, n);
        VMath::AddProductC32fInPlace(c, -amount, r, n);
    }
    for (size_t i = 0; i < left.size(); ++i) {
        // Compared as bits because floating-point equality treats 0.0 and -0.0 as the same.
        ASSERT_EQ(std::bit_cast<uint32_t>(left[i]), std::bit_cast<uint32_t>(expectedLeft[i])) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(right[i]), std::bit_cast<uint32_t>(expectedRight[i])) << i;
    }
}

TEST(Imager, BandDelaysAreImmediateFirstThenCrossfadeOver127Samples)
{
    Fixture f;
    f.SetFloat("Band 1 Band Delay", -5.0f);
    EXPECT_EQ(f.imager->GetBandLine(0, 0).GetDelay(), 240u);
    EXPECT_EQ(f.imager->GetBandLine(0, 1).GetDelay(), 0u);
    EXPECT_FALSE(f.imager->GetBandLine(0, 0).NeedsCrossfade()) << "the first delay takes effect at once";

    const std::vector<float> input = DSPTest::Noise(4 * kBlock, 5, 0.9f);
    std::vector<float> left = input, right = input;
    f.Run(left, right);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_NEAR(left[i], i >= 240 ? input[i - 240] : 0.0f, 1e-6) << i;
        ASSERT_NEAR(right[i], input[i], 1e-6) << i;
    }

    // Flipping the sign moves the delay to the other channel, so both lines change at once: the
    // left goes from 240 to 0 and the right from 0 to 240.
    f.SetFloat("Band 1 Band Delay", 5.0f);
    const std::vector<float> next = DSPTest::Noise(kBlock, 6, 0.9f);
    left = next;
    right = next;
    f.Run(left, right);
    EXPECT_EQ(f.imager->GetBandLine(0, 0).GetDelay(), 0u);
    EXPECT_EQ(f.imager->GetBandLine(0, 1).GetDelay(), 240u);
    // Old and new signals of each line, as the continuous input has them.
    std::vector<float> all = input;
    // The first 240 delayed samples of the new block come from the earlier input: k = 0 reads
    // position 2048 - 240 = 1808. Joining the two inputs lets one index cover both.
    all.insert(all.end(), next.begin(), next.end());
    const size_t start = input.size();
    for (size_t k = 0; k < next.size(); ++k) {
        // The first sample already carries 1/128 of the new signal, k = 126 carries 127/128, and
        // from k = 127 on only the new signal is left.
        const float fade = k < 127 ? static_cast<float>(k + 1) / 128.0f : 1.0f;
        const float delayed = all[start + k - 240];
        ASSERT_NEAR(left[k], fade * next[k] + (1 - fade) * delayed, 1e-6) << k;
        ASSERT_NEAR(right[k], fade * delayed + (1 - fade) * next[k], 1e-6) << k;
    }

    // After a reset the delay stays, the history is silent and the next change jumps.
    f.imager->Reset();
    EXPECT_EQ(f.imager->GetBandLine(0, 1).GetDelay(), 240u);
    f.SetFloat("Band 1 Band Delay", -1.0f);
    EXPECT_EQ(f.imager->GetBandLine(0, 0).GetDelay(), 48u);
    EXPECT_EQ(f.imager->GetBandLine(0, 1).GetDelay(), 0u);
    // This line went from 240 back to 0. Without the reset before it, that change would have
    // started a crossfade.
    EXPECT_FALSE(f.imager->GetBandLine(0, 1).NeedsCrossfade());
}

// Haas mode one sample at a time, as the imager's delay lines define it: each sample through the
// line's own Process, then the width, then the stereoizer.
struct SampleBySampleHaas {
    // The lengths equal those of the imager's own lines. The lines are members so that their
    // history carries over from one Run to the next, as it does in the imager between blocks.
    DSP::CrossfadeDelayLine<float> left{1442};
    DSP::CrossfadeDelayLine<float> right{1442};
    DSP::CrossfadeDelayLine<float> stereoizer{961};

    void Run(float width, bool stereoize, float gain, unsigned n, float* l, float* r)
    {
        for (unsigned i = 0; i < n; ++i) {
            const float dl = left.Process(l[i]);
            const float dr = right.Process(r[i]);
            const float m = dl + dr;
            const float s = (dl - dr) * width;
            l[i] = (m + s) * 0.5f;
            r[i] = (m - s) * 0.5f;
            // The stereoizer's line is fed only while it is in use. Feeding it at other times
            // would give it a different history.
            if (stereoize && width > 1.0f) {
                // Reads the widened sum before the share is added to it. The factors are
                // multiplied in a fixed order because float products can round differently when
                // regrouped, and the test compares for exact equality.
                const float c = stereoizer.Process(l[i] + r[i]) * 0.5f * (width - 1.0f) * gain;
                l[i] += c;
                r[i] -= c;
            }
        }
    }
};

// Without the antiphase limit Haas mode runs block-wise; it must give the sample loop's output
// bit for bit, and leave the lines as the loop would, so that a delay set after blocks at zero
// delay crossfades from the real history instead of jumping from silence.
TEST(Imager, HaasBlocksEqualTheSampleLoopAcrossDelayChanges)
{
    struct Step {
        float delayMs;  // the band delay before the block
        unsigned frames;
    };
    // Zero first (nothing to delay), then a delay on a running line (a crossfade), a change in
    // the middle of that crossfade, a block shorter than the fade, a switch of channel, blocks
    // longer than the lines with and without a delay, and back to zero.
    const Step steps[] = {{0, 512},    {0, 300},     {-5, 100}, {-10, 64}, {-10, 512}, {7.5f, 2000},
                          {7.5f, 512}, {7.5f, 2000}, {0, 40},   {0, 512},  {0, 1600},  {-0.5f, 512}};
    for (const bool stereoize : {false, true}) {
        SCOPED_TRACE(stereoize ? "stereoizer" : "width only");
        Fixture f;
        f.SetFloat("Band 1 Width Percent", 60.0f);
        f.SetBool("Enable Stereoizer", stereoize);
        f.SetFloat("Sterioze Gain", 1.5f);
        f.SetFloat("Stereoizer Delay", 20.0f);
        SampleBySampleHaas reference;
        // 20 ms is 960 samples, the longest delay the parameter allows and one less than the
        // line's length of 961.
        reference.stereoizer.SetDelay(960);
        // Read from the imager rather than worked out as 1.6, so that both sides use the very same
        // float.
        const float width = f.imager->GetWidthFactor(0);
        // The steps use 8664 frames and the antiphase block after them 256 more, so 16384 is
        // enough. Longer steps need longer input.
        const std::vector<float> inLeft = DSPTest::Noise(16384, 21, 0.9f);
        const std::vector<float> inRight = DSPTest::Noise(16384, 22, 0.9f);
        size_t done = 0;
        float delayMs = 0.0f;
        for (const Step& step : steps) {
            // The imager's lines hear of a delay when it changes, and only then.
            if (step.delayMs != delayMs) {
                f.SetFloat("Band 1 Band Delay", step.delayMs);
                const uint32_t delay = f.imager->GetBandDelaySamples(0);
                // The getter gives only the size, so the sign of the step picks the channel and
                // the other line gets 0. For example, -10 ms sets the left line to 480, and 7.5 ms
                // sets the right one to 360.
                reference.left.SetDelay(step.delayMs < 0 ? delay : 0);
                reference.right.SetDelay(step.delayMs < 0 ? 0 : delay);
                delayMs = step.delayMs;
            }
            std::vector<float> left(inLeft.begin() + done, inLeft.begin() + done + step.frames);
            std::vector<float> right(inRight.begin() + done, inRight.begin() + done + step.frames);
            std::vector<float> expectedLeft = left, expectedRight = right;
            reference.Run(width, stereoize, 1.5f, step.frames, expectedLeft.data(), expectedRight.data());
            float* channels[] = {left.data(), right.data()};
            f.imager->ProcessBand(0, step.frames, channels);
            for (unsigned i = 0; i < step.frames; ++i) {
                ASSERT_EQ(left[i], expectedLeft[i]) << done + i;
                ASSERT_EQ(right[i], expectedRight[i]) << done + i;
            }
            done += step.frames;
        }
        // The antiphase limit takes the sample loop; its lines go on from where the blocks left them.
        f.SetBool("Prevent Antiphase", true);
        f.SetFloat("Band 1 Band Delay", -2.0f);
        std::vector<float> left(inLeft.begin() + done, inLeft.begin() + done + 256);
        std::vector<float> right(inRight.begin() + done, inRight.begin() + done + 256);
        float* channels[] = {left.data(), right.data()};
        f.imager->ProcessBand(0, 256, channels);
        // -2 ms is 96 samples on the left. The lines held 24 and 0 from the last step, so this is
        // a crossfade that reads samples stored by the block-wise path.
        reference.left.SetDelay(96);
        reference.right.SetDelay(0);
        std::vector<float> expectedLeft(inLeft.begin() + done, inLeft.begin() + done + 256);
        std::vector<float> expectedRight(inRight.begin() + done, inRight.begin() + done + 256);
        // Width 1 and no stereoizer are enough here because only left + right is compared: the
        // side and the stereoizer's share cancel in that sum, whatever the limit does to them.
        reference.Run(1.0f, false, 1.5f, 256, expectedLeft.data(), expectedRight.data());
        EXPECT_EQ(f.imager->GetBandLine(0, 0).GetDelay(), reference.left.GetDelay());
        // Identical channels in (width 1 in the reference): the delayed left against the right
        // shows the line's history; the limit only scales the side.
        for (unsigned i = 0; i < 256; ++i)
            ASSERT_NEAR(left[i] + right[i], expectedLeft[i] + expectedRight[i], 1e-6) << i;
    }
}

TEST(Imager, AntiphaseLimitIsTheRatioOfMidToSideBetweenHalfAndTwenty)
{
    struct Case {
        const char* name;
        // Mean squares of left and right and the mean of their product. Mid power is ll + rr + 2
        // lr and side power ll + rr - 2 lr, so 4, 1, 2 gives 9 over 1 and a limit of 3. Identical
        // channels have no side and end at the upper bound, opposite ones have no mid and end at
        // the lower, and silence gives a neutral 1.
        double ll, rr, lr;
        double limit;
    };
    const Case cases[] = {
        {"identical", 0.3, 0.3, 0.3, 20.0},
        {"opposite", 0.3, 0.3, -0.3, 0.5},
        {"uncorrelated", 0.3, 0.3, 0.0, 1.0},
        {"silence", 0.0, 0.0, 0.0, 1.0},
        // Mid RMS over side RMS: L = 2, R = 1 gives 3 / 1.
        {"same sign, unequal", 4.0, 1.0, 2.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Imager::AntiphaseLimit(c.ll, c.rr, c.lr), c.limit, 1e-6);
    }
}

TEST(Imager, PreventAntiphaseHalvesTheSideOfOppositeChannelsInHaasModeOnly)
{
    struct Case {
        StereoizerMode mode;
        bool prevent;
        float gain;  // output left over input left
    };
    // Opposite channels have no mid, so the output is the input times the factor on the side. That
    // factor is 2 at 100 % width and drops to the lowest limit of 0.5 when the limiter acts.
    // Velvet mode ignores the switch.
    const Case cases[] = {
        {StereoizerMode::Haas, true, 0.5f},
        {StereoizerMode::Haas, false, 2.0f},
        {StereoizerMode::Velvet, true, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << c.prevent);
        Fixture f;
        f.SetMode(c.mode);
        f.SetBool("Prevent Antiphase", c.prevent);
        f.SetFloat("Band 1 Width Percent", 100.0f);
        const std::vector<float> input = DSPTest::Noise(2 * kBlock, 7, 0.9f);
        std::vector<float> left = input, right(input.size());
        for (size_t i = 0; i < input.size(); ++i)
            right[i] = -input[i];
        f.Run(left, right);
        // The check begins at the first frame, so the limit has to hold at once, with no lead-in
        // while the averages settle.
        for (size_t i = 0; i < input.size(); ++i) {
            ASSERT_NEAR(left[i], c.gain * input[i], 1e-5) << i;
            ASSERT_NEAR(right[i], -c.gain * input[i], 1e-5) << i;
        }
    }
}

// Pink mid and side (L = M + S, R = M - S) with a NaN at frame 1000, +inf at 2000 and -inf at
// 3000, against the same material with zeros there: the bad samples pass through, and once the
// states they reached have moved on (the averages' time, or the delays) the output is the clean
// one's. One NaN used to hold the antiphase averages for good, and the side at half.
TEST(Imager, NonFiniteSamplesPassThroughAndLeaveNoStateBehind)
{
    constexpr size_t kFrames = 3 * 48000;
    constexpr size_t kLastBad = 3000;
    constexpr size_t kStereoizerDelay = 336;  // 7 ms
    struct Case {
        const char* name;
        StereoizerMode mode;
        bool preventAntiphase;
        float bandDelayMs;
        // A band delay set 1 s after the last bad sample, which makes the lines read back into
        // their history; 0 leaves the delay alone.
        float laterBandDelayMs;
        // From here on the output equals the clean run's.
        size_t recovered;
    };
    // With the limiter on in Haas mode, one second is allowed for the averages to forget.
    // Otherwise only the delays count: 3 ms of band delay and 7 ms of stereoizer give 3000 + 144 +
    // 336 + 1 = 3481 as the first frame that must match.
    const Case cases[] = {
        {"Haas, antiphase and stereoizer", StereoizerMode::Haas, true, 0.0f, 0.0f, kLastBad + 48000},
        {"Haas, antiphase, band delays", StereoizerMode::Haas, true, -5.0f, 12.0f, kLastBad + 48000},
        {"Haas stereoizer", StereoizerMode::Haas, false, 0.0f, 0.0f, kLastBad + kStereoizerDelay + 1},
        {"Haas stereoizer, band delays", StereoizerMode::Haas, false, 3.0f, -20.0f,
         kLastBad + 144 + kStereoizerDelay + 1},
        {"Velvet stereoizer", StereoizerMode::Velvet, true, 0.0f, 0.0f, kLastBad + kStereoizerDelay + 1},
    };
    const std::vector<float> mid = DSPTest::PinkNoise(kFrames, 11, 0.2);
    const std::vector<float> side = DSPTest::PinkNoise(kFrames, 12, 0.15);
    std::vector<float> cleanLeft(kFrames), cleanRight(kFrames);
    for (size_t i = 0; i < kFrames; ++i) {
        cleanLeft[i] = mid[i] + side[i];
        cleanRight[i] = mid[i] - side[i];
    }
    cleanLeft[1000] = cleanRight[2000] = cleanLeft[kLastBad] = 0.0f;
    // Copied after the zeros are written, so the two inputs differ in exactly the three frames set
    // below.
    std::vector<float> badLeft = cleanLeft, badRight = cleanRight;
    badLeft[1000] = std::numeric_limits<float>::quiet_NaN();
    badRight[2000] = std::numeric_limits<float>::infinity();
    badLeft[kLastBad] = -std::numeric_limits<float>::infinity();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the channels by value and processes the copies, leaving the inputs intact. Both
        // runs build their own Fixture with the same settings, so a difference in output can only
        // come from the bad samples.
        auto run = [&c](std::vector<float> left, std::vector<float> right) {
            Fixture f;
            f.SetMode(c.mode);
            f.SetBool("Prevent Antiphase", c.preventAntiphase);
            f.SetBool("Enable Stereoizer", true);
            f.SetFloat("Band 1 Width Percent", 100.0f);
            f.SetFloat("Band 1 Band Delay", c.bandDelayMs);
            const size_t split = kLastBad + 48000;
            for (size_t done = 0; done < left.size(); done += kBlock) {
                // The change is made between blocks, so frame 51000 is rounded down to the block
                // start at 50688. That is over 47000 frames after the last bad sample, far more
                // than the 1442 a band line holds, so the longer delay must find only finite
                // history.
                if (done == split / kBlock * kBlock && c.laterBandDelayMs != 0.0f)
                    f.SetFloat("Band 1 Band Delay", c.laterBandDelayMs);
                const unsigned n = static_cast<unsigned>(std::min<size_t>(kBlock, left.size() - done));
                float* channels[] = {left.data() + done, right.data() + done};
                f.imager->ProcessBand(0, n, channels);
            }
            return std::make_pair(left, right);
        };
        const auto [outLeft, outRight] = run(badLeft, badRight);
        const auto [expectedLeft, expectedRight] = run(cleanLeft, cleanRight);
        // Counting the left output is enough even though one bad sample enters on the right: the
        // left is built from the sum and the difference of both channels. The delays may repeat
        // bad samples, so three is a minimum.
        const size_t passed = static_cast<size_t>(
            std::count_if(outLeft.begin(), outLeft.end(), [](float x) { return !std::isfinite(x); }));
        EXPECT_GE(passed, 3u) << "the bad samples pass through";
        double worst = 0.0;
        for (size_t i = c.recovered; i < kFrames; ++i) {
            // Needed in addition to the worst difference: std::max(worst, NaN) returns worst, so a
            // NaN in the output would otherwise go unnoticed.
            ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << i;
            worst = std::max(worst, double(std::fabs(outLeft[i] - expectedLeft[i])));
            worst = std::max(worst, double(std::fabs(outRight[i] - expectedRight[i])));
        }
        EXPECT_LE(worst, 1e-5);
    }
}

TEST(Imager, InactiveOrNotStereoLeavesTheAudioAlone)
{
    struct Case {
        const char* name;
        DSP::ChannelConfig config;
        const char* switchName;
        unsigned band;
    };
    // Band 4 is one past the last of the fixture's four bands, numbered 0 to 3.
    const Case cases[] = {
        {"bypass", kStereo, "Bypass", 0},
        {"solo mute", kStereo, "Solo Mute", 0},
        {"mono", kMono, nullptr, 0},
        {"band beyond the count", kStereo, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.config);
        if (c.switchName != nullptr)
            f.SetBool(c.switchName, true);
        // Settings that would plainly change the audio if it were processed: the side removed and
        // the left delayed by 240 samples.
        f.SetFloat("Band 1 Width Percent", -100.0f);
        f.SetFloat("Band 1 Band Delay", -5.0f);
        if (c.config == kMono) {
            EXPECT_EQ(f.imager->GetBandLine(0, 0).GetDelay(), 0u) << "band delays need two channels";
        }
        // Only the two switches make the imager inactive. With mono or a band out of range it
        // still reports active, so ProcessBand itself has to leave the buffers alone.
        EXPECT_EQ(f.imager->IsActive(0), c.switchName == nullptr);
        MeterTest::StereoBlock block(kBlock);
        f.imager->ProcessBand(c.band, kBlock, block.Pointers());
        EXPECT_TRUE(block.Unchanged());
    }
}

TEST(Imager, ProcessingAllocatesNothingWhileParametersArriveThroughTheMailbox)
{
    for (StereoizerMode mode : {StereoizerMode::Haas, StereoizerMode::Velvet}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Fixture f;
        Imager& imager = *f.imager;
        // The memory stack holds what a block borrows, so nothing falls back to the heap.
        EXPECT_GE(f.host.GetMemoryStack().GetSize(), imager.GetExtraScratchBytes());
        EXPECT_EQ(imager.GetExtraScratchBytes(), 4 * 8 * (960 + 8192) + 4 * 8192 + 4);
        f.host.busy = true;  // the UI side queues its changes for the processing thread
        const std::vector<float> input = DSPTest::Noise(8192, 8, 0.9f);
        std::vector<float> left = input, right = input;
        for (int round = 0; round < 3; ++round) {
            // Each round moves the settings, so processing has changes to take in every time. The
            // last round leaves 100 % width at amount 50, a stereoizer delay of 8 ms and segment
            // position 2, which the checks after the loop expect as 1.5, 384 samples and 4
            // segments.
            const float step = static_cast<float>(round);
            imager.SetEnumParamValue(1, f.Index("Sterioze Mode"), static_cast<unsigned>(mode));
            imager.SetBoolParamValue(1, f.Index("Enable Stereoizer"), true);
            imager.SetBoolParamValue(1, f.Index("Prevent Antiphase"), round != 1);
            imager.SetFloatParamValue(1, f.Index("Band 1 Width Percent"), 40.0f + 30.0f * step);
            imager.SetFloatParamValue(1, f.Index("Band 1 Band Delay"), -20.0f + 15.0f * step);
            imager.SetFloatParamValue(1, f.Index("Stereoizer Delay"), 20.0f - 6.0f * step);
            imager.SetFloatParamValue(1, f.Index("Velvet Density"), 4000.0f - 1500.0f * step);
            imager.SetEnumParamValue(1, f.Index("Velvet Segment Count"), 4 - static_cast<unsigned>(round));
            imager.SetFloatParamValue(1, f.Index("s3"), 0.9f - 0.2f * step);
            imager.SetFloatParamValue(1, f.Index("Module Amount"), 150.0f - 50.0f * step);
            float* channels[] = {left.data(), right.data()};
            // Created after the parameters are queued, so it counts only what happens while the
            // two blocks are processed.
            TestSupport::AllocationCounter counter;
            imager.ProcessBand(0, 8192, channels);
            imager.ProcessBand(0, 100, channels);
            EXPECT_EQ(counter.Count(), 0u);
            // What a block borrows from the memory stack has to be given back by the time
            // ProcessBand returns, or usage would grow from block to block.
            EXPECT_EQ(f.host.GetUsedProcessingMemory(), 0u);
        }
        EXPECT_EQ(imager.GetWidthFactor(0), 1.5f) << "the changes reached processing";  // 100 % at amount 50
        EXPECT_EQ(imager.GetDecorrelator(0).GetSegmentCount(), 4u);
        EXPECT_EQ(imager.GetStereoizerLine(0).GetDelay(), 384u);
    }
}

}  // namespace
