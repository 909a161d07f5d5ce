#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "platform/win/Menu.h"
#include "ui/core/Geometry.h"

namespace Language {
class Translator;
}

// Native menus: popup menus that the design tools fill and show at a screen point (choosing an
// item emits its signal), and the menu bar of a top-level window, which dispatches the window's
// menu commands and builds the accelerators of its items' shortcuts. UI thread only.
namespace UI::Native {

class HostWindow;
class PopupMenu;
class MenuWin32;

struct MenuItem {
    static constexpr int32_t kCtrl = 8;
    static constexpr int32_t kShift = 16;

    bool separator = false;
    int32_t id = 0;
    String text;
    std::shared_ptr<Signal<>> chosen;
    int32_t modifiers = 0;
    int32_t key = 0;
    std::shared_ptr<PopupMenu> submenu;
    bool enabled = true;
    std::optional<int32_t> tag;
    // Kept for the caller; the menu shows only the shortcut text.
    bool hasShortcut = false;
    uint8_t shortcutFlags[4] = {};
    int16_t shortcutKey = 0;
    String shortcutText;
};

class PopupMenu : public Trackable {
public:
    virtual ~PopupMenu() = default;
    virtual void SetItemText(size_t index, const String& text) = 0;
    virtual void SetItemEnabled(size_t index, bool enabled) = 0;
    virtual void SetItemChecked(size_t index, bool checked) = 0;
    virtual void SetItemShortcut(size_t index, const uint8_t flags[4], int16_t key, const String& text) = 0;
    virtual void ClearItemShortcut(size_t index) = 0;
    virtual void ClearItems() = 0;
    // [ui-thread] Shows the menu at the screen point, owned by the window; the chosen item's
    // position in the depth-first numbering (separators and submenu entries counted), after its
    // signal was emitted; none when dismissed.
    virtual std::optional<int> Track(Win::HWND window, const Point& screen) = 0;
    // Numbers the items depth first from the counter on, collecting the shortcuts' accelerators.
    virtual void AssignIds(int32_t& counter, std::vector<Win::ACCEL>& accelerators) = 0;
    // [ui-thread] Appends an item (a separator gives no signal); its id is the position given, or
    // the item count, plus 1. The key's text follows a tab: "Del", "Backspace", else "Ctrl+"
    // (translated when a translator is given) and "Shift+" before the key's character.
    virtual std::shared_ptr<Signal<>> AddItem(bool separator, const String& text, bool checked, int32_t modifiers,
                                              int32_t key, std::shared_ptr<PopupMenu> submenu,
                                              std::optional<int32_t> tag, std::optional<int32_t> position,
                                              const Language::Translator* translator) = 0;

    const std::vector<MenuItem>& GetItems() const { return items_; }

protected:
    std::vector<MenuItem> items_;
};

class PopupMenuWin32 final : public PopupMenu {
public:
    PopupMenuWin32();
    ~PopupMenuWin32() override;

    void SetItemText(size_t index, const String& text) override;
    void SetItemEnabled(size_t index, bool enabled) override;
    void SetItemChecked(size_t index, bool checked) override;
    void SetItemShortcut(size_t index, const uint8_t flags[4], int16_t key, const String& text) override;
    void ClearItemShortcut(size_t index) override;
    void ClearItems() override;
    std::optional<int> Track(Win::HWND window, const Point& screen) override;
    void AssignIds(int32_t& counter, std::vector<Win::ACCEL>& accelerators) override;
    std::shared_ptr<Signal<>> AddItem(bool separator, const String& text, bool checked, int32_t modifiers, int32_t key,
                                      std::shared_ptr<PopupMenu> submenu, std::optional<int32_t> tag,
                                      std::optional<int32_t> position, const Language::Translator* translator) override;

    Win::HMENU GetNativeHandle() const { return menu_; }
    // A bar that shows the menu destroys its native menu with its own.
    void SetOwner(MenuWin32* owner, bool shown)
    {
        owner_ = owner;
        shownInMenuBar_ = shown;
        if (owner != nullptr && shown)
            ownsNative_ = false;
    }

private:
    void RefreshText(size_t index);
    void RebuildOwnerAccelerators();

    bool shownInMenuBar_ = true;
    MenuWin32* owner_ = nullptr;
    PopupMenuWin32* parent_ = nullptr;
    // False once a parent menu or a bar holds the native menu.
    bool ownsNative_ = true;
    Win::HMENU menu_;
};

// The display text of an item added with a key: its text, a tab and the shortcut.
String MenuItemText(const String& text, int32_t modifiers, int32_t key, const Language::Translator* translator);

class Menu {
public:
    virtual ~Menu() = default;
    virtual void AddPopup(const String& title, std::shared_ptr<PopupMenu> popup, bool shown) = 0;
    // [ui-thread] A command registered on the bar, else the first item of that id, depth first;
    // whether one was found (its signal was emitted).
    virtual bool HandleCommand(int32_t id) = 0;
    virtual Win::HMENU GetNativeHandle() const = 0;
    virtual std::shared_ptr<PopupMenu> GetPopup(size_t index) const = 0;
    virtual void BuildAccelerators() = 0;

    // Commands the window core registers on the bar directly.
    std::map<int32_t, std::shared_ptr<Signal<>>>& GetCommands() { return commands_; }

protected:
    std::vector<std::shared_ptr<PopupMenu>> popups_;
    std::map<int32_t, std::shared_ptr<Signal<>>> commands_;
};

class MenuWin32 final : public Menu {
public:
    MenuWin32();
    ~MenuWin32() override;

    void AddPopup(const String& title, std::shared_ptr<PopupMenu> popup, bool shown) override;
    bool HandleCommand(int32_t id) override;
    Win::HMENU GetNativeHandle() const override { return menu_; }
    std::shared_ptr<PopupMenu> GetPopup(size_t index) const override;
    void BuildAccelerators() override;

    // [ui-thread] The window core attaches the bar to its window (null detaches it).
    void Attach(HostWindow* window) { window_ = window; }
    // The accelerators of the last build, in numbering order.
    const std::vector<Win::ACCEL>& GetAccelerators() const { return accelerators_; }

private:
    HostWindow* window_ = nullptr;
    Win::HMENU menu_;
    std::vector<bool> shown_;
    std::vector<Win::ACCEL> accelerators_;
};

}  // namespace UI::Native
