#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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

// One row of the element list as `params --all` shows it.
struct Row {
    uint32_t index = 0;
    std::string name, value, note;
};

// A line cut at every run of two or more spaces: a row's columns (names and values hold single
// spaces only).
std::vector<std::string> Columns(const std::string& line)
{
    std::vector<std::string> columns;
    size_t at = line.find_first_not_of(' ');
    while (at != std::string::npos) {
        size_t end = line.find("  ", at);
        columns.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    return columns;
}

// The element list's rows, in the order shown.
std::vector<Row> ElementRows(const std::string& out)
{
    std::vector<Row> rows;
    const size_t list = out.find(" element parameters\n");
    if (list == std::string::npos)
        return rows;
    size_t start = out.find('\n', list) + 1;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const std::vector<std::string> columns =
            Columns(out.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (columns.size() < 3 || columns.size() > 4 || columns[0].size() < 2 || columns[0][0] != '#' ||
            columns[0].find_first_not_of("0123456789", 1) != std::string::npos)
            break;
        rows.push_back({static_cast<uint32_t>(std::stoul(columns[0].substr(1))), columns[1], columns[2],
                        columns.size() == 4 ? columns[3] : ""});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return rows;
}

// The indices of the rows named `name`.
std::vector<uint32_t> IndicesOf(const std::vector<Row>& rows, const std::string& name)
{
    std::vector<uint32_t> indices;
    for (const Row& row : rows) {
        if (row.name == name)
            indices.push_back(row.index);
    }
    return indices;
}

std::optional<Row> RowOf(const std::vector<Row>& rows, const std::string& name)
{
    const std::vector<uint32_t> indices = IndicesOf(rows, name);
    if (indices.size() != 1)
        return std::nullopt;
    return rows[indices[0]];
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

// Every row of the element list has its index; a name that several rows share is told apart by
// it alone, since the library's descriptions carry no element name. A row also shows what the
// description adds: the host parameter that is the same one, and a machine-wide setting.
TEST(ParamsCommandTest, TheElementListTellsEveryRowApart)
{
    const Outcome outcome = RunHost({"params", "--all"});
    ASSERT_FALSE(NotServed(outcome));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<Row> rows = ElementRows(outcome.out);
    const size_t count =
        std::stoul(outcome.out.substr(outcome.out.rfind('\n', outcome.out.find(" element parameters"))));
    ASSERT_EQ(rows.size(), count) << outcome.out;
    for (uint32_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].index, i) << rows[i].name;
    EXPECT_GT(IndicesOf(rows, "Bypass").size(), 1u) << outcome.out;

    struct Case {
        const char* name;
        const char* note;
    };
    const Case cases[] = {
        {"Band 1 Width Percent", "host parameter Width"},
        {"Enable Stereoizer", "host parameter Enable Stereoize"},
        {"Stereoizer Delay", "host parameter Stereoize Amt"},
        {"Global AutoGain Legacy Behavior", "machine-wide setting"},
        {"Stereoizer Mode", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Row> row = RowOf(rows, c.name);
        ASSERT_TRUE(row.has_value()) << outcome.out;
        EXPECT_EQ(row->note, c.note);
    }
}

// A --set that names no host parameter finds the one element parameter of that name, or the row
// of "#N"; a choice takes its text as well as its index. The host tells the value each took, and
// the listing shows it.
TEST(ParamsCommandTest, SetReachesElementParametersByNameIndexOrChoiceText)
{
    const std::vector<Row> rows = ElementRows(RunHost({"params", "--all"}).out);
    const std::vector<uint32_t> bypasses = IndicesOf(rows, "Bypass");
    ASSERT_GT(bypasses.size(), 1u);
    const std::string lastBypass = "#" + std::to_string(bypasses.back());
    struct Case {
        std::string setting;
        std::string name;
        std::string took;
    };
    const Case cases[] = {
        {"Stereoizer Mode=Haas", "Stereoizer Mode", "Haas (0)"},
        {"Stereoizer Mode=0", "Stereoizer Mode", "Haas (0)"},
        {"Crossover Type=Analog", "Crossover Type", "Analog (0)"},
        // A text that reads as a number beyond the choice's indices.
        {"Spectrum Window Size=8192", "Spectrum Window Size", "8192 (4)"},
        {"Prevent Antiphase=1", "Prevent Antiphase", "On (1)"},
        {"Module Amount=50", "Module Amount", "50"},
        {lastBypass + "=1", "Bypass", "On (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const Outcome outcome = RunHost({"params", "--all", "--set", c.setting});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.err.empty()) << outcome.err;
        const std::vector<Row> now = ElementRows(outcome.out);
        ASSERT_EQ(now.size(), rows.size());
        const uint32_t index = c.setting[0] == '#' ? bypasses.back() : IndicesOf(now, c.name).at(0);
        EXPECT_EQ(outcome.out.rfind("set " + c.name + " (#" + std::to_string(index) + ") to " + c.took + "\n", 0), 0u)
            << outcome.out;
        EXPECT_EQ(now[index].value, c.took);
        // Nothing else changed.
        for (const Row& row : now) {
            if (row.index != index) {
                EXPECT_EQ(row.value, rows[row.index].value) << row.name;
            }
        }
    }

    // The element parameter behind a host parameter is the same one: set either way, both show it.
    const Outcome both = RunHost({"params", "--all", "--set", "Enable Stereoizer=1"});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    EXPECT_NE(LineOf(both.out, "Enable Stereoize").find("On (1)"), std::string::npos) << both.out;
}

// A --set that names no parameter, or several, or a value the parameter cannot take, is refused
// in one line before any audio is touched: no output appears.
TEST(ParamsCommandTest, RefusedSettingsLeaveNoOutput)
{
    const std::vector<Row> rows = ElementRows(RunHost({"params", "--all"}).out);
    ASSERT_FALSE(rows.empty());
    std::string candidates;
    const std::vector<uint32_t> bypasses = IndicesOf(rows, "Bypass");
    for (size_t k = 0; k < bypasses.size(); ++k)
        candidates += (k == 0 ? "" : k + 1 == bypasses.size() ? " and " : ", ") + ("#" + std::to_string(bypasses[k]));
    const std::string count = std::to_string(rows.size());
    const std::string last = "#" + std::to_string(rows.size() - 1);
    struct Case {
        std::string setting;
        std::string mentions;
    };
    const Case cases[] = {
        {"Bypass=1", "'Bypass' is the name of " + std::to_string(bypasses.size()) + " element parameters, " +
                         candidates + "; set one by its index"},
        {"#" + count + "=1", "#" + count + " is beyond the element list, which holds #0 to " + last},
        {"#99999999999999999999999=1", "is beyond the element list"},
        {"#x=1", "no parameter is named '#x'"},
        {"Stereoizer Mode=Mono", "Stereoizer Mode (#" + std::to_string(IndicesOf(rows, "Stereoizer Mode").at(0)) +
                                     ") has no choice 'Mono'; its choices: Haas (0), Velvet (1)"},
        {"Stereoizer Mode=2", "has no choice '2'"},
        {"Prevent Antiphase=2", "takes values from 0 to 1, not 2"},
        {"Prevent Antiphase=yes", "takes a number from 0 to 1, not 'yes'"},
    };
    ScratchFolder folder("pellux-params");
    WriteWave(folder.File("in.wav"), 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // A valid --set first: the refused one stops the run before either is applied.
        const Outcome outcome = RunHost({"process", folder.File("in.wav").string(), folder.File("out.wav").string(),
                                         "--set", "Width=20", "--set", c.setting});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err.rfind("pellux-host: --set: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        for (const auto& file : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_EQ(file.path().filename(), "in.wav");
    }
}

// A parameter that the library keeps in the machine-wide settings is told when set, with the file
// that keeps it: in $XDG_CONFIG_HOME, nowhere else, and for every later run until it is reset.
TEST(ParamsCommandTest, AMachineWideSettingIsToldAndKeptInTheConfigFolder)
{
    ScratchFolder folder("pellux-settings");
    const std::filesystem::path home = folder.File("home"), config = folder.File("config");
    std::filesystem::create_directory(home);
    const ScopedEnvironment noOverride("QX_REGISTRY_FOLDER", std::nullopt);
    const ScopedEnvironment homeFolder("HOME", home.string());
    const ScopedEnvironment configFolder("XDG_CONFIG_HOME", config.string());
    const char* name = "Global AutoGain Legacy Behavior";
    auto valueNow = [&] {
        const std::optional<Row> row = RowOf(ElementRows(RunHost({"params", "--all"}).out), name);
        return row ? row->value : "";
    };
    ASSERT_EQ(valueNow(), "On (1)");

    // Refused with a later --set: the setting is not written.
    const Outcome refused = RunHost({"params", "--set", std::string(name) + "=0", "--set", "Bypass=1"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(valueNow(), "On (1)");

    const Outcome set = RunHost({"params", "--set", std::string(name) + "=0"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::filesystem::path file = config / "Tavrion" / "CurrentUser.registry";
    const std::optional<Row> row = RowOf(ElementRows(RunHost({"params", "--all"}).out), name);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(set.err, "pellux-host: " + std::string(name) + " (#" + std::to_string(row->index) +
                           ") is kept in the settings for every instance: " + file.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(valueNow(), "Off (0)") << "a later run keeps it";
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "nothing is written into the home folder";

    // Another config folder starts from the default again; removing the file resets it.
    {
        const ScopedEnvironment otherConfig("XDG_CONFIG_HOME", folder.File("other").string());
        EXPECT_EQ(valueNow(), "On (1)");
    }
    std::filesystem::remove(file);
    EXPECT_EQ(valueNow(), "On (1)");
}

}  // namespace
