#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RunHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSignals.h"
#include "tests/tools/host/WaveFile.h"

// What the product does to sound, end to end: files through `pellux-host process` with host
// parameters set by name, the library doing what a host makes it do.
namespace {

using HostTest::Outcome;
using HostTest::RunHost;
using TestSupport::ScratchFolder;
using namespace HostTest::WaveFile;

constexpr uint32_t kRate = 48000;

struct Stereo {
    std::vector<float> left, right;
};

Wave FloatWave(const Stereo& sound)
{
    Wave wave{kFloat, 2, kRate, 32, {}};
    for (size_t i = 0; i < sound.left.size(); ++i) {
        for (float value : {sound.left[i], sound.right[i]}) {
            uint32_t raw;
            std::memcpy(&raw, &value, sizeof raw);
            PutLE(wave.data, raw, 4);
        }
    }
    return wave;
}

std::optional<Stereo> FloatSound(const std::filesystem::path& path)
{
    const std::optional<Wave> wave = Read(path);
    if (!wave || wave->tag != kFloat || wave->bits != 32 || wave->channels != 2)
        return std::nullopt;
    Stereo sound;
    for (size_t at = 0; at + 8 <= wave->data.size(); at += 8) {
        for (int c = 0; c < 2; ++c) {
            const uint32_t raw = GetLE(wave->data, at + 4 * static_cast<size_t>(c), 4);
            float value;
            std::memcpy(&value, &raw, sizeof value);
            (c == 0 ? sound.left : sound.right).push_back(value);
        }
    }
    return sound;
}

// Mid 0.3 at 440 Hz, side 0.1 at 1250 Hz: L = M + S, R = M - S.
Stereo MidAndSide(size_t frames)
{
    Stereo sound;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double mid = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * t);
        const double side = 0.1 * std::sin(2.0 * std::numbers::pi * 1250.0 * t);
        sound.left.push_back(static_cast<float>(mid + side));
        sound.right.push_back(static_cast<float>(mid - side));
    }
    return sound;
}

Stereo MonoNoise(size_t frames)
{
    std::mt19937 random(7);
    std::normal_distribution<float> gauss(0.0f, 0.1f);
    Stereo sound;
    for (size_t i = 0; i < frames; ++i) {
        const float value = gauss(random);
        sound.left.push_back(value);
        sound.right.push_back(value);
    }
    return sound;
}

// RMS in dB of (L + s R) / 2 from frame `from` on: s = 1 the mid, s = -1 the side.
double LevelDb(const Stereo& sound, double s, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < sound.left.size(); ++i) {
        const double x = 0.5 * (sound.left[i] + s * sound.right[i]);
        sum += x * x;
    }
    return 10.0 * std::log10(sum / static_cast<double>(sound.left.size() - from) + 1e-30);
}

double Correlation(const Stereo& sound, size_t from)
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = from; i < sound.left.size(); ++i) {
        lr += double(sound.left[i]) * sound.right[i];
        ll += double(sound.left[i]) * sound.left[i];
        rr += double(sound.right[i]) * sound.right[i];
    }
    return lr / std::sqrt(ll * rr);
}

