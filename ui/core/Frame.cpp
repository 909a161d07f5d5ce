#include "ui/core/Frame.h"

#include <algorithm>

#include "QxBase/Util/Clipboard.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "design/Screenshot.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/DialogBase.h"
#include "ui/controls/Menu.h"
#include "ui/core/Cursor.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/HostWindow.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SmoothAnimationRenderer.h"
#include "ui/core/SmoothAnimationWindow.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"
#include "ui/core/ZOrder.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/HotDraw.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/platform/DIBSection.h"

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

// Sets the input source for one dispatch and restores the previous one on every exit.
class InputSourceScope {
public:
    InputSourceScope(uint32_t& source, uint32_t now) : source_(source), saved_(source) { source_ = now; }
    ~InputSourceScope() { source_ = saved_; }
    InputSourceScope(const InputSourceScope&) = delete;
    InputSourceScope& operator=(const InputSourceScope&) = delete;

private:
    uint32_t& source_;
    uint32_t saved_;
};

// Forwarding chains are short (a label forwarding to its control); anything longer is a cycle.
constexpr uint32_t kMaxForwardDepth = 16;

class DepthScope {
public:
    explicit DepthScope(uint32_t& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    uint32_t& depth_;
};

// The frame keeps the platform's handle as an opaque pointer.
Win::HWND NativeWindow(Win::WindowHandle handle)
{
    return static_cast<Win::HWND>(const_cast<void*>(handle));
}

}  // namespace

void Frame::CursorWindowVisitor::Remember(Window*& found, Window* visited)
{
    if (visited != nullptr && visited->HasOwnCursor() && (found == nullptr || visited->IsDescendantOf(found)))
        found = visited;
}

void Frame::CursorWindowVisitor::Remember(WindowRef& found, Window* visited)
{
    Window* remembered = found.Get();
    Remember(remembered, visited);
    if (remembered != found.Get())
        found = WindowRef(remembered);
}

Frame::WindowVisitor::WindowVisitorResult Frame::CursorWindowVisitor::PreVisit(Window* window)
{
    Remember(found_, window);
    return Continue;
}

Frame::Frame(Canvas* canvas, const Point& origin, const Rect& rect, const String& name)
    : Object(name), canvas_(canvas), animator_(std::make_unique<WindowAnimator>(this)),
      width_(static_cast<int32_t>(rect.Width())), height_(static_cast<int32_t>(rect.Height())), origin_(origin),
      rect_(rect), renderer_(std::make_unique<SmoothAnimationRenderer>(overlayWindows_, customDrawn_, this))
{
    design_ = std::make_unique<Design>(this);
    if (canvas_ != nullptr) {
        canvas_->AddFrame(this);
        if (!canvas_->HasFonts()) {
            const auto font = std::make_shared<Font>(canvas_, FontDescription("Arial", 11));
            for (int32_t id = 0; id <= 2; ++id)
                canvas_->SetFont(id, font);
        }
    }
    dirtyRects_.push_back(rect_);
}

Dialog::Base* Frame::VisibleActiveDialog() const
{
    return activeDialog_ != nullptr && activeDialog_->IsVisibleOnScreen() ? activeDialog_ : nullptr;
}

Dialog::Base* Frame::TransitioningDialog() const
{
    Dialog::Base* const dialog = VisibleActiveDialog();
    return dialog != nullptr &&
                   (dialog->GetState() == Dialog::Base::kShowing || dialog->GetState() == Dialog::Base::kClosing)
               ? dialog
               : nullptr;
}

Frame::~Frame()
{
    if (!tearingDown_) {
        tearingDown_ = true;
        if (accessibilityRoot_ != nullptr)
            accessibilityRoot_->Detach();
        captureWindow_ = nullptr;
        // Deleting a window clears its slot in the list (tearing down), and its destructor may
        // delete others: walk references.
        for (const WindowRef& ref : WindowRef::Of(topLevelWindows_)) {
            Window* const window = ref.Get();
            if (window != nullptr && window->IsOwnedByParent() &&
                std::find(topLevelWindows_.begin(), topLevelWindows_.end(), window) != topLevelWindows_.end())
                delete window;
        }
        if (canvas_ != nullptr) {
            canvas_->RemoveFrame(this);
            if (DesignAid* aid = canvas_->GetDesignAid().get()) {
                if (aid->GetLiveDesignFrame() == this)
                    aid->SetLiveDesignFrame(nullptr);
                if (aid->GetBoundFrame() == this)
                    aid->SetBoundFrame(nullptr);
                // A frozen loupe keeps its picture, though never the frame.
                if (PixelZoom* const zoom = aid->GetPixelZoom())
                    zoom->ForgetFrame(this);
            }
        }
    }
    // Windows that outlive the frame (not owned) must not reach it any more.
    for (Window* window : topLevelWindows_) {
        if (window != nullptr)
            Window::SetFrame(window, nullptr);
    }
    // The platform may outlive the frame: it must not call a renderer that is gone.
    if (overlayPlatform_ != nullptr)
        overlayPlatform_->SetAnimationRenderer(nullptr);
    renderer_.reset();
    overlayWindows_.clear();
    customDrawn_.clear();
    if (accessibilityRoot_ != nullptr)
        std::exchange(accessibilityRoot_, nullptr)->Release();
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
    // A new attachment posts its update afresh; the requests made while attaching (the indicator's
    // hiding among them) share that one message.
    if (hostWindow_ != nullptr)
        hostWindow_->ResetUpdateThrottle();
    // A new indicator for every attachment: the old one goes with its window.
    if (Window* old = focusIndicatorWindow_)
        delete old;
    focusIndicator_ = nullptr;
    focusIndicatorWindow_ = nullptr;
    if (canvas_ != nullptr && canvas_->GetFocusIndicatorFactory()) {
        FocusIndicatorBase* const made = canvas_->GetFocusIndicatorFactory()(this);
        if (Window* window = dynamic_cast<Window*>(made)) {
            focusIndicator_ = made;
            focusIndicatorWindow_ = window;
            window->Hide();
            KeepFocusIndicatorOnTop();
        } else {
            // Only a window can be an indicator.
            delete made;
        }
    }
    if (hostWindow_ != nullptr) {
        // The host's overlay lives with its native window: none while detached.
        SetOverlayPlatform(handle != nullptr ? hostWindow_->GetAnimationService() : nullptr);
        if (handle != nullptr) {
            displayScale_ = hostWindow_->GetDisplayScale();
            scaleKnown_ = true;
        }
    }
    if (drawContext_ != nullptr)
        drawContext_->SetOwnerOrigin(&origin_);
    dirtyRects_.assign(1, Rect(0, width_ - 1, 0, height_ - 1));
    backgroundDirty_ = true;
    for (auto& [window, record] : overlayWindows_)
        record->dirty = true;
    if (hostWindow_ != nullptr) {
        mouseInside_ = handle != nullptr && hostWindow_->IsMouseOver();
        if (handle != nullptr)
            hostWindow_->RequestUpdate();
    }
}

