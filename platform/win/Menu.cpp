/*
 * Keeps the process's menus in one table from handle to items, guarded by one mutex, and runs
 * popup menus on top of it. The public calls lock, look the handle up and work on the items found;
 * the unnamed namespace's lookup helpers expect the lock to be held already. TrackPopupMenu gives
 * the lock up while a script or the list on the display picks a command, then locks again to check
 * the choice against the menu as it is by then. Accelerator tables stand apart: their handles
 * point straight at the entries, with no table or lock.
 */
#include "platform/win/Menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win/DisplayBackend.h"
#include "platform/win/MenuList.h"

namespace Win {

// Carries no data: its address is the key into the table of menus. The lookups compare the pointer
// without following it, so an unknown handle is simply not found.
struct MenuHandle {};
struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

namespace {

struct Item {
    uint32_t type = MFT_STRING;
    uint32_t state = 0;
    uint32_t id = 0;
    // A handle looked up again at each use, not an owning pointer; it may name a menu that has
    // since been destroyed.
    HMENU submenu = nullptr;
    uintptr_t data = 0;
    std::u16string text;
};

struct MenuData {
    bool bar = false;
    std::vector<Item> items;
};

// The mutex guards both the table and the script. The data sits behind unique_ptr, so its address
// holds while other menus come and go.
struct Menus {
    std::mutex mutex;
    std::map<HMENU, std::unique_ptr<MenuData>> menus;
    PopupMenuScript script;
};

// Hands out the state without locking; the caller takes the mutex.
Menus& State()
{
    static Menus state;
    return state;
}

HMENU Create(bool bar)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    auto* handle = new MenuHandle;
    auto data = std::make_unique<MenuData>();
    data->bar = bar;
    state.menus.emplace(handle, std::move(data));
    return handle;
}

// Call under the mutex, and use the pointer no longer than it is held, as another thread may
// destroy the menu afterwards.
MenuData* Find(HMENU menu)
{
    const auto found = State().menus.find(menu);
    return found == State().menus.end() ? nullptr : found->second.get();
}

// The item by position, or by command in the menu and then depth first in its submenus. Under
// the mutex.
Item* FindItem(HMENU menu, uint32_t item, bool byPosition, std::set<HMENU>& seen)
{
    MenuData* const data = Find(menu);
    // The set ends the search when menus contain each other in a circle. A menu met a second time
    // has already been searched in vain, so skipping it loses nothing.
    if (data == nullptr || !seen.insert(menu).second)
        return nullptr;
    // A position counts in this menu alone; submenus are not entered.
    if (byPosition)
        return item < data->items.size() ? &data->items[item] : nullptr;
    for (Item& entry : data->items) {
        // An entry that opens a submenu can match by its own id, before the items below it are
        // looked at.
        if (entry.type != MFT_SEPARATOR && entry.id == item)
            return &entry;
        if (entry.submenu != nullptr) {
            if (Item* const found = FindItem(entry.submenu, item, false, seen))
                return found;
        }
    }
    return nullptr;
}

Item* FindItem(HMENU menu, uint32_t item, bool byPosition)
{
    std::set<HMENU> seen;
    return FindItem(menu, item, byPosition, seen);
}

void Destroy(HMENU menu, std::set<HMENU>& seen)
{
    const auto found = State().menus.find(menu);
    if (found == State().menus.end() || !seen.insert(menu).second)
        return;
    // The data leaves the table before the submenus are visited, so a submenu that points back
    // here finds no entry and nothing is deleted twice. The local owner keeps the items alive for
    // the loop.
    const std::unique_ptr<MenuData> data = std::move(found->second);
    State().menus.erase(found);
    delete menu;
    for (const Item& item : data->items) {
        if (item.submenu != nullptr)
            Destroy(item.submenu, seen);
    }
}

// Writes the fields named by the mask and leaves the others, so a new item keeps its defaults and
// an existing one its values.
void Apply(Item& item, const MENUITEMINFOW& info)
{
    if ((info.fMask & MIIM_FTYPE) != 0)
        item.type = info.fType;
    if ((info.fMask & MIIM_STATE) != 0)
        item.state = info.fState;
    if ((info.fMask & MIIM_ID) != 0)
        item.id = info.wID;
    if ((info.fMask & MIIM_SUBMENU) != 0)
        item.submenu = info.hSubMenu;
    if ((info.fMask & MIIM_DATA) != 0)
        item.data = info.dwItemData;
    // The text is copied, so the caller's buffer may go afterwards; a null pointer with the bit
    // set empties the text.
    if ((info.fMask & MIIM_STRING) != 0)
        item.text = info.dwTypeData != nullptr ? std::u16string(info.dwTypeData) : std::u16string();
}

// One body for the wide and the narrow structure. The lock covers one call, so two reads in a row
// may see different texts.
template <class Info, class Char>
bool Read(HMENU menu, uint32_t position, bool byPosition, Info* info)
{
    if (info == nullptr)
        return false;
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    const Item* const item = FindItem(menu, position, byPosition);
    if (item == nullptr)
        return false;
    if ((info->fMask & MIIM_FTYPE) != 0)
        info->fType = item->type;
    if ((info->fMask & MIIM_STATE) != 0)
        info->fState = item->state;
    if ((info->fMask & MIIM_ID) != 0)
        info->wID = item->id;
    if ((info->fMask & MIIM_SUBMENU) != 0)
        info->hSubMenu = item->submenu;
    if ((info->fMask & MIIM_DATA) != 0)
        info->dwItemData = item->data;
    if ((info->fMask & MIIM_STRING) != 0) {
        // The test for a non-zero cch also keeps cch - 1 from wrapping round. With cch 3, the text
        // "Open" is stored as "Op" and a terminator.
        if (info->dwTypeData != nullptr && info->cch > 0) {
            const size_t copied = std::min<size_t>(item->text.size(), info->cch - 1);
            for (size_t i = 0; i < copied; ++i)
                info->dwTypeData[i] = static_cast<Char>(item->text[i]);
            info->dwTypeData[copied] = 0;
        }
        // Reports the full length, not the part copied, so a first call with a null buffer tells
        // the caller how much room to bring.
        info->cch = static_cast<uint32_t>(item->text.size());
    }
    return true;
}

// Replaces the masked bits and returns their old values. Unchecking an item in state 0x9 returns
// 0x8 and leaves 0x1. Other bits in flags, such as MF_BYPOSITION, do not reach the state.
uint32_t SetState(HMENU menu, uint32_t position, uint32_t flags, uint32_t mask)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    Item* const item = FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (item == nullptr)
        return 0xFFFFFFFFu;
    const uint32_t previous = item->state & mask;
    item->state = (item->state & ~mask) | (flags & mask);
    return previous;
}

}  // namespace

