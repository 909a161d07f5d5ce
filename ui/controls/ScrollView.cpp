/*
 * Shows a scrollable window onto a list of child windows, either stacked along one axis or placed
 * at given positions. Changes to the content or offset lead to UpdateContentLayout, which measures
 * a stack, clamps the offset, updates the bars, stacks the items and finally places or hides their
 * windows. Item positions are in content coordinates; subtracting the scroll offset gives the
 * place in the view. Bars report through OnBarPosition to ScrollTo, and the layout writes the
 * offset back with a silent SetRange, so the two do not call each other endlessly.
 */
#include "ui/controls/ScrollView.h"

#include <algorithm>

#include "ui/canvas/BasicWindowCreators.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Borders.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/Splitter.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/FrameInput.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

int32_t Along(const Size& size, bool vertical)
{
    return vertical ? size.height : size.width;
}

// Moves and sizes only when something differs, so that a layout pass over many items repaints
// only what moved.
void PlaceWindow(Window* window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const Rect& bounds = window->GetBounds();
    if (bounds.x1 != x || bounds.y1 != y || window->GetWidth() != width || window->GetHeight() != height)
        window->SetBounds(x, y, width, height);
}

// The new offset on one axis for a rectangle from `start` to `end` in a viewport of `extent`.
int32_t AlignOnAxis(int32_t offset, int32_t start, int32_t end, int32_t extent)
{
    // Scrolls no further than needed. With 100..149 in view, 90..99 gives offset 90 and 160..169
    // gives 120. A rectangle longer than the view is aligned by its nearer edge: 40..139 gives 90.
    // One that covers the view on both sides leaves the offset alone.
    const int32_t length = end - start + 1;
    const int32_t last = offset + extent - 1;
    if (start < offset && end <= last)
        return length < extent ? start : end - extent + 1;
    if (start >= offset && end > last)
        return length < extent ? end - extent + 1 : start;
    return offset;
}

}  // namespace

ScrollView::ScrollView(Frame* frame, Window* parent, const String& name, int stacking, int horizontalPolicy,
                       int borderStyle, std::optional<int32_t> borderWidth)
    : Window(frame, parent, name), stacking_(stacking), horizontalPolicy_(horizontalPolicy), borderStyle_(borderStyle),
      borderWidth_(borderWidth)
{
    // The inset needs both a border width and the inset style; the width's value does not change
    // it.
    borderInset_ = borderWidth_ && borderStyle_ == kInsetBorderStyle ? kBorderInset : 0;
    // Without a canvas both bars stay null, which is why every later use checks them.
    if (Canvas* canvas = GetCanvas()) {
        const BasicWindowCreators& creators = canvas->GetBasicWindowCreators();
        horizontalBar_ =
            creators.CreateScrollBar(frame, this, String("%1 Horizontal ScrollBar").Arg(name), kHorizontal);
        verticalBar_ = creators.CreateScrollBar(frame, this, String("%1 Vertical ScrollBar").Arg(name), kVertical);
    }
    if (horizontalBar_ != nullptr) {
        horizontalBar_->Hide();
        horizontalBar_->GetPositionChangedSignal().Connect(*this,
                                                           [this](int position) { OnBarPosition(false, position); });
    }
    if (verticalBar_ != nullptr) {
        verticalBar_->Hide();
        verticalBar_->GetPositionChangedSignal().Connect(*this,
                                                         [this](int position) { OnBarPosition(true, position); });
    }
    UpdateScrollBars();
    SetBounds(GetBounds().x1, GetBounds().y1, 100, 100);
}

std::size_t ScrollView::InsertContent(std::size_t index, Window* window, std::optional<int32_t> minimumSize,
                                      std::optional<int32_t> maximumSize)
{
    // An index past the end inserts nothing and is returned. Success returns 0, which cannot be
    // confused with a refusal because index 0 is always accepted.
    if (index > items_.size())
        return index;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index),
                  Item{window, Point(0, 0), minimumSize, maximumSize, true});
    // Moving a splitter resizes the item listed before it, so its position in the list matters.
    if (auto* splitter = dynamic_cast<Splitter*>(window))
        splitter->GetMovedSignal().Connect(
            *this, [this](Splitter* moved, int coordinate) { OnSplitterMoved(moved, coordinate); });
    UpdateContentLayout();
    return 0;
}

