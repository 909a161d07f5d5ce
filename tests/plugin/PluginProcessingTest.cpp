#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "dsp/framework/HostTransport.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProbeTransform.h"

namespace {

using HostProtocol::ProcessBlockArgs;
using HostProtocol::TransportBlock;
using PluginTest::ObservedPlugin;
using PluginTest::ProbeTransform;

class PluginProcessingTest : public ::testing::Test {
protected:
    void SetUp() override { plugin_ = std::make_unique<ObservedPlugin>(host_, 48000.0f); }

    // Installs a probe transform with the named elements.
    ProbeTransform& Install(int elementCount = 0)
    {
        auto transform = std::make_unique<ProbeTransform>(*plugin_);
        for (int i = 0; i < elementCount; ++i)
            transform->Add(names_[static_cast<size_t>(i)]);
        ProbeTransform& probe = *transform;
        plugin_->ReplaceTransform(std::move(transform));
        return probe;
    }

    int32_t Call(HostProtocol::Selector selector, uint32_t threadIndex, void* args)
    {
        return PluginEntry::GuardedDispatch(HostProtocol::kMagic, HostProtocol::ToNumber(selector), threadIndex,
                                            plugin_.get(), args);
    }

    int32_t SetFormat(uint32_t threadIndex, float sampleRate, int32_t layout)
    {
        uint8_t block[8];
        std::memcpy(block, &sampleRate, 4);
        std::memcpy(block + 4, &layout, 4);
        return Call(HostProtocol::Selector::SetSampleRateAndLayout, threadIndex, block);
    }

    // A stereo block over this fixture's buffers.
    ProcessBlockArgs Block(uint32_t frames)
    {
        ProcessBlockArgs args{};
        args.frameCount = frames;
        args.channels = channels_.data();
        args.transport = &transport_;
        return args;
    }

    Host::HostSide host_;
    std::unique_ptr<ObservedPlugin> plugin_;
    std::vector<float> left_ = std::vector<float>(20000);
    std::vector<float> right_ = std::vector<float>(20000);
    std::array<float*, 2> channels_{left_.data(), right_.data()};
    TransportBlock transport_{};
    const std::array<const char*, 10> names_ = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
};

TEST_F(PluginProcessingTest, ALongHostBlockIsCutIntoSubBlocksThatMoveThePositionOn)
{
    ProbeTransform& probe = Install();
    transport_.samplePosition = 1000.0;
    transport_.samplePositionValid = 1;
    ProcessBlockArgs args = Block(20000);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);

    ASSERT_EQ(probe.subBlockCount, 3u);
    const unsigned frames[] = {8192, 8192, 3616};
    const int64_t positions[] = {1000, 9192, 17384};
    const size_t offsets[] = {0, 8192, 16384};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(probe.subBlocks[i].frames, frames[i]) << i;
        EXPECT_EQ(probe.subBlocks[i].samplePosition, positions[i]) << i;
        EXPECT_EQ(probe.subBlocks[i].firstChannel, left_.data() + offsets[i]) << i;
    }
    // The host's record is the host's.
    EXPECT_EQ(transport_.samplePosition, 1000.0);
    EXPECT_EQ(probe.GetFramesProcessed(), 20000u);
    // Outside a block nothing is known of the transport.
    EXPECT_EQ(plugin_->GetSamplePosition(), std::nullopt);
}

TEST_F(PluginProcessingTest, ABlockOfNoFramesRunsNothing)
{
    ProbeTransform& probe = Install(3);
    ProcessBlockArgs args = Block(0);
    EXPECT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_EQ(probe.subBlockCount, 0u);
    EXPECT_EQ(probe.set.processingServices, 0);
}

TEST_F(PluginProcessingTest, WithoutBuffersOrTransformNothingRuns)
{
    // No transform: the block leaves the buffers as they are.
    left_[5] = 0.25f;
    ProcessBlockArgs args = Block(512);
    EXPECT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_EQ(left_[5], 0.25f);

    ProbeTransform& probe = Install();
    args.channels = nullptr;
    EXPECT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_EQ(probe.subBlockCount, 0u);
    EXPECT_EQ(probe.set.processingServices, 1);
}

struct GroupCase {
    const char* name;
    bool withArray;
    bool secondPresent;
    uint32_t hostCount;
    uint32_t seenCount;
    bool firstSeen;
    bool secondSeen;
};

