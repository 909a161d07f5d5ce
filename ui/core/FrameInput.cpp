#include "ui/core/FrameInput.h"

#include <memory>

#include "platform/system/TickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameDialogInterface.h"
#include "ui/core/FrameTool.h"
#include "ui/core/Window.h"

namespace UI {

namespace {

// Forwarding chains are short (a label forwarding to its control); anything longer is a cycle.
constexpr uint32_t kMaxForwardDepth = 16;

}  // namespace

FrameInput::InputSourceScope::InputSourceScope(Frame& frame, uint32_t now)
    : frame_(frame), saved_(frame.GetInputSource())
{
    frame_.SetInputSource(now);
}

FrameInput::InputSourceScope::~InputSourceScope()
{
    if (restore_)
        frame_.SetInputSource(saved_);
}

void CursorWindowVisitor::Remember(Window*& found, Window* visited)
{
    if (visited != nullptr && visited->HasOwnCursor() && (found == nullptr || visited->IsDescendantOf(found)))
        found = visited;
}

void CursorWindowVisitor::Remember(WindowRef& found, Window* visited)
{
    Window* remembered = found.Get();
    Remember(remembered, visited);
    if (remembered != found.Get())
        found = WindowRef(remembered);
}

WindowVisitor::WindowVisitorResult CursorWindowVisitor::PreVisit(Window* window)
{
    Remember(found_, window);
    return Continue;
}

Win::HWND FrameInput::NativeWindow(Win::WindowHandle handle)
{
    return static_cast<Win::HWND>(const_cast<void*>(handle));
}

void FrameInput::SetMouseCapture(Window* window)
{
    if (window == captureWindow_)
        return;
    const WindowRef taking(window);
    if (captureWindow_ != nullptr) {
        captureWindow_->OnLeftUp(Point(0, 0), 0);
        // The left-up may have released it already (a drag ending), or handed it on.
        if (captureWindow_ != nullptr && captureWindow_ != window) {
            captureWindow_ = nullptr;
            ReleaseNativeCapture();
        }
        // Or deleted the window that was to take it.
        if (window != nullptr && !taking) {
            ReleaseNativeCapture();
            return;
        }
    }
    if (frame_.GetNativeHandle() != nullptr && window != nullptr)
        Win::SetCapture(NativeWindow(frame_.GetNativeHandle()));
    captureWindow_ = window;
}

void FrameInput::ReleaseMouseCapture(Window* window)
{
    if (window == nullptr || window != captureWindow_)
        return;
    captureWindow_ = nullptr;
    ReleaseNativeCapture();
}

void FrameInput::ReleaseNativeCapture()
{
    // Only our own: another window of the thread may hold the system's capture.
    if (frame_.GetNativeHandle() != nullptr && Win::GetCapture() == NativeWindow(frame_.GetNativeHandle()))
        Win::ReleaseCapture();
}

void FrameInput::ForgetCapture(Window* window)
{
    if (captureWindow_ != nullptr && captureWindow_->IsDescendantOf(window)) {
        // As if the window had released it: the events that follow go where the point is.
        captureWindow_ = nullptr;
        if (!frame_.IsTearingDown())
            ReleaseNativeCapture();
    }
}

void FrameInput::ShowCursorOf(const Window* window)
{
    const Cursor* override = window != nullptr ? window->GetCursorOverride() : nullptr;
    Cursor::SetSystemCursor(override != nullptr ? *override : Cursor());
}

bool FrameInput::HandleMouseEvent(uint32_t kind, const Point& hostPoint, uint32_t modifiers, float dx, float dy)
{
    if (frame_.GetNativeHandle() == nullptr)
        return false;
    InputSourceScope source(frame_, Frame::kMouseInput);
    // A press may open a modal loop (an inline field, a menu, a box) in which the host closes the
    // editor: nothing of the frame is touched once it went.
    const std::weak_ptr<void> alive = frame_.GetTrackableInternals();
    const auto gone = [&] {
        if (!alive.expired())
            return false;
        source.Forget();
        return true;
    };
    const Point point = hostPoint - frame_.GetOrigin();
    if (frame_.IsInputBlocked())
        return false;
    TrackToolTip(kind, point);
    if (kind == Frame::kLeftDown || kind == Frame::kRightDown)
        frame_.ActivateHostWindow();
    Point previewPoint = point;
    const bool previewed = frame_.PreviewMouseEvent(kind, previewPoint, modifiers, dx, dy);
    if (gone() || previewed)
        return true;
    if (frame_.TransitioningDialog() != nullptr && captureWindow_ == nullptr)
        return false;
    if (FrameTool* const tool = frame_.GetTool(); tool != nullptr && tool->IsOn() && tool->OnMouseEvent(kind, point)) {
        if (gone())
            return true;
        tool->OnEventTaken();
        return true;
    }
    mouseOverPending_ = mouseInside_;

    bool handled = false;
    // Held as a reference: the window that decides the cursor may delete itself in its handler (a
    // drag handle or a tear-off removing itself), and then the arrow shows.
    WindowRef cursorWindow;
    if (Window* const capture = captureWindow_) {
        cursorWindow = WindowRef(capture);
        handled = DispatchMouseEvent(kind, capture, point - capture->GetFramePosition(), modifiers, dx, dy);
    } else if (kind != Frame::kCursorRefresh) {
        // A cursor refresh walks no window: only a capture window can decide its cursor, and
        // without one it is the arrow.
        FunctionWindowVisitor visitor(
            [&](Window* window) {
                if (DispatchMouseEvent(kind, window, point - window->GetFramePosition(), modifiers, dx, dy))
                    return WindowVisitor::Stop;
                return WindowVisitor::Continue;
            },
            [&](Window* window) {
                CursorWindowVisitor::Remember(cursorWindow, window);
                return WindowVisitor::Continue;
            });
        handled = HitTestVisit(point, visitor);
    }
    if (gone())
        return true;
    if (kind == Frame::kMouseMove || kind == Frame::kCursorRefresh) {
        Window* cursor = cursorWindow.Get();
        // Over a visible dialog only the dialog's own windows decide the cursor.
        FrameDialogInterface* const active = frame_.VisibleActiveDialog();
        const Window* const dialog = active != nullptr ? active->GetDialogWindow() : nullptr;
        if (cursor != nullptr && dialog != nullptr && dialog->GetFrameRect().Contains(point) &&
            !cursor->IsDescendantOf(dialog))
            cursor = nullptr;
        ShowCursorOf(cursor);
        handled = handled || cursor != nullptr;
    }
    return handled;
}

void FrameInput::TrackToolTip(uint32_t kind, const Point& point)
{
    // Only while the tips show in a frame of their own: a tip's own frame keeps no state.
    if (frame_.GetCanvas() == nullptr || frame_.GetCanvas()->GetToolTipHostFrame() == nullptr ||
        frame_.GetCanvas()->GetToolTipHostFrame() == &frame_)
        return;
    ToolTipState& tip = frame_.GetCanvas()->GetToolTipState();
    if (tip.candidate != nullptr && !tip.candidate->GetVisibleFrameRect().Contains(point))
        tip.candidate = nullptr;
    if (tip.shownFor != nullptr && !(kind == Frame::kMouseMove && tip.shownFor->GetVisibleFrameRect().Contains(point)))
        frame_.GetCanvas()->CancelToolTip();
    if (kind != Frame::kMouseMove)
        tip.recentlyHidden = false;
    if (tip.shownFor == nullptr &&
        !(kind == Frame::kMouseMove && tip.hasLastMousePoint && tip.lastMousePoint == point)) {
        tip.lastActivityTick = Win::GetTickCount();
        tip.hasLastActivity = true;
    }
    tip.lastMousePoint = point;
    tip.hasLastMousePoint = true;
}

bool FrameInput::HitTestVisit(const Point& framePoint, WindowVisitor& visitor)
{
    if (FrameDialogInterface* const dialog = frame_.VisibleActiveDialog(); dialog != nullptr && dialog->IsDialogModal())
        return VisitWindowsAt(dialog->GetDialogWindow(), framePoint, visitor);
    // Walked from references: a visit may add, remove, reorder or delete top-level windows, and a
    // deleted one is passed over as if it had never been there.
    const std::vector<WindowRef> windows = WindowRef::Of(frame_.GetTopLevelWindows());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* const window = it->Get();
        if (window == nullptr || window == frame_.GetFocusIndicatorWindow() || !window->IsVisible() ||
            !window->IsEnabled())
            continue;
        if (VisitWindowsAt(window, framePoint, visitor))
            return true;
    }
    return false;
}

