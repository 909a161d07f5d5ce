#include "platform/win/DisplayBackend.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/system/LazyLibrary.h"
#include "platform/win/WindowSystem.h"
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

// Lets go of the backend, its display connection, what it set for the whole process and the
// module's cursors, when the module's static objects are destroyed: a host that loads and unloads
// the library must keep no connection or cursor per load, nor an error handler whose code went
// with the module. Made when the backend is chosen, so that the static objects made after it
// (which may hold windows) are destroyed first. A backend that still mirrors a window (an editor
// left open at exit) stays, and so do the cursors it may show.
struct ReleaseAtUnload {
    ReleaseAtUnload() = default;
    ReleaseAtUnload(const ReleaseAtUnload&) = delete;
    ReleaseAtUnload& operator=(const ReleaseAtUnload&) = delete;
    ~ReleaseAtUnload()
    {
        BackendSlot& slot = Slot();
        DisplayBackend* const backend = slot.backend;
        if (backend != nullptr && backend->MirrorsWindows())
            return;
        slot.backend = nullptr;
        delete backend;
        RestoreX11ErrorHandler();
        FreeModuleCursors();
    }
};

void ReleaseBackendAtUnload()
{
    static ReleaseAtUnload release;
}

void ChooseFromEnvironment(BackendSlot& slot)
{
    const char* display = std::getenv("DISPLAY");
    const char* headless = std::getenv("QX_HEADLESS");
    if (display == nullptr || *display == '\0' || (headless != nullptr && *headless != '\0' && *headless != '0'))
        return;
    // Without the X11 client libraries there is no display to open (Usable says why).
    for (const char* library : {"X11", "Xext", "Xrandr"}) {
        if (!Platform::LazyLibrary::Usable(library))
            return;
    }
    slot.backend = MakeX11Backend(display);
}

}  // namespace

DisplayBackend* GetDisplayBackend()
{
    BackendSlot& slot = Slot();
    std::call_once(slot.chosen, [&] {
        ChooseFromEnvironment(slot);
        ReleaseBackendAtUnload();
    });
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
    ReleaseBackendAtUnload();
}

bool PresentPixels(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, const RECT& part)
{
    DisplayBackend* backend = GetDisplayBackend();
    return backend != nullptr && pixels != nullptr && backend->Present(window, pixels, width, height, stride, part);
}

bool FillWindowPart(HWND window, uint32_t color, const RECT& part)
{
    DisplayBackend* backend = GetDisplayBackend();
    return backend != nullptr && part.right > part.left && part.bottom > part.top &&
           backend->Fill(window, color & 0xFFFFFFu, part);
}

}  // namespace Win
