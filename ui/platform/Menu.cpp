#include "ui/platform/Menu.h"

#include <string>

#include "QxBase/Language/Translator.h"
#include "ui/core/HostWindow.h"
#include "ui/core/ModalLoop.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/platform/WideText.h"

namespace UI::Native {

namespace {

constexpr int32_t kDeleteKey = 46;
constexpr int32_t kBackspaceKey = 8;

bool SetNativeText(Win::HMENU menu, size_t position, const String& text)
{
    std::u16string wide = WideText(text);
    Win::MENUITEMINFOW info;
    info.fMask = Win::MIIM_STRING;
    info.dwTypeData = wide.data();
    return Win::SetMenuItemInfoW(menu, static_cast<uint32_t>(position), true, &info);
}

// Depth first, an item before its submenu.
bool EmitById(const std::vector<MenuItem>& items, int32_t id)
{
    for (const MenuItem& item : items) {
        if (!item.separator && item.id == id) {
            if (item.chosen)
                item.chosen->Emit();
            return true;
        }
        if (item.submenu && EmitById(item.submenu->GetItems(), id))
            return true;
    }
    return false;
}

}  // namespace

String MenuItemText(const String& text, int32_t modifiers, int32_t key, const Language::Translator* translator)
{
    if (key == 0)
        return text;
    if (key == kDeleteKey)
        return text + "\tDel";
    if (key == kBackspaceKey)
        return text + "\tBackspace";
    const bool printable = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ',' || key == '.';
    String shown = text + "\t";
    if ((modifiers & MenuItem::kCtrl) != 0)
        shown += translator != nullptr ? translator->Translate("Ctrl") + "+" : String("Ctrl+");
    if ((modifiers & MenuItem::kShift) != 0)
        shown += "Shift+";
    const char character[2] = {printable ? static_cast<char>(key) : '?', '\0'};
    return shown + character;
}

// ---- popup menus ----

PopupMenuWin32::PopupMenuWin32() : menu_(Win::CreatePopupMenu())
{
}

PopupMenuWin32::~PopupMenuWin32()
{
    // A parent's or a menu bar's DestroyMenu takes this menu with it.
    if (ownsNative_)
        Win::DestroyMenu(menu_);
}

void PopupMenuWin32::RefreshText(size_t index)
{
    const MenuItem& item = items_[index];
    SetNativeText(menu_, index,
                  item.hasShortcut && !item.shortcutText.IsEmpty() ? item.text + "\t" + item.shortcutText : item.text);
}

void PopupMenuWin32::RebuildOwnerAccelerators()
{
    if (owner_ != nullptr)
        owner_->BuildAccelerators();
}

void PopupMenuWin32::SetItemText(size_t index, const String& text)
{
    if (index >= items_.size())
        return;
    items_[index].text = text;
    RefreshText(index);
}

void PopupMenuWin32::SetItemEnabled(size_t index, bool enabled)
{
    if (index >= items_.size())
        return;
    items_[index].enabled = enabled;
    Win::EnableMenuItem(menu_, static_cast<uint32_t>(index),
                        Win::MF_BYPOSITION | (enabled ? Win::MF_ENABLED : Win::MF_GRAYED));
}

void PopupMenuWin32::SetItemChecked(size_t index, bool checked)
{
    if (index >= items_.size())
        return;
    Win::CheckMenuItem(menu_, static_cast<uint32_t>(index),
                       Win::MF_BYPOSITION | (checked ? Win::MF_CHECKED : Win::MF_UNCHECKED));
}

void PopupMenuWin32::SetItemShortcut(size_t index, const uint8_t flags[4], int16_t key, const String& text)
{
    if (index >= items_.size())
        return;
    MenuItem& item = items_[index];
    std::copy(flags, flags + 4, item.shortcutFlags);
    item.shortcutKey = key;
    item.shortcutText = text;
    item.hasShortcut = true;
    RefreshText(index);
}

void PopupMenuWin32::ClearItemShortcut(size_t index)
{
    if (index >= items_.size())
        return;
    MenuItem& item = items_[index];
    std::fill(item.shortcutFlags, item.shortcutFlags + 4, 0);
    item.shortcutKey = 0;
    item.shortcutText = String();
    item.hasShortcut = false;
    RefreshText(index);
}

void PopupMenuWin32::ClearItems()
{
    for (size_t i = items_.size(); i > 0; --i)
        Win::RemoveMenu(menu_, static_cast<uint32_t>(i - 1), Win::MF_BYPOSITION);
    // A removed submenu is no longer destroyed with this menu: it destroys its own.
    for (MenuItem& item : items_) {
        if (auto* const native = dynamic_cast<PopupMenuWin32*>(item.submenu.get())) {
            native->parent_ = nullptr;
            native->ownsNative_ = true;
        }
    }
    items_.clear();
    RebuildOwnerAccelerators();
}

void PopupMenuWin32::AssignIds(int32_t& counter, std::vector<Win::ACCEL>& accelerators)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        MenuItem& item = items_[i];
        if (item.separator) {
            ++counter;
            continue;
        }
        item.id = counter++;
        Win::MENUITEMINFOW info;
        info.fMask = Win::MIIM_ID;
        info.wID = static_cast<uint32_t>(item.id);
        Win::SetMenuItemInfoW(menu_, static_cast<uint32_t>(i), true, &info);
        if (item.key != 0) {
            Win::ACCEL accelerator;
            accelerator.fVirt = Win::FVIRTKEY | ((item.modifiers & MenuItem::kCtrl) != 0 ? Win::FCONTROL : 0) |
                                ((item.modifiers & MenuItem::kShift) != 0 ? Win::FSHIFT : 0);
            accelerator.key = static_cast<uint16_t>(item.key);
            accelerator.cmd = static_cast<uint16_t>(item.id);
            accelerators.push_back(accelerator);
        }
        if (item.submenu)
            item.submenu->AssignIds(counter, accelerators);
    }
}

