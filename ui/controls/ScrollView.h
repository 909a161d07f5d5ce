#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class Borders;

class ScrollBar;
class Splitter;

// A viewport over child windows, its items: it scrolls them with two scroll bars made by the
// canvas's creators, shows only the items that meet the viewport, and can stack them one below
// (or beside) the other, with splitters among them that resize the item before them.
class ScrollView : public Window {
public:
    enum Stacking : int { kOwnerPlaced = 0, kVerticalStack = 1, kHorizontalStack = 2 };
    enum BarPolicy : int { kWhenNeeded = 0, kNever = 1, kAlways = 2 };
    // The border style whose frame takes room inside the view.
    static constexpr int kInsetBorderStyle = 2;
    static constexpr int32_t kBorderInset = 2;

    struct Item {
        Window* window = nullptr;
        // In content coordinates.
        Point position;
        std::optional<int32_t> minimumSize;
        std::optional<int32_t> maximumSize;
        bool visible = true;
    };

    // [ui-thread] Sized 100 x 100 at its position; without a scroll-bar creator it has no bars.
    ScrollView(Frame* frame, Window* parent, const String& name, int stacking = kVerticalStack,
               int horizontalPolicy = kWhenNeeded, int borderStyle = 0, std::optional<int32_t> borderWidth = {});
    ~ScrollView() override;

    // [ui-thread] Before the item at the index; an index beyond the items changes nothing and is
    // returned, else 0.
    std::size_t InsertContent(std::size_t index, Window* window, std::optional<int32_t> minimumSize = {},
                              std::optional<int32_t> maximumSize = {});
    // [ui-thread] Appends an item at its place in the content (owner placement).
    void AddContent(Window* window, const Point& position, bool visible = true);
    // [ui-thread] The window's item leaves the list and every later item takes the place of the
    // one before it, as rows of a list close up; the window stays where it is.
    void RemoveContent(Window* window);
    // [ui-thread] Forgets every item at once, leaving their windows where they are.
    void ForgetAllContent();
    void SetContentVisible(Window* window, bool visible);
    // [ui-thread] Where an owner-placed item lies in the content; nothing for a window that is no item.
    void SetContentPosition(Window* window, const Point& position);
    // [ui-thread] The content's size for owner placement; stacking computes its own.
    void SetContentSize(int32_t width, int32_t height);

    // [ui-thread] Clamped; a change lays the content out again and the hover state follows.
    void ScrollTo(int32_t x, int32_t y);
    void ScrollRectIntoView(const Rect& rect);
    void ScrollContentIntoView(Window* window);
    void SetBorders(int style, std::optional<int32_t> width);
    // [ui-thread] With a colour and no border style of its own, the view outlines itself in that
    // colour, one pixel wide, over its items; none paints as without a border.
    void SetBorderColor(std::optional<uint32_t> color);
    const std::optional<uint32_t>& GetBorderColor() const { return borderColor_; }
    void UpdateScrollBars();
    // [ui-thread] Nothing while the layout is suspended.
    void UpdateContentLayout();
    // [ui-thread] While suspended, the calls that change many items lay out nothing; Relayout
    // ends the suspension and lays out once.
    void SuspendLayout() { layoutSuspended_ = true; }
    bool IsLayoutSuspended() const { return layoutSuspended_; }
    void Relayout();
    Point ClampScrollOffset(int32_t x, int32_t y) const;

    // The view less the inset and the shown bars.
    Size GetViewportSize() const;
    const std::vector<Item>& GetItems() const { return items_; }
    const Item* FindItem(const Window* window) const;
    Size GetContentSize() const { return contentSize_; }
    Point GetScrollOffset() const { return scrollOffset_; }
    int32_t GetBorderInset() const { return borderInset_; }
    ScrollBar* GetHorizontalScrollBar() const { return horizontalBar_; }
    ScrollBar* GetVerticalScrollBar() const { return verticalBar_; }
    bool IsHorizontalBarShown() const { return horizontalShown_; }
    bool IsVerticalBarShown() const { return verticalShown_; }
    Signal<Point>& GetScrolledSignal() { return scrolled_; }

