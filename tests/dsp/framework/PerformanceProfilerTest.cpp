/*
 * Times blocks with a clock that the test moves by hand, then checks what the profiler made of
 * them: the elapsed time, the latched dropout and the log. BeginBlock and EndBlock bracket a block
 * on the processing side, while Collect copies the log and RequestClearLog leaves the clearing to
 * a later block. Switches come from the monitor, so it is initialized before a profiler is built.
 * The two last tests use real clocks, one to check copies across threads and one to check the
 * counter's rate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dsp/framework/PerformanceMonitor.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/PerformanceTestSupport.h"

namespace {

using DSP::PerformanceMeasurement;
using DSP::PerformanceMonitor;
using DSP::PerformanceProfiler;
using DSPTest::FakeSettings;
using DSPTest::ManualPerformanceClock;

// A monitor with logging on (and optionally alerts), read from fake settings, and a clock in
// microseconds that the test moves.
class ProfilerTest : public ::testing::Test {
protected:
    // The profilers are locals of the tests, so they are gone before the clock and the monitor
    // they refer to.
    FakeSettings settings;
    ManualPerformanceClock clock;
    PerformanceMonitor monitor;

    // Has to run before a profiler is built, because the profiler takes its switches from the
    // monitor at that point.
    void Init(bool logging, bool alerts)
    {
        settings.PlantDword("EnablePerfLogging", logging ? 1 : 0);
        settings.PlantDword("DropoutAlerts", alerts ? 1 : 0);
        monitor.Initialize();
    }
    // Times one whole block. One count of the clock is a microsecond unless a test changes the
    // frequency.
    void Block(PerformanceProfiler& profiler, uint32_t frames, int64_t micros)
    {
        profiler.BeginBlock(frames);
        clock.now += micros;
        profiler.EndBlock();
    }
};

TEST_F(ProfilerTest, ABlockIsADropoutWhenItTakesTheThresholdShareOfItsRealTimeLength)
{
    // Logging stays off: alerts alone are enough to have blocks timed and dropouts found.
    Init(false, true);
    struct Case {
        const char* label;
        std::optional<float> rate;
        uint32_t frames;
        int64_t micros;
        bool dropout;
    };
    // 512 frames at 48 kHz last 10.667 ms; 85 % of that is 9.067 ms.
    const Case cases[] = {
        {"9.1 ms of 10.667", 48000.0f, 512, 9100, true},
        {"9.0 ms of 10.667", 48000.0f, 512, 9000, false},
        {"longer than real time", 48000.0f, 512, 20000, true},
        {"no sampling rate", std::nullopt, 512, 20000, false},
        {"no frames", 48000.0f, 0, 20000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new profiler for each row, since a latched dropout would hide the result of the next
        // one.
        PerformanceProfiler profiler("Plugin", std::nullopt, c.rate, String(), 0, monitor, clock);
        Block(profiler, c.frames, c.micros);
        EXPECT_FLOAT_EQ(profiler.GetElapsedSeconds(), static_cast<float>(c.micros) * 1e-6f);
        EXPECT_EQ(profiler.GetLastBlockFrames(), c.frames);
        const DSP::PerformanceDropout dropout = profiler.GetLastDropout();
        EXPECT_EQ(dropout.recorded, c.dropout);
        EXPECT_EQ(profiler.IsDropoutLatched(), c.dropout);
        if (c.dropout) {
            // The tolerance is a tenth of a microsecond, well below the clock's step of one.
            EXPECT_NEAR(dropout.seconds, static_cast<double>(c.micros) * 1e-6, 1e-7);
            EXPECT_EQ(dropout.frames, c.frames);
            EXPECT_TRUE(dropout.inBlock);
        }
    }
}

TEST_F(ProfilerTest, ThresholdChangesFromTheMonitorApplyToTheNextBlock)
{
    Init(false, true);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    monitor.SetDropoutThreshold(50.0f);
    // Under the default 85 percent the limit would be 9.067 ms and 5.4 ms would pass, so only the
    // new threshold can make this a dropout.
    Block(profiler, 512, 5400);  // 50 % is 5.333 ms
    EXPECT_TRUE(profiler.GetLastDropout().recorded);
}

TEST_F(ProfilerTest, OnlyTheFirstDropoutIsRecordedUntilAlertsAreSetAgain)
{
    Init(false, true);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    Block(profiler, 512, 9100);
    // Slower than the first, yet it must not replace it: the latch keeps the earliest dropout, not
    // the worst.
    Block(profiler, 512, 10000);
    EXPECT_NEAR(profiler.GetLastDropout().seconds, 0.0091, 1e-7);

    monitor.SetDropoutAlerts(true);  // unchanged: the latch stays
    Block(profiler, 512, 10000);
    EXPECT_NEAR(profiler.GetLastDropout().seconds, 0.0091, 1e-7);

    // Going off and on again is a real change, which re-arms the latch, so the next slow block is
    // recorded with its own 10 ms.
    monitor.SetDropoutAlerts(false);
    monitor.SetDropoutAlerts(true);
    Block(profiler, 512, 10000);
    EXPECT_NEAR(profiler.GetLastDropout().seconds, 0.0100, 1e-7);
}

TEST_F(ProfilerTest, ASecondBeginKeepsTheOpenBlocksFramesAndStart)
{
    Init(true, false);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    profiler.BeginBlock(256);
    clock.now += 1000;
    // Ignored because a block is open: the time runs from the first begin, 1000 + 500 = 1500
    // microseconds, and the frames stay at 256.
    profiler.BeginBlock(512);
    clock.now += 500;
    profiler.EndBlock();
    EXPECT_FLOAT_EQ(profiler.GetElapsedSeconds(), 0.0015f);
    EXPECT_EQ(profiler.GetLastBlockFrames(), 256u);

    // A lone end changes nothing.
    profiler.EndBlock();
    std::vector<PerformanceMeasurement> log;
    EXPECT_TRUE(profiler.Collect(log));
    // One entry proves that neither the second begin nor the lone end was logged as a block of its
    // own.
    EXPECT_EQ(log, (std::vector<PerformanceMeasurement>{{0.0015f, 256}}));
}

TEST_F(ProfilerTest, AnInactiveProfilerNeitherTimesNorLogs)
{
    Init(false, false);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    EXPECT_FALSE(profiler.IsActive());
    // With both switches off no block is opened, so the matching end has nothing to close.
    profiler.BeginBlock(512);
    EXPECT_FALSE(profiler.IsInBlock());
    clock.now += 20000;
    profiler.EndBlock();
    // Minus one means that no block has been measured yet, which keeps it apart from a measured
    // time of zero.
    EXPECT_EQ(profiler.GetElapsedSeconds(), -1.0f);
    EXPECT_FALSE(profiler.GetLastDropout().recorded);
}

TEST_F(ProfilerTest, AlertsWithoutLoggingTimeBlocksButKeepNoLog)
{
    Init(false, true);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    Block(profiler, 512, 9100);
    EXPECT_TRUE(profiler.GetLastDropout().recorded);
    // Filled beforehand to show that Collect replaces what the vector holds even when the log is
    // empty.
    std::vector<PerformanceMeasurement> log{{1.0f, 1}};
    EXPECT_TRUE(profiler.Collect(log));
    EXPECT_TRUE(log.empty());
}

TEST_F(ProfilerTest, TheLogKeepsTheFirstTenThousandBlocksAndCollectReportsItFull)
{
    Init(true, false);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    // Uses the frame count as a serial number, so the entries can be told apart. Starting at 1
    // leaves the log one short of its capacity.
    for (uint32_t i = 1; i < PerformanceProfiler::kLogCapacity; ++i)
        Block(profiler, i, 10);
    std::vector<PerformanceMeasurement> log;
    EXPECT_TRUE(profiler.Collect(log));
    EXPECT_EQ(log.size(), PerformanceProfiler::kLogCapacity - 1);

    Block(profiler, 10000, 10);
    // Finds the log full and is dropped; the entry numbered 10000 must remain the last.
    Block(profiler, 10001, 10);
    EXPECT_FALSE(profiler.Collect(log));
    ASSERT_EQ(log.size(), PerformanceProfiler::kLogCapacity);
    EXPECT_EQ(log.front(), (PerformanceMeasurement{0.00001f, 1}));
    EXPECT_EQ(log.back(), (PerformanceMeasurement{0.00001f, 10000}));

    // The clear is carried out by the next block, which is then logged alone.
    profiler.RequestClearLog();
    // No block has run since the request, so the full log is still there and is still reported as
    // full.
    EXPECT_FALSE(profiler.Collect(log));
    Block(profiler, 64, 20);
    EXPECT_TRUE(profiler.Collect(log));
    EXPECT_EQ(log, (std::vector<PerformanceMeasurement>{{0.00002f, 64}}));
}

// A failed reading at either end makes the elapsed time zero. Otherwise a missing start could make
// the block seem as long as the whole count, and the alerts would latch a false dropout.
TEST_F(ProfilerTest, AnUnreadableCounterMeasuresNothingRatherThanAHugeBlock)
{
    Init(true, true);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    struct Case {
        const char* label;
        bool readableAtBegin;
        bool readableAtEnd;
    };
    const Case cases[] = {{"at begin", false, true}, {"at end", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        clock.counterReadable = c.readableAtBegin;
        profiler.BeginBlock(512);
        clock.now += 20000;
        clock.counterReadable = c.readableAtEnd;
        profiler.EndBlock();
        EXPECT_EQ(profiler.GetElapsedSeconds(), 0.0f);
        EXPECT_FALSE(profiler.GetLastDropout().recorded);
    }
}

TEST_F(ProfilerTest, AChangedCounterFrequencyIsUsedForTheNextBlock)
{
    Init(true, false);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    Block(profiler, 512, 1000);
    EXPECT_FLOAT_EQ(profiler.GetElapsedSeconds(), 0.001f);
    // The same 1000 counts now last a second instead of a millisecond, which shows that the
    // frequency is not kept from an earlier block.
    clock.frequency = 1.0e3;
    Block(profiler, 512, 1000);
    EXPECT_FLOAT_EQ(profiler.GetElapsedSeconds(), 1.0f);
}

TEST_F(ProfilerTest, AScopedBlockEndsWhenProcessingThrows)
{
    Init(true, false);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    try {
        // Its destructor runs while the exception unwinds the stack, so the block is closed before
        // the handler is entered.
        DSP::ScopedProfilerBlock block(profiler, 128);
        clock.now += 300;
        throw std::runtime_error("processing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(profiler.IsInBlock());
    EXPECT_EQ(profiler.GetLastBlockFrames(), 128u);
    EXPECT_FLOAT_EQ(profiler.GetElapsedSeconds(), 0.0003f);
}

TEST_F(ProfilerTest, MeasuringAllocatesNothingEvenWithDropoutsAndAFullLog)
{
    Init(true, true);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    // Leaves a clear pending, so that the first measured block carries it out inside the counted
    // stretch.
    profiler.RequestClearLog();
    // Created after the profiler, so that whatever the constructor allocates is not counted.
    TestSupport::AllocationCounter counter;
    // Ten blocks more than the log holds, to cover the path that drops entries as well.
    for (uint32_t i = 0; i < PerformanceProfiler::kLogCapacity + 10; ++i) {
        DSP::ScopedProfilerBlock block(profiler, 512);
        // Even blocks take 9.1 ms, above the limit of 9.067, and odd ones 0.1 ms, so both outcomes
        // of the dropout check are run.
        clock.now += (i % 2 == 0) ? 9100 : 100;
    }
    EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(ProfilerTest, KeepsWhatItWasBuiltWith)
{
    Init(false, false);
    PerformanceProfiler profiler("Band 2", 3, 44100.0f, "Plugin", 7, monitor, clock);
    EXPECT_EQ(profiler.GetName(), "Band 2");
    EXPECT_EQ(profiler.GetGroup(), 3);
    EXPECT_EQ(profiler.GetSamplingRate(), 44100.0f);
    EXPECT_EQ(profiler.GetParentName(), "Plugin");
    EXPECT_EQ(profiler.GetParentValue(), 7);
    EXPECT_EQ(profiler.GetElapsedSeconds(), -1.0f);

    PerformanceProfiler bare("Bare", std::nullopt, std::nullopt, String(), 0, monitor, clock);
    EXPECT_FALSE(bare.GetSamplingRate());
    // The length of a frame is derived from the rate, so it is absent when the rate is.
    EXPECT_FALSE(bare.GetSecondsPerFrame());
}

TEST_F(ProfilerTest, ASetSamplingRateIsTheRealTimeLengthOfTheNextBlocks)
{
    Init(false, true);
    struct Case {
        const char* label;
        std::optional<float> built;
    };
    // 512 frames take 10.667 ms at 48 kHz and 5.333 ms at 96 kHz; 6 ms is a dropout only at 96 kHz.
    const Case cases[] = {{"rate at construction", 48000.0f}, {"no rate at construction", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PerformanceProfiler profiler("Plugin", std::nullopt, c.built, String(), 0, monitor, clock);
        profiler.SetSamplingRate(96000.0f);
        EXPECT_EQ(profiler.GetSamplingRate(), 96000.0f);
        // Stops the test here if the value is absent, because the next check dereferences it.
        ASSERT_TRUE(profiler.GetSecondsPerFrame());
        EXPECT_DOUBLE_EQ(*profiler.GetSecondsPerFrame(), 1.0 / 96000.0);
        // At 96 kHz the limit is 85 percent of 5.333 ms, about 4.533 ms, so 6 ms exceeds it; at 48
        // kHz it would stay below 9.067 ms.
        Block(profiler, 512, 6000);
        EXPECT_TRUE(profiler.GetLastDropout().recorded);
    }
}

TEST_F(ProfilerTest, AScopedBlockWithoutAProfilerTimesNothing)
{
    Init(true, false);
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor, clock);
    {
        // A null profiler is allowed, so code can open a scoped block without testing the pointer
        // first. The real profiler above is active, and its empty log shows that the block was not
        // charged to it.
        const DSP::ScopedProfilerBlock none(nullptr, 512);
        clock.now += 100;
    }
    std::vector<PerformanceMeasurement> log;
    EXPECT_TRUE(profiler.Collect(log));
    EXPECT_TRUE(log.empty());
}

// The console copies the log on the UI thread while the processing thread appends to it and
// carries out the console's clears: every copy must be one run of consecutive blocks, never the
// start of a cleared log mixed with what came before the clear.
TEST(ProfilerThreadsTest, CopiesTakenWhileBlocksAreTimedAndClearedAreConsistent)
{
    FakeSettings settings;
    settings.PlantDword("EnablePerfLogging", 1);
    PerformanceMonitor monitor;
    monitor.Initialize();
    PerformanceProfiler profiler("Plugin", std::nullopt, 48000.0f, String(), 0, monitor,
                                 DSP::PerformanceClock::Steady());
    std::atomic<bool> done{false};
    std::atomic<uint32_t> blocks{0};
    std::thread processing([&] {
        // The frame count rises by one with each block and so numbers the entries; a gap or a step
        // back in a copy shows that two runs were mixed.
        for (uint32_t frames = 1; !done.load(); ++frames) {
            const DSP::ScopedProfilerBlock block(profiler, frames);
            blocks.store(frames);
        }
    });
    std::vector<PerformanceMeasurement> log;
    // The first fault is kept as text instead of being asserted at once: leaving the test early
    // would destroy a thread that is still joinable and end the process.
    std::string broken;
    for (int copy = 0; copy < 3000 && broken.empty(); ++copy) {
        // Some blocks between copies, so that clears land while copies are taken.
        while (blocks.load() < static_cast<uint32_t>(copy) * 8)
            std::this_thread::yield();
        // The result is ignored because a full log is still one consecutive run and has to pass
        // the same check.
        profiler.Collect(log);
        for (size_t i = 1; i < log.size() && broken.empty(); ++i)
            if (log[i].frames != log[i - 1].frames + 1 || log[i].seconds < 0.0f)
                broken = "entry " + std::to_string(i) + " of a copy of " + std::to_string(log.size());
        // A clear after every fourth copy lets the log grow between clears, so copies meet it both
        // short and long.
        if (copy % 4 == 0)
            profiler.RequestClearLog();
    }
    // Has to be set before the join, since the processing loop ends on nothing else.
    done = true;
    processing.join();
    EXPECT_EQ(broken, "");
}

}  // namespace

namespace {

// The profilers' counter keeps time with the steady clock: its counts over a stretch of steady
// time, at the rate it reports, give that stretch back.
TEST(PerformanceClockTest, TheHighResolutionCounterKeepsTimeWithTheSteadyClock)
{
    const DSP::PerformanceClock& counter = DSP::PerformanceClock::HighResolution();
    EXPECT_EQ(&counter, &DSP::PerformanceClock::HighResolution()) << "one counter for the process";
    double frequency = 0.0;
    ASSERT_TRUE(counter.ReadFrequency(frequency));
    // More than a million counts a second, so one count is shorter than a microsecond.
    EXPECT_GT(frequency, 1.0e6);
    int64_t first = 0;
    int64_t last = 0;
    // The steady readings enclose the counter readings, so the steady stretch is slightly the
    // longer one. The tolerance of 5 percent, about 1 ms of the 20 slept, absorbs that difference.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(counter.ReadCounter(first));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(counter.ReadCounter(last));
    const double steady = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double counted = static_cast<double>(last - first) / frequency;
    EXPECT_GT(counted, 0.0);
    EXPECT_NEAR(counted / steady, 1.0, 0.05);
}

}  // namespace