TEST_F(PluginProcessingTest, AuxiliaryGroupsAreTakenAsFarAsTheyAreComplete)
{
    ProbeTransform& probe = Install();
    std::array<float, 64> first{};
    std::array<float, 64> second{};
    std::array<float*, 30> pointers{};
    for (float*& p : pointers)
        p = first.data();
    const GroupCase cases[] = {
        {"complete pair", true, true, 2, 2, true, true},
        {"null after the first", true, false, 2, 1, true, false},
        {"no array keeps its count", false, true, 2, 2, false, false},
        {"more channels than a group carries", true, true, 30, 24, true, true},
        {"no channels", true, true, 0, 0, false, false},
    };
    for (const GroupCase& c : cases) {
        pointers[0] = first.data();
        pointers[1] = c.secondPresent ? second.data() : nullptr;
        probe.subBlockCount = 0;
        ProcessBlockArgs args = Block(8192 + 16);
        args.groupCount = 1;
        args.groupChannels[0] = c.withArray ? pointers.data() : nullptr;
        args.groupChannelCounts[0] = c.hostCount;
        ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0) << c.name;
        ASSERT_EQ(probe.subBlockCount, 2u) << c.name;
        const PluginTest::SubBlock& later = probe.subBlocks[1];
        EXPECT_EQ(later.groupCount, 1u) << c.name;
        EXPECT_EQ(later.groupChannelCounts[0], c.seenCount) << c.name;
        // The second sub-block sees the groups moved on by the first one's frames.
        EXPECT_EQ(later.firstGroupChannels[0], c.firstSeen ? first.data() + 8192 : nullptr) << c.name;
        EXPECT_EQ(later.firstGroupChannels[1], c.secondSeen ? second.data() + 8192 : nullptr) << c.name;
    }
    // Outside the block nothing is published.
    EXPECT_EQ(plugin_->GetAuxiliaryGroups().channels, nullptr);
}

TEST_F(PluginProcessingTest, AGroupCountAboveSixteenIsHeldToSixteen)
{
    ProbeTransform& probe = Install();
    ProcessBlockArgs args = Block(64);
    args.groupCount = 1000;
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    ASSERT_EQ(probe.subBlockCount, 1u);
    EXPECT_EQ(probe.subBlocks[0].groupCount, HostProtocol::kMaxAuxiliaryGroups);
}

TEST_F(PluginProcessingTest, TheBlockAsksTheTransportOfItsOwnRecord)
{
    ProbeTransform& probe = Install();
    transport_.tempo = 120.0;
    transport_.samplePosition = 30000.0;
    transport_.samplePositionValid = 1;
    ProcessBlockArgs args = Block(256);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_EQ(probe.subBlocks[0].samplesToNextBeat, 18000.0);
}

struct TransportCase {
    const char* name;
    double tempo;
    double position;
    bool positionValid;
    double hostSamplesToNextBeat;
    bool hostValueValid;
    std::optional<double> samplesToNextBeat;
};

TEST(PluginTransportTest, SamplesToTheNextBeatNeedAUsableTempo)
{
    const TransportCase cases[] = {
        {"within a beat", 120.0, 30000.0, true, 0, false, 18000.0},
        {"on a beat", 120.0, 48000.0, true, 0, false, 0.0},
        {"the host's value first", 120.0, 30000.0, true, 5.0, true, 5.0},
        {"tempo 0", 0.0, 30000.0, true, 0, false, std::nullopt},
        {"negative tempo", -120.0, 30000.0, true, 0, false, std::nullopt},
        {"no position", 120.0, 30000.0, false, 0, false, std::nullopt},
    };
    for (const TransportCase& c : cases) {
        TransportBlock record{};
        record.tempo = c.tempo;
        record.samplePosition = c.position;
        record.samplePositionValid = c.positionValid ? 1 : 0;
        record.samplesToNextBeat = c.hostSamplesToNextBeat;
        record.samplesToNextBeatValid = c.hostValueValid ? 1 : 0;
        const DSP::HostTransport transport = Plugin::ReadTransport(record);
        EXPECT_EQ(DSP::Transport::GetSamplesToNextBeat(&transport, 48000.0), c.samplesToNextBeat) << c.name;
    }
}

