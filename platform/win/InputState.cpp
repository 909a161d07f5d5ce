// The input state: the cursor's position and the keyboard's keys, down and toggled.

#include "platform/win/Window.h"

#include "platform/system/LastError.h"
#include "platform/win/Cursor.h"
#include "platform/win/WindowSystem.h"

namespace Win {

bool GetCursorPos(POINT* point)
{
    if (point == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    *point = system.cursor;
    return true;
}

bool SetCursorPos(int32_t x, int32_t y)
{
    WindowSystem& system = ProcessWindows();
    HWND tracked = nullptr;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        system.cursor = POINT{x, y};
        // Read together with the cursor's change, then used after the lock is gone: the mutex is
        // not recursive, so it must not be held across calls that may take it.
        tracked = system.mouseTracked;
    }
    // Off the tracked window (onto a child of it too, as the platform counts it): it learns so once.
    if (tracked != nullptr && WindowFromPoint(POINT{x, y}) != tracked)
        NotifyMouseLeft(tracked);
    return true;
}

// In a stored key, bit 0 means down and bit 1 toggled; they become the top and the lowest bit of
// the result, so a stored 3 gives 0x8001. A code outside 0 to 255 reads as up and untoggled.
int16_t GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    uint8_t state = system.keys[static_cast<size_t>(virtualKey)];
    // Shift counts as down when either side key is; the side keys' toggle bits are masked off.
    if (virtualKey == VK_SHIFT)
        state |= (system.keys[VK_LSHIFT] | system.keys[VK_RSHIFT]) & 1;
    uint16_t bits = 0;
    if ((state & 1) != 0)
        bits |= 0x8000;
    if ((state & 2) != 0)
        bits |= 0x0001;
    return static_cast<int16_t>(bits);
}

// Answers from the same stored state as GetKeyState.
int16_t GetAsyncKeyState(int virtualKey)
{
    return GetKeyState(virtualKey);
}

void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    uint8_t& state = system.keys[static_cast<size_t>(virtualKey)];
    // Flips the toggle just on the change from up to down, so a repeated down leaves it alone.
    // From 0: down gives 3, up gives 2, down again gives 1.
    if (down && (state & 1) == 0)
        state ^= 2;
    state = static_cast<uint8_t>(down ? (state | 1) : (state & ~1));
}

// Sets the toggle outright and leaves the down bit as it is.
void SetKeyToggled(int virtualKey, bool toggled)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    uint8_t& state = system.keys[static_cast<size_t>(virtualKey)];
    state = static_cast<uint8_t>(toggled ? (state | 2) : (state & ~2));
}

// Leaves mouseTracked alone and notifies no window of the cursor's move.
void ResetInputState()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    system.keys.fill(0);
    system.cursor = POINT{};
}

}  // namespace Win
