#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"

// The repaint highlight, a debugging aid: while it is active, every area a paint pass repaints is
// filled with a random red, so that a developer sees what is painted and how often.
namespace UI {

// 0 off, 1 while Caps Lock is on, 2 while the cursor is in the screen's top-left 20 x 20 pixels,
// 3 always. Set by the developer console and the plug-in.
enum HotDrawMode : uint8_t { kHotDrawOff = 0, kHotDrawCapsLock = 1, kHotDrawScreenCorner = 2, kHotDrawAlways = 3 };

// [any-thread] Process-wide settings.
void SetHotDrawMode(uint8_t mode);
uint8_t GetHotDrawMode();
// [any-thread] The text-only flag: while set, a window's memory draw context highlights the area of
// each text it draws instead of the frame highlighting whole repainted areas.
void SetOperationHighlight(bool on);
bool IsOperationHighlight();

// The host's text-draw hook: called with its context, 0 and the text's length in bytes for every
// text a window's draw context draws; what it answers is not used.
using TextDrawHook = intptr_t (*)(void* context, intptr_t reserved, intptr_t length);
// [ui-thread] Installs the hook with its context; a null hook removes it.
void SetTextDrawHook(TextDrawHook hook, void* context);
// [ui-thread] Calls the installed hook for the text, if any.
void NotifyTextDrawHook(const String& text);

// [ui-thread] Whether the mode's condition holds now; a cursor position that cannot be read counts
// as in the corner.
bool IsHotDrawActive();
// [ui-thread] 0xFF000000 | (50 + x mod 205) << 16, x the next value of the C runtime's linear
// congruential generator, seeded with the time in seconds at the first call.
uint32_t HotDrawColor();
// [ui-thread] Replaces the generator's state, so that a test knows the colours to come.
void SeedHotDrawColor(uint32_t seed);

}  // namespace UI
