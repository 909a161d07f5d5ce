#pragma once

#include <cstdint>
#include <string>

#include "platform/win/Font.h"
#include "platform/win/Window.h"

// The platform's one-line "Edit" window class, headless: caret, selection and typing over the
// window's own text (GetWindowTextW reads what was typed), cut, copy and paste through the
// clipboard (Ctrl+X, Ctrl+C, Ctrl+V, Shift+Delete, Ctrl+Insert, Shift+Insert, or the messages),
// the font it is given and the calls of the inline text entry that the window core lacks. Its messages and fonts are the window system's
// own (Window.h, Font.h); the calls only it has live in their own namespace.
namespace Win::EditBox {

// The class name, as the platform's system classes have it.
constexpr const char* kClassName = "Edit";

constexpr uint32_t ES_LEFT = 0x0000;
constexpr uint32_t ES_CENTER = 0x0001;
constexpr uint32_t ES_RIGHT = 0x0002;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t ES_WANTRETURN = 0x1000;

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F4 = 0x73;

// The clipboard's messages of an edit box: the selection to the clipboard (and out of the box),
// and the clipboard's text in place of the selection.
constexpr uint32_t WM_CUT = 0x0300;
constexpr uint32_t WM_COPY = 0x0301;
constexpr uint32_t WM_PASTE = 0x0302;
// The most text a box takes from the clipboard, as the target platform's box takes unless told.
constexpr uint32_t kMostPastedText = 32767;

// [any-thread] Registers the class under the program's module, as the platform's system classes
// exist for every module; false when that cannot be done.
bool EnsureEditClass();

// [any-thread] The window's text length in UTF-16 units; 0 for no window (the last error set).
int GetWindowTextLengthW(HWND window);

// [the queue's own] Waits until a message is posted or sent to the calling thread (or a timer may
// be due); at once when one waits already.
void WaitMessage();

// The window a keyboard message waits for while it is queued: the focus window as it is taken.
inline const HWND kKeyboardInputTarget = reinterpret_cast<HWND>(static_cast<intptr_t>(-4));
// [any-thread] The user types: the key or character message is queued for the calling thread and
// goes to the window that has the focus when it is taken from the queue, as keyboard input does.
bool PostKeyboardInput(uint32_t message, WPARAM wParam, LPARAM lParam);

// What an edit box shows: its text, the selection (start <= end, in UTF-16 units; the caret at
// `caret`, one of the two ends), its alignment and font. For the drawing code and tests.
struct EditDisplay {
    std::u16string text;
    uint32_t selectionStart = 0;
    uint32_t selectionEnd = 0;
    uint32_t caret = 0;
    uint32_t alignment = ES_LEFT;
    HFONT font = nullptr;
};
// [any-thread] False for a window that is no edit box.
bool GetEditDisplay(HWND window, EditDisplay* display);

// Draws an edit box when it gets WM_PAINT; installed by the drawing layer (none: nothing drawn).
using EditPainter = void (*)(HWND window, const EditDisplay& display);
void SetEditPainter(EditPainter painter);

}  // namespace Win::EditBox
