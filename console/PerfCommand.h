#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "platform/win/Window.h"

namespace DSP {
class PerformanceMonitor;
}

// The pieces of the console's "perf" command. Every box is a modal OK box owned by the owner
// window; tables go to the clipboard as tab-separated text. UI thread only: the profilers' logs
// are copied while the processing thread may be appending to them. Each piece reads the profilers
// while the monitor keeps them registered and shows its boxes after, so that other host threads
// that make and destroy instances meanwhile never wait for the user nor pull a profiler away.
namespace ConsoleCommand {

enum class PerfColumnKind : int32_t {
    Elapsed = 0,
    Samples = 1,
    BufferTime = 2,
    CpuPercent = 3,
    Separator = 4,
};

// One column of a result table; columns of one profiler share its copied log.
struct PerfColumn {
    PerfColumnKind kind = PerfColumnKind::Separator;
    const DSP::PerformanceProfiler* profiler = nullptr;
    std::shared_ptr<const std::vector<DSP::PerformanceMeasurement>> results;
};

// The profilers by group key (group + 1, 0 for none), each key's in registration order; alive while
// the caller holds the monitor's list (PerformanceMonitor::WithProfilers).
using PerfGroups = std::multimap<int64_t, DSP::PerformanceProfiler*>;
PerfGroups PerfGroupProfilers(const DSP::PerformanceMonitor& monitor);

void PerfShowUsage(Win::HWND owner);
void PerfShowStatus(Win::HWND owner, const DSP::PerformanceMonitor& monitor);
void PerfListProfilers(Win::HWND owner, const DSP::PerformanceMonitor& monitor);
// A group index when the text is one and the group has members, otherwise a profiler's name.
void PerfCopyLog(Win::HWND owner, const DSP::PerformanceMonitor& monitor, const String& text);
void PerfCopyProfilerLog(Win::HWND owner, const DSP::PerformanceMonitor& monitor,
                         const DSP::PerformanceProfiler& profiler);
void PerfCopyGroupLog(Win::HWND owner, const DSP::PerformanceMonitor& monitor, int32_t group);

// The title line (after a line of profiler names with nameRow), then one line per row of the
// longest log; the parent column, when given, is what every CPU figure is measured against.
String PerfBuildTable(const std::vector<PerfColumn>& columns, bool nameRow, std::optional<size_t> parentColumn);
// One cell; null where the cell is empty.
String PerfFormatCell(const PerfColumn& column, size_t row, const PerfColumn* parentColumn);

}  // namespace ConsoleCommand