void ScrollView::AddContent(Window* window, const Point& position, bool visible)
{
    // Filled in place: a refresh appends thousands of rows, and a whole item built aside and
    // copied in costs more than the append itself.
    Item& item = items_.emplace_back();
    item.window = window;
    item.position = position;
    item.visible = visible;
    // Returns at once while layout is suspended, so a batch of additions costs a single pass when
    // Relayout is called.
    UpdateContentLayout();
}

void ScrollView::RemoveContent(Window* window)
{
    const auto found =
        std::find_if(items_.begin(), items_.end(), [window](const Item& item) { return item.window == window; });
    if (found == items_.end())
        return;
    // Each later item takes the place of the one before it, closing the hole: at 0, 20, 40, 60,
    // removing the second moves the last two to 20 and 40. Going backward reads each position
    // before it is overwritten.
    for (auto later = items_.end() - 1; later != found; --later)
        later->position = (later - 1)->position;
    items_.erase(found);
    UpdateContentLayout();
}

void ScrollView::Relayout()
{
    layoutSuspended_ = false;
    UpdateContentLayout();
}

void ScrollView::ForgetAllContent()
{
    // Drops only the records; the child windows are neither deleted nor hidden here.
    items_.clear();
    UpdateContentLayout();
}

const ScrollView::Item* ScrollView::FindItem(const Window* window) const
{
    const auto found =
        std::find_if(items_.begin(), items_.end(), [window](const Item& item) { return item.window == window; });
    // The pointer goes into the vector and is invalid after any insertion or removal.
    return found != items_.end() ? &*found : nullptr;
}

void ScrollView::SetContentVisible(Window* window, bool visible)
{
    auto* item = const_cast<Item*>(FindItem(window));
    if (item == nullptr || item->visible == visible)
        return;
    item->visible = visible;
    UpdateContentLayout();
}

void ScrollView::SetContentPosition(Window* window, const Point& position)
{
    auto* item = const_cast<Item*>(FindItem(window));
    if (item == nullptr)
        return;
    // Lasts only for unstacked content; in a stack the layout that follows computes the position
    // again.
    item->position = position;
    UpdateContentLayout();
}

void ScrollView::SetContentSize(int32_t width, int32_t height)
{
    // Likewise for unstacked content: a stack measures its own size on each layout pass.
    contentSize_ = Size(width, height);
    UpdateContentLayout();
}

int32_t ScrollView::VerticalBarWidth() const
{
    return verticalBar_ != nullptr ? verticalBar_->GetWidth() : 0;
}

int32_t ScrollView::HorizontalBarHeight() const
{
    return horizontalBar_ != nullptr ? horizontalBar_->GetHeight() : 0;
}

Size ScrollView::GetViewportSize() const
{
    // Depends on the shown flags, so it describes the bars as UpdateScrollBars last left them.
    return Size(GetWidth() - 2 * borderInset_ - (verticalShown_ ? VerticalBarWidth() : 0),
                GetHeight() - 2 * borderInset_ - (horizontalShown_ ? HorizontalBarHeight() : 0));
}

Point ScrollView::ClampScrollOffset(int32_t x, int32_t y) const
{
    const Size viewport = GetViewportSize();
    // Content of 500 in a viewport of 200 allows offsets 0..300; content that fits allows only 0,
    // since the upper limit is never negative.
    return Point(std::clamp(x, 0, std::max(0, contentSize_.width - viewport.width)),
                 std::clamp(y, 0, std::max(0, contentSize_.height - viewport.height)));
}

