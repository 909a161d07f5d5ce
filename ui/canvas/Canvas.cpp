#include "ui/canvas/Canvas.h"

#include <algorithm>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/TickCount.h"
#include "platform/win/Window.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"
#include "ui/palette/Palette.h"

namespace UI {

Canvas::Canvas(const String& layoutFolder)
    : styleSheet_(std::make_shared<Util::StyleSheet>()), layoutFolder_(layoutFolder)
{
    AddCanvasTypes(serializer_);
    focusIndicatorFactory_ = [](Frame* frame) -> FocusIndicatorBase* { return new FocusIndicator(frame, nullptr); };
}

Canvas::~Canvas()
{
    preTickHook = nullptr;
    tickTimer_.reset();
}

void Canvas::PopPaintWindow(Window* window)
{
    if (!paintStack_.empty() && paintStack_.back() == window)
        paintStack_.pop_back();
}

void Canvas::AddFrame(Frame* frame)
{
    if (frame != nullptr && std::find(frames_.begin(), frames_.end(), frame) == frames_.end())
        frames_.push_back(frame);
}

void Canvas::RemoveFrame(Frame* frame)
{
    frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
    if (activeFrame_ == frame)
        activeFrame_ = nullptr;
    if (keyFrame_ == frame)
        keyFrame_ = nullptr;
}

void Canvas::SetKeyValueRoot(Controller::KeyValueCoding* root)
{
    keyValueRoot_ = root;
    serializer_.SetContext<Controller::KeyValueCoding*>(root);
}

boost::any Canvas::ValueForKey(const String& key)
{
    return keyValueRoot_ != nullptr ? keyValueRoot_->ValueForKey(key) : boost::any();
}

}  // namespace UI

namespace UI {

// --- Focus indicator, tick, tool-tip state, design aid ---

void Canvas::StartTickTimer()
{
    if (!tickEnabled_)
        return;
    tickTimer_.reset();
    tickTimer_ = std::make_unique<SimpleTimer>(
        [this] {
            if (preTickHook) {
                if (inPreTickHook_)
                    return;
                inPreTickHook_ = true;
                preTickHook();
                inPreTickHook_ = false;
            }
            Tick();
        },
        tickIntervalMs_, false, uiGuard_, SimpleTimer::kNormalPriorityMode);
}

bool Canvas::IsTickTimerRunning() const
{
    return tickTimer_ != nullptr && tickTimer_->IsRunning();
}

void Canvas::Tick()
{
    // By index, the count read again each time: a tick's work may make or destroy frames.
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        Frame* const frame = frames_[i];
        frame->GetWindowAnimator().Tick();
        if (i < frames_.size() && frames_[i] == frame) {
            frame->GetDesign().UpdateDesignModeState();
            frame->CheckFocusIndicatorTimeout();
        }
    }
    UpdateDynamicHelp();
}

namespace {

Frame* FindFrameUnderCursor(const std::vector<Frame*>& frames)
{
    Win::POINT cursor{};
    if (!Win::GetCursorPos(&cursor))
        cursor = Win::POINT{};
    const Win::HWND under = Native::PlatformSupportFactoryImpl::Get().WindowFromPoint(Point(cursor.x, cursor.y));
    if (under == nullptr)
        return nullptr;
    for (Frame* frame : frames) {
        if (frame->GetNativeHandle() == under)
            return frame;
    }
    return nullptr;
}

// The deepest visible window at the point (frame coordinates) with a help layout key, children
// first from the topmost.
Window* FindHelpWindow(Window* window, const Point& point)
{
    if (window == nullptr || !window->IsVisible() || !window->GetFrameRect().Contains(point))
        return nullptr;
    const std::vector<Window*>& children = window->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Window* found = FindHelpWindow(*it, point))
            return found;
    }
    const std::optional<String>& key = window->GetHelpLayoutKey();
    return key && !key->IsEmpty() ? window : nullptr;
}

}  // namespace

void Canvas::UpdateDynamicHelp()
{
    if (commandManager_.FindCommand(kDynamicHelpCommand) == nullptr)
        return;
    Frame* const frame = FindFrameUnderCursor(frames_);
    if (frame == nullptr || frame->GetDesign().IsDesignOn())
        return;
    const Point point = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    const std::vector<Window*>& windows = frame->GetTopLevelWindows();
    Window* const indicator = frame->GetFocusIndicatorWindow();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it == nullptr || *it == indicator)
            continue;
        Window* const found = FindHelpWindow(*it, point);
        if (found == nullptr)
            continue;
        if (found == lastHelpWindow_)
            return;
        lastHelpWindow_ = found;
        const std::optional<String> key = found->GetStringProperty("HelpLayoutKey");
        if (key && !key->IsEmpty()) {
            Command::SetDynamicHelpLayoutCommand command(kDynamicHelpCommand, found, *key);
            commandManager_.Invoke(command);
        }
        return;
    }
}

void Canvas::CancelToolTip()
{
    if (toolTip_.shownFor != nullptr) {
        toolTip_.hideTick = Win::GetTickCount();
        toolTip_.recentlyHidden = true;
    }
    toolTip_.shownFor = nullptr;
}

void Canvas::SetToolTipWindow(Window* window)
{
    toolTip_ = ToolTipState();
    toolTip_.toolTipWindow = window;
}

void Canvas::ForgetWindow(Window* window)
{
    if (window == nullptr)
        return;
    if (toolTip_.candidate == window)
        toolTip_.candidate = nullptr;
    if (toolTip_.shownFor == window)
        CancelToolTip();
    if (toolTip_.toolTipWindow == window) {
        CancelToolTip();
        toolTip_.hideTick = Win::GetTickCount();
        toolTip_.recentlyHidden = false;
        toolTip_.toolTipWindow = nullptr;
    }
    if (lastHelpWindow_ == window)
        lastHelpWindow_ = nullptr;
}

}  // namespace UI
