#pragma once

#include <cstdint>

namespace UI {
class Window;
}

namespace Quendle {

// The mixin of windows that take keyboard focus, placed after their UI::Window base. A window is
// focusable when it derives from this.
class CanFocus {
public:
    virtual ~CanFocus() = default;
    // [ui-thread] The next focusable window backward and forward from this one.
    virtual CanFocus* GetPreviousFocus();
    virtual CanFocus* GetNextFocus();
    // [ui-thread] Focused instead of this one when the frame focuses it by direction; null keeps it.
    virtual CanFocus* RedirectFocus(uint32_t direction);
    // A walk that starts here does not enter the children.
    virtual bool SkipsOwnChildren() const { return false; }
    // False: passed over by the walk, though its children are searched.
    virtual bool AcceptsFocus() const { return true; }
};

}  // namespace Quendle

namespace UI {

enum FocusDirection : uint32_t { kFocusForward = 0, kFocusBackward = 1 };

// [ui-thread] The next focusable window from `window` in the direction: a pre-order walk over the
// visible, enabled windows that tests a window before its children, wrapping round to the frame's
// root window; null when nothing qualifies.
Quendle::CanFocus* FindFocusableWindow(uint32_t direction, Window* window);

// The window behind a focusable object, and the other way round; null when it is none.
Window* AsWindow(Quendle::CanFocus* focusable);
Quendle::CanFocus* AsFocusable(Window* window);

}  // namespace UI
