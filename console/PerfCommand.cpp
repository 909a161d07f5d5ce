#include "console/PerfCommand.h"

#include <algorithm>
#include <iterator>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "console/ConsoleCommand.h"
#include "dsp/framework/PerformanceMonitor.h"
#include "ui/core/MessageBox.h"

namespace ConsoleCommand {

namespace {

using DSP::PerformanceMeasurement;
using DSP::PerformanceMonitor;
using DSP::PerformanceProfiler;
using Log = std::vector<PerformanceMeasurement>;

constexpr const char* kCommand = "perf";
constexpr const char* kUsageTitle = "Perf Usage";
constexpr const char* kLoggedTitle = "Performance Logged";
constexpr const char* kNoEventsTitle = "No Events";

void Box(Win::HWND owner, const String& title, const String& text, int32_t icon)
{
    UI::ShowMessageBox(owner, title, text, UI::kApplicationModal, icon);
}

// What a piece answers, gathered while it holds the monitor's list and given once it has let go:
// a box waits for the user, and other host threads may be making and destroying instances (and
// so registering and leaving profilers) meanwhile.
class Replies {
public:
    void Box(const String& title, const String& text, int32_t icon) { steps_.push_back({false, title, text, icon}); }
    void Clipboard(const String& text) { steps_.push_back({true, String(), text, 0}); }
    void Deliver(Win::HWND owner) const
    {
        for (const Step& step : steps_) {
            if (step.clipboard)
                Util::SetClipboard(owner, std::nullopt, {}, step.text);
            else
                ConsoleCommand::Box(owner, step.title, step.text, step.icon);
        }
    }

private:
    struct Step {
        bool clipboard;
        String title;
        String text;
        int32_t icon;
    };
    std::vector<Step> steps_;
};

// Runs the piece on the replies while the monitor's profilers stay registered, then shows them.
template <typename Piece>
void Answer(Win::HWND owner, const PerformanceMonitor& monitor, Piece&& piece)
{
    Replies replies;
    monitor.WithProfilers([&](const std::vector<PerformanceProfiler*>&) { piece(replies); });
    replies.Deliver(owner);
}

// A signed decimal with blanks around it; nothing for a text without digits, which the number
// reading of String takes as 0.
std::optional<int32_t> ParseInt(const String& text)
{
    if (text.Trimmed().IsEmpty())
        return std::nullopt;
    return text.ToInt();
}

// The log and whether it was full, so that later blocks were lost.
struct CopiedLog {
    std::shared_ptr<Log> results = std::make_shared<Log>();
    bool full = false;
};

CopiedLog Copy(const PerformanceProfiler& profiler)
{
    CopiedLog copy;
    profiler.Collect(*copy.results);
    copy.full = copy.results->size() >= PerformanceProfiler::kLogCapacity;
    return copy;
}

void WarnOverflow(Replies& replies)
{
    replies.Box("Overflow warning",
                String("Warning! Overflow has occurred, so these results are not the most recent. You can use %1 %2 to "
                       "manually clear the log just before events of interest.")
                    .Arg(kCommand)
                    .Arg("clearlog"),
                UI::kIconWarning);
}

String RateLine(std::optional<float> rate)
{
    return rate ? String("Sampling rate %2 Hz\n").Arg(String::Number(static_cast<double>(*rate), 0)) : String("");
}

bool SameParent(const PerformanceProfiler& a, const PerformanceProfiler& b)
{
    return a.GetParentName().IsEmpty() == b.GetParentName().IsEmpty() &&
           (a.GetParentName().IsEmpty() || a.GetParentName() == b.GetParentName());
}

// The box for a log with nothing in it: what to do about it depends on the switches.
void ShowNoResults(Replies& replies, const PerformanceMonitor& monitor, const String& subject)
{
    const String lead = subject + " to report. ";
    if (!monitor.IsLoggingEnabled()) {
        replies.Box(kLoggedTitle,
                    lead + String("You must enable logging with '%1 %2 1' and reinstantiate.").Arg(kCommand).Arg("log"),
                    UI::kIconWarning);
    } else if (monitor.IsPaused()) {
        replies.Box(kNoEventsTitle,
                    lead + String("Logging is enabled but paused. You must unpause logging with '%1 %2 0'.")
                               .Arg(kCommand)
                               .Arg("pause"),
                    UI::kIconWarning);
    } else {
        replies.Box(kNoEventsTitle, lead + "Logging is enabled, so the DSP must not have processed any buffers yet.",
                    UI::kIconWarning);
    }
}

PerfColumn Column(PerfColumnKind kind, const PerformanceProfiler* profiler, const CopiedLog* log)
{
    return {kind, profiler, log != nullptr ? log->results : nullptr};
}

}  // namespace

PerfGroups PerfGroupProfilers(const PerformanceMonitor& monitor)
{
    return monitor.WithProfilers([](const std::vector<PerformanceProfiler*>& profilers) {
        PerfGroups groups;
        for (PerformanceProfiler* profiler : profilers) {
            const std::optional<int> group = profiler->GetGroup();
            // A multimap keeps equal keys in insertion order.
            groups.emplace(group ? static_cast<int64_t>(*group) + 1 : 0, profiler);
        }
        return groups;
    });
}

void PerfShowUsage(Win::HWND owner)
{
    struct Line {
        const char* format;
        const char* sub;
    };
    static constexpr Line kLines[] = {
        {"%1 %2 | Shows inline profiler status", "status"},
        {"\n%1 %2 <0 or 1>| Enables or disables full data dumps to the clipboard (requires reinstantiation)", "log"},
        {"\n%1 %2 <0 or 1>| Pauses or unpauses profiler logging", "pause"},
        {"\n%1 %2 | Clears logged data from memory", "clearlog"},
        {"\n%1 %2 <new threshold percent> | Sets dropout threshold", "threshold"},
        {"\n%1 %2 <0 or 1>| Enables or disables dropout alerts", "showalerts"},
        {"\n%1 %2 | Shows a list of all registered profilers", "list"},
        {"\n%1 %2 <profiler name or group index>| Copies the full data log for a profiler or profiler group to the "
         "clipboard",
         "copylog"},
    };
    String text("Tavrion inline profiler supported commands\n\n");
    for (const Line& line : kLines)
        text += String(line.format).Arg(kCommand).Arg(line.sub);
    Box(owner, kUsageTitle, text, UI::kIconInformation);
}

void PerfShowStatus(Win::HWND owner, const PerformanceMonitor& monitor)
{
    const char* const logging = !monitor.IsLoggingEnabled() ? "off" : monitor.IsPaused() ? "paused" : "on";
    Box(owner, kUsageTitle,
        String("Performance logging: %1\nDropout threshold: %2%\nDropout alerts: %3")
            .Arg(logging)
            .Arg(String::Number(static_cast<double>(monitor.GetDropoutThreshold()), 0))
            .Arg(monitor.GetDropoutAlerts() ? "on" : "off"),
        UI::kIconInformation);
}

namespace {

void ListProfilers(Replies& replies, const PerformanceMonitor& monitor)
{
    String text("These are all of the registered profilers.\n");
    const PerfGroups groups = PerfGroupProfilers(monitor);
    for (auto first = groups.begin(); first != groups.end();) {
        const auto end = groups.upper_bound(first->first);
        const PerformanceProfiler& reference = *first->second;
        if (first->first == 0) {
            text += String("\nGlobal: ") + reference.GetName();
        } else {
            const String parent = reference.GetParentName().IsEmpty()
                                      ? String("")
                                      : String(" (parent ") + reference.GetParentName() + ")";
            text += String("\nGroup ") + String::Number(first->first - 1) + parent + ": " + reference.GetName();
        }
        for (auto member = std::next(first); member != end; ++member) {
            text += String(", ") + member->second->GetName();
            if (!SameParent(reference, *member->second))
                text += " warning! inconsistent parent within group!";
        }
        first = end;
    }
    replies.Box("Profiler List", text, UI::kIconInformation);
}

void CopyProfilerLog(Replies& replies, const PerformanceMonitor& monitor, const PerformanceProfiler& profiler)
{
    const CopiedLog log = Copy(profiler);
    if (log.results->empty()) {
        ShowNoResults(replies, monitor, String("Profiler ") + profiler.GetName() + " has no results");
        return;
    }
    if (log.full)
        WarnOverflow(replies);
    std::vector<PerfColumn> columns{Column(PerfColumnKind::Samples, &profiler, &log),
                                    Column(PerfColumnKind::Elapsed, &profiler, &log)};
    if (profiler.GetSamplingRate()) {
        columns.push_back(Column(PerfColumnKind::BufferTime, &profiler, &log));
        columns.push_back(Column(PerfColumnKind::CpuPercent, &profiler, &log));
    }
    replies.Clipboard(String("Profiler ") + profiler.GetName() + "\n" + RateLine(profiler.GetSamplingRate()) + "\n" +
                      PerfBuildTable(columns, false, std::nullopt));
    replies.Box(kLoggedTitle, String("Profiler ") + profiler.GetName() + " results are on the clipboard.",
                UI::kIconInformation);
}

void CopyGroupLog(Replies& replies, const PerformanceMonitor& monitor, int32_t group)
{
    const PerfGroups groups = PerfGroupProfilers(monitor);
    const auto [begin, end] = groups.equal_range(static_cast<int64_t>(group) + 1);
    std::vector<const PerformanceProfiler*> members;
    std::vector<CopiedLog> logs;
    for (auto it = begin; it != end; ++it) {
        members.push_back(it->second);
        logs.push_back(Copy(*it->second));
    }
    if (members.empty())
        return;
    const PerformanceProfiler& first = *members.front();

    const PerformanceProfiler* parent = nullptr;
    CopiedLog parentLog;
    if (!first.GetParentName().IsEmpty()) {
        parent = monitor.FindProfiler(first.GetParentName());
        if (parent == nullptr) {
            replies.Box("Parent Not Found",
                        String("Profiler '") + first.GetName() + "' gave '" + first.GetParentName() +
                            "' as a parent, but '" + first.GetParentName() + "' cannot be found.",
                        UI::kIconError);
            return;
        }
        parentLog = Copy(*parent);
    }

    const std::optional<float> rate = first.GetSamplingRate();
    for (const PerformanceProfiler* member : members) {
        if (member->GetSamplingRate() != rate) {
            replies.Box("Multi-rate profiling",
                        "The profilers in the group (including the parent, if any) don't have a consistent sampling "
                        "rate. This is currently unsupported.",
                        UI::kIconError);
            return;
        }
    }

    size_t rows = parentLog.results->size();
    bool full = parentLog.full;
    for (const CopiedLog& log : logs) {
        rows = std::max(rows, log.results->size());
        full = full || log.full;
    }
    const String subject = String::Number(static_cast<int64_t>(group));
    if (rows == 0) {
        ShowNoResults(replies, monitor,
                      String("None of the profilers in group ") + subject + " (or its parent, if any) have results");
        return;
    }
    if (full)
        WarnOverflow(replies);

    std::vector<PerfColumn> columns;
    std::optional<size_t> parentColumn;
    if (parent != nullptr) {
        const bool parentRate = parent->GetSamplingRate().has_value();
        columns.push_back(Column(PerfColumnKind::Samples, parent, &parentLog));
        if (parentRate)
            columns.push_back(Column(PerfColumnKind::BufferTime, parent, &parentLog));
        parentColumn = columns.size();
        columns.push_back(Column(PerfColumnKind::Elapsed, parent, &parentLog));
        if (parentRate)
            columns.push_back(Column(PerfColumnKind::CpuPercent, parent, &parentLog));
        columns.push_back(Column(PerfColumnKind::Separator, nullptr, nullptr));
    }
    String names;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0)
            columns.push_back(Column(PerfColumnKind::Separator, nullptr, nullptr));
        columns.push_back(Column(PerfColumnKind::Elapsed, members[i], &logs[i]));
        if (members[i]->GetSamplingRate())
            columns.push_back(Column(PerfColumnKind::CpuPercent, members[i], &logs[i]));
        names += (i > 0 ? String(", ") : String("")) + members[i]->GetName();
    }

