#include "ui/core/FrameFocus.h"

#include <algorithm>
#include <memory>

#include "platform/system/TickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameDialogInterface.h"
#include "ui/core/FrameInput.h"
#include "ui/core/FrameTool.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"
#include "ui/core/ZOrder.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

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

void FrameFocus::KeepFocusIndicatorOnTop()
{
    Window* const indicator = GetFocusIndicatorWindow();
    const std::vector<Window*>& windows = frame_.GetTopLevelWindows();
    if (indicator != nullptr && !windows.empty() && windows.back() != indicator)
        frame_.MoveTopLevelToTop(indicator);
}

void FrameFocus::RemoveFromFocusChain(Window* window)
{
    const auto [first, last] = chainPlaces_.equal_range(window);
    for (auto place = first; place != last; ++place) {
        focusChain_[place->second] = nullptr;
        ++chainHoles_;
    }
    chainPlaces_.erase(first, last);
    // Compacted once half the places are holes, so that the chain stays linear in its windows.
    if (chainHoles_ > 64 && chainHoles_ * 2 > focusChain_.size())
        CompactFocusChain();
}

void FrameFocus::CompactFocusChain() const
{
    if (chainHoles_ == 0)
        return;
    focusChain_.erase(std::remove(focusChain_.begin(), focusChain_.end(), nullptr), focusChain_.end());
    chainPlaces_.clear();
    for (std::size_t i = 0; i < focusChain_.size(); ++i)
        chainPlaces_.emplace(focusChain_[i], i);
    chainHoles_ = 0;
}

const std::vector<Window*>& FrameFocus::GetFocusChain() const
{
    CompactFocusChain();
    return focusChain_;
}

void FrameFocus::MakeFocusIndicator()
{
    if (Window* old = focusIndicatorWindow_)
        delete old;
    focusIndicator_ = nullptr;
    focusIndicatorWindow_ = nullptr;
    if (frame_.GetCanvas() != nullptr && frame_.GetCanvas()->GetFocusIndicatorFactory()) {
        FocusIndicatorBase* const made = frame_.GetCanvas()->GetFocusIndicatorFactory()(&frame_);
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
}

void FrameFocus::AddToFocusChain(Window* window)
{
    if (window == nullptr || chainPlaces_.count(window) != 0)
        return;
    chainPlaces_.emplace(window, focusChain_.size());
    focusChain_.push_back(window);
}

void FrameFocus::ForgetFocusIndicator(Window* window)
{
    if (window == focusIndicatorWindow_) {
        focusIndicator_ = nullptr;
        focusIndicatorWindow_ = nullptr;
    }
}

void FrameFocus::ForgetFocus(Window* window)
{
    if (focusedWindow_ != nullptr && focusedWindow_->IsDescendantOf(window)) {
        // The flags go with the focus, so that no ancestor is left focus-within.
        Window* const focused = focusedWindow_;
        focusedWindow_ = nullptr;
        focused->SetFocused(false);
    }
    if (pendingFocus_ != nullptr && pendingFocus_->IsDescendantOf(window))
        pendingFocus_ = nullptr;
}

void FrameFocus::SetFocusWindow(Window* window)
{
    if (window != nullptr && window->GetFocusProxy() != nullptr)
        window = window->GetFocusProxy();
    if (window == focusedWindow_)
        return;
    Window* const previous = focusedWindow_;
    if (frame_.GetCanvas() != nullptr && frame_.GetCanvas()->GetTakeFocus() && frame_.GetNativeHandle() != nullptr &&
        !Native::PlatformSupportFactoryImpl::Get().HasFocus(FrameInput::NativeWindow(frame_.GetNativeHandle()))) {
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
        if (frame_.GetExistingAccessibilityRoot() != nullptr)
            frame_.GetExistingAccessibilityRoot()->FocusMoved(window);
        UpdateFocusIndicator(false);
        focusSignal_.Emit(window);
    }
}

void FrameFocus::SetFocusTo(uint32_t direction, Quendle::CanFocus* focusable)
{
    if (focusable == nullptr) {
        SetFocusWindow(nullptr);
        return;
    }
    Quendle::CanFocus* const redirected = focusable->RedirectFocus(direction);
    SetFocusWindow(AsWindow(redirected != nullptr ? redirected : focusable));
    ShowFocusIndicator();
}

void FrameFocus::SetFocusChain(const std::vector<Window*>& windows)
{
    focusChain_.clear();
    chainPlaces_.clear();
    chainHoles_ = 0;
    for (Window* window : windows) {
        if (window == nullptr)
            continue;
        Window* const member = window->GetFocusProxy() != nullptr ? window->GetFocusProxy() : window;
        chainPlaces_.emplace(member, focusChain_.size());
        focusChain_.push_back(member);
    }
    if (focusedWindow_ != nullptr && !focusedWindow_->IsVisibleOnScreen())
        SetFocusWindow(nullptr);
}

void FrameFocus::MoveFocusByTab(bool backward)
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
    else if (Quendle::CanFocus* root = AsFocusable(frame_.GetRootWindow()); root != nullptr && root->AcceptsFocus())
        next = root;
    else
        next = FindFocusableWindow(direction, frame_.GetRootWindow());
    SetFocusTo(direction, next);
}

