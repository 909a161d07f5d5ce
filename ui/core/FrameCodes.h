#pragma once

#include <cstdint>

namespace UI {

// The codes of the input a frame routes: the mouse event kinds its host window delivers, the
// modifier bits that come with every event, the key event kinds and what is being dispatched.
// Frame derives from it, so that Frame::kShift and FrameCodes::kShift are one constant; a control
// that only reads the codes needs nothing else of the frame.
struct FrameCodes {
    // What the window procedure delivers.
    enum MouseEventKind : uint32_t {
        kLeftDown = 0,
        kLeftUp = 1,
        kLeftDoubleClick = 2,
        kRightDown = 3,
        kRightUp = 4,
        kRightDoubleClick = 5,
        kMouseMove = 6,
        kMouseWheel = 7,
        // Decides the cursor only; no window receives it.
        kCursorRefresh = 8,
    };
    enum Modifier : uint32_t {
        kLeftButton = 1,
        kMiddleButton = 2,
        kRightButton = 4,
        kCtrl = 8,
        kShift = 16,
        kAlt = 64,
    };
    // Wheel amounts arrive in units of this many per notch.
    static constexpr int kWheelNotch = 120;
    enum KeyEventKind : uint32_t { kKeyDown = 0, kKeyUp = 1, kKeyCharacter = 2 };
    // What is being dispatched: each dispatch sets it and restores the previous value on exit.
    enum InputSource : uint32_t { kMouseInput = 0, kKeyInput = 1, kNoInput = 3 };
    static constexpr uint32_t kTabKey = 9;
};

}  // namespace UI