float Frame::GetDisplayScale() const
{
    return hostWindow_ != nullptr ? hostWindow_->GetDisplayScale() : 1.0f;
}

void Frame::SetOverlayPlatform(Lumavane::LumavaneInterface* platform)
{
    if (platform == overlayPlatform_)
        return;
    if (overlayPlatform_ != nullptr)
        overlayPlatform_->SetAnimationRenderer(nullptr);
    overlayPlatform_ = platform;
    for (auto& [window, record] : overlayWindows_) {
        record->overlay.reset();
        record->animation.reset();
        record->fullImageSent = false;
        record->dirty = true;
    }
    for (auto& [window, registration] : customDrawn_) {
        registration.handle.reset();
        registration.animation.reset();
        registration.resetPending = true;
    }
    fullBackgroundPending_ = true;
    if (overlayPlatform_ == nullptr)
        return;
    overlayPlatform_->SetAnimationRenderer(renderer_.get());
    renderer_->SetRefreshRate(overlayPlatform_->GetNominalFrameRate());
    for (auto& [window, record] : overlayWindows_) {
        MakeOverlayHandles(*record);
        ResizeOverlayRecord(window, *record, GetDisplayScale());
        if (auto* overlayWindow = dynamic_cast<OverlayWindow*>(window); overlayWindow != nullptr)
            OnOverlayVisibilityChanged(window, *record, overlayWindow->IsChainVisible());
    }
    for (auto& [window, registration] : customDrawn_) {
        registration.handle = overlayPlatform_->CreateOverlay();
        registration.animation = overlayPlatform_->CreateAnimation();
    }
    InvalidateRect(nullptr, Rect(0, width_ - 1, 0, height_ - 1), true);
}

void Frame::MakeOverlayHandles(OverlayRecord& record)
{
    if (overlayPlatform_ == nullptr)
        return;
    if (record.overlay == nullptr)
        record.overlay = overlayPlatform_->CreateOverlay();
    if (record.animationWindow != nullptr && record.animation == nullptr)
        record.animation = overlayPlatform_->CreateAnimation();
}

void Frame::SetBackgroundImage(std::shared_ptr<DIBits> image)
{
    backgroundImage_ = std::move(image);
    InvalidateRect(nullptr, Rect(0, width_ - 1, 0, height_ - 1), true);
}

void Frame::SetRect(const Rect& rect)
{
    const int32_t oldWidth = width_;
    const int32_t oldHeight = height_;
    rect_ = rect;
    width_ = static_cast<int32_t>(rect.Width());
    height_ = static_cast<int32_t>(rect.Height());
    if (width_ == oldWidth && height_ == oldHeight)
        return;
    // An overlay's background of the old size cannot take the new one's parts: the whole image
    // goes once more, and the overlay follows its size.
    fullBackgroundPending_ = true;
    if (rootWindow_ != nullptr)
        rootWindow_->SetBounds(0, 0, width_, height_);
    resizedSignal_.Emit();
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
    KeepFocusIndicatorOnTop();
}

void Frame::PlaceTopLevelAbove(Window* window, Window* other)
{
    if (!tearingDown_ && ZOrder::MoveAbove(topLevelWindows_, window, other))
        KeepFocusIndicatorOnTop();
}

void Frame::PlaceTopLevelBelow(Window* window, Window* other)
{
    if (!tearingDown_ && ZOrder::MoveBelow(topLevelWindows_, window, other))
        KeepFocusIndicatorOnTop();
}

void Frame::KeepFocusIndicatorOnTop()
{
    Window* const indicator = GetFocusIndicatorWindow();
    if (indicator != nullptr && !topLevelWindows_.empty() && topLevelWindows_.back() != indicator)
        ZOrder::MoveAbove(topLevelWindows_, indicator, static_cast<Window*>(nullptr));
}

Window* Frame::GetTopLevelWindow(uint32_t index) const
{
    return index < topLevelWindows_.size() ? topLevelWindows_[index] : nullptr;
}

void Frame::OnWindowAdded(Window* window)
{
    if (window == nullptr)
        return;
    if (std::find(focusChain_.begin(), focusChain_.end(), window) == focusChain_.end())
        focusChain_.push_back(window);
    // Re-registering a window drops its record first (a move inside the frame does that too); a
    // constructed overlay window gets its layer back here. One under construction is not an
    // overlay window yet and registers itself.
    if (auto* overlay = dynamic_cast<OverlayWindow*>(window); overlay != nullptr)
        RegisterOverlayWindow(overlay);
    if (accessibilityRoot_ != nullptr)
        accessibilityRoot_->WindowAdded(window);
    if (!tearingDown_)
        UpdateDropTypes(window);
}

void Frame::RemoveFromFocusChain(Window* window)
{
    focusChain_.erase(std::remove(focusChain_.begin(), focusChain_.end(), window), focusChain_.end());
}

