// The process-wide window system: its object (the program's, offered to the libraries it loads,
// or this module's own), its lookups, and a thread's end.

#include "platform/win/WindowSystem.h"

#include <algorithm>

#include "platform/system/LastError.h"
#include "platform/win/SharedObject.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"

namespace Win {

namespace {

WindowSystem& OwnWindows()
{
    static WindowSystem system;
    return system;
}

// Ends the calling thread's part of the window system when the thread ends (not the main thread,
// whose end is the program's: the libraries whose procedures its windows have may be gone).
void EndThreadOf(void* system)
{
    if (system != nullptr)
        static_cast<WindowSystem*>(system)->EndThread();
}

}  // namespace

WindowSystem::WindowSystem()
{
    hasThreadEnd = pthread_key_create(&threadEnd, &EndThreadOf) == 0;
}

WindowSystem::~WindowSystem()
{
    if (hasThreadEnd)
        pthread_key_delete(threadEnd);
}

// ---- the system's own steps ----

WindowSystem::Window* WindowSystem::Find(HWND handle)
{
    const auto found = windows.find(WindowKey(handle));
    return found != windows.end() ? found->second.get() : nullptr;
}

WindowSystem::Window* WindowSystem::FindOrFail(HWND handle)
{
    Window* const window = Find(handle);
    if (window == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

WindowSystem::Queue* WindowSystem::OwnQueue()
{
    const std::thread::id self = std::this_thread::get_id();
    auto& queue = queues[self];
    if (!queue) {
        queue = std::make_unique<Queue>();
        queue->thread = self;
        queue->threadId = GetCurrentThreadId();
        if (hasThreadEnd)
            pthread_setspecific(threadEnd, this);
    }
    return queue.get();
}

void WindowSystem::EndThread()
{
    const std::thread::id self = std::this_thread::get_id();
    std::vector<HWND> own;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [key, window] : windows) {
            if (window->thread == self && window->parent == nullptr)
                own.push_back(window->handle);
        }
    }
    for (HWND handle : own)
        DestroyWindow(handle);
    const std::lock_guard<std::mutex> lock(mutex);
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->second->thread == self) {
            ProcessTimers().KillWindowTimers(it->second->handle);
            zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), it->second->handle), zOrder.end());
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
    const auto found = queues.find(self);
    if (found == queues.end())
        return;
    Queue* queue = found->second.get();
    queue->ended = true;
    for (const auto& sent : queue->sent) {
        sent->done = true;
        sent->sender->wake.notify_all();
    }
    queue->sent.clear();
    queues.erase(found);
}

// ---- the whole system ----

WindowMessageRegistry& ProcessWindowMessages()
{
    return ProcessWindows().messages;
}

WindowSystem& ProcessWindows()
{
    static WindowSystem* const system = [] {
        // The program's when it offers one of this layout.
        void* shared = FindSharedObject("QxWinShareWindows", WindowSystem::kLayoutVersion, sizeof(WindowSystem));
        return shared != nullptr ? static_cast<WindowSystem*>(shared) : &OwnWindows();
    }();
    return *system;
}

size_t CountWindows()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.windows.size();
}

}  // namespace Win

const Win::SharedObjectOffer* QxWinShareWindows()
{
    static const Win::SharedObjectOffer offer{Win::WindowSystem::kLayoutVersion, sizeof(Win::WindowSystem),
                                              &Win::OwnWindows()};
    return &offer;
}
