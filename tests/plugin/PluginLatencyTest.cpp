#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/system/Event.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/ProbeTransform.h"
#include "tests/support/StoredProductValues.h"

namespace {

using PluginTest::LatencyReports;
using PluginTest::ObservedPlugin;
using PluginTest::ProbeElement;
using PluginTest::ProbeTransform;
using Reports = std::vector<std::pair<int32_t, uint32_t>>;

using PluginTest::LatencySettings;

class PluginLatencyTest : public ::testing::Test {
protected:
    // Two elements of 64 and 128 samples; the second does not count on the processing side.
    void Create()
    {
        plugin_ = std::make_unique<ObservedPlugin>(host_, 48000.0f);
        auto transform = std::make_unique<ProbeTransform>(*plugin_);
        first_ = &transform->Add("First", 64);
        second_ = &transform->Add("Second", 128);
        transform->inactive.insert({0, "Second"});
        probe_ = transform.get();
        plugin_->ReplaceTransform(std::move(transform));
        host_.Clear();
    }

    int32_t Call(HostProtocol::Selector selector, uint32_t threadIndex, void* args)
    {
        return PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(selector), threadIndex, plugin_.get(),
                                     args);
    }
    uint32_t Ask(HostProtocol::Selector selector, uint32_t threadIndex)
    {
        uint32_t words[2] = {0xFFFFFFFF, 0};
        EXPECT_EQ(Call(selector, threadIndex, words), 0);
        return words[0];
    }
    void ProcessBlock()
    {
        std::vector<float> left(64), right(64);
        float* channels[2] = {left.data(), right.data()};
        HostProtocol::ProcessBlockArgs args{};
        args.frameCount = 64;
        args.channels = channels;
        ASSERT_EQ(Call(HostProtocol::Selector::ProcessBlock, HostProtocol::kProcessingThread, &args), 0);
    }
    void StopProcessing()
    {
        uint32_t stop[2] = {0, 0};
        ASSERT_EQ(Call(HostProtocol::Selector::SetProcessingActive, HostProtocol::kUIThread, stop), 0);
    }

    LatencySettings settings_;
    Host::HostSide host_;
    std::unique_ptr<ObservedPlugin> plugin_;
    ProbeTransform* probe_ = nullptr;
    ProbeElement* first_ = nullptr;
    ProbeElement* second_ = nullptr;
};

struct SettingCase {
    const char* name;
    std::optional<bool> compensation;
    std::optional<int32_t> frozen;
    uint32_t processingLatency;
    uint32_t uiLatency;
};

TEST_F(PluginLatencyTest, TheSettingsDecideWhatIsReported)
{
    const SettingCase cases[] = {
        {"no settings: the active elements' sum", std::nullopt, std::nullopt, 64, 192},
        {"compensation off", false, std::nullopt, 0, 0},
        {"compensation off beats a frozen delay", false, 512, 0, 0},
        {"frozen at 512", true, 512, 512, 512},
        {"frozen at 0", std::nullopt, 0, 0, 0},
        {"negative: not frozen", std::nullopt, -7, 64, 192},
    };
    for (const SettingCase& c : cases) {
        LatencySettings settings;
        if (c.compensation)
            settings.Store().SetBool(Plugin::kDelayCompensationSetting, *c.compensation);
        if (c.frozen)
            settings.Store().SetInt(Plugin::kFrozenDelaySetting, *c.frozen);
        Create();
        EXPECT_EQ(Ask(HostProtocol::Selector::GetLatency, 0), c.processingLatency) << c.name;
        EXPECT_EQ(Ask(HostProtocol::Selector::GetLatency, 1), c.uiLatency) << c.name;
        EXPECT_EQ(Ask(HostProtocol::Selector::RecalculateLatency, 0), c.processingLatency) << c.name;
        EXPECT_EQ(Ask(HostProtocol::Selector::RecalculateLatency, 1), c.uiLatency) << c.name;
        // Worked out, never told: the host asks.
        EXPECT_TRUE(LatencyReports(host_).empty()) << c.name;
        plugin_.reset();
    }
}

TEST_F(PluginLatencyTest, RecalculatingAppliesWhatIsPendingAndTellsTheHostNothing)
{
    Create();
    first_->latency = 10;
    EXPECT_EQ(Ask(HostProtocol::Selector::GetLatency, 0), 64u);
    EXPECT_EQ(Ask(HostProtocol::Selector::RecalculateLatency, 0), 10u);
    EXPECT_EQ(Ask(HostProtocol::Selector::GetLatency, 1), 138u);
    EXPECT_GE(first_->zeroFrameCalls, 1);
    EXPECT_TRUE(LatencyReports(host_).empty());
    EXPECT_EQ(plugin_->GetLatency(2), 0u);
}

TEST_F(PluginLatencyTest, FreezingReportsOnceAndReleasingGivesTheSumBack)
{
    Create();
    plugin_->SetFrozenSystemDelay({512, true});
    plugin_->SetFrozenSystemDelay({512, true});
    EXPECT_EQ(LatencyReports(host_), (Reports{{1, 512}}));
    EXPECT_EQ(settings_.Store().GetInt(Plugin::kFrozenDelaySetting, 0), 512);
    // The processing side follows at the end of the next block, once.
    ProcessBlock();
    ProcessBlock();
    EXPECT_EQ(LatencyReports(host_), (Reports{{1, 512}, {0, 512}}));

    plugin_->SetFrozenSystemDelay({0, false});
    plugin_->SetFrozenSystemDelay({0, false});
    ProcessBlock();
    EXPECT_EQ(LatencyReports(host_), (Reports{{1, 512}, {0, 512}, {1, 192}, {0, 64}}));
    EXPECT_EQ(settings_.Store().GetInt(Plugin::kFrozenDelaySetting, 0), -1);
}

