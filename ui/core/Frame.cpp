#include "ui/core/Frame.h"

#include <algorithm>

#include "ui/canvas/Canvas.h"
#include "ui/core/Window.h"
#include "ui/core/ZOrder.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

// (right - left + 1) x (bottom - top + 1), 0 when either factor is negative; the merge test
// compares these as 32-bit unsigned values.
uint32_t Area(const Rect& r)
{
    const int64_t width = int64_t{r.x2} - r.x1 + 1;
    const int64_t height = int64_t{r.y2} - r.y1 + 1;
    if (width < 0 || height < 0)
        return 0;
    return static_cast<uint32_t>(width * height);
}

}  // namespace

Frame::Frame(Canvas* canvas, const Point& origin, const Rect& rect)
    : Object("Frame"), canvas_(canvas), width_(static_cast<int32_t>(rect.Width())),
      height_(static_cast<int32_t>(rect.Height())), origin_(origin), rect_(rect)
{
    if (canvas_ != nullptr)
        canvas_->AddFrame(this);
    dirtyRects_.push_back(rect_);
}

Frame::~Frame()
{
    if (!tearingDown_) {
        tearingDown_ = true;
        captureWindow_ = nullptr;
        // Deleting a window clears its slot in the list (tearing down), so walk a copy.
        const std::vector<Window*> windows = topLevelWindows_;
        for (Window* window : windows) {
            if (window != nullptr && window->IsOwnedByParent() &&
                std::find(topLevelWindows_.begin(), topLevelWindows_.end(), window) != topLevelWindows_.end())
                delete window;
        }
        if (canvas_ != nullptr)
            canvas_->RemoveFrame(this);
    }
    // Windows that outlive the frame (not owned) must not reach it any more.
    for (Window* window : topLevelWindows_) {
        if (window != nullptr)
            Window::SetFrame(window, nullptr);
    }
}

bool Frame::PostCommand(const String& command, Window* sender)
{
    Command::CommandInvocation invocation(command, sender);
    return HandleCommand(invocation);
}

bool Frame::HandleCommand(Command::CommandInvocation& invocation)
{
    return canvas_ != nullptr && canvas_->GetCommandManager().Invoke(invocation);
}

bool Frame::PreviewMouseEvent(uint32_t, Point&, uint32_t, float, float)
{
    return false;
}

boost::any Frame::ValueForKey(const String& key)
{
    return canvas_ != nullptr ? canvas_->ValueForKey(key) : boost::any();
}

void Frame::AttachHost(Win::WindowHandle handle, DrawContext* drawContext)
{
    if (handle == nativeHandle_ && drawContext == drawContext_)
        return;
    nativeHandle_ = handle;
    drawContext_ = drawContext;
    dirtyRects_.assign(1, Rect(0, width_ - 1, 0, height_ - 1));
    backgroundDirty_ = true;
}

void Frame::SetRect(const Rect& rect)
{
    rect_ = rect;
    width_ = static_cast<int32_t>(rect.Width());
    height_ = static_cast<int32_t>(rect.Height());
}

void Frame::SetRootWindow(Window* window)
{
    if (rootWindow_ != nullptr && window != nullptr && window != rootWindow_)
        return;
    rootWindow_ = window;
    if (rootWindow_ != nullptr)
        rootWindow_->SetBounds(0, 0, width_, height_);
}

void Frame::AddTopLevelWindow(Window* window)
{
    if (tearingDown_ || window == nullptr)
        return;
    if (std::find(topLevelWindows_.begin(), topLevelWindows_.end(), window) == topLevelWindows_.end())
        topLevelWindows_.push_back(window);
}

void Frame::PlaceTopLevelAbove(Window* window, Window* other)
{
    if (!tearingDown_)
        ZOrder::MoveAbove(topLevelWindows_, window, other);
}

void Frame::PlaceTopLevelBelow(Window* window, Window* other)
{
    if (!tearingDown_)
        ZOrder::MoveBelow(topLevelWindows_, window, other);
}

Window* Frame::GetTopLevelWindow(uint32_t index) const
{
    return index < topLevelWindows_.size() ? topLevelWindows_[index] : nullptr;
}

void Frame::OnWindowAdded(Window* window)
{
    if (window != nullptr && std::find(focusChain_.begin(), focusChain_.end(), window) == focusChain_.end())
        focusChain_.push_back(window);
}

void Frame::RemoveFromFocusChain(Window* window)
{
    focusChain_.erase(std::remove(focusChain_.begin(), focusChain_.end(), window), focusChain_.end());
}