ScrollView::Needed ScrollView::NeededBars() const
{
    const int32_t width = GetWidth() - 2 * borderInset_;
    const int32_t height = GetHeight() - 2 * borderInset_;
    const int32_t barWidth = VerticalBarWidth();
    const int32_t barHeight = HorizontalBarHeight();
    Needed needed;
    if (horizontalPolicy_ == kWhenNeeded && verticalPolicy_ == kWhenNeeded) {
        // A bar that takes room may make the other one needed.
        const bool verticalCounted = contentSize_.height > height;
        const bool horizontalCounted = contentSize_.width > width;
        // In a 100 x 100 view with bars 10 thick, content of 95 x 150 needs the vertical bar,
        // which leaves 90 across, so 95 now needs the horizontal one too.
        needed.horizontal = contentSize_.width > width - (verticalCounted ? barWidth : 0);
        needed.vertical = contentSize_.height > height - (horizontalCounted ? barHeight : 0);
    } else {
        // At least one policy is fixed here, so that bar is settled first and the other can allow
        // for the room it takes.
        needed.horizontal = horizontalPolicy_ == kAlways;
        needed.vertical = verticalPolicy_ == kAlways;
        if (horizontalPolicy_ == kWhenNeeded)
            needed.horizontal = contentSize_.width > width - (needed.vertical ? barWidth : 0);
        if (verticalPolicy_ == kWhenNeeded)
            needed.vertical = contentSize_.height > height - (needed.horizontal ? barHeight : 0);
    }
    // A bar that does not exist is never needed, so no room is set aside for it.
    needed.horizontal = needed.horizontal && horizontalBar_ != nullptr;
    needed.vertical = needed.vertical && verticalBar_ != nullptr;
    return needed;
}

void ScrollView::UpdateScrollBars()
{
    const Needed needed = NeededBars();
    const int32_t inset = borderInset_;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Worked out from the fresh result rather than GetViewportSize, which would still read the old
    // flags.
    const int32_t viewportWidth = width - 2 * inset - (needed.vertical ? VerticalBarWidth() : 0);
    const int32_t viewportHeight = height - 2 * inset - (needed.horizontal ? HorizontalBarHeight() : 0);
    horizontalShown_ = needed.horizontal;
    verticalShown_ = needed.vertical;
    placing_ = true;
    if (horizontalBar_ != nullptr) {
        if (needed.horizontal) {
            horizontalBar_->Show();
            PlaceAbove(horizontalBar_, nullptr);
            const int32_t barHeight = HorizontalBarHeight();
            PlaceWindow(horizontalBar_, barMargin_ + inset, height - barHeight - inset - barMargin_,
                        viewportWidth - 2 * barMargin_ - horizontalEndInset_, barHeight);
            // The maximum is the largest scroll offset: content 500 wide in a viewport of 200
            // gives 0..300. A bar shown by policy over smaller content gets a negative maximum,
            // which the bar treats as an empty range.
            horizontalBar_->SetRange(0, contentSize_.width - viewportWidth, scrollOffset_.x,
                                     viewportWidth - horizontalEndInset_ - inset);
        } else {
            horizontalBar_->Hide();
        }
    }
    if (verticalBar_ != nullptr) {
        if (needed.vertical) {
            verticalBar_->Show();
            PlaceAbove(verticalBar_, nullptr);
            const int32_t barWidth = VerticalBarWidth();
            PlaceWindow(verticalBar_, width - barWidth - inset - barMargin_, barMargin_ + inset, barWidth,
                        viewportHeight - 2 * barMargin_ - verticalEndInset_);
            verticalBar_->SetRange(0, contentSize_.height - viewportHeight, scrollOffset_.y,
                                   viewportHeight - inset - verticalEndInset_);
        } else {
            verticalBar_->Hide();
        }
    }
    placing_ = false;
}

int32_t ScrollView::StackedCrossSize(bool vertical, bool barTakesRoom) const
{
    int32_t size =
        vertical
            ? GetWidth() - 2 * borderInset_ - (barTakesRoom ? VerticalBarWidth() : 0) - reservedWidth_.value_or(0)
            : GetHeight() - 2 * borderInset_ - (barTakesRoom ? HorizontalBarHeight() : 0) - reservedHeight_.value_or(0);
    // The minimum may make items wider than the view; the stack's content size then grows with it
    // and can call for the other bar.
    if (minimumCrossSize_)
        size = std::max(size, *minimumCrossSize_);
    return size;
}