void FrameFocus::MoveFocus(bool forward)
{
    CompactFocusChain();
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

void FrameFocus::ShowFocusIndicator()
{
    const bool wasShown = focusIndicatorShown_;
    focusIndicatorShown_ = true;
    focusIndicatorTime_ = Win::GetTickCount();
    if (!wasShown && focusedWindow_ != nullptr)
        focusedWindow_->OnFocusIndicatorChanged();
    UpdateFocusIndicator(false);
}

void FrameFocus::UpdateFocusIndicator(bool immediate)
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
        frame_.GetWindowAnimator().CancelWindow(indicator);
        focusIndicator_->ClearMove();
    }
    indicator->SetBounds(r);
    if (indicatorRef)
        indicator->Show();
}

void FrameFocus::CheckFocusIndicatorTimeout()
{
    if (!focusIndicatorShown_ || !focusIndicatorAutoHide_ ||
        Win::TickWithin(focusIndicatorTime_, Win::GetTickCount(), Frame::kFocusIndicatorTimeoutMs))
        return;
    focusIndicatorShown_ = false;
    focusIndicatorTime_ = 0;
    if (focusedWindow_ != nullptr)
        focusedWindow_->OnFocusIndicatorChanged();
    UpdateFocusIndicator(false);
}

void FrameFocus::OnHostFocusLost()
{
    if (frame_.GetNativeHandle() == nullptr)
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

bool FrameFocus::HandleKey(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat)
{
    if (frame_.IsInputBlocked())
        return false;
    // A key may open a modal loop (design mode's search field) in which the host closes the
    // editor: nothing of the frame is touched once it went.
    const std::weak_ptr<void> alive = frame_.GetTrackableInternals();
    FrameInput::InputSourceScope source(frame_, Frame::kKeyInput);
    bool consumedByShortcut = false;
    const bool handled = HandleKeyEvent(kind, key, character, modifiers, repeat, consumedByShortcut);
    if (alive.expired()) {
        source.Forget();
        return true;
    }
    if (handled) {
        if (!consumedByShortcut && !frame_.IsTearingDown())
            ShowFocusIndicator();
        return true;
    }
    Frame* const keyFrame = frame_.GetCanvas() != nullptr ? frame_.GetCanvas()->GetKeyFrame() : nullptr;
    if (keyFrame != nullptr && keyFrame != &frame_)
        return keyFrame->HandleKey(kind, key, character, modifiers, repeat);
    return false;
}

bool FrameFocus::HandleKeyEvent(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat,
                                bool& consumedByShortcut)
{
    if (frame_.GetNativeHandle() == nullptr)
        return false;
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    if (kind == Frame::kKeyDown && frame_.GetCanvas() != nullptr && platform.IsControlDown() &&
        platform.IsShiftDown() && platform.IsAltDown() && (character == u'd' || character == u'D')) {
        frame_.GetCanvas()->SetDesignMode(!frame_.GetCanvas()->IsDesignMode());
        consumedByShortcut = true;
        return true;
    }
    constexpr uint32_t kF4Key = 0x73;
    constexpr uint32_t kSpaceKey = 0x20;
    const bool altDown = platform.IsAltDown();
    // Design mode's keys may run its search field's loop, in which the host may close the editor.
    const std::weak_ptr<void> alive = frame_.GetTrackableInternals();
    // Alt+F4 and Alt+Space stay the system's even in design mode.
    FrameTool* const tool = frame_.GetTool();
    if (tool != nullptr && tool->IsOn() && !(altDown && (key == kF4Key || key == kSpaceKey)) &&
        tool->OnKeyDown(kind, key, repeat)) {
        consumedByShortcut = true;
        if (alive.expired())
            return true;
        tool->OnEventTaken();
        return true;
    }
    if (tool != nullptr && tool->OnToolKey(kind, key, altDown)) {
        consumedByShortcut = true;
        return true;
    }
    if (frame_.GetRootWindow() != nullptr &&
        DispatchKeyEvent(kind, frame_.GetRootWindow(), key, character, modifiers, repeat))
        return true;
    // A dialog coming or going takes no keys, and nothing behind it does either.
    if (frame_.TransitioningDialog() != nullptr)
        return false;
    if (kind == Frame::kKeyDown && key == Frame::kTabKey) {
        const bool backward = (modifiers & Frame::kShift) != 0;
        tabSignal_.Emit(backward);
        // Focus navigation answers for Tab even when nothing can take the focus. Without it, Tab
        // travels on to the focused window as any other key does.
        if (tabFocusWalk_) {
            MoveFocusByTab(backward);
            return true;
        }
    }
    if (FrameDialogInterface* const active = frame_.VisibleActiveDialog()) {
        Window* const dialog = active->GetDialogWindow();
        if (kind == Frame::kKeyDown && dialog->OnKeyDown(key, modifiers, repeat))
            return true;
        if (kind == Frame::kKeyUp && dialog->OnKeyUp(key, modifiers))
            return true;
    }
    // From the focused window up, stopping before the root, which had its turn. A window that
    // refuses the key may delete itself (an inline editor closing on Escape) or its parent: the
    // key goes on to its parent while that lives, and the walk ends when nothing is left.
    WindowRef next(focusedWindow_);
    for (Window* window = next.Get(); window != nullptr && window != frame_.GetRootWindow(); window = next.Get()) {
        const WindowRef parent(window->GetParent());
        if (DispatchKeyEvent(kind, window, key, character, modifiers, repeat))
            return true;
        next = next ? WindowRef(next.Get()->GetParent()) : parent;
    }
    return false;
}

bool FrameFocus::DispatchKeyEvent(uint32_t kind, Window* window, uint32_t key, char16_t character, uint32_t modifiers,
                                  bool repeat)
{
    if (window == nullptr)
        return false;
    const FrameInput::InputSourceScope source(frame_, Frame::kKeyInput);
    const WindowRef self(window);
    if (Window* const target = frame_.GetInput().ForwardTargetOf(window)) {
        const FrameInput::DepthScope depth(frame_.GetInput());
        if (DispatchKeyEvent(kind, target, key, character, modifiers, repeat))
            return true;
        if (!self)
            return false;
    }
    if (kind == Frame::kKeyUp)
        return window->OnKeyUp(key, modifiers);
    return window->OnKeyDown(key, modifiers, repeat);
}

}  // namespace UI
