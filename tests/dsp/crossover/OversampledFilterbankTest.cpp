#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/crossover/OversampledFilterbank.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace {

using DSPTest::Noise;

using DSP::OversampledFilterbank;

double ProductSum(const OversampledFilterbank& bank)
{
    double sum = 0.0;
    for (size_t i = 0; i < bank.GetFrameSize(); ++i)
        sum += static_cast<double>(bank.GetAnalysisWindow()[i]) * bank.GetSynthesisWindow()[i];
    return sum;
}

// A stereo bank of the given frame, with frame storage for blocks of up to `maxBlock` samples.
struct Bank {
    OversampledFilterbank bank;
    std::vector<float> frames[2];
    float* framePointers[2];

    Bank(uint32_t n, uint32_t hop, int kind, uint32_t maxBlock)
    {
        bank.SetChannelCount(2);
        bank.SetSampleRate(48000);
        EXPECT_TRUE(bank.SetFrame(n, hop, kind));
        for (int c = 0; c < 2; ++c) {
            frames[c].assign(static_cast<size_t>(maxBlock / hop) * bank.FrameStride(), 0.0f);
            framePointers[c] = frames[c].data();
        }
    }
};

TEST(OversampledFilterbankTest, TheWindowsProductSumsToTheHop)
{
    struct Case {
        uint32_t n, hop;
        int kind;
    };
    const Case cases[] = {{1024, 512, -1}, {1024, 256, -1}, {1024, 128, -2}, {4096, 512, -2}, {8, 8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.hop << " " << c.kind);
        OversampledFilterbank bank;
        ASSERT_TRUE(bank.SetFrame(c.n, c.hop, c.kind));
        EXPECT_NEAR(ProductSum(bank), c.hop, 1e-5 * c.hop);
        EXPECT_EQ(bank.GetOverlap(), c.n - c.hop);
    }

    // At half overlap the Hann synthesis window is the Hann window itself.
    OversampledFilterbank bank;
    ASSERT_TRUE(bank.SetFrame(1024, 512, OversampledFilterbank::kHann));
    for (int i = 0; i < 1024; ++i) {
        const float hann = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / 1024));
        ASSERT_EQ(bank.GetSynthesisWindow()[i], hann) << i;
    }
}

TEST(OversampledFilterbankTest, AnalysisThenSynthesisGivesTheInputDelayedByTheOverlap)
{
    // Hop 256 of 1024: the overlap-added Hann^2 is flat at 75 % overlap (at 50 % it only has
    // mean 1). Blocks shorter than the overlap and longer than the frame both run.
    for (uint32_t block : {256u, 512u, 2048u}) {
        SCOPED_TRACE(block);
        Bank b(1024, 256, OversampledFilterbank::kHann, block);
        EXPECT_EQ(b.bank.GetLatency(), 768u);
        const std::vector<float> input[2] = {Noise(8192, 1), Noise(8192, 2)};
        std::vector<float> output[2] = {std::vector<float>(8192), std::vector<float>(8192)};
        for (uint32_t done = 0; done < 8192; done += block) {
            const float* in[] = {input[0].data() + done, input[1].data() + done};
            float* out[] = {output[0].data() + done, output[1].data() + done};
            b.bank.Analyze(in, block, b.framePointers);
            b.bank.Synthesize(b.framePointers, block, out);
        }
        for (int c = 0; c < 2; ++c) {
            // From the first sample on: the frames that were never made cover only the silence
            // before the input.
            for (size_t k = 0; k < 8192; ++k) {
                const float expected = k >= 768 ? input[c][k - 768] : 0.0f;
                ASSERT_NEAR(output[c][k], expected, 1e-5f) << c << " " << k;
            }
        }
    }
}

TEST(OversampledFilterbankTest, AFrameOfOnesHasTheWindowSumAsItsFirstBinAndSilenceGivesZeros)
{
    Bank b(1024, 512, OversampledFilterbank::kHann, 1024);
    std::vector<float> ones(1024, 1.0f);
    const float* in[] = {ones.data(), ones.data()};
    b.bank.Analyze(in, 1024, b.framePointers);
    double windowSum = 0.0;
    for (float w : b.bank.GetAnalysisWindow())
        windowSum += w;
    // Frame 1 covers the block exactly; frame 0 half reaches into the silent history.
    const float* frame = b.frames[0].data() + b.bank.FrameStride();
    EXPECT_NEAR(frame[0], windowSum, 1e-4 * windowSum);
    EXPECT_EQ(frame[1], 0.0f);

    b.bank.Reset();
    std::vector<float> silence(1024, 0.0f);
    const float* quiet[] = {silence.data(), silence.data()};
    b.bank.Analyze(quiet, 1024, b.framePointers);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(b.frames[c], std::vector<float>(b.frames[c].size(), 0.0f));
}

TEST(OversampledFilterbankTest, BinEdgesSpanHalfABinEitherSideUpToHalfTheRate)
{
    OversampledFilterbank bank;
    bank.SetChannelCount(1);
    bank.SetSampleRate(48000);
    ASSERT_TRUE(bank.SetFrame(8, 4, OversampledFilterbank::kHann));
    EXPECT_EQ(bank.GetBinLowerEdges(), (std::vector<float>{0, 3000, 9000, 15000, 21000}));
    EXPECT_EQ(bank.GetBinUpperEdges(), (std::vector<float>{3000, 9000, 15000, 21000, 24000}));
    EXPECT_EQ(bank.GetLatency(), 4u);
}

TEST(OversampledFilterbankTest, AFrameItCannotMakeIsRefusedAndTheOldOneKept)
{
    OversampledFilterbank bank;
    ASSERT_TRUE(bank.SetFrame(64, 16, OversampledFilterbank::kHann));
    struct Case {
        uint32_t n, hop;
        int kind;
    };
    const Case cases[] = {{100, 10, -1}, {0, 0, -1}, {1, 1, -1}, {64, 0, -1}, {64, 65, -1}, {64, 16, 0}, {64, 16, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.hop << " " << c.kind);
        EXPECT_FALSE(bank.SetFrame(c.n, c.hop, c.kind));
        EXPECT_EQ(bank.GetFrameSize(), 64u);
        EXPECT_EQ(bank.GetHop(), 16u);
    }
}

TEST(OversampledFilterbankTest, AnalysisAndSynthesisAllocateNothing)
{
    Bank b(512, 128, OversampledFilterbank::kSincHannKaiser, 512);
    std::vector<float> left = Noise(512, 3), right = Noise(512, 4);
    const float* in[] = {left.data(), right.data()};
    float* out[] = {left.data(), right.data()};
    TestSupport::AllocationCounter counter;
    b.bank.Analyze(in, 512, b.framePointers);
    b.bank.Synthesize(b.framePointers, 512, out);
    b.bank.Analyze(in, 100, b.framePointers);  // no whole hop: history only
    b.bank.Reset();
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