class ImagingTest : public ::testing::Test {
protected:
    // The input through the host with the settings; the output as read back.
    Stereo Process(const Stereo& input, const std::vector<std::string>& settings, uint32_t block = 512,
                   const std::vector<std::string>& more = {})
    {
        Write(folder_.File("in.wav"), FloatWave(input));
        std::vector<std::string> arguments = {"process", folder_.File("in.wav").string(),
                                              folder_.File("out.wav").string(), "--block", std::to_string(block)};
        for (const std::string& setting : settings) {
            arguments.push_back("--set");
            arguments.push_back(setting);
        }
        arguments.insert(arguments.end(), more.begin(), more.end());
        const Outcome outcome = RunHost(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        last_ = outcome;
        std::optional<Stereo> output = FloatSound(folder_.File("out.wav"));
        EXPECT_TRUE(output.has_value());
        EXPECT_EQ(output ? output->left.size() : 0u, input.left.size());
        return output.value_or(Stereo{});
    }

    ScratchFolder folder_{"pellux-imaging"};
    Outcome last_;
};

// Past the crossover's settling and the smoothing of the width.
constexpr size_t kSettled = kRate / 4;

TEST_F(ImagingTest, WidthScalesTheSideAndKeepsTheMid)
{
    struct Case {
        const char* width;
        // Side level change in dB; the mid stays.
        double sideDb;
    };
    const Case cases[] = {
        {"Width=0", 0.0},
        {"Width=50", 20.0 * std::log10(1.5)},
        {"Width=-50", 20.0 * std::log10(0.5)},
    };
    const Stereo input = MidAndSide(kRate);
    const double mid = LevelDb(input, 1.0, kSettled), side = LevelDb(input, -1.0, kSettled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const Stereo output = Process(input, {c.width});
        EXPECT_NEAR(LevelDb(output, 1.0, kSettled) - mid, 0.0, 0.05);
        EXPECT_NEAR(LevelDb(output, -1.0, kSettled) - side, c.sideDb, 0.05);
    }
    // The host says how fast it ran.
    EXPECT_NE(last_.out.find("real-time factor: "), std::string::npos) << last_.out;
}

TEST_F(ImagingTest, FullNarrowingGivesIdenticalChannels)
{
    const Stereo output = Process(MidAndSide(kRate / 2), {"Width=-100"});
    double largest = 0.0;
    for (size_t i = kSettled; i < output.left.size(); ++i)
        largest = std::max(largest, double(std::fabs(output.left[i] - output.right[i])));
    EXPECT_LT(largest, 1e-6);
    EXPECT_GT(LevelDb(output, 1.0, kSettled), -20.0);
}

// The Velvet stereoizer (the mode a new instance starts in) makes a mono input stereo without
// changing what a mono listener hears. It adds in proportion to how far the width goes beyond
// 0 %, so it needs some width to act.
TEST_F(ImagingTest, VelvetStereoizesAMonoInputAndKeepsItsMonoLevel)
{
    const Stereo input = MonoNoise(kRate);
    const Stereo plain = Process(input, {});
    EXPECT_GT(Correlation(plain, kSettled), 0.9999);
    const Stereo widened = Process(input, {"Width=100"});
    EXPECT_GT(Correlation(widened, kSettled), 0.9999);
    const Stereo output = Process(input, {"Width=100", "Enable Stereoize=1"});
    EXPECT_LT(Correlation(output, kSettled), 0.9);
    EXPECT_NEAR(LevelDb(output, 1.0, kSettled), LevelDb(input, 1.0, kSettled), 1.0);
}

// The stereoizer's mode, its switch and the antiphase prevention are element parameters, set by
// name or by a choice's text. Their effect is the imager's own, as its element tests define it on
// opposite channels (L = -R): at +100 % the Haas path with the prevention halves the side, while
// without it, and in the Velvet mode that ignores it, the side doubles. The stereoizer adds
// nothing here: it feeds on the mid, which is silent.
TEST_F(ImagingTest, TheHaasPathRunsWhenItsElementParametersAreSet)
{
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        // Output over input, each channel.
        double gain;
    };
    const std::vector<std::string> haas = {"Stereoizer Mode=Haas", "Prevent Antiphase=1", "Enable Stereoizer=1",
                                           "Width=100"};
    const Case cases[] = {
        {"Haas with the prevention", haas, 0.5},
        {"Haas by its index", {"Stereoizer Mode=0", "Prevent Antiphase=1", "Enable Stereoizer=1", "Width=100"}, 0.5},
        {"Haas without the prevention", {"Stereoizer Mode=Haas", "Enable Stereoizer=1", "Width=100"}, 2.0},
        {"Velvet, the default mode", {"Prevent Antiphase=1", "Enable Stereoizer=1", "Width=100"}, 2.0},
    };
    const Stereo mono = MonoNoise(kRate / 2);
    Stereo input = mono;
    for (float& sample : input.right)
        sample = -sample;
    std::vector<Stereo> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Stereo output = Process(input, c.settings);
        ASSERT_EQ(output.left.size(), input.left.size());
        double worst = 0.0;
        for (size_t i = kSettled; i < output.left.size(); ++i) {
            worst = std::max(worst, std::fabs(output.left[i] - c.gain * input.left[i]));
            worst = std::max(worst, std::fabs(output.right[i] - c.gain * input.right[i]));
        }
        EXPECT_LT(worst, 1e-5);
        outputs.push_back(output);
    }
    // The element parameters were told as set, with the value each took.
    const Stereo haasOutput = Process(input, haas);
    for (const char* told : {"set Stereoizer Mode (#", ") to Haas (0)\n", "set Prevent Antiphase (#", ") to On (1)\n",
                             "set Enable Stereoizer (#"}) {
        EXPECT_NE(last_.out.find(told), std::string::npos) << told << "\n" << last_.out;
    }
    EXPECT_NE(haasOutput.left, outputs.back().left) << "the Haas path differs from the Velvet default";
}

