#include "ui/core/Frame.h"

#include <algorithm>

#include "QxBase/Util/Clipboard.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FrameDialogInterface.h"
#include "ui/core/FrameDropTargets.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/FrameTool.h"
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

FrameToolCreator toolCreator = nullptr;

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

void SetFrameToolCreator(FrameToolCreator creator)
{
    toolCreator = creator;
}

FrameToolCreator GetFrameToolCreator()
{
    return toolCreator;
}

Frame::Frame(Canvas* canvas, const Point& origin, const Rect& rect, const String& name)
    : Object(name), FrameSurface(canvas, origin, rect), focus_(std::make_unique<FrameFocus>(*this)),
      input_(std::make_unique<FrameInput>(*this)), overlays_(std::make_unique<FrameOverlays>(*this)),
      dropTargets_(std::make_unique<FrameDropTargets>(*this)), animator_(std::make_unique<WindowAnimator>(this))
{
    if (toolCreator != nullptr)
        tool_ = toolCreator(*this);
    if (host_.canvas != nullptr) {
        host_.canvas->AddFrame(this);
        if (!host_.canvas->HasFonts()) {
            const auto font = std::make_shared<Font>(host_.canvas, FontDescription("Arial", 11));
            for (int32_t id = 0; id <= 2; ++id)
                host_.canvas->SetFont(id, font);
        }
    }
    dirtyRects_.push_back(rect_);
}

FrameSurface* FrameSurface::Of(Frame* frame)
{
    return frame;
}

const FrameSurface* FrameSurface::Of(const Frame* frame)
{
    return frame;
}

Controller::KeyValueCoding* FrameSurface::KeysOf(Frame* frame)
{
    return frame;
}

FrameFocus* FrameFocus::Of(Frame* frame)
{
    return frame != nullptr ? &frame->GetFocus() : nullptr;
}

FrameInput* FrameInput::Of(Frame* frame)
{
    return frame != nullptr ? &frame->GetInput() : nullptr;
}

FrameOverlays* FrameOverlays::Of(Frame* frame)
{
    return frame != nullptr ? &frame->GetOverlays() : nullptr;
}

void Frame::SetTool(std::unique_ptr<FrameTool> tool)
{
    tool_ = std::move(tool);
}

FrameDialogInterface* Frame::VisibleActiveDialog() const
{
    return activeDialog_ != nullptr && activeDialog_->GetDialogWindow()->IsVisibleOnScreen() ? activeDialog_ : nullptr;
}

FrameDialogInterface* Frame::TransitioningDialog() const
{
    FrameDialogInterface* const dialog = VisibleActiveDialog();
    return dialog != nullptr && dialog->IsDialogTransitioning() ? dialog : nullptr;
}

Frame::~Frame()
{
    if (!tearingDown_) {
        tearingDown_ = true;
        if (accessibilityRoot_ != nullptr)
            accessibilityRoot_->Detach();
        input_->DropCapture();
        // Deleting a window clears its slot in the list (tearing down), and its destructor may
        // delete others: walk references.
        for (const WindowRef& ref : WindowRef::Of(topLevelWindows_)) {
            Window* const window = ref.Get();
            if (window != nullptr && window->IsOwnedByParent() &&
                std::find(topLevelWindows_.begin(), topLevelWindows_.end(), window) != topLevelWindows_.end())
                delete window;
        }
        if (host_.canvas != nullptr) {
            host_.canvas->RemoveFrame(this);
            if (tool_ != nullptr)
                tool_->OnFrameTearDown();
        }
    }
    // Windows that outlive the frame (not owned) must not reach it any more.
    for (Window* window : topLevelWindows_) {
        if (window != nullptr)
            Window::SetFrame(window, nullptr);
    }
    overlays_->Clear();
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
    return host_.canvas != nullptr && host_.canvas->GetCommandManager().Invoke(invocation);
}

bool Frame::PreviewMouseEvent(uint32_t, Point&, uint32_t, float, float)
{
    return false;
}

boost::any Frame::ValueForKey(const String& key)
{
    return host_.canvas != nullptr ? host_.canvas->ValueForKey(key) : boost::any();
}

