#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Menu.h"
#include "platform/win/MenuList.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/X11Screens.h"
#include "tests/ui/platform/X11Client.h"
#include "ui/platform/Menu.h"

// The popup menu's list under an X server (scripts/test runs this program through xvfb-run). The
// test plays the user with events its own client sends to the list windows while the menu's loop
// runs: each step runs when the next list is shown.
namespace {

// X11 key symbols, by their numbers (Xlib's headers stay out of the tests).
constexpr unsigned long kUp = 0xFF52;
constexpr unsigned long kDown = 0xFF54;
constexpr unsigned long kLeft = 0xFF51;
constexpr unsigned long kRight = 0xFF53;
constexpr unsigned long kReturn = 0xFF0D;
constexpr unsigned long kEscape = 0xFF1B;

// The list's colours, 0xRRGGBB as the display reads them back.
constexpr uint32_t kBackground = 0xF2F2F2u;
constexpr uint32_t kFrame = 0x808080u;
constexpr uint32_t kSeparator = 0xC4C4C4u;
constexpr uint32_t kHighlight = 0x3875D7u;

// The items by position: A (id 1, with a shortcut), a separator, B (the submenu C 3, D 4),
// Greyed (5), Checked (6).
enum Row : size_t { kA, kSeparatorRow, kB, kGreyed, kChecked };

using Step = std::function<void(X11Client::WindowId list, size_t level)>;

std::vector<uint32_t> commands;

Win::LRESULT OwnerProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_COMMAND)
        commands.push_back(static_cast<uint32_t>(wParam));
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

class X11MenuListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(X11Client::Open());
        submenu_ = Win::CreatePopupMenu();
        Win::AppendMenuW(submenu_, Win::MF_STRING, 3, u"C");
        Win::AppendMenuW(submenu_, Win::MF_STRING, 4, u"D");
        menu_ = Win::CreatePopupMenu();
        Win::AppendMenuW(menu_, Win::MF_STRING, 1, u"A\tCtrl+A");
        Win::AppendMenuW(menu_, Win::MF_SEPARATOR, 0, nullptr);
        Win::AppendMenuW(menu_, Win::MF_POPUP, reinterpret_cast<uintptr_t>(submenu_), u"B");
        Win::AppendMenuW(menu_, Win::MF_GRAYED, 5, u"Greyed");
        Win::AppendMenuW(menu_, Win::MF_CHECKED, 6, u"Checked");
        previous_ = Win::SetMenuListObserver([this](Win::HWND list, size_t level) {
            shown_.push_back(level);
            if (steps_.empty())
                return;
            const Step step = std::move(steps_.front());
            steps_.pop_front();
            step(Win::X11WindowOf(list), level);
        });
        ASSERT_TRUE(Win::EnsureWindowClass("X11MenuOwner", &OwnerProc));
        owner_ = Win::CreateWindowExW(0, "X11MenuOwner", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr);
        commands.clear();
    }

    void TearDown() override
    {
        Win::SetMenuListObserver(previous_);
        if (owner_ != nullptr)
            Win::DestroyWindow(owner_);
        Win::DestroyMenu(menu_);
        Win::PumpMessages();
        X11Client::Close();
        Win::ResetInputState();
    }

    int Track(uint32_t flags = Win::TPM_RETURNCMD | Win::TPM_RIGHTBUTTON)
    {
        return Win::TrackPopupMenu(menu_, flags, 100, 100, 0, owner_, nullptr);
    }

    static Win::POINT Middle(const Win::RECT& rect)
    {
        return Win::POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    static void Click(X11Client::WindowId list, Win::POINT at)
    {
        X11Client::SendMotion(list, at.x, at.y);
        X11Client::SendButton(list, true, 1, at.x, at.y, 0, 0);
        X11Client::SendButton(list, false, 1, at.x, at.y, 0, 0);
    }

    static void Keys(X11Client::WindowId list, const std::vector<unsigned long>& keys)
    {
        for (const unsigned long key : keys)
            X11Client::SendKeyPress(list, key);
    }

    Win::HMENU menu_ = nullptr;
    Win::HMENU submenu_ = nullptr;
    Win::HWND owner_ = nullptr;
    std::deque<Step> steps_;
    std::vector<size_t> shown_;
    Win::MenuListObserver previous_;
};

