#pragma once

#include <pthread.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"

// The state behind Window.h, for the platform's own sources only. One object per process (see
// ProcessWindows); one mutex guards all of it, and no window procedure runs while it is held.
// A library shares the program's object, and may be unloaded before it: nothing kept here may
// carry code of the module that made it (no shared_ptr control block, no std::function), except
// what that module removes before it goes (its windows' timers, the message-box script).
namespace Win {

// The name with ASCII letters in lower case: how the platform compares class and message names.
std::string FoldCase(const char* name);

class WindowSystem {
public:
    // The layout a library checks before it takes the program's object (QxWinShareWindows): raise
    // it with every change to the members below or to what they hold.
    static constexpr uint32_t kLayoutVersion = 2;

    struct Class {
        WNDCLASSEXA info;
        std::string name;
    };

    struct Window {
        HWND handle = nullptr;
        std::string classKey;
        WNDPROC proc = nullptr;
        std::thread::id thread;
        uint32_t threadId = 0;
        HWND parent = nullptr;
        HWND owner = nullptr;
        bool messageOnly = false;
        uint32_t style = 0;
        uint32_t exStyle = 0;
        std::u16string text;
        // Relative to the parent's client area for a child window, else in screen coordinates.
        RECT rect;
        RECT restored;
        intptr_t userData = 0;
        bool destroying = false;
        std::vector<HWND> children;
        // The bounds of the update region (client coordinates; empty: none), and whether its
        // WM_PAINT is due.
        RECT update;
        bool invalid = false;
        // Drawn as active by the last WM_NCACTIVATE that reached DefWindowProcW.
        bool captionActive = false;
        // SetLayeredWindowAttributes' alpha and flags, and the RedrawWindow calls so far.
        uint8_t layeredAlpha = 255;
        uint32_t layeredFlags = 0;
        uint32_t redrawCount = 0;
        uint32_t lastRedrawFlags = 0;
        // SetWindowDpi's; 0: the parent's.
        uint32_t dpi = 0;
    };

    struct Queue;
    struct Sent {
        MSG message;
        LRESULT result = 0;
        bool done = false;
        Queue* sender = nullptr;
    };

    // The modifier keys an input message carries, in the order of kHeldModifiers.
    static constexpr std::array<int, 5> kHeldModifiers{VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT};
    struct Posted : MSG {
        Posted(const MSG& from) : MSG(from) {}
        // Input the display reported: the modifier keys' states with it, which become the
        // keyboard's while its thread takes it.
        bool input = false;
        std::array<uint8_t, kHeldModifiers.size()> modifiers{};
        // Keyboard input for whichever window has the focus when it is taken (its hwnd, without one).
        bool followsFocus = false;
    };

    struct Queue {
        std::thread::id thread;
        uint32_t threadId = 0;
        std::deque<Posted> posted;
        // Posted with PostLowPriorityMessageW: taken only once no posted message, paint or due
        // timer waits, and by a pump only those that waited when it came to them.
        std::deque<MSG> lowPriority;
        // Each waits on its sender's stack until it is answered.
        std::deque<Sent*> sent;
        // Woken for every posted or sent message and every answer to a message this thread sent.
        std::condition_variable wake;
        bool ended = false;
        HWND active = nullptr;
        HWND focus = nullptr;
    };

    WindowSystem();
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    std::mutex mutex;
    std::map<std::string, Class> classes;
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    uintptr_t lastHandle = 0x10000;
    // Top-level windows (not message-only), front first.
    std::vector<HWND> zOrder;
    std::map<std::thread::id, std::unique_ptr<Queue>> queues;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    POINT cursor;
    // The window whose WM_MOUSELEAVE is awaited (TrackMouseEvent).
    HWND mouseTracked = nullptr;
    // Bit 0: down; bit 1: toggled.
    std::array<uint8_t, 256> keys{};
    // Headless only (SetMonitors): a display tells its own.
    std::vector<MonitorLayout> monitors{{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}};
    WindowMessageRegistry messages;
    MessageBoxScript messageBoxScript;
    // Tells a thread's end to the system. A key rather than a thread_local object, whose
    // destructor would keep a library that made a window loaded until the thread ends: deleting
    // the key as the owning module unloads drops the calls for threads that end later.
    pthread_key_t threadEnd{};
    bool hasThreadEnd = false;

    // The window of a handle, null when there is none. Under the mutex.
    Window* Find(HWND handle);
    // Find, with the platform's last error set when there is no such window. Under the mutex.
    Window* FindOrFail(HWND handle);
    // The calling thread's queue, made on first use. Under the mutex.
    Queue* OwnQueue();
    // Runs the window's procedure, the mutex not held; 0 for no window.
    LRESULT Call(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam);
    // Handles one message sent to the calling thread; false when none waits. Takes the lock.
    bool HandleOneSent(std::unique_lock<std::mutex>& lock, Queue& queue);
    // The calling thread ends: its windows go, and messages sent to it are answered.
    void EndThread();
};

// Steps on the records above that the window system's files share.

// The key of a class in WindowSystem::classes: its module and its name as the platform compares it.
inline std::string ClassKey(HINSTANCE instance, const char* name)
{
    return std::to_string(reinterpret_cast<uintptr_t>(instance)) + "/" + FoldCase(name);
}

// The key of a window in WindowSystem::windows.
inline uintptr_t WindowKey(HWND handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

inline bool IsTopLevel(const WindowSystem::Window& window)
{
    return !window.messageOnly && (window.style & WS_CHILD) == 0;
}

// The work area of the monitor that holds most of the rectangle, else of the nearest one (the
// display's monitors when there is a display), or the rectangle itself. Under the mutex.
RECT WorkAreaFor(WindowSystem& system, const RECT& rect);

// [at unload, nothing left to show a cursor] Frees this module's cursors (Cursor.cpp), so that a
// library that hosts load and unload keeps none per load.
void FreeModuleCursors();

}  // namespace Win
