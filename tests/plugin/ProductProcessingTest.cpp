#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ControllerSet.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "platform/host/ArgumentBlock.h"
#include "platform/host/HostSide.h"
#include "platform/host/ParameterAccess.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/ProcessCall.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/InProcessInstance.h"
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

// The elements of an instance of the library, by selector 38, in the set's order.
std::vector<void*> ElementsOf(const Host::PluginInstance& instance)
{
    HostProtocol::DebugControlBlock block{};
    EXPECT_EQ(instance.Call(38, kUI, &block), 0);
    std::vector<void*> elements;
    block.operation = 1;
    for (uint32_t index = 0, count = block.count; index < count; ++index) {
        block.index = index;
        EXPECT_EQ(instance.Call(38, kUI, &block), 0);
        elements.push_back(block.element);
    }
    return elements;
}

// A host that sets as its first format the one it created the instance with gets the elements it
// made: nothing is built twice. A format that differs rebuilds them.
TEST(ProductProcessingTest, TheCreationFormatSetAgainKeepsTheElements)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    Host::CreateSettings settings;
    settings.sampleRate = 48000.0f;
    settings.channelConfig = 1;
    Host::PluginInstance instance(*library, host, settings);
    ASSERT_EQ(instance.CreateResult(), 0);
    const std::vector<void*> made = ElementsOf(instance);
    ASSERT_FALSE(made.empty());
    ASSERT_EQ(PluginTest::SetFormat(instance, kUI, 48000.0f, 1), 0);
    EXPECT_EQ(ElementsOf(instance), made);
    ASSERT_EQ(PluginTest::SetFormat(instance, kUI, 44100.0f, 1), 0);
    EXPECT_NE(ElementsOf(instance), made);
}

// Every result stream that an element of the set publishes, its children's included, subscribed.
void SubscribeEveryStream(DSP::Element& element, std::vector<std::shared_ptr<DSP::Meter::MeterSubscriberSentry>>& out)
{
    for (const auto& [name, object] : element.GetKeyValueObjects()) {
        if (auto* stream = dynamic_cast<DSP::Meter::MeterResultDelegateBase*>(object))
            out.push_back(std::make_shared<DSP::Meter::MeterSubscriberSentry>(stream));
    }
    for (unsigned i = 0; i < element.GetNumChildren(); ++i)
        SubscribeEveryStream(*element.GetChild(i), out);
}

// The same through the product's transform in this program, with every meter stream that the
// elements publish subscribed, so that the meters measure and deliver while the blocks run.
TEST(ProductProcessingTest, WithEveryMeterSubscribedBlocksAllocateNothing)
{
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
    DSP::TransformBase* transform = plugin->GetTransform();
    ASSERT_NE(transform, nullptr);
    std::vector<std::shared_ptr<DSP::Meter::MeterSubscriberSentry>> sentries;
    for (const auto& [name, element] : transform->GetDSPSet().GetElements())
        SubscribeEveryStream(*element, sentries);
    DSP::ElementDispatcher* imager = transform->GetDSPSet().FindElement("Stereo Imager");
    ASSERT_NE(imager, nullptr);
    imager->SetParamValue(DSP::kUISide, "Band 1 Width Percent", DSP::ElementParamValue(50.0f));
    imager->SetParamValue(DSP::kUISide, "Enable Stereoizer", DSP::ElementParamValue(true));

    const std::vector<float> sourceLeft = DSPTest::Noise(4096, 5, 0.3f), sourceRight = DSPTest::Noise(4096, 6, 0.3f);
    std::vector<float> left(4096), right(4096);
    float* channels[2] = {left.data(), right.data()};
    auto run = [&](unsigned frames) {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        transform->ProcessBlock(frames, channels);
    };
    for (unsigned frames : {512u, 4096u, 64u, 1u})
        run(frames);
    SCOPED_TRACE(testing::Message() << sentries.size() << " streams subscribed");
    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 8; ++k) {
        for (unsigned frames : {64u, 512u, 4096u, 1u, 333u})
            run(frames);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

// Uncorrelated noise widened to +100 % is about 4 dB louder; with the auto-gain button on (as a
// new instance has it, the legacy behaviour: the module corrects its own level and the output
// trim is left alone), the output keeps the input's loudness.
TEST(ProductProcessingTest, AutoGainKeepsTheLoudnessOfAWidenedSignal)
{
    const std::vector<float> sourceLeft = DSPTest::Noise(48000 * 4, 7, 0.2f);
    const std::vector<float> sourceRight = DSPTest::Noise(48000 * 4, 8, 0.2f);
    // Output level over input level in dB, over the last second.
    auto gainDb = [&](bool autoGain) {
        Host::HostSide host;
        std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
        DSP::TransformBase* transform = plugin->GetTransform();
        const std::shared_ptr<Controller::BypassAutoGainController>& controller = plugin->GetBypassAutoGainController();
        EXPECT_NE(controller, nullptr);
        if (controller == nullptr)
            return 0.0;
        DSP::DSPSetBase& set = transform->GetDSPSet();
        // A machine-wide setting, which another program may have left otherwise.
        set.FindElement("Global")
            ->GetControllerSet()
            .GetBoolController("Global AutoGain Legacy Behavior")
            ->SetValue(true);
        controller->GetAutoGainFlag().SetValue(autoGain);
        set.FindElement("Stereo Imager")
            ->SetParamValue(DSP::kUISide, "Band 1 Width Percent", DSP::ElementParamValue(100.0f));
        std::vector<float> left(512), right(512);
        double in = 0.0, out = 0.0;
        for (size_t at = 0; at + 512 <= sourceLeft.size(); at += 512) {
            std::copy_n(sourceLeft.begin() + static_cast<std::ptrdiff_t>(at), 512, left.begin());
            std::copy_n(sourceRight.begin() + static_cast<std::ptrdiff_t>(at), 512, right.begin());
            float* channels[2] = {left.data(), right.data()};
            transform->ProcessBlock(512, channels);
            if (at < sourceLeft.size() - 48000)
                continue;
            for (size_t i = 0; i < 512; ++i) {
                in +=
                    double(sourceLeft[at + i]) * sourceLeft[at + i] + double(sourceRight[at + i]) * sourceRight[at + i];
                out += double(left[i]) * left[i] + double(right[i]) * right[i];
            }
        }
        return 10.0 * std::log10(out / in);
    };
    EXPECT_GT(gainDb(false), 3.0);
    EXPECT_NEAR(gainDb(true), 0.0, 0.5);
}

}  // namespace
