// Timers that post WM_TIMER to a window, kept in the process's timer registry (Timer.cpp).

#include "platform/win/Window.h"

#include <algorithm>

#include "platform/system/LastError.h"
#include "platform/system/TickCount.h"
#include "platform/win/Timer.h"
#include "platform/win/WindowSystem.h"

namespace Win {

uintptr_t SetTimer(HWND handle, uintptr_t id, uint32_t intervalMs)
{
    std::thread::id owner;
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        const WindowSystem::Window* window = system.Find(handle);
        if (window == nullptr || window->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        owner = window->thread;
    }
    // The platform's shortest interval; it also keeps a pump from running one timer forever.
    constexpr uint32_t kMinimumInterval = 10;
    ProcessTimers().SetWindowTimer(handle, id, std::max(intervalMs, kMinimumInterval), owner, GetTickCount());
    return id == 0 ? 1 : id;
}

bool KillTimer(HWND handle, uintptr_t id)
{
    return ProcessTimers().KillWindowTimer(handle, id);
}

}  // namespace Win
