#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RunHost.h"
#include "tests/support/ScratchFolder.h"

namespace {

using HostTest::Outcome;
using HostTest::RunHost;
using TestSupport::ScratchFolder;

// What the host says while the library answers the parameter selectors with "not handled".
constexpr const char* kNotServed = "the library serves no host parameters";

bool NotServed(const Outcome& outcome)
{
    return outcome.exitCode == 2 && outcome.err.find(kNotServed) != std::string::npos;
}

// A short stereo 16-bit wave file of a quiet ramp.
void WriteWave(const std::filesystem::path& path, uint32_t frames)
{
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    const uint32_t dataSize = frames * 4;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataSize, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        put(static_cast<uint16_t>(static_cast<int16_t>(i % 1000)), 2);
        put(static_cast<uint16_t>(static_cast<int16_t>(-(static_cast<int>(i) % 700))), 2);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The listing's line of a parameter, or empty.
std::string LineOf(const std::string& out, const std::string& name)
{
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find("  " + name + " ") != std::string::npos && line.rfind("set ", 0) != 0)
            return line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}

// A library that serves no host parameters (the test stand-in) is told apart in one line.
TEST(ParamsCommandTest, UnservedParametersAreToldInOneLine)
{
    const Outcome outcome = RunHost({"--library", QX_DELAYING_PLUGIN, "params"});
    EXPECT_TRUE(NotServed(outcome)) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_EQ(outcome.err, std::string("pellux-host: ") + kNotServed + "\n");
}

TEST(ParamsCommandTest, ParamsListsEveryHostParameterWithItsValueText)
{
    const Outcome outcome = RunHost({"params"});
    ASSERT_FALSE(NotServed(outcome));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("4 host parameters\n", 0), 0u) << outcome.out;
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"Global Bypass", "Off (0)"},
        {"Enable Stereoize", "Off (0)"},
        {"Stereoize Amt", "6 ms"},
        {"Width", "0 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = LineOf(outcome.out, c.name);
        ASSERT_FALSE(line.empty()) << outcome.out;
        EXPECT_EQ(line.substr(line.size() - std::string(c.shown).size()), c.shown) << line;
    }
}

TEST(ParamsCommandTest, AllListsTheElementParametersAfterTheHostParameters)
{
    const Outcome outcome = RunHost({"params", "--all", "--set", "Width=12"});
    ASSERT_FALSE(NotServed(outcome));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    const size_t automatable = outcome.out.find("4 host parameters\n");
    const size_t full = outcome.out.find(" element parameters\n");
    ASSERT_NE(automatable, std::string::npos) << outcome.out;
    ASSERT_NE(full, std::string::npos) << outcome.out;
    EXPECT_LT(automatable, full);
    const std::string elements = outcome.out.substr(outcome.out.rfind('\n', full) + 1);
    EXPECT_GT(std::stoi(elements), 4);
    // The full list shows the element's own names, and the value set through the host parameter.
    EXPECT_NE(LineOf(elements, "Band 1 Width Percent").find("12 %"), std::string::npos) << elements;
    EXPECT_NE(LineOf(elements, "Crossover Type").find("Hybrid (2)"), std::string::npos) << elements;
}

