#pragma once

#include <cstdint>

#include "flex/Geometry.h"

namespace Brisvel {

// The root of every flex input event. A listener sets `ignored` to decline the event: the classic
// frame then offers it elsewhere, and a declined press takes neither capture nor focus.
struct Event {
    // [ui-thread] Stamped with the steady clock now.
    Event();
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event() = default;

    // Nanoseconds of the steady monotonic clock.
    int64_t timestamp = 0;
    bool ignored = false;
};

struct MouseEvent {
    static constexpr uint32_t kLeftButtonDown = 0x1;
    static constexpr uint32_t kRightButtonDown = 0x2;
    static constexpr int kLeftButton = 0;
    static constexpr int kRightButton = 1;

    // In the classic frame's coordinates (the host window's client area), not the view's.
    Point location;
    uint32_t buttons = 0;
    int button = kLeftButton;
    // 1 a press, 2 the second press of a double click, 0 anything else.
    int clickCount = 0;
};

struct ScrollEvent {
    // As the classic wheel call gives them: 120 per notch.
    float deltaX = 0.0f;
    float deltaY = 0.0f;
};

struct KeyboardEvent {
    // The classic key code (a virtual-key code; 4096 the keypad's Enter).
    int key = 0;
};

struct ModifierEvent {
    static constexpr uint32_t kCapsLockOn = 0x01;
    static constexpr uint32_t kWindowsKey = 0x02;
    static constexpr uint32_t kControl = 0x04;
    static constexpr uint32_t kAlt = 0x10;
    static constexpr uint32_t kShift = 0x20;

    uint32_t modifiers = 0;
};

// An event made of parts, in the order listed, behind the common root.
template <typename... Parts>
struct CompositeEvent : Event, Parts... {
};

using MouseCompositeEvent = CompositeEvent<MouseEvent, ModifierEvent>;
using ScrollCompositeEvent = CompositeEvent<ScrollEvent, MouseEvent, ModifierEvent>;
using KeyboardCompositeEvent = CompositeEvent<KeyboardEvent, ModifierEvent>;

// [ui-thread] The modifier mask as the keyboard stands now (the platform services' key state, not
// that of the message being handled).
uint32_t CurrentModifiers();

}  // namespace Brisvel
