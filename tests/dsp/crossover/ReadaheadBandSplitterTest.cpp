/*
 * Feeds Crossover seeded noise and tones and checks the sum of its bands, its magnitudes, its
 * behaviour across blocks and its allocations. Several tests call Design and then SplitAll, which
 * sends the signal through Process block by block and joins the bands up again over the whole
 * length. A splitter carries history from one call to the next, so runs that are compared start
 * from splitters of their own or from Reset. The first and last tests look at the undivided state,
 * one band without latency.
 */
#include "dsp/crossover/ReadaheadBandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/AllocationCounter.h"

namespace {

constexpr int kChannels = 2;
constexpr double kRate = 48000.0;

std::vector<std::vector<float>> Noise(int length, unsigned seed)
{
    // One generator fills the channels in turn, so they carry different samples, and the same seed
    // and length give the same signal again.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<std::vector<float>> signal(kChannels, std::vector<float>(static_cast<size_t>(length)));
    for (auto& channel : signal)
        for (float& sample : channel)
            sample = value(generator);
    return signal;
}

// The renderer's kind of design: rectangular responses, beta 15.
void Design(Crossover& splitter, int block)
{
    splitter.Setup(kChannels, static_cast<int>(kRate), block);
    // With the length of 1024, the tests expect a latency of 1024 / 2 - 1 = 511 samples and 1024 /
    // 2 + 1 = 513 magnitudes per band.
    splitter.DesignBands(1024, 200.0, 2000.0, kRate, 1.0, 15.0);
}

// Runs the signal through in blocks; answers [band][channel] of the whole signal.
std::vector<std::vector<std::vector<float>>> SplitAll(Crossover& splitter, const std::vector<std::vector<float>>& input,
                                                      int block, bool inPlace)
{
    const int length = static_cast<int>(input[0].size());
    // The band count is fixed at three here, so the splitter must have been designed before it is
    // passed in.
    std::vector<std::vector<std::vector<float>>> bands(
        3, std::vector<std::vector<float>>(kChannels, std::vector<float>(static_cast<size_t>(length))));
    // Each buffer has room for three bands of a full block, the input too, because in place the
    // bands are written over it.
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(static_cast<size_t>(3 * block)));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(static_cast<size_t>(3 * block)));
    for (int at = 0; at < length; at += block) {
        const int n = std::min(block, length - at);
        float* inputs[kChannels];
        float* outputs[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            // The block is copied out first, so an in-place run overwrites the copy and the
            // caller's input can be used for another run.
            std::copy_n(input[c].begin() + at, n, in[c].begin());
            inputs[c] = in[c].data();
            outputs[c] = inPlace ? in[c].data() : out[c].data();
        }
        splitter.Process(inputs, n, outputs);
        // The bands lie n frames apart, not block frames. For 3000 samples in blocks of 256 the
        // last block has 184, so its bands start at 0, 184 and 368.
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < kChannels; ++c)
                std::copy_n(outputs[c] + b * n, n, bands[b][c].begin() + at);
    }
    return bands;
}

TEST(ReadaheadBandSplitter, OneBandPassesTheInputThroughWithoutLatency)
{
    Crossover splitter;
    splitter.Setup(kChannels, static_cast<int>(kRate), 64);
    EXPECT_EQ(splitter.GetBandCount(), 1);
    EXPECT_EQ(splitter.GetLatency(), 0);
    const auto input = Noise(64, 1);
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(64));
    const float* inputs[] = {input[0].data(), input[1].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    splitter.Process(inputs, 64, outputs);
    // Exact equality is asked for: with one band the samples must come out as they went in.
    EXPECT_EQ(out, input);
}

TEST(ReadaheadBandSplitter, BandsSumToTheInputDelayedByTheKernelCentre)
{
    Crossover splitter;
    Design(splitter, 256);
    ASSERT_EQ(splitter.GetBandCount(), 3);
    ASSERT_EQ(splitter.GetLatency(), 511);
    const auto input = Noise(4096, 2);
    const auto bands = SplitAll(splitter, input, 256, false);
    for (int c = 0; c < kChannels; ++c)
        for (size_t t = 0; t < input[0].size(); ++t) {
            // The first 511 outputs have no input behind them yet and must be silent; output 511
            // is input 0.
            const float delayed = t >= 511 ? input[c][t - 511] : 0.0f;
            ASSERT_NEAR(bands[0][c][t] + bands[1][c][t] + bands[2][c][t], delayed, 1e-5) << c << " " << t;
        }
}

