#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ThreadRoles.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/ProcessCall.h"
#include "host/StateChunkAccess.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ForeignChunk.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/TestSignals.h"

// The auto-gain switches through the shared library's exported entry, as a host reaches them:
// the full parameter list (selectors 14 and 15), the state chunk (selector 32) and the sound.
namespace {

constexpr uint32_t kUI = Util::kUIThread;
constexpr uint32_t kProcessing = Util::kProcessingThread;
constexpr uint32_t kRate = 48000;
constexpr uint32_t kSavedByThisVersion = 2000;
// The automatable list: "Global Bypass", "Enable Stereoize", "Stereoize Amt", "Width".
constexpr uint32_t kWidth = 3;

struct Stereo {
    std::vector<float> left, right;
};

// Two independent pink noises, about −26 dBFS RMS each: far from clipping when widened.
Stereo PinkNoise(size_t frames, unsigned seed)
{
    return {DSPTest::PinkNoise(frames, seed), DSPTest::PinkNoise(frames, seed + 1)};
}

// The auto-gain followers' measure of a level: the mean of |L| + |R|, from frame `from` on.
double Measure(const Stereo& sound, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < sound.left.size(); ++i)
        sum += std::fabs(double(sound.left[i])) + std::fabs(double(sound.right[i]));
    return sum / static_cast<double>(sound.left.size() - from);
}

// The settings store of the product, cleared of the machine-wide switches the tests change:
// they outlive the instance.
class StoredSwitches {
public:
    StoredSwitches() : store_(Key()) { Clear(); }
    ~StoredSwitches() { Clear(); }

private:
    static String Key()
    {
        const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
        return String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode());
    }
    void Clear()
    {
        for (const char* name :
             {"Params.Global.Bool.Global AutoGain Legacy Behavior", "Params.Gain Input.Bool.Auto Gain Enable",
              "Params.Gain Output.Bool.Auto Gain Enable", "Params.Stereo Imager.Bool.Auto Gain Enable"})
            store_.DeleteValue(name);
    }

    Util::ConfigFile store_;
};

class AutoGainLinkProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        instance_ = PluginTest::MakeLibraryInstance(host_);
        ASSERT_NE(instance_, nullptr);
        std::vector<Host::ParameterInfo> parameters;
        ASSERT_EQ(Full().Describe(parameters), 0);
        names_.clear();
        for (const Host::ParameterInfo& p : parameters)
            names_.push_back(p.name);
        // The link holds the trim's switch only without the legacy behaviour.
        Set(kUI, "Global AutoGain Legacy Behavior", 0, 0.0f);
    }
    // The instance first: it stores its machine-wide switches as it goes.
    void TearDown() override { instance_.reset(); }

    Host::ParameterAccess Full() const { return Host::ParameterAccess(*instance_, Host::ParameterList::kFull); }

    // The full list names an element's parameters without the element; the elements come in name
    // order, so the n-th parameter of a name belongs to the n-th element that has one.
    std::vector<uint32_t> IndicesOf(const std::string& name) const
    {
        std::vector<uint32_t> found;
        for (uint32_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name)
                found.push_back(i);
        }
        return found;
    }
    uint32_t IndexOf(const std::string& name, size_t occurrence) const
    {
        const std::vector<uint32_t> found = IndicesOf(name);
        EXPECT_LT(occurrence, found.size()) << name;
        return occurrence < found.size() ? found[occurrence] : 0;
    }
    // "Global AutoGain Enable", the "Auto Gain Enable" of "Gain Input", "Gain Output" and "Stereo
    // Imager", and the trim stage's "Gain Output Trim Enable" (the third stage of the three that
    // carry one; those of the input and output stages are no switch of the trim).
    std::vector<uint32_t> LinkedSwitches() const
    {
        std::vector<uint32_t> linked = IndicesOf("Auto Gain Enable");
        EXPECT_EQ(linked.size(), 3u);
        linked.push_back(IndexOf("Global AutoGain Enable", 0));
        linked.push_back(IndexOf("Gain Output Trim Enable", 2));
        return linked;
    }
    void ExpectAllLinked(bool on) const
    {
        for (uint32_t index : LinkedSwitches()) {
            float value = -1.0f;
            ASSERT_EQ(Full().Get(kUI, index, value), 0);
            EXPECT_EQ(value, on ? 1.0f : 0.0f) << names_[index] << " at " << index;
        }
    }
    void Set(uint32_t thread, const std::string& name, size_t occurrence, float value) const
    {
        ASSERT_EQ(Full().Set(thread, IndexOf(name, occurrence), value), 0);
    }

    // 512-frame blocks through selector 23; the allocations of the blocks after the first second.
    Stereo Process(const Stereo& input, size_t& allocations) const
    {
        Stereo output = input;
        Host::ProcessCall call;
        constexpr uint32_t kBlock = 512;
        std::unique_ptr<TestSupport::AllocationCounter> counter;
        for (size_t at = 0; at + kBlock <= output.left.size(); at += kBlock) {
            if (at >= kRate && !counter)
                counter = std::make_unique<TestSupport::AllocationCounter>();
            float* channels[2] = {output.left.data() + at, output.right.data() + at};
            if (call.Run(*instance_, kBlock, channels, 2, static_cast<int64_t>(at)) != 0)
                ADD_FAILURE() << "block at " << at;
        }
        allocations = counter ? counter->Count() : 0;
        return output;
    }

    StoredSwitches stored_;
    Host::HostSide host_;
    std::unique_ptr<Host::PluginInstance> instance_;
    std::vector<std::string> names_;
};

