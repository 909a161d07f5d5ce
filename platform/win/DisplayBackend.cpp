#include "platform/win/DisplayBackend.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/win/X11Backend.h"

namespace Win {

namespace {

struct BackendSlot {
    std::once_flag chosen;
    // Set once, before windows exist; read without a lock afterwards.
    DisplayBackend* backend = nullptr;
};

BackendSlot& Slot()
{
    // Never destroyed: windows may still go after static destruction began. In static storage,
    // not on the heap, so that a library unloaded with it leaves nothing behind.
    alignas(BackendSlot) static unsigned char storage[sizeof(BackendSlot)];
    static BackendSlot* const slot = new (storage) BackendSlot;
    return *slot;
}

void ChooseFromEnvironment(BackendSlot& slot)
{
    const char* display = std::getenv("DISPLAY");
    const char* headless = std::getenv("QX_HEADLESS");
    if (display == nullptr || *display == '\0' || (headless != nullptr && *headless != '\0' && *headless != '0'))
        return;
    slot.backend = MakeX11Backend(display);
}

}  // namespace

DisplayBackend* GetDisplayBackend()
{
    BackendSlot& slot = Slot();
    std::call_once(slot.chosen, [&] { ChooseFromEnvironment(slot); });
    return slot.backend;
}

void PollDisplayBackend()
{
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->Poll();
}

void SetDisplayBackend(DisplayBackend* backend)
{
    BackendSlot& slot = Slot();
    std::call_once(slot.chosen, [] {});
    DisplayBackend* const previous = slot.backend;
    slot.backend = backend;
    delete previous;
}

bool PresentPixels(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, const RECT& part)
{
    DisplayBackend* backend = GetDisplayBackend();
    return backend != nullptr && pixels != nullptr && backend->Present(window, pixels, width, height, stride, part);
}

}  // namespace Win