void ScrollView::UpdateContentLayout()
{
    if (layoutSuspended_)
        return;
    const bool stacked = stacking_ == kVerticalStack || stacking_ == kHorizontalStack;
    if (stacked) {
        const bool vertical = stacking_ == kVerticalStack;
        int32_t length = vertical ? verticalExtra_ : horizontalExtra_;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i].visible || items_[i].window == nullptr)
                continue;
            const Window* window = items_[i].window;
            // Three visible items of 20 with a gap of 5 add 20 + 25 + 25 = 70 to the extra length.
            // Hidden items and empty entries add nothing.
            length += (vertical ? window->GetHeight() : window->GetWidth()) + (i > 0 ? itemGap_ : 0);
        }
        // A first estimate, because the bars are decided only after the content size is known;
        // StackItems uses the flags that result.
        const bool barTakesRoom = vertical ? length > GetHeight() : length > GetWidth();
        const int32_t cross = StackedCrossSize(vertical, barTakesRoom);
        contentSize_ = vertical ? Size(cross, length) : Size(length, cross);
    }
    // Content may have shrunk since the last pass, so the offset is pulled back before the bars
    // receive it.
    scrollOffset_ = ClampScrollOffset(scrollOffset_.x, scrollOffset_.y);
    UpdateScrollBars();
    // Must follow UpdateScrollBars, because the room across the stack depends on which bar is
    // shown.
    if (stacked)
        StackItems();
    PlaceItems();
}

void ScrollView::StackItems()
{
    const bool vertical = stacking_ == kVerticalStack;
    const int32_t cross = StackedCrossSize(vertical, vertical ? verticalShown_ : horizontalShown_);
    int32_t along = borderInset_;
    placing_ = true;
    for (Item& item : items_) {
        if (item.window == nullptr)
            continue;
        // Hidden items get a position and cross size too, but do not advance the stack, so the
        // next item starts at the same place.
        item.position = vertical ? Point(borderInset_, along) : Point(along, borderInset_);
        const int32_t width = vertical ? cross : item.window->GetWidth();
        const int32_t height = vertical ? item.window->GetHeight() : cross;
        if (item.window->GetWidth() != width || item.window->GetHeight() != height)
            item.window->Resize(width, height);
        if (item.visible)
            along += (vertical ? height : width) + itemGap_;
    }
    placing_ = false;
}

void ScrollView::PlaceItems()
{
    const Size viewport = GetViewportSize();
    // The visible part in content coordinates, with inclusive ends: offset 100 and a viewport
    // height of 50 cover 100..149, less any reserved height.
    const Rect shown(scrollOffset_.x, scrollOffset_.x + viewport.width - 1 - reservedWidth_.value_or(0),
                     scrollOffset_.y, scrollOffset_.y + viewport.height - 1 - reservedHeight_.value_or(0));
    placing_ = true;
    for (const Item& item : items_) {
        Window* const window = item.window;
        if (window == nullptr)
            continue;
        const Rect inContent = Rect::FromPointAndSize(item.position, Size(window->GetWidth(), window->GetHeight()));
        // item.visible is what the caller asked for; the window's own visibility also depends on
        // being scrolled into view. Hiding a window here therefore leaves the flag alone, and the
        // item reappears when scrolled back.
        if (item.visible && inContent.Overlaps(shown)) {
            // An item at 120 with the offset at 100 is placed at 20 in the view.
            PlaceWindow(window, item.position.x - scrollOffset_.x, item.position.y - scrollOffset_.y,
                        window->GetWidth(), window->GetHeight());
            if (!window->IsVisible())
                window->Show();
        } else if (window->IsVisible()) {
            window->Hide();
        }
    }
    placing_ = false;
}

