#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/FrameDialogInterface.h"
#include "ui/core/Window.h"

namespace UI {

struct DIBits;

// The editor's own pop-up menu, drawn inside the frame: rows of windows (text labels for text
// rows), each with a chosen signal. While shown and modal it holds the mouse capture, highlights
// the row under the pointer and closes on the next click, wherever it lands. Not the native menu
// of the platform layer.
class Menu : public Window, public Quendle::CanFocus, public FrameMenuInterface {
public:
    struct Item {
        std::shared_ptr<Window> window;
        // Menu coordinates, inclusive; set by LayoutItems.
        Rect rect;
        Menu* submenu = nullptr;
        std::shared_ptr<Signal<>> chosen;
        bool disabled = false;
    };
    static constexpr int32_t kRowHeight = 22;
    static constexpr int32_t kSideMargin = 8;
    static constexpr int32_t kInset = 2;
    // A right release this close to the opening point (on both axes) is the one that opened it.
    static constexpr int32_t kReleaseSlack = 5;

    // [ui-thread] Hidden, as a window made by code.
    Menu(Frame* frame, Window* parent, const String& name);
    ~Menu() override;

    // [ui-thread] Unfreezes and drops every row.
    void Clear();
    // [ui-thread] A text row; while frozen (shown since the last Clear) nothing is added and the
    // spare signal, which never fires, is returned.
    Signal<>& AddTextItem(const String& text);
    Signal<>& AddItem(std::shared_ptr<Window> window);
    // [ui-thread] Opens where it stands; nothing without rows.
    void Show();
    // [ui-thread] Opens at the point of the window (none: at the cursor), kept inside the frame.
    void ShowAt(Window* window, std::optional<Point> point);
    // [ui-thread] Closes, with any open submenu, and fires the closed signal.
    void Hide();
    void UpdateSize();
    virtual void LayoutItems();
    // The row under a point in menu coordinates; the last pixel row belongs to none.
    virtual std::optional<uint32_t> HitTestItem(const Point& point) const;
    void PaintMenu(DrawContext& dc);

    void SetSubmenu(uint32_t row, Menu* submenu);
    void SetItemDisabled(uint32_t row, bool disabled);
    void SetSeparatorRow(std::optional<uint32_t> row) { separatorRow_ = row; }
    void SetMinimumWidth(std::optional<int32_t> width);
    // 0 left, 1 centred, 2 right.
    void SetAlignment(int alignment);
    void SetModal(bool modal) { modal_ = modal; }
    void SetArrowBitmaps(std::shared_ptr<DIBits> highlighted, std::shared_ptr<DIBits> other);
    const std::shared_ptr<DIBits>& GetHighlightedArrow() const { return highlightedArrow_; }
    const std::shared_ptr<DIBits>& GetArrow() const { return arrow_; }

    const std::vector<Item>& GetItems() const { return items_; }
    std::optional<uint32_t> GetHighlightedRow() const { return highlighted_; }
    std::optional<Point> GetClickPoint() const { return clickPoint_; }
    bool IsFrozen() const { return frozen_; }
    bool IsModal() const { return modal_; }
    Signal<>& GetClosedSignal() { return closed_; }
    uint32_t GetFrameColor() const { return frameColor_; }
    uint32_t GetHighlightColor() const { return highlightColor_; }
    uint32_t GetBackgroundColor() const { return backgroundColor_; }
    uint32_t GetTextColor() const { return textColor_; }
    uint32_t GetHighlightedTextColor() const { return highlightedTextColor_; }

    void Paint(DrawContext& dc) override { PaintMenu(dc); }
    void Layout() override { LayoutItems(); }
    void OnPaletteChanged() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnRightUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;

protected:
    // What a menu of a styled family paints with, in place of the palette's entries or the
    // built-in colours that OnPaletteChanged reads.
    struct Colors {
        uint32_t frame = 0;
        uint32_t highlight = 0;
        uint32_t background = 0;
        uint32_t highlightedText = 0;
        uint32_t text = 0;
    };
    // [ui-thread] Repaints the whole menu.
    void SetMenuColors(const Colors& colors);

    virtual std::shared_ptr<Window> CreateTextItemWindow(const String& text);

private:
    // What the frame keeps of its shared context menu.
    Window* GetMenuWindow() override { return this; }
    Menu* GetMenu() override { return this; }

    enum class Event { kLeftDown, kRightDown, kRightUp, kMouseMove };
    // Offers the event to the highlighted row's submenu first; true when it took it.
    bool ForwardToSubmenu(Event event, const Point& point, uint32_t modifiers);
    bool IsInside(const Point& point) const;
    void Fire(std::optional<uint32_t> row);

    std::vector<Item> items_;
    int32_t rowHeight_ = kRowHeight;
    int32_t rowGap_ = 0;
    int32_t sideMargin_ = kSideMargin;
    int32_t inset_ = kInset;
    std::optional<uint32_t> highlighted_;
    std::optional<Point> clickPoint_;
    std::optional<int32_t> minimumWidth_;
    int alignment_ = 1;
    bool modal_ = true;
    bool frozen_ = false;
    std::optional<uint32_t> separatorRow_;
    uint32_t frameColor_ = 0;
    uint32_t highlightColor_ = 0;
    uint32_t backgroundColor_ = 0;
    uint32_t highlightedTextColor_ = 0;
    uint32_t textColor_ = 0;
    uint32_t separatorColor_ = 0;
    uint32_t disabledRowColor_ = 0;
    uint32_t disabledTextColor_ = 0;
    std::shared_ptr<DIBits> highlightedArrow_;
    std::shared_ptr<DIBits> arrow_;
    Signal<> closed_;
    std::unique_ptr<Signal<>> spare_ = std::make_unique<Signal<>>();
};

}  // namespace UI