void Frame::OnWindowRemoved(Window* window)
{
    if (window == nullptr)
        return;
    if (canvas_ != nullptr)
        canvas_->ForgetWindow(window);
    animator_->CancelWindow(window);
    if (window == focusIndicatorWindow_) {
        focusIndicator_ = nullptr;
        focusIndicatorWindow_ = nullptr;
    }
    if (accessibilityRoot_ != nullptr)
        accessibilityRoot_->WindowRemoved(window);
    RemoveFromFocusChain(window);
    overlayWindows_.erase(window);
    for (auto it = customDrawn_.begin(); it != customDrawn_.end();) {
        if (static_cast<Window*>(it->first) == window)
            it = customDrawn_.erase(it);
        else
            ++it;
    }
    if (!tearingDown_ && RemoveDropTypes(window))
        PublishDropTypes();
    mouseOverSet_.erase(window);
    if (focusedWindow_ != nullptr && focusedWindow_->IsDescendantOf(window)) {
        // The flags go with the focus, so that no ancestor is left focus-within.
        Window* const focused = focusedWindow_;
        focusedWindow_ = nullptr;
        focused->SetFocused(false);
    }
    if (pendingFocus_ != nullptr && pendingFocus_->IsDescendantOf(window))
        pendingFocus_ = nullptr;
    if (captureWindow_ != nullptr && captureWindow_->IsDescendantOf(window)) {
        // As if the window had released it: the events that follow go where the point is.
        captureWindow_ = nullptr;
        if (!tearingDown_)
            ReleaseNativeCapture();
    }
    // A dialog going away while active leaves no dialog that still drops input.
    if (activeDialog_ != nullptr && static_cast<Window*>(activeDialog_)->IsDescendantOf(window))
        activeDialog_ = nullptr;
    if (dropWindow_ != nullptr && dropWindow_->IsDescendantOf(window))
        dropWindow_ = nullptr;
    if (rootWindow_ == window)
        rootWindow_ = nullptr;
    design_->ForgetWindow(window);
    // Only designed frames tell: a tool frame's windows are no design tool's business, and a tool
    // that deletes its own windows while it hears of a designed one (the window tree its rows)
    // would have the signal queue pointers to windows already gone.
    if (canvas_ != nullptr && canvas_->GetDesignAid() != nullptr && !design_->IsDesignExcluded())
        canvas_->GetDesignAid()->GetWindowRemovedSignal().Emit(window);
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

namespace {

// The window and every ancestor visible and enabled: what a Tab may move the focus to.
bool Qualifies(const Window* window)
{
    for (const Window* w = window; w != nullptr; w = w->GetParent()) {
        if (!w->IsVisible() || !w->IsEnabled())
            return false;
    }
    return window != nullptr;
}

}  // namespace

void Frame::SetFocusWindow(Window* window)
{
    if (window != nullptr && window->GetFocusProxy() != nullptr)
        window = window->GetFocusProxy();
    if (window == focusedWindow_)
        return;
    Window* const previous = focusedWindow_;
    if (canvas_ != nullptr && canvas_->GetTakeFocus() && nativeHandle_ != nullptr &&
        !Native::PlatformSupportFactoryImpl::Get().HasFocus(NativeWindow(nativeHandle_))) {
        const WindowRef target(window);
        if (previous != nullptr)
            previous->SetFocused(false);
        // A focus-out handler focused another window: that one stands.
        if (focusedWindow_ != previous)
            return;
        // It may also have deleted the window to be focused: then nothing is pending.
        pendingFocus_ = target.Get();
        focusedWindow_ = nullptr;
        if (Window* indicator = GetFocusIndicatorWindow())
            indicator->Hide();
        return;
    }
    pendingFocus_ = nullptr;
    focusedWindow_ = window;
    if (previous != nullptr)
        previous->SetFocused(false);
    if (focusedWindow_ != window)
        return;
    if (window != nullptr)
        window->SetFocused(true);
    if (focusedWindow_ == window) {
        if (accessibilityRoot_ != nullptr)
            accessibilityRoot_->FocusMoved(window);
        UpdateFocusIndicator(false);
        focusSignal_.Emit(window);
    }
}

void Frame::SetFocusTo(uint32_t direction, Quendle::CanFocus* focusable)
{
    if (focusable == nullptr) {
        SetFocusWindow(nullptr);
        return;
    }
    Quendle::CanFocus* const redirected = focusable->RedirectFocus(direction);
    SetFocusWindow(AsWindow(redirected != nullptr ? redirected : focusable));
    ShowFocusIndicator();
}

void Frame::SetFocusChain(const std::vector<Window*>& windows)
{
    focusChain_.clear();
    for (Window* window : windows) {
        if (window != nullptr)
            focusChain_.push_back(window->GetFocusProxy() != nullptr ? window->GetFocusProxy() : window);
    }
    if (focusedWindow_ != nullptr && !focusedWindow_->IsVisibleOnScreen())
        SetFocusWindow(nullptr);
}

void Frame::MoveFocusByTab(bool backward)
{
    if (useFocusChain_) {
        MoveFocus(!backward);
        return;
    }
    const uint32_t direction = backward ? kFocusBackward : kFocusForward;
    Quendle::CanFocus* next = nullptr;
    if (Quendle::CanFocus* focusable = AsFocusable(focusedWindow_))
        next = backward ? focusable->GetPreviousFocus() : focusable->GetNextFocus();
    else if (focusedWindow_ != nullptr)
        next = FindFocusableWindow(direction, focusedWindow_);
    else if (Quendle::CanFocus* root = AsFocusable(rootWindow_); root != nullptr && root->AcceptsFocus())
        next = root;
    else
        next = FindFocusableWindow(direction, rootWindow_);
    SetFocusTo(direction, next);
}

void Frame::MoveFocus(bool forward)
{
    if (focusChain_.empty())
        return;
    if (!focusIndicatorShown_ && focusedWindow_ != nullptr) {
        focusIndicatorShown_ = true;
        focusIndicatorTime_ = Win::GetTickCount();
        focusedWindow_->OnFocusIndicatorChanged();
        UpdateFocusIndicator(false);
        return;
    }
    const std::size_t size = focusChain_.size();
    const auto found = std::find(focusChain_.begin(), focusChain_.end(), focusedWindow_);
    const std::size_t start = focusedWindow_ != nullptr && found != focusChain_.end()
                                  ? static_cast<std::size_t>(found - focusChain_.begin())
                                  : (forward ? size - 1 : 0);
    const std::size_t step = forward ? 1 : size - 1;
    std::size_t i = start;
    do {
        i = (i + step) % size;
    } while (i != start && focusChain_[i] != nullptr && !Qualifies(focusChain_[i]));
    if (Qualifies(focusChain_[i]))
        SetFocusWindow(focusChain_[i]);
    ShowFocusIndicator();
}

void Frame::ShowFocusIndicator()
{
    const bool wasShown = focusIndicatorShown_;
    focusIndicatorShown_ = true;
    focusIndicatorTime_ = Win::GetTickCount();
    if (!wasShown && focusedWindow_ != nullptr)
        focusedWindow_->OnFocusIndicatorChanged();
    UpdateFocusIndicator(false);
}

void Frame::UpdateFocusIndicator(bool immediate)
{
    Window* const indicator = GetFocusIndicatorWindow();
    if (indicator == nullptr)
        return;
    if (!focusIndicatorShown_ || focusedWindow_ == nullptr) {
        indicator->Hide();
        return;
    }
    // The focused window's answers and the indicator's are calls out: either window may go in
    // them, and the frame then forgets it.
    const WindowRef indicatorRef(indicator);
    Rect r = focusedWindow_->GetFocusRect();
    if (focusIndicator_ != nullptr)
        focusIndicator_->AdjustIndicatorRect(r);
    const int style = focusedWindow_ != nullptr ? focusedWindow_->GetFocusStyle() : 0;
    if (!indicatorRef || focusIndicator_ == nullptr || focusedWindow_ == nullptr)
        return;
    if (indicator->IsVisible()) {
        focusIndicator_->MoveTo(r, style, immediate);
        return;
    }
    // Hidden: it appears where the focus is, without sliding there from where it last was.
    focusIndicator_->SetLastStyle(style);
    if (focusIndicator_->IsMoving()) {
        animator_->CancelWindow(indicator);
        focusIndicator_->ClearMove();
    }
    indicator->SetBounds(r);
    if (indicatorRef)
        indicator->Show();
}

void Frame::CheckFocusIndicatorTimeout()
{
    if (!focusIndicatorShown_ || !focusIndicatorAutoHide_ ||
        Win::TickWithin(focusIndicatorTime_, Win::GetTickCount(), kFocusIndicatorTimeoutMs))
        return;
    focusIndicatorShown_ = false;
    focusIndicatorTime_ = 0;
    if (focusedWindow_ != nullptr)
        focusedWindow_->OnFocusIndicatorChanged();
    UpdateFocusIndicator(false);
}

void Frame::OnHostFocusLost()
{
    if (nativeHandle_ == nullptr)
        return;
    // Its focus-out handler may delete the window: then nothing is pending.
    const WindowRef focused(focusedWindow_);
    SetFocusWindow(nullptr);
    if (focusedWindow_ != nullptr) {
        // A focus-out handler took the focus back: keep that one for later instead.
        pendingFocus_ = focusedWindow_;
        Window* const kept = focusedWindow_;
        focusedWindow_ = nullptr;
        kept->SetFocused(false);
    } else {
        pendingFocus_ = focused.Get();
    }
}

void Frame::SetSharedContextMenu(Menu* menu)
{
    sharedMenu_ = menu;
    sharedMenuRef_ = WindowRef(menu);
}

void Frame::SetMouseCapture(Window* window)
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
    if (nativeHandle_ != nullptr && window != nullptr)
        Win::SetCapture(NativeWindow(nativeHandle_));
    captureWindow_ = window;
}

