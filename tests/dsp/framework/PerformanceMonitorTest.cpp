/*
 * Checks how the monitor reads its switches from stored settings, passes changes on to registered
 * profilers and writes them back. The settings object is never handed to the monitor, so each test
 * that needs stored values plants them before Initialize runs. Later tests cover the profiler
 * list: lookup by name, order of registration, and reading it while other threads add and remove
 * entries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "dsp/framework/PerformanceMonitor.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "tests/support/PerformanceTestSupport.h"

namespace {

using DSP::PerformanceMonitor;
using DSP::PerformanceProfiler;
using DSPTest::FakeSettings;
using DSPTest::ManualPerformanceClock;

TEST(PerformanceMonitorTest, InitializeReadsTheSwitchesAndFallsBackOnMissingOrUnusableValues)
{
    struct Case {
        const char* label;
        // Writes the row's values into fresh settings before the monitor exists, so Initialize is
        // the first to see them.
        std::function<void(FakeSettings&)> plant;
        bool logging;
        float threshold;
        bool alerts;
    };
    const Case cases[] = {
        {"nothing stored", [](FakeSettings&) {}, false, 85.0f, false},
        {"all stored",
         [](FakeSettings& s) {
             s.PlantDword("EnablePerfLogging", 1);
             s.PlantFloat("DropoutThreshold", 50.5f);
             // Two rather than one, to show that a nonzero word counts as on.
             s.PlantDword("DropoutAlerts", 2);
         },
         true, 50.5f, true},
        {"zero words",
         [](FakeSettings& s) {
             s.PlantDword("EnablePerfLogging", 0);
             s.PlantDword("DropoutAlerts", 0);
         },
         false, 85.0f, false},
        {"wrong types and sizes",
         [](FakeSettings& s) {
             // Four bytes, the size of a word, so only the type tells this value from a usable
             // one.
             s.Plant("EnablePerfLogging", Registry::kString, {'1', 0, 0, 0});
             // The right type for the threshold, but two bytes cannot fill a four-byte float.
             s.Plant("DropoutThreshold", Registry::kBinary, {0x00, 0x48});
             // These bytes would read as 1 if the type were ignored; as binary data they leave the
             // alerts off.
             s.Plant("DropoutAlerts", Registry::kBinary, {1, 0, 0, 0});
         },
         false, 85.0f, false},
        {"threshold stored as a word", [](FakeSettings& s) { s.PlantDword("DropoutThreshold", 50); }, false, 85.0f,
         false},
        {"negative threshold", [](FakeSettings& s) { s.PlantFloat("DropoutThreshold", -5.0f); }, false, 85.0f, false},
        {"NaN threshold", [](FakeSettings& s) { s.PlantFloat("DropoutThreshold", std::nanf("")); }, false, 85.0f,
         false},
        {"infinite threshold",
         [](FakeSettings& s) { s.PlantFloat("DropoutThreshold", std::numeric_limits<float>::infinity()); }, false,
         85.0f, false},
        {"zero threshold", [](FakeSettings& s) { s.PlantFloat("DropoutThreshold", 0.0f); }, false, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // New settings and a new monitor for each row, so a value planted for one case cannot
        // reach the next.
        FakeSettings settings;
        c.plant(settings);
        PerformanceMonitor monitor;
        monitor.Initialize();
        EXPECT_EQ(monitor.IsLoggingEnabled(), c.logging);
        // Exact comparison works because 50.5 and 85 are exact in binary, and a NaN that slipped
        // through would fail it, being equal to nothing.
        EXPECT_EQ(monitor.GetDropoutThreshold(), c.threshold);
        EXPECT_EQ(monitor.GetDropoutAlerts(), c.alerts);
        EXPECT_FALSE(monitor.IsPaused());
    }
}

TEST(PerformanceMonitorTest, InstanceIsOneMonitorForTheProcess)
{
    EXPECT_EQ(&PerformanceMonitor::Instance(), &PerformanceMonitor::Instance());
}

// One profiler that follows the monitor's switches and one of a group that keeps its own.
class MonitorSwitchesTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so both profilers go before the monitor they
    // unregister from and the clock they read.
    FakeSettings settings;
    ManualPerformanceClock clock;
    PerformanceMonitor monitor;
    // Optional so that a test can plant settings before the profilers are built; empty until Make
    // runs.
    std::optional<PerformanceProfiler> plain;
    std::optional<PerformanceProfiler> grouped;

    // Call after planting. Initialize has to come before the profilers, which take the monitor's
    // switches when they are built.
    void Make()
    {
        monitor.Initialize();
        plain.emplace("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
        grouped.emplace("Band", 1, 48000.0f, "Plugin", 0, monitor, clock);
    }
};

// The group alone makes the difference: both profilers share a monitor, yet the grouped one stays
// at 85 percent with alerts off and, with logging off too, is inactive.
TEST_F(MonitorSwitchesTest, NewProfilersTakeTheMonitorsSwitchesUnlessTheyHaveAGroup)
{
    settings.PlantFloat("DropoutThreshold", 60.0f);
    settings.PlantDword("DropoutAlerts", 1);
    Make();
    EXPECT_EQ(plain->GetDropoutThreshold(), 60.0f);
    EXPECT_TRUE(plain->GetAlerts());
    EXPECT_TRUE(plain->IsActive());
    EXPECT_EQ(grouped->GetDropoutThreshold(), 85.0f);
    EXPECT_FALSE(grouped->GetAlerts());
    EXPECT_FALSE(grouped->IsActive());
}

TEST_F(MonitorSwitchesTest, SetDropoutThresholdWritesOnlyAChange)
{
    Make();
    monitor.SetDropoutThreshold(85.0f);
    // 85 is already in force by default, so the call stores nothing and the entry is still absent.
    EXPECT_FALSE(settings.Read("DropoutThreshold"));

    monitor.SetDropoutThreshold(70.0f);
    EXPECT_EQ(monitor.GetDropoutThreshold(), 70.0f);
    // The new value also reaches a profiler that was built before the change.
    EXPECT_EQ(plain->GetDropoutThreshold(), 70.0f);
    EXPECT_EQ(grouped->GetDropoutThreshold(), 85.0f);
    // 70.0f is 0x428C0000, stored little-endian as a 4-byte binary value.
    EXPECT_EQ(settings.Read("DropoutThreshold"), (Registry::Data{Registry::kBinary, {0x00, 0x00, 0x8C, 0x42}}));
}

TEST_F(MonitorSwitchesTest, AThresholdBelowZeroOrNotFiniteIsRefusedAndChangesNothing)
{
    Make();
    // Starts from 70 rather than the default 85, so a refusal that keeps the value can be told
    // from one that resets it.
    monitor.SetDropoutThreshold(70.0f);
    struct Case {
        float percent;
        bool taken;
        float after;
    };
    // The rows share one monitor and run in order: the refused ones must see 70 still in force,
    // and only then do 0 and 250 replace it. There is no upper limit at 100 percent.
    const Case cases[] = {
        {-5.0f, false, 70.0f},
        {-0.001f, false, 70.0f},
        {-std::numeric_limits<float>::infinity(), false, 70.0f},
        {std::numeric_limits<float>::infinity(), false, 70.0f},
        {std::nanf(""), false, 70.0f},
        {0.0f, true, 0.0f},
        {250.0f, true, 250.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(monitor.SetDropoutThreshold(c.percent), c.taken);
        EXPECT_EQ(monitor.GetDropoutThreshold(), c.after);
        EXPECT_EQ(plain->GetDropoutThreshold(), c.after);
        // Compares the raw bytes of the expected float, so a refused value must leave the stored
        // entry alone as well as the one in memory.
        std::vector<uint8_t> stored(sizeof(float));
        std::memcpy(stored.data(), &c.after, sizeof(float));
        EXPECT_EQ(settings.Read("DropoutThreshold"), (Registry::Data{Registry::kBinary, stored}));
    }
}

TEST_F(MonitorSwitchesTest, SetDropoutAlertsRearmsTheLatchAndActivatesOnlyProfilersWithoutAGroup)
{
    Make();
    // Alerts are off already, so this is no change and nothing is written.
    monitor.SetDropoutAlerts(false);
    EXPECT_FALSE(settings.Read("DropoutAlerts"));
    EXPECT_FALSE(plain->IsActive());

    monitor.SetDropoutAlerts(true);
    EXPECT_TRUE(plain->GetAlerts());
    EXPECT_TRUE(plain->IsActive());
    EXPECT_FALSE(grouped->GetAlerts());
    EXPECT_FALSE(grouped->IsActive());
    EXPECT_EQ(settings.Read("DropoutAlerts"), (Registry::Data{Registry::kDword, {1, 0, 0, 0}}));

    monitor.SetDropoutAlerts(false);
    EXPECT_FALSE(plain->IsActive());
    // Switching off stores a zero word instead of removing the entry, unlike the first call, which
    // left no entry at all.
    EXPECT_EQ(settings.Read("DropoutAlerts"), (Registry::Data{Registry::kDword, {0, 0, 0, 0}}));
}

// A profiler is active when logging is on and not paused, or when its own alerts are on. The
// grouped one never receives the alerts, so the pause silences it completely.
TEST_F(MonitorSwitchesTest, PausingStopsLoggingButNotAlerts)
{
    settings.PlantDword("EnablePerfLogging", 1);
    Make();
    EXPECT_TRUE(plain->IsActive());
    EXPECT_TRUE(grouped->IsActive());

    monitor.SetPaused(true);
    EXPECT_FALSE(plain->IsActive());
    EXPECT_FALSE(grouped->IsActive());

    monitor.SetDropoutAlerts(true);
    EXPECT_TRUE(plain->IsActive());
    EXPECT_FALSE(grouped->IsActive());

    // Logging was only held back by the pause, so the grouped profiler resumes without the switch
    // being set again.
    monitor.SetPaused(false);
    EXPECT_TRUE(grouped->IsActive());
}

TEST(PerformanceMonitorTest, FindProfilerIgnoresSurroundingBlanksAndAsciiCase)
{
    FakeSettings settings;
    ManualPerformanceClock clock;
    PerformanceMonitor monitor;
    PerformanceProfiler first("Plugin", std::nullopt, std::nullopt, String(), 0, monitor, clock);
    // Trimmed and lowercased, this is the same name as the first profiler's; the lookup must
    // return the one registered earlier.
    PerformanceProfiler twin(" plugin ", std::nullopt, std::nullopt, String(), 0, monitor, clock);
    PerformanceProfiler band("Band Ä", 2, std::nullopt, String(), 0, monitor, clock);

    struct Case {
        const char* name;
        const PerformanceProfiler* expected;
    };
    // Blanks are dropped only at the ends, so "plug in" fails, and a prefix such as "plug" is no
    // match. Case is folded for ASCII letters only: "band" finds "Band", but "ä" does not find
    // "Ä". An empty name finds nothing.
    const Case cases[] = {
        {"plugin", &first}, {"\t\n\v\f\r PLUGIN \r\n", &first},
        {"band Ä", &band},  {"band ä", nullptr},
        {"plug", nullptr},  {"plug in", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(monitor.FindProfiler(c.name), c.expected);
    }
}

TEST(PerformanceMonitorTest, ProfilersStayListedInRegistrationOrderUntilTheyGo)
{
    FakeSettings settings;
    ManualPerformanceClock clock;
    PerformanceMonitor monitor;
    // Held by pointer so that the test can choose when each one is destroyed.
    auto a = std::make_unique<PerformanceProfiler>("A", std::nullopt, std::nullopt, String(), 0, monitor, clock);
    auto b = std::make_unique<PerformanceProfiler>("B", std::nullopt, std::nullopt, String(), 0, monitor, clock);
    auto c = std::make_unique<PerformanceProfiler>("C", std::nullopt, std::nullopt, String(), 0, monitor, clock);
    EXPECT_EQ(monitor.GetProfilers(), (std::vector<PerformanceProfiler*>{a.get(), b.get(), c.get()}));

    // Registering again does not list a profiler twice.
    monitor.Register(*a);
    EXPECT_EQ(monitor.GetProfilers().size(), 3u);

    // The owner unregisters before deleting; the destructor's own unregistering then finds nothing.
    monitor.Unregister(*b);
    b.reset();
    a.reset();
    EXPECT_EQ(monitor.GetProfilers(), (std::vector<PerformanceProfiler*>{c.get()}));
    // Destroying the profiler was enough to remove it, so the lookup cannot return a dangling
    // pointer.
    EXPECT_EQ(monitor.FindProfiler("a"), nullptr);
}

// Instances come and go on several host threads at once, each registering and leaving its
// profilers, while a UI thread walks the list (the console) and changes the switches: nothing of
// it may race, and a walk sees only living profilers.
TEST(PerformanceMonitorTest, ProfilersComeAndGoOnManyThreadsWhileTheListIsRead)
{
    FakeSettings settings;
    ManualPerformanceClock clock;
    PerformanceMonitor monitor;
    // Outlives all the threads, so every walk has at least one profiler to count and the lookup by
    // name has one fixed answer.
    PerformanceProfiler resident("Resident", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop variable changes, and then ends,
        // while the thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Destroyed at the end of each round, which unregisters its three profilers; over
                // 8 threads and 300 rounds that makes 7200 arrivals and departures.
                std::vector<std::unique_ptr<PerformanceProfiler>> made;
                for (int k = 0; k < 3; ++k)
                    made.push_back(std::make_unique<PerformanceProfiler>(String("T%1").Arg(t),
                                                                         k == 2 ? std::optional<int>(t) : std::nullopt,
                                                                         48000.0f, String(), 0, monitor, clock));
                // The first of the three has no group, so it follows the switches that the main
                // thread is changing during this block.
                made.front()->BeginBlock(64);
                made.front()->EndBlock();
            }
            --running;
        });
    }
    size_t walks = 0;
    bool paused = false;
    // The second condition forces one walk even if the threads have all finished before the loop
    // starts.
    while (running.load() > 0 || walks == 0) {
        // The names are read inside the callback and only a count leaves it, since a pointer kept
        // for later could outlive its profiler.
        const size_t named = monitor.WithProfilers([](const std::vector<PerformanceProfiler*>& profilers) {
            size_t count = 0;
            for (const PerformanceProfiler* profiler : profilers)
                count += profiler->GetName().IsEmpty() ? 0 : 1;
            return count;
        });
        EXPECT_GE(named, 1u);
        EXPECT_EQ(monitor.FindProfiler("resident"), &resident);
        paused = !paused;
        monitor.SetPaused(paused);
        ++walks;
    }
    // The counter reaches zero slightly before the threads return, so they still have to be joined
    // before the final check and before the locals go.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(monitor.GetProfilers(), (std::vector<PerformanceProfiler*>{&resident}));
}

}  // namespace