std::shared_ptr<Signal<>> PopupMenuWin32::AddItem(bool separator, const String& text, bool checked, int32_t modifiers,
                                                  int32_t key, std::shared_ptr<PopupMenu> submenu,
                                                  std::optional<int32_t> tag, std::optional<int32_t> position,
                                                  const Language::Translator* translator)
{
    if (separator) {
        MenuItem item;
        item.separator = true;
        item.text = String("");
        items_.push_back(std::move(item));
        Win::AppendMenuW(menu_, Win::MF_SEPARATOR, 0, nullptr);
        RebuildOwnerAccelerators();
        return nullptr;
    }
    MenuItem item;
    item.id = position.value_or(static_cast<int32_t>(items_.size())) + 1;
    item.text = MenuItemText(text, modifiers, key, translator);
    item.chosen = std::make_shared<Signal<>>();
    item.modifiers = modifiers;
    item.key = key;
    item.submenu = submenu;
    item.tag = tag;
    auto* const native = dynamic_cast<PopupMenuWin32*>(submenu.get());
    if (native != nullptr) {
        native->parent_ = this;
        native->ownsNative_ = false;
    }
    std::u16string wide = WideText(item.text);
    Win::MENUITEMINFOW info;
    info.fMask = Win::MIIM_STRING | Win::MIIM_DATA | Win::MIIM_ID;
    info.fType = 0;
    info.wID = static_cast<uint32_t>(item.id);
    info.dwTypeData = wide.data();
    info.dwItemData = reinterpret_cast<uintptr_t>(item.chosen.get());
    if (native != nullptr) {
        info.fMask |= Win::MIIM_SUBMENU;
        info.hSubMenu = native->menu_;
    }
    if (checked) {
        info.fMask |= Win::MIIM_STATE;
        info.fState = Win::MFS_CHECKED;
    }
    Win::InsertMenuItemW(menu_, static_cast<uint32_t>(items_.size()), true, &info);
    std::shared_ptr<Signal<>> chosen = item.chosen;
    items_.push_back(std::move(item));
    RebuildOwnerAccelerators();
    return chosen;
}