TEST(PluginTransportTest, TheRecordReadsAsTheElementsSeeIt)
{
    TransportBlock record{};
    record.samplePosition = -2.5;
    record.samplePositionValid = 1;
    record.state = 7;
    record.numerator = 3;
    record.denominator = 0;
    record.loopEnabled = 1;
    record.loopStart = 10.0;
    record.loopStartValid = 1;
    record.loopEnd = 20.0;
    DSP::HostTransport transport = Plugin::ReadTransport(record);
    EXPECT_EQ(DSP::Transport::GetSamplePosition(&transport), -3);
    // An unknown state is no state; a time signature needs both parts.
    EXPECT_EQ(DSP::Transport::GetTransportState(&transport), 0);
    EXPECT_FALSE(DSP::Transport::GetTimeSignature(&transport).numerator);
    // Loop values count only with the record's loop information valid.
    EXPECT_FALSE(DSP::Transport::GetLoop(&transport).looping);
    EXPECT_FALSE(DSP::Transport::GetLoop(&transport).start);

    record.samplePosition = 2.5;
    record.state = 3;
    record.denominator = 4;
    record.loopValid = 1;
    transport = Plugin::ReadTransport(record);
    EXPECT_EQ(DSP::Transport::GetSamplePosition(&transport), 3);
    EXPECT_TRUE(DSP::Transport::GetPlayState(&transport).playing);
    EXPECT_EQ(DSP::Transport::GetTimeSignature(&transport).denominator, 4u);
    const DSP::LoopRange loop = DSP::Transport::GetLoop(&transport);
    EXPECT_EQ(loop.looping, true);
    EXPECT_EQ(loop.start, 10.0f);
    // Its own valid flag is clear.
    EXPECT_FALSE(loop.end);
}

TEST_F(PluginProcessingTest, IdleElementsAreServicedOncePer81920Frames)
{
    ProbeTransform& probe = Install(10);
    for (int block = 0; block < 160; ++block) {
        ProcessBlockArgs args = Block(512);
        ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    }
    for (const auto& [name, element] : probe.set.elements)
        EXPECT_EQ(static_cast<PluginTest::ProbeElement&>(*element).zeroFrameCalls, 1) << name.CString();
    // The DSP set's own processing-side work runs every block.
    EXPECT_EQ(probe.set.processingServices, 160);
}

