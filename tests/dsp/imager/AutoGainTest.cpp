#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "dsp/imager/AutoGain.h"

namespace {

using DSP::AutoGain;

// Feeds both followers constant absolute levels on every channel until they have settled.
void Settle(AutoGain& gain, float input, float output)
{
    constexpr unsigned kFrames = 1000;
    std::vector<float> in(kFrames, input), out(kFrames, -output);
    const std::vector<const float*> inChannels(gain.GetChannelCount(), in.data());
    const std::vector<const float*> outChannels(gain.GetChannelCount(), out.data());
    // Twenty time constants at the 1 kHz rate of these tests.
    for (int block = 0; block < 20; ++block) {
        gain.FollowInput(kFrames, inChannels.data());
        gain.FollowOutput(kFrames, outChannels.data());
    }
}

TEST(AutoGain, TheCoefficientFollowsTheRateWithAOneSecondTimeConstant)
{
    const AutoGain gain(2, 48000.0f);
    EXPECT_FLOAT_EQ(gain.GetCoefficient(), static_cast<float>(1.0 - std::exp(-1.0 / 48000.0)));
    EXPECT_EQ(AutoGain::Coefficient(48000.0f, 0.0f), 1.0f);
    EXPECT_EQ(AutoGain::Coefficient(48000.0f, -1.0f), 1.0f);
    // Longer times are held at four seconds.
    EXPECT_FLOAT_EQ(AutoGain::Coefficient(1000.0f, 10.0f), static_cast<float>(1.0 - std::exp(-1.0 / 4000.0)));
    EXPECT_EQ(gain.GetInputLevel(), 0.0f);
    EXPECT_EQ(gain.GetOutputLevel(), 0.0f);
}

TEST(AutoGain, TheRatioBringsTheOutputLevelToTheInputLevelWithinItsLimits)
{
    struct Case {
        const char* name;
        float input;
        float output;
        float ratio;
    };
    const Case cases[] = {
        {"before any audio", 0.0f, 0.0f, 1.0f},
        {"silent output", 0.5f, 0.0f, 1.0f},
        {"silent input", 0.0f, 0.5f, 1.0f},
        {"output at half the input", 0.5f, 0.25f, 2.0f},
        {"output at a hundredth", 1.0f, 0.01f, 10.0f},
        {"input at a hundredth", 0.01f, 1.0f, 0.03f},
        {"equal", 0.3f, 0.3f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoGain gain(1, 1000.0f);
        Settle(gain, c.input, c.output);
        EXPECT_NEAR(gain.GetRatio(), c.ratio, c.ratio * 1e-4);
    }
}

TEST(AutoGain, ALevelIsTheSumOfTheChannelsAbsoluteValues)
{
    struct Case {
        unsigned channels;
        float expected;
    };
    // 0.5 - 0.25 + 0.125 - 1 in absolute values, channel by channel.
    const Case cases[] = {{1, 0.5f}, {2, 0.75f}, {3, 0.875f}, {4, 1.875f}};
    const float values[] = {0.5f, -0.25f, 0.125f, -1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        std::vector<std::vector<float>> blocks;
        std::vector<const float*> pointers;
        blocks.reserve(c.channels);
        for (unsigned ch = 0; ch < c.channels; ++ch) {
            blocks.emplace_back(3, values[ch]);
            pointers.push_back(blocks.back().data());
        }
        // With a coefficient of 1 the level is the last frame's sum.
        float level = 0.0f;
        AutoGain::Follow(3, c.channels, pointers.data(), 1.0f, level);
        EXPECT_FLOAT_EQ(level, c.expected);
        // One step of a smaller coefficient moves a part of the way.
        level = 0.0f;
        AutoGain::Follow(1, c.channels, pointers.data(), 0.25f, level);
        EXPECT_FLOAT_EQ(level, 0.25f * c.expected);
    }
}

TEST(AutoGain, ASilentFollowerDecaysAndSnapsToZero)
{
    AutoGain gain(2, 1000.0f);
    Settle(gain, 1e-6f, 1e-6f);
    ASSERT_GT(gain.GetInputLevel(), 0.0f);
    std::vector<float> silence(1000, 0.0f);
    const float* channels[] = {silence.data(), silence.data()};
    float previous = gain.GetInputLevel();
    bool snapped = false;
    for (int block = 0; block < 30 && !snapped; ++block) {
        gain.FollowInput(1000, channels);
        const float level = gain.GetInputLevel();
        // Never in the range between 0 and the floor.
        EXPECT_TRUE(level == 0.0f || level >= AutoGain::kLevelFloor) << level;
        EXPECT_LE(level, previous);
        previous = level;
        snapped = level == 0.0f;
    }
    EXPECT_TRUE(snapped);
    EXPECT_EQ(gain.GetRatio(), 1.0f);

    gain.Reset();
    EXPECT_EQ(gain.GetOutputLevel(), 0.0f);
}

// One NaN or inf used to hold a follower, and the ratio at 1, for good; the follower now starts
// again from silence after the block that brought it and meets the clean one's level again.
TEST(AutoGain, ANonFiniteSampleRestartsTheFollowerFromSilence)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        SCOPED_TRACE(value);
        AutoGain gain(2, 1000.0f), clean(2, 1000.0f);
        Settle(gain, 0.5f, 0.25f);
        Settle(clean, 0.5f, 0.25f);
        std::vector<float> in(1000, 0.5f), out(1000, 0.25f);
        in[300] = value;
        const float* inChannels[] = {in.data(), in.data()};
        const float* outChannels[] = {out.data(), out.data()};
        gain.FollowInput(1000, inChannels);
        gain.FollowOutput(1000, outChannels);
        EXPECT_EQ(gain.GetInputLevel(), 0.0f);
        EXPECT_NEAR(gain.GetOutputLevel(), 0.5f, 1e-5f) << "the other follower heard no bad sample";
        Settle(gain, 0.5f, 0.25f);
        Settle(clean, 0.5f, 0.25f);
        EXPECT_NEAR(gain.GetInputLevel(), clean.GetInputLevel(), 1e-5f);
        EXPECT_NEAR(gain.GetRatio(), 2.0f, 1e-4f);
    }
}