    String text = String("Profiler group ") + subject + ": " + names + "\n";
    if (parent != nullptr)
        text += String("Parent profiler: ") + parent->GetName() + "\n";
    text += RateLine(rate) + "\n" + PerfBuildTable(columns, true, parentColumn);
    replies.Clipboard(text);
    replies.Box(kLoggedTitle, String("Profiler group ") + subject + " results are on the clipboard.",
                UI::kIconInformation);
}

void CopyLog(Replies& replies, const PerformanceMonitor& monitor, const String& text)
{
    if (const std::optional<int32_t> group = ParseInt(text)) {
        if (PerfGroupProfilers(monitor).count(static_cast<int64_t>(*group) + 1) != 0) {
            CopyGroupLog(replies, monitor, *group);
            return;
        }
    }
    if (const PerformanceProfiler* profiler = monitor.FindProfiler(text)) {
        CopyProfilerLog(replies, monitor, *profiler);
        return;
    }
    replies.Box("Profiler Not Found", String("'") + text + "' is not a valid profiler name or group index.",
                UI::kIconError);
}

}  // namespace

void PerfListProfilers(Win::HWND owner, const PerformanceMonitor& monitor)
{
    Answer(owner, monitor, [&](Replies& replies) { ListProfilers(replies, monitor); });
}