// Selector 15 on any one of the linked switches switches every one of them.
TEST_F(AutoGainLinkProtocolTest, OneSwitchSetThroughTheFullListSwitchesThemAll)
{
    struct Case {
        const char* name;
        size_t occurrence;
    };
    const Case cases[] = {
        {"Global AutoGain Enable", 0},
        {"Auto Gain Enable", 2},
        {"Gain Output Trim Enable", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool on : {true, false}) {
            Set(kUI, c.name, c.occurrence, on ? 1.0f : 0.0f);
            ExpectAllLinked(on);
        }
    }
}

// On the processing thread selector 15 writes the processing side alone; the UI copy, and with
// it the link, follow at the instance's idle pass (the instance linked into this program, whose
// idle pass the test runs; the processing thread itself does no more than before).
TEST(AutoGainLinkInProcessTest, AProcessingThreadSetSwitchesThemAllAtTheIdlePass)
{
    const StoredSwitches stored;
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host);
    // The full list: the set's elements in name order, each one's parameters in name order.
    auto indexOf = [&](const char* element, const char* param) {
        uint32_t index = 0;
        for (const auto& [name, dispatcher] : plugin->GetTransform()->GetDSPSet().GetElements()) {
            for (const auto& entry : dispatcher->GetParams()) {
                if (name == element && entry.first == param)
                    return index;
                ++index;
            }
        }
        ADD_FAILURE() << element << "." << param;
        return index;
    };
    auto call = [&](uint32_t selector, uint32_t thread, uint32_t index, float value) {
        HostProtocol::ParameterValueBlock block{index, value};
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, selector, thread, plugin.get(), &block), 0);
        return block.value;
    };
    const char* const linked[][2] = {
        {"Global", "Global AutoGain Enable"},
        {"Gain Input", "Auto Gain Enable"},
        {"Gain Output", "Auto Gain Enable"},
        {"Stereo Imager", "Auto Gain Enable"},
        {"Gain Output Trim", "Gain Output Trim Enable"},
    };
    // Started (selector 5), as a host starts an instance before its idle work runs.
    uint32_t words[4] = {};
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    kUI, plugin.get(), words),
              0);
    call(15, kUI, indexOf("Global", "Global AutoGain Legacy Behavior"), 0.0f);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        call(15, kProcessing, indexOf("Global", "Global AutoGain Enable"), on ? 1.0f : 0.0f);
        plugin->IdleTick();
        for (const auto& l : linked)
            EXPECT_EQ(call(14, kUI, indexOf(l[0], l[1]), -1.0f), on ? 1.0f : 0.0f) << l[0] << "." << l[1];
    }
}

// A host restores a session whose chunk holds "Global AutoGain Enable" on and every other switch
// off (the trim's is in the chunk too; the elements' own come from the machine-wide settings).
TEST_F(AutoGainLinkProtocolTest, AStateChunkWithTheGlobalSwitchOnSwitchesThemAll)
{
    const std::string off = PluginTest::TextOfChunk(PluginTest::StateChunkOf(*instance_));
    const size_t name = off.find("\"Global AutoGain Enable\"");
    ASSERT_NE(name, std::string::npos) << off;
    const std::string falseValue = "\"Value\" : false";
    const size_t value = off.find(falseValue, name);
    ASSERT_NE(value, std::string::npos);
    ASSERT_LT(value, off.find('}', name));
    std::string on = off;
    on.replace(value, falseValue.size(), "\"Value\" : true");

    bool failed = true;
    ASSERT_EQ(Host::StateChunkAccess(*instance_).Set(PluginTest::ChunkOf(on), kSavedByThisVersion, failed), 0);
    EXPECT_FALSE(failed);
    ExpectAllLinked(true);
    ASSERT_EQ(Host::StateChunkAccess(*instance_).Set(PluginTest::ChunkOf(off), kSavedByThisVersion, failed), 0);
    EXPECT_FALSE(failed);
    ExpectAllLinked(false);
}

// Uncorrelated pink noise widened by +100 % comes out about 3.9 dB louder; with the link on (and
// the legacy behaviour off, so that the output trim takes part) the path ends at the input's
// level as the followers measure it. The modules correct their own level; the trim, which
// corrects only what they leave, must not undo that.
TEST_F(AutoGainLinkProtocolTest, WidenedPinkNoiseLeavesAtTheInputsLevel)
{
    const Stereo input = PinkNoise(kRate * 8, 59);
    // Past four time constants of the followers.
    const size_t settled = kRate * 4;
    for (bool autoGain : {false, true}) {
        SCOPED_TRACE(autoGain);
        TearDown();
        SetUp();
        ASSERT_EQ(Host::ParameterAccess(*instance_, Host::ParameterList::kAutomatable).Set(kUI, kWidth, 100.0f), 0);
        Set(kUI, "Global AutoGain Enable", 0, autoGain ? 1.0f : 0.0f);
        size_t allocations = 0;
        const Stereo output = Process(input, allocations);
        EXPECT_EQ(allocations, 0u);
        const double gainDb = 20.0 * std::log10(Measure(output, settled) / Measure(input, settled));
        if (autoGain)
            EXPECT_NEAR(gainDb, 0.0, 0.1);
        else
            EXPECT_GT(gainDb, 3.0);
    }
}

}  // namespace