// The follower as the frame-by-frame recursion states it: L += (s - L) c, then 0 below the floor.
float FollowFrameByFrame(const std::vector<float>& left, const std::vector<float>& right, size_t from, size_t n,
                         float c, float level)
{
    for (size_t i = from; i < from + n; ++i) {
        level += (std::fabs(left[i]) + std::fabs(right[i]) - level) * c;
        if (level < AutoGain::kLevelFloor)
            level = 0.0f;
    }
    return level;
}

TEST(AutoGain, FollowsAsTheFrameByFrameRecursionDoesAcrossBlocksAndIntoSilence)
{
    // A slow rate, so that the silence at the end decays below the floor within the run.
    constexpr float kRate = 100.0f;
    constexpr size_t kSound = 3000, kSilence = 4000;
    std::vector<float> left(kSound + kSilence, 0.0f), right(kSound + kSilence, 0.0f);
    for (size_t i = 0; i < kSound; ++i) {
        left[i] = 0.8f * std::sin(0.37f * static_cast<float>(i)) * (i % 500 < 250 ? 1.0f : 0.05f);
        right[i] = 0.3f * std::cos(1.3f * static_cast<float>(i));
    }
    AutoGain gain(2, kRate);
    float reference = 0.0f;
    size_t done = 0;
    bool referenceSnapped = false;
    // Blocks of every length from 1 to 40 frames, so that groups start anywhere in a block.
    for (unsigned length = 1; done < left.size(); length = length % 40 + 1) {
        const size_t n = std::min<size_t>(length, left.size() - done);
        const float* channels[] = {left.data() + done, right.data() + done};
        gain.FollowInput(static_cast<unsigned>(n), channels);
        reference = FollowFrameByFrame(left, right, done, n, gain.GetCoefficient(), reference);
        done += n;
        SCOPED_TRACE(done);
        const float level = gain.GetInputLevel();
        if (reference == 0.0f && level == 0.0f)
            referenceSnapped = true;
        EXPECT_NEAR(level, reference, reference * 1e-4 + 1e-9);
        EXPECT_TRUE(level == 0.0f || level >= AutoGain::kLevelFloor) << level;
    }
    EXPECT_TRUE(referenceSnapped);
    EXPECT_EQ(gain.GetInputLevel(), 0.0f);
}

