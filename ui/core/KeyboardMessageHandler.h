#pragma once

#include <cstdint>

namespace UI {

// What a host window asks about a key before its frame sees it (phase 0) and after (phase 1).
// The kind is 0 for a press (system presses included), 1 for a release, 2 for any other key
// message; the numeric keypad's Enter arrives as 0x1000, and `keyByte` is the low byte of the
// virtual-key code as the message carried it. Modifiers: 8 while Control is down, 16 while Shift
// is. Setting `forwardToParent` asks the host window to pass the key on to its parent window.
// True: the key was used. [ui-thread]
class KeyboardMessageHandler {
public:
    virtual ~KeyboardMessageHandler() = default;
    virtual bool HandleKeyboardMessage(uint32_t phase, uint32_t kind, uint32_t key, uint8_t keyByte, uint32_t modifiers,
                                       bool repeat, bool& forwardToParent) = 0;
};

}  // namespace UI
