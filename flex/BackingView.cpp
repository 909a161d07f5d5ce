/*
 * Stands in the classic window tree for one view and turns the window's callbacks into calls on
 * that view, finding what the view can do by dynamic_cast to its interfaces. An input event first
 * needs a listener from InputListener, then an event record, then a shared pointer from KeepAlive,
 * and only then reaches the view's code inside Guarded. The returned bool tells the frame whether
 * the view took the event. Press and release are tied together by the mouse capture: a press that
 * is taken captures, and a release without the capture is not delivered. Painting and the focus
 * questions go to the view too, with the classic behaviour as the fallback.
 */
#include "flex/BackingView.h"

#include <yoga/Yoga.h>

#include <exception>
#include <iostream>
#include <utility>

#include "flex/ControlMixins.h"
#include "flex/EventListeners.h"
#include "flex/Geometry.h"
#include "flex/SkiaDrawContext.h"
#include "flex/View.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/WindowRef.h"

namespace Quendle {
namespace {

// What a view's own code throws stays with the view: the frame calls these handlers from the
// window procedure, which must never see an exception. The failure is told on stderr and the call
// answers its fallback.
template <typename F, typename R = std::invoke_result_t<F&>>
R Guarded(const Brisvel::View* view, const char* what, F&& call, R fallback = R())
{
    // The default fallback is the empty value of whatever the call returns: false for a bool, an
    // empty rectangle, a null shared pointer. A question that throws is therefore answered like a
    // plain no, and callers need no separate failure path. The view must still exist when the call
    // has thrown, because its identifier is read for the message.
    try {
        return call();
    } catch (const std::exception& e) {
        std::cerr << "flex view " << (view != nullptr ? view->GetIdentifierText().CString() : "?") << ": " << what
                  << " failed: " << e.what() << "\n";
        return fallback;
    }
}

template <typename F>
void GuardedVoid(const Brisvel::View* view, const char* what, F&& call)
{
    // The lambda returns true only to give Guarded a result type, since a void R could have
    // neither a fallback parameter nor a value to return.
    Guarded(view, what, [&call] {
        call();
        return true;
    });
}

UI::Rect ToClassic(const Brisvel::Geometry::RectType<float>& rect)
{
    return Brisvel::Geometry::ToClassicRect(rect);
}

// The backing window of a view as the classic walk's focusable object; null when the view has none
// of ours (a view backed by a classic window that takes no focus).
CanFocus* FocusableOf(const std::shared_ptr<Brisvel::View>& view)
{
    // Takes the shared pointer by reference, so the caller's copy has to outlive the use of the
    // window found here.
    return view != nullptr ? UI::AsFocusable(view->GetBackingWindow()) : nullptr;
}

uint32_t ButtonsOf(uint32_t classicModifiers)
{
    // Copies just the two button bits and drops the rest of the classic mask: a mask with both
    // bits set gives both flags, one with neither gives 0.
    uint32_t buttons = 0;
    if ((classicModifiers & UI::FrameCodes::kLeftButton) != 0)
        buttons |= Brisvel::MouseEvent::kLeftButtonDown;
    if ((classicModifiers & UI::FrameCodes::kRightButton) != 0)
        buttons |= Brisvel::MouseEvent::kRightButtonDown;
    return buttons;
}

}  // namespace

// The view is held by plain pointer and not kept alive by its window, which is why the event
// handlers take a shared pointer of their own before they run view code.
BackingView::BackingView(Brisvel::View& view, const String& name) : UI::Window(nullptr, nullptr, name), view_(&view)
{
    // A view draws its parts through its child views' windows: the alpha it is given (a disabled
    // control's 135) has to reach them as well.
    SetOwnAlphaReachesChildren(true);
}

BackingView::~BackingView()
{
    // Without this the capture would go on naming a window that no longer exists.
    if (HasMouseCapture())
        ReleaseMouse();
}

template <typename Listener>
Listener* BackingView::InputListener() const
{
    // Null stands for three cases that callers treat alike: no view, a view that takes no input at
    // present, and a view without this listener interface. The pointer owns nothing, so a caller
    // pairs it with KeepAlive before delivering an event.
    if (view_ == nullptr || !view_->AcceptsInput())
        return nullptr;
    return dynamic_cast<Listener*>(view_);
}

std::shared_ptr<Brisvel::View> BackingView::KeepAlive() const
{
    // Needs a non-null view_, which callers have checked directly or through InputListener.
    // shared_from_this throws when no shared pointer owns the view, for example while the view is
    // being destroyed; the null answer then makes the caller drop the event.
    try {
        return view_->shared_from_this();
    } catch (const std::bad_weak_ptr& e) {
        std::cerr << "flex view " << view_->GetIdentifierText().CString()
                  << ": an event for a view that no shared pointer owns is dropped (" << e.what() << ")\n";
        return nullptr;
    }
}

Brisvel::MouseCompositeEvent BackingView::MakeMouseEvent(const UI::Point& point, uint32_t modifiers, int button,
                                                         int clickCount) const
{
    Brisvel::MouseCompositeEvent event;
    // Listeners get frame coordinates: with the window at (100, 40) in the frame, a point (5, 7)
    // inside the window becomes (105, 47). The hit test in OnPress uses the window's own
    // coordinates instead.
    const UI::Point inFrame = GetFramePosition();
    event.location = Brisvel::Point{static_cast<float>(inFrame.x + point.x), static_cast<float>(inFrame.y + point.y)};
    event.buttons = ButtonsOf(modifiers);
    event.button = button;
    event.clickCount = clickCount;
    // The argument supplies just the buttons; the modifiers are asked for at the moment the event
    // is built.
    event.modifiers = Brisvel::CurrentModifiers();
    return event;
}

void BackingView::Paint(UI::DrawContext& dc)
{
    if (view_ != nullptr) {
        // The view's surface goes before the children paint: each of them makes its own over the
        // same pixels.
        Quendle::DrawContext context(dc);
        // Every paint starts from the same drawing state, so nothing a view set during its last
        // drawing carries over. The window's alpha is scaled from 0..255 to 0..1: 135 gives about
        // 0.53.
        context.fillColor = Brisvel::Color{1.0f, 1.0f, 1.0f, 0.0f};
        context.strokeColor = Brisvel::Color{1.0f, 1.0f, 1.0f, 1.0f};
        context.strokeWidth = 1.0f;
        context.antiAlias = false;
        context.globalAlpha = static_cast<float>(GetEffectiveAlpha()) / 255.0f;
        Brisvel::View* const view = view_;
        GuardedVoid(view, "drawing", [view, &context] { view->Draw(view->GetBounds(), context); });
    }
    // Reached also without a view or after its drawing threw, so one failing view does not take
    // its children off the screen.
    UI::Window::Paint(dc);
}

int BackingView::IsChildOrderReversed() const
{
    if (view_ == nullptr)
        return 0;
    // Read from the layout node on each call, so a changed direction counts at once. Only the two
    // reverse directions answer 1; a plain row or column answers 0.
    const YGFlexDirection direction = YGNodeStyleGetFlexDirection(view_->GetYogaNode());
    return direction == YGFlexDirectionRowReverse || direction == YGFlexDirectionColumnReverse ? 1 : 0;
}

UI::Rect BackingView::GetFocusRect() const
{
    // A dynamic_cast of a null pointer gives null, so the missing view and the view without the
    // interface share the empty answer below.
    if (const auto* focus = dynamic_cast<const Brisvel::CanFocus*>(view_))
        return Guarded(view_, "the focus rectangle", [focus] { return ToClassic(focus->GetFocusRect()); });
    return UI::Rect();
}

UI::Rect BackingView::GetClientRect() const
{
    if (const auto* tip = dynamic_cast<const Brisvel::HasToolTip*>(view_))
        return Guarded(view_, "the tool-tip area", [tip] { return ToClassic(tip->GetToolTipArea()); });
    // Edges are inclusive and the horizontal pair comes first: a window of 80 by 20 gives 0..79
    // and 0..19.
    return UI::Rect(0, GetWidth() - 1, 0, GetHeight() - 1);
}

String BackingView::GetAccessibleLabel() const
{
    // The tool-tip text doubles as the accessible label; a view that is no UIControl has an empty
    // one.
    if (const auto* control = dynamic_cast<const Brisvel::UIControl*>(view_))
        return Guarded(view_, "the tool-tip text", [control] { return control->GetToolTipText(); });
    return String();
}

UI::Window::ControlKind BackingView::GetControlKind() const
{
    if (const auto* control = dynamic_cast<const Brisvel::UIControl*>(view_)) {
        // A control whose answer throws counts as false here and so is reported as kControl, while
        // a view that is no UIControl is a container.
        const bool classic = Guarded(view_, "the classic flag", [control] { return control->WantsClassicFlag(); });
        return classic ? ControlKind::kContainer : ControlKind::kControl;
    }
    return ControlKind::kContainer;
}

void BackingView::OnFocusIn()
{
    if (view_ == nullptr)
        return;
    // AcceptsInput is deliberately not part of this path or of OnFocusOut: a view that has stopped
    // taking input still learns that its focus changed. The shared pointer keeps the view alive
    // through its own handler and for the failure message after it.
    if (const std::shared_ptr<Brisvel::View> keep = KeepAlive())
        GuardedVoid(view_, "focus in", [&keep] { keep->NotifyFocusGained(); });
}

void BackingView::OnFocusOut()
{
    if (view_ == nullptr)
        return;
    if (const std::shared_ptr<Brisvel::View> keep = KeepAlive())
        GuardedVoid(view_, "focus out", [&keep] { keep->NotifyFocusLost(); });
}

bool BackingView::OnPress(Press which, const UI::Point& point, uint32_t modifiers, int clickCount)
{
    // Each early exit leaves capture and focus as they were, so a press that misses the hit test,
    // is ignored or makes the listener throw can be offered elsewhere by the caller.
    auto* const listener = InputListener<Brisvel::MouseListener>();
    if (listener == nullptr)
        return false;
    const Brisvel::Point local{static_cast<float>(point.x), static_cast<float>(point.y)};
    if (!Guarded(view_, "the hit test", [listener, local] { return listener->HitTest(local); }))
        return false;
    const int button = which == Press::Left ? Brisvel::MouseEvent::kLeftButton : Brisvel::MouseEvent::kRightButton;
    Brisvel::MouseCompositeEvent event = MakeMouseEvent(point, modifiers, button, clickCount);
    // Held to the end: the listener may take its view out of the tree, and then this window lives
    // only as long as the view does.
    const std::shared_ptr<Brisvel::View> keep = KeepAlive();
    if (keep == nullptr)
        return false;
    const bool delivered = Guarded(view_, "a mouse press", [listener, which, &event] {
        if (which == Press::Left)
            listener->OnMouseDown(event);
        else
            listener->OnRightMouseDown(event);
        return true;
    });
    if (!delivered || event.ignored)
        return false;
    // The listener may have moved the window out of the frame: then there is nothing to capture.
    if (UI::Frame* const frame = GetFrame()) {
        // Taking the capture can run other views' code, so this reference is tested first
        // afterwards: only if the window still exists may view_ and the other members be read.
        // Focus is then requested only if the window is still in the same frame, visible and
        // enabled, and its view can take focus.
        const UI::WindowRef self(this);
        CaptureMouse();
        // Taking the capture told the window that held it of a release, and that may have
        // changed the tree.
        if (self && view_ != nullptr && GetFrame() == frame && dynamic_cast<Brisvel::CanFocus*>(view_) != nullptr &&
            IsVisible() && IsEnabled())
            RequestFocus();
    }
    // True even when the window has left its frame and nothing was captured, because the listener
    // did take the press.
    return true;
}

bool BackingView::OnRelease(Press which, const UI::Point& point, uint32_t modifiers)
{
    // Only a press that was taken leaves a capture, so a listener never gets the release of a
    // press it ignored. The capture does not remember its button: a release of either one ends it.
    if (!HasMouseCapture())
        return false;
    // Released before anything else, also for a view that stopped taking input during its drag:
    // a capture left behind would take every later mouse event of the frame.
    ReleaseMouse();
    auto* const listener = InputListener<Brisvel::MouseListener>();
    if (listener == nullptr)
        return false;
    const int button = which == Press::Left ? Brisvel::MouseEvent::kLeftButton : Brisvel::MouseEvent::kRightButton;
    // There is no hit test on this path, so a drag that ends outside the view's shape still gets
    // its release. The click count is 0 here, against 1 or 2 for a press.
    Brisvel::MouseCompositeEvent event = MakeMouseEvent(point, modifiers, button, 0);
    const std::shared_ptr<Brisvel::View> keep = KeepAlive();
    if (keep == nullptr)
        return false;
    const bool delivered = Guarded(view_, "a mouse release", [listener, which, &event] {
        if (which == Press::Left)
            listener->OnMouseUp(event);
        else
            listener->OnRightMouseUp(event);
        return true;
    });
    return delivered && !event.ignored;
}

bool BackingView::OnLeftDown(const UI::Point& point, uint32_t modifiers)
{
    return OnPress(Press::Left, point, modifiers, 1);
}

bool BackingView::OnLeftDoubleClick(const UI::Point& point, uint32_t modifiers)
{
    // A double click arrives as another mouse down with a click count of 2, not through a listener
    // method of its own, and it captures and takes focus like a single press.
    return OnPress(Press::Left, point, modifiers, 2);
}

bool BackingView::OnRightDown(const UI::Point& point, uint32_t modifiers)
{
    return OnPress(Press::Right, point, modifiers, 1);
}

bool BackingView::OnRightDoubleClick(const UI::Point& point, uint32_t modifiers)
{
    return OnPress(Press::Right, point, modifiers, 2);
}

bool BackingView::OnLeftUp(const UI::Point& point, uint32_t modifiers)
{
    return OnRelease(Press::Left, point, modifiers);
}

bool BackingView::OnRightUp(const UI::Point& point, uint32_t modifiers)
{
    return OnRelease(Press::Right, point, modifiers);
}

bool BackingView::OnMouseMove(const UI::Point& point, uint32_t modifiers)
{
    auto* const listener = InputListener<Brisvel::MouseListener>();
    if (listener == nullptr)
        return false;
    // No capture is needed for a move. The button field holds kLeftButton whether or not a button
    // is down; a listener that wants to know about a drag has to read the buttons field.
    Brisvel::MouseCompositeEvent event = MakeMouseEvent(point, modifiers, Brisvel::MouseEvent::kLeftButton, 0);
    const std::shared_ptr<Brisvel::View> keep = KeepAlive();
    if (keep == nullptr)
        return false;
    const bool delivered = Guarded(view_, "a mouse move", [listener, &event] {
        listener->OnMouseMove(event);
        return true;
    });
    return delivered && !event.ignored;
}

void BackingView::OnMouseEnter(const UI::Point& point, uint32_t modifiers)
{
    auto* const listener = InputListener<Brisvel::MouseListener>();
    if (listener == nullptr)
        return;
    Brisvel::MouseCompositeEvent event = MakeMouseEvent(point, modifiers, Brisvel::MouseEvent::kLeftButton, 0);
    // Enter and leave return nothing to the frame, so the event's ignored flag is not looked at in
    // either.
    if (const std::shared_ptr<Brisvel::View> keep = KeepAlive())
        GuardedVoid(view_, "a mouse enter", [listener, &event] { listener->OnMouseEnter(event); });
}

void BackingView::OnMouseLeave(const UI::Point& point, uint32_t modifiers)
{
    auto* const listener = InputListener<Brisvel::MouseListener>();
    if (listener == nullptr)
        return;
    Brisvel::MouseCompositeEvent event = MakeMouseEvent(point, modifiers, Brisvel::MouseEvent::kLeftButton, 0);
    if (const std::shared_ptr<Brisvel::View> keep = KeepAlive())
        GuardedVoid(view_, "a mouse exit", [listener, &event] { listener->OnMouseExit(event); });
}

bool BackingView::OnMouseWheel(const UI::Point& point, float dx, float dy, uint32_t modifiers)
{
    auto* const listener = InputListener<Brisvel::ScrollListener>();
    if (listener == nullptr)
        return false;
    Brisvel::ScrollCompositeEvent event;
    const Brisvel::MouseCompositeEvent mouse = MakeMouseEvent(point, modifiers, Brisvel::MouseEvent::kLeftButton, 0);
    // The mouse and modifier parts are assigned base by base, which gives a scroll the same
    // location, buttons and modifiers as a mouse event at that point. The deltas go through
    // unscaled and with their signs kept.
    static_cast<Brisvel::MouseEvent&>(event) = mouse;
    static_cast<Brisvel::ModifierEvent&>(event) = mouse;
    event.deltaX = dx;
    event.deltaY = dy;
    const std::shared_ptr<Brisvel::View> keep = KeepAlive();
    if (keep == nullptr)
        return false;
    const bool delivered = Guarded(view_, "a scroll", [listener, &event] {
        listener->OnScroll(event);
        return true;
    });
    return delivered && !event.ignored;
}

bool BackingView::OnKeyDown(uint32_t key, uint32_t, bool)
{
    // The classic modifiers and the last argument are not passed on; DeliverKey asks for the
    // current modifiers itself.
    return DeliverKey(key, "a key press", &Brisvel::KeyboardListener::OnKeyDown);
}

bool BackingView::OnKeyUp(uint32_t key, uint32_t)
{
    return DeliverKey(key, "a key release", &Brisvel::KeyboardListener::OnKeyUp);
}

bool BackingView::DeliverKey(uint32_t key, const char* what,
                             int (Brisvel::KeyboardListener::*operation)(Brisvel::KeyboardCompositeEvent&))
{
    auto* const listener = InputListener<Brisvel::KeyboardListener>();
    if (listener == nullptr)
        return false;
    Brisvel::KeyboardCompositeEvent event;
    event.key = static_cast<int>(key);
    event.modifiers = Brisvel::CurrentModifiers();
    const std::shared_ptr<Brisvel::View> keep = KeepAlive();
    if (keep == nullptr)
        return false;
    // Keys have no ignored flag in this path: the listener's return value decides, and anything
    // other than kHandled tells the frame that the key is still free.
    return Guarded(view_, what, [listener, operation, &event] { return (listener->*operation)(event); }) ==
           Brisvel::KeyboardListener::kHandled;
}

CanFocus* BackingView::GetPreviousFocus()
{
    if (auto* focus = dynamic_cast<Brisvel::CanFocus*>(view_)) {
        // The view's own choice comes first. The classic order takes over when it names no view,
        // when the question throws, or when the named view has no focusable window. The shared
        // pointer is kept in a local so that the named view lives while its window is looked up.
        const auto named = Guarded(view_, "the previous focus view", [focus] { return focus->GetPreviousFocusView(); });
        if (CanFocus* target = FocusableOf(named))
            return target;
    }
    return CanFocus::GetPreviousFocus();
}

CanFocus* BackingView::GetNextFocus()
{
    if (auto* focus = dynamic_cast<Brisvel::CanFocus*>(view_)) {
        // Mirrors GetPreviousFocus and has to keep the same fallbacks, or walking forwards and
        // backwards would treat the same views differently.
        const auto named = Guarded(view_, "the next focus view", [focus] { return focus->GetNextFocusView(); });
        if (CanFocus* target = FocusableOf(named))
            return target;
    }
    return CanFocus::GetNextFocus();
}

CanFocus* BackingView::RedirectFocus(uint32_t direction)
{
    auto* const focus = dynamic_cast<Brisvel::CanFocus*>(view_);
    if (focus == nullptr)
        return nullptr;
    // Only 1 is passed on as 1; every other direction, 0 or 2 for instance, becomes 0. A null
    // result means that the view names no focusable target.
    const int towards = direction == 1 ? 1 : 0;
    return FocusableOf(
        Guarded(view_, "the first focus view", [focus, towards] { return focus->GetFirstFocusView(towards); }));
}

bool BackingView::SkipsOwnChildren() const
{
    const auto* const focus = dynamic_cast<const Brisvel::CanFocus*>(view_);
    // A view that cannot take focus, or whose answer throws, gives false, so its children stay in
    // the focus walk.
    return focus != nullptr &&
           Guarded(view_, "the focus walk question", [focus] { return focus->SkipsChildrenInFocusWalk(); });
}

bool BackingView::AcceptsFocus() const
{
    // Answers by the view's type alone, not by its state: a hidden or disabled view with the
    // interface still gives true. OnPress therefore checks visibility and enabling itself before
    // it asks for focus.
    return dynamic_cast<const Brisvel::CanFocus*>(view_) != nullptr;
}

}  // namespace Quendle