void PerfCopyLog(Win::HWND owner, const PerformanceMonitor& monitor, const String& argument)
{
    const String text = argument.Trimmed();
    if (text.IsEmpty()) {
        Box(owner, "No Profiler Given", "You must give a profiler name or index to copy results", UI::kIconError);
        return;
    }
    // The profiler found by its name is read before another thread's instance can take it away.
    Answer(owner, monitor, [&](Replies& replies) { CopyLog(replies, monitor, text); });
}

void PerfCopyProfilerLog(Win::HWND owner, const PerformanceMonitor& monitor, const PerformanceProfiler& profiler)
{
    Answer(owner, monitor, [&](Replies& replies) { CopyProfilerLog(replies, monitor, profiler); });
}

void PerfCopyGroupLog(Win::HWND owner, const PerformanceMonitor& monitor, int32_t group)
{
    Answer(owner, monitor, [&](Replies& replies) { CopyGroupLog(replies, monitor, group); });
}

String PerfBuildTable(const std::vector<PerfColumn>& columns, bool nameRow, std::optional<size_t> parentColumn)
{
    const PerfColumn* const parent = parentColumn && *parentColumn < columns.size() ? &columns[*parentColumn] : nullptr;
    String text;
    const auto cells = [&](const auto& cell) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += "\t";
            text += cell(i);
        }
        text += "\n";
    };
    if (nameRow) {
        cells([&](size_t i) {
            const PerformanceProfiler* profiler = columns[i].profiler;
            const bool startsRun = profiler != nullptr && (i == 0 || columns[i - 1].profiler != profiler);
            return startsRun ? profiler->GetName() : String("");
        });
    }
    cells([&](size_t i) {
        switch (columns[i].kind) {
        case PerfColumnKind::Elapsed:
            return String("Elapsed (ms)");
        case PerfColumnKind::Samples:
            return String("Samples");
        case PerfColumnKind::BufferTime:
            return String("Buffer Time (ms)");
        case PerfColumnKind::CpuPercent:
            return String("% CPU");
        case PerfColumnKind::Separator:
            break;
        }
        return String("");
    });
    size_t rows = 0;
    for (const PerfColumn& column : columns)
        if (column.results)
            rows = std::max(rows, column.results->size());
    for (size_t row = 0; row < rows; ++row)
        cells([&](size_t i) { return PerfFormatCell(columns[i], row, parent); });
    return text;
}

