#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/ProcessCall.h"
#include "host/StateChunkAccess.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/TestSignals.h"

// A host's automation on its audio thread, through the library's exported entry. This program
// pumps none of the library's timers, so no idle pass runs: as in a host without the editor, whose
// UI thread has no message loop of ours.
namespace {

constexpr uint32_t kUI = Util::kUIThread;
constexpr uint32_t kProcessing = Util::kProcessingThread;
constexpr uint32_t kSetAutomatable = HostProtocol::ToNumber(HostProtocol::Selector::SetParameterValue);
constexpr uint32_t kSetFull = HostProtocol::ToNumber(HostProtocol::Selector::SetFullParameterValue);
constexpr uint32_t kGetFull = HostProtocol::ToNumber(HostProtocol::Selector::GetFullParameterValue);
constexpr uint32_t kBlock = 512;
constexpr size_t kRate = 48000;
// The automatable list: "Global Bypass", "Enable Stereoize", "Stereoize Amt", "Width".
constexpr uint32_t kGlobalBypass = 0;
constexpr uint32_t kEnableStereoize = 1;
constexpr uint32_t kStereoizeAmount = 2;
constexpr uint32_t kWidth = 3;

struct Stereo {
    std::vector<float> left, right;
};

Stereo Noise(size_t frames, unsigned seed)
{
    return {DSPTest::Noise(frames, seed, 0.3f), DSPTest::Noise(frames, seed + 1, 0.3f)};
}

bool SameFrom(const Stereo& a, const Stereo& b, size_t from)
{
    const size_t bytes = (a.left.size() - from) * sizeof(float);
    return std::memcmp(a.left.data() + from, b.left.data() + from, bytes) == 0 &&
           std::memcmp(a.right.data() + from, b.right.data() + from, bytes) == 0;
}

class HostAutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        instance_ = PluginTest::MakeLibraryInstance(host_);
        ASSERT_NE(instance_, nullptr);
        std::vector<Host::ParameterInfo> parameters;
        ASSERT_EQ(Host::ParameterAccess(*instance_, Host::ParameterList::kFull).Describe(parameters), 0);
        for (uint32_t i = 0; i < parameters.size(); ++i) {
            if (parameters[i].name == "Stereoizer Mode")
                stereoizerMode_ = i;
            if (parameters[i].name == "Global Bypass")
                bypassSwitches_.push_back(i);
        }
        ASSERT_NE(stereoizerMode_, UINT32_MAX);
        // The global element's own and those that follow it: the three gain stages' and the
        // imager's.
        ASSERT_EQ(bypassSwitches_.size(), 5u);
    }

    // Selector 11 or 15 on the host's audio thread, with a block of the host's own.
    int32_t Set(uint32_t selector, uint32_t index, float value) const
    {
        HostProtocol::ParameterValueBlock block{index, value};
        return instance_->Call(selector, kProcessing, &block);
    }

    // Whole blocks of the sound through selector 23, in place.
    void Process(Stereo& sound)
    {
        for (size_t at = 0; at + kBlock <= sound.left.size(); at += kBlock) {
            float* channels[2] = {sound.left.data() + at, sound.right.data() + at};
            ASSERT_EQ(call_.Run(*instance_, kBlock, channels, 2, position_), 0);
            position_ += kBlock;
        }
    }

    Host::HostSide host_;
    std::unique_ptr<Host::PluginInstance> instance_;
    Host::ProcessCall call_;
    int64_t position_ = 0;
    uint32_t stereoizerMode_ = UINT32_MAX;
    std::vector<uint32_t> bypassSwitches_;
};

// Each kind of parameter set between blocks on the audio thread, and the blocks that apply it,
// allocate nothing.
TEST_F(HostAutomationTest, SetsOnTheAudioThreadAllocateNothing)
{
    struct Case {
        const char* name;
        uint32_t selector;
        uint32_t index;
        float values[2];
    };
    const Case cases[] = {
        {"Global Bypass", kSetAutomatable, kGlobalBypass, {1.0f, 0.0f}},
        {"Enable Stereoize (bool)", kSetAutomatable, kEnableStereoize, {0.0f, 1.0f}},
        {"Stereoize Amt (float)", kSetAutomatable, kStereoizeAmount, {90.0f, 10.0f}},
        {"Width (float)", kSetAutomatable, kWidth, {-40.0f, 80.0f}},
        {"Stereoizer Mode (enum)", kSetFull, stereoizerMode_, {0.0f, 1.0f}},
    };
    Stereo sound = Noise(kRate, 1);
    // The first second settles what the instance prepares on first use.
    Process(sound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const float value : c.values) {
            Stereo blocks = Noise(8 * kBlock, 3);
            TestSupport::AllocationCounter counter;
            ASSERT_EQ(Set(c.selector, c.index, value), 0);
            Process(blocks);
            EXPECT_EQ(counter.Count(), 0u) << value;
        }
    }
}

// "Global Bypass" switched by the host on its audio thread bypasses every element: after the
// smooth bypass the output is the input, sample for sample; switched off, the product processes
// again. Every element's own switch follows on its processing side.
TEST_F(HostAutomationTest, GlobalBypassFromTheAudioThreadReachesTheSound)
{
    ASSERT_EQ(Set(kSetAutomatable, kWidth, -60.0f), 0);
    for (const float bypass : {1.0f, 0.0f, 1.0f}) {
        SCOPED_TRACE(bypass);
        ASSERT_EQ(Set(kSetAutomatable, kGlobalBypass, bypass), 0);
        const Stereo input = Noise(kRate, 5);
        Stereo output = input;
        Process(output);
        if (bypass == 1.0f)
            EXPECT_TRUE(SameFrom(output, input, kRate / 2));
        else
            EXPECT_FALSE(SameFrom(output, input, kRate / 2));
        for (const uint32_t index : bypassSwitches_) {
            HostProtocol::ParameterValueBlock block{index, -1.0f};
            ASSERT_EQ(instance_->Call(kGetFull, kProcessing, &block), 0);
            EXPECT_EQ(block.value, bypass) << index;
        }
    }
}