TEST(ReadaheadBandSplitter, ANewChannelCountKeepsTheDesign)
{
    // Designed before its channels are known, then set up for fewer and more of them.
    for (int channels : {kChannels, 1}) {
        SCOPED_TRACE(channels);
        Crossover splitter;
        // Called ahead of any Setup, so the design has to outlast both set-ups that follow.
        splitter.DesignBands(1024, 200.0, 2000.0, kRate, 1.0, 15.0);
        splitter.Setup(3, static_cast<int>(kRate), 256);
        splitter.Setup(channels, static_cast<int>(kRate), 256);
        ASSERT_EQ(splitter.GetLatency(), 511);
        const auto input = Noise(1024, 8);
        std::vector<std::vector<float>> out(kChannels, std::vector<float>(3 * 256));
        float* outputs[] = {out[0].data(), out[1].data()};
        for (int at = 0; at < 1024; at += 256) {
            // Both pointers are passed even in the one-channel round, where the checks look at
            // channel 0 alone.
            const float* inputs[] = {input[0].data() + at, input[1].data() + at};
            splitter.Process(inputs, 256, outputs);
            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < 256; ++j) {
                    const int t = at + j;
                    const float delayed = t >= 511 ? input[c][t - 511] : 0.0f;
                    // Full blocks of 256 put the three bands at 0, 256 and 512 of each output
                    // channel.
                    ASSERT_NEAR(out[c][j] + out[c][256 + j] + out[c][512 + j], delayed, 1e-5) << t;
                }
        }
    }
}

TEST(ReadaheadBandSplitter, RectangularDesignIsZeroOrOneAtTheCutoffs)
{
    Crossover splitter;
    Design(splitter, 256);
    const auto& low = splitter.GetBandMagnitudes(0);
    const auto& middle = splitter.GetBandMagnitudes(1);
    ASSERT_EQ(low.size(), 513u);
    for (size_t k = 0; k < low.size(); ++k) {
        // Bins are 46.875 Hz apart, so none falls on a cutoff: bin 4 (187.5 Hz) is low and bin 5
        // (234.375 Hz) middle, bin 42 (1968.75 Hz) is still middle and bin 43 (2015.625 Hz) is
        // not.
        const double hz = k * kRate / 1024.0;
        SCOPED_TRACE(hz);
        EXPECT_EQ(low[k], hz <= 200.0 ? 1.0f : 0.0f);
        EXPECT_EQ(middle[k], hz >= 200.0 && hz <= 2000.0 ? 1.0f : 0.0f);
    }
}

TEST(ReadaheadBandSplitter, BandsSeparateTones)
{
    Crossover splitter;
    Design(splitter, 512);
    std::vector<std::vector<float>> input(kChannels, std::vector<float>(8192));
    for (size_t t = 0; t < 8192; ++t) {
        // Each channel carries one tone, 60 Hz below the lower cutoff and 8 kHz above the upper
        // one, so a tone in a wrong band shows up by channel.
        input[0][t] = static_cast<float>(std::sin(2.0 * M_PI * 60.0 * t / kRate));
        input[1][t] = static_cast<float>(std::sin(2.0 * M_PI * 8000.0 * t / kRate));
    }
    const auto bands = SplitAll(splitter, input, 512, false);
    // Measures from sample 4096 on, well past the latency of 511 and the onset of the tones. A
    // sine of amplitude 1 has an RMS of about 0.707, hence the floor of 0.6 for the band that
    // should hold it.
    auto rms = [](const std::vector<float>& x) {
        double sum = 0.0;
        for (size_t t = 4096; t < x.size(); ++t)
            sum += static_cast<double>(x[t]) * x[t];
        return std::sqrt(sum / static_cast<double>(x.size() - 4096));
    };
    EXPECT_GT(rms(bands[0][0]), 0.6);
    EXPECT_LT(rms(bands[1][0]) + rms(bands[2][0]), 0.05);
    EXPECT_GT(rms(bands[2][1]), 0.6);
    EXPECT_LT(rms(bands[0][1]) + rms(bands[1][1]), 0.05);
}

