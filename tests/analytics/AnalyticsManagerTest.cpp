#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/GoogleAnalyticsDispatcher.h"
#include "tests/support/AnalyticsHits.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Analytics::AnalyticsManager;
using Analytics::Event;
using TestSupport::LoopbackHttpServer;

constexpr const char* kStoreKey = "SOFTWARE\\Tavrion\\PelluxImager2\\Analytics";
constexpr int64_t kDay = 86400;
// 19 December 2026, 14:42 UTC: day 20806.
constexpr int64_t kNow = 1797691320;

class RecordingDispatcher : public Analytics::AnalyticsDispatcher {
public:
    bool Send(const Event& event) override
    {
        sent.emplace_back(event.Action().CString());
        events.push_back(event);
        return true;
    }
    std::vector<std::string> sent;
    std::vector<Event> events;
};

struct ManagerFixture {
    std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();
    AnalyticsManager manager{dispatcher};
};

// An analytics store of its own, and settings beside it.
struct Stores {
    std::shared_ptr<TestSupport::FakeRegistry> registry = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile analytics{String(kStoreKey), registry};
    Util::ConfigFile settings{String("SOFTWARE/Tavrion/PELLUXZYQK"), registry};
};

Event Named(const char* action)
{
    return Event("Test", action, true);
}

std::string Text(const String& text)
{
    return text.Bytes();
}

TEST(AnalyticsManagerTest, ADisabledManagerNeitherSendsNorQueues)
{
    ManagerFixture f;
    EXPECT_FALSE(f.manager.IsEnabled());
    f.manager.PostEvent(Named("now"), true);
    f.manager.PostEvent(Named("later"), false);
    f.manager.Flush();
    EXPECT_TRUE(f.dispatcher->sent.empty());
    EXPECT_TRUE(f.manager.Queue().empty());
}

TEST(AnalyticsManagerTest, QueuedEventsGoOutInOrderOnTheNextFlush)
{
    ManagerFixture f;
    f.manager.SetEnabled(true);
    f.manager.PostEvent(Named("first"), false);
    f.manager.PostEvent(Named("at once"), true);
    f.manager.PostEvent(Named("second"), false);
    EXPECT_EQ(f.dispatcher->sent, (std::vector<std::string>{"at once"}));
    f.manager.Flush();
    EXPECT_EQ(f.dispatcher->sent, (std::vector<std::string>{"at once", "first", "second"}));
    EXPECT_TRUE(f.manager.Queue().empty());
    f.manager.Flush();
    EXPECT_EQ(f.dispatcher->sent.size(), 3u);
}

TEST(AnalyticsManagerTest, AFlushWhileDisabledKeepsTheQueue)
{
    ManagerFixture f;
    f.manager.SetEnabled(true);
    f.manager.PostEvent(Named("kept"), false);
    f.manager.SetEnabled(false);
    f.manager.Flush();
    EXPECT_TRUE(f.dispatcher->sent.empty());
    ASSERT_EQ(f.manager.Queue().size(), 1u);
    f.manager.SetEnabled(true);
    f.manager.Flush();
    EXPECT_EQ(f.dispatcher->sent, (std::vector<std::string>{"kept"}));
}

TEST(AnalyticsManagerTest, WithoutADispatcherNothingIsSent)
{
    AnalyticsManager manager(nullptr);
    manager.SetEnabled(true);
    manager.PostEvent(Named("lost"), true);
    manager.PostEvent(Named("queued"), false);
    manager.Flush();
    EXPECT_TRUE(manager.Queue().empty());
}

struct ValidityCase {
    const char* name;
    Event event;
    bool valid;
};

TEST(AnalyticsEventTest, Validity)
{
    Event noHitType("C", "a", 1);
    noHitType.SetHitType(std::nullopt);
    const ValidityCase cases[] = {
        {"plain", Event("C", "a", 1u), true},
        {"no action", Event("C", "", 1), false},
        {"no hit type", noHitType, false},
        {"label beside a text value", Event("C", "a", String("text"), String("label")), false},
        {"label beside a number", Event("C", "a", 2.5f, String("label")), true},
        {"valid nested event", Event("C", "a", std::make_shared<Event>("N", "n", true)), true},
        {"invalid nested event", Event("C", "a", std::make_shared<Event>("N", "", true)), false},
        {"missing nested event", Event("C", "a", std::shared_ptr<Event>()), false},
    };
    for (const ValidityCase& c : cases)
        EXPECT_EQ(c.event.IsValid(), c.valid) << c.name;
}

