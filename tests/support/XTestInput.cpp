/*
 * Sends pointer and keyboard events through XTest on one connection that the whole namespace
 * shares. Open() must have succeeded before anything but Close() is called, since the other
 * functions use the connection unchecked. The sending functions end in Flush(), so the server has
 * handled an event before the next one is made. Clicks, double clicks and wheel notches are built
 * from Press and Release, and Type from Key.
 */
#include "tests/support/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace XTestInput {

namespace {

Display* display = nullptr;

// XSync waits for the server's answer, where XFlush would merely send the requests.
void Flush()
{
    XSync(display, False);
}

}  // namespace

// A second call keeps the open connection. A failure leaves the pointer null, so a later call
// tries afresh.
bool Open()
{
    if (display != nullptr)
        return true;
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display, &event, &error, &major, &minor) == False) {
        Close();
        return false;
    }
    return true;
}

// Clearing the pointer lets Close() run twice and lets Open() connect again.
void Close()
{
    if (display != nullptr)
        XCloseDisplay(display);
    display = nullptr;
}

// XTest takes positions on the screen, so the window's point is first translated to root
// coordinates.
void MoveTo(WindowId window, int x, int y)
{
    const int screen = DefaultScreen(display);
    int rootX = 0;
    int rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, window, RootWindow(display, screen), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, screen, rootX, rootY, CurrentTime);
    Flush();
}

void MoveBy(int dx, int dy, int steps)
{
    if (steps < 1)
        steps = 1;
    // Each step is the difference of two rounded running totals, so rounding never adds up: 10
    // pixels in 4 steps go as 2, 3, 2, 3.
    for (int i = 1; i <= steps; ++i) {
        // Relative motions of whole pixels that add up to the distance.
        const int stepX = dx * i / steps - dx * (i - 1) / steps;
        const int stepY = dy * i / steps - dy * (i - 1) / steps;
        XTestFakeRelativeMotionEvent(display, stepX, stepY, CurrentTime);
        Flush();
    }
}

void Press(unsigned button)
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    Flush();
}

void Release(unsigned button)
{
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    Flush();
}

void Click(unsigned button)
{
    Press(button);
    Release(button);
}

void DoubleClick()
{
    Click(1);
    Click(1);
}

void ClickAt(WindowId window, int x, int y)
{
    MoveTo(window, x, y);
    Click(1);
}

void WheelNotch(bool up)
{
    Click(up ? 4 : 5);
}

// A symbol that no key carries sends nothing, not even the Shift.
void Key(unsigned long keySym, bool shift)
{
    const KeyCode code = XKeysymToKeycode(display, keySym);
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (code == 0)
        return;
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    Flush();
}

void KeyWith(unsigned long heldSym, unsigned long keySym)
{
    const KeyCode held = XKeysymToKeycode(display, heldSym);
    const KeyCode code = XKeysymToKeycode(display, keySym);
    if (held == 0 || code == 0)
        return;
    XTestFakeKeyEvent(display, held, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XTestFakeKeyEvent(display, held, False, CurrentTime);
    Flush();
}

// All symbols are looked up before the first press, so an unknown one returns with no key left
// down.
void Chord(const std::vector<unsigned long>& heldSyms, unsigned long keySym)
{
    std::vector<KeyCode> held;
    for (const unsigned long symbol : heldSyms) {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code == 0)
            return;
        held.push_back(code);
    }
    const KeyCode code = XKeysymToKeycode(display, keySym);
    if (code == 0)
        return;
    for (const KeyCode down : held)
        XTestFakeKeyEvent(display, down, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (auto up = held.rbegin(); up != held.rend(); ++up)
        XTestFakeKeyEvent(display, *up, False, CurrentTime);
    Flush();
}

void Type(const std::string& text)
{
    for (const char c : text) {
        // Latin-1 key symbols equal their character codes, so the character serves as the symbol.
        // For 'A' the key's unshifted symbol is 'a', which differs, so Shift is held; for 'a' it
        // is not. The cast through unsigned char keeps codes above 127 from turning negative.
        const auto symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(display, symbol);
        // The symbol is the key's second level when the unshifted one differs from it.
        const bool shift = code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        Key(symbol, shift);
    }
}

WindowId FocusWindow()
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

void Sync()
{
    Flush();
}

}  // namespace XTestInput