TEST_F(PluginProcessingTest, ProcessingABlockAllocatesNothing)
{
    Install(10);
    std::array<float, 20000> auxiliary{};
    std::array<float*, 2> group{auxiliary.data(), auxiliary.data()};
    transport_.tempo = 100.0;
    transport_.samplePosition = 12.0;
    transport_.samplePositionValid = 1;
    ProcessBlockArgs args = Block(20000);
    args.groupCount = 2;
    args.groupChannels[0] = group.data();
    args.groupChannelCounts[0] = 2;
    // The first block may set up what the host's clock needs.
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);

    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    ProcessBlockArgs small = Block(64);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &small), 0);
    EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(PluginProcessingTest, ProcessingWithoutATransformAllocatesNothing)
{
    ProcessBlockArgs args = Block(20000);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    TestSupport::AllocationCounter counter;
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(PluginProcessingTest, AnUnchangedRateAndLayoutDoNothing)
{
    ProbeTransform& probe = Install();
    const float words[2] = {48000.0f, 0};
    uint8_t block[8];
    std::memcpy(block, &words[0], 4);
    const int32_t layout = HostProtocol::kChannelMidSide;
    std::memcpy(block + 4, &layout, 4);
    for (uint32_t index : {0u, 1u})
        EXPECT_EQ(Call(HostProtocol::Selector::SetSampleRateAndLayout, index, block), 0);
    EXPECT_EQ(plugin_->statesTaken, 0);
    EXPECT_EQ(probe.set.prepares, 0);
    EXPECT_EQ(probe.beforeReconfigures, 0);
}

struct FormatChange {
    const char* name;
    float sampleRate;
    int32_t layout;
    uint32_t threadIndex;
};

TEST_F(PluginProcessingTest, ANewRateOrLayoutRebuildsWithTheStateKept)
{
    ProbeTransform& probe = Install();
    const FormatChange changes[] = {
        {"new rate on the processing thread", 96000.0f, 2, 0},
        {"new rate on the UI thread", 44100.0f, 2, 1},
        {"new layout", 44100.0f, 1, 0},
    };
    int expected = 0;
    for (const FormatChange& change : changes) {
        ++expected;
        uint8_t block[8];
        std::memcpy(block, &change.sampleRate, 4);
        std::memcpy(block + 4, &change.layout, 4);
        ASSERT_EQ(Call(HostProtocol::Selector::SetSampleRateAndLayout, change.threadIndex, block), 0) << change.name;
        EXPECT_EQ(plugin_->statesTaken, expected) << change.name;
        EXPECT_EQ(probe.set.prepares, expected) << change.name;
        ASSERT_EQ(plugin_->restored.size(), static_cast<size_t>(expected)) << change.name;
        EXPECT_EQ(plugin_->restored.back(), (std::vector<uint8_t>{7, 8, 9})) << change.name;
        EXPECT_EQ(plugin_->restoredVersions.back(), plugin_->Definition().GetVersionNumber()) << change.name;
        EXPECT_EQ(plugin_->GetSampleRate(), change.sampleRate) << change.name;
        EXPECT_EQ(plugin_->GetChannelConfig(), change.layout) << change.name;
    }
    EXPECT_EQ(probe.beforeReconfigures, expected);
    EXPECT_EQ(probe.afterReconfigures, expected);
    EXPECT_FALSE(plugin_->IsConstructing());
    EXPECT_FALSE(plugin_->IsReconfiguring());
}

TEST_F(PluginProcessingTest, AFailedStateSaveRebuildsWithoutRestoring)
{
    ProbeTransform& probe = Install();
    plugin_->state.clear();
    plugin_->Reprepare();
    EXPECT_EQ(plugin_->statesTaken, 1);
    EXPECT_EQ(probe.set.prepares, 1);
    EXPECT_TRUE(plugin_->restored.empty());
}

// Selector 17 on the processing thread and selectors 17 and 21 on the UI thread all hold both
// locks; entered in opposite orders they would hold one each and wait forever.
TEST_F(PluginProcessingTest, RatesAndResetsFromBothThreadsNeverDeadlock)
{
    Install(2);
    auto rates = [this](uint32_t threadIndex, float base) {
        for (int i = 0; i < 400; ++i) {
            const float rate = base + static_cast<float>(i % 2);
            const int32_t layout = HostProtocol::kChannelMidSide;
            uint8_t block[8];
            std::memcpy(block, &rate, 4);
            std::memcpy(block + 4, &layout, 4);
            Call(HostProtocol::Selector::SetSampleRateAndLayout, threadIndex, block);
            if (threadIndex == 1) {
                const uint32_t activate[2] = {1, 0};
                Call(HostProtocol::Selector::SetProcessingActive, HostProtocol::kUIThread,
                     const_cast<uint32_t*>(activate));
            } else {
                ProcessBlockArgs args = Block(64);
                Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args);
            }
        }
    };
    auto processing = std::async(std::launch::async, rates, 0u, 44100.0f);
    auto ui = std::async(std::launch::async, rates, 1u, 96000.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (processing.wait_until(deadline) != std::future_status::ready ||
        ui.wait_until(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "the two threads deadlocked";
        // The threads cannot be joined; end the program rather than hang it.
        std::_Exit(1);
    }
}

TEST_F(PluginProcessingTest, ResetForgetsTheFramesProcessed)
{
    ProbeTransform& probe = Install();
    ProcessBlockArgs args = Block(300);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    ASSERT_EQ(probe.GetFramesProcessed(), 300u);
    EXPECT_EQ(Call(HostProtocol::Selector::ResetProcessing, HostProtocol::kProcessingThread, nullptr), 0);
    EXPECT_EQ(probe.GetFramesProcessed(), 0u);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    // Active without kept state resets too, from either thread.
    const uint32_t activate[2] = {1, 0};
    EXPECT_EQ(
        Call(HostProtocol::Selector::SetProcessingActive, HostProtocol::kUIThread, const_cast<uint32_t*>(activate)), 0);
    EXPECT_EQ(probe.GetFramesProcessed(), 0u);
    EXPECT_FALSE(plugin_->IsReconfiguring());
}

TEST_F(PluginProcessingTest, StoppingWithoutKeptStateEndsTheBusyWindowAtOnce)
{
    Install();
    ProcessBlockArgs args = Block(64);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_TRUE(plugin_->IsBusy());
    const uint32_t keep[2] = {0, 1};
    EXPECT_EQ(Call(HostProtocol::Selector::SetProcessingActive, HostProtocol::kUIThread, const_cast<uint32_t*>(keep)),
              0);
    EXPECT_TRUE(plugin_->IsBusy());
    const uint32_t stop[2] = {0, 0};
    EXPECT_EQ(Call(HostProtocol::Selector::SetProcessingActive, HostProtocol::kUIThread, const_cast<uint32_t*>(stop)),
              0);
    EXPECT_FALSE(plugin_->IsBusy());
}

TEST_F(PluginProcessingTest, BlockSizesAreCapturedInNineteenSlots)
{
    Install();
    ProcessBlockArgs args = Block(100);
    ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_EQ(plugin_->GetDiagnostics().GetBlockSizeLog()[0], -1);
    plugin_->GetDiagnostics().SetBlockSizeCapture(true);
    for (uint32_t frames = 1; frames <= 25; ++frames) {
        ProcessBlockArgs sized = Block(frames);
        ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &sized), 0);
    }
    const auto log = plugin_->GetDiagnostics().GetBlockSizeLog();
    for (size_t i = 0; i < 19; ++i)
        EXPECT_EQ(log[i], static_cast<int32_t>(i + 1)) << i;
    EXPECT_EQ(log[19], -1);
    plugin_->GetDiagnostics().ClearBlockSizeLog();
    EXPECT_EQ(plugin_->GetDiagnostics().GetBlockSizeLog()[0], -1);
}

