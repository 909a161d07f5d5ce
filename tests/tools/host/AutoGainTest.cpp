#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ForeignChunk.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSignals.h"
#include "tests/tools/host/WaveFile.h"

// The auto-gain switches through `pellux-host`: a session restored with the global switch on,
// listed and processed as a host would, with the machine-wide legacy behaviour switched off.
namespace {

using HostTest::Outcome;
using HostTest::RunHost;
using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;
using namespace HostTest::WaveFile;

constexpr uint32_t kRate = 48000;

// The product's settings store with "Global AutoGain Legacy Behavior" off, as the instance keeps
// it under "SOFTWARE\Tavrion\PELLUXZYQK" (company and product code as `describe` tells them).
constexpr const char* kLegacyOffStore =
    "QxRegistry 1\n"
    "key\n"
    "key \"SOFTWARE\"\n"
    "key \"SOFTWARE\" \"Tavrion\"\n"
    "key \"SOFTWARE\" \"Tavrion\" \"PELLUXZYQK\"\n"
    "value \"Params.Global.Bool.Global AutoGain Legacy Behavior\" 4 00000000\n"
    "end\n";

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The values that `params --all` shows for an element parameter's name, in list order (elements
// in name order), as "On (1)" or "Off (0)"; other values as they stand.
std::vector<std::string> ElementValuesOf(const std::string& out, const std::string& name)
{
    std::vector<std::string> values;
    const size_t heading = out.find(" element parameters\n");
    if (heading == std::string::npos)
        return values;
    size_t start = out.find('\n', heading) + 1;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        end = end == std::string::npos ? out.size() : end;
        const std::string line = out.substr(start, end - start);
        const size_t at = line.find(name + " ");
        if (at != std::string::npos && at > 0 && !std::isalnum(static_cast<unsigned char>(line[at - 1]))) {
            const size_t value = line.find_first_not_of(' ', at + name.size());
            // The value ends where the row's note ("machine-wide setting", ...) starts.
            const std::string rest = value == std::string::npos ? "" : line.substr(value);
            values.push_back(rest.substr(0, rest.find("  ")));
        }
        start = end + 1;
    }
    return values;
}

// The followers' measure of a level: the mean of |L| + |R| from frame `from` on.
double Measure(const std::vector<float>& left, const std::vector<float>& right, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < left.size() && i < right.size(); ++i)
        sum += std::fabs(double(left[i])) + std::fabs(double(right[i]));
    return sum / static_cast<double>(left.size() - from);
}

class AutoGainTest : public ::testing::Test {
protected:
    // A state chunk as the instance writes it with its defaults (every auto-gain switch off),
    // with only "Global AutoGain Enable" turned on in its text.
    std::string StateWithGlobalSwitchOn()
    {
        const std::string fresh = folder_.File("fresh.state").string();
        const Outcome saved = RunHost({"params", "--save-state", fresh});
        EXPECT_EQ(saved.exitCode, 0) << saved.err;
        std::string text = PluginTest::TextOfChunk(ReadBytes(fresh));
        const size_t name = text.find("\"Global AutoGain Enable\"");
        const std::string off = "\"Value\" : false";
        const size_t value = name == std::string::npos ? name : text.find(off, name);
        EXPECT_TRUE(value != std::string::npos && value < text.find('}', name)) << text;
        if (value == std::string::npos)
            return fresh;
        text.replace(value, off.size(), "\"Value\" : true");
        const std::filesystem::path on = folder_.File("global-on.state");
        WriteBytes(on, PluginTest::ChunkOf(text));
        return on.string();
    }

    ScratchFolder folder_{"pellux-autogain"};
    // Every run of the host in this test reads the machine-wide settings from here.
    const std::filesystem::path registry_ = [this] {
        const std::filesystem::path store = folder_.File("registry");
        std::filesystem::create_directories(store);
        std::ofstream(store / "CurrentUser.registry") << kLegacyOffStore;
        return store;
    }();
    const ScopedEnvironment environment_{"QX_REGISTRY_FOLDER", registry_.string()};
};

// "Global AutoGain Enable", every "Auto Gain Enable" and the trim stage's "Gain Output Trim
// Enable" (the third of the three gain stages that carry one) are switched together.
TEST_F(AutoGainTest, AGlobalSwitchRestoredOrSetShowsEveryLinkedSwitchOn)
{
    const std::vector<std::vector<std::string>> ways = {
        {"params", "--all", "--load-state", StateWithGlobalSwitchOn()},
        {"params", "--all", "--set", "Global AutoGain Enable=1"},
    };
    for (const auto& arguments : ways) {
        SCOPED_TRACE(arguments[2]);
        const Outcome outcome = RunHost(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(ElementValuesOf(outcome.out, "Global AutoGain Legacy Behavior"), std::vector<std::string>{"Off (0)"});
        EXPECT_EQ(ElementValuesOf(outcome.out, "Global AutoGain Enable"), std::vector<std::string>{"On (1)"});
        EXPECT_EQ(ElementValuesOf(outcome.out, "Auto Gain Enable"), std::vector<std::string>(3, "On (1)"))
            << outcome.out;
        const std::vector<std::string> trim = ElementValuesOf(outcome.out, "Gain Output Trim Enable");
        ASSERT_EQ(trim.size(), 3u) << outcome.out;
        EXPECT_EQ(trim[2], "On (1)");
    }
}

// Uncorrelated pink noise widened by +100 % comes out about 4 dB louder; restored with the global
// switch on, the product gives it back at the input's level as the followers measure it.
TEST_F(AutoGainTest, WidenedPinkNoiseLeavesAtTheInputsLevel)
{
    const std::vector<float> left = DSPTest::PinkNoise(kRate * 8, 61);
    const std::vector<float> right = DSPTest::PinkNoise(kRate * 8, 62);
    Write(folder_.File("in.wav"), FloatStereo(left, right, kRate));
    // Past four time constants of the followers.
    const size_t settled = kRate * 4;
    const std::string state = StateWithGlobalSwitchOn();
    // Auto-gain off, the global switch restored from a state, the global switch set by name.
    const std::vector<std::vector<std::string>> ways = {
        {}, {"--load-state", state}, {"--set", "Global AutoGain Enable=1"}};
    for (const auto& way : ways) {
        const bool autoGain = !way.empty();
        SCOPED_TRACE(autoGain ? way[0] : "off");
        std::vector<std::string> arguments = {"process", folder_.File("in.wav").string(),
                                              folder_.File("out.wav").string(), "--set", "Width=100"};
        arguments.insert(arguments.end(), way.begin(), way.end());
        const Outcome outcome = RunHost(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::optional<std::vector<float>> outLeft = ReadFloatChannel(folder_.File("out.wav"), 0);
        const std::optional<std::vector<float>> outRight = ReadFloatChannel(folder_.File("out.wav"), 1);
        ASSERT_TRUE(outLeft && outRight);
        ASSERT_EQ(outLeft->size(), left.size());
        const double gainDb = 20.0 * std::log10(Measure(*outLeft, *outRight, settled) / Measure(left, right, settled));
        if (autoGain)
            EXPECT_NEAR(gainDb, 0.0, 0.1);
        else
            EXPECT_GT(gainDb, 3.0);
    }
}

}  // namespace