TEST(AnalyticsEventTest, EveryEventIsStampedAndDimensionsAreReplaced)
{
    Event event("C", "a", true);
    ASSERT_EQ(event.CustomDimensions().count(Event::kTimeStampDimension), 1u);
    const std::string stamp = event.CustomDimensions().at(Event::kTimeStampDimension).CString();
    // "YYYY-MM-DDTHH:MM:SS" and a numeric zone offset.
    ASSERT_GE(stamp.size(), 24u) << stamp;
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[13], ':');
    event.SetCustomDimension(4, "first");
    event.SetCustomDimension(4, "second");
    EXPECT_EQ(std::string(event.CustomDimensions().at(4).CString()), "second");
    EXPECT_EQ(event.GetHitType(), Analytics::HitType::Event);
}

TEST(AnalyticsManagerTest, TheUseFrequencyCountsWholeDaysBetweenOpenings)
{
    struct Step {
        const char* name;
        int64_t now;
        bool enabled;
        bool due;
        // The value of the event sent, none when nothing was sent.
        std::optional<int32_t> sent;
    };
    const Step steps[] = {
        {"first opening", kNow, true, true, 1},
        {"again the same day", kNow + 3600, true, false, std::nullopt},
        {"three days on", kNow + 3 * kDay, true, true, 3},
        {"clock set back two days", kNow + kDay, true, false, std::nullopt},
        {"a day after the earlier day", kNow + 2 * kDay, true, true, 1},
        {"counted while disabled, not sent", kNow + 4 * kDay, false, true, std::nullopt},
    };
    ManagerFixture f;
    Stores stores;
    int64_t now = 0;
    f.manager.clock = [&now] { return now; };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        now = step.now;
        f.manager.SetEnabled(step.enabled);
        f.dispatcher->events.clear();
        EXPECT_EQ(f.manager.PostUseFrequencyEvent(stores.settings, "PELLUXZYQK (Days)"), step.due);
        EXPECT_EQ(stores.settings.GetUInt(AnalyticsManager::kDayLastOpenedValue, 0), static_cast<uint32_t>(now / kDay))
            << "the day is stored either way";
        ASSERT_EQ(f.dispatcher->events.size(), step.sent ? 1u : 0u);
        if (step.sent) {
            const Event& event = f.dispatcher->events[0];
            EXPECT_EQ(Text(event.Category()), "Use Frequency");
            EXPECT_EQ(Text(event.Action()), "PELLUXZYQK (Days)");
            EXPECT_EQ(event.Value(), Analytics::EventValue(*step.sent));
        }
    }
    EXPECT_FALSE(stores.analytics.GetUInt(AnalyticsManager::kDayLastOpenedValue, 0) != 0)
        << "the day lives in the settings the caller names";
}

TEST(AnalyticsManagerTest, TheSessionEventsComeInOrderWithTheUsersDecimalSeparator)
{
    struct Case {
        const char* name;
        char separator;
        std::optional<float> tempo;
        const char* format;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"with a tempo",
         '.',
         120.5f,
         "Audio Unit",
         {"Sampling Rate: 44100.000000", "Tempo: 120.500000", "Plugin Format: Audio Unit", "Plugin Bitness: 64"}},
        {"without one",
         '.',
         std::nullopt,
         "Standalone",
         {"Sampling Rate: 44100.000000", "Plugin Format: Standalone", "Plugin Bitness: 64"}},
        {"a comma for the point",
         ',',
         0.0f,
         "VST3",
         {"Sampling Rate: 44100,000000", "Tempo: 0,000000", "Plugin Format: VST3", "Plugin Bitness: 64"}},
    };
    const char userSeparator = String::UserDecimalSeparator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerFixture f;
        f.manager.SetEnabled(true);
        String::UserDecimalSeparator = c.separator;
        f.manager.PostSessionEvents(44100.0f, c.tempo, c.format);
        String::UserDecimalSeparator = userSeparator;
        std::vector<std::string> sent;
        for (const Event& event : f.dispatcher->events) {
            sent.push_back(Text(event.Category()) + ": " + Text(event.Action()));
            EXPECT_EQ(event.Value(), Analytics::EventValue(true));
            EXPECT_FALSE(event.Label());
        }
        EXPECT_EQ(sent, c.expected);
    }
    ManagerFixture disabled;
    disabled.manager.PostSessionEvents(48000.0f, 90.0f, "VST");
    EXPECT_TRUE(disabled.dispatcher->events.empty());
}

