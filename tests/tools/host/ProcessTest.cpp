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

namespace {

using HostTest::Outcome;
using HostTest::RunHost;
using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;

// A RIFF wave file as the tests write and read it, independently of the host's own reader.
struct Wave {
    uint16_t tag = kPcm;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::vector<uint8_t> data;

    size_t Frames() const { return data.size() / (channels * (bits / 8u)); }
};

void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetLE(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    return value;
}

void Write(const std::filesystem::path& path, const Wave& wave)
{
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    PutLE(bytes, static_cast<uint32_t>(36 + wave.data.size()), 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(bytes, 16, 4);
    PutLE(bytes, wave.tag, 2);
    PutLE(bytes, wave.channels, 2);
    PutLE(bytes, wave.rate, 4);
    const uint32_t frameBytes = wave.channels * (wave.bits / 8u);
    PutLE(bytes, wave.rate * frameBytes, 4);
    PutLE(bytes, frameBytes, 2);
    PutLE(bytes, wave.bits, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLE(bytes, static_cast<uint32_t>(wave.data.size()), 4);
    bytes.insert(bytes.end(), wave.data.begin(), wave.data.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The format and samples of a wave file; other chunks (a writer's peak chunk, for one) are skipped.
std::optional<Wave> Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    Wave wave;
    bool format = false, data = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = GetLE(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > bytes.size())
            return std::nullopt;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wave.tag = static_cast<uint16_t>(GetLE(bytes, body, 2));
            // The extensible form names the encoding in its sub-format.
            if (wave.tag == 0xFFFE && size >= 26)
                wave.tag = static_cast<uint16_t>(GetLE(bytes, body + 24, 2));
            wave.channels = static_cast<uint16_t>(GetLE(bytes, body + 2, 2));
            wave.rate = GetLE(bytes, body + 4, 4);
            wave.bits = static_cast<uint16_t>(GetLE(bytes, body + 14, 2));
            format = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            wave.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                             bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
            data = true;
        }
        at = body + size + (size & 1);
    }
    if (!format || !data)
        return std::nullopt;
    return wave;
}

// Noise over the whole range of the encoding, its extremes included, so that any change of scale
// or rounding shows.
Wave Noise(uint16_t tag, uint16_t bits, size_t frames, uint16_t channels = 2, uint32_t rate = 44100)
{
    Wave wave{tag, channels, rate, bits, {}};
    std::mt19937 random(frames * 31 + bits);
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

// Checks that `output` holds what `input` holds, in its format; 32-bit integers only to float
// precision, the precision the library processes in.
void ExpectSameSound(const Wave& input, const std::filesystem::path& output)
{
    const std::optional<Wave> written = Read(output);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->tag, input.tag);
    EXPECT_EQ(written->channels, input.channels);
    EXPECT_EQ(written->rate, input.rate);
    EXPECT_EQ(written->bits, input.bits);
    if (input.tag == kPcm && input.bits == 32) {
        const std::vector<int32_t> expected = Ints(input), got = Ints(*written);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_LE(std::abs(static_cast<int64_t>(got[i]) - expected[i]), 128) << "sample " << i;
    } else {
        ASSERT_EQ(written->data.size(), input.data.size());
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
        const char* report;
    };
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
        const ScopedEnvironment delay("QX_TEST_DELAY", c.delay);
        const ScopedEnvironment report("QX_TEST_REPORT", c.report);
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
    std::ofstream(folder.File("text.wav")) << "not a sound file\n";
    std::filesystem::create_directory(folder.File("folder.wav"));
    struct Case {
        std::string input;
        std::string output;
        const char* mentions;
    };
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
    std::ofstream(folder.File("out.wav")) << "kept";
    const ScopedEnvironment failAt("QX_TEST_FAIL_AT", "3");
    const Outcome outcome = RunHost({"--library", QX_DELAYING_PLUGIN, "process", folder.File("in.wav").string(),
                                     folder.File("out.wav").string(), "--block", "256"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(Lines(outcome.err), 1u) << outcome.err;
    EXPECT_NE(outcome.err.find("selector 23"), std::string::npos) << outcome.err;
    std::ifstream old(folder.File("out.wav"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()), "kept");
    EXPECT_FALSE(LeftoversIn(folder));
}

TEST(PelluxHostProcessTest, AFileCanBeProcessedIntoItself)
{
    const ScratchFolder folder("pellux-host-itself");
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

}  // namespace