// The blocked form as first written, a frame's sum and a group's tree one float at a time; the
// follower's vector lanes must give its levels bit for bit.
float FollowGroupByGroup(const std::vector<std::vector<float>>& channels, size_t begin, size_t n, float c, float level)
{
    const auto sum = [&](size_t i) {
        if (channels.size() == 1)
            return std::fabs(channels[0][i]);
        if (channels.size() == 2)
            return std::fabs(channels[0][i]) + std::fabs(channels[1][i]);
        float s = 0.0f;
        for (const auto& channel : channels)
            s += std::fabs(channel[i]);
        return s;
    };
    const AutoGain::GroupWeights group(c);
    size_t i = begin;
    const size_t end = begin + n;
    if (n >= AutoGain::kGroup && c < 1.0f) {
        while (i + AutoGain::kGroup <= end) {
            if (!(level >= group.guard)) {
                level += (sum(i) - level) * c;
                if (level < AutoGain::kLevelFloor)
                    level = 0.0f;
                ++i;
                continue;
            }
            float t[AutoGain::kGroup];
            for (size_t k = 0; k < AutoGain::kGroup; ++k)
                t[k] = sum(i + k) * group.weights[k];
            level = group.decay * level + (((t[0] + t[1]) + (t[2] + t[3])) + ((t[4] + t[5]) + (t[6] + t[7])));
            i += AutoGain::kGroup;
        }
    }
    for (; i < end; ++i) {
        level += (sum(i) - level) * c;
        if (level < AutoGain::kLevelFloor)
            level = 0.0f;
    }
    return std::isfinite(level) ? level : 0.0f;
}

TEST(AutoGain, OneFollowerOrAPairGiveTheLevelsOfTheGroupByGroupForm)
{
    // Loud, quiet enough to fall under the guard and snap to 0, denormal, and now and then not finite.
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    const auto signal = [&](size_t n) {
        std::vector<float> x(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t part = (i / 700) % 4;
            const float scale = part == 0 ? 1.0f : (part == 1 ? 1e-7f : (part == 2 ? 0.0f : 1e-3f));
            x[i] = uniform(generator) * scale;
        }
        for (size_t i = 0; i < n; i += 331)
            x[i] = i % 3 == 0 ? -0.0f : 2e-39f;
        x[n / 2] = std::numeric_limits<float>::quiet_NaN();
        x[n / 3] = -std::numeric_limits<float>::infinity();
        return x;
    };
    for (const uint32_t channelCount : {1u, 2u, 3u}) {
        for (const float rate : {48000.0f, 100.0f}) {
            SCOPED_TRACE(testing::Message() << channelCount << " channels at " << rate << " Hz");
            std::vector<std::vector<float>> channels, others;
            for (uint32_t ch = 0; ch < channelCount; ++ch)
                channels.push_back(signal(9000));
            // The other follower's signal goes quiet where the first is loud: one of a pair steps
            // frame by frame while the other takes groups.
            for (uint32_t ch = 0; ch < channelCount; ++ch) {
                others.push_back(signal(9000));
                std::rotate(others.back().begin(), others.back().begin() + 1400, others.back().end());
            }
            AutoGain gain(channelCount, rate);
            AutoGain pair(channelCount, rate);
            float reference = 0.0f;
            float otherReference = 0.0f;
            size_t done = 0;
            for (unsigned b = 0; done < channels[0].size(); ++b) {
                const unsigned lengths[] = {512, 7, 8, 9, 63, 1024, 1};
                const size_t n = std::min<size_t>(lengths[b % std::size(lengths)], channels[0].size() - done);
                std::vector<const float*> pointers, otherPointers;
                for (uint32_t ch = 0; ch < channelCount; ++ch) {
                    pointers.push_back(channels[ch].data() + done);
                    otherPointers.push_back(others[ch].data() + done);
                }
                gain.FollowInput(static_cast<unsigned>(n), pointers.data());
                pair.FollowBoth(static_cast<unsigned>(n), pointers.data(), otherPointers.data());
                reference = FollowGroupByGroup(channels, done, n, gain.GetCoefficient(), reference);
                otherReference = FollowGroupByGroup(others, done, n, gain.GetCoefficient(), otherReference);
                done += n;
                ASSERT_EQ(std::bit_cast<uint32_t>(gain.GetInputLevel()), std::bit_cast<uint32_t>(reference))
                    << done << ": " << gain.GetInputLevel() << " against " << reference;
                ASSERT_EQ(std::bit_cast<uint32_t>(pair.GetInputLevel()), std::bit_cast<uint32_t>(reference)) << done;
                ASSERT_EQ(std::bit_cast<uint32_t>(pair.GetOutputLevel()), std::bit_cast<uint32_t>(otherReference))
                    << done << ": " << pair.GetOutputLevel() << " against " << otherReference;
            }
        }
    }
}

}  // namespace