bool FrameInput::VisitWindowsAt(Window* window, const Point& framePoint, WindowVisitor& visitor)
{
    if (window == nullptr || !window->GetFrameRect().Contains(framePoint) || framePoint.x < 0 || framePoint.y < 0 ||
        framePoint.x >= frame_.GetWidth() || framePoint.y >= frame_.GetHeight())
        return false;
    // Every visit calls out: a handler may delete this window, a sibling or a window below. A
    // window that went is skipped, and once this one is gone the walk goes on without it.
    const WindowRef self(window);
    if (visitor.PreVisit(window) == WindowVisitor::Stop)
        return true;
    if (!self)
        return false;
    const std::vector<WindowRef> children = WindowRef::Of(window->GetChildren());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window* const child = it->Get();
        if (child != nullptr && child->IsVisible() && child->IsEnabled() && VisitWindowsAt(child, framePoint, visitor))
            return true;
        if (!self)
            return false;
    }
    return visitor.PostVisit(window) == WindowVisitor::Stop;
}

Window* FrameInput::ForwardTargetOf(const Window* window) const
{
    Window* const target = window->GetMouseForwardTarget();
    if (!window->IsMouseForwarding() || target == nullptr || target == window || forwardDepth_ >= kMaxForwardDepth)
        return nullptr;
    return target;
}