    int GetStacking() const { return stacking_; }
    void SetStacking(int stacking) { stacking_ = stacking; }
    void SetHorizontalPolicy(int policy) { horizontalPolicy_ = policy; }
    void SetVerticalPolicy(int policy) { verticalPolicy_ = policy; }
    int GetHorizontalPolicy() const { return horizontalPolicy_; }
    int GetVerticalPolicy() const { return verticalPolicy_; }
    void SetFill(bool fill) { fill_ = fill; }
    void SetEndInsets(int32_t horizontal, int32_t vertical)
    {
        horizontalEndInset_ = horizontal;
        verticalEndInset_ = vertical;
    }
    void SetBarMargin(int32_t margin) { barMargin_ = margin; }
    void SetExtraContentLength(int32_t horizontal, int32_t vertical)
    {
        horizontalExtra_ = horizontal;
        verticalExtra_ = vertical;
    }
    void SetItemGap(int32_t gap) { itemGap_ = gap; }
    void SetMinimumCrossSize(std::optional<int32_t> size) { minimumCrossSize_ = size; }
    void SetReservedWidth(std::optional<int32_t> width) { reservedWidth_ = width; }
    void SetReservedHeight(std::optional<int32_t> height) { reservedHeight_ = height; }
    // Wheel turns with both Ctrl and Shift held stay unscrolled and pass on to the view's parent,
    // for an owner that gives them a meaning of its own.
    void SetLeavesCtrlShiftWheel(bool leaves) { leavesCtrlShiftWheel_ = leaves; }
    bool GetLeavesCtrlShiftWheel() const { return leavesCtrlShiftWheel_; }

    void Paint(DrawContext& dc) override;
    void Layout() override;
    void OnEnabledChanged(bool enabled) override;
    void OnChildRemoved(Window* child) override;
    bool OnMouseWheel(const Point& point, float dx, float dy, uint32_t modifiers) override;

private:
    struct Needed {
        bool horizontal = false;
        bool vertical = false;
    };
    Needed NeededBars() const;
    int32_t VerticalBarWidth() const;
    int32_t HorizontalBarHeight() const;
    // The stacked items' common cross size, given whether the other axis's bar takes room.
    int32_t StackedCrossSize(bool vertical, bool barTakesRoom) const;
    void StackItems();
    void PlaceItems();
    void OnSplitterMoved(Splitter* splitter, int coordinate);
    void OnBarPosition(bool vertical, int position);

    Signal<Point> scrolled_;
    int stacking_;
    int horizontalPolicy_;
    int verticalPolicy_ = kWhenNeeded;
    ScrollBar* horizontalBar_ = nullptr;
    ScrollBar* verticalBar_ = nullptr;
    bool horizontalShown_ = false;
    bool verticalShown_ = false;
    bool fill_ = false;
    int borderStyle_;
    std::optional<int32_t> borderWidth_;
    int32_t borderInset_ = 0;
    std::optional<uint32_t> borderColor_;
    std::unique_ptr<Borders> outline_;
    int32_t horizontalEndInset_ = 0;
    int32_t verticalEndInset_ = 0;
    int32_t barMargin_ = 0;
    int32_t horizontalExtra_ = 0;
    int32_t verticalExtra_ = 0;
    int32_t itemGap_ = 0;
    std::optional<int32_t> minimumCrossSize_;
    std::optional<int32_t> reservedWidth_;
    std::optional<int32_t> reservedHeight_;
    std::vector<Item> items_;
    bool leavesCtrlShiftWheel_ = false;
    Size contentSize_{100, 100};
    Point scrollOffset_;
    // While the view places its own windows, their removal and layout calls are its own doing.
    bool placing_ = false;
    bool layoutSuspended_ = false;
};

}  // namespace UI