void Frame::OnWindowRemoved(Window* window)
{
    if (window == nullptr)
        return;
    RemoveFromFocusChain(window);
    mouseOverSet_.erase(window);
    if (focusedWindow_ != nullptr && focusedWindow_->IsDescendantOf(window)) {
        // The flags go with the focus, so that no ancestor is left focus-within.
        Window* const focused = focusedWindow_;
        focusedWindow_ = nullptr;
        focused->SetFocused(false);
    }
    if (pendingFocus_ != nullptr && pendingFocus_->IsDescendantOf(window))
        pendingFocus_ = nullptr;
    if (captureWindow_ != nullptr && captureWindow_->IsDescendantOf(window))
        captureWindow_ = nullptr;
    if (rootWindow_ == window)
        rootWindow_ = nullptr;
    if (window->GetParent() == nullptr) {
        auto found = std::find(topLevelWindows_.begin(), topLevelWindows_.end(), window);
        if (found != topLevelWindows_.end()) {
            if (tearingDown_)
                *found = nullptr;
            else
                topLevelWindows_.erase(found);
        }
    }
}

void Frame::SetFocusWindow(Window* window)
{
    if (window == focusedWindow_)
        return;
    Window* const previous = focusedWindow_;
    focusedWindow_ = window;
    if (previous != nullptr)
        previous->SetFocused(false);
    if (window != nullptr)
        window->SetFocused(true);
    focusSignal_.Emit(window);
}

void Frame::SetMouseCapture(Window* window)
{
    if (window == captureWindow_)
        return;
    if (captureWindow_ != nullptr) {
        captureWindow_->OnLeftUp(Point(0, 0), 0);
        captureWindow_ = nullptr;
    }
    captureWindow_ = window;
}

void Frame::ReleaseMouseCapture(Window* window)
{
    if (window != nullptr && window == captureWindow_)
        captureWindow_ = nullptr;
}

void Frame::InvalidateRect(Window* window, const Rect& rect, bool)
{
    const Rect clipped = rect.Intersect(rect_);
    if (clipped.IsEmpty())
        return;
    if (clipped == rect_) {
        dirtyRects_.assign(1, clipped);
    } else {
        const uint32_t newArea = Area(clipped);
        std::vector<std::size_t> merged;
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < dirtyRects_.size(); ++i) {
            const Rect& dirty = dirtyRects_[i];
            const Rect grown(dirty.x1 - 1, dirty.x2 + 1, dirty.y1 - 1, dirty.y2 + 1);
            if (!grown.Overlaps(clipped))
                continue;
            const Rect united = dirty.IsEmpty() ? clipped : dirty.Union(clipped);
            if (!(Area(united) < 2u * (Area(dirty) + newArea)))
                continue;
            if (!first) {
                dirtyRects_[i] = united;
                first = i;
            } else {
                dirtyRects_[*first] = dirtyRects_[*first].Union(dirtyRects_[i]);
                merged.push_back(i);
            }
        }
        for (auto index = merged.rbegin(); index != merged.rend(); ++index)
            dirtyRects_.erase(dirtyRects_.begin() + static_cast<std::ptrdiff_t>(*index));
        if (!first)
            dirtyRects_.push_back(clipped);
    }
    // Overlay windows do not exist yet: every area is the background's.
    (void)window;
    backgroundDirty_ = true;
}

void Frame::Paint(bool)
{
    if (dirtyRects_.empty() || drawContext_ == nullptr || !paintEnabled_)
        return;
    for (Window* window : std::vector<Window*>(topLevelWindows_)) {
        ApplyToWindowTree(window, [](Window* visited) {
            visited->PrePaint();
            return Window::TraversalControl::Descend;
        });
    }
    painting_ = true;
    const std::vector<Rect> rects = std::exchange(dirtyRects_, {});
    const Rect whole(0, width_ - 1, 0, height_ - 1);
    for (const Rect& dirty : rects) {
        const Rect area = dirty.Intersect(whole);
        if (area.IsEmpty())
            continue;
        drawContext_->SetClipRect(area);
        drawContext_->SetOrigin(Point(0, 0));
        for (Window* window : std::vector<Window*>(topLevelWindows_)) {
            if (window != nullptr && window->IsVisible() && window->GetEffectiveAlpha() > 0 &&
                window->GetFrameRect().Overlaps(area))
                Window::PaintChild(*drawContext_, window);
        }
    }
    backgroundDirty_ = false;
    painting_ = false;
}

}  // namespace UI
