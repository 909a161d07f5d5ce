#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Window.h"

// Menus as handles: popup menus and menu bars holding items (text, command id, state, submenu,
// item data), the modal popup loop and accelerator tables. TrackPopupMenu asks the process's menu
// script, when one is installed, which command the user chose; otherwise, on a display, the user
// chooses from the menu's list (platform/win/MenuList.h); headless the menu is dismissed, as a
// program without a display has no user to choose.
namespace Win {

struct MenuHandle;
using HMENU = MenuHandle*;

constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_ENABLED = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;
constexpr uint32_t MF_UNCHECKED = 0x0000;
constexpr uint32_t MF_CHECKED = 0x0008;
constexpr uint32_t MF_POPUP = 0x0010;
constexpr uint32_t MF_BYCOMMAND = 0x0000;
constexpr uint32_t MF_BYPOSITION = 0x0400;
constexpr uint32_t MF_SEPARATOR = 0x0800;

constexpr uint32_t MIIM_STATE = 0x0001;
constexpr uint32_t MIIM_ID = 0x0002;
constexpr uint32_t MIIM_SUBMENU = 0x0004;
constexpr uint32_t MIIM_DATA = 0x0020;
constexpr uint32_t MIIM_STRING = 0x0040;
constexpr uint32_t MIIM_FTYPE = 0x0100;

constexpr uint32_t MFT_STRING = 0x0000;
constexpr uint32_t MFT_SEPARATOR = 0x0800;
constexpr uint32_t MFS_ENABLED = 0x0000;
constexpr uint32_t MFS_GRAYED = 0x0003;
constexpr uint32_t MFS_CHECKED = 0x0008;

struct MENUITEMINFOW {
    uint32_t cbSize = sizeof(MENUITEMINFOW);
    uint32_t fMask = 0;
    uint32_t fType = 0;
    uint32_t fState = 0;
    uint32_t wID = 0;
    HMENU hSubMenu = nullptr;
    uintptr_t dwItemData = 0;
    // In: the text to set; out: a buffer of cch characters (cch receives the length).
    char16_t* dwTypeData = nullptr;
    uint32_t cch = 0;
};

struct MENUITEMINFOA {
    uint32_t cbSize = sizeof(MENUITEMINFOA);
    uint32_t fMask = 0;
    uint32_t fType = 0;
    uint32_t fState = 0;
    uint32_t wID = 0;
    HMENU hSubMenu = nullptr;
    uintptr_t dwItemData = 0;
    char* dwTypeData = nullptr;
    uint32_t cch = 0;
};

// [any-thread] An empty popup menu, or menu bar.
HMENU CreatePopupMenu();
HMENU CreateMenu();
// [any-thread] Destroys the menu and every submenu its items hold.
bool DestroyMenu(HMENU menu);
// [any-thread]
bool IsMenu(HMENU menu);
// [any-thread] -1 for no menu.
int GetMenuItemCount(HMENU menu);
// [any-thread] MF_SEPARATOR, or a text item with the id (MF_POPUP: the submenu's handle instead).
bool AppendMenuW(HMENU menu, uint32_t flags, uintptr_t idOrSubmenu, const char16_t* text);
// [any-thread] Before the item (by position, or by command); at the end for a position past it.
bool InsertMenuItemW(HMENU menu, uint32_t item, bool byPosition, const MENUITEMINFOW* info);
bool SetMenuItemInfoW(HMENU menu, uint32_t item, bool byPosition, const MENUITEMINFOW* info);
// [any-thread] By command, the submenus are searched too.
bool GetMenuItemInfoW(HMENU menu, uint32_t item, bool byPosition, MENUITEMINFOW* info);
bool GetMenuItemInfoA(HMENU menu, uint32_t item, bool byPosition, MENUITEMINFOA* info);
// [any-thread] The previous state (MF_GRAYED, MF_CHECKED bits); 0xFFFFFFFF for no item.
uint32_t EnableMenuItem(HMENU menu, uint32_t item, uint32_t flags);
uint32_t CheckMenuItem(HMENU menu, uint32_t item, uint32_t flags);
// [any-thread] Takes the item out without destroying its submenu.
bool RemoveMenu(HMENU menu, uint32_t item, uint32_t flags);
// [any-thread] Nothing to draw headless; false for no window.
bool DrawMenuBar(HWND window);

constexpr uint32_t TPM_RIGHTBUTTON = 0x0002;
constexpr uint32_t TPM_NONOTIFY = 0x0080;
constexpr uint32_t TPM_RETURNCMD = 0x0100;

struct PopupMenuRequest {
    HMENU menu = nullptr;
    POINT point;
    HWND owner = nullptr;
    uint32_t flags = 0;
};
// Answers the command id the user chose, 0 to dismiss the menu.
using PopupMenuScript = std::function<uint32_t(const PopupMenuRequest&)>;
// [any-thread] Installs the process's script (empty: none); the previous one.
PopupMenuScript SetPopupMenuScript(PopupMenuScript script);

// [ui-thread] The modal menu loop. With TPM_RETURNCMD the chosen command, else a non-zero value
// after WM_COMMAND was posted to the owner (unless TPM_NONOTIFY); 0 when dismissed, or when the
// choice is no enabled item of the menu or its submenus.
int TrackPopupMenu(HMENU menu, uint32_t flags, int32_t x, int32_t y, int32_t reserved, HWND owner, const RECT* rect);

// [any-thread] The command id of the enabled item reached by the item texts (the part before a
// tab), one per level; 0 when there is none. What a script uses to pick an item as a user reads it.
uint32_t FindMenuCommand(HMENU menu, const std::vector<std::u16string>& path);

// ---- accelerator tables ----

struct AcceleratorTable;
using HACCEL = AcceleratorTable*;

constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;

struct ACCEL {
    uint8_t fVirt = 0;
    uint16_t key = 0;
    uint16_t cmd = 0;
};

// [any-thread] Null for no entry.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// [any-thread] Up to `count` entries copied; the table's size for a null output.
int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count);

}  // namespace Win