void Frame::ReleaseMouseCapture(Window* window)
{
    if (window == nullptr || window != captureWindow_)
        return;
    captureWindow_ = nullptr;
    ReleaseNativeCapture();
}

void Frame::ReleaseNativeCapture()
{
    // Only our own: another window of the thread may hold the system's capture.
    if (nativeHandle_ != nullptr && Win::GetCapture() == NativeWindow(nativeHandle_))
        Win::ReleaseCapture();
}

void Frame::ActivateHostWindow()
{
    if (nativeHandle_ == nullptr || canvas_ == nullptr || !canvas_->GetTakeFocus())
        return;
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    if (!platform.HasFocus(NativeWindow(nativeHandle_)))
        platform.SetFocus(NativeWindow(nativeHandle_));
}

void Frame::ShowCursorOf(const Window* window)
{
    const Cursor* override = window != nullptr ? window->GetCursorOverride() : nullptr;
    Cursor::SetSystemCursor(override != nullptr ? *override : Cursor());
}

bool Frame::HandleMouseEvent(uint32_t kind, const Point& hostPoint, uint32_t modifiers, float dx, float dy)
{
    if (nativeHandle_ == nullptr)
        return false;
    const InputSourceScope source(inputSource_, kMouseInput);
    const Point point = hostPoint - origin_;
    if (IsInputBlocked())
        return false;
    TrackToolTip(kind, point);
    if (kind == kLeftDown || kind == kRightDown)
        ActivateHostWindow();
    Point previewPoint = point;
    if (PreviewMouseEvent(kind, previewPoint, modifiers, dx, dy))
        return true;
    if (TransitioningDialog() != nullptr && captureWindow_ == nullptr)
        return false;
    if (design_->IsDesignOn() && design_->OnMouseEvent(kind, point)) {
        if (design_->HasSelection())
            design_->GetSelectionChangedSignal().Emit();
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
    } else if (kind != kCursorRefresh) {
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
    if (kind == kMouseMove || kind == kCursorRefresh) {
        Window* cursor = cursorWindow.Get();
        // Over a visible dialog only the dialog's own windows decide the cursor.
        const Dialog::Base* const dialog = VisibleActiveDialog();
        if (cursor != nullptr && dialog != nullptr && dialog->GetFrameRect().Contains(point) &&
            !cursor->IsDescendantOf(dialog))
            cursor = nullptr;
        ShowCursorOf(cursor);
        handled = handled || cursor != nullptr;
    }
    return handled;
}

void Frame::TrackToolTip(uint32_t kind, const Point& point)
{
    // Only while the tips show in a frame of their own: a tip's own frame keeps no state.
    if (canvas_ == nullptr || canvas_->GetToolTipHostFrame() == nullptr || canvas_->GetToolTipHostFrame() == this)
        return;
    ToolTipState& tip = canvas_->GetToolTipState();
    if (tip.candidate != nullptr && !tip.candidate->GetVisibleFrameRect().Contains(point))
        tip.candidate = nullptr;
    if (tip.shownFor != nullptr && !(kind == kMouseMove && tip.shownFor->GetVisibleFrameRect().Contains(point)))
        canvas_->CancelToolTip();
    if (kind != kMouseMove)
        tip.recentlyHidden = false;
    if (tip.shownFor == nullptr && !(kind == kMouseMove && tip.hasLastMousePoint && tip.lastMousePoint == point)) {
        tip.lastActivityTick = Win::GetTickCount();
        tip.hasLastActivity = true;
    }
    tip.lastMousePoint = point;
    tip.hasLastMousePoint = true;
}

bool Frame::HitTestVisit(const Point& framePoint, WindowVisitor& visitor)
{
    if (Dialog::Base* const dialog = VisibleActiveDialog(); dialog != nullptr && dialog->IsModal())
        return VisitWindowsAt(dialog, framePoint, visitor);
    // Walked from references: a visit may add, remove, reorder or delete top-level windows, and a
    // deleted one is passed over as if it had never been there.
    const std::vector<WindowRef> windows = WindowRef::Of(topLevelWindows_);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* const window = it->Get();
        if (window == nullptr || window == GetFocusIndicatorWindow() || !window->IsVisible() || !window->IsEnabled())
            continue;
        if (VisitWindowsAt(window, framePoint, visitor))
            return true;
    }
    return false;
}

