#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

// The message box as a desktop shows it: a small dialog window with its caption as the title, the
// type's icon, the text broken into lines and its buttons along the bottom, the default one
// marked; drawn by the platform itself, as the popup menu's list is. Its modal loop owns every
// mouse and key message of the thread while it is shown (the caller disables the thread's other
// windows); a click on a button, Enter (the marked button), Esc (the box's cancel answer, where
// it has one), Tab and the arrow keys (move the mark) and the window manager's close answer it.
namespace Win {

// [ui-thread] Shows the box on the display and runs its loop until it is answered: the id of the
// button pressed. A quit met in the loop answers the cancel button (the default of a box without
// one) and is posted again for the loop that waits for it.
int RunMessageBoxWindow(const MessageBoxRequest& request);

// Where the box puts its parts, in its client coordinates (right and bottom outside): pixels at
// the display scale, the text's too.
struct MessageBoxLayout {
    struct Button {
        int id = 0;
        RECT rect{};
    };
    RECT client{};
    // Zero size when the type has no icon.
    RECT icon{};
    // The first line's top-left corner and the lines' height.
    POINT text{};
    int32_t lineHeight = 0;
    std::vector<std::u16string> lines;
    std::vector<Button> buttons;
    float scale = 1.0f;
};
// [any-thread]
MessageBoxLayout LayOutMessageBox(const MessageBoxRequest& request, float scale = 1.0f);
// [ui-thread] The display scale the box is drawn at: its owner's, or without one the largest of
// the calling thread's windows, which the box stands in front of (GetDpiForWindow).
float MessageBoxScale(const MessageBoxRequest& request);

// Called once the box is shown and on the display. What tests use to play the user meanwhile.
using MessageBoxWindowObserver = std::function<void(HWND box)>;
// [any-thread] Installs the observer (empty: none); the previous one.
MessageBoxWindowObserver SetMessageBoxWindowObserver(MessageBoxWindowObserver observer);

}  // namespace Win
