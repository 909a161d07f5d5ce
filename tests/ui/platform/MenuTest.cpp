/*
 * Exercises the menu code against the native menus it keeps. The popup tests build a menu with a
 * submenu, let a scripted user answer the native request by item text, and compare the answer, the
 * counted signals and the native texts. The menu bar test goes the other way: WM_COMMAND messages
 * sent to a host window have to end in the signals of the items. Positions passed to a menu count
 * its own entries, while the answer of Track() counts depth first through submenus.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Language/Translator.h"
#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Menu.h"
#include "tests/support/FakeRegistry.h"
#include "ui/canvas/Canvas.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/Menu.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace {

using UI::Native::MenuItem;
using UI::Native::PopupMenuWin32;

constexpr int32_t kCtrl = MenuItem::kCtrl;
constexpr int32_t kShift = MenuItem::kShift;

std::u16string NativeText(Win::HMENU menu, uint32_t position)
{
    char16_t text[256] = {};
    Win::MENUITEMINFOW info;
    info.fMask = Win::MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 256;
    Win::GetMenuItemInfoW(menu, position, true, &info);
    return text;
}

// The user picks the item reached by these texts, or dismisses the menu with none.
class MenuUser {
public:
    explicit MenuUser(std::vector<std::u16string> path)
    {
        // The script holds this object's address, so the user has to stay in scope while a menu is
        // tracked; the destructor puts the earlier script back. An answer of 0 stands for a
        // dismissed menu.
        previous_ = Win::SetPopupMenuScript([this, path](const Win::PopupMenuRequest& request) {
            seen = request;
            return path.empty() ? 0u : Win::FindMenuCommand(request.menu, path);
        });
    }
    ~MenuUser() { Win::SetPopupMenuScript(previous_); }
    Win::PopupMenuRequest seen;

private:
    Win::PopupMenuScript previous_;
};

// A, a separator, B with the submenu C and D, and E; each item counts its choices.
class PopupMenuTest : public ::testing::Test {
protected:
    PopupMenuTest()
    {
        // Each name needs an entry from the start, because a test walks counts_ and expects the
        // zeros as well as the one.
        for (const char* name : {"A", "B", "C", "D", "E"})
            counts_[name] = 0;
        Add(*menu_, "A");
        menu_->AddItem(true, "", false, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr);
        Add(*submenu_, "C");
        Add(*submenu_, "D");
        Add(*menu_, "B", submenu_);
        Add(*menu_, "E");
    }

    void Add(PopupMenuWin32& menu, const char* name, std::shared_ptr<UI::Native::PopupMenu> submenu = nullptr)
    {
        const auto chosen = menu.AddItem(false, name, false, 0, 0, submenu, std::nullopt, std::nullopt, nullptr);
        chosen->Connect(tracker_, [this, name] { ++counts_[name]; });
    }

    Trackable tracker_;
    std::map<std::string, int> counts_;
    std::shared_ptr<PopupMenuWin32> submenu_ = std::make_shared<PopupMenuWin32>();
    std::shared_ptr<PopupMenuWin32> menu_ = std::make_shared<PopupMenuWin32>();
};

TEST(MenuItemTextTest, TheKeySuffixFollowsATab)
{
    Language::Translator german;
    german.SetLanguage(2);
    // Language 2 picks the third text of the row, counted from 0, so Ctrl becomes Strg.
    german.SetTable({{"Ctrl", {"Ctrl", "Ctrl", "Strg"}}});
    struct Case {
        int32_t modifiers;
        int32_t key;
        const Language::Translator* translator;
        const char* expected;
    };
    // Key 0 gives no suffix even with a modifier set. Keys 46 and 8 drop their modifiers, and a
    // key the function cannot name shows as a question mark.
    const Case cases[] = {
        {kCtrl | kShift, 'S', nullptr, "Save\tCtrl+Shift+S"},
        {kCtrl | kShift, 46, nullptr, "Save\tDel"},
        {0, 46, nullptr, "Save\tDel"},
        {kShift, 8, nullptr, "Save\tBackspace"},
        {kCtrl, 97, nullptr, "Save\tCtrl+?"},
        {kCtrl, ',', &german, "Save\tStrg+,"},
        {0, '7', nullptr, "Save\t7"},
        {kCtrl, 0, nullptr, "Save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(UI::Native::MenuItemText("Save", c.modifiers, c.key, c.translator), String(c.expected));
    }
}

TEST_F(PopupMenuTest, ChoosingAnItemAnswersItsDepthFirstPositionAndEmitsOnlyItsSignal)
{
    struct Case {
        std::vector<std::u16string> path;
        std::optional<int> position;
        const char* counted;
    };
    // Depth first the entries are A 0, separator 1, B 2, C 3, D 4 and E 5. B opens a submenu, so
    // picking it alone answers nothing and emits nothing.
    const Case cases[] = {
        {{u"E"}, 5, "E"},
        {{u"B", u"D"}, 4, "D"},
        {{u"A"}, 0, "A"},
        {{}, std::nullopt, nullptr},
        {{u"B"}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted != nullptr ? c.counted : "none");
        for (auto& count : counts_)
            count.second = 0;
        // Made anew in each round, so the earlier script is back before the next case installs its
        // own.
        MenuUser user(c.path);
        EXPECT_EQ(menu_->Track(nullptr, UI::Point(300, 400)), c.position);
        EXPECT_EQ(user.seen.point, (Win::POINT{300, 400}));
        for (const auto& [name, count] : counts_)
            EXPECT_EQ(count, c.counted != nullptr && name == c.counted ? 1 : 0) << name;
    }
}

TEST_F(PopupMenuTest, AGreyedItemCannotBeChosenAndTextsKeepOrDropTheirSuffix)
{
    // Index 3 is E in this menu's own list (A, separator, B, E), not the 5 that Track() answers
    // for it.
    menu_->SetItemEnabled(3, false);
    {
        MenuUser user({u"E"});
        EXPECT_EQ(menu_->Track(nullptr, UI::Point(0, 0)), std::nullopt);
        EXPECT_EQ(counts_["E"], 0);
    }
    menu_->SetItemEnabled(3, true);
    // An index past the end is ignored.
    menu_->SetItemEnabled(99, false);

    PopupMenuWin32 keyed;
    keyed.AddItem(false, "Copy", false, kCtrl, 'C', nullptr, 7, std::nullopt, nullptr);
    EXPECT_EQ(NativeText(keyed.GetNativeHandle(), 0), u"Copy\tCtrl+C");
    EXPECT_EQ(keyed.GetItems()[0].tag, 7);
    // A suffix that came with AddItem does not survive a new text. One set by SetItemShortcut
    // does, as Clone shows below, until ClearItemShortcut takes it off.
    keyed.SetItemText(0, "Duplicate");
    EXPECT_EQ(NativeText(keyed.GetNativeHandle(), 0), u"Duplicate") << "the key suffix is gone";
    const uint8_t flags[4] = {1, 0, 0, 0};
    keyed.SetItemShortcut(0, flags, 'D', "Ctrl+D");
    keyed.SetItemText(0, "Clone");
    EXPECT_EQ(NativeText(keyed.GetNativeHandle(), 0), u"Clone\tCtrl+D");
    keyed.ClearItemShortcut(0);
    EXPECT_EQ(NativeText(keyed.GetNativeHandle(), 0), u"Clone");
}

TEST_F(PopupMenuTest, ASubmenuLeavesItsNativeMenuToItsParent)
{
    // The raw handles are taken first, as they are queried after the objects that own them are
    // gone.
    const Win::HMENU sub = submenu_->GetNativeHandle();
    const Win::HMENU top = menu_->GetNativeHandle();
    // This leaves the parent's item B as the submenu's last holder; clearing the parent's items
    // then releases it together with its native menu.
    submenu_.reset();
    EXPECT_TRUE(Win::IsMenu(sub)) << "the parent still shows it";
    menu_->ClearItems();
    EXPECT_EQ(Win::GetMenuItemCount(top), 0);
    EXPECT_FALSE(Win::IsMenu(sub)) << "taken out, it went with its last holder";
    menu_.reset();
    EXPECT_FALSE(Win::IsMenu(top));
}

TEST(MenuBarTest, CommandsReachTheItemsAndShortcutsBecomeAccelerators)
{
    std::shared_ptr<UI::Canvas> canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    auto registry = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings("SOFTWARE/QxTest/Menus", registry);
    std::unique_ptr<UI::Native::HostWindowWindows> host(static_cast<UI::Native::HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Menus", nullptr, &settings)));
    host->OpenAt(nullptr, nullptr, "Menus", UI::Rect(0, 199, 0, 99), true, UI::Native::HostWindowOptions(), false);

    std::unique_ptr<UI::Native::Menu> made(UI::Native::PlatformSupportFactoryImpl::Get().CreateMenu());
    auto& bar = dynamic_cast<UI::Native::MenuWin32&>(*made);
    std::shared_ptr<UI::Native::PopupMenu> file(UI::Native::PlatformSupportFactoryImpl::Get().CreatePopupMenu());
    std::vector<std::string> log;
    Trackable tracker;
    file->AddItem(false, "Open", false, kCtrl, 'O', nullptr, std::nullopt, std::nullopt, nullptr)
        ->Connect(tracker, [&] { log.push_back("open"); });
    file->AddItem(true, "", false, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr);
    file->AddItem(false, "Save As", false, kCtrl | kShift, 'S', nullptr, std::nullopt, std::nullopt, nullptr)
        ->Connect(tracker, [&] { log.push_back("save as"); });
    bar.AddPopup("File", file, true);
    bar.GetCommands()[900] = std::make_shared<Signal<>>();
    bar.GetCommands()[900]->Connect(tracker, [&] { log.push_back("registered"); });
    // Open, the separator and Save As take commands 1, 2 and 3, and the two items with a key each
    // give an accelerator. The count is asserted because the lines below index the list.
    ASSERT_EQ(bar.GetAccelerators().size(), 2u);
    EXPECT_EQ(bar.GetAccelerators()[1].fVirt, Win::FVIRTKEY | Win::FCONTROL | Win::FSHIFT);
    EXPECT_EQ(bar.GetAccelerators()[1].key, 'S');
    EXPECT_EQ(bar.GetAccelerators()[1].cmd, 3) << "the separator takes a number too";

    bar.Attach(host.get());
    host->SetMenuBar(&bar);
    const Win::HWND window = host->GetNativeHandle();
    Win::SendMessageW(window, Win::WM_COMMAND, 3, 0);
    Win::SendMessageW(window, Win::WM_COMMAND, 900, 0);
    // A nonzero LPARAM marks the message as coming from a control. Were it taken for the menu's,
    // command 1 would add "open" to the log.
    Win::SendMessageW(window, Win::WM_COMMAND, 1, reinterpret_cast<Win::LPARAM>(window));
    EXPECT_EQ(log, (std::vector<std::string>{"save as", "registered"})) << "a control's command is not the menu's";
    EXPECT_FALSE(bar.HandleCommand(77));
    // The bar is declared after the host and so destroyed before it; the host has to let go of it
    // here.
    host->SetMenuBar(nullptr);
    bar.Attach(nullptr);
}

}  // namespace