// The host's block size changes nothing: with the default settings not a bit, widened and
// stereoized no more than the rounding of a different split of the blocks.
TEST_F(ImagingTest, BlockSizeDoesNotChangeTheOutput)
{
    struct Case {
        std::vector<std::string> settings;
        double tolerance;
    };
    const Case cases[] = {{{}, 0.0}, {{"Width=50", "Enable Stereoize=1"}, 1e-6}};
    const Stereo input = MidAndSide(kRate / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.empty() ? "default settings" : "widened");
        const Stereo reference = Process(input, c.settings, 512);
        for (uint32_t block : {1u, 32u, 64u, 4096u}) {
            SCOPED_TRACE(block);
            const Stereo output = Process(input, c.settings, block);
            ASSERT_EQ(output.left.size(), reference.left.size());
            double largest = 0.0;
            for (size_t i = 0; i < output.left.size(); ++i) {
                largest = std::max(largest, double(std::fabs(output.left[i] - reference.left[i])));
                largest = std::max(largest, double(std::fabs(output.right[i] - reference.right[i])));
            }
            EXPECT_LE(largest, c.tolerance);
        }
    }
}

// The state saved after a run with settings, loaded into a new instance, gives back every
// parameter of every element, and the same sound.
TEST_F(ImagingTest, TheSavedStateRestoresEverySetting)
{
    const std::vector<std::string> settings = {"Width=37.5", "Enable Stereoize=1", "Stereoize Amt=11"};
    const std::string state = folder_.File("state.bin").string();
    const Stereo input = MidAndSide(kRate / 4);
    const Stereo processed = Process(input, settings, 512, {"--save-state", state});

    std::vector<std::string> listSet = {"params", "--all"};
    for (const std::string& setting : settings) {
        listSet.push_back("--set");
        listSet.push_back(setting);
    }
    const Outcome expected = RunHost(listSet);
    const Outcome loaded = RunHost({"params", "--all", "--load-state", state});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    // The listings after their first line that says how the values came about.
    auto listing = [](const std::string& out) {
        std::string kept;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            end = end == std::string::npos ? out.size() : end;
            const std::string line = out.substr(start, end - start);
            if (line.rfind("set ", 0) != 0 && line.rfind("loaded ", 0) != 0)
                kept += line + "\n";
            start = end + 1;
        }
        return kept;
    };
    EXPECT_EQ(listing(loaded.out), listing(expected.out));
    EXPECT_NE(loaded.out.find("37.5"), std::string::npos) << loaded.out;

    const Stereo restored = Process(input, {}, 512, {"--load-state", state});
    ASSERT_EQ(restored.left.size(), processed.left.size());
    for (size_t i = 0; i < restored.left.size(); ++i) {
        ASSERT_NEAR(restored.left[i], processed.left[i], 1e-6) << i;
        ASSERT_NEAR(restored.right[i], processed.right[i], 1e-6) << i;
    }
}

// A session bypassed before its first block, by the host parameter or by a restored state that
// says so, gives the input bit for bit from sample 0, however the widened and stereoized setting
// would change it and whatever the block size. It used to fade from the processed sound over
// the first 10 ms.
TEST_F(ImagingTest, GlobalBypassGivesTheInputBitForBitFromTheFirstSample)
{
    const Stereo input{DSPTest::PinkNoise(kRate / 2, 41, 0.2), DSPTest::PinkNoise(kRate / 2, 42, 0.2)};
    const std::vector<std::string> widened = {"Width=100", "Enable Stereoize=1"};
    const Stereo processed = Process(input, widened);
    EXPECT_NE(processed.left.front(), input.left.front()) << "the setting changes the sound from the start";

    const std::string state = folder_.File("bypassed.bin").string();
    const Outcome saved = RunHost({"params", "--set", "Global Bypass=1", "--save-state", state});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        uint32_t block;
        std::vector<std::string> more;
    };
    std::vector<std::string> bypassed = widened;
    bypassed.push_back("Global Bypass=1");
    const Case cases[] = {
        {"--set, blocks of 512", bypassed, 512, {}},
        {"--set, blocks of 1", bypassed, 1, {}},
        {"--set, blocks of 4096", bypassed, 4096, {}},
        {"a restored state", widened, 512, {"--load-state", state}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stereo output = Process(input, c.settings, c.block, c.more);
        ASSERT_EQ(output.left.size(), input.left.size());
        EXPECT_EQ(std::memcmp(output.left.data(), input.left.data(), input.left.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(output.right.data(), input.right.data(), input.right.size() * sizeof(float)), 0);
    }
}

}  // namespace
