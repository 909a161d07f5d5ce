// Monitors: which one a rectangle or a window lies on, their rectangles and work areas: the
// display's when there is one, else the layout a test sets.

#include "platform/win/Window.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/system/LastError.h"
#include "platform/system/SystemInfo.h"
#include "platform/win/DisplayBackend.h"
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

// What the queries answer from: the display's monitors as it last told them, else the system's
// own list (headless, where tests set it). Under the system's lock; `display` holds the display's.
const std::vector<MonitorLayout>& Layout(WindowSystem& system, std::vector<MonitorLayout>& display)
{
    const DisplayBackend* const backend = GetDisplayBackend();
    return backend != nullptr && backend->Monitors(display) ? display : system.monitors;
}

// The target platform's desktop window covers the primary monitor from (0, 0): the display's
// primary monitor is its size. None headless: a process without a display has no desktop. Asked
// afresh: the callers (the usage reports) run before any loop may have read the display's news.
std::optional<std::pair<int32_t, int32_t>> DisplayDesktopRect()
{
    DisplayBackend* const backend = GetDisplayBackend();
    if (backend == nullptr)
        return std::nullopt;
    backend->RefreshMonitors();
    std::vector<MonitorLayout> monitors;
    if (!backend->Monitors(monitors) || monitors.empty())
        return std::nullopt;
    const RECT& primary = monitors.front().monitor;
    return std::pair<int32_t, int32_t>{primary.right - primary.left, primary.bottom - primary.top};
}

// The system services' desktop is this module's display while the module's statics live.
struct DesktopRectInstalled {
    DesktopRectInstalled() { SetDesktopRectSource(&DisplayDesktopRect); }
    ~DesktopRectInstalled()
    {
        // One that another installed since stays.
        if (const DesktopRectSource previous = SetDesktopRectSource(nullptr); previous != &DisplayDesktopRect)
            SetDesktopRectSource(previous);
    }
    DesktopRectInstalled(const DesktopRectInstalled&) = delete;
    DesktopRectInstalled& operator=(const DesktopRectInstalled&) = delete;
};
const DesktopRectInstalled desktopRectInstalled;

}  // namespace

RECT WorkAreaFor(WindowSystem& system, const RECT& rect)
{
    std::vector<MonitorLayout> display;
    const std::vector<MonitorLayout>& monitors = Layout(system, display);
    int64_t best = -1;
    RECT work = rect;
    int64_t nearest = INT64_MAX;
    for (const MonitorLayout& monitor : monitors) {
        const int64_t overlap = Overlap(rect, monitor.monitor);
        if (overlap > best && overlap > 0) {
            best = overlap;
            work = monitor.work;
        }
    }
    if (best < 0) {
        for (const MonitorLayout& monitor : monitors) {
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
    std::vector<MonitorLayout> display;
    const std::vector<MonitorLayout>& monitors = Layout(system, display);
    if (monitors.empty())
        return nullptr;
    size_t best = SIZE_MAX;
    int64_t bestOverlap = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t overlap = Overlap(rect, monitors[i].monitor);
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
            for (size_t i = 0; i < monitors.size(); ++i) {
                const int64_t distance = Distance(rect, monitors[i].monitor);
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
    std::vector<MonitorLayout> display;
    const std::vector<MonitorLayout>& monitors = Layout(system, display);
    const size_t index = reinterpret_cast<size_t>(monitor);
    if (info == nullptr || index == 0 || index > monitors.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    info->rcMonitor = monitors[index - 1].monitor;
    info->rcWork = monitors[index - 1].work;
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