TEST(ReadaheadBandSplitter, InPlaceEqualsSeparateBuffers)
{
    const auto input = Noise(3000, 3);
    Crossover separate;
    Design(separate, 256);
    Crossover inPlace;
    Design(inPlace, 256);
    // A length of 3000 is no multiple of 256, so the comparison includes a short last block.
    EXPECT_EQ(SplitAll(separate, input, 256, false), SplitAll(inPlace, input, 256, true));
}

TEST(ReadaheadBandSplitter, LargerBlockGrowsTheBuffersFirst)
{
    const auto input = Noise(4096, 4);
    Crossover small;
    Design(small, 128);
    Crossover fitting;
    Design(fitting, 1024);
    // The splitter set up for 128 frames gets 1024 in its very first call, and must still match
    // the one set up for 1024 from the start.
    const auto grown = SplitAll(small, input, 1024, false);
    EXPECT_EQ(small.GetMaxBlockSize(), 1024);
    const auto reference = SplitAll(fitting, input, 1024, false);
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < kChannels; ++c)
            for (size_t t = 0; t < input[0].size(); ++t)
                ASSERT_NEAR(grown[b][c][t], reference[b][c][t], 1e-5);
}

TEST(ReadaheadBandSplitter, ProcessIntoMatchesProcessAndResetRestarts)
{
    const auto input = Noise(2048, 5);
    Crossover reference;
    Design(reference, 512);
    const auto expected = SplitAll(reference, input, 512, false);

    Crossover splitter;
    Design(splitter, 512);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Fresh tails in each pass keep the second pass from finding the samples of the first.
        DSP::DataTail bands[3];
        for (auto& band : bands)
            band.Configure(kChannels, 2048, 0);
        DSP::DataTail* table[] = {&bands[0], &bands[1], &bands[2]};
        for (int at = 0; at < 2048; at += 512) {
            const float* inputs[] = {input[0].data() + at, input[1].data() + at};
            splitter.ProcessInto(inputs, 512, table, at);
        }
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < kChannels; ++c)
                for (size_t t = 0; t < 2048; ++t)
                    ASSERT_EQ(bands[b].Channel(c)[t], expected[b][c][t]);
        // Without this the second pass would start with the end of the noise still in the history,
        // and its first samples would not match the reference.
        splitter.Reset();
    }
}

TEST(ReadaheadBandSplitter, SplittingBlocksWithinTheSetUpSizeAllocatesNothing)
{
    Crossover splitter;
    Design(splitter, 256);
    const auto input = Noise(256, 6);
    std::vector<std::vector<float>> buffers(kChannels, std::vector<float>(3 * 256));
    float* channels[] = {buffers[0].data(), buffers[1].data()};
    // Counting starts once the splitter and the buffers exist, so what is left to count is the
    // copying into existing storage and the calls to Process.
    TestSupport::AllocationCounter counter;
    for (int b = 0; b < 8; ++b) {
        // Each round writes the input afresh, as the previous call left its bands in the same
        // buffers.
        for (int c = 0; c < kChannels; ++c)
            std::copy(input[c].begin(), input[c].end(), buffers[c].begin());
        splitter.Process(channels, 256, channels);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

TEST(ReadaheadBandSplitter, OversizedTransformLeavesTheSplitterUnchanged)
{
    Crossover splitter;
    splitter.Setup(kChannels, static_cast<int>(kRate), 64);
    // A length of 1,048,576 must be turned down as a whole: neither the band count nor the latency
    // may move.
    splitter.DesignBands(1u << 20, 200.0, 2000.0, kRate, 1.0, 15.0);
    EXPECT_EQ(splitter.GetBandCount(), 1);
    EXPECT_EQ(splitter.GetLatency(), 0);
}

}  // namespace