String PerfFormatCell(const PerfColumn& column, size_t row, const PerfColumn* parentColumn)
{
    if (!column.results || column.profiler == nullptr || row >= column.results->size() ||
        column.kind == PerfColumnKind::Separator)
        return String();
    const PerformanceMeasurement& measured = (*column.results)[row];
    const double elapsed = static_cast<double>(measured.seconds) * 1000.0;
    double buffer = 0.0;
    double cpu = 0.0;
    if (const std::optional<double> secondsPerFrame = column.profiler->GetSecondsPerFrame()) {
        if (parentColumn != nullptr) {
            const std::optional<double> parentSecondsPerFrame =
                parentColumn->profiler != nullptr ? parentColumn->profiler->GetSecondsPerFrame() : std::nullopt;
            if (!parentColumn->results || row >= parentColumn->results->size() || !parentSecondsPerFrame)
                return String();
            buffer = static_cast<double>((*parentColumn->results)[row].frames) * *parentSecondsPerFrame * 1000.0;
        } else {
            buffer = static_cast<double>(measured.frames) * *secondsPerFrame * 1000.0;
        }
        cpu = elapsed / buffer * 100.0;
    }
    if (elapsed < 0.0)
        return String();
    switch (column.kind) {
    case PerfColumnKind::Elapsed:
        return String::Number(elapsed, 2);
    case PerfColumnKind::Samples:
        return String::Number(measured.frames);
    case PerfColumnKind::BufferTime:
        return String::Number(buffer, 2);
    case PerfColumnKind::CpuPercent:
        // A block of no frames has no real-time length to measure against.
        return buffer > 0.0 ? String::Number(cpu, 1) : String();
    case PerfColumnKind::Separator:
        break;
    }
    return String();
}

