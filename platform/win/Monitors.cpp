// Monitors: which one a rectangle or a window lies on, their rectangles and work areas, and the
// layout a test or the display sets.

#include "platform/win/Window.h"

#include <algorithm>
#include <climits>

#include "platform/system/LastError.h"
#include "platform/win/WindowSystem.h"

namespace Win {

namespace {

int64_t Overlap(const RECT& a, const RECT& b)
{
    const int64_t width = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const int64_t height = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

int64_t Distance(const RECT& a, const RECT& b)
{
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

RECT WorkAreaFor(WindowSystem& system, const RECT& rect)
{
    int64_t best = -1;
    RECT work = rect;
    int64_t nearest = INT64_MAX;
    for (const MonitorLayout& monitor : system.monitors) {
        const int64_t overlap = Overlap(rect, monitor.monitor);
        if (overlap > best && overlap > 0) {
            best = overlap;
            work = monitor.work;
        }
    }
    if (best < 0) {
        for (const MonitorLayout& monitor : system.monitors) {
            const int64_t distance = Distance(rect, monitor.monitor);
            if (distance < nearest) {
                nearest = distance;
                work = monitor.work;
            }
        }
    }
    return work;
}

HMONITOR MonitorFromRect(const RECT& rect, uint32_t flags)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    if (system.monitors.empty())
        return nullptr;
    size_t best = SIZE_MAX;
    int64_t bestOverlap = 0;
    for (size_t i = 0; i < system.monitors.size(); ++i) {
        const int64_t overlap = Overlap(rect, system.monitors[i].monitor);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = i;
        }
    }
    if (best == SIZE_MAX) {
        if (flags == MONITOR_DEFAULTTONULL)
            return nullptr;
        best = 0;
        if (flags == MONITOR_DEFAULTTONEAREST) {
            int64_t nearest = INT64_MAX;
            for (size_t i = 0; i < system.monitors.size(); ++i) {
                const int64_t distance = Distance(rect, system.monitors[i].monitor);
                if (distance < nearest) {
                    nearest = distance;
                    best = i;
                }
            }
        }
    }
    return reinterpret_cast<HMONITOR>(best + 1);
}

HMONITOR MonitorFromWindow(HWND handle, uint32_t flags)
{
    RECT rect;
    if (!GetWindowRect(handle, &rect))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromRect(RECT{}, flags);
    return MonitorFromRect(rect, flags);
}

bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const size_t index = reinterpret_cast<size_t>(monitor);
    if (info == nullptr || index == 0 || index > system.monitors.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    info->rcMonitor = system.monitors[index - 1].monitor;
    info->rcWork = system.monitors[index - 1].work;
    info->primary = index == 1;
    return true;
}

void SetMonitors(std::vector<MonitorLayout> monitors)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    system.monitors = std::move(monitors);
}

}  // namespace Win
