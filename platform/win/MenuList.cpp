/*
 * Runs a popup menu as a stack of windows it draws itself, one for each open level, inside a modal
 * message loop that ends with a command id or 0. Opening a level copies the menu into rows, lays
 * them out in columns that fit the monitor, creates the window and presents its pixels. Mouse and
 * key messages then move the highlight, open or close deeper levels, and at last set the result.
 * Running menus are chained per thread, so one started from within another's loop can still find
 * the outer one's windows.
 */
#include "platform/win/MenuList.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win/DisplayBackend.h"
#include "platform/win/DrawnWindow.h"
#include "platform/win/GlyphText.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/X11Backend.h"

namespace Win {

namespace {

constexpr const char* kListClass = "QxMenuList";

// The list's measures, in pixels at 100 % display scale.
constexpr int32_t kBorder = 1;
constexpr int32_t kPadding = 3;
constexpr int32_t kItemHeight = 22;
constexpr int32_t kSeparatorHeight = 9;
// The gutter before the text also holds the tick, which is drawn from pixel 7 to 17 of the column.
constexpr int32_t kTextLeft = 24;
// Reserved at the right of each column whether or not a row has an arrow, so that shortcuts line
// up.
constexpr int32_t kArrowColumn = 20;
constexpr int32_t kShortcutGap = 28;
constexpr int32_t kMinWidth = 120;

constexpr uint32_t kBackground = 0xFFF2F2F2u;
constexpr uint32_t kFrame = 0xFF808080u;
constexpr uint32_t kSeparator = 0xFFC4C4C4u;
constexpr uint32_t kText = 0xFF000000u;
constexpr uint32_t kGreyedText = 0xFF9A9A9Au;
constexpr uint32_t kHighlight = 0xFF3875D7u;
constexpr uint32_t kHighlightText = 0xFFFFFFFFu;

// A copy of an item taken when its level opens; later changes to the menu do not show in an open
// list.
struct Row {
    bool separator = false;
    bool greyed = false;
    bool checked = false;
    uint32_t id = 0;
    HMENU submenu = nullptr;
    std::u16string text;
    std::u16string shortcut;
    // In the list's client coordinates, right and bottom exclusive; PlaceRows fills it in.
    RECT rect;