bool Frame::VisitWindowsAt(Window* window, const Point& framePoint, WindowVisitor& visitor)
{
    if (window == nullptr || !window->GetFrameRect().Contains(framePoint) || framePoint.x < 0 || framePoint.y < 0 ||
        framePoint.x >= width_ || framePoint.y >= height_)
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

Window* Frame::ForwardTargetOf(const Window* window) const
{
    Window* const target = window->GetMouseForwardTarget();
    if (!window->IsMouseForwarding() || target == nullptr || target == window || forwardDepth_ >= kMaxForwardDepth)
        return nullptr;
    return target;
}

bool Frame::DispatchMouseEvent(uint32_t kind, Window* window, const Point& point, uint32_t modifiers, float dx,
                               float dy)
{
    if (window == nullptr)
        return false;
    const InputSourceScope source(inputSource_, kMouseInput);
    // The forwarding target's handler and the hover update call out: the window may be gone after.
    const WindowRef self(window);
    if (Window* const target = ForwardTargetOf(window)) {
        const DepthScope depth(forwardDepth_);
        const Point targetPoint = point + window->GetFramePosition() - target->GetFramePosition();
        if (DispatchMouseEvent(kind, target, targetPoint, modifiers, dx, dy))
            return true;
        if (!self)
            return false;
    }
    switch (kind) {
    case kLeftDown:
        return window->OnLeftDown(point, modifiers);
    case kLeftUp:
        return window->OnLeftUp(point, modifiers);
    case kLeftDoubleClick:
        return window->OnLeftDoubleClick(point, modifiers);
    case kRightDown:
        return window->OnRightDown(point, modifiers);
    case kRightUp:
        return window->OnRightUp(point, modifiers);
    case kRightDoubleClick:
        return window->OnRightDoubleClick(point, modifiers);
    case kMouseMove:
        UpdateMouseOver(point + window->GetFramePosition(), modifiers, false);
        if (!self)
            return false;
        if ((modifiers & (kLeftButton | kRightButton)) != 0 || captureWindow_ == window || window->WantsHoverMoves())
            return window->OnMouseMove(point, modifiers);
        return false;
    case kMouseWheel:
        return window->OnMouseWheel(point, dx, dy, modifiers);
    default:
        return false;
    }
}

void Frame::UpdateMouseOver(const Point& framePoint, uint32_t modifiers, bool mouseLeft)
{
    // The mouse leaving always empties the set: the flag was used up by the last move, and windows
    // must not stay hovered after the mouse went.
    if (!mouseOverPending_ && !mouseLeft)
        return;
    std::set<Window*> hover;
    if (!mouseLeft) {
        for (Window* window : std::vector<Window*>(topLevelWindows_))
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

void Frame::CollectHoverWindows(Window* window, std::set<Window*>& hover, const Point& framePoint)
{
    if (window == nullptr || !window->IsVisible() || !window->IsEnabled() ||
        !window->GetFrameRect().Contains(framePoint))
        return;
    if (window->WantsHoverMoves())
        hover.insert(window);
    for (Window* child : window->GetChildren())
        CollectHoverWindows(child, hover, framePoint);
}

bool Frame::HandleKey(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat)
{
    if (IsInputBlocked())
        return false;
    const InputSourceScope source(inputSource_, kKeyInput);
    bool consumedByShortcut = false;
    if (HandleKeyEvent(kind, key, character, modifiers, repeat, consumedByShortcut)) {
        if (!consumedByShortcut && !tearingDown_)
            ShowFocusIndicator();
        return true;
    }
    Frame* const keyFrame = canvas_ != nullptr ? canvas_->GetKeyFrame() : nullptr;
    if (keyFrame != nullptr && keyFrame != this)
        return keyFrame->HandleKey(kind, key, character, modifiers, repeat);
    return false;
}

bool Frame::HandleKeyEvent(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat,
                           bool& consumedByShortcut)
{
    if (nativeHandle_ == nullptr)
        return false;
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    if (kind == kKeyDown && canvas_ != nullptr && platform.IsControlDown() && platform.IsShiftDown() &&
        platform.IsAltDown() && (character == u'd' || character == u'D')) {
        canvas_->SetDesignMode(!canvas_->IsDesignMode());
        consumedByShortcut = true;
        return true;
    }
    constexpr uint32_t kF4Key = 0x73;
    constexpr uint32_t kSpaceKey = 0x20;
    const bool altDown = platform.IsAltDown();
    // Alt+F4 and Alt+Space stay the system's even in design mode.
    if (design_->IsDesignOn() && !(altDown && (key == kF4Key || key == kSpaceKey)) &&
        design_->OnKeyDown(kind, key, repeat)) {
        if (design_->HasSelection())
            design_->GetSelectionChangedSignal().Emit();
        consumedByShortcut = true;
        return true;
    }
    constexpr uint32_t kFreezeZoomKey = 0x46;  // F
    DesignAid* const aid = canvas_ != nullptr ? canvas_->GetDesignAid().get() : nullptr;
    PixelZoom* const zoom = aid != nullptr ? aid->GetPixelZoom() : nullptr;
    if (zoom != nullptr && aid->IsShown() && aid->GetHostWindow() != nullptr && aid->GetHostWindow()->IsVisible() &&
        kind == kKeyDown && key == kFreezeZoomKey && altDown) {
        zoom->ToggleFreeze();
        consumedByShortcut = true;
        return true;
    }
    if (rootWindow_ != nullptr && DispatchKeyEvent(kind, rootWindow_, key, character, modifiers, repeat))
        return true;
    // A dialog coming or going takes no keys, and nothing behind it does either.
    if (TransitioningDialog() != nullptr)
        return false;
    if (kind == kKeyDown && key == kTabKey) {
        const bool backward = (modifiers & kShift) != 0;
        tabSignal_.Emit(backward);
        // Focus navigation answers for Tab even when nothing can take the focus. Without it, Tab
        // travels on to the focused window as any other key does.
        if (tabFocusWalk_) {
            MoveFocusByTab(backward);
            return true;
        }
    }
    if (Dialog::Base* const dialog = VisibleActiveDialog()) {
        if (kind == kKeyDown && dialog->OnKeyDown(key, modifiers, repeat))
            return true;
        if (kind == kKeyUp && dialog->OnKeyUp(key, modifiers))
            return true;
    }
    // From the focused window up, stopping before the root, which had its turn. A window that
    // refuses the key may delete itself (an inline editor closing on Escape) or its parent: the
    // key goes on to its parent while that lives, and the walk ends when nothing is left.
    WindowRef next(focusedWindow_);
    for (Window* window = next.Get(); window != nullptr && window != rootWindow_; window = next.Get()) {
        const WindowRef parent(window->GetParent());
        if (DispatchKeyEvent(kind, window, key, character, modifiers, repeat))
            return true;
        next = next ? WindowRef(next.Get()->GetParent()) : parent;
    }
    return false;
}

bool Frame::DispatchKeyEvent(uint32_t kind, Window* window, uint32_t key, char16_t character, uint32_t modifiers,
                             bool repeat)
{
    if (window == nullptr)
        return false;
    const InputSourceScope source(inputSource_, kKeyInput);
    const WindowRef self(window);
    if (Window* const target = ForwardTargetOf(window)) {
        const DepthScope depth(forwardDepth_);
        if (DispatchKeyEvent(kind, target, key, character, modifiers, repeat))
            return true;
        if (!self)
            return false;
    }
    if (kind == kKeyUp)
        return window->OnKeyUp(key, modifiers);
    return window->OnKeyDown(key, modifiers, repeat);
}

void Frame::InvalidateRect(Window* window, const Rect& rect, bool immediate)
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
    if (Window* const host = window != nullptr ? window->GetOverlayHost() : nullptr) {
        OverlayRecord* const record = FindOverlayRecord(host);
        // An overlay window that has no layer (yet) has nothing to repaint.
        if (record == nullptr)
            return;
        record->dirty = true;
    } else {
        backgroundDirty_ = true;
    }
    if (nativeHandle_ != nullptr && hostWindow_ != nullptr) {
        hostWindow_->InvalidateNative(clipped);
        if (immediate)
            hostWindow_->RequestUpdate();
    }
}

namespace {

// The window's subtree, children before their parent and the last child first at every level.
void RelayoutTree(Window* window)
{
    if (window == nullptr)
        return;
    // A layout may delete windows (its own children among them, to make new ones).
    const WindowRef self(window);
    const std::vector<WindowRef> children = WindowRef::Of(window->GetChildren());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        RelayoutTree(it->Get());
        if (!self)
            return;
    }
    window->OnDisplayScaleChanged();
    if (self)
        window->Layout();
}

std::pair<float, float> DevicePosition(const Point& framePosition, float scale)
{
    const Point scaled = framePosition.Scale(scale);
    return {static_cast<float>(scaled.x), static_cast<float>(scaled.y)};
}

std::unique_ptr<Native::DIBSection> CopyOf(const Native::DIBSection& section)
{
    auto copy = std::make_unique<Native::DIBSection>();
    copy->CopyFrom(section);
    return copy->pixels != nullptr ? std::move(copy) : nullptr;
}

// A repainted part of the window image (device pixels) as the service takes it: a copy, or only
// its size and place for a service that reads no pixels. Empty when the part misses the section
// or the copy is refused.
std::optional<Lumavane::PartialPixelBuffer> BackgroundPiece(const Lumavane::LumavaneInterface& platform,
                                                            const Native::DIBSection& section, const Rect& part)
{
    if (platform.TakesBackgroundPixels()) {
        std::unique_ptr<Native::DIBSection> cut = Native::DIBSection::Cut(section, part);
        if (cut == nullptr)
            return std::nullopt;
        return Lumavane::MakePartialPixelBuffer(std::move(cut), part.TopLeft());
    }
    const Rect clipped = part.Intersect(section.Bounds());
    if (clipped.IsEmpty() || section.pixels == nullptr)
        return std::nullopt;
    Lumavane::PartialPixelBuffer piece;
    piece.size = Size(static_cast<int32_t>(clipped.Width()), static_cast<int32_t>(clipped.Height()));
    piece.destination = part.TopLeft();
    return piece;
}

// The whole window image in the same two forms.
std::optional<Lumavane::PixelBuffer> BackgroundImage(const Lumavane::LumavaneInterface& platform,
                                                     const Native::DIBSection& section)
{
    if (platform.TakesBackgroundPixels()) {
        std::unique_ptr<Native::DIBSection> copy = CopyOf(section);
        if (copy == nullptr)
            return std::nullopt;
        return Lumavane::MakePixelBuffer(std::move(copy));
    }
    Lumavane::PixelBuffer image;
    image.size = Size(section.width, section.height);
    return image;
}

// The window's own rectangle, in its own coordinates.
Rect LocalRect(const Window* window)
{
    return Rect(0, window->GetWidth() - 1, 0, window->GetHeight() - 1);
}

void SetDevicePosition(Lumavane::LumavaneInterface::OverlayInterface& layer, const Point& framePosition, float scale)
{
    const auto [x, y] = DevicePosition(framePosition, scale);
    layer.SetPosition(x, y);
}

}  // namespace

void Frame::Paint(bool allowHighlight)
{
    if (dirtyRects_.empty() || drawContext_ == nullptr || !paintEnabled_)
        return;
    const float scale = GetDisplayScale();
    if (!scaleKnown_ || scale != displayScale_)
        Relayout();
    displayScale_ = scale;
    scaleKnown_ = true;
    if (overlayPlatform_ != nullptr) {
        const float rate = overlayPlatform_->GetNominalFrameRate();
        frameRate_ = overlayPlatform_->GetFrameRate();
        const bool changed = refreshRateKnown_ && rate != refreshRate_;
        if (!refreshRateKnown_ || changed) {
            refreshRate_ = rate;
            refreshRateKnown_ = true;
            renderer_->SetRefreshRate(rate);
            if (changed)
                refreshRateSignal_.Emit();
        }
    }
    // A context that cannot draw (its pixels refused) keeps everything for a later pass.
    drawContext_->Resize(Size(width_, height_), scale);
    if (drawContext_->GetDIBSection() == nullptr && dynamic_cast<BaseMemoryDrawContext*>(drawContext_) != nullptr)
        return;

    for (const WindowRef& window : WindowRef::Of(topLevelWindows_)) {
        ApplyToWindowTree(window.Get(), [](Window* visited) {
            visited->PrePaint();
            return Window::TraversalControl::Descend;
        });
    }

    painting_ = true;
    const bool operationHighlight = IsOperationHighlight();
    bool highlight = IsHotDrawActive();
    if (allowHighlight) {
        const uint8_t mode = GetHotDrawMode();
        if (highlight != lastHighlight_ || mode != lastHighlightMode_ ||
            operationHighlight != lastOperationHighlight_) {
            // Switching the highlight on or off repaints everything once, without it.
            lastHighlight_ = highlight;
            lastHighlightMode_ = mode;
            lastOperationHighlight_ = operationHighlight;
            dirtyRects_.assign(1, Rect(0, width_ - 1, 0, height_ - 1));
            highlight = false;
            SetOperationHighlight(false);
        }
    } else {
        highlight = false;
        SetOperationHighlight(false);
    }

    const std::vector<Rect> rects = dirtyRects_;
    if (allowHighlight)
        dirtyRects_.clear();
    // Cleared before drawing, so that an invalidation made while drawing stands.
    if (std::exchange(backgroundDirty_, false) || fullBackgroundPending_)
        DrawDirtyRects(rects, highlight);
    std::vector<WindowRef> overlays;
    for (const auto& [window, record] : overlayWindows_) {
        if (record->dirty)
            overlays.emplace_back(window);
    }
    for (const WindowRef& ref : overlays) {
        Window* const window = ref.Get();
        // Looked up again: painting one overlay may have removed or deleted another.
        if (OverlayRecord* const record = FindOverlayRecord(window);
            window != nullptr && record != nullptr && record->dirty) {
            record->dirty = false;
            DrawOverlayWindow(rects, window, *record, highlight);
        }
    }
    SetOperationHighlight(operationHighlight);
    if (!dirtyRects_.empty() && nativeHandle_ != nullptr && hostWindow_ != nullptr)
        hostWindow_->RequestUpdate();
    painting_ = false;
}

void Frame::DrawDirtyRects(const std::vector<Rect>& rects, bool highlight)
{
    DrawContext& dc = *drawContext_;
    const Rect whole(0, width_ - 1, 0, height_ - 1);
    const std::shared_ptr<Native::DIBSection> section = dc.GetDIBSection();
    for (const Rect& dirty : rects) {
        const Rect area = dirty.Intersect(whole);
        if (area.IsEmpty())
            continue;
        dc.SetUpdateRect(area, true);
        dc.SetClipRect(area);
        dc.SetOrigin(Point(0, 0));
        if (backgroundImage_ != nullptr) {
            if (fillBackground_ && (backgroundImage_->width != width_ || backgroundImage_->height != height_))
                dc.FillRect(area, DrawContext::kFill, backgroundColor_, 255);
            dc.DrawDIBits(*backgroundImage_, area, area.TopLeft(), 255);
        } else if (fillBackground_) {
            dc.FillRect(area, DrawContext::kFill, backgroundColor_, 255);
        }
        // A window's paint may delete another top-level window: one that went is not painted.
        for (const WindowRef& ref : WindowRef::Of(topLevelWindows_)) {
            Window* const window = ref.Get();
            if (window != nullptr && window->IsVisible() && window->GetEffectiveAlpha() > 0 &&
                window->GetFrameRect().Overlaps(area))
                Window::PaintChild(dc, window);
        }
        dc.SetUpdateRect(Rect(), false);
        if (highlight && !IsOperationHighlight())
            dc.FillRect(area, DrawContext::kFill, HotDrawColor(), 255);
        // Over each repainted area alone: drawn again where it was not erased, its translucent
        // marks would darken with every pass.
        PaintDesignOverlay(area);
        if (overlayPlatform_ != nullptr && !fullBackgroundPending_) {
            if (section != nullptr) {
                if (std::optional<Lumavane::PartialPixelBuffer> piece =
                        BackgroundPiece(*overlayPlatform_, *section, area.Scale(section->scale)))
                    overlayPlatform_->UpdatePartialBackground(std::move(*piece));
            }
        }
    }
    // The whole image goes before the present: a software service composes its layers into this
    // very context, and they must be in what is shown.
    if (fullBackgroundPending_) {
        if (overlayPlatform_ == nullptr) {
            fullBackgroundPending_ = false;
        } else if (section != nullptr) {
            // Without pixels the upload waits for a pass that has them.
            if (std::optional<Lumavane::PixelBuffer> image = BackgroundImage(*overlayPlatform_, *section)) {
                // A window larger than the frame (held to its size limits) shows the page beyond.
                overlayPlatform_->SetSurroundColor(backgroundColor_ & 0xFFFFFFu);
                overlayPlatform_->UpdateBackground(std::move(*image));
                fullBackgroundPending_ = false;
            }
        }
    }
    dc.Present(rects, nativeHandle_);
}

void Frame::PaintDesignOverlay(const Rect& area)
{
    // The design object draws its selection marks in frame coordinates. An excluded frame that
    // is still on (a copy of its pixels under way) shows none.
    if (!design_->IsDesignOn() || design_->IsDesignExcluded())
        return;
    drawContext_->SetClipRect(area);
    drawContext_->SetOrigin(Point(0, 0));
    design_->PaintOverlay(*drawContext_);
}

void Frame::DrawOverlayWindow(const std::vector<Rect>& rects, Window* window, OverlayRecord& record, bool highlight)
{
    auto* const overlayWindow = dynamic_cast<OverlayWindow*>(window);
    if (overlayWindow == nullptr)
        return;
    const Rect frameRect = window->GetFrameRect();
    const Point position = window->GetFramePosition();
    const Rect whole = LocalRect(window);
    OffscreenMemoryDrawContext& dc = record.overlayContext;
    const WindowRef self(window);
    for (const Rect& dirty : rects) {
        Rect local = dirty.Intersect(frameRect).Translated(Point(-position.x, -position.y));
        if (local.IsEmpty())
            continue;
        // Until the layer holds a whole image, only a whole image can be sent: paint all of it.
        if (!record.fullImageSent)
            local = whole;
        dc.SetUpdateRect(local, true);
        dc.SetClipRect(local);
        dc.SetOrigin(Point(0, 0));
        const Point savedOffset = drawingOffset_;
        drawingOffset_ = Point(-position.x, -position.y);
        // Only the repainted part: the rest of the layer stays as it was uploaded.
        dc.ClearRect(local);
        overlayWindow->PaintOverlay(dc);
        drawingOffset_ = savedOffset;
        // The paint may have deleted the window, or moved it out of the frame: its record, and the
        // context with it, went too.
        if (!self || FindOverlayRecord(window) != &record)
            return;
        dc.SetUpdateRect(Rect(), false);
        if (highlight)
            dc.FillRect(local, DrawContext::kFill, HotDrawColor(), 255);
        if (record.overlay == nullptr)
            continue;
        const std::shared_ptr<Native::DIBSection> section = dc.GetDIBSection();
        if (section == nullptr)
            return;
        if (local != whole && record.fullImageSent) {
            if (std::unique_ptr<Native::DIBSection> part =
                    Native::DIBSection::Cut(*section, local.Scale(section->scale))) {
                Lumavane::PartialUpdate update;
                update.pieces.push_back(
                    Lumavane::MakePartialPixelBuffer(std::move(part), local.TopLeft().Scale(GetDisplayScale())));
                record.overlay->PartialUpdate(std::move(update));
            }
        } else if (std::unique_ptr<Native::DIBSection> copy = CopyOf(*section)) {
            record.overlay->SetContent(Lumavane::MakePixelBuffer(std::move(copy)));
            record.fullImageSent = true;
        }
        if (record.showPending) {
            record.showPending = false;
            record.overlay->SetVisible(true);
        }
        if (local == whole)
            break;
    }
}

void Frame::Relayout()
{
    InvalidateRect(nullptr, Rect(0, width_ - 1, 0, height_ - 1), true);
    fullBackgroundPending_ = true;
    if (overlayPlatform_ != nullptr) {
        const float scale = GetDisplayScale();
        for (auto& [window, record] : overlayWindows_) {
            const Size size(window->GetWidth(), window->GetHeight());
            for (OffscreenMemoryDrawContext* dc : {&record->overlayContext, &record->animationContext}) {
                dc->Resize(size, scale);
                dc->Clear();
            }
            record->fullImageSent = false;
            if (record->overlay != nullptr)
                SetDevicePosition(*record->overlay, window->GetFramePosition(), scale);
            if (record->animation != nullptr)
                SetDevicePosition(*record->animation, window->GetFramePosition(), scale);
            record->dirty = true;
        }
        for (auto& [window, registration] : customDrawn_) {
            if (registration.handle != nullptr)
                SetDevicePosition(*registration.handle, window->GetFramePosition(), scale);
            if (registration.animation != nullptr)
                SetDevicePosition(*registration.animation, window->GetFramePosition(), scale);
        }
    }
    for (const WindowRef& window : WindowRef::Of(topLevelWindows_))
        RelayoutTree(window.Get());
}

Frame::OverlayRecord* Frame::FindOverlayRecord(const Window* window) const
{
    const auto found = overlayWindows_.find(const_cast<Window*>(window));
    return found != overlayWindows_.end() ? found->second.get() : nullptr;
}

void Frame::RegisterOverlayWindow(OverlayWindow* window)
{
    if (window == nullptr || FindOverlayRecord(window) != nullptr)
        return;
    OverlayRecord& record =
        *overlayWindows_.emplace(window, std::make_unique<OverlayRecord>(window->GetName())).first->second;
    MakeOverlayHandles(record);
    const auto resize = [this, window, &record] { ResizeOverlayRecord(window, record, GetDisplayScale()); };
    window->GetBoundsSignal().Connect(record.trackable, resize);
    window->GetMovedSignal().Connect(record.trackable, resize);
    window->GetVisibleChainChangedSignal().Connect(record.trackable, [this, window, &record](bool visible) {
        OnOverlayVisibilityChanged(window, record, visible);
    });
    ResizeOverlayRecord(window, record, GetDisplayScale());
    if (window->IsVisibleOnScreen()) {
        window->Invalidate();
        record.showPending = true;
    } else {
        if (record.overlay != nullptr)
            record.overlay->SetVisible(false);
        record.showPending = false;
    }
}

void Frame::ResizeOverlayRecord(Window* window, OverlayRecord& record, float scale)
{
    const Size size(window->GetWidth(), window->GetHeight());
    record.overlayContext.Resize(size, scale);
    record.overlayContext.Clear();
    record.fullImageSent = false;
    if (record.animationWindow != nullptr) {
        record.animationContext.Resize(size, scale);
        record.animationContext.Clear();
    }
    if (record.overlay != nullptr)
        SetDevicePosition(*record.overlay, window->GetFramePosition(), scale);
    if (record.animation != nullptr)
        SetDevicePosition(*record.animation, window->GetFramePosition(), scale);
}

void Frame::OnOverlayVisibilityChanged(Window* window, OverlayRecord& record, bool visible)
{
    if (record.overlay == nullptr)
        return;
    if (visible) {
        window->Invalidate();
        record.showPending = true;
    } else {
        record.overlay->SetVisible(false);
        record.showPending = false;
    }
}

void Frame::SetOverlayZOrder(float z, OverlayWindow* window)
{
    OverlayRecord* const record = FindOverlayRecord(window);
    if (record == nullptr)
        return;
    if (record->overlay != nullptr)
        record->overlay->SetZOrder(z);
    if (record->animation != nullptr)
        record->animation->SetZOrder(z);
}

void Frame::AddSmoothAnimationWindow(SmoothAnimationWindow* window)
{
    OverlayRecord* const record = FindOverlayRecord(window);
    if (record == nullptr || record->animationWindow != nullptr)
        return;
    record->animationWindow = window;
    MakeOverlayHandles(*record);
    ResizeOverlayRecord(window, *record, GetDisplayScale());
    window->GetVisibleChainChangedSignal().Connect(record->trackable, [record](bool visible) {
        if (record->animation != nullptr)
            record->animation->SetVisible(visible);
        record->animationClearedPending = !visible;
    });
    if (record->animation != nullptr) {
        const bool visible = window->IsVisibleOnScreen();
        record->animation->SetVisible(visible);
        record->animationClearedPending = !visible;
    }
}

void Frame::AddCustomDrawnAnimation(SmoothAnimationWindow* window)
{
    if (window == nullptr || window->GetFrame() != this || customDrawn_.count(window) != 0)
        return;
    CustomDrawnAnimation& registration = customDrawn_[window];
    if (overlayPlatform_ != nullptr) {
        registration.handle = overlayPlatform_->CreateOverlay();
        registration.animation = overlayPlatform_->CreateAnimation();
    }
}

// Drop formats.

bool Frame::RemoveDropTypes(Window* window)
{
    bool removed = false;
    for (auto it = dropTypes_.begin(); it != dropTypes_.end();) {
        if (std::get<0>(*it) == window) {
            it = dropTypes_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

void Frame::UpdateDropTypes(Window* window)
{
    if (window == nullptr)
        return;
    const bool removed = RemoveDropTypes(window);
    const std::set<DropFormat>& entries = window->GetPublishedEntries();
    if (!removed && entries.empty())
        return;
    for (const DropFormat& entry : entries)
        dropTypes_.emplace(window, entry.first, entry.second);
    PublishDropTypes();
}

std::set<Frame::DropFormat> Frame::GetDropFormats() const
{
    std::set<DropFormat> formats;
    for (const auto& [window, file, name] : dropTypes_)
        formats.emplace(file, name);
    return formats;
}

void Frame::PublishDropTypes()
{
    if (tearingDown_)
        return;
    if (hostWindow_ != nullptr)
        hostWindow_->SetDropFormats(GetDropFormats());
}

Window* Frame::FindDropTarget(Window* window, const std::set<DropFormat>& formats, const Point& framePoint)
{
    if (window == nullptr || !window->IsVisible() || !window->IsEnabled() ||
        !window->GetFrameRect().Contains(framePoint))
        return nullptr;
    const std::vector<Window*>& children = window->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->IsEnabled()) {
            if (Window* const found = FindDropTarget(*it, formats, framePoint))
                return found;
        }
    }
    // Both sets are ordered: one walk over the two finds a shared entry.
    const std::set<DropFormat>& accepted = window->GetPublishedEntries();
    auto a = accepted.begin();
    auto b = formats.begin();
    while (a != accepted.end() && b != formats.end()) {
        if (*a < *b)
            ++a;
        else if (*b < *a)
            ++b;
        else
            return window;
    }
    return nullptr;
}

// Accessibility.

Native::AccessibilityServerRoot* Frame::GetAccessibilityRoot()
{
    if (accessibilityRoot_ == nullptr)
        accessibilityRoot_ = new Native::AccessibilityServerRootWin32(this);
    return accessibilityRoot_;
}

// The frame's layout file.

bool Frame::LoadLayout()
{
    if (layoutKey_.IsEmpty() || canvas_ == nullptr)
        return false;
    return LoadLayoutFile(this, nullptr, layoutKey_);
}

bool Frame::SaveLayout()
{
    if (layoutKey_.IsEmpty() || canvas_ == nullptr)
        return false;
    return SaveLayoutFile(this, nullptr, layoutKey_, LayoutSaveOptions{false, false, false, false, false});
}

void Frame::CopyAreaToClipboard()
{
    auto* const context = dynamic_cast<BaseMemoryDrawContext*>(drawContext_);
    if (context == nullptr)
        return;
    const Rect whole(0, width_ - 1, 0, height_ - 1);
    const Rect area = design_->GetCaptureArea().value_or(whole);
    if (area.IsEmpty())
        return;
    // Excluded for the one paint, without switching design off: the selection stays, and shows
    // again in the paint after.
    const bool excluded = design_->IsDesignExcluded();
    design_->SetDesignExcluded(true);
    InvalidateRect(nullptr, whole, true);
    Paint(false);
    const std::shared_ptr<DIBits> snapshot = context->Snapshot();
    design_->SetDesignExcluded(excluded);
    InvalidateRect(nullptr, whole, true);
    Paint(false);
    if (snapshot == nullptr || snapshot->pixels == nullptr)
        return;

    const Rect copied = ClampToBits(area, *snapshot);
    const auto width = static_cast<uint32_t>(copied.Width());
    const auto height = static_cast<uint32_t>(copied.Height());
    constexpr uint32_t kHeaderSize = 40;
    constexpr int32_t kPixelsPerMetre = 72;
    std::vector<uint8_t> bytes;
    bytes.reserve(kHeaderSize + size_t{width} * height * 4);
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(kHeaderSize, 4);
    put(width, 4);
    put(height, 4);  // positive: bottom row first
    put(1, 2);
    put(32, 2);
    put(0, 4);
    put(width * height * 4, 4);
    put(kPixelsPerMetre, 4);
    put(kPixelsPerMetre, 4);
    put(0, 4);
    put(0, 4);
    for (int32_t y = copied.y2; y >= copied.y1; --y) {
        const uint32_t* pixel = snapshot->pixels.get() + int64_t{y} * snapshot->stride + copied.x1;
        for (uint32_t x = 0; x < width; ++x)
            put(pixel[x], 4);
    }
    Util::SetClipboard(nativeHandle_, Win::CF_DIB, bytes, String());
}

}  // namespace UI