bool FrameInput::DispatchMouseEvent(uint32_t kind, Window* window, const Point& point, uint32_t modifiers, float dx,
                                    float dy)
{
    if (window == nullptr)
        return false;
    const InputSourceScope source(frame_, Frame::kMouseInput);
    // The forwarding target's handler and the hover update call out: the window may be gone after.
    const WindowRef self(window);
    if (Window* const target = ForwardTargetOf(window)) {
        const DepthScope depth(*this);
        const Point targetPoint = point + window->GetFramePosition() - target->GetFramePosition();
        if (DispatchMouseEvent(kind, target, targetPoint, modifiers, dx, dy))
            return true;
        if (!self)
            return false;
    }
    switch (kind) {
    case Frame::kLeftDown:
        return window->OnLeftDown(point, modifiers);
    case Frame::kLeftUp:
        return window->OnLeftUp(point, modifiers);
    case Frame::kLeftDoubleClick:
        return window->OnLeftDoubleClick(point, modifiers);
    case Frame::kRightDown:
        return window->OnRightDown(point, modifiers);
    case Frame::kRightUp:
        return window->OnRightUp(point, modifiers);
    case Frame::kRightDoubleClick:
        return window->OnRightDoubleClick(point, modifiers);
    case Frame::kMouseMove:
        UpdateMouseOver(point + window->GetFramePosition(), modifiers, false);
        if (!self)
            return false;
        if ((modifiers & (Frame::kLeftButton | Frame::kRightButton)) != 0 || captureWindow_ == window ||
            window->WantsHoverMoves())
            return window->OnMouseMove(point, modifiers);
        return false;
    case Frame::kMouseWheel:
        return window->OnMouseWheel(point, dx, dy, modifiers);
    default:
        return false;
    }
}

void FrameInput::UpdateMouseOver(const Point& framePoint, uint32_t modifiers, bool mouseLeft)
{
    // The mouse leaving always empties the set: the flag was used up by the last move, and windows
    // must not stay hovered after the mouse went.
    if (!mouseOverPending_ && !mouseLeft)
        return;
    std::set<Window*> hover;
    if (!mouseLeft) {
        for (Window* window : std::vector<Window*>(frame_.GetTopLevelWindows()))
            CollectHoverWindows(window, hover, framePoint);
    }
    // Leaves in descending set order, then enters in ascending order. A leave or enter handler
    // may delete windows of either list, or update the set again (a list scrolled under the
    // mouse): a window is told only while it lives and the set still says so.
    std::vector<WindowRef> leaving;
    for (auto it = mouseOverSet_.rbegin(); it != mouseOverSet_.rend(); ++it) {
        if (hover.count(*it) == 0)
            leaving.emplace_back(*it);
    }
    std::vector<WindowRef> entering;
    for (Window* window : hover) {
        if (mouseOverSet_.count(window) == 0)
            entering.emplace_back(window);
    }
    mouseOverSet_ = std::move(hover);
    mouseOverPending_ = false;
    for (const WindowRef& ref : leaving) {
        Window* const window = ref.Get();
        if (window != nullptr && mouseOverSet_.count(window) == 0)
            window->MouseLeave(framePoint - window->GetFramePosition(), modifiers);
    }
    for (const WindowRef& ref : entering) {
        Window* const window = ref.Get();
        if (window != nullptr && mouseOverSet_.count(window) != 0)
            window->MouseEnter(framePoint - window->GetFramePosition(), modifiers);
    }
}

void FrameInput::CollectHoverWindows(Window* window, std::set<Window*>& hover, const Point& framePoint)
{
    if (window == nullptr || !window->IsVisible() || !window->IsEnabled() ||
        !window->GetFrameRect().Contains(framePoint))
        return;
    if (window->WantsHoverMoves())
        hover.insert(window);
    for (Window* child : window->GetChildren())
        CollectHoverWindows(child, hover, framePoint);
}

}  // namespace UI
