/*
 * Stamps new events with monotonic time and packs the platform's key state into one modifier mask.
 */
#include "flex/Events.h"

#include <chrono>

#include "ui/core/PlatformSupport.h"

namespace Brisvel {

// Steady time never jumps when the wall clock is set, so stamps can be subtracted; a copied event
// keeps its source's stamp.
Event::Event()
    : timestamp(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count())
{
}

uint32_t CurrentModifiers()
{
    UI::Native::PlatformSupportFactoryImpl& platform = UI::Native::PlatformSupportFactoryImpl::Get();
    uint32_t modifiers = 0;
    // Each key owns one bit: Control with Shift gives 0x04 | 0x20 = 0x24.
    if (platform.IsCapsLockOn())
        modifiers |= ModifierEvent::kCapsLockOn;
    if (platform.IsWindowsKeyDown())
        modifiers |= ModifierEvent::kWindowsKey;
    if (platform.IsControlDown())
        modifiers |= ModifierEvent::kControl;
    if (platform.IsAltDown())
        modifiers |= ModifierEvent::kAlt;
    if (platform.IsShiftDown())
        modifiers |= ModifierEvent::kShift;
    return modifiers;
}

}  // namespace Brisvel