TEST_F(PluginProcessingTest, DebugControlNamesTheElementsOfTheSet)
{
    Install(3);
    HostProtocol::DebugControlBlock block{};
    block.operation = HostProtocol::kDebugElementCount;
    ASSERT_EQ(Call(HostProtocol::Selector::DebugControl, HostProtocol::kProcessingThread, &block), 0);
    EXPECT_EQ(block.count, 3u);
    block.operation = HostProtocol::kDebugElement;
    block.index = 2;
    ASSERT_EQ(Call(HostProtocol::Selector::DebugControl, HostProtocol::kProcessingThread, &block), 0);
    EXPECT_STREQ(block.name, "C");
    EXPECT_NE(block.element, nullptr);
    // A count that is not the map's, or an index past it, is refused.
    block.count = 4;
    EXPECT_EQ(Call(HostProtocol::Selector::DebugControl, HostProtocol::kProcessingThread, &block), 6);
    block.count = 3;
    block.index = 3;
    EXPECT_EQ(Call(HostProtocol::Selector::DebugControl, HostProtocol::kProcessingThread, &block), 6);
}

// A rate the transform could never be prepared for is refused before the state is taken or the
// transform touched.
TEST_F(PluginProcessingTest, AnUnusableRateTearsNothingDown)
{
    ProbeTransform& probe = Install();
    const float rates[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           0.0f,
                           -48000.0f,
                           1e9f,
                           7999.0f,
                           768001.0f};
    for (const float rate : rates) {
        for (const uint32_t threadIndex : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << rate << " on thread index " << threadIndex);
            EXPECT_EQ(SetFormat(threadIndex, rate, HostProtocol::kChannelMidSide), 6);
            EXPECT_EQ(plugin_->statesTaken, 0);
            EXPECT_EQ(probe.set.prepares, 0);
            EXPECT_EQ(probe.beforeReconfigures, 0);
            EXPECT_EQ(plugin_->GetSampleRate(), 48000.0f);
        }
    }
}