TEST_F(X11MenuListTest, AClickChoosesAnItemAndAClickOutsideDismisses)
{
    const Win::MenuListLayout layout = Win::LayOutMenuList(menu_);
    steps_.push_back([&](X11Client::WindowId list, size_t) { Click(list, Middle(layout.rows[kA])); });
    EXPECT_EQ(Track(), 1);
    EXPECT_EQ(shown_, std::vector<size_t>{0});

    // A click on the separator or on a greyed item chooses nothing; the one outside dismisses.
    steps_.push_back([&](X11Client::WindowId list, size_t) {
        Click(list, Middle(layout.rows[kSeparatorRow]));
        Click(list, Middle(layout.rows[kGreyed]));
        Click(list, Win::POINT{layout.client.right + 20, -20});
    });
    EXPECT_EQ(Track(), 0);

    // Without TPM_RETURNCMD the owner gets the command, as from the scripted menu.
    steps_.push_back([&](X11Client::WindowId list, size_t) { Click(list, Middle(layout.rows[kChecked])); });
    EXPECT_EQ(Track(Win::TPM_RIGHTBUTTON), 1);
    Win::PumpMessages();
    EXPECT_EQ(commands, std::vector<uint32_t>{6});
}

TEST_F(X11MenuListTest, HoveringOpensTheSubmenuWhoseItemIsChosen)
{
    const Win::MenuListLayout layout = Win::LayOutMenuList(menu_);
    const Win::MenuListLayout inner = Win::LayOutMenuList(submenu_);
    steps_.push_back([&](X11Client::WindowId list, size_t) {
        const Win::POINT b = Middle(layout.rows[kB]);
        X11Client::SendMotion(list, b.x, b.y);
    });
    steps_.push_back([&](X11Client::WindowId list, size_t level) {
        EXPECT_EQ(level, 1u);
        Click(list, Middle(inner.rows[1]));
    });
    EXPECT_EQ(Track(), 4);
    EXPECT_EQ(shown_, (std::vector<size_t>{0, 1}));
}

