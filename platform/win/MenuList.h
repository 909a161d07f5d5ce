#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win/Menu.h"
#include "platform/win/Window.h"

// The popup menu as a desktop shows it: a list window at the point, one more for each open
// submenu, drawn by the platform itself (texts, shortcut texts, separators, greyed items, check
// marks, submenu arrows). Its modal loop takes the display's events while it is shown: the mouse
// highlights, opens submenus on hover and chooses on release; Up and Down step over separators
// and greyed items, Right and Left open and close a submenu, Enter chooses and Esc dismisses, as
// does a click outside every list. Under the X11 backend the lists are override-redirect windows
// that hold the pointer and the keyboard.
namespace Win {

// [ui-thread] Shows the menu and runs the loop until the user chooses or dismisses: the chosen
// item's id, 0 when dismissed (or for an empty menu). A quit met in the loop dismisses the menu
// and is posted again for the loop that waits for it. Messages for other windows are dispatched
// as usual, but mouse and key messages all belong to the menu while it is shown.
uint32_t RunMenuList(const PopupMenuRequest& request);

// [any-thread] Where the list of the menu puts each item, in the list window's client
// coordinates (right and bottom outside), one rectangle per item in the menu's order; and the
// whole list's size as the rectangle of the client area. A list that would be higher than
// `tallest` (its monitor's work area, when shown) goes on in columns side by side.
struct MenuListLayout {
    std::vector<RECT> rows;
    RECT client;
};
MenuListLayout LayOutMenuList(HMENU menu, int32_t tallest = INT32_MAX);
// [ui-thread, while the menu is shown] The same for a list on the screen, as it was laid out for
// its monitor; no rows for a window that is no shown list.
MenuListLayout ShownMenuListLayout(HWND list);

// Called once a list is shown and on the display: level 0 for the menu itself, 1 for the submenu
// open in it, and so on. What tests use to play the user on the display while the loop runs.
using MenuListObserver = std::function<void(HWND list, size_t level)>;
// [any-thread] Installs the observer (empty: none); the previous one.
MenuListObserver SetMenuListObserver(MenuListObserver observer);

}  // namespace Win
