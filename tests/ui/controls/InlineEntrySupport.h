#pragma once

#include <string>

#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"

namespace TestSupport {

// A frame without any host: the platform's inline entry then opens from the screen's origin
// (a frame attached to a stand-in handle would give the entry an owner that is no window).
struct EntryFrame {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 299)};

    EntryFrame() { canvas.SetFocusIndicatorFactory(nullptr); }
};

// What the user does in the next inline entry, queued before it opens: the entry takes the
// keyboard input once it has the focus.
inline void TypeAndAccept(const std::u16string& typed)
{
    for (const char16_t unit : typed)
        Win::EditBox::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
}
inline void RejectEntry()
{
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_ESCAPE, 0);
}

}  // namespace TestSupport