// A host without our idle pass (no editor, or none pumped yet) reads a value on its UI thread or
// saves the state right after a set on its audio thread: both give what the instance accepted,
// also for the first set of a parameter, and the saved state brings it to another instance.
TEST_F(HostAutomationTest, AReadAndASaveRightAfterAnAudioThreadSetGiveTheNewValue)
{
    constexpr uint32_t kGetAutomatable = HostProtocol::ToNumber(HostProtocol::Selector::GetParameterValue);
    constexpr uint32_t kSavedByThisVersion = 2000;
    struct Case {
        const char* name;
        uint32_t set, get, index;
        float value;
    };
    const Case cases[] = {
        {"Global Bypass", kSetAutomatable, kGetAutomatable, kGlobalBypass, 1.0f},
        {"Enable Stereoize", kSetAutomatable, kGetAutomatable, kEnableStereoize, 1.0f},
        {"Stereoize Amt (the stereoizer's delay, 1 to 20 ms)", kSetAutomatable, kGetAutomatable, kStereoizeAmount,
         12.5f},
        {"Width", kSetAutomatable, kGetAutomatable, kWidth, -42.0f},
        {"Width again", kSetAutomatable, kGetAutomatable, kWidth, 64.0f},
        {"Stereoizer Mode (full list)", kSetFull, kGetFull, stereoizerMode_, 0.0f},
    };
    const auto get = [](const Host::PluginInstance& instance, const Case& c) {
        HostProtocol::ParameterValueBlock block{c.index, -999.0f};
        EXPECT_EQ(instance.Call(c.get, kUI, &block), 0);
        return block.value;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor open on this thread for the second half: the read then also moves its controls.
        if (&c == &cases[std::size(cases) / 2]) {
            HostProtocol::EditorBlock open{};
            open.operation = HostProtocol::kEditorOpen;
            ASSERT_EQ(instance_->Call(HostProtocol::Selector::EditorCommand, kUI, &open), 0);
        }
        ASSERT_NE(get(*instance_, c), c.value) << "a set that changes the value";
        std::thread audio([&] { EXPECT_EQ(Set(c.set, c.index, c.value), 0); });
        audio.join();
        EXPECT_EQ(get(*instance_, c), c.value);

        const std::vector<uint8_t> chunk = PluginTest::StateChunkOf(*instance_);
        Host::HostSide otherHost;
        const std::unique_ptr<Host::PluginInstance> other = PluginTest::MakeLibraryInstance(otherHost);
        ASSERT_NE(other, nullptr);
        bool failed = true;
        ASSERT_EQ(Host::StateChunkAccess(*other).Set(chunk, kSavedByThisVersion, failed), 0);
        EXPECT_FALSE(failed);
        EXPECT_EQ(get(*other, c), c.value) << "the saved state";
    }
    HostProtocol::EditorBlock close{};
    close.operation = HostProtocol::kEditorClose;
    EXPECT_EQ(instance_->Call(HostProtocol::Selector::EditorCommand, kUI, &close), 0);
}

// The host automates on its audio thread while its UI thread runs the idle pass, reads the values
// and saves the state: the two meet only through the instance's own hand-offs. At the end the UI
// side agrees with what the host last set.
TEST(HostAutomationThreadsTest, TheIdlePassMeetsTheAudioThreadsSets)
{
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host);
    uint32_t words[4] = {};
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    kUI, plugin.get(), words),
              0);
    auto call = [&](uint32_t selector, uint32_t thread, uint32_t index, float value) {
        HostProtocol::ParameterValueBlock block{index, value};
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, selector, thread, plugin.get(), &block), 0);
        return block.value;
    };
    constexpr int kRounds = 400;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left = DSPTest::Noise(kBlock, 7, 0.3f), right = DSPTest::Noise(kBlock, 8, 0.3f);
        float* channels[2] = {left.data(), right.data()};
        Host::ProcessCall process;
        for (int round = 0; round < kRounds; ++round) {
            call(kSetAutomatable, kProcessing, kGlobalBypass, static_cast<float>(round % 3 == 0));
            call(kSetAutomatable, kProcessing, kWidth, static_cast<float>(round % 200) - 100.0f);
            process.Load(kBlock, channels, 2, static_cast<int64_t>(round) * kBlock);
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                  kProcessing, plugin.get(), process.Block().Data());
        }
        call(kSetAutomatable, kProcessing, kGlobalBypass, 1.0f);
        call(kSetAutomatable, kProcessing, kWidth, 25.0f);
        done.store(true);
    });
    while (!done.load()) {
        plugin->IdleTick();
        call(10, kUI, kGlobalBypass, 0.0f);
        call(10, kUI, kWidth, 0.0f);
        PluginTest::SaveState(*plugin);
    }
    audio.join();
    plugin->IdleTick();
    EXPECT_EQ(call(10, kUI, kGlobalBypass, 0.0f), 1.0f);
    EXPECT_EQ(call(10, kUI, kWidth, 0.0f), 25.0f);
}

}  // namespace