void Manager::CommandPerf(Win::HWND owner, const String& line)
{
    const String cmd = line.ToLower();
    if (!cmd.StartsWith(kCommand))
        return;
    PerformanceMonitor& monitor = GetPerformanceMonitor();
    if (!monitor.HasProfilers()) {
        Box(owner, "No Profilers Available",
            "There are no profilers registered at this time. You must instrument at least one function with a "
            "BufferProfiler in order to use the inline profiling tools.",
            UI::kIconError);
        return;
    }
    const String sub = cmd.Mid(4).Trimmed();
    const auto after = [&sub](const char* prefix) { return sub.Mid(String(prefix).Length()); };
    if (sub == "status") {
        PerfShowStatus(owner, monitor);
    } else if (sub.StartsWith("log")) {
        if (const std::optional<int32_t> on = ParseInt(after("log")))
            Util::ConfigFile(DSP::PerformanceMonitor::kSettingsKey).SetBool("EnablePerfLogging", *on != 0);
        Box(owner, "Reinstantiation Required", "You must reinstantiate for logging enable/disable to take effect.",
            UI::kIconInformation);
    } else if (sub.StartsWith("pause")) {
        if (const std::optional<int32_t> paused = ParseInt(after("pause")))
            monitor.SetPaused(*paused != 0);
        PerfShowStatus(owner, monitor);
    } else if (sub == "clearlog") {
        monitor.WithProfilers([](const std::vector<PerformanceProfiler*>& profilers) {
            for (PerformanceProfiler* profiler : profilers)
                profiler->RequestClearLog();
        });
        Box(owner, "Logs Cleared", "Logged data has been cleared.", UI::kIconInformation);
    } else if (sub.StartsWith("threshold")) {
        if (const std::optional<float> threshold = after("threshold").Trimmed().ToFloat()) {
            if (!monitor.SetDropoutThreshold(*threshold)) {
                Box(owner, "Invalid Threshold",
                    "The dropout threshold must be a percentage of 0 or more, such as 85 for 85%.", UI::kIconError);
                return;
            }
        }
        PerfShowStatus(owner, monitor);
    } else if (sub.StartsWith("showalerts")) {
        if (const std::optional<int32_t> on = ParseInt(after("showalerts")))
            monitor.SetDropoutAlerts(*on != 0);
        PerfShowStatus(owner, monitor);
    } else if (sub == "list") {
        PerfListProfilers(owner, monitor);
    } else if (sub.StartsWith("copylog")) {
        PerfCopyLog(owner, monitor, after("copylog"));
    } else {
        PerfShowUsage(owner);
    }
}

}  // namespace ConsoleCommand