    // What the keyboard stops at and a click chooses (or opens).
    bool Usable() const { return !separator && !greyed; }
};

std::vector<Row> ReadRows(HMENU menu)
{
    std::vector<Row> rows;
    // For a handle that is no menu the count is -1, so the loop does not run and the rows stay
    // empty.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        // The buffer is still null here, so the call reports the text's length in cch without
        // copying.
        if (!GetMenuItemInfoW(menu, static_cast<uint32_t>(i), true, &info))
            continue;
        // One unit more than the text, for the terminator the second call writes.
        std::u16string text(info.cch + 1, u'\0');
        info.dwTypeData = text.data();
        info.cch = static_cast<uint32_t>(text.size());
        GetMenuItemInfoW(menu, static_cast<uint32_t>(i), true, &info);
        // cch comes back as the full length, which may have grown between the two calls; the
        // minimum keeps it to what the buffer holds.
        text.resize(std::min<size_t>(info.cch, text.size() - 1));
        Row row;
        row.separator = (info.fType & MFT_SEPARATOR) != 0;
        row.greyed = (info.fState & (MF_GRAYED | MF_DISABLED)) != 0;
        row.checked = (info.fState & MF_CHECKED) != 0;
        row.id = info.wID;
        row.submenu = info.hSubMenu;
        // The part after a tab is the shortcut, shown right-aligned.
        if (const size_t tab = text.find(u'\t'); tab != std::u16string::npos) {
            // Taken before the text is cut: "Save\tCtrl+S" becomes "Save" and "Ctrl+S".
            row.shortcut = text.substr(tab + 1);
            text.resize(tab);
        }
        row.text = std::move(text);
        rows.push_back(std::move(row));
    }
    return rows;
}

constexpr int32_t kListTop = kBorder + kPadding;
constexpr int32_t kListBelow = kPadding + kBorder;

// Puts the rows down columns of the width, a column going on at the next one's top where its next
// row would pass `limit`; the list's client rectangle.
RECT PlaceRows(std::vector<Row>& rows, int32_t width, int32_t limit)
{
    int32_t left = 0;
    int32_t y = kListTop;
    int32_t bottom = kListTop;
    for (Row& row : rows) {
        const int32_t height = row.separator ? kSeparatorHeight : kItemHeight;
        // The second test gives each column at least one row, however low the limit. With limit
        // 60, items lie at 4 and 26; a third would need 48 + 22 + 4 = 74, so it starts the next
        // column.
        if (y + height + kListBelow > limit && y > kListTop) {
            left += width;
            y = kListTop;
        }
        // Inset by the border on both sides; Draw takes the border off again to find where the
        // column begins.
        row.rect = RECT{left + kBorder, y, left + width - kBorder, y + height};
        y += height;
        bottom = std::max(bottom, y);
    }
    // The right edge is the number of columns times the width, which is how LayOut compares column
    // counts.
    return RECT{0, 0, left + width, bottom + kListBelow};
}

// A list higher than `tallest` (the work area of its monitor) goes on in further columns to the
// right, each as wide as the widest item, so that every item lies on the screen, where the user
// can reach it; the columns it needs are filled evenly, none much shorter than the others.
RECT LayOut(std::vector<Row>& rows, int32_t tallest)
{
    int32_t textWidth = 0;
    int32_t shortcutWidth = 0;
    for (const Row& row : rows) {
        textWidth = std::max(textWidth, MeasureGlyphText(row.text));
        shortcutWidth = std::max(shortcutWidth, MeasureGlyphText(row.shortcut));
    }
    // With texts up to 100 wide and shortcuts up to 40 this is 24 + 100 + 28 + 40 + 20 = 212;
    // without any shortcut, 144.
    const int32_t width = std::max(
        kMinWidth, kTextLeft + textWidth + (shortcutWidth > 0 ? kShortcutGap + shortcutWidth : 0) + kArrowColumn);
    // Fills each column to the full height first, which shows how many columns are needed at all.
    const RECT greedy = PlaceRows(rows, width, tallest);
    if (greedy.right == width)
        return greedy;
    // The lowest limit that needs no more columns than the room does.
    int32_t low = kListTop + kItemHeight + kListBelow;
    int32_t high = tallest;
    // Halving works because a lower limit never needs fewer columns. With five items and room for
    // four, the greedy split is 4 and 1; the search ends at 74, the height of three items, and
    // gives 3 and 2.
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (PlaceRows(rows, width, middle).right <= greedy.right)
            high = middle;
        else
            low = middle + 1;
    }
    // Each probe overwrote the rows' rectangles, and the last one may have used another limit, so
    // the rows are placed once more.
    return PlaceRows(rows, width, high);
}

void Fill(const PixelTarget& target, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color)
{
    FillPixels(target, left, top, right, bottom, color);
}

// A tick two pixels thick: down to the right, then up to the right, twice as far.
void DrawCheck(const PixelTarget& target, int32_t left, int32_t middle, uint32_t color)
{
    for (int32_t i = 0; i < 4; ++i)
        Fill(target, left + i, middle + i - 1, left + i + 1, middle + i + 1, color);
    for (int32_t i = 0; i < 7; ++i)
        Fill(target, left + 4 + i, middle + 2 - i, left + 5 + i, middle + 4 - i, color);
}

// A triangle pointing right, as tall as nine pixels.
void DrawArrow(const PixelTarget& target, int32_t left, int32_t middle, uint32_t color)
{
    for (int32_t i = 0; i < 5; ++i)
        Fill(target, left + i, middle - 4 + i, left + i + 1, middle + 5 - i, color);
}

// One open list. The window's user data holds this object's address, so it must stay in place and
// outlive the window.
struct Level {
    HMENU menu = nullptr;
    std::vector<Row> rows;
    RECT client;
    // Where the list's client area is on the screen.
    POINT origin;
    HWND window = nullptr;
    // Index into rows, or -1 for none.
    int highlighted = -1;
    std::vector<uint32_t> pixels;