void ScrollView::ScrollTo(int32_t x, int32_t y)
{
    const Point clamped = ClampScrollOffset(x, y);
    // A request past the end clamps to the current offset and costs no layout.
    if (clamped == scrollOffset_)
        return;
    scrollOffset_ = clamped;
    UpdateContentLayout();
    // The content has moved under a pointer that may be still, so what lies beneath it is worked
    // out again without waiting for a mouse move.
    if (FrameInput* input = FrameInput::Of(GetFrame()); input != nullptr && input->IsMouseInside())
        input->UpdateMouseOver(Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(GetFrame()), 0, false);
}

void ScrollView::OnBarPosition(bool vertical, int position)
{
    if (vertical)
        ScrollTo(scrollOffset_.x, position);
    else
        ScrollTo(position, scrollOffset_.y);
}

void ScrollView::ScrollRectIntoView(const Rect& rect)
{
    // The rectangle is in content coordinates, like the item positions.
    const Size viewport = GetViewportSize();
    ScrollTo(AlignOnAxis(scrollOffset_.x, rect.x1, rect.x2, viewport.width),
             AlignOnAxis(scrollOffset_.y, rect.y1, rect.y2, viewport.height));
}

void ScrollView::ScrollContentIntoView(Window* window)
{
    const Item* item = FindItem(window);
    if (item == nullptr || window == nullptr)
        return;
    ScrollRectIntoView(Rect::FromPointAndSize(item->position, Size(window->GetWidth(), window->GetHeight())));
}

void ScrollView::SetBorders(int style, std::optional<int32_t> width)
{
    borderStyle_ = style;
    borderWidth_ = width;
    borderInset_ = borderWidth_ && borderStyle_ == kInsetBorderStyle ? kBorderInset : 0;
    // The inset changes the viewport, so bars and items are laid out again before repainting.
    UpdateContentLayout();
    InvalidateWhole();
}

void ScrollView::OnSplitterMoved(Splitter* splitter, int coordinate)
{
    if (stacking_ != kVerticalStack && stacking_ != kHorizontalStack)
        return;
    const bool vertical = stacking_ == kVerticalStack;
    const auto found =
        std::find_if(items_.begin(), items_.end(), [splitter](const Item& item) { return item.window == splitter; });
    // A splitter at the front has no item before it to resize.
    if (found == items_.end() || found == items_.begin())
        return;
    Item& before = *(found - 1);
    if (before.window == nullptr)
        return;
    const int32_t length = Along(Size(before.window->GetWidth(), before.window->GetHeight()), vertical);
    // The splitter's place in the view, to compare with the reported coordinate: position 120 at
    // offset 20 is 100, so a coordinate of 130 means a move of 30.
    const int32_t splitterAt = (vertical ? found->position.y - scrollOffset_.y : found->position.x - scrollOffset_.x);
    const int32_t moved = coordinate - splitterAt;
    int32_t wanted = length + moved;
    if (fill_) {
        int32_t sum = 0;
        for (const Item& item : items_) {
            if (item.visible && item.window != nullptr)
                sum += Along(Size(item.window->GetWidth(), item.window->GetHeight()), vertical);
        }
        const int32_t viewLength = vertical ? GetHeight() : GetWidth();
        // With fill on, growth stops at the free length plus one: a view of 300 with 290 in use
        // lets the item grow by 11, even if the splitter moved by 30.
        if (viewLength - sum + 1 < moved)
            wanted = length - 1 + viewLength - sum + 2;
    }
    // Without a minimum of its own an item keeps at least 1 pixel. The maximum is applied second
    // and wins if the two conflict.
    wanted = std::max(wanted, before.minimumSize.value_or(1));
    if (before.maximumSize)
        wanted = std::min(wanted, *before.maximumSize);
    if (wanted == length)
        return;
    if (vertical)
        before.window->ResizeHeight(wanted);
    else
        before.window->ResizeWidth(wanted);
    // The splitter itself is moved here, as the stack is rebuilt after the item before it changed
    // length.
    UpdateContentLayout();
}

ScrollView::~ScrollView() = default;

void ScrollView::SetBorderColor(std::optional<uint32_t> color)
{
    if (color == borderColor_)
        return;
    borderColor_ = color;
    // Created with the first color and kept when the color is cleared; Paint also checks the
    // color, so a kept outline is not drawn.
    if (borderColor_ && !outline_)
        outline_ = std::make_unique<Borders>(this, Borders::kOutline);
    InvalidateWhole();
}

