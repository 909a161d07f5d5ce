/*
 * Two stateless lookups, both called from Key() for a single key event. VirtualKeyOfKeySym gets
 * the symbol without Shift and decides the key message; TextOfKeySym gets the symbol with the
 * modifiers applied and supplies the WM_CHARs that follow a press. They answer independently: an
 * arrow has a virtual key and no text, while 0x010020AC has text and no virtual key.
 */
#include "platform/win/X11Backend.h"

#include <X11/keysym.h>

#include <string>

#include "platform/win/Utf8.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/X11LegacyKeySyms.h"

// The keyboard as the backend reads it: an X11 key symbol as the platform's virtual key and as
// the text it types.
namespace Win {

X11Key VirtualKeyOfKeySym(unsigned long keySym)
{
    // Letter keys are named by their capital: XK_c, two past XK_a, gives 'A' + 2, which is 'C'.
    if (keySym >= XK_a && keySym <= XK_z)
        return X11Key{static_cast<uint32_t>('A' + (keySym - XK_a)), false};
    if ((keySym >= XK_A && keySym <= XK_Z) || (keySym >= XK_0 && keySym <= XK_9))
        return X11Key{static_cast<uint32_t>(keySym), false};
    // Both numberings run without gaps, so the offset carries over: XK_F5 gives VK_F1 + 4.
    if (keySym >= XK_F1 && keySym <= XK_F24)
        return X11Key{static_cast<uint32_t>(VK_F1 + (keySym - XK_F1)), false};
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        return X11Key{static_cast<uint32_t>(VK_NUMPAD0 + (keySym - XK_KP_0)), false};
    struct Entry {
        unsigned long keySym;
        int virtualKey;
        // Key() puts this in bit 24 of lParam, which tells keypad Enter from Return and right Ctrl
        // from left, as their virtual keys are equal.
        bool extended;
    };
    static constexpr Entry kTable[] = {
        {XK_BackSpace, VK_BACK, false},
        {XK_Tab, VK_TAB, false},
        {XK_ISO_Left_Tab, VK_TAB, false},
        {XK_Return, VK_RETURN, false},
        {XK_KP_Enter, VK_RETURN, true},
        {XK_Escape, VK_ESCAPE, false},
        {XK_space, VK_SPACE, false},
        {XK_Prior, VK_PRIOR, true},
        {XK_Next, VK_NEXT, true},
        {XK_End, VK_END, true},
        {XK_Home, VK_HOME, true},
        {XK_Left, VK_LEFT, true},
        {XK_Up, VK_UP, true},
        {XK_Right, VK_RIGHT, true},
        {XK_Down, VK_DOWN, true},
        {XK_Insert, VK_INSERT, true},
        {XK_Delete, VK_DELETE, true},
        {XK_Shift_L, VK_SHIFT, false},
        {XK_Shift_R, VK_SHIFT, false},
        {XK_Control_L, VK_CONTROL, false},
        {XK_Control_R, VK_CONTROL, true},
        {XK_Alt_L, VK_MENU, false},
        {XK_Alt_R, VK_MENU, true},
        {XK_Caps_Lock, VK_CAPITAL, false},
        {XK_Super_L, VK_LWIN, true},
        {XK_Super_R, VK_RWIN, true},
        {XK_Scroll_Lock, VK_SCROLL, false},
        {XK_KP_Multiply, VK_MULTIPLY, false},
        {XK_KP_Add, VK_ADD, false},
        {XK_KP_Subtract, VK_SUBTRACT, false},
        {XK_KP_Decimal, VK_DECIMAL, false},
        {XK_KP_Divide, VK_DIVIDE, true},
    };
    for (const Entry& entry : kTable) {
        if (entry.keySym == keySym)
            return X11Key{static_cast<uint32_t>(entry.virtualKey), entry.extended};
    }
    // With no virtual key, Key() posts no key message but may still post characters.
    return X11Key{};
}

std::u16string TextOfKeySym(unsigned long keySym)
{
    // Zero stands for no text; the first range that matches below decides.
    uint32_t code = 0;
    if (keySym >= 0x20 && keySym <= 0x7E)
        code = static_cast<uint32_t>(keySym);
    else if (keySym >= 0xA0 && keySym <= 0xFF)
        code = static_cast<uint32_t>(keySym);
    else if ((keySym & 0xFF000000u) == 0x01000000u)
        code = static_cast<uint32_t>(keySym & 0x00FFFFFFu);
    else if (const char16_t legacy = LegacyKeySymToUtf16(keySym); legacy != 0)
        code = legacy;
    else if (keySym == XK_Return || keySym == XK_KP_Enter)
        code = '\r';
    else if (keySym == XK_Tab || keySym == XK_ISO_Left_Tab)
        code = '\t';
    else if (keySym == XK_BackSpace)
        code = '\b';
    else if (keySym == XK_Escape)
        code = 0x1B;
    else if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        code = static_cast<uint32_t>('0' + (keySym - XK_KP_0));
    // The 24 bits of a Unicode key symbol can exceed the last code point (0x01110000 gives
    // 0x110000) or name a lone surrogate; neither is a character.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return std::u16string();
    std::u16string text;
    // A code above 0xFFFF takes two units, hence two WM_CHARs.
    AppendUtf16(text, code);
    return text;
}

}  // namespace Win