    // Repaints the whole list into the buffer; the screen does not change until Present.
    void Draw()
    {
        const int32_t width = client.right;
        const int32_t height = client.bottom;
        pixels.assign(static_cast<size_t>(width * height), kBackground);
        const PixelTarget target{pixels.data(), width, height, width};
        Fill(target, 0, 0, width, kBorder, kFrame);
        Fill(target, 0, height - kBorder, width, height, kFrame);
        Fill(target, 0, 0, kBorder, height, kFrame);
        Fill(target, width - kBorder, 0, width, height, kFrame);
        const int32_t ascent = GlyphTextAscent();
        const int32_t lineHeight = GlyphTextLineHeight();
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            const int32_t middle = (row.rect.top + row.rect.bottom) / 2;
            // Where the row's column begins: the list's left edge, or the line before the column.
            const int32_t column = row.rect.left - kBorder;
            // Drawn once for each further column, at its first row. The first column has the frame
            // there instead.
            if (column > 0 && (i == 0 || rows[i - 1].rect.left != row.rect.left))
                Fill(target, column, kBorder, column + 1, height - kBorder, kSeparator);
            if (row.separator) {
                Fill(target, row.rect.left + 3, middle, row.rect.right - 3, middle + 1, kSeparator);
                continue;
            }
            const bool lit = static_cast<int>(i) == highlighted;
            if (lit)
                Fill(target, row.rect.left + 1, row.rect.top, row.rect.right - 1, row.rect.bottom, kHighlight);
            // Grey wins over the highlight's ink.
            const uint32_t ink = row.greyed ? kGreyedText : lit ? kHighlightText : kText;
            // Centres the line in the row: a row at 4 with line height 15 and ascent 12 has its
            // baseline at 4 + 3 + 12 = 19.
            const int32_t baseline = row.rect.top + (kItemHeight - lineHeight) / 2 + ascent;
            DrawGlyphText(target, column + kTextLeft, baseline, row.text, ink);
            if (!row.shortcut.empty()) {
                // Measured back from the arrow column, so that shortcuts end at the same edge.
                const int32_t at = row.rect.right - kArrowColumn - MeasureGlyphText(row.shortcut);
                DrawGlyphText(target, at, baseline, row.shortcut, ink);
            }
            if (row.checked)
                DrawCheck(target, column + 7, middle, ink);
            if (row.submenu != nullptr)
                DrawArrow(target, row.rect.right - 13, middle, ink);
        }
    }

    void Present() const
    {
        if (window != nullptr && !pixels.empty())
            PresentPixels(window, pixels.data(), client.right, client.bottom, client.right, client);
    }

    // Gives -1 on the border and padding too, where Holds is still true.
    int RowAt(POINT screen) const
    {
        const int32_t x = screen.x - origin.x;
        const int32_t y = screen.y - origin.y;
        for (size_t i = 0; i < rows.size(); ++i) {
            const RECT& r = rows[i].rect;
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Takes in the border and padding, so a press there does not count as outside and dismiss the
    // menu.
    bool Holds(POINT screen) const
    {
        return screen.x >= origin.x && screen.x < origin.x + client.right && screen.y >= origin.y &&
               screen.y < origin.y + client.bottom;
    }
};

ObserverSlot<MenuListObserver>& TheObserver()
{
    static ObserverSlot<MenuListObserver> slot;
    return slot;
}

class Tracker;
// The menu the thread shows, while its loop runs.
thread_local Tracker* shownTracker = nullptr;

class Tracker {
public:
    // Puts itself on top of the thread's chain, and the destructor restores the one before.
    // Trackers must therefore end in the reverse order of their creation, as locals do.
    explicit Tracker(const PopupMenuRequest& request) : request_(request), outer_(shownTracker) { shownTracker = this; }

    ~Tracker()
    {
        // Does nothing after a full Run, which has closed the levels already.
        CloseFrom(0);
        shownTracker = outer_;
    }

    // The level shown in the window; null for none.
    const Level* LevelOf(HWND window) const
    {
        for (const std::unique_ptr<Level>& level : levels_) {
            if (level->window == window)
                return level.get();
        }
        // Goes on to the menu whose loop this one runs inside, whose lists are still open.
        return outer_ != nullptr ? outer_->LevelOf(window) : nullptr;
    }

    uint32_t Run()
    {
        // The -1 says that no parent list exists to open beside. An empty menu or a window that
        // cannot be created ends here with 0.
        if (!EnsureWindowClass(kListClass, &DrawnWindowProc<Level>) || !Open(request_.menu, request_.point, -1, false))
            return 0;
        const bool grabbed = GrabX11Input(levels_.front()->window);
        bool quit = false;
        WPARAM quitCode = 0;
        MSG message;
        while (!done_) {
            // An owner destroyed by what the loop dispatched (the host closed the editor) dismisses
            // the menu, as Esc would: its command would go to a window that is gone.
            if (request_.owner != nullptr && !IsWindow(request_.owner)) {
                chosen_ = 0;
                break;
            }
            // False means WM_QUIT, which this loop has now taken off the queue.
            if (!GetMessageW(&message, nullptr, 0, 0)) {
                quit = true;
                quitCode = message.wParam;
                break;
            }
            // Mouse and key messages go to the menu, not to the window they name; keys other than
            // presses are dropped. The rest is dispatched, so other windows stay alive meanwhile.
            if (IsMouseMessage(message.message))
                Mouse(message);
            else if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
                Key(static_cast<int>(message.wParam));
            else if (!IsKeyMessage(message.message))
                DispatchMessageW(message);
        }
        if (grabbed)
            ReleaseX11Input();
        // The lists are gone before the caller acts on the command.
        CloseFrom(0);
        // Posted again for the loop outside, which would otherwise never learn that the thread is
        // to end.
        if (quit)
            PostQuitMessage(static_cast<int>(quitCode));
        return chosen_;
    }

private:
    // Shows the menu as the level after the open ones, its top-left at the point (moved to stay
    // inside the work area of the point's monitor, in columns where it is too high for it);
    // beside the parent's row for a submenu.
    bool Open(HMENU menu, POINT point, int32_t parentLeft, bool highlightFirst)
    {
        auto level = std::make_unique<Level>();
        level->menu = menu;
        level->rows = ReadRows(menu);
        if (level->rows.empty())
            return false;
        MONITORINFO monitor;
        const bool onMonitor =
            GetMonitorInfoW(MonitorFromRect(RECT{point.x, point.y, point.x + 1, point.y + 1}, MONITOR_DEFAULTTONEAREST),
                            &monitor) &&
            monitor.rcWork.bottom > monitor.rcWork.top;
        // Without a monitor the limit is so high that the rows stay in one column.
        level->client = LayOut(level->rows, onMonitor ? monitor.rcWork.bottom - monitor.rcWork.top : INT32_MAX);
        const int32_t width = level->client.right;
        const int32_t height = level->client.bottom;
        RECT placed{point.x, point.y, point.x + width, point.y + height};
        if (onMonitor) {
            const RECT& work = monitor.rcWork;
            // Too far right, a submenu flips to the left of its parent's column, while a first
            // list slides back. With the work area ending at 1920 and a width of 200, a list asked
            // for at 1800 goes to 1720; a submenu whose parent column starts at 1600 goes to 1400.
            if (placed.right > work.right)
                placed.left = parentLeft >= 0 ? parentLeft - width : work.right - width;
            if (placed.top + height > work.bottom)
                placed.top = work.bottom - height;
            // Applied last, so the top-left corner wins when the list does not fit either way.
            placed.left = std::max(placed.left, work.left);
            placed.top = std::max(placed.top, work.top);
        }
        level->origin = POINT{placed.left, placed.top};
        level->window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kListClass, u"", WS_POPUP, placed.left,
                                        placed.top, width, height, nullptr, nullptr, nullptr);
        if (level->window == nullptr)
            return false;
        // Lets the window procedure reach the level; set before the window is shown.
        SetWindowLongPtrW(level->window, GWLP_USERDATA, reinterpret_cast<intptr_t>(level.get()));
        if (highlightFirst)
            level->highlighted = Step(*level, -1, 1);
        // The pixels are ready before the window appears. SW_SHOWNA then shows it without
        // activating it.
        level->Draw();
        ShowWindow(level->window, SW_SHOWNA);
        level->Present();
        levels_.push_back(std::move(level));
        SyncX11Display();
        // Told after the level is on the stack, with its depth: 0 for the first list, 1 for its
        // submenu.
        const MenuListObserver observer = TheObserver().Get();
        if (observer)
            observer(levels_.back()->window, levels_.size() - 1);
        return true;
    }

    void CloseFrom(size_t first)
    {
        // Deepest first, and each window goes before the level its user data points to.
        while (levels_.size() > first) {
            DestroyWindow(levels_.back()->window);
            levels_.pop_back();
        }
    }

    // The next usable row from `from` in the direction, wrapping; -1 when there is none.
    static int Step(const Level& level, int from, int direction)
    {
        const int count = static_cast<int>(level.rows.size());
        int at = from;
        for (int i = 0; i < count; ++i) {
            // From -1 it starts at the first or last row by direction. Adding count keeps the
            // remainder from going negative: from 0 upwards in five rows, (0 - 1 + 5) % 5 = 4.
            // After count steps it is back at the start, so a lone usable row finds itself.
            at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
            if (level.rows[static_cast<size_t>(at)].Usable())
                return at;
        }
        return -1;
    }

    void Highlight(Level& level, int row)
    {
        // Mouse moves within one row end here without a repaint.
        if (level.highlighted == row)
            return;
        level.highlighted = row;
        level.Draw();
        level.Present();
    }

    // Opens the submenu of the level's highlighted row, if it has one, as the next level.
    void OpenSubmenu(size_t index, bool highlightFirst)
    {
        Level& level = *levels_[index];
        if (level.highlighted < 0)
            return;
        const Row& row = level.rows[static_cast<size_t>(level.highlighted)];
        if (row.submenu == nullptr || !row.Usable())
            return;
        // Already open, so it stays; without this test each mouse move over the row would close
        // and reopen it.
        if (levels_.size() > index + 1 && levels_[index + 1]->menu == row.submenu)
            return;
        // Closes just the levels below, so the row reference into this level remains valid.
        CloseFrom(index + 1);
        // Beside the row's own column.
        const POINT point{level.origin.x + row.rect.right + kBorder - kPadding,
                          level.origin.y + row.rect.top - kPadding};
        Open(row.submenu, point, level.origin.x + row.rect.left - kBorder, highlightFirst);
    }

    void Choose(const Row& row)
    {
        // Ends the loop at its next test; the windows stay until Run closes them.
        chosen_ = row.id;
        done_ = true;
    }

    void Dismiss()
    {
        chosen_ = 0;
        done_ = true;
    }

    void Mouse(const MSG& message)
    {
        // Wheel messages carry screen coordinates, unlike the other mouse messages, and the list
        // does not scroll.
        if (message.message == WM_MOUSEWHEEL || message.message == WM_MOUSEHWHEEL)
            return;
        POINT screen{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
        // Positions are relative to the receiving window; screen coordinates let them be compared
        // with every open level.
        if (message.hwnd != nullptr)
            ClientToScreen(message.hwnd, &screen);
        // The deepest list first: a submenu may lie over its parent.
        int levelIndex = -1;
        for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i) {
            if (levels_[static_cast<size_t>(i)]->Holds(screen)) {
                levelIndex = i;
                break;
            }
        }
        const bool press = message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
                           message.message == WM_MBUTTONDOWN || message.message == WM_LBUTTONDBLCLK ||
                           message.message == WM_RBUTTONDBLCLK || message.message == WM_MBUTTONDBLCLK;
        // A press outside all lists dismisses the menu; moves and releases outside leave it open.
        if (levelIndex < 0) {
            if (press)
                Dismiss();
            return;
        }
        const auto index = static_cast<size_t>(levelIndex);
        Level& level = *levels_[index];
        const int row = level.RowAt(screen);
        const bool usable = row >= 0 && level.rows[static_cast<size_t>(row)].Usable();
        if (message.message == WM_MOUSEMOVE || press) {
            // Pointing into a parent closes the submenus below another of its rows.
            if (usable && levels_.size() > index + 1 &&
                levels_[index + 1]->menu != level.rows[static_cast<size_t>(row)].submenu)
                CloseFrom(index + 1);
            else if (!usable && row >= 0)
                CloseFrom(index + 1);
            // Comes before OpenSubmenu, which works from the highlighted row. An unusable row
            // clears the highlight, while the border leaves it.
            if (row >= 0)
                Highlight(level, usable ? row : -1);
            if (usable)
                OpenSubmenu(index, false);
            return;
        }
        // Choosing happens on release, so the user can press, drag to an item and let go. The
        // right button counts when the request allows it.
        const bool release = message.message == WM_LBUTTONUP ||
                             (message.message == WM_RBUTTONUP && (request_.flags & TPM_RIGHTBUTTON) != 0);
        if (release && usable) {
            const Row& chosen = level.rows[static_cast<size_t>(row)];
            // A release on a submenu's entry chooses nothing and keeps the menu open.
            if (chosen.submenu == nullptr)
                Choose(chosen);
        }
    }

    void Key(int key)
    {
        // Keys act on the deepest open list, even if the mouse points into a parent.
        Level& level = *levels_.back();
        const size_t index = levels_.size() - 1;
        switch (key) {
        case VK_UP:
        case VK_DOWN: {
            const int next = Step(level, level.highlighted, key == VK_DOWN ? 1 : -1);
            // Negative when no row is usable; the list then stays as it is.
            if (next >= 0) {
                CloseFrom(index + 1);
                Highlight(level, next);
            }
            break;
        }
        case VK_RIGHT:
            OpenSubmenu(index, true);
            break;
        case VK_LEFT:
            // Closes the submenu and goes back to the parent, whose highlight still marks the row.
            // In the first list the key does nothing.
            if (index > 0)
                CloseFrom(index);
            break;
        case VK_RETURN:
            if (level.highlighted >= 0) {
                const Row& row = level.rows[static_cast<size_t>(level.highlighted)];
                // Enter opens a submenu as Right does, with its first usable row highlighted.
                if (row.submenu != nullptr)
                    OpenSubmenu(index, true);
                else if (row.Usable())
                    Choose(row);
            }
            break;
        case VK_ESCAPE:
            Dismiss();
            break;
        default:
            break;
        }
    }

    const PopupMenuRequest request_;
    // The menu whose loop runs this one (from one of its commands), if any.
    Tracker* const outer_;
    // The index is the depth. Levels are held by pointer because windows keep their addresses,
    // which must survive the vector's growth.
    std::vector<std::unique_ptr<Level>> levels_;
    bool done_ = false;
    uint32_t chosen_ = 0;
};

}  // namespace

// Blocks until the user chooses or dismisses; the tracker lives on this stack frame.
uint32_t RunMenuList(const PopupMenuRequest& request)
{
    Tracker tracker(request);
    return tracker.Run();
}

// Uses the same reading and layout steps as Open but creates no window, so a layout can be had
// without a display.
MenuListLayout LayOutMenuList(HMENU menu, int32_t tallest)
{
    std::vector<Row> rows = ReadRows(menu);
    MenuListLayout layout;
    layout.client = LayOut(rows, tallest);
    for (const Row& row : rows)
        layout.rows.push_back(row.rect);
    return layout;
}

// Looks through the calling thread's own chain; a window that shows no list there, or belongs to
// another thread's menu, gives an empty layout.
MenuListLayout ShownMenuListLayout(HWND list)
{
    MenuListLayout layout{{}, RECT{0, 0, 0, 0}};
    if (const Level* level = shownTracker != nullptr ? shownTracker->LevelOf(list) : nullptr) {
        layout.client = level->client;
        for (const Row& row : level->rows)
            layout.rows.push_back(row.rect);
    }
    return layout;
}

MenuListObserver SetMenuListObserver(MenuListObserver observer)
{
    return TheObserver().Swap(std::move(observer));
}

}  // namespace Win