void Frame::AttachHost(Win::WindowHandle handle, DrawContext* drawContext)
{
    if (handle == host_.nativeHandle && drawContext == drawContext_)
        return;
    host_.nativeHandle = handle;
    drawContext_ = drawContext;
    // A new attachment posts its update afresh; the requests made while attaching (the indicator's
    // hiding among them) share that one message.
    if (host_.hostWindow != nullptr)
        host_.hostWindow->ResetUpdateThrottle();
    focus_->MakeFocusIndicator();
    if (host_.hostWindow != nullptr) {
        // The host's overlay lives with its native window: none while detached.
        overlays_->SetOverlayPlatform(handle != nullptr ? host_.hostWindow->GetAnimationService() : nullptr);
        if (handle != nullptr) {
            displayScale_ = host_.hostWindow->GetDisplayScale();
            scaleKnown_ = true;
        }
    }
    if (drawContext_ != nullptr)
        drawContext_->SetOwnerOrigin(&origin_);
    dirtyRects_.assign(1, Rect(0, width_ - 1, 0, height_ - 1));
    backgroundDirty_ = true;
    overlays_->MarkAllDirty();
    if (host_.hostWindow != nullptr) {
        input_->SetMouseInside(handle != nullptr && host_.hostWindow->IsMouseOver());
        if (handle != nullptr)
            host_.hostWindow->RequestUpdate();
    }
}

float FrameSurface::GetDisplayScale() const
{
    return host_.hostWindow != nullptr ? host_.hostWindow->GetDisplayScale() : 1.0f;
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

void FrameSurface::SetRootWindow(Window* window)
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
    focus_->KeepFocusIndicatorOnTop();
}

void Frame::RemoveTopLevelWindow(Window* window)
{
    if (tearingDown_ || window == nullptr)
        return;
    topLevelWindows_.erase(std::remove(topLevelWindows_.begin(), topLevelWindows_.end(), window),
                           topLevelWindows_.end());
}

void Frame::PlaceTopLevelAbove(Window* window, Window* other)
{
    if (!tearingDown_ && ZOrder::MoveAbove(topLevelWindows_, window, other))
        focus_->KeepFocusIndicatorOnTop();
}

void Frame::MoveTopLevelToTop(Window* window)
{
    ZOrder::MoveAbove(topLevelWindows_, window, static_cast<Window*>(nullptr));
}

void Frame::PlaceTopLevelBelow(Window* window, Window* other)
{
    if (!tearingDown_ && ZOrder::MoveBelow(topLevelWindows_, window, other))
        focus_->KeepFocusIndicatorOnTop();
}

Window* Frame::GetTopLevelWindow(uint32_t index) const
{
    return index < topLevelWindows_.size() ? topLevelWindows_[index] : nullptr;
}

void Frame::OnWindowAdded(Window* window)
{
    if (window == nullptr)
        return;
    focus_->AddToFocusChain(window);
    // Re-registering a window drops its record first (a move inside the frame does that too); a
    // constructed overlay window gets its layer back here. One under construction is not an
    // overlay window yet and registers itself.
    if (auto* overlay = dynamic_cast<OverlayWindow*>(window); overlay != nullptr)
        RegisterOverlayWindow(overlay);
    if (accessibilityRoot_ != nullptr)
        accessibilityRoot_->WindowAdded(window);
    if (!tearingDown_)
        dropTargets_->UpdateDropTypes(window);
}

void Frame::OnWindowRemoved(Window* window)
{
    if (window == nullptr)
        return;
    if (host_.canvas != nullptr)
        host_.canvas->ForgetWindow(window);
    animator_->CancelWindow(window);
    focus_->ForgetFocusIndicator(window);
    if (accessibilityRoot_ != nullptr)
        accessibilityRoot_->WindowRemoved(window);
    focus_->RemoveFromFocusChain(window);
    overlays_->ForgetWindow(window);
    if (!tearingDown_ && dropTargets_->RemoveDropTypes(window))
        dropTargets_->PublishDropTypes();
    input_->ForgetHover(window);
    focus_->ForgetFocus(window);
    input_->ForgetCapture(window);
    // A dialog going away while active leaves no dialog that still drops input.
    if (activeDialog_ != nullptr && activeDialog_->GetDialogWindow()->IsDescendantOf(window))
        activeDialog_ = nullptr;
    dropTargets_->ForgetDropWindow(window);
    if (rootWindow_ == window)
        rootWindow_ = nullptr;
    if (tool_ != nullptr)
        tool_->OnWindowRemoved(window);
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
    focus_->SetFocusWindow(window);
}

void Frame::SetFocusTo(uint32_t direction, Quendle::CanFocus* focusable)
{
    focus_->SetFocusTo(direction, focusable);
}

void Frame::SetFocusChain(const std::vector<Window*>& windows)
{
    focus_->SetFocusChain(windows);
}

void Frame::MoveFocus(bool forward)
{
    focus_->MoveFocus(forward);
}

