#include "ui/controls/DialogBase.h"

#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Edit.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowAnimator.h"

namespace UI {
namespace Dialog {

namespace {

Rect Moved(const Rect& rect, int32_t dy)
{
    return Rect(rect.x1, rect.x2, rect.y1 + dy, rect.y2 + dy);
}

// The rectangle's width, one pixel high at its top.
Rect TopStrip(const Rect& rect)
{
    return Rect(rect.x1, rect.x2, rect.y1, rect.y1);
}

// No width, at the rectangle's left edge.
Rect LeftEdge(const Rect& rect)
{
    return Rect(rect.x1, rect.x1 - 1, rect.y1, rect.y2);
}

Rect EmptyAt(const Point& point)
{
    return Rect(point.x, point.x - 1, point.y, point.y - 1);
}

template <typename... Types>
bool IsOneOf(const Window* window)
{
    return ((dynamic_cast<const Types*>(window) != nullptr) || ...);
}

// The controls whose content fades in and out with the dialog; the others are left alone.
bool IsFadeable(const Window* window)
{
    return IsOneOf<SliderGroupBase, Text, MultiText, PushButton, CheckBox, ListBox, ComboBox, PixmapButton, RadioButton,
                   Edit>(window);
}

// Every window enabled from this one up.
bool IsEnabledOnScreen(const Window* window)
{
    for (; window != nullptr; window = window->GetParent()) {
        if (!window->IsEnabled())
            return false;
    }
    return true;
}

}  // namespace

Base::Base(Frame* frame, const String& name, const String& caption, int style)
    : Window(frame, nullptr, String("Dialog %1").Arg(name)), caption_(caption), style_(style)
{
    borderBox_ = new Box(frame, this, "Border Box", Box::kOutlined);
    topBox_ = new Box(frame, this, "Top Box", Box::kFilled);
    interiorBox_ = new Box(frame, this, "Interior Box", Box::kFilled);
    captionText_ = new Text(frame, this, "Caption Text", caption_);
    captionText_->SetDesignerMode(4);
    captionLine_ = new Line(frame, this, "Caption Line");
    if (style_ == 1 || style_ == 2) {
        captionText_->Hide();
        captionLine_->Hide();
    }
    ApplyColors();
    Hide();
    SetBounds(50, 50, 300, 100);
    Layout();
    contentRoots_.push_back(this);
}

Base::~Base()
{
    if (Frame* frame = GetFrame(); frame != nullptr && FrameSurface::Of(frame)->GetActiveDialog() == this)
        FrameSurface::Of(frame)->SetActiveDialog(nullptr);
}

void Base::Paint(DrawContext& dc)
{
    Window::Paint(dc);
}

void Base::ApplyColors()
{
    const uint32_t foreground = GetPaletteColor("DialogForegroundColor").value_or(kDefaultForegroundColor);
    const uint32_t background = GetPaletteColor("DialogBackgroundColor").value_or(kDefaultBackgroundColor);
    for (Window* child : std::initializer_list<Window*>{borderBox_, topBox_, captionText_, captionLine_})
        child->SetColorProperty(foreground);
    borderBox_->SetAlpha(static_cast<uint8_t>(foreground >> 24));
    topBox_->SetAlpha(static_cast<uint8_t>(foreground >> 24));
    interiorBox_->SetColorProperty(background);
    interiorBox_->SetAlpha(static_cast<uint8_t>(background >> 24));
}

void Base::OnPaletteChanged()
{
    ApplyColors();
}

void Base::Layout()
{
    if (borderBox_ == nullptr)
        return;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    borderBox_->SetBounds(0, 0, w, h);
    switch (style_) {
    case 0:
        topBox_->SetBounds(1, 1, w - 2, 6);
        interiorBox_->SetBounds(1, 7, w - 2, h - 7);
        break;
    case 1:
        topBox_->SetBounds(1, h - 7, w - 2, 6);
        interiorBox_->SetBounds(1, 1, w - 2, h - 8);
        break;
    case 2:
    case 3:
    case 4:
        topBox_->SetBounds(0, 0, 0, 0);
        interiorBox_->SetBounds(1, 1, w - 2, h - 2);
        break;
    default:
        return;
    }
    captionText_->SetPosition(13, 18);
    const int32_t captionX = captionText_->GetBounds().x1;
    const int32_t belowCaption = captionText_->GetBounds().y2 + 1;
    captionLine_->SetBounds(captionX, belowCaption, w - 2 * captionX, 1);
    for (Window* window : std::initializer_list<Window*>{captionText_, captionLine_}) {
        if (window->IsVisible())
            Window::PlaceAbove(window, nullptr);
    }
}

bool Base::OnLeftDown(const Point&, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnLeftUp(const Point&, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnLeftDoubleClick(const Point&, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnRightDown(const Point&, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnRightUp(const Point&, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnRightDoubleClick(const Point&, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnMouseMove(const Point&, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnMouseWheel(const Point&, float, float, uint32_t)
{
    return blocksMouse_;
}

bool Base::OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat)
{
    Window* const focused = GetFrame() != nullptr ? FrameFocus::Of(GetFrame())->GetFocusWindow() : nullptr;
    if (focused != nullptr && focused->ClaimsKey(key, modifiers, repeat))
        return false;
    if (key == kEscapeKey) {
        OnCancel();
        return true;
    }
    return false;
}

bool Base::OnKeyUp(uint32_t, uint32_t)
{
    return false;
}

void Base::OnAccept()
{
    Close(true);
}

void Base::OnCancel()
{
    Close(true);
}

WindowAnimator::Completion Base::Guarded(int state, void (Base::*finish)())
{
    const WindowRef life(this);
    const uint64_t transition = transition_;
    return [this, life, transition, state, finish] {
        if (life && transition_ == transition && state_ == state)
            (this->*finish)();
    };
}

uint32_t Base::FadeContent(Window* root, bool in, uint32_t after, bool& completionGiven)
{
    uint32_t faded = 0;
    if (root == nullptr || GetFrame() == nullptr)
        return faded;
    WindowAnimator& animator = *GetFrameAnimator();
    // Starting a fade sets the window's alpha, whose handlers may delete windows.
    for (const WindowRef& ref : WindowRef::Of(root->GetChildren())) {
        Window* const child = ref.Get();
        if (child == nullptr)
            continue;
        faded += FadeContent(child, in, after, completionGiven);
        if (!ref || (animateCaption_ && child == captionText_) || !IsFadeable(child))
            continue;
        ++faded;
        if (in) {
            WindowAnimator::OptionalCompletion completion;
            if (!completionGiven) {
                completionGiven = true;
                completion = Guarded(kShowing, &Base::FinishShown);
            }
            animator.StartFade(kAnimatorTag, child, contentDuration_, 0, 255, after, std::move(completion));
        } else {
            const uint32_t id = animator.StartFade(kAnimatorTag, child, contentDuration_, 255, 0);
            if (!borderAnimationRunning_) {
                borderAnimation_ = id;
                borderAnimationRunning_ = true;
            }
        }
    }
    return faded;
}

void Base::Show(bool animated)
{
    Frame* const frame = GetFrame();
    if (frame == nullptr || state_ == kShowing || state_ == kShown)
        return;
    WindowAnimator& animator = *GetFrameAnimator();
    if (state_ == kClosing) {
        animator.CancelTag(kAnimatorTag);
        Layout();
    }
    ++transition_;
    state_ = kShowing;
    Window::Show();
    Window::PlaceAbove(this, nullptr);
    FrameFocus::Of(frame)->SetFocusWindow(nullptr);
    // The other dialog's close handlers, and this one's own hooks, may delete this dialog.
    const WindowRef self(this);
    // Only dialogs become a frame's active dialog.
    if (Base* const active = static_cast<Base*>(FrameSurface::Of(frame)->GetActiveDialog());
        active != nullptr && active != this)
        active->Close(false);
    if (!self)
        return;
    FrameSurface::Of(frame)->SetActiveDialog(this);

    OnShowing();
    if (!self)
        return;
    std::vector<Window*> chain;
    GetFocusChain(chain);
    FrameFocus::Of(frame)->SetFocusChain(chain);

    if (style_ == 4 || !animated) {
        FinishShowing(true);
    } else {
        Layout();
        const int32_t h = GetHeight();
        const Rect border = borderBox_->GetBounds();
        const Rect top = topBox_->GetBounds();
        const Rect interior = interiorBox_->GetBounds();
        if (style_ == 2) {
            borderAnimation_ = animator.StartMove(kAnimatorTag, borderBox_, boxDuration_, TopStrip(border), border);
            animator.StartMove(kAnimatorTag, interiorBox_, boxDuration_, TopStrip(interior), interior);
        } else if (style_ == 3) {
            const Point cursor = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
            const bool inArea =
                cursor.x >= 0 && cursor.x <= kZoomAreaWidth && cursor.y >= 0 && cursor.y <= kZoomAreaHeight;
            zoomOrigin_ = inArea ? cursor - GetFramePosition() : Point((GetWidth() + 1) / 2, (h + 1) / 2);
            borderAnimation_ =
                animator.StartMove(kAnimatorTag, borderBox_, boxDuration_, EmptyAt(*zoomOrigin_), border);
            animator.StartMove(kAnimatorTag, topBox_, boxDuration_, EmptyAt(*zoomOrigin_), top);
            animator.StartMove(kAnimatorTag, interiorBox_, boxDuration_, EmptyAt(*zoomOrigin_), interior);
        } else {
            const int32_t dy = style_ == 1 ? -h : h;
            borderAnimation_ = animator.StartMove(kAnimatorTag, borderBox_, boxDuration_, Moved(border, dy), border);
            animator.StartMove(kAnimatorTag, topBox_, boxDuration_, Moved(top, dy), top);
            animator.StartMove(kAnimatorTag, interiorBox_, boxDuration_, Moved(interior, dy), interior);
        }
        borderAnimationRunning_ = borderAnimation_ != 0;

        const uint32_t d = animateCaption_ && style_ != 1 ? captionDuration_ : 0;
        const uint32_t captionId =
            animator.StartTyping(kAnimatorTag, captionText_, d, String(""), caption_, borderAnimation_);
        const Rect line = captionLine_->GetBounds();
        animator.StartMove(kAnimatorTag, captionLine_, d, LeftEdge(line), line, borderAnimation_);
        const uint32_t after = captionId != 0 ? captionId : borderAnimation_;

        AnimateExtrasIn(kAnimatorTag, contentDuration_, after);
        bool completionGiven = false;
        for (Window* root : std::vector<Window*>(contentRoots_))
            FadeContent(root, true, after, completionGiven);
        // Nothing faded in carries the end of showing: it ends now, or the dialog would stay
        // showing, and the frame would keep dropping its mouse and keys, until it was closed.
        // The boxes still move to their places, so it does not lay the dialog out.
        if (!completionGiven && state_ == kShowing)
            FinishShowing(false);
    }
    if (!self)
        return;
    OnShown();
    if (self)
        shown_.Emit();
}

void Base::FinishShown()
{
    FinishShowing(true);
}

void Base::FinishShowing(bool layOut)
{
    Frame* const frame = GetFrame();
    state_ = kShown;
    borderAnimation_ = 0;
    borderAnimationRunning_ = false;
    if (frame == nullptr)
        return;
    // Focus handlers may delete this dialog.
    const WindowRef self(this);
    if (!SetsOwnInitialFocus()) {
        if (FrameFocus::Of(frame)->GetUseFocusChain()) {
            const std::vector<Window*>& chain = FrameFocus::Of(frame)->GetFocusChain();
            if (!chain.empty()) {
                Window* const first = chain.front();
                FrameFocus::Of(frame)->SetFocusWindow(first->IsVisibleOnScreen() && IsEnabledOnScreen(first) ? first
                                                                                                             : nullptr);
            }
        } else {
            FrameFocus::Of(frame)->SetFocusTo(
                kFocusForward, FindFocusableWindow(kFocusForward, FrameSurface::Of(frame)->GetRootWindow()));
        }
    }
    if (self && FrameFocus::Of(frame)->IsFocusIndicatorShown())
        FrameFocus::Of(frame)->ShowFocusIndicator();
    if (self && layOut)
        Layout();
}

void Base::Close(bool animated)
{
    Frame* const frame = GetFrame();
    if (frame == nullptr || state_ == kHidden || state_ == kClosing)
        return;
    WindowAnimator& animator = *GetFrameAnimator();
    if (style_ == 4 || !animated || state_ == kShowing) {
        if (state_ == kShowing)
            animator.CancelTag(kAnimatorTag);
        ++transition_;
        FinishClosing();
        return;
    }
    ++transition_;
    state_ = kClosing;
    FrameFocus::Of(frame)->SetFocusWindow(nullptr);
    AnimateExtrasOut(kAnimatorTag, contentDuration_, 0);
    borderAnimation_ = 0;
    borderAnimationRunning_ = false;
    bool unused = false;
    for (Window* root : std::vector<Window*>(contentRoots_))
        FadeContent(root, false, 0, unused);

    const uint32_t d = style_ == 1 ? 0 : captionDuration_;
    uint32_t after = 0;
    if (animateCaption_)
        after = animator.StartFade(kAnimatorTag, captionText_, d, 255, 0, borderAnimation_);
    const Rect line = captionLine_->GetBounds();
    animator.StartMove(kAnimatorTag, captionLine_, d, line, LeftEdge(line), borderAnimation_);
    if (after == 0)
        after = borderAnimation_;

    const int32_t h = GetHeight();
    const Rect border = borderBox_->GetBounds();
    const Rect top = topBox_->GetBounds();
    const Rect interior = interiorBox_->GetBounds();
    WindowAnimator::OptionalCompletion finish = Guarded(kClosing, &Base::FinishClosing);
    if (style_ == 2) {
        animator.StartMove(kAnimatorTag, borderBox_, boxDuration_, border, TopStrip(border), after);
        animator.StartMove(kAnimatorTag, interiorBox_, boxDuration_, interior, TopStrip(interior), after,
                           std::move(finish));
    } else if (style_ == 3) {
        const Point origin = zoomOrigin_.value_or(Point((GetWidth() + 1) / 2, (h + 1) / 2));
        zoomOrigin_.reset();
        animator.StartMove(kAnimatorTag, borderBox_, boxDuration_, border, EmptyAt(origin), after);
        animator.StartMove(kAnimatorTag, topBox_, boxDuration_, top, EmptyAt(origin), after);
        animator.StartMove(kAnimatorTag, interiorBox_, boxDuration_, interior, EmptyAt(origin), after,
                           std::move(finish));
    } else {
        const int32_t dy = style_ == 1 ? -h : h;
        animator.StartMove(kAnimatorTag, borderBox_, boxDuration_, border, Moved(border, dy), after);
        animator.StartMove(kAnimatorTag, topBox_, boxDuration_, top, Moved(top, dy), after);
        animator.StartMove(kAnimatorTag, interiorBox_, boxDuration_, interior, Moved(interior, dy), after,
                           std::move(finish));
    }
}

void Base::FinishClosing()
{
    state_ = kHidden;
    borderAnimation_ = 0;
    borderAnimationRunning_ = false;
    // A dialog is often deleted by whoever hears that it closed.
    const WindowRef self(this);
    Hide();
    if (!self)
        return;
    OnClosed();
    if (!self)
        return;
    closed_.Emit();
    if (!self)
        return;
    if (Frame* frame = GetFrame(); frame != nullptr && FrameSurface::Of(frame)->GetActiveDialog() == this) {
        FrameSurface::Of(frame)->SetActiveDialog(nullptr);
        FrameSurface::Of(frame)->GetActiveDialogSignal().Emit();
    }
    Layout();
    AfterClose(kAnimatorTag, contentDuration_, 0);
}

}  // namespace Dialog
}  // namespace UI
