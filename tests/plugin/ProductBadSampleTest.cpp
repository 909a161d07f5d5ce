#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/ProcessCall.h"
#include "tests/support/BadSamples.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/TestSignals.h"

// A bad sample from the host through the shared library's exported entry, as a host sends it.
namespace {

constexpr uint32_t kUI = Util::kUIThread;
// The automatable list's "Width".
constexpr uint32_t kWidth = 3;

// Every crossover type, with the channel operations' phase rotation on (its all-pass filters are
// recursive), set through the full parameter list (selector 15) as a host's generic editor sets
// them: one NaN at frame 200 comes out as it is, the output is finite again two blocks after it
// came out, and once the all-pass has rung out it is what the same noise without the NaN gives,
// within 1e-5.
TEST(ProductBadSampleTest, OneNaNLeavesTheOutputOnceItHasPassed)
{
    constexpr size_t kFrames = 16384;
    constexpr size_t kBad = 200;
    constexpr size_t kRingOut = 2400;
    struct Case {
        const char* name;
        float type;
        uint32_t block;
    };
    const Case cases[] = {
        {"Analog, 64", 0.0f, 64},     {"Digital, 64", 1.0f, 64},   {"Hybrid, 64", 2.0f, 64},
        {"Analog, 4096", 0.0f, 4096}, {"Digital, 441", 1.0f, 441}, {"Hybrid, 441", 2.0f, 441},
    };
    const std::vector<float> left = DSPTest::Noise(kFrames, 21, 0.5f), right = DSPTest::Noise(kFrames, 22, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](bool withNaN) {
            std::array<std::vector<float>, 2> out = {left, right};
            Host::HostSide host;
            std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
            EXPECT_NE(instance, nullptr);
            if (instance == nullptr)
                return out;
            Host::ParameterAccess full(*instance, Host::ParameterList::kFull);
            std::vector<Host::ParameterInfo> parameters;
            EXPECT_EQ(full.Describe(parameters), 0);
            std::map<std::string, uint32_t> index;
            for (uint32_t i = 0; i < parameters.size(); ++i)
                index.emplace(parameters[i].name, i);
            for (const char* name : {"Crossover Type", "Rotate Phase", "Phase Rotation Amount"})
                EXPECT_EQ(index.count(name), 1u) << name;
            EXPECT_EQ(full.Set(kUI, index["Crossover Type"], c.type), 0);
            EXPECT_EQ(full.Set(kUI, index["Rotate Phase"], 1.0f), 0);
            EXPECT_EQ(full.Set(kUI, index["Phase Rotation Amount"], 100.0f), 0);
            EXPECT_EQ(Host::ParameterAccess(*instance, Host::ParameterList::kAutomatable).Set(kUI, kWidth, 50.0f), 0);
            float type = -1.0f;
            EXPECT_EQ(full.Get(kUI, index["Crossover Type"], type), 0);
            EXPECT_EQ(type, c.type);

            if (withNaN)
                out[0][kBad] = std::numeric_limits<float>::quiet_NaN();
            Host::ProcessCall call;
            for (size_t done = 0; done < kFrames; done += c.block) {
                const auto n = static_cast<uint32_t>(std::min<size_t>(c.block, kFrames - done));
                float* channels[2] = {out[0].data() + done, out[1].data() + done};
                EXPECT_EQ(call.Run(*instance, n, channels, 2, static_cast<int64_t>(done)), 0);
            }
            return out;
        };
        const auto clean = run(false);
        const auto hit = run(true);
        const size_t cameOut = TestSupport::FirstNonFinite(hit);
        ASSERT_GE(cameOut, kBad);
        ASSERT_LT(cameOut, kFrames) << "the NaN passes out as it is";
        const size_t finiteFrom = cameOut + 2 * c.block;
        ASSERT_LT(finiteFrom + kRingOut, kFrames);
        ASSERT_NO_FATAL_FAILURE(TestSupport::ExpectRecovered(hit, clean, kBad, finiteFrom, kRingOut));
    }
}

}  // namespace