TEST_F(X11MenuListTest, TheKeyboardStepsOverSeparatorsAndGreyedItems)
{
    struct Case {
        const char* name;
        std::vector<unsigned long> keys;
        int chosen;
    };
    const Case cases[] = {
        {"the first item", {kDown, kReturn}, 1},
        {"past the separator and the greyed item", {kDown, kDown, kDown, kReturn}, 6},
        {"up from none wraps to the last", {kUp, kReturn}, 6},
        {"right opens the submenu at its first item", {kDown, kDown, kRight, kDown, kReturn}, 4},
        {"enter on the submenu's item opens it", {kDown, kDown, kReturn, kReturn}, 3},
        {"left closes the submenu", {kDown, kDown, kRight, kLeft, kDown, kReturn}, 6},
        {"escape dismisses", {kDown, kEscape}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps_.push_back([&](X11Client::WindowId list, size_t) { Keys(list, c.keys); });
        EXPECT_EQ(Track(), c.chosen);
        steps_.clear();
    }
}

TEST_F(X11MenuListTest, TheListDrawsItsRowsWhereTheLayoutPutsThem)
{
    const Win::MenuListLayout layout = Win::LayOutMenuList(menu_);
    // A column right of the texts and arrows, where only backgrounds and lines are.
    const int x = layout.client.right - 6;
    const auto middle = [&](Row row) { return Middle(layout.rows[row]).y; };
    X11Client::WindowId top = 0;
    steps_.push_back([&](X11Client::WindowId list, size_t) {
        top = list;
        EXPECT_EQ(X11Client::PixelAt(list, 0, 0), kFrame);
        EXPECT_EQ(X11Client::PixelAt(list, x, middle(kA)), kBackground);
        EXPECT_EQ(X11Client::PixelAt(list, x, middle(kSeparatorRow)), kSeparator);
        EXPECT_EQ(X11Client::PixelAt(list, x, middle(kSeparatorRow) + 2), kBackground);
        // The check mark's first stroke, in the gutter.
        EXPECT_EQ(X11Client::PixelAt(list, 7, middle(kChecked)), 0u);
        EXPECT_EQ(X11Client::PixelAt(list, 7, middle(kA)), kBackground);
        // Text ink: dark in A's row, never darker than the greyed colour in the greyed one.
        uint32_t darkestA = 0xFF;
        uint32_t darkestGreyed = 0xFF;
        for (int px = 24; px < 60; ++px) {
            for (int py = layout.rows[kA].top; py < layout.rows[kA].bottom; ++py)
                darkestA = std::min(darkestA, X11Client::PixelAt(list, px, py) & 0xFF);
            for (int py = layout.rows[kGreyed].top; py < layout.rows[kGreyed].bottom; ++py)
                darkestGreyed = std::min(darkestGreyed, X11Client::PixelAt(list, px, py) & 0xFF);
        }
        EXPECT_LT(darkestA, 0x40u);
        EXPECT_LT(darkestGreyed, 0xE0u);
        EXPECT_GE(darkestGreyed, 0x90u);
        const Win::POINT b = Middle(layout.rows[kB]);
        X11Client::SendMotion(list, b.x, b.y);
    });
    steps_.push_back([&](X11Client::WindowId list, size_t) {
        // The submenu's row is lit in the parent while the submenu is open beside it.
        EXPECT_EQ(X11Client::PixelAt(top, x, middle(kB)), kHighlight);
        Keys(list, {kEscape});
    });
    EXPECT_EQ(Track(), 0);
}

// A menu higher than the work area of its screen (the Design Aid's commands on a small display)
// lies inside it in columns, and the user reaches its last item there.
TEST_F(X11MenuListTest, AMenuHigherThanTheWorkAreaLiesInsideItInColumns)
{
    X11Screens::Layout screens;
    if (!screens.Available())
        GTEST_SKIP() << "the X server has no RandR 1.5 with an output to change";
    ASSERT_TRUE(screens.SetScreen(900, 500));
    // A panel along the top, as a window manager's.
    screens.SetWorkAreas({{0, 30, 900, 470}}, std::nullopt);
    screens.Sync();
    Win::SyncX11Display();

    Win::HMENU tall = Win::CreatePopupMenu();
    for (uint32_t id = 1; id <= 30; ++id)
        Win::AppendMenuW(tall, Win::MF_STRING, id,
                         (u"Command " + std::u16string(1, static_cast<char16_t>(u'@' + id))).c_str());
    const Win::MenuListLayout layout = Win::LayOutMenuList(tall, 470);
    ASSERT_GT(layout.client.right, Win::LayOutMenuList(tall).client.right) << "more than one column";
    X11Client::Attributes shown;
    steps_.push_back([&](X11Client::WindowId list, size_t) {
        ASSERT_TRUE(X11Client::Query(list, shown));
        Click(list, Middle(layout.rows.back()));
    });
    // Opened near the screen's bottom right corner, as from a button there.
    EXPECT_EQ(Win::TrackPopupMenu(tall, Win::TPM_RETURNCMD, 800, 400, 0, owner_, nullptr), 30);
    EXPECT_EQ(shown.width, layout.client.right);
    EXPECT_EQ(shown.height, layout.client.bottom);
    EXPECT_GE(shown.x, 0);
    EXPECT_GE(shown.y, 30);
    EXPECT_LE(shown.x + shown.width, 900);
    EXPECT_LE(shown.y + shown.height, 500);
    Win::DestroyMenu(tall);
}

// The editor's popup menu, as its design tools show it: the item the user clicks in the list
// emits its signal, and Track answers its place.
TEST_F(X11MenuListTest, TheEditorsPopupMenuEmitsTheItemClickedInTheList)
{
    UI::Native::PopupMenuWin32 popup;
    Trackable tracker;
    std::vector<std::string> chosen;
    for (const char* name : {"Zoom In", "Zoom Out"})
        popup.AddItem(false, name, false, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr)
            ->Connect(tracker, [&chosen, name] { chosen.push_back(name); });
    const Win::MenuListLayout layout = Win::LayOutMenuList(popup.GetNativeHandle());
    steps_.push_back([&](X11Client::WindowId list, size_t) { Click(list, Middle(layout.rows[1])); });
    EXPECT_EQ(popup.Track(owner_, UI::Point(300, 200)), 1);
    EXPECT_EQ(chosen, std::vector<std::string>{"Zoom Out"});
}

}  // namespace