// A rebuild that fails half way leaves the instance prepared for its previous format, with the
// state it had given back, and tells the host.
TEST_F(PluginProcessingTest, AFailedRePreparationPutsThePreviousFormatAndStateBack)
{
    ProbeTransform& probe = Install(2);
    probe.set.refusedRate = 96000.0f;
    EXPECT_EQ(SetFormat(HostProtocol::kUIThread, 96000.0f, HostProtocol::kChannelStereo),
              HostProtocol::kOperationFailed);
    EXPECT_EQ(plugin_->GetSampleRate(), 48000.0f);
    EXPECT_EQ(plugin_->GetChannelConfig(), 2);
    // The failed rebuild, then the one for the previous format.
    EXPECT_EQ(probe.set.prepares, 2);
    ASSERT_EQ(plugin_->restored.size(), 1u);
    EXPECT_EQ(plugin_->restored[0], (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(probe.afterReconfigures, 1);
    EXPECT_FALSE(plugin_->IsConstructing());
    EXPECT_FALSE(plugin_->IsReconfiguring());

    ProcessBlockArgs args = Block(256);
    EXPECT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    EXPECT_EQ(probe.subBlockCount, 1u);
    // The same rate asked again is tried again, and another one works.
    EXPECT_EQ(SetFormat(HostProtocol::kProcessingThread, 96000.0f, HostProtocol::kChannelStereo),
              HostProtocol::kOperationFailed);
    EXPECT_EQ(SetFormat(HostProtocol::kProcessingThread, 44100.0f, HostProtocol::kChannelStereo), 0);
    EXPECT_EQ(plugin_->GetSampleRate(), 44100.0f);
}

// An element with one parameter that notes whether the element host took the calling thread for
// the processing thread when the parameter was read or changed on the processing side.
class ThreadNotingElement : public PluginTest::ProbeElement {
public:
    ThreadNotingElement(DSP::ElementHost* host, const String& name) : PluginTest::ProbeElement(host, name)
    {
        AddFloatParamWithHandler(0, "Level", {0.0f, 1.0f}, 0.5f, &level,
                                 [this](float) { offProcessingThread = GetHost()->IsOffProcessingThread(); });
        FinishParamRegistration();
    }

    DSP::ElementParamValue GetParamValue(unsigned int side, const String& name) const override
    {
        offProcessingThread = GetHost()->IsOffProcessingThread();
        return PluginTest::ProbeElement::GetParamValue(side, name);
    }

    float level = 0.5f;
    mutable std::optional<bool> offProcessingThread;
};

// A parameter selector on thread index 0 runs element code as the processing thread would; on
// index 1, and once the selector returned, the thread is off it again.
TEST_F(PluginProcessingTest, ParameterSelectorsOnIndexZeroRunOnTheProcessingThread)
{
    auto transform = std::make_unique<ProbeTransform>(*plugin_);
    auto element = std::make_shared<ThreadNotingElement>(plugin_.get(), "Noting");
    transform->set.elements["Noting"] = element;
    plugin_->ReplaceTransform(std::move(transform));

    using S = HostProtocol::Selector;
    struct Case {
        S selector;
        uint32_t threadIndex;
        bool offProcessingThread;
    };
    const Case cases[] = {{S::GetFullParameterValue, 0, false},
                          {S::GetFullParameterValue, 1, true},
                          {S::SetFullParameterValue, 0, false}};
    float value = 0.25f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << HostProtocol::ToNumber(c.selector) << " on index "
                                        << c.threadIndex);
        element->offProcessingThread.reset();
        HostProtocol::ParameterValueBlock block{0, value};
        value += 0.25f;
        ASSERT_EQ(Call(c.selector, c.threadIndex, &block), 0);
        EXPECT_EQ(element->offProcessingThread, c.offProcessingThread);
        EXPECT_TRUE(plugin_->IsOffProcessingThread());
    }
}

// Selector 38's second operation installs the reset callback that the element reset runs around
// every element.
TEST_F(PluginProcessingTest, DebugControlInstallsTheResetCallback)
{
    Install(2);
    std::vector<std::pair<DSP::Element*, bool>> calls;
    HostProtocol::DebugControlBlock block{};
    block.operation = HostProtocol::kDebugResetCallback;
    block.resetCallback = [](void* context, DSP::Element* element, bool starting) {
        static_cast<std::vector<std::pair<DSP::Element*, bool>>*>(context)->emplace_back(element, starting);
    };
    block.resetContext = &calls;
    ASSERT_EQ(Call(HostProtocol::Selector::DebugControl, HostProtocol::kUIThread, &block), 0);
    ASSERT_EQ(Call(HostProtocol::Selector::ResetProcessing, HostProtocol::kProcessingThread, nullptr), 0);
    ASSERT_EQ(calls.size(), 4u);
    const auto& elements = plugin_->GetTransform()->GetDSPSet().GetProcessingElements();
    EXPECT_EQ(calls[0], std::make_pair(static_cast<DSP::Element*>(elements.at("A").get()), true));
    EXPECT_EQ(calls[1], std::make_pair(static_cast<DSP::Element*>(elements.at("A").get()), false));
    EXPECT_EQ(calls[2].first, elements.at("B").get());
    // Past the drawing switches (3 to 5) nothing answers.
    block.operation = 6;
    EXPECT_EQ(Call(HostProtocol::Selector::DebugControl, HostProtocol::kUIThread, &block), 6);
}

}  // namespace