void ScrollView::Paint(DrawContext& dc)
{
    if (borderColor_ && borderStyle_ == Borders::kNone && outline_) {
        // The outline is drawn after the base painting, so it lies on top of what that drew.
        Window::Paint(dc);
        outline_->SetColor(*borderColor_);
        outline_->SetRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1));
        outline_->Draw(dc);
        return;
    }
    if (!borderWidth_ || borderInset_ == 0) {
        Window::Paint(dc);
        return;
    }
    const Rect saved = dc.GetClipRect();
    const Rect inner(borderInset_, GetWidth() - 1 - borderInset_, borderInset_, GetHeight() - 1 - borderInset_);
    // The inner rectangle is moved to the context's origin to match the clip. Intersecting can
    // only narrow the caller's clip, and restoring it afterwards keeps later drawing unaffected.
    dc.SetClipRect(saved.Intersect(inner.Translated(dc.GetOrigin())));
    Window::Paint(dc);
    dc.SetClipRect(saved);
}

void ScrollView::Layout()
{
    // Clamped here as well because UpdateContentLayout returns early while suspended, and a resize
    // may have put the offset out of range.
    scrollOffset_ = ClampScrollOffset(scrollOffset_.x, scrollOffset_.y);
    UpdateContentLayout();
}

void ScrollView::OnEnabledChanged(bool enabled)
{
    Window::OnEnabledChanged(enabled);
    if (horizontalBar_ != nullptr)
        horizontalBar_->SetEnabled(enabled);
    if (verticalBar_ != nullptr)
        verticalBar_->SetEnabled(enabled);
}

void ScrollView::OnChildRemoved(Window* child)
{
    Window::OnChildRemoved(child);
    // The bar pointers are cleared before any layout below, which would otherwise use a bar that
    // is no longer a child.
    if (child == horizontalBar_)
        horizontalBar_ = nullptr;
    if (child == verticalBar_)
        verticalBar_ = nullptr;
    // During teardown the remaining children are going as well, so neither the list nor the layout
    // is updated.
    if (GetFrame() != nullptr && FrameSurface::Of(GetFrame())->IsTearingDown())
        return;
    const auto found =
        std::find_if(items_.begin(), items_.end(), [child](const Item& item) { return item.window == child; });
    if (found == items_.end())
        return;
    // Unlike RemoveContent, this does not shift the positions of later items; a stack closes the
    // gap in its layout, while unstacked items stay where they are.
    items_.erase(found);
    UpdateContentLayout();
}

bool ScrollView::OnMouseWheel(const Point& point, float dx, float dy, uint32_t modifiers)
{
    // The wheel is handled through the vertical bar, so without one, or with it ruled out by
    // policy, the event is left to others.
    if (verticalBar_ == nullptr || verticalPolicy_ == kNever)
        return false;
    if (leavesCtrlShiftWheel_ && (modifiers & FrameCodes::kCtrl) != 0 && (modifiers & FrameCodes::kShift) != 0)
        return false;
    const Rect& bar = verticalBar_->GetBounds();
    // The bar expects points relative to itself, although the pointer is usually over the content
    // and the result may lie outside the bar.
    const Point inBar(point.x - bar.x1, point.y - bar.y1);
    bool taken = false;
    // A bar that forwards its mouse events gets this one through the frame's dispatch, so that the
    // forwarding takes effect; otherwise it is called directly.
    if (verticalBar_->IsMouseForwarding() && GetFrame() != nullptr)
        taken = FrameInput::Of(GetFrame())
                    ->DispatchMouseEvent(FrameCodes::kMouseWheel, verticalBar_, inBar, modifiers, dx, dy);
    else
        taken = verticalBar_->OnMouseWheel(inBar, dx, dy, modifiers);
    // Emitted after every event passed to the bar, including one that was not taken or left the
    // offset unchanged.
    scrolled_.Emit(scrollOffset_);
    return taken;
}

}  // namespace UI
