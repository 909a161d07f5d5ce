/*
 * Runs console lines that start with "perf" and compares the message boxes, the clipboard, the
 * monitor and the stored settings with exact expected values. A typical test has the monitor read
 * its setting through Init, adds profilers, and feeds them blocks whose length it sets by moving a
 * fake clock, so the figures in a copied table can be worked out by hand. Only and Shown run a
 * line and give back the boxes it raised. Several case tables run against a single monitor, so a
 * row starts from what the rows before it left. The last test calls the cell formatter directly,
 * without the console.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "console/PerfCommand.h"
#include "dsp/framework/PerformanceMonitor.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "platform/registry/Registry.h"
#include "tests/console/ConsoleTestFixture.h"
#include "tests/support/PerformanceTestSupport.h"

namespace {

using ConsoleTestSupport::Box;
using DSP::PerformanceProfiler;

// Compared with Box::icon: refusals such as an unknown profiler carry kError, a full or empty log
// kWarning, and the usage, the status or a finished copy kInformation.
constexpr uint32_t kError = 0x10;
constexpr uint32_t kWarning = 0x30;
constexpr uint32_t kInformation = 0x40;

// The console over a monitor of the test's own, read from fake settings, with profilers timed by a
// clock in microseconds that the test moves.
class PerfCommandTest : public ConsoleTestSupport::ConsoleTest {
protected:
    // The monitor is a member, so it is already constructed when this body runs. The manager keeps
    // its address until the destructor takes it back.
    PerfCommandTest() { manager->SetPerformanceMonitor(&monitor); }
    ~PerfCommandTest() override
    {
        // The profilers go first, while the manager still points at the monitor they were built
        // over. The pointer is then cleared because the manager comes from the base fixture and
        // outlives the monitor; it would otherwise hold the address of a destroyed object.
        profilers.clear();
        manager->SetPerformanceMonitor(nullptr);
    }

    // The setting must be planted before Initialize, which is when the monitor reads it; a later
    // change in the settings does not reach the monitor. A test may call this again to start over
    // with another value.
    void Init(bool logging)
    {
        settings.PlantDword("EnablePerfLogging", logging ? 1 : 0);
        monitor.Initialize();
    }
    // By default a profiler has no group and a rate of 48000 Hz. The returned reference stays
    // valid while more are added, since the vector holds pointers and growing it moves just those;
    // it ends when the vector is cleared.
    PerformanceProfiler& Add(const char* name, std::optional<int> group = std::nullopt,
                             std::optional<float> rate = 48000.0f, const char* parent = "")
    {
        profilers.push_back(std::make_unique<PerformanceProfiler>(name, group, rate, parent, 0, monitor, clock));
        return *profilers.back();
    }
    // The clock moves by exactly micros between begin and end, so 5000 shows as 5.00 ms in a
    // table. The frames decide the buffer time it is held against: 512 frames at 48000 Hz last
    // 10.67 ms.
    void Block(PerformanceProfiler& profiler, uint32_t frames, int64_t micros)
    {
        profiler.BeginBlock(frames);
        clock.now += micros;
        profiler.EndBlock();
    }
    std::string Clipboard() const { return Util::GetClipboardText(nullptr, 1 << 20).Bytes(); }
    // For lines that may raise more than one box. The list is emptied first so that boxes of
    // earlier lines do not count, and stays filled afterwards, so a test can still read the icons
    // from it.
    std::vector<std::pair<std::string, std::string>> Shown(const std::string& line)
    {
        boxes.clear();
        Run(line);
        std::vector<std::pair<std::string, std::string>> shown;
        for (const Box& box : boxes)
            shown.emplace_back(box.caption, box.text);
        return shown;
    }

    DSPTest::FakeSettings settings;
    DSPTest::ManualPerformanceClock clock;
    DSP::PerformanceMonitor monitor;
    // Kept below the clock and the monitor: members are destroyed in reverse order, so the
    // profilers would go before what they were built over even without the clear in the
    // destructor.
    std::vector<std::unique_ptr<PerformanceProfiler>> profilers;
};

// Compared as a whole, so a change to the command's wording, spacing or line order has to be
// repeated here.
const std::string kUsage =
    "Tavrion inline profiler supported commands\n\n"
    "perf status | Shows inline profiler status\n"
    "perf log <0 or 1>| Enables or disables full data dumps to the clipboard (requires reinstantiation)\n"
    "perf pause <0 or 1>| Pauses or unpauses profiler logging\n"
    "perf clearlog | Clears logged data from memory\n"
    "perf threshold <new threshold percent> | Sets dropout threshold\n"
    "perf showalerts <0 or 1>| Enables or disables dropout alerts\n"
    "perf list | Shows a list of all registered profilers\n"
    "perf copylog <profiler name or group index>| Copies the full data log for a profiler or profiler group to the "
    "clipboard";

// The check for profilers comes before the choice of sub-command: a bare "perf", which otherwise
// shows the usage, gets the same error box as the valid lines.
TEST_F(PerfCommandTest, WithoutProfilersEveryLineSaysSo)
{
    Init(true);
    // The command itself stores 0 or 1, so a 7 that is still there at the end proves that "perf
    // log 1" wrote nothing. It is planted after Init, so the monitor has read 1.
    settings.PlantDword("EnablePerfLogging", 7);
    for (const char* line : {"perf", "perf status", "perf list", "perf copylog 0", "perf log 1"}) {
        SCOPED_TRACE(line);
        const Box box = Only(line);
        EXPECT_EQ(box.caption, "No Profilers Available");
        EXPECT_EQ(box.text,
                  "There are no profilers registered at this time. You must instrument at least one "
                  "function with a BufferProfiler in order to use the inline profiling tools.");
        EXPECT_EQ(box.icon, kError);
        EXPECT_EQ(box.owner, Owner());
    }
    // A DWORD is compared as its four bytes, low byte first.
    EXPECT_EQ(settings.Read("EnablePerfLogging")->bytes, (std::vector<uint8_t>{7, 0, 0, 0})) << "nothing written";
}

TEST_F(PerfCommandTest, LinesThatNameNoSubCommandShowTheUsage)
{
    Init(false);
    // One registered profiler is enough to get past the "No Profilers Available" box.
    Add("Plugin");
    // A sub-command has to match in full: "stat" is not taken for "status", and "status now" fails
    // on its extra word. Blanks after "perf" count as no sub-command.
    for (const char* line : {"perf", "perf help", "perf enablelogging", "perf status now", "perf   ", "perf stat"}) {
        SCOPED_TRACE(line);
        const Box box = Only(line);
        EXPECT_EQ(box.caption, "Perf Usage");
        EXPECT_EQ(box.text, kUsage);
        EXPECT_EQ(box.icon, kInformation);
    }
}

TEST_F(PerfCommandTest, StatusPauseThresholdAndAlertsChangeAndShowTheSwitches)
{
    Init(true);
    PerformanceProfiler& plugin = Add("Plugin");
    struct Case {
        const char* line;
        const char* status;
    };
    // The rows depend on their order, since each status shows the switches as the earlier rows
    // left them. A missing or unreadable number, as in "perf pause" or "perf pause x", changes
    // nothing and still shows the status. Case does not matter in "Status", and a percent sign
    // after the number is accepted.
    const Case cases[] = {
        {"perf Status", "Performance logging: on\nDropout threshold: 85%\nDropout alerts: off"},
        {"perf pause 1", "Performance logging: paused\nDropout threshold: 85%\nDropout alerts: off"},
        {"perf pause x", "Performance logging: paused\nDropout threshold: 85%\nDropout alerts: off"},
        {"perf pause", "Performance logging: paused\nDropout threshold: 85%\nDropout alerts: off"},
        {"perf pause 0", "Performance logging: on\nDropout threshold: 85%\nDropout alerts: off"},
        {"perf threshold 50", "Performance logging: on\nDropout threshold: 50%\nDropout alerts: off"},
        {"perf threshold 50%", "Performance logging: on\nDropout threshold: 50%\nDropout alerts: off"},
        {"perf threshold 62.4 ", "Performance logging: on\nDropout threshold: 62%\nDropout alerts: off"},
        {"perf showalerts 1", "Performance logging: on\nDropout threshold: 62%\nDropout alerts: on"},
        {"perf pause 1", "Performance logging: paused\nDropout threshold: 62%\nDropout alerts: on"},
        {"perf showalerts 0", "Performance logging: paused\nDropout threshold: 62%\nDropout alerts: off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Box box = Only(c.line);
        EXPECT_EQ(box.caption, "Perf Usage");
        EXPECT_EQ(box.text, c.status);
        EXPECT_EQ(box.icon, kInformation);
    }
    // The status shows a rounded 62%, but the monitor keeps the 62.4 that was typed.
    EXPECT_FLOAT_EQ(monitor.GetDropoutThreshold(), 62.4f);
    // Neither the log nor the alerts need measurements at this point, so the profiler is idle.
    // Unpausing is enough to wake it, with the alerts still off.
    EXPECT_FALSE(plugin.IsActive()) << "paused, and alerts off";
    Run("perf pause 0");
    EXPECT_TRUE(plugin.IsActive());

    // This monitor is never initialized, so it shows the defaults: logging off, 85% and no alerts.
    // It needs a profiler of its own, or the lines would end in the "No Profilers Available" box.
    // With logging off, "perf pause 1" still reads "off" and not "paused".
    DSP::PerformanceMonitor off;
    manager->SetPerformanceMonitor(&off);
    PerformanceProfiler other("Other", std::nullopt, std::nullopt, String(), 0, off, clock);
    EXPECT_EQ(Only("perf status").text, "Performance logging: off\nDropout threshold: 85%\nDropout alerts: off");
    EXPECT_EQ(Only("perf pause 1").text, "Performance logging: off\nDropout threshold: 85%\nDropout alerts: off");
    // The other monitor is a local, so the manager must let go of it before the test returns.
    manager->SetPerformanceMonitor(&monitor);
}

TEST_F(PerfCommandTest, ANegativeThresholdIsRefusedAndNeitherSetNorStored)
{
    Init(true);
    PerformanceProfiler& plugin = Add("Plugin");
    // Sets a threshold that is neither the default 85 nor one of the refused numbers, so a refused
    // line that changed it in either direction would be noticed.
    Run("perf threshold 40");
    // The value -0.5 is refused like the larger ones, so the limit applies to the number as typed
    // and not to a whole percentage. Leading blanks and an exponent make no difference.
    for (const char* line : {"perf threshold -5", "perf threshold -0.5", "perf threshold   -1e9 "}) {
        SCOPED_TRACE(line);
        const Box box = Only(line);
        EXPECT_EQ(box.caption, "Invalid Threshold");
        EXPECT_EQ(box.text, "The dropout threshold must be a percentage of 0 or more, such as 85 for 85%.");
        EXPECT_EQ(box.icon, kError);
        // The threshold has to stay the same in three places: the monitor, the profiler and the
        // settings. 40 is exact in binary, so plain equality will do. The settings hold the raw
        // float, 0x42200000, low byte first.
        EXPECT_EQ(monitor.GetDropoutThreshold(), 40.0f);
        EXPECT_EQ(plugin.GetDropoutThreshold(), 40.0f);
        EXPECT_EQ(settings.Read("DropoutThreshold")->bytes, (std::vector<uint8_t>{0x00, 0x00, 0x20, 0x42}));
    }
    // Zero is the lowest threshold accepted.
    EXPECT_EQ(Only("perf threshold 0").text, "Performance logging: on\nDropout threshold: 0%\nDropout alerts: off");
}

TEST_F(PerfCommandTest, LogWritesTheSwitchForTheNextInstanceOnlyWhenANumberIsGiven)
{
    Init(false);
    Add("Plugin");
    // Planted after Init, so the monitor has already read 0. The 7 marks a value that the command
    // has not touched.
    settings.Plant("EnablePerfLogging", Registry::kDword, {7, 0, 0, 0});
    struct Case {
        const char* line;
        uint8_t stored;
    };
    // The box is the same whether or not something is written. Without a readable number the 7
    // stays; with one, the switch is stored as 0 or 1, so 5 becomes 1. That row comes after "perf
    // log 0", so its 1 cannot be left over from an earlier row.
    const Case cases[] = {{"perf log", 7}, {"perf log x", 7}, {"perf log 1", 1}, {"perf log 0", 0}, {"perf log 5", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Box box = Only(c.line);
        EXPECT_EQ(box.caption, "Reinstantiation Required");
        EXPECT_EQ(box.text, "You must reinstantiate for logging enable/disable to take effect.");
        EXPECT_EQ(box.icon, kInformation);
        const std::optional<Registry::Data> stored = settings.Read("EnablePerfLogging");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, Registry::kDword);
        EXPECT_EQ(stored->bytes, (std::vector<uint8_t>{c.stored, 0, 0, 0}));
    }
    EXPECT_FALSE(monitor.IsLoggingEnabled()) << "this process keeps what it read";
}

TEST_F(PerfCommandTest, TheListGroupsProfilersAndWarnsOfAnInconsistentParent)
{
    Init(false);
    // The registration order is mixed. The list puts profilers without a group first, then the
    // groups by rising index, and keeps the order of registration within each.
    Add("Band 1", 1, 48000.0f, "Plugin");
    Add("Plugin");
    Add("Band 2", 1, 48000.0f, "Other");
    Add("Transform", 0);
    Add("Band 3", 1, 48000.0f, "Plugin");
    Add("Meter");
    Add("Band 4", 1, 48000.0f);
    const Box box = Only("perf list");
    EXPECT_EQ(box.caption, "Profiler List");
    EXPECT_EQ(box.icon, kInformation);
    // Group 1 takes its parent from its first member, Band 1. Band 2 names another parent and Band
    // 4 gives none, so both are marked, while Band 3 agrees. Group 0 shows no parent because
    // Transform gives none.
    EXPECT_EQ(box.text,
              "These are all of the registered profilers.\n"
              "\nGlobal: Plugin, Meter"
              "\nGroup 0: Transform"
              "\nGroup 1 (parent Plugin): Band 1, Band 2 warning! inconsistent parent within group!, "
              "Band 3, Band 4 warning! inconsistent parent within group!");
}

TEST_F(PerfCommandTest, CopyLogFindsAGroupByIndexOrAProfilerByName)
{
    Init(true);
    PerformanceProfiler& plugin = Add("Plugin");
    // This profiler is called "0" but belongs to no group, so "perf copylog 0" finds it by name as
    // long as no group 0 exists.
    PerformanceProfiler& zero = Add("0");
    // Each of the two needs a record, or its copy would end in the warning about an empty log.
    Block(plugin, 512, 5000);
    Block(zero, 256, 1000);
    struct Case {
        const char* line;
        const char* caption;
        const char* text;
        uint32_t icon;
    };
    // The argument is trimmed and matched without regard to case, and the box shows the name as it
    // was registered. A number that is neither a group nor a name is refused in the same words as
    // an unknown name.
    const Case cases[] = {
        {"perf copylog", "No Profiler Given", "You must give a profiler name or index to copy results", kError},
        {"perf copylog   ", "No Profiler Given", "You must give a profiler name or index to copy results", kError},
        {"perf copylog nobody", "Profiler Not Found", "'nobody' is not a valid profiler name or group index.", kError},
        {"perf copylog 3", "Profiler Not Found", "'3' is not a valid profiler name or group index.", kError},
        {"perf copylog  PLUGIN ", "Performance Logged", "Profiler Plugin results are on the clipboard.", kInformation},
        {"perf copylog 0", "Performance Logged", "Profiler 0 results are on the clipboard.", kInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Box box = Only(c.line);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, c.icon);
    }

    PerformanceProfiler& band = Add("Band", 0);
    Block(band, 128, 500);
    EXPECT_EQ(Only("perf copylog 0").text, "Profiler group 0 results are on the clipboard.")
        << "a group index before a name";
}

TEST_F(PerfCommandTest, AProfilersTableHasTheCpuColumnsOnlyWithARate)
{
    Init(true);
    PerformanceProfiler& plugin = Add("Plugin");
    PerformanceProfiler& bare = Add("Bare", std::nullopt, std::nullopt);
    Block(plugin, 512, 5000);
    Block(plugin, 480, 12345);
    Block(bare, 64, 250);

    Run("perf copylog plugin");
    // 512 frames at 48000 Hz last 10.667 ms, and 5 ms of that is 46.9%. 480 frames last 10 ms, so
    // 12.345 ms comes to 123.5%: the share is not capped at 100.
    EXPECT_EQ(Clipboard(),
              "Profiler Plugin\nSampling rate 48000 Hz\n\n"
              "Samples\tElapsed (ms)\tBuffer Time (ms)\t% CPU\n"
              "512\t5.00\t10.67\t46.9\n"
              "480\t12.35\t10.00\t123.5\n");
    Run("perf copylog bare");
    // Without a rate there is no buffer time to compare with, so the rate line and the last two
    // columns are left out.
    EXPECT_EQ(Clipboard(), "Profiler Bare\n\nSamples\tElapsed (ms)\n64\t0.25\n");

    // The separator is shared by the whole program, so it is put back before the check; later
    // tests would otherwise get commas in their figures.
    const char previous = String::UserDecimalSeparator;
    String::UserDecimalSeparator = ',';
    Run("perf copylog plugin");
    String::UserDecimalSeparator = previous;
    EXPECT_NE(Clipboard().find("512\t5,00\t10,67\t46,9\n"), std::string::npos) << Clipboard();
}

TEST_F(PerfCommandTest, AFullLogWarnsBeforeItIsCopied)
{
    Init(true);
    PerformanceProfiler& plugin = Add("Plugin");
    for (uint32_t i = 0; i < PerformanceProfiler::kLogCapacity - 1; ++i)
        Block(plugin, 512, 10);
    EXPECT_EQ(Shown("perf copylog plugin").size(), 1u) << "one record short of full";
    // This record takes the last slot. A full log is enough for the warning, which comes before
    // the usual box and does not replace it: the table is still copied.
    Block(plugin, 512, 10);
    const auto shown = Shown("perf copylog plugin");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "Overflow warning");
    EXPECT_EQ(shown[0].second,
              "Warning! Overflow has occurred, so these results are not the most recent. You can "
              "use perf clearlog to manually clear the log just before events of interest.");
    // Read from the fixture's list, since Shown keeps just the caption and the text.
    EXPECT_EQ(boxes[0].icon, kWarning);
    EXPECT_EQ(shown[1].first, "Performance Logged");
    const std::string table = Clipboard();
    // Four line ends belong to the heading (title, rate, blank line, column names) and one to each
    // record, so a full log holds 10000 records.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4 + 10000);

    // A clear request empties the log at the next block.
    const Box cleared = Only("perf clearlog");
    EXPECT_EQ(cleared.caption, "Logs Cleared");
    EXPECT_EQ(cleared.text, "Logged data has been cleared.");
    // The first block after the request empties the log and is then recorded itself, so the table
    // has this one row: 64 frames last 1.33 ms, and 0.02 ms of that is 1.5%.
    Block(plugin, 64, 20);
    Run("perf copylog plugin");
    EXPECT_EQ(Clipboard(),
              "Profiler Plugin\nSampling rate 48000 Hz\n\n"
              "Samples\tElapsed (ms)\tBuffer Time (ms)\t% CPU\n"
              "64\t0.02\t1.33\t1.5\n");
}

TEST_F(PerfCommandTest, AnEmptyLogSaysWhatToDoAboutIt)
{
    struct Case {
        const char* label;
        bool logging;
        bool paused;
        const char* caption;
        const char* profilerText;
        const char* groupText;
    };
    // The advice follows the monitor's state: logging off, logging paused, or logging on with no
    // block timed so far.
    const Case cases[] = {
        {"logging off", false, false, "Performance Logged",
         "Profiler Plugin has no results to report. You must enable logging with 'perf log 1' and reinstantiate.",
         "None of the profilers in group 2 (or its parent, if any) have results to report. You must enable logging "
         "with 'perf log 1' and reinstantiate."},
        {"logging paused", true, true, "No Events",
         "Profiler Plugin has no results to report. Logging is enabled but paused. You must unpause logging with "
         "'perf pause 0'.",
         "None of the profilers in group 2 (or its parent, if any) have results to report. Logging is enabled but "
         "paused. You must unpause logging with 'perf pause 0'."},
        {"logging on", true, false, "No Events",
         "Profiler Plugin has no results to report. Logging is enabled, so the DSP must not have processed any "
         "buffers yet.",
         "None of the profilers in group 2 (or its parent, if any) have results to report. Logging is enabled, so "
         "the DSP must not have processed any buffers yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The old profilers must go before the monitor starts over, or the new "Plugin" would be
        // added next to the previous one. Both switches are set for each row, so nothing carries
        // over.
        profilers.clear();
        Init(c.logging);
        monitor.SetPaused(c.paused);
        Add("Plugin");
        Add("Band", 2);
        // A marker on the clipboard: a copy without results must leave it alone and not replace it
        // with an empty table.
        Util::SetClipboard(nullptr, std::nullopt, {}, "before");
        for (const auto& [line, text] :
             {std::pair{"perf copylog plugin", c.profilerText}, std::pair{"perf copylog 2", c.groupText}}) {
            const Box box = Only(line);
            EXPECT_EQ(box.caption, c.caption);
            EXPECT_EQ(box.text, text);
            EXPECT_EQ(box.icon, kWarning);
        }
        EXPECT_EQ(Clipboard(), "before");
    }
}

// A group of two members timed against their parent: the parent's samples and real time, then
// each member's share of it; the second member logged one block less than the parent.
TEST_F(PerfCommandTest, AGroupTableMeasuresItsMembersAgainstTheParent)
{
    Init(true);
    PerformanceProfiler& plugin = Add("Plugin");
    // The parent's name is matched without regard to case; the table shows it as registered,
    // "Plugin".
    PerformanceProfiler& low = Add("Low", 4, 48000.0f, "plugin");
    PerformanceProfiler& high = Add("High", 4, 48000.0f, "Plugin");
    // Records are paired by their position in the logs, and members are measured against the
    // parent's buffer. In the first row that is 10 ms, so Low's 1 ms is 10.0% and High's 2 ms is
    // 20.0%. In the second it is 20 ms, and Low's 3 ms is 15.0%. High has no second record, so its
    // cells are empty but keep their tabs.
    Block(plugin, 480, 6000);
    Block(low, 480, 1000);
    Block(high, 480, 2000);
    Block(plugin, 960, 9000);
    Block(low, 960, 3000);

    const Box box = Only("perf copylog 4");
    EXPECT_EQ(box.caption, "Performance Logged");
    EXPECT_EQ(box.text, "Profiler group 4 results are on the clipboard.");
    EXPECT_EQ(Clipboard(),
              "Profiler group 4: Low, High\n"
              "Parent profiler: Plugin\n"
              "Sampling rate 48000 Hz\n\n"
              "Plugin\t\t\t\t\tLow\t\t\tHigh\t\n"
              "Samples\tBuffer Time (ms)\tElapsed (ms)\t% CPU\t\tElapsed (ms)\t% CPU\t\tElapsed (ms)\t% CPU\n"
              "480\t10.00\t6.00\t60.0\t\t1.00\t10.0\t\t2.00\t20.0\n"
              "960\t20.00\t9.00\t45.0\t\t3.00\t15.0\t\t\t\n");

    // Past the parent's log a member with a rate has no real time to be measured against.
    Block(low, 960, 3000);
    Run("perf copylog 4");
    const std::string table = Clipboard();
    // Cuts out the last line; the search starts before the final line end so as not to find that
    // one. Low's third record still makes a row, but its cells are empty, which leaves the nine
    // tabs between the columns.
    EXPECT_EQ(table.substr(table.rfind('\n', table.size() - 2) + 1), "\t\t\t\t\t\t\t\t\t\n");
}

TEST_F(PerfCommandTest, AGroupWithoutAParentOrOfMixedRatesIsRefused)
{
    Init(true);
    // Group 1 has both an unknown parent and two rates, and the box names the parent, so that is
    // looked up first. In group 3 a member without a rate next to one with a rate counts as mixed
    // too.
    Add("Low", 1, 48000.0f, "Missing");
    Add("High", 1, 44100.0f, "Missing");
    Add("A", 2, 48000.0f);
    Add("B", 2, 44100.0f);
    Add("C", 3, std::nullopt);
    Add("D", 3, 48000.0f);
    const std::string multiRate =
        "The profilers in the group (including the parent, if any) don't have a consistent "
        "sampling rate. This is currently unsupported.";
    struct Case {
        const char* line;
        const char* caption;
        std::string text;
    };
    // No block has been timed here, yet the boxes are about parents and rates: those checks come
    // ahead of the one for an empty log.
    const Case cases[] = {
        {"perf copylog 1", "Parent Not Found",
         "Profiler 'Low' gave 'Missing' as a parent, but 'Missing' cannot be found."},
        {"perf copylog 2", "Multi-rate profiling", multiRate},
        {"perf copylog 3", "Multi-rate profiling", multiRate},
    };
    Util::SetClipboard(nullptr, std::nullopt, {}, "before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Box box = Only(c.line);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, kError);
    }
    EXPECT_EQ(Clipboard(), "before");
}

// --- cells and tables --------------------------------------------------------------------------

TEST_F(PerfCommandTest, CellsAreEmptyWhereThereIsNothingToMeasure)
{
    Init(true);
    PerformanceProfiler& rated = Add("Rated");
    PerformanceProfiler& bare = Add("Bare", std::nullopt, std::nullopt);
    using Log = std::vector<DSP::PerformanceMeasurement>;
    const auto log = [](Log entries) { return std::make_shared<const Log>(std::move(entries)); };
    // The parent's one record of 480 frames stands for 10 ms at 48000 Hz. The bare parent has the
    // same record but no rate, so it yields no buffer time.
    const ConsoleCommand::PerfColumn parent{ConsoleCommand::PerfColumnKind::Samples, &rated, log({{0.001f, 480}})};
    const ConsoleCommand::PerfColumn bareParent{ConsoleCommand::PerfColumnKind::Samples, &bare, log({{0.001f, 480}})};
    using Kind = ConsoleCommand::PerfColumnKind;
    struct Case {
        const char* label;
        Kind kind;
        const PerformanceProfiler* profiler;
        std::optional<Log> results;
        size_t row;
        const ConsoleCommand::PerfColumn* parent;
        String cell;
    };
    // A null string means nothing to measure, while "0.00" is a real result: a block of no frames
    // has a buffer time of zero but no percentage, as that would divide by zero. With a parent,
    // its buffer counts: 3 ms of 10 ms is 30.0%, where the member's own 48 frames would give 300%.
    // A member with a rate goes empty once the parent's log ends or if the parent has no rate; a
    // member without one still shows its elapsed time.
    const Case cases[] = {
        {"no results", Kind::Elapsed, &rated, std::nullopt, 0, nullptr, String()},
        {"no profiler", Kind::Elapsed, nullptr, Log{{0.001f, 48}}, 0, nullptr, String()},
        {"past the log", Kind::Elapsed, &rated, Log{{0.001f, 48}}, 1, nullptr, String()},
        {"never measured", Kind::Samples, &rated, Log{{-1.0f, 0}}, 0, nullptr, String()},
        {"separator", Kind::Separator, &rated, Log{{0.001f, 48}}, 0, nullptr, String()},
        {"no frames", Kind::CpuPercent, &rated, Log{{0.001f, 0}}, 0, nullptr, String()},
        {"no frames, buffer", Kind::BufferTime, &rated, Log{{0.001f, 0}}, 0, nullptr, "0.00"},
        {"samples", Kind::Samples, &bare, Log{{0.001f, 48}}, 0, nullptr, "48"},
        {"own buffer", Kind::BufferTime, &rated, Log{{0.001f, 48}}, 0, nullptr, "1.00"},
        {"parent's buffer", Kind::CpuPercent, &rated, Log{{0.003f, 48}}, 0, &parent, "30.0"},
        {"past the parent's log", Kind::Elapsed, &rated, Log{{1, 1}, {1, 1}}, 1, &parent, String()},
        {"parent without rate", Kind::Elapsed, &rated, Log{{0.001f, 48}}, 0, &bareParent, String()},
        {"member without rate", Kind::Elapsed, &bare, Log{{0.001f, 48}, {0.002f, 1}}, 1, &parent, "2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A row without results passes a null log, which is not the same as a log with no records.
        const ConsoleCommand::PerfColumn column{c.kind, c.profiler, c.results ? log(*c.results) : nullptr};
        const String cell = ConsoleCommand::PerfFormatCell(column, c.row, c.parent);
        // Checked apart from the text, so that an empty but non-null string does not pass for a
        // missing cell.
        EXPECT_EQ(cell.IsNull(), c.cell.IsNull());
        EXPECT_EQ(cell, c.cell);
    }
}

}  // namespace