HMENU CreatePopupMenu()
{
    return Create(false);
}

HMENU CreateMenu()
{
    return Create(true);
}

bool DestroyMenu(HMENU menu)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    if (Find(menu) == nullptr)
        return false;
    std::set<HMENU> seen;
    Destroy(menu, seen);
    return true;
}

bool IsMenu(HMENU menu)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    return Find(menu) != nullptr;
}

int GetMenuItemCount(HMENU menu)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    const MenuData* const data = Find(menu);
    return data == nullptr ? -1 : static_cast<int>(data->items.size());
}

bool AppendMenuW(HMENU menu, uint32_t flags, uintptr_t idOrSubmenu, const char16_t* text)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    MenuData* const data = Find(menu);
    if (data == nullptr)
        return false;
    Item item;
    // Tested first, so a separator drops the id, submenu and text passed with it.
    if ((flags & MF_SEPARATOR) != 0) {
        item.type = MFT_SEPARATOR;
    } else {
        if ((flags & MF_POPUP) != 0)
            item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
        else
            item.id = static_cast<uint32_t>(idOrSubmenu);
        // Keeps the three state bits; flags such as MF_POPUP steer this call and are not stored.
        item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        item.text = text != nullptr ? std::u16string(text) : std::u16string();
    }
    data->items.push_back(std::move(item));
    return true;
}

bool InsertMenuItemW(HMENU menu, uint32_t position, bool byPosition, const MENUITEMINFOW* info)
{
    if (info == nullptr)
        return false;
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    MenuData* const data = Find(menu);
    if (data == nullptr)
        return false;
    // The end is the default, so a command found nowhere in this menu's own items appends.
    size_t at = data->items.size();
    if (byPosition) {
        // Clamped, so a position of 0xFFFFFFFF appends too.
        at = std::min<size_t>(position, data->items.size());
    } else {
        for (size_t i = 0; i < data->items.size(); ++i) {
            if (data->items[i].id == position) {
                at = i;
                break;
            }
        }
    }
    Item item;
    Apply(item, *info);
    data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return true;
}

bool SetMenuItemInfoW(HMENU menu, uint32_t position, bool byPosition, const MENUITEMINFOW* info)
{
    if (info == nullptr)
        return false;
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    Item* const item = FindItem(menu, position, byPosition);
    if (item == nullptr)
        return false;
    Apply(*item, *info);
    return true;
}

bool GetMenuItemInfoW(HMENU menu, uint32_t item, bool byPosition, MENUITEMINFOW* info)
{
    return Read<MENUITEMINFOW, char16_t>(menu, item, byPosition, info);
}

bool GetMenuItemInfoA(HMENU menu, uint32_t item, bool byPosition, MENUITEMINFOA* info)
{
    return Read<MENUITEMINFOA, char>(menu, item, byPosition, info);
}