TEST_F(PluginLatencyTest, SwitchingCompensationOffReportsZeroOnBothSides)
{
    Create();
    plugin_->SetDelayCompensationEnabled(false);
    EXPECT_EQ(Ask(HostProtocol::Selector::GetLatency, 1), 0u);
    EXPECT_EQ(Ask(HostProtocol::Selector::GetLatency, 0), 64u);
    plugin_->FlushPendingLatency(0);
    EXPECT_EQ(Ask(HostProtocol::Selector::GetLatency, 0), 0u);
    EXPECT_EQ(LatencyReports(host_), (Reports{{1, 0}, {0, 0}}));
    EXPECT_FALSE(settings_.Store().GetBool(Plugin::kDelayCompensationSetting, true));
    // Nothing is pending any more; an unchanged value is not sent again.
    plugin_->FlushPendingLatency(0);
    plugin_->SetDelayCompensationEnabled(false);
    ProcessBlock();
    EXPECT_EQ(LatencyReports(host_), (Reports{{1, 0}, {0, 0}}));
}

TEST_F(PluginLatencyTest, AChangeWhileIdleIsReportedOnBothSidesAtOnce)
{
    Create();
    first_->latency = 100;
    plugin_->NotifyLatencyChanged(0);
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}, {1, 228}}));
    second_->latency = 28;
    plugin_->NotifyLatencyChanged(1);
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}, {1, 228}, {1, 128}}));
}

// The idle work comes from the instance's timer when the thread that made it pumps its queue; a
// tick that finds a UI-thread selector holding the UI section is skipped, and the next one runs.
TEST_F(PluginLatencyTest, TheIdleTimerReportsTheUISideWhenTheUIThreadPumpsAndTheUISectionIsFree)
{
    TestSupport::ManualTickCount clock(Win::GetTickCount());
    const Win::ScopedTickClock installed(clock);
    Create();
    // What earlier tests left in this thread's queue goes first.
    Win::PumpMessages();
    ASSERT_EQ(Call(HostProtocol::Selector::Initialize, HostProtocol::kUIThread, nullptr), 0);
    ProcessBlock();
    first_->latency = 100;
    plugin_->NotifyLatencyChanged(0);
    ASSERT_EQ(LatencyReports(host_), (Reports{{0, 100}}));
    const uint32_t interval = static_cast<uint32_t>(plugin_->Definition().GetIdleTimerInterval());
    {
        Win::Event entered;
        Win::Event release;
        std::thread selector([&] {
            const Atomic::CriticalSection::ScopedLock ui(*plugin_->GetThreadController().GetUILock());
            entered.Set();
            release.Wait();
        });
        entered.Wait();
        clock.Advance(interval);
        EXPECT_EQ(Win::PumpMessages(), 1u);
        EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}}));
        release.Set();
        selector.join();
    }
    clock.Advance(interval - 1);
    EXPECT_EQ(Win::PumpMessages(), 0u);
    clock.Advance(1);
    EXPECT_EQ(Win::PumpMessages(), 1u);
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}, {1, 228}}));
}

TEST_F(PluginLatencyTest, AChangeWhileBusyLeavesTheOtherSideForLater)
{
    Create();
    ASSERT_EQ(Call(HostProtocol::Selector::Initialize, HostProtocol::kUIThread, nullptr), 0);
    ProcessBlock();
    ASSERT_TRUE(plugin_->IsBusy());

    // The processing side's change: the UI side waits for the idle tick.
    first_->latency = 100;
    plugin_->NotifyLatencyChanged(0);
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}}));
    const int refreshes = probe_->set.refreshes;
    plugin_->IdleTick();
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}, {1, 228}}));
    EXPECT_GT(probe_->set.refreshes, refreshes);

    // The UI side's change: the processing side waits for the end of the next block.
    first_->latency = 30;
    plugin_->NotifyLatencyChanged(1);
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}, {1, 228}, {1, 158}}));
    ProcessBlock();
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 100}, {1, 228}, {1, 158}, {0, 30}}));

    // Stopped processing counts as idle at once.
    StopProcessing();
    first_->latency = 0;
    plugin_->NotifyLatencyChanged(0);
    EXPECT_EQ(LatencyReports(host_).size(), 6u);
}

TEST_F(PluginLatencyTest, ARebuildReportsTheNewLatency)
{
    Create();
    first_->latency = 256;
    plugin_->Reprepare();
    EXPECT_EQ(LatencyReports(host_), (Reports{{0, 256}, {1, 384}}));
}

TEST_F(PluginLatencyTest, TheTailIsTheLongestOfTheActiveElements)
{
    Create();
    first_->tail = 300;
    second_->tail = 900;
    EXPECT_EQ(Ask(HostProtocol::Selector::GetTailLength, 0), 300u);
    EXPECT_EQ(Ask(HostProtocol::Selector::GetTailLength, 1), 900u);
}

TEST(PluginLatencyWithoutTransformTest, NothingIsReported)
{
    LatencySettings settings;
    Host::HostSide host;
    ObservedPlugin plugin(host, 44100.0f);
    plugin.NotifyLatencyChanged(0);
    EXPECT_EQ(plugin.RecalculateLatency(0), 0u);
    EXPECT_EQ(plugin.GetTailLength(1), 0u);
    EXPECT_TRUE(LatencyReports(host).empty());
}

}  // namespace