// The facts a machine reports, and what the store keeps of the last report.
TEST(AnalyticsManagerTest, TheSystemReportSendsWhatChangedAndStoresItFirst)
{
    const Analytics::SystemFacts machine{"Win10|64", 8, 16384, {1920, 1080}};
    struct Case {
        const char* name;
        Analytics::SystemFacts facts;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all as stored", machine, {}},
        {"another system", {"Win11|64", 8, 16384, {1920, 1080}}, {"OS: Win11|64"}},
        {"more cores and memory",
         {"Win10|64", 16, 32768, {1920, 1080}},
         {"LogicalCores: 16", "PhysicalMemoryMB: 32768"}},
        {"a wider screen", {"Win10|64", 8, 16384, {2560, 1080}}, {"ScreenResolution: 2560 x 1080"}},
        {"a taller screen", {"Win10|64", 8, 16384, {1920, 1200}}, {"ScreenResolution: 1920 x 1200"}},
        {"no desktop", {"Win10|64", 8, 16384, {0, 0}}, {}},
        {"a desktop of no width", {"Win10|64", 8, 16384, {0, 1200}}, {"ScreenResolution: 0 x 1200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stores stores;
        stores.analytics.SetString(AnalyticsManager::kOperatingSystemValue, "Win10|64");
        stores.analytics.SetUInt(AnalyticsManager::kProcessorCountValue, 8);
        stores.analytics.SetUInt(AnalyticsManager::kPhysicalMemoryValue, 16384);
        stores.analytics.SetUInt(AnalyticsManager::kScreenWidthValue, 1920);
        stores.analytics.SetUInt(AnalyticsManager::kScreenHeightValue, 1080);
        ManagerFixture f;
        f.manager.SetEnabled(true);
        f.manager.ReportSystem(stores.analytics, c.facts);
        std::vector<std::string> sent;
        for (const Event& event : f.dispatcher->events) {
            sent.push_back(Text(event.Category()) + ": " + Text(event.Action()));
            EXPECT_EQ(event.Value(), Analytics::EventValue(event.Action())) << "the text is the value";
            EXPECT_TRUE(event.IsValid());
        }
        EXPECT_EQ(sent, c.expected);
        // A second report of the same facts finds them stored.
        f.dispatcher->events.clear();
        f.manager.ReportSystem(stores.analytics, c.facts);
        EXPECT_TRUE(f.dispatcher->events.empty());
        const auto [width, height] = c.facts.desktopSize;
        EXPECT_EQ(stores.analytics.GetUInt(AnalyticsManager::kScreenWidthValue, 0), width > 0 ? uint32_t(width) : 1920u)
            << "a width of 0 is never stored";
        EXPECT_EQ(stores.analytics.GetUInt(AnalyticsManager::kScreenHeightValue, 0),
                  height > 0 ? uint32_t(height) : 1080u);
    }

    // The operating system's text also goes out as dimension 3; a fresh store reports everything
    // it can tell, and a disabled manager reports and stores nothing.
    Stores fresh;
    ManagerFixture f;
    f.manager.ReportSystem(fresh.analytics, machine);
    EXPECT_TRUE(f.dispatcher->events.empty());
    EXPECT_EQ(Text(fresh.analytics.GetString(AnalyticsManager::kOperatingSystemValue, "none")), "none");
    f.manager.SetEnabled(true);
    f.manager.ReportSystem(fresh.analytics, machine);
    ASSERT_EQ(f.dispatcher->events.size(), 4u);
    EXPECT_EQ(Text(f.dispatcher->events[0].CustomDimensions().at(AnalyticsManager::kOperatingSystemDimension)),
              "Win10|64");
}

TEST(AnalyticsManagerTest, TheClientIdIsDrawnOnceFromTheClockAndKept)
{
    int64_t now = kNow;
    const auto clock = [&now] { return now; };
    Stores first;
    const String id = Analytics::GetClientId(first.analytics, clock);
    const std::optional<uint32_t> number = id.ToUInt();
    ASSERT_TRUE(number) << id.Bytes();
    EXPECT_GE(*number, 1u);
    EXPECT_LE(*number, 2147483647u);
    EXPECT_EQ(Text(String::Number(*number)), Text(id)) << "plain decimal text";
    EXPECT_EQ(first.analytics.GetString(AnalyticsManager::kClientIdValue, ""), id);

    now += 1;
    EXPECT_EQ(Analytics::GetClientId(first.analytics, clock), id) << "the stored id is kept";
    Stores second;
    EXPECT_FALSE(Analytics::GetClientId(second.analytics, clock) == id) << "another second, another id";
    now -= 1;
    Stores third;
    EXPECT_EQ(Analytics::GetClientId(third.analytics, clock), id) << "the second is the seed";
}

// Creation over a store, with the collection service played by a loopback server.
class AnalyticsCreation : public ::testing::Test {
protected:
    AnalyticsCreation()
    {
        stores_.analytics.SetString(AnalyticsManager::kServiceAddressValue, server_.Url("").c_str());
    }

    std::shared_ptr<AnalyticsManager> Create(bool allowed = true)
    {
        return Analytics::CreateAnalyticsManager("PELLUXZYQK", "2.0.0.46", "UA-1-1", stores_.analytics, allowed,
                                                 [] { return kNow; });
    }
    static const Analytics::GoogleAnalyticsDispatcher& DispatcherOf(const AnalyticsManager& manager)
    {
        return dynamic_cast<const Analytics::GoogleAnalyticsDispatcher&>(*manager.GetDispatcher());
    }
    // One more hit, sent by an enabled manager, arrives as the only request: nothing came before.
    void ExpectNothingSentBefore(AnalyticsManager& manager)
    {
        manager.SetEnabled(true);
        manager.PostEvent(Named("probe"), true);
        ASSERT_TRUE(server_.WaitForRequests(1));
        EXPECT_EQ(TestSupport::ReceivedHits(server_), std::vector<std::string>{"Test: probe"});
    }

    LoopbackHttpServer server_{[](const std::string&) { return LoopbackHttpServer::Reply("200 OK", ""); }};
    Stores stores_;
};

TEST_F(AnalyticsCreation, WithoutTheOptInNothingIsSentOrQueuedButTheIdIsMade)
{
    struct Case {
        const char* name;
        std::optional<bool> optIn;
        bool allowed;
    };
    const Case cases[] = {
        {"no opt-in stored", std::nullopt, true},
        {"opted out", false, true},
        {"opted in, not allowed by the product", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stores_.analytics.DeleteValue(AnalyticsManager::kClientIdValue);
        if (c.optIn)
            stores_.analytics.SetBool(AnalyticsManager::kEnableValue, *c.optIn);
        else
            stores_.analytics.DeleteValue(AnalyticsManager::kEnableValue);
        const std::shared_ptr<AnalyticsManager> manager = Create(c.allowed);
        EXPECT_FALSE(manager->IsEnabled());
        EXPECT_FALSE(stores_.analytics.GetString(AnalyticsManager::kClientIdValue, "").IsEmpty());
        manager->PostEvent(Named("now"), true);
        manager->PostEvent(Named("later"), false);
        manager->Flush();
        EXPECT_TRUE(manager->Queue().empty());
        EXPECT_TRUE(DispatcherOf(*manager).RequestPool().empty()) << "no request was ever made";
        EXPECT_TRUE(stores_.analytics.GetString(AnalyticsManager::kOperatingSystemValue, "").IsEmpty())
            << "no report, nothing of it stored";
    }
    stores_.analytics.DeleteValue(AnalyticsManager::kEnableValue);
    const std::shared_ptr<AnalyticsManager> last = Create();
    ExpectNothingSentBefore(*last);
}

TEST_F(AnalyticsCreation, WithTheOptInTheMachineIsReportedOnceAndNotAgainWhenSwitchedOn)
{
    stores_.analytics.SetBool(AnalyticsManager::kEnableValue, true);
    const Analytics::SystemFacts machine = Analytics::SystemFacts::Current();
    std::vector<std::string> expected = {"LogicalCores: " + Text(String::Number(machine.processorCount)),
                                         "OS: " + Text(machine.operatingSystem),
                                         "PhysicalMemoryMB: " + Text(String::Number(machine.physicalMemoryMB))};
    if (machine.desktopSize.first > 0 || machine.desktopSize.second > 0)
        expected.push_back("ScreenResolution: " +
                           Text(String("%1 x %2").Arg(machine.desktopSize.first).Arg(machine.desktopSize.second)));
    std::sort(expected.begin(), expected.end());
    {
        const std::shared_ptr<AnalyticsManager> manager = Create();
        EXPECT_TRUE(manager->IsEnabled());
        ASSERT_TRUE(server_.WaitForRequests(expected.size()));
        EXPECT_EQ(TestSupport::ReceivedHits(server_), expected);
    }
    // The next instance finds the machine as stored; one switched on later does not report it.
    const std::shared_ptr<AnalyticsManager> next = Create();
    EXPECT_TRUE(DispatcherOf(*next).RequestPool().empty());
    stores_.analytics.SetBool(AnalyticsManager::kEnableValue, false);
    for (const char* value : {AnalyticsManager::kOperatingSystemValue, AnalyticsManager::kProcessorCountValue})
        stores_.analytics.DeleteValue(value);
    const std::shared_ptr<AnalyticsManager> later = Create();
    later->SetEnabled(true);
    EXPECT_TRUE(DispatcherOf(*later).RequestPool().empty());
    later->PostEvent(Named("probe"), true);
    ASSERT_TRUE(server_.WaitForRequests(expected.size() + 1));
    EXPECT_EQ(TestSupport::ReceivedHits(server_, expected.size()), std::vector<std::string>{"Test: probe"});
}

TEST_F(AnalyticsCreation, TheDispatcherSendsAsTheProductToTheStoresService)
{
    const std::shared_ptr<AnalyticsManager> manager = Create();
    const Analytics::GoogleAnalyticsSettings& settings = DispatcherOf(*manager).Settings();
    EXPECT_EQ(Text(settings.clientId), Text(settings.userId));
    EXPECT_EQ(settings.clientId, stores_.analytics.GetString(AnalyticsManager::kClientIdValue, ""));
    const std::optional<uint32_t> id = settings.clientId.ToUInt();
    ASSERT_TRUE(id);
    EXPECT_GE(*id, 1u);
    EXPECT_LE(*id, 2147483647u);
    EXPECT_EQ(Text(settings.trackingId), "UA-1-1");
    EXPECT_EQ(Text(settings.applicationName), "PELLUXZYQK");
    EXPECT_EQ(Text(settings.applicationVersion), "2.0.0.46");
    EXPECT_EQ(Text(DispatcherOf(*manager).ServiceAddress()), server_.Url(""));

    // A stored id is the client's from then on.
    stores_.analytics.SetString(AnalyticsManager::kClientIdValue, "4711");
    EXPECT_EQ(Text(DispatcherOf(*Create()).Settings().userId), "4711");
}

TEST_F(AnalyticsCreation, WithoutAServiceAddressAnOptedInManagerMakesNoRequest)
{
    stores_.analytics.DeleteValue(AnalyticsManager::kServiceAddressValue);
    stores_.analytics.SetBool(AnalyticsManager::kEnableValue, true);
    const std::shared_ptr<AnalyticsManager> manager = Create();
    EXPECT_TRUE(manager->IsEnabled());
    manager->PostEvent(Named("now"), true);
    manager->PostEvent(Named("later"), false);
    manager->Flush();
    EXPECT_FALSE(manager->GetDispatcher()->Send(Named("direct")));
    EXPECT_TRUE(DispatcherOf(*manager).RequestPool().empty());
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