uint32_t EnableMenuItem(HMENU menu, uint32_t item, uint32_t flags)
{
    return SetState(menu, item, flags, MF_GRAYED | MF_DISABLED);
}

uint32_t CheckMenuItem(HMENU menu, uint32_t item, uint32_t flags)
{
    return SetState(menu, item, flags, MF_CHECKED);
}

bool RemoveMenu(HMENU menu, uint32_t position, uint32_t flags)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    MenuData* const data = Find(menu);
    if (data == nullptr)
        return false;
    for (size_t i = 0; i < data->items.size(); ++i) {
        const bool match = (flags & MF_BYPOSITION) != 0 ? i == position : data->items[i].id == position;
        if (match) {
            data->items.erase(data->items.begin() + static_cast<std::ptrdiff_t>(i));
            // Stops at the first match; the erase has shifted the items after it.
            return true;
        }
    }
    return false;
}

bool DrawMenuBar(HWND window)
{
    return IsWindow(window);
}

PopupMenuScript SetPopupMenuScript(PopupMenuScript script)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    // The old script leaves through the parameter, so the caller can put it back later.
    std::swap(state.script, script);
    return script;
}

int TrackPopupMenu(HMENU menu, uint32_t flags, int32_t x, int32_t y, int32_t, HWND owner, const RECT*)
{
    PopupMenuScript script;
    {
        Menus& state = State();
        const std::lock_guard<std::mutex> held(state.mutex);
        if (Find(menu) == nullptr)
            return 0;
        // Copied under the lock and run without it: a script or the list calls menu functions that
        // take this same mutex, which would deadlock if it were still held. The copy also outlives
        // a change of script meanwhile.
        script = state.script;
    }
    PopupMenuRequest request;
    request.menu = menu;
    request.point = POINT{x, y};
    request.owner = owner;
    request.flags = flags;
    // A script plays the user in tests; on a display the user does; headless, nobody chooses.
    uint32_t chosen = 0;
    if (script)
        chosen = script(request);
    else if (GetDisplayBackend() != nullptr)
        chosen = RunMenuList(request);
    if (chosen == 0)
        return 0;
    {
        Menus& state = State();
        const std::lock_guard<std::mutex> held(state.mutex);
        // Looked up only now, since the menu may have changed or been destroyed while the user was
        // choosing. The search covers the submenus and passes over separators.
        const Item* const item = FindItem(menu, chosen, false);
        // A user cannot choose a greyed item, a separator or a submenu's own entry.
        if (item == nullptr || (item->state & (MF_GRAYED | MF_DISABLED)) != 0 || item->submenu != nullptr)
            return 0;
    }
    if ((flags & TPM_RETURNCMD) != 0)
        return static_cast<int>(chosen);
    // The command travels in the low word with the high word 0, as for a menu: id 0x12345 is
    // posted as 0x2345.
    if ((flags & TPM_NONOTIFY) == 0 && owner != nullptr)
        PostMessageW(owner, WM_COMMAND, chosen & 0xFFFFu, 0);
    return 1;
}

uint32_t FindMenuCommand(HMENU menu, const std::vector<std::u16string>& path)
{
    Menus& state = State();
    const std::lock_guard<std::mutex> held(state.mutex);
    HMENU level = menu;
    for (size_t depth = 0; depth < path.size(); ++depth) {
        const MenuData* const data = Find(level);
        if (data == nullptr)
            return 0;
        const Item* found = nullptr;
        for (const Item& item : data->items) {
            // "Open\tCtrl+O" compares as "Open". Without a tab, find gives npos and substr keeps
            // the whole text. The first match on a level wins.
            if (item.type != MFT_SEPARATOR && item.text.substr(0, item.text.find(u'\t')) == path[depth]) {
                found = &item;
                break;
            }
        }
        if (found == nullptr)
            return 0;
        // The path has to end on a command; ending on an entry that opens a submenu gives 0.
        if (depth + 1 == path.size())
            return found->submenu == nullptr ? found->id : 0;
        // Null for a plain command, so a path that goes on below one fails in Find at the next
        // step.
        level = found->submenu;
    }
    // Reached for an empty path.
    return 0;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count)
{
    if (entries == nullptr || count <= 0)
        return nullptr;
    auto* table = new AcceleratorTable;
    // Copies the entries, so the caller's array need not outlive the call.
    table->entries.assign(entries, entries + count);
    return table;
}

bool DestroyAcceleratorTable(HACCEL table)
{
    delete table;
    return table != nullptr;
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count)
{
    if (table == nullptr)
        return 0;
    // With no output the count is ignored; a caller asks for the size this way before it
    // allocates.
    if (entries == nullptr)
        return static_cast<int>(table->entries.size());
    const int copied = std::min<int>(count, static_cast<int>(table->entries.size()));
    for (int i = 0; i < copied; ++i)
        entries[i] = table->entries[static_cast<size_t>(i)];
    return copied;
}

}  // namespace Win