void Frame::OnHostFocusLost()
{
    focus_->OnHostFocusLost();
}

void Frame::ShowFocusIndicator()
{
    focus_->ShowFocusIndicator();
}

void Frame::UpdateFocusIndicator(bool immediate)
{
    focus_->UpdateFocusIndicator(immediate);
}

Window* Frame::GetFocusIndicatorWindow() const
{
    return focus_->GetFocusIndicatorWindow();
}

Menu* Frame::GetSharedContextMenu() const
{
    return sharedMenuRef_ ? sharedMenu_->GetMenu() : nullptr;
}

void Frame::SetSharedContextMenu(FrameMenuInterface* menu)
{
    sharedMenu_ = menu;
    sharedMenuRef_ = WindowRef(menu != nullptr ? menu->GetMenuWindow() : nullptr);
}

void Frame::SetMouseCapture(Window* window)
{
    input_->SetMouseCapture(window);
}

void Frame::ReleaseMouseCapture(Window* window)
{
    input_->ReleaseMouseCapture(window);
}

void FrameSurface::ActivateHostWindow()
{
    if (host_.nativeHandle == nullptr || host_.canvas == nullptr || !host_.canvas->GetTakeFocus())
        return;
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    if (!platform.HasFocus(FrameInput::NativeWindow(host_.nativeHandle)))
        platform.SetFocus(FrameInput::NativeWindow(host_.nativeHandle));
}

bool Frame::HandleMouseEvent(uint32_t kind, const Point& hostPoint, uint32_t modifiers, float dx, float dy)
{
    return input_->HandleMouseEvent(kind, hostPoint, modifiers, dx, dy);
}

bool Frame::HitTestVisit(const Point& framePoint, WindowVisitor& visitor)
{
    return input_->HitTestVisit(framePoint, visitor);
}

bool Frame::VisitWindowsAt(Window* window, const Point& framePoint, WindowVisitor& visitor)
{
    return input_->VisitWindowsAt(window, framePoint, visitor);
}

bool Frame::DispatchMouseEvent(uint32_t kind, Window* window, const Point& point, uint32_t modifiers, float dx,
                               float dy)
{
    return input_->DispatchMouseEvent(kind, window, point, modifiers, dx, dy);
}

void Frame::UpdateMouseOver(const Point& framePoint, uint32_t modifiers, bool mouseLeft)
{
    input_->UpdateMouseOver(framePoint, modifiers, mouseLeft);
}

void Frame::CollectHoverWindows(Window* window, std::set<Window*>& hover, const Point& framePoint)
{
    FrameInput::CollectHoverWindows(window, hover, framePoint);
}

bool Frame::HandleKey(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat)
{
    return focus_->HandleKey(kind, key, character, modifiers, repeat);
}

bool Frame::DispatchKeyEvent(uint32_t kind, Window* window, uint32_t key, char16_t character, uint32_t modifiers,
                             bool repeat)
{
    return focus_->DispatchKeyEvent(kind, window, key, character, modifiers, repeat);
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
        OverlayRecord* const record = overlays_->FindOverlayRecord(host);
        // An overlay window that has no layer (yet) has nothing to repaint.
        if (record == nullptr)
            return;
        record->dirty = true;
    } else {
        backgroundDirty_ = true;
    }
    if (host_.nativeHandle != nullptr && host_.hostWindow != nullptr) {
        host_.hostWindow->InvalidateNative(clipped);
        if (immediate)
            host_.hostWindow->RequestUpdate();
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
        std::unique_ptr<Native::DIBSection> copy = FrameOverlays::CopyOf(section);
        if (copy == nullptr)
            return std::nullopt;
        return Lumavane::MakePixelBuffer(std::move(copy));
    }
    Lumavane::PixelBuffer image;
    image.size = Size(section.width, section.height);
    return image;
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
    if (Lumavane::LumavaneInterface* const overlayPlatform = overlays_->GetOverlayPlatform()) {
        const float rate = overlayPlatform->GetNominalFrameRate();
        frameRate_ = overlayPlatform->GetFrameRate();
        const bool changed = refreshRateKnown_ && rate != refreshRate_;
        if (!refreshRateKnown_ || changed) {
            refreshRate_ = rate;
            refreshRateKnown_ = true;
            overlays_->GetRenderer().SetRefreshRate(rate);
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
    overlays_->DrawDirtyOverlays(rects, highlight);
    SetOperationHighlight(operationHighlight);
    if (!dirtyRects_.empty() && host_.nativeHandle != nullptr && host_.hostWindow != nullptr)
        host_.hostWindow->RequestUpdate();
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
        Lumavane::LumavaneInterface* const overlayPlatform = overlays_->GetOverlayPlatform();
        if (overlayPlatform != nullptr && !fullBackgroundPending_) {
            if (section != nullptr) {
                if (std::optional<Lumavane::PartialPixelBuffer> piece =
                        BackgroundPiece(*overlayPlatform, *section, area.Scale(section->scale)))
                    overlayPlatform->UpdatePartialBackground(std::move(*piece));
            }
        }
    }
    // The whole image goes before the present: a software service composes its layers into this
    // very context, and they must be in what is shown.
    if (fullBackgroundPending_) {
        Lumavane::LumavaneInterface* const overlayPlatform = overlays_->GetOverlayPlatform();
        if (overlayPlatform == nullptr) {
            fullBackgroundPending_ = false;
        } else if (section != nullptr) {
            // Without pixels the upload waits for a pass that has them.
            if (std::optional<Lumavane::PixelBuffer> image = BackgroundImage(*overlayPlatform, *section)) {
                // A window larger than the frame (held to its size limits) shows the page beyond.
                overlayPlatform->SetSurroundColor(backgroundColor_ & 0xFFFFFFu);
                overlayPlatform->UpdateBackground(std::move(*image));
                fullBackgroundPending_ = false;
            }
        }
    }
    dc.Present(rects, host_.nativeHandle);
}

