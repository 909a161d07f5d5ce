/*
 * Feeds generated wave files through the host's process command and compares the output with the
 * input sample by sample. Noise builds an input in memory, Write puts it in a scratch folder,
 * RunHost runs the host on it, and ExpectSameSound reads the result back; this works because the
 * library is expected to leave the sound as it was. Some tests load a delaying library instead,
 * steered by environment variables that must be set before RunHost starts the child. The rest
 * cover refused files, failures midway and what the host reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RunHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/host/WaveFile.h"

namespace {

using HostTest::Outcome;
using HostTest::RunHost;
using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;
using namespace HostTest::WaveFile;

// Noise over the whole range of the encoding, its extremes included, so that any change of scale
// or rounding shows.
Wave Noise(uint16_t tag, uint16_t bits, size_t frames, uint16_t channels = 2, uint32_t rate = 44100)
{
    Wave wave{tag, channels, rate, bits, {}};
    // The seed depends only on the length and the bit depth, so a failure comes back with the same
    // samples: 3000 frames of 16 bits give 3000 * 31 + 16 = 93016.
    std::mt19937 random(frames * 31 + bits);
    // Counts single values across the channels, so the four float extremes fill the first two
    // frames of a stereo wave.
    const size_t samples = frames * channels;
    const size_t width = bits / 8u;
    for (size_t i = 0; i < samples; ++i) {
        if (tag == kFloat) {
            // Normal floats only: the library runs with denormals flushed.
            const float extremes[] = {1.0f, -1.0f, 0.0f, 0.5f};
            float value = i < 4 ? extremes[i] : std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
            if (std::fabs(value) < 1e-30f)
                value = 0.0f;
            uint32_t raw;
            std::memcpy(&raw, &value, sizeof raw);
            PutLE(wave.data, raw, 4);
            continue;
        }
        // Drawn for the first two samples too, though fixed codes then replace it: 0x8000 and
        // 0x7fff at 16 bits.
        uint32_t raw = random();
        // The smallest and largest codes, then noise.
        if (i == 0)
            raw = 1u << (bits - 1);
        else if (i == 1)
            raw = (1u << (bits - 1)) - 1;
        PutLE(wave.data, raw, static_cast<int>(width));
    }
    return wave;
}

// The samples of a 32-bit integer wave.
std::vector<int32_t> Ints(const Wave& wave)
{
    std::vector<int32_t> values;
    for (size_t at = 0; at + 4 <= wave.data.size(); at += 4)
        values.push_back(static_cast<int32_t>(GetLE(wave.data, at, 4)));
    return values;
}

// Tells whether a temporary output, known by `.partial-` in its name, is still in the folder. It
// looks at direct entries only, not inside subfolders.
bool LeftoversIn(const ScratchFolder& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        if (entry.path().filename().string().find(".partial-") != std::string::npos)
            return true;
    }
    return false;
}

size_t Lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Checks that `output` holds what `input` holds, in its format: the encodings of up to 24 bits
// exactly; 32-bit integers and floats to float precision, the precision the library processes in
// (its filters' anti-denormal offsets and the mid/side sums round in the last bit).
void ExpectSameSound(const Wave& input, const std::filesystem::path& output)
{
    // The fatal checks leave this function only, not the test that called it. They keep the code
    // below from using a wave that could not be read or running past the end of a shorter one.
    const std::optional<Wave> written = Read(output);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->tag, input.tag);
    EXPECT_EQ(written->channels, input.channels);
    EXPECT_EQ(written->rate, input.rate);
    EXPECT_EQ(written->bits, input.bits);
    ASSERT_EQ(written->data.size(), input.data.size());
    if (input.tag == kPcm && input.bits == 32) {
        // 512 steps of a 32-bit integer are 512 / 2^31, about 2.4e-7 of full scale, which agrees
        // with the 2.5e-7 allowed for floats. The difference is taken in 64 bits because two
        // samples of opposite sign can lie further apart than an int32_t can hold.
        const std::vector<int32_t> expected = Ints(input), got = Ints(*written);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_LE(std::abs(static_cast<int64_t>(got[i]) - expected[i]), 512) << "sample " << i;
    } else if (input.tag == kFloat) {
        for (size_t at = 0; at + 4 <= input.data.size(); at += 4) {
            float expected, got;
            const uint32_t a = GetLE(input.data, at, 4), b = GetLE(written->data, at, 4);
            std::memcpy(&expected, &a, 4);
            std::memcpy(&got, &b, 4);
            ASSERT_NEAR(got, expected, 2.5e-7f) << "sample " << at / 4;
        }
    } else {
        // Compared inside EXPECT_TRUE so that a mismatch does not print the sample bytes.
        EXPECT_TRUE(written->data == input.data);
    }
}

TEST(PelluxHostProcessTest, TheLibraryPassesEveryEncodingThroughUnchanged)
{
    struct Case {
        const char* what;
        uint16_t tag;
        uint16_t bits;
    };
    const Case cases[] = {
        {"8-bit", kPcm, 8}, {"16-bit", kPcm, 16}, {"24-bit", kPcm, 24}, {"32-bit", kPcm, 32}, {"float", kFloat, 32},
    };
    // Each row reuses in.wav and out.wav. No two rows share both tag and bits, so an output left
    // by the row before would fail the format checks.
    const ScratchFolder folder("pellux-host-process");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Wave input = Noise(c.tag, c.bits, 3000);
        Write(folder.File("in.wav"), input);
        const Outcome outcome =
            RunHost({"process", folder.File("in.wav").string(), folder.File("out.wav").string(), "--rate-check"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.err.empty()) << outcome.err;
        EXPECT_NE(outcome.out.find("3000 frames"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("rate check"), std::string::npos) << outcome.out;
        ExpectSameSound(input, folder.File("out.wav"));
    }
    EXPECT_FALSE(LeftoversIn(folder));
}

// Blocks of every kind of size against the file's length, through a library that delays by
// `delay` frames: the output lines up with the input whatever the split and however the latency
// is learnt.
TEST(PelluxHostProcessTest, LatencyIsCompensatedForEveryBlockSize)
{
    struct Case {
        const char* block;
        size_t frames;
        const char* delay;
        // Goes into QX_TEST_REPORT and picks the way the library makes its latency known.
        const char* report;
    };
    // The rows set block, length and delay against each other. 5000 frames in blocks of 512 leave
    // a last block of 392, since 9 * 512 = 4608; 1000 in blocks of 100 come out even, with a delay
    // of one whole block. With a delay of 2000 on 1000 frames, the sound comes out only after the
    // input has ended.
    const Case cases[] = {
        {"512", 5000, "0", "callback"},    {"1", 300, "7", "callback"},       {"7", 1000, "64", "callback"},
        {"512", 5000, "100", "callback"},  {"512", 5000, "100", "query"},     {"64", 1000, "2000", "callback"},
        {"4096", 1000, "300", "callback"}, {"20000", 30000, "1500", "query"}, {"65536", 100, "0", "callback"},
        {"100", 1000, "100", "callback"},  {"256", 0, "64", "callback"},      {"8192", 8192, "8192", "callback"},
    };
    const ScratchFolder folder("pellux-host-latency");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("block ") + c.block + ", " + std::to_string(c.frames) + " frames, delay " + c.delay +
                     " by " + c.report);
        // Both settings are named variables so that they last until the end of the row, past the
        // run that depends on them.
        const ScopedEnvironment delay("QX_TEST_DELAY", c.delay);
        const ScopedEnvironment report("QX_TEST_REPORT", c.report);
        // With 0 frames this is a wave without data, and the comparison below passes only if the
        // output has none either.
        const Wave input = Noise(kPcm, 16, c.frames);
        Write(folder.File("in.wav"), input);
        const Outcome outcome = RunHost({"--library", QX_DELAYING_PLUGIN, "process", folder.File("in.wav").string(),
                                         folder.File("out.wav").string(), "--block", c.block, "--rate-check"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(std::string("latency of ") + c.delay + " frames"), std::string::npos) << outcome.out;
        ExpectSameSound(input, folder.File("out.wav"));
    }
}

TEST(PelluxHostProcessTest, FilesThatCannotBeProcessedAreRefused)
{
    const ScratchFolder folder("pellux-host-refused");
    Write(folder.File("mono.wav"), Noise(kPcm, 16, 1000, 1));
    Write(folder.File("three.wav"), Noise(kPcm, 16, 1000, 3));
    Write(folder.File("stereo.wav"), Noise(kPcm, 16, 1000));
    // The right extension with the wrong contents, so the refusal has to come from reading the
    // file.
    std::ofstream(folder.File("text.wav")) << "not a sound file\n";
    std::filesystem::create_directory(folder.File("folder.wav"));
    struct Case {
        std::string input;
        std::string output;
        const char* mentions;
    };
    // No row may create this file, including those that name another output, so its absence can be
    // checked after each run.
    const std::string out = folder.File("out.wav").string();
    const Case cases[] = {
        {folder.File("mono.wav").string(), out, "has 1 channel; the imager processes stereo files only"},
        {folder.File("three.wav").string(), out, "has 3 channels"},
        {folder.File("missing.wav").string(), out, "cannot read"},
        {folder.File("text.wav").string(), out, "cannot read"},
        {folder.File("stereo.wav").string(), folder.File("no-such-folder/out.wav").string(), "cannot write"},
        {folder.File("stereo.wav").string(), folder.File("folder.wav").string(), "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        const Outcome outcome = RunHost({"process", c.input, c.output});
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        EXPECT_EQ(Lines(outcome.err), 1u) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("pellux-host: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_FALSE(LeftoversIn(folder));
}

TEST(PelluxHostProcessTest, AFailedBlockLeavesNoOutputAndKeepsAnOldOne)
{
    const ScratchFolder folder("pellux-host-failed");
    Write(folder.File("in.wav"), Noise(kPcm, 16, 5000));
    // Old contents that are no wave at all, so that any write to the file shows.
    std::ofstream(folder.File("out.wav")) << "kept";
    const ScopedEnvironment failAt("QX_TEST_FAIL_AT", "3");
    const Outcome outcome = RunHost({"--library", QX_DELAYING_PLUGIN, "process", folder.File("in.wav").string(),
                                     folder.File("out.wav").string(), "--block", "256"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(Lines(outcome.err), 1u) << outcome.err;
    EXPECT_NE(outcome.err.find("selector 23"), std::string::npos) << outcome.err;
    // Reads the file back to its end, so an appended output fails as much as a replaced one.
    std::ifstream old(folder.File("out.wav"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()), "kept");
    EXPECT_FALSE(LeftoversIn(folder));
}

TEST(PelluxHostProcessTest, AFileCanBeProcessedIntoItself)
{
    const ScratchFolder folder("pellux-host-itself");
    // Held in memory as the reference, because the run overwrites the file on disk.
    const Wave input = Noise(kPcm, 24, 2000);
    Write(folder.File("in.wav"), input);
    const ScopedEnvironment delay("QX_TEST_DELAY", "50");
    const Outcome outcome = RunHost(
        {"--library", QX_DELAYING_PLUGIN, "process", folder.File("in.wav").string(), folder.File("in.wav").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ExpectSameSound(input, folder.File("in.wav"));
}

TEST(PelluxHostProcessTest, OnlyLongFilesShowProgress)
{
    struct Case {
        size_t frames;
        // Whether the error stream must show progress up to 100%; if not, it must stay empty.
        bool bar;
    };
    // At 8000 Hz: 4 and 6 seconds.
    const Case cases[] = {{32000, false}, {48000, true}};
    const ScratchFolder folder("pellux-host-progress");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Write(folder.File("in.wav"), Noise(kPcm, 16, c.frames, 2, 8000));
        const Outcome outcome = RunHost({"process", folder.File("in.wav").string(), folder.File("out.wav").string()});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        if (c.bar) {
            EXPECT_NE(outcome.err.find("100%"), std::string::npos) << outcome.err;
            EXPECT_EQ(outcome.err.back(), '\n');
        } else {
            EXPECT_TRUE(outcome.err.empty()) << outcome.err;
        }
    }
}

// The real-time factor is a figure only for audio long enough that the run's fixed costs do not
// decide it; a file of one frame gave "0.0".
TEST(PelluxHostProcessTest, TheRealTimeFactorIsPrintedOnlyWhenItMeansSomething)
{
    struct Case {
        size_t frames;
        // True where a figure is due. 4409 frames last just under 0.1 s and 4410 exactly 0.1 s, so
        // these two rows sit on either side of the limit.
        bool measured;
    };
    // At 44100 Hz: a tenth of a second is the shortest that is timed.
    const Case cases[] = {{1, false}, {4409, false}, {4410, true}, {44100, true}};
    const ScratchFolder folder("pellux-host-factor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Write(folder.File("in.wav"), Noise(kPcm, 16, c.frames));
        const Outcome outcome = RunHost({"process", folder.File("in.wav").string(), folder.File("out.wav").string()});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const size_t at = outcome.out.find("real-time factor: ");
        ASSERT_NE(at, std::string::npos) << outcome.out;
        // Cuts out the line from its label on. Without a newline the length comes out too large,
        // and substr stops at the end of the text.
        const std::string line = outcome.out.substr(at, outcome.out.find('\n', at) - at);
        if (c.measured) {
            // The label `real-time factor: ` is 18 characters long, so stod starts at the figure.
            // It throws if no number stands there, which fails the test too.
            EXPECT_GT(std::stod(line.substr(18)), 0.0) << line;
        } else {
            EXPECT_EQ(line.rfind("real-time factor: not measurable (", 0), 0u) << line;
        }
    }
}

}  // namespace