std::optional<int> PopupMenuWin32::Track(Win::HWND window, const Point& screen)
{
    int32_t counter = 1;
    std::vector<Win::ACCEL> discarded;
    AssignIds(counter, discarded);
    int chosen = 0;
    {
        const ModalLoopScope loop;
        chosen = Win::TrackPopupMenu(menu_, Win::TPM_RETURNCMD | Win::TPM_NONOTIFY | Win::TPM_RIGHTBUTTON, screen.x,
                                     screen.y, 0, window, nullptr);
    }
    if (chosen == 0)
        return std::nullopt;
    Win::MENUITEMINFOA info;
    info.fMask = Win::MIIM_DATA;
    if (!Win::GetMenuItemInfoA(menu_, static_cast<uint32_t>(chosen), false, &info))
        return std::nullopt;
    // The loop has ended: the item's action may open another menu.
    if (Signal<>* const signal = reinterpret_cast<Signal<>*>(info.dwItemData))
        signal->Emit();
    return chosen - 1;
}

// ---- the menu bar ----

MenuWin32::MenuWin32() : menu_(Win::CreateMenu())
{
}

MenuWin32::~MenuWin32()
{
    // An attached window destroys its own menu.
    if (window_ == nullptr)
        Win::DestroyMenu(menu_);
    for (const std::shared_ptr<PopupMenu>& popup : popups_) {
        if (auto* const native = dynamic_cast<PopupMenuWin32*>(popup.get()))
            native->SetOwner(nullptr, false);
    }
}

void MenuWin32::AddPopup(const String& title, std::shared_ptr<PopupMenu> popup, bool shown)
{
    auto* const native = dynamic_cast<PopupMenuWin32*>(popup.get());
    if (native == nullptr)
        return;
    if (shown) {
        const std::u16string wide = WideText(title);
        Win::AppendMenuW(menu_, Win::MF_POPUP, reinterpret_cast<uintptr_t>(native->GetNativeHandle()), wide.c_str());
    }
    native->SetOwner(this, shown);
    popups_.push_back(std::move(popup));
    shown_.push_back(shown);
    BuildAccelerators();
}

bool MenuWin32::HandleCommand(int32_t id)
{
    const auto command = commands_.find(id);
    if (command != commands_.end()) {
        if (command->second)
            command->second->Emit();
        return true;
    }
    for (const std::shared_ptr<PopupMenu>& popup : popups_) {
        if (EmitById(popup->GetItems(), id))
            return true;
    }
    return false;
}

std::shared_ptr<PopupMenu> MenuWin32::GetPopup(size_t index) const
{
    return index < popups_.size() ? popups_[index] : nullptr;
}

void MenuWin32::BuildAccelerators()
{
    int32_t counter = 1;
    accelerators_.clear();
    for (size_t i = 0; i < popups_.size(); ++i) {
        if (shown_[i])
            popups_[i]->AssignIds(counter, accelerators_);
    }
    // The plug-in runs no message loop of its own to translate them: the table goes at once.
    if (!accelerators_.empty())
        Win::DestroyAcceleratorTable(
            Win::CreateAcceleratorTableW(accelerators_.data(), static_cast<int>(accelerators_.size())));
    if (window_ != nullptr) {
        Win::DrawMenuBar(window_->GetNativeHandle());
        window_->UpdateFrameSize();
        window_->ApplySizeLimits();
    }
}

// ---- the platform services' menus ----

Menu* PlatformSupportFactoryWindows::CreateMenu()
{
    return new MenuWin32;
}

PopupMenu* PlatformSupportFactoryWindows::CreatePopupMenu()
{
    return new PopupMenuWin32;
}

}  // namespace UI::Native