void Frame::PaintDesignOverlay(const Rect& area)
{
    // The design object draws its selection marks in frame coordinates. An excluded frame that
    // is still on (a copy of its pixels under way) shows none.
    if (tool_ == nullptr || !tool_->IsOn() || tool_->IsExcluded())
        return;
    drawContext_->SetClipRect(area);
    drawContext_->SetOrigin(Point(0, 0));
    tool_->PaintOverlay(*drawContext_);
}

void Frame::Relayout()
{
    InvalidateRect(nullptr, Rect(0, width_ - 1, 0, height_ - 1), true);
    fullBackgroundPending_ = true;
    overlays_->Relayout();
    for (const WindowRef& window : WindowRef::Of(topLevelWindows_))
        RelayoutTree(window.Get());
}

void Frame::RegisterOverlayWindow(OverlayWindow* window)
{
    overlays_->RegisterOverlayWindow(window);
}

void Frame::SetOverlayZOrder(float z, OverlayWindow* window)
{
    overlays_->SetOverlayZOrder(z, window);
}

void Frame::AddSmoothAnimationWindow(SmoothAnimationWindow* window)
{
    overlays_->AddSmoothAnimationWindow(window);
}

void Frame::UpdateDropTypes(Window* window)
{
    dropTargets_->UpdateDropTypes(window);
}

void Frame::PublishDropTypes()
{
    dropTargets_->PublishDropTypes();
}

Window* Frame::FindDropTarget(Window* window, const std::set<DropFormat>& formats, const Point& framePoint)
{
    return FrameDropTargets::FindDropTarget(window, formats, framePoint);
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
    if (layoutKey_.IsEmpty() || host_.canvas == nullptr)
        return false;
    return LoadLayoutFile(this, nullptr, layoutKey_);
}

bool Frame::SaveLayout()
{
    if (layoutKey_.IsEmpty() || host_.canvas == nullptr)
        return false;
    return SaveLayoutFile(this, nullptr, layoutKey_, LayoutSaveOptions{false, false, false, false, false});
}

void Frame::CopyAreaToClipboard()
{
    auto* const context = dynamic_cast<BaseMemoryDrawContext*>(drawContext_);
    if (context == nullptr)
        return;
    const Rect whole(0, width_ - 1, 0, height_ - 1);
    const Rect area = (tool_ != nullptr ? tool_->GetCaptureArea() : std::nullopt).value_or(whole);
    if (area.IsEmpty())
        return;
    // Excluded for the one paint, without switching design off: the selection stays, and shows
    // again in the paint after.
    const bool excluded = tool_ != nullptr && tool_->IsExcluded();
    if (tool_ != nullptr)
        tool_->SetExcluded(true);
    InvalidateRect(nullptr, whole, true);
    Paint(false);
    const std::shared_ptr<DIBits> snapshot = context->Snapshot();
    if (tool_ != nullptr)
        tool_->SetExcluded(excluded);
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
    Util::SetClipboard(host_.nativeHandle, Win::CF_DIB, bytes, String());
}

}  // namespace UI