TEST(ParamsCommandTest, AStateAboveTheLimitIsRefusedBeforeItIsRead)
{
    ScratchFolder folder("pellux-params");
    struct Case {
        uintmax_t size;
        const char* mentions;
        // Whether the program's peak memory must stay well below the file's size: the file is not
        // read.
        bool checkPeak;
    };
    // What the host takes for a state it reads and refuses at once, whatever the build's own
    // overhead (a sanitizer's shadow memory, say).
    long baselineKb = 0;
    {
        const std::filesystem::path small = folder.File("small.bin");
        std::ofstream(small, std::ios::binary).put('x');
        baselineKb = RunHost({"params", "--load-state", small.string()}).maxResidentKb;
    }
    // Sparse files: their size costs no disk. The smallest one is read and refused by the library.
    const Case cases[] = {
        {200u << 20, "larger than 67108864 bytes", true},
        {(64u << 20) + 1, "larger than 67108864 bytes", false},
        {64u << 20, "refused the state", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::filesystem::path state = folder.File("large.bin");
        std::ofstream(state, std::ios::binary).put('x');
        std::filesystem::resize_file(state, c.size);
        const Outcome outcome = RunHost({"params", "--load-state", state.string()});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        if (c.checkPeak) {
            EXPECT_LT(outcome.maxResidentKb, baselineKb + static_cast<long>(c.size >> 11)) << baselineKb;
        }
    }
}

TEST(ParamsCommandTest, SetChangesParametersByNameAndRefusesWhatTheyCannotTake)
{
    const Outcome set = RunHost({"params", "--set", "Width=0.75", "--set", "Global Bypass=1"});
    ASSERT_FALSE(NotServed(set));
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("set Width to 0.75 %\n"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("set Global Bypass to On (1)\n"), std::string::npos) << set.out;
    EXPECT_NE(LineOf(set.out, "Width").find("0.75 %"), std::string::npos) << set.out;

    struct Case {
        const char* setting;
        const char* mentions;
    };
    const Case cases[] = {
        {"Loudness=3", "no parameter is named 'Loudness'"},
        {"width=3", "no parameter is named 'width'"},
        {"Width=500", "Width takes values from -100 to 100, not 500"},
        {"Global Bypass=-1", "Global Bypass takes values from 0 to 1, not -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const Outcome outcome = RunHost({"params", "--set", c.setting});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
}

TEST(ParamsCommandTest, ASavedStateLoadsBack)
{
    ScratchFolder folder("pellux-params");
    const std::string state = folder.File("state.bin").string();
    const Outcome saved = RunHost({"params", "--set", "Width=-40", "--save-state", state});
    ASSERT_FALSE(NotServed(saved));
    ASSERT_FALSE(saved.exitCode == 2 && saved.err.find("serves no state chunk") != std::string::npos);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_TRUE(std::filesystem::exists(state));
    EXPECT_GT(std::filesystem::file_size(state), 4u);

    const Outcome loaded = RunHost({"params", "--load-state", state});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("loaded the state"), std::string::npos) << loaded.out;
    EXPECT_NE(LineOf(loaded.out, "Width").find("-40 %"), std::string::npos) << loaded.out;

    // A later --set wins over the loaded state.
    const Outcome both = RunHost({"params", "--load-state", state, "--set", "Width=10"});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    EXPECT_NE(LineOf(both.out, "Width").find("10 %"), std::string::npos) << both.out;

    std::ofstream(folder.File("junk.bin"), std::ios::binary) << "not a state chunk at all";
    const Outcome junk = RunHost({"params", "--load-state", folder.File("junk.bin").string()});
    EXPECT_EQ(junk.exitCode, 1);
    EXPECT_NE(junk.err.find("refused the state"), std::string::npos) << junk.err;
}

TEST(ParamsCommandTest, ProcessSetsParametersFirstAndSavesTheStateLast)
{
    ScratchFolder folder("pellux-params");
    WriteWave(folder.File("in.wav"), 2000);
    const std::string state = folder.File("state.bin").string();
    const Outcome outcome = RunHost({"process", folder.File("in.wav").string(), folder.File("out.wav").string(),
                                     "--set", "Width=0.75", "--save-state", state});
    ASSERT_FALSE(NotServed(outcome)) << outcome.err;
    ASSERT_FALSE(outcome.exitCode == 2 && outcome.err.find("serves no state chunk") != std::string::npos);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const size_t set = outcome.out.find("set Width to 0.75 %");
    const size_t processed = outcome.out.find("processed '");
    const size_t saved = outcome.out.find("saved the state into");
    EXPECT_NE(set, std::string::npos) << outcome.out;
    EXPECT_LT(set, processed) << outcome.out;
    EXPECT_NE(saved, std::string::npos) << outcome.out;
    EXPECT_TRUE(std::filesystem::exists(folder.File("out.wav")));

    const Outcome listed = RunHost({"params", "--load-state", state});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(LineOf(listed.out, "Width").find("0.75 %"), std::string::npos) << listed.out;
}

TEST(ParamsCommandTest, AProcessWithAnUnknownParameterLeavesNoOutput)
{
    ScratchFolder folder("pellux-params");
    WriteWave(folder.File("in.wav"), 500);
    const Outcome outcome =
        RunHost({"process", folder.File("in.wav").string(), folder.File("out.wav").string(), "--set", "Loudness=3"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_TRUE(outcome.err.find("no parameter is named 'Loudness'") != std::string::npos || NotServed(outcome))
        << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.wav")));
    for (const auto& file : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(file.path().filename(), "in.wav");
}

}  // namespace
