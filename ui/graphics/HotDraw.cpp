/*
 * Keeps the process-wide highlight settings and the text-draw hook in atomics, and works out from
 * them whether highlighting applies now. The colours come from a generator whose state is seeded
 * once, either from the clock or by SeedHotDrawColor, whichever runs first.
 */
#include "ui/graphics/HotDraw.h"

#include <atomic>
#include <ctime>
#include <mutex>

#include "QxBase/Util/RuntimeRandom.h"
#include "platform/win/Window.h"
#include "ui/core/PlatformSupport.h"

namespace UI {

namespace {

std::atomic<uint8_t> mode{kHotDrawOff};
std::atomic<bool> operationHighlight{false};
std::atomic<TextDrawHook> textDrawHook{nullptr};
std::atomic<void*> textDrawContext{nullptr};
std::once_flag seeded;
uint32_t seed = 0;

}  // namespace

void SetHotDrawMode(uint8_t value)
{
    mode.store(value);
}

uint8_t GetHotDrawMode()
{
    return mode.load();
}

void SetOperationHighlight(bool on)
{
    operationHighlight.store(on);
}

bool IsOperationHighlight()
{
    return operationHighlight.load();
}

void SetTextDrawHook(TextDrawHook hook, void* context)
{
    // The context goes first, so that a reader that sees a newly installed hook finds its context
    // already there.
    textDrawContext.store(context);
    textDrawHook.store(hook);
}

void NotifyTextDrawHook(const String& text)
{
    if (const TextDrawHook hook = textDrawHook.load())
        hook(textDrawContext.load(), 0, static_cast<intptr_t>(text.Length()));
}

bool IsHotDrawActive()
{
    switch (mode.load()) {
    case kHotDrawCapsLock:
        return Native::PlatformSupportFactoryImpl::Get().IsCapsLockOn();
    case kHotDrawScreenCorner: {
        Win::POINT cursor{};
        if (!Win::GetCursorPos(&cursor))
            return true;
        // Unsigned, so that a cursor left of or above the screen is not in the corner.
        return static_cast<uint32_t>(cursor.x) < 20u && static_cast<uint32_t>(cursor.y) < 20u;
    }
    case kHotDrawAlways:
        return true;
    // SetHotDrawMode stores its value unchecked; anything above 3 ends here and counts as off.
    default:
        return false;
    }
}

uint32_t HotDrawColor()
{
    std::call_once(seeded, [] { seed = static_cast<uint32_t>(std::time(nullptr)); });
    const uint32_t x = Util::NextRuntimeRandom(seed);
    // Red stays within 50..254, never near black: x = 1000 gives 50 + 180 = 230, so 0xFFE60000.
    return 0xFF000000u | ((50u + x % 205u) << 16);
}

void SeedHotDrawColor(uint32_t value)
{
    // Uses up the flag with an empty call; otherwise the first HotDrawColor would overwrite this
    // value with the time.
    std::call_once(seeded, [] {});
    seed = value;
}

}  // namespace UI
