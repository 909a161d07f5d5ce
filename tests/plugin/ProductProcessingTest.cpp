#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "platform/host/ArgumentBlock.h"
#include "platform/host/HostSide.h"
#include "platform/host/ParameterAccess.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/ProcessCall.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/TestSignals.h"

// The whole product through the shared library's exported entry, as a host runs it.
namespace {

constexpr uint32_t kUI = Util::kUIThread;
// The automatable list: "Global Bypass", "Enable Stereoize", "Stereoize Amt", "Width".
constexpr uint32_t kEnableStereoize = 1;
constexpr uint32_t kWidth = 3;

TEST(ProductProcessingTest, BlocksOfEverySizeAllocateNothing)
{
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
    ASSERT_NE(instance, nullptr);
    Host::ArgumentBlock words(16);
    ASSERT_EQ(instance->Call(5, kUI, words.Data()), 0);
    Host::ParameterAccess automatable(*instance, Host::ParameterList::kAutomatable);
    ASSERT_EQ(automatable.Set(kUI, kWidth, 50.0f), 0);
    ASSERT_EQ(automatable.Set(kUI, kEnableStereoize, 1.0f), 0);

    const std::vector<float> sourceLeft = DSPTest::Noise(4096, 3, 0.3f), sourceRight = DSPTest::Noise(4096, 4, 0.3f);
    std::vector<float> left(4096), right(4096);
    float* channels[2] = {left.data(), right.data()};
    Host::ProcessCall call;
    int64_t position = 0;
    // Fresh input every block: the buffers are processed in place.
    auto run = [&](uint32_t frames) {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        const int32_t result = call.Run(*instance, frames, channels, 2, position);
        position += frames;
        return result;
    };
    // The first blocks apply the settings and let every element set up what it keeps.
    for (uint32_t frames : {512u, 4096u, 64u, 1u})
        ASSERT_EQ(run(frames), 0);

    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 8; ++k) {
        for (uint32_t frames : {64u, 512u, 4096u, 1u, 333u})
            ASSERT_EQ(run(frames), 0);
    }
    EXPECT_EQ(counter.Count(), 0u);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
}

}  // namespace
