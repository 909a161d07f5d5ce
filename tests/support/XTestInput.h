#pragma once

#include <string>
#include <vector>

// The user's own input, made by the X server through the XTest extension: the server moves its
// pointer and picks the window under it, and a key goes to the window that has the X focus, as
// for a person at the display. For whether a window gets an event at all; X11Client's direct
// events are for what a window does with one. A connection of its own, kept apart from the tests,
// whose headers Xlib's macros would break.
namespace XTestInput {

using WindowId = unsigned long;

// False without a display or without the extension.
bool Open();
void Close();

// The pointer to a point of the window (its own coordinates), as the server moves it.
void MoveTo(WindowId window, int x, int y);
// The pointer on from where it is, in `steps` motions of equal size, as a hand drags it.
void MoveBy(int dx, int dy, int steps = 1);
void Press(unsigned button);
void Release(unsigned button);
// A press and release of the button where the pointer is.
void Click(unsigned button = 1);
void DoubleClick();
// The pointer to the window's point and one click there.
void ClickAt(WindowId window, int x, int y);
// One wheel notch where the pointer is: up (button 4) or down (button 5).
void WheelNotch(bool up);
// A press and release of the key that carries the symbol, with Shift held around it when asked.
void Key(unsigned long keySym, bool shift = false);
// A press and release of the key while another one (a modifier: Control_L, Alt_L) is held.
void KeyWith(unsigned long heldSym, unsigned long keySym);
// A press and release of the key while all the others are held (pressed in order, released in
// reverse), as a hand plays Control+Shift+Alt+D.
void Chord(const std::vector<unsigned long>& heldSyms, unsigned long keySym);
// Each character of plain ASCII text as its key (Shift where the keyboard needs it).
void Type(const std::string& text);
// The window that has the X focus (0 for none, 1 for PointerRoot).
WindowId FocusWindow();
// Waits until the server has handled every event this client made.
void Sync();

}  // namespace XTestInput
