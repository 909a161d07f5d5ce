/*
 * Implements the window tree of a frame: linking and stacking, geometry, visibility, focus, alpha,
 * cursor, invalidation, painting and layout files. Frame positions and inherited alpha are stored
 * in each window, so a change of bounds, parent or alpha is pushed down the subtree at once and
 * painting only reads the results. Edits of the colour, alpha and cursor properties arrive as
 * signals that refresh a cached copy. Hooks and signal slots may delete windows, which is why the
 * tree walks hold a WindowRef and stop when it goes empty. bounds_ is relative to the parent,
 * framePosition_ to the frame, and rectangles include their last pixel.
 */
#include "ui/core/Window.h"

#include <algorithm>
#include <cmath>

#include "QxBase/Util/FilePath.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/core/ZOrder.h"
#include "ui/graphics/DrawContext.h"
#include "ui/palette/Palette.h"

namespace UI {

namespace {

constexpr const char* kToolTip = "ToolTip";
constexpr const char* kColor = "Color";
constexpr const char* kAlpha = "Alpha";
constexpr const char* kHelpLayoutKey = "HelpLayoutKey";
constexpr const char* kEnableController = "Enable/Disable Controller";
constexpr const char* kInvertEnableController = "Invert Enable/Disable Controller";
constexpr const char* kCursor = "Cursor";
constexpr const char* kFocusRectOverride = "Focus Rect Override";

// Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and 2147483520, the
// largest float below 2^31, bounds the value so that it fits an int.
int RoundToInt(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -2147483520.0f, 2147483520.0f)));
}

Point DrawingOffsetOf(const Window& window)
{
    return window.GetFrame() != nullptr ? window.GetFrame()->GetDrawingOffset() : Point();
}

}  // namespace

Window::Window(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name, nullptr)
{
}

// Links the window into the tree before a derived constructor has run, so the parent's
// OnChildAdded and the frame's OnWindowAdded see a plain Window and must not count on its final
// type. Without a parent the window becomes a top-level window of the frame; without either it
// stays detached.
Window::Window(Frame* frame, Window* parent, const String& name, std::unique_ptr<Quendle::DesignInterface> design)
    : Object(name), frame_(frame), parent_(parent), design_(std::move(design))
{
    if (!design_)
        design_ = std::make_unique<DesignInterface>(this);
    // Set before RegisterCommonProperties, which takes color_ as the default of the Color
    // property.
    color_ = frame_ != nullptr ? frame_->GetColorSlot(2) : kDetachedColor;
    // The canvas's style sheet is taken only when the window has none, and before the properties
    // are added, since it may supply their first values.
    if (Canvas* canvas = GetCanvas(); canvas != nullptr && !GetStyleSheet())
        SetStyleSheet(canvas->GetStyleSheet());
    if (parent_ != nullptr)
        parent_->AddChild(this);
    else if (frame_ != nullptr)
        frame_->AddTopLevelWindow(this);
    if (frame_ != nullptr)
        frame_->OnWindowAdded(this);
    // Inherited alpha and frame position are copies derived from the parent; a new window computes
    // both once, as later updates come only with a change.
    if (parent_ != nullptr)
        SetInheritedAlpha(parent_->GetAlphaForChildren());
    UpdateFramePosition(this);
    RegisterCommonProperties();
}

// A null design leaves the present one in place, so LoadLayout and SaveLayout still have one to
// pass on.
void Window::SetDesignInterface(std::unique_ptr<Quendle::DesignInterface> design)
{
    if (design)
        design_ = std::move(design);
}

void Window::RegisterCommonProperties()
{
    // Every window adds all of these: their names and type names are made once, not per window.
    struct Names {
        String toolTip{kToolTip}, color{kColor}, alpha{kAlpha}, undoPrefix{"UndoPrefix"}, undoUnits{"UndoUnits"},
            helpLayoutKey{kHelpLayoutKey}, enableController{kEnableController},
            invertEnableController{kInvertEnableController}, cursor{kCursor}, focusRectOverride{kFocusRectOverride};
        String saveFlags[5]{"SaveXPosition", "SaveYPosition", "SaveWidth", "SaveHeight", "SaveProperties"};
        String stringType{"String"}, colorType{"Color"}, uintType{"UInt"}, boolType{"Bool"}, keyPathType{"KeyPath"},
            cursorType{kCursorTypeName}, checkedRectType{"Checked Rect"};
    };
    static const Names names;

    // The signal pointer may be null, in which case the property goes without its effect.
    const auto connect = [this](const PropertyHandle& added, void (Window::*effect)()) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(this, effect);
    };
    const auto connectFlag = [this](const PropertyHandle& added) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, [this] { toolTipChanged_ = true; });
    };
    connectFlag(AddStringProperty(names.toolTip, names.stringType, String("")));
    connect(AddUIntProperty(names.color, names.colorType, color_), &Window::ReadColorProperty);
    connect(AddUIntProperty(names.alpha, names.uintType, 255u), &Window::ReadAlphaProperty);
    AddStringProperty(names.undoPrefix, names.stringType, String(""));
    AddStringProperty(names.undoUnits, names.stringType, String(""));
    connect(AddStringProperty(names.helpLayoutKey, names.stringType, String("")), &Window::OnHelpLayoutKeyChanged);
    for (const String& name : names.saveFlags)
        AddBoolProperty(name, names.boolType, true);
    connect(AddStringProperty(names.enableController, names.keyPathType, String("")),
            &Window::OnEnableControllerChanged);
    AddBoolProperty(names.invertEnableController, names.boolType, false);
    if (Canvas* canvas = GetCanvas())
        RegisterCursorPropertyType(canvas->GetPropertyTypeRegistry());
    connect(AddCursorProperty(names.cursor, names.cursorType, Cursor::Arrow), &Window::OnCursorPropertyChanged);
    AddCheckedRectProperty(names.focusRectOverride, names.checkedRectType, checked_value<Rect>());

    // A style sheet may have given other values than the defaults: the cached copies follow them
    // quietly, as nothing has been painted yet.
    color_ = GetColor();
    // Only the low byte counts: a property value of 256 reads as alpha 0.
    ownAlpha_ = static_cast<uint8_t>(GetUIntProperty(kAlpha).value_or(255u) & 0xFFu);
    effectiveAlpha_ = CombineAlpha(ownAlpha_, inheritedAlpha_);
    helpLayoutKey_ = GetStringProperty(kHelpLayoutKey);
}

// Takes the window out while its links still work: first the repaint, which needs parent_ and
// frame_, then the destroyed signal, the children, the parent and last the frame. Virtual calls on
// this window from here reach Window's own versions, as the derived part is already gone.
Window::~Window()
{
    if (!destroying_) {
        if (IsVisibleOnScreen())
            Invalidate(std::nullopt, true);
        destroying_ = true;
        life_.reset();
        destroyedSignal_.Emit();
        // Deleting an owned child shortens children_ through the child's own destructor, which
        // calls RemoveChild on this window. A child that is not owned lives on as a top-level
        // window of its frame, if it has one.
        while (!children_.empty()) {
            Window* const child = children_.back();
            if (child->ownedByParent_)
                delete child;
            else
                SetParent(child, nullptr);
            // A child that failed to leave must not hold the walk up.
            if (!children_.empty() && children_.back() == child)
                children_.pop_back();
        }
        children_.clear();
        if (parent_ != nullptr) {
            parent_->RemoveChild(this);
            parent_->OnChildRemoved(this);
        }
        if (frame_ != nullptr)
            frame_->OnWindowRemoved(this);
    }
    enableControllerConnections_.clear();
}

Rect Window::GetFocusRect() const
{
    // The override is relative to the window's top left: one that spans 5 to 20 across, in a
    // window at frame x 100, gives 105 to 120. An absent or invalid override means the whole
    // window.
    const std::optional<checked_value<Rect>> override = GetCheckedRectProperty(kFocusRectOverride);
    if (override && override->IsValid())
        return override->Get().Translated(framePosition_);
    return GetFrameRect();
}

bool Window::ClaimsKey(uint32_t, uint32_t, bool)
{
    return false;
}

Rect Window::GetClientRect() const
{
    // Edges are inclusive, in the order left, right, top, bottom: 100 by 20 gives 0 to 99 and 0 to
    // 19, and a width of 0 gives a right edge of -1.
    return Rect(0, GetWidth() - 1, 0, GetHeight() - 1);
}

String Window::GetAccessibleRangeText(bool) const
{
    return String("");
}

bool Window::TakeAccessibleValue(const String&)
{
    return false;
}

void Window::ConnectAccessibleValueChange(const Trackable&, std::function<void()>)
{
}

void Window::SetText(Window* window, const String& text)
{
    if (window != nullptr)
        window->SetStringProperty("Text", text);
}

bool Window::PostCommand(const String& name, Window* sender)
{
    // The command is handled before this returns, not queued. The invocation lives on the stack,
    // so a handler must not keep a reference to it.
    Command::CommandInvocation invocation(name, sender);
    return HandleCommand(invocation);
}

bool Window::HandleCommand(Command::CommandInvocation& invocation)
{
    // The base passes the command on to the frame; without a frame it counts as not handled.
    return frame_ != nullptr && frame_->HandleCommand(invocation);
}

void Window::PrePaint()
{
    if (hostedViewCallback_)
        hostedViewCallback_();
}

void Window::OnChildAdded(Window*)
{
}
void Window::OnChildRemoved(Window*)
{
}
void Window::OnEnabledChanged(bool)
{
}
void Window::OnAlphaChanged(uint8_t, int)
{
}
void Window::OnTimer(uint32_t)
{
}

bool Window::OnLeftDown(const Point&, uint32_t)
{
    return false;
}

bool Window::OnLeftUp(const Point&, uint32_t)
{
    return false;
}

bool Window::OnRightDown(const Point&, uint32_t)
{
    return false;
}

bool Window::OnRightUp(const Point&, uint32_t)
{
    return false;
}

bool Window::OnMouseMove(const Point&, uint32_t)
{
    return false;
}

void Window::OnMouseEnter(const Point&, uint32_t)
{
}
void Window::OnMouseLeave(const Point&, uint32_t)
{
}

// Passes vertical movement on as a whole number and answers false to purely horizontal movement.
// Two zeros still go through as a delta of 0, and so does a dy of 0.4, which rounds to 0.
bool Window::OnMouseWheel(const Point& point, float dx, float dy, uint32_t modifiers)
{
    // NaN compares unequal to 0, so it counts as a vertical movement.
    if (dy != 0.0f || dx == 0.0f)
        return OnMouseWheelDelta(point, RoundToInt(dy), modifiers);
    return false;
}

bool Window::OnMouseWheelDelta(const Point&, int, uint32_t)
{
    return false;
}

bool Window::OnKeyDown(uint32_t, uint32_t, bool)
{
    return false;
}

bool Window::OnKeyUp(uint32_t, uint32_t)
{
    return false;
}

bool Window::Accept(const boost::any& value, ValueVisitor& visitor)
{
    // Only the lowest bit of the visitor's answer counts: 3 gives true, 2 gives false.
    return (visitor.Visit(value) & 1u) != 0;
}

bool Window::AcceptValue(const boost::any& value, ValueVisitor& visitor)
{
    return (visitor.Visit(value) & 1u) != 0;
}

Window* Window::GetOverlayHost() const
{
    // The question goes up through the parents; a top-level window that gets it here answers null.
    return parent_ != nullptr ? parent_->GetOverlayHost() : nullptr;
}

Canvas* Window::GetCanvas() const
{
    return frame_ != nullptr ? frame_->GetCanvas() : nullptr;
}

float Window::GetHostedDisplayScale() const
{
    // Unlike in GetFrameDisplayScale, a frame without a host window counts as scale 1, whatever
    // scale it reports.
    return frame_ != nullptr && frame_->GetHostWindow() != nullptr ? frame_->GetDisplayScale() : 1.0f;
}

void Window::CaptureMouse()
{
    if (frame_ != nullptr)
        frame_->SetMouseCapture(this);
}

void Window::ReleaseMouse()
{
    if (frame_ != nullptr)
        frame_->ReleaseMouseCapture(this);
}

bool Window::HasMouseCapture() const
{
    return frame_ != nullptr && frame_->GetInput().GetCaptureWindow() == this;
}

Window* Window::GetFrameCaptureWindow() const
{
    return frame_ != nullptr ? frame_->GetInput().GetCaptureWindow() : nullptr;
}

void Window::RequestFocus()
{
    if (frame_ != nullptr)
        frame_->SetFocusWindow(this);
}

void Window::UpdateFrameFocusIndicator()
{
    if (frame_ != nullptr)
        frame_->UpdateFocusIndicator(false);
}

Window* Window::GetFrameRootWindow() const
{
    return frame_ != nullptr ? frame_->GetRootWindow() : nullptr;
}

float Window::GetFrameDisplayScale() const
{
    return frame_ != nullptr ? frame_->GetDisplayScale() : 1.0f;
}

Native::HostWindow* Window::GetFrameHostWindow() const
{
    return frame_ != nullptr ? frame_->GetHostWindow() : nullptr;
}

Win::WindowHandle Window::GetFrameNativeHandle() const
{
    return frame_ != nullptr ? frame_->GetNativeHandle() : nullptr;
}

Menu* Window::GetFrameContextMenu() const
{
    return frame_ != nullptr ? frame_->GetSharedContextMenu() : nullptr;
}

WindowAnimator* Window::GetFrameAnimator() const
{
    return frame_ != nullptr ? &frame_->GetWindowAnimator() : nullptr;
}

Controller::KeyValueCoding* Window::GetFrameKeys() const
{
    return frame_;
}

bool Window::EditTextInline(const Point& framePoint, String& text, std::optional<int32_t> width,
                            const std::vector<char>& replacedCharacters, int32_t alignment)
{
    return Frame::EditTextInline(frame_, framePoint, text, width, replacedCharacters, alignment);
}

Rect Window::GetFrameRect() const
{
    // A 100 by 30 window at (10, 20) covers 10 to 109 and 20 to 49.
    return Rect(framePosition_.x, framePosition_.x + GetWidth() - 1, framePosition_.y,
                framePosition_.y + GetHeight() - 1);
}

// True only when this window and its whole chain of parents are shown. Alpha, clipping and the
// presence of a frame play no part, so Invalidate checks frame_ on its own.
bool Window::IsVisibleOnScreen() const
{
    for (const Window* window = this; window != nullptr; window = window->parent_) {
        if (!window->visible_)
            return false;
    }
    return true;
}

// A window counts as its own descendant; SetParent relies on that to refuse a window as its own
// parent.
bool Window::IsDescendantOf(const Window* ancestor) const
{
    for (const Window* window = this; window != nullptr; window = window->parent_) {
        if (window == ancestor)
            return true;
    }
    return false;
}

// Reads the property, not color_; ReadColorProperty compares the two to see whether anything
// changed.
uint32_t Window::GetColor() const
{
    return GetUIntProperty(kColor).value_or(0u);
}

// Tree.

void Window::AddChild(Window* child)
{
    // Only lists the child: parent_ is the caller's to set, as the constructor and SetParent do.
    // Null, the window itself and a child already listed here are ignored.
    if (child == nullptr || child == this || child->listedIn_ == this)
        return;
    // A window is listed by one parent at a time: only one listed elsewhere too needs the search.
    if (child->listedIn_ != nullptr && std::find(children_.begin(), children_.end(), child) != children_.end())
        return;
    children_.push_back(child);
    child->listedIn_ = this;
    // try_emplace keeps an existing entry: of two children with the same name FindChild returns
    // the first one added, while both are listed and painted.
    childrenByName_.try_emplace(child->GetName(), child);
    OnChildAdded(child);
}

Window* Window::FindChild(const String& name) const
{
    const auto found = childrenByName_.find(name);
    return found != childrenByName_.end() ? found->second : nullptr;
}

void Window::CollectChildren(const String& name, std::vector<Window*>& found) const
{
    if (Window* child = FindChild(name))
        found.push_back(child);
}

// Undoes the list, listedIn_ and name index entries of AddChild. parent_ stays as it is, and
// calling OnChildRemoved is left to the caller.
void Window::RemoveChild(Window* child)
{
    // From the back: a parent going away removes its children last first, and a layout's many
    // boxes leave in that order too, each at once.
    const auto found = std::find(children_.rbegin(), children_.rend(), child);
    // base() of a reverse iterator points one element past it, hence the next(): for b in a, b, c
    // the step goes to a, whose base() is b.
    if (found != children_.rend())
        children_.erase(std::next(found).base());
    if (child == nullptr)
        return;
    if (child->listedIn_ == this)
        child->listedIn_ = nullptr;
    // The entry goes only if it names this child: a second child of the same name leaves without
    // taking the first one's entry. The lookup needs the name under which the child was added.
    const auto indexed = childrenByName_.find(child->GetName());
    if (indexed != childrenByName_.end() && indexed->second == child)
        childrenByName_.erase(indexed);
}

// Moves a window with its subtree to another parent, another frame or both. The old place is
// invalidated and left first, then the frame changes, then the new link is made; inherited alpha
// and frame positions follow, and the parent-changed signal comes last, when the tree is
// consistent again. A refused move changes nothing.
void Window::SetParent(Window* window, Window* newParent, Frame* frame)
{
    if (window == nullptr)
        return;
    // An explicit frame wins, then the new parent's, then the present one: with neither a parent
    // nor a frame given, the window becomes a top-level window of the frame it is in.
    Frame* const target = frame != nullptr ? frame : newParent != nullptr ? newParent->frame_ : window->frame_;
    if (newParent == window->parent_ && target == window->frame_)
        return;
    // A window inside its own subtree would make a cycle that no walk ends.
    if (newParent != nullptr && newParent->IsDescendantOf(window))
        return;
    // The two must agree, or the window would sit under a parent of another frame.
    if (newParent != nullptr && frame != nullptr && frame != newParent->frame_)
        return;
    window->InvalidateWhole();
    const WindowRef self(window);
    if (Window* const oldParent = window->parent_) {
        // While the old parent's hook and SetFrame run, parent_ still names the old parent,
        // although that no longer lists the window.
        oldParent->RemoveChild(window);
        oldParent->OnChildRemoved(window);
        if (!self)
            return;
    }
    // A top-level window that stays in its frame leaves the frame's list here: it does not leave
    // the frame.
    if (window->parent_ == nullptr && newParent != nullptr && target != nullptr && target == window->frame_)
        target->RemoveTopLevelWindow(window);
    SetFrame(window, target);
    if (!self)
        return;
    window->parent_ = newParent;
    if (newParent != nullptr)
        newParent->AddChild(window);
    else if (target != nullptr)
        target->AddTopLevelWindow(window);
    // A top-level window inherits from nobody: 255, as at construction.
    window->SetInheritedAlpha(newParent != nullptr ? newParent->GetAlphaForChildren() : 255);
    UpdateFramePosition(window);
    window->parentChangedSignal_.Emit();
}

// Moves a whole subtree between frames. The old frame hears of the leaving window before frame_
// changes; the children follow before the window's own signal, so a joining child reaches
// OnWindowAdded ahead of its parent. With a null frame the work ends after the frame-changed
// signal.
void Window::SetFrame(Window* window, Frame* frame)
{
    if (window == nullptr)
        return;
    Frame* const old = window->frame_;
    // A window that stays in its frame (moved to another parent there) neither leaves nor joins
    // it: hearing that it left, the frame would drop its focus and capture and design mode its
    // selection and undo history. Its subtree is in the frame with it.
    if (old == frame)
        return;
    if (old != nullptr)
        old->OnWindowRemoved(window);
    // Not an optional: g++ 12's thread-sanitizer build warns that its value may be read unset.
    const float oldScale = old != nullptr ? old->GetDisplayScale() : 0.0f;
    window->frame_ = frame;
    // Joining and leaving frames calls out (overlay layers, display scales): any window may go.
    const WindowRef self(window);
    for (const WindowRef& child : WindowRef::Of(window->children_)) {
        if (Window* const moving = child.Get())
            SetFrame(moving, frame);
    }
    if (!self)
        return;
    window->frameChangedSignal_.Emit();
    if (!self || frame == nullptr)
        return;
    // A first frame counts as a change of scale. A move from scale 1.0 to 1.5 does too; one from
    // 1.5 to 1.5 does not.
    if (old == nullptr || oldScale != frame->GetDisplayScale())
        window->OnDisplayScaleChanged();
    if (!self)
        return;
    frame->OnWindowAdded(window);
}

void Window::PlaceAbove(Window* window, Window* sibling)
{
    Restack(window, sibling, true);
}

void Window::SendToBack(Window* window)
{
    Restack(window, nullptr, false);
}

// Paint draws children_ from its first entry to its last, so a later sibling covers an earlier
// one. A false answer from ZOrder ends the call without a repaint, and so does a window with
// neither parent nor frame.
void Window::Restack(Window* window, Window* anchor, bool above)
{
    if (window == nullptr)
        return;
    if (Window* const parent = window->parent_) {
        std::vector<Window*>& children = parent->children_;
        if (!(above ? ZOrder::MoveAbove(children, window, anchor) : ZOrder::MoveBelow(children, window, anchor)))
            return;
    } else if (Frame* const frame = window->frame_) {
        if (above)
            frame->PlaceTopLevelAbove(window, anchor);
        else
            frame->PlaceTopLevelBelow(window, anchor);
    } else {
        return;
    }
    // Both windows are invalidated, as either may now cover the other.
    window->InvalidateWhole();
    if (anchor != nullptr)
        anchor->InvalidateWhole();
}

// Geometry.

void Window::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A side fixed by SetWidth, SetHeight or SetSize keeps its size here: after SetWidth(80),
    // SetBounds(0, 0, 200, 30) gives a width of 80. The position is still taken.
    if (fixedWidth_)
        width = GetWidth();
    if (fixedHeight_)
        height = GetHeight();
    const bool moved = bounds_.x1 != x || bounds_.y1 != y;
    const bool resized = GetWidth() != width || GetHeight() != height;
    if (!moved && !resized)
        return;
    // Taken before bounds_ and the frame position change; the repaint below needs the area the
    // window leaves.
    const Rect oldRect = GetFrameRect();
    bounds_ = Rect(x, x + width - 1, y, y + height - 1);
    // Comes before Layout and the bounds signal, so that both see the new frame positions.
    if (moved)
        UpdateFramePosition(this);
    if (frame_ != nullptr && (focused_ || focusWithin_))
        frame_->UpdateFocusIndicator();
    // Layout and the bounds slots may delete this window (a tear-off removing itself).
    const WindowRef self(this);
    Layout();
    if (!self)
        return;
    boundsSignal_.Emit();
    if (!self || !visible_ || frame_ == nullptr || !IsVisibleOnScreen())
        return;
    // Read after the callbacks, which may have moved or resized the window further.
    const Rect newRect = GetFrameRect();
    // Disjoint areas are invalidated separately: going from 0..9 to 50..59 covers 20 columns,
    // where the union would span 60. With inclusive edges 0..9 and 10..19 already count as
    // disjoint.
    const bool disjoint =
        oldRect.x2 < newRect.x1 || newRect.x2 < oldRect.x1 || oldRect.y2 < newRect.y1 || newRect.y2 < oldRect.y1;
    if (disjoint) {
        frame_->InvalidateRect(this, oldRect, true);
        frame_->InvalidateRect(this, newRect, true);
    } else if (oldRect.IsEmpty()) {
        // An empty side shows nothing, so only the other one needs painting.
        frame_->InvalidateRect(this, newRect, true);
    } else if (newRect.IsEmpty()) {
        frame_->InvalidateRect(this, oldRect, true);
    } else {
        frame_->InvalidateRect(this, oldRect.Union(newRect), true);
    }
}

// Sets the width and fixes it. The flag has to come down first, as SetBounds would otherwise put
// the old width back; an unchanged width is fixed all the same.
void Window::SetWidth(int32_t width)
{
    if (width != GetWidth()) {
        fixedWidth_ = false;
        SetBounds(bounds_.x1, bounds_.y1, width, GetHeight());
    }
    fixedWidth_ = true;
}

void Window::SetHeight(int32_t height)
{
    if (height != GetHeight()) {
        fixedHeight_ = false;
        SetBounds(bounds_.x1, bounds_.y1, GetWidth(), height);
    }
    fixedHeight_ = true;
}

// Both sides go into one SetBounds, so layout and the bounds signal run once; SetWidth followed by
// SetHeight could run them twice.
void Window::SetSize(int32_t width, int32_t height)
{
    if (width != GetWidth() || height != GetHeight()) {
        fixedWidth_ = false;
        fixedHeight_ = false;
        SetBounds(bounds_.x1, bounds_.y1, width, height);
    }
    fixedWidth_ = true;
    fixedHeight_ = true;
}

// Goes through SetBounds without lifting the flags, so a fixed side keeps its size, unlike with
// SetSize.
void Window::SetSizeFrom(Window* window, Size size)
{
    if (window != nullptr)
        window->SetBounds(window->bounds_.x1, window->bounds_.y1, size.width, size.height);
}

void Window::RestoreLayoutSize()
{
    // The position stays, and so does a side that is fixed.
    SetBounds(bounds_.x1, bounds_.y1, static_cast<int32_t>(layoutRect_.Width()),
              static_cast<int32_t>(layoutRect_.Height()));
}

// Recomputes the frame position from the parent's, then walks the whole subtree, even where
// nothing moved. The parent's own position must be right already, so the call starts at the window
// that changed.
void Window::UpdateFramePosition(Window* window)
{
    if (window == nullptr)
        return;
    // A parent at (100, 50) with a child at (10, 5) inside it gives (110, 55).
    const Point position = window->parent_ != nullptr ? window->parent_->framePosition_ + window->bounds_.TopLeft()
                                                      : window->bounds_.TopLeft();
    const bool moved = position != window->framePosition_;
    window->framePosition_ = position;
    // The moved slots of the subtree may delete windows.
    const WindowRef self(window);
    for (const WindowRef& child : WindowRef::Of(window->children_)) {
        UpdateFramePosition(child.Get());
        if (!self)
            return;
    }
    // After the subtree, so that a slot sees every frame position up to date.
    if (moved)
        window->movedSignal_.Emit();
}

// What the ancestors' rectangles leave of this window. Siblings that cover it and the visible
// flags are not considered.
Rect Window::GetVisibleFrameRect() const
{
    Rect visible = GetFrameRect();
    for (const Window* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_)
        visible = visible.Intersect(ancestor->GetFrameRect());
    return visible;
}

// State.

void Window::Show()
{
    if (visible_)
        return;
    // This is the window's own flag, and the signal reports just that: under a hidden parent the
    // window is still not on screen.
    visible_ = true;
    const WindowRef self(this);
    OnShow();
    if (!self)
        return;
    if (frame_ != nullptr && (focused_ || focusWithin_))
        frame_->UpdateFocusIndicator();
    InvalidateWhole();
    visibilitySignal_.Emit(true);
}

void Window::Hide()
{
    if (!visible_)
        return;
    // Asked before the flag falls, as afterwards the answer would be false in any case.
    const bool wasOnScreen = IsVisibleOnScreen();
    visible_ = false;
    const WindowRef self(this);
    OnHide();
    // Focus on the window or on something inside it is dropped, so that it does not stay in a
    // hidden subtree.
    if (self && frame_ != nullptr && (focused_ || focusWithin_))
        frame_->SetFocusWindow(nullptr);
    if (!self)
        return;
    // Forced, since visible_ is already false and a plain Invalidate would return early.
    if (wasOnScreen)
        Invalidate(std::nullopt, true);
    visibilitySignal_.Emit(false);
}

// Changes this window's flag alone; children keep theirs. Focus is dropped only when this very
// window holds it, while Hide also drops it for a focused descendant.
void Window::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    const WindowRef self(this);
    OnEnabledChanged(enabled);
    if (self && !enabled && frame_ != nullptr && frame_->GetFocus().GetFocusWindow() == this)
        frame_->SetFocusWindow(nullptr);
    if (self)
        InvalidateWhole();
}

// The window that loses focus has to be told before the one that gains it: its call clears
// focusWithin_ up the whole parent chain, and made second it would also clear the flag on
// ancestors both share.
void Window::SetFocused(bool focused)
{
    if (focused == focused_)
        return;
    focused_ = focused;
    for (Window* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_)
        ancestor->focusWithin_ = focused;
    // An inline editor deletes itself when the focus leaves it.
    const WindowRef self(this);
    focusSignal_.Emit(focused);
    if (!self)
        return;
    if (focused)
        OnFocusIn();
    else
        OnFocusOut();
    if (self)
        InvalidateWhole();
}

// Properties.

Util::PropertyHolder::PropertyHandle Window::AddCursorProperty(const String& name, const String& typeName,
                                                               Cursor::CursorShape value)
{
    return AddTypedProperty(name, typeName, value);
}

Util::PropertyHolder::PropertyHandle Window::AddCheckedRectProperty(const String& name, const String& typeName,
                                                                    checked_value<Rect> value)
{
    return AddTypedProperty(name, typeName, value);
}

void Window::ReadColorProperty()
{
    const uint32_t color = GetColor();
    if (color == color_)
        return;
    color_ = color;
    const WindowRef self(this);
    OnColorChanged();
    if (self)
        InvalidateWhole();
}

// Refreshes the cached own alpha and what is derived from it, children included, before the hook
// runs, so that an override sees consistent values.
void Window::ReadAlphaProperty()
{
    const auto alpha = static_cast<uint8_t>(GetUIntProperty(kAlpha).value_or(255u) & 0xFFu);
    if (alpha == ownAlpha_)
        return;
    ownAlpha_ = alpha;
    effectiveAlpha_ = CombineAlpha(ownAlpha_, inheritedAlpha_);
    // Without this flag the children get the inherited alpha only, which has not changed, so they
    // need no update.
    if (ownAlphaReachesChildren_) {
        for (Window* child : children_)
            child->SetInheritedAlpha(effectiveAlpha_);
    }
    const WindowRef self(this);
    // The second argument is not clamped: own 100 and inherited 100 give -55 here, while
    // effectiveAlpha_ is 0.
    OnAlphaChanged(inheritedAlpha_, int{ownAlpha_} + int{inheritedAlpha_} - 255);
    if (self && visible_)
        InvalidateWhole();
}

void Window::OnHelpLayoutKeyChanged()
{
    helpLayoutKey_ = GetStringProperty(kHelpLayoutKey);
}

void Window::OnCursorPropertyChanged()
{
    // From now on the window has a cursor of its own, even if that is the arrow, until
    // ResetCursor.
    ownCursor_ = true;
    SetCursor(Cursor(GetCursorShapeProperty(kCursor).value_or(Cursor::Arrow)), true);
}

// Stores the window's cursor and shows it at once if this window governs the pointer. An unchanged
// cursor returns early unless forced, and without a native window only the stored value changes.
void Window::SetCursor(const Cursor& cursor, bool force)
{
    const Cursor current = cursorOverride_ ? *cursorOverride_ : Cursor();
    bool changed = cursor.GetShape() != current.GetShape() || cursor.GetValue() != current.GetValue();
    if (!changed)
        changed = cursor.GetShape() == Cursor::Custom ? cursor.GetName().Bytes() != current.GetName().Bytes() || force
                                                      : force;
    if (!changed)
        return;
    // The arrow is stored as no override at all; a null cursorOverride_ reads as a default Cursor.
    if (cursor.GetShape() == Cursor::Arrow)
        cursorOverride_.reset();
    else
        cursorOverride_ = std::make_unique<Cursor>(cursor);
    if (frame_ == nullptr || frame_->GetNativeHandle() == nullptr)
        return;
    Native::PlatformSupportFactoryImpl* const platform = Native::GetPlatformSupport();
    const Point screen = GetCursorPosition();
    // The screen position made relative to the frame, to match GetFrameRect and the hit test.
    const Point mouse = screen - platform->GetFrameScreenOrigin(frame_);
    Window* const capture = frame_->GetInput().GetCaptureWindow();
    // With a capture only the capturing window goes on; without one only a window under the
    // pointer.
    if (capture != this && (capture != nullptr || !GetFrameRect().Contains(mouse)))
        return;
    const auto apply = [this] { Cursor::SetSystemCursor(cursorOverride_ ? *cursorOverride_ : Cursor()); };
    // Over the frame's own window in the foreground the cursor shows when this window is the one
    // that decides it there, as the next mouse move would find; elsewhere only a forced change.
    const Win::WindowHandle native = frame_->GetNativeHandle();
    if (static_cast<Win::WindowHandle>(Win::GetForegroundWindow()) == native &&
        static_cast<Win::WindowHandle>(platform->WindowFromPoint(screen)) == native) {
        Window* decides = capture;
        if (decides == nullptr) {
            // Raised just for the hit test and then put back: ResetCursor gets here with the flag
            // already cleared, and the window must still be a candidate for the reset to show.
            const bool own = ownCursor_;
            ownCursor_ = true;
            Frame::CursorWindowVisitor visitor;
            frame_->HitTestVisit(mouse, visitor);
            ownCursor_ = own;
            decides = visitor.GetFound();
        }
        if (decides == this) {
            apply();
            return;
        }
    }
    if (force)
        apply();
}

void Window::ResetCursor()
{
    ownCursor_ = false;
    SetCursor(Cursor(), false);
}

void Window::OnEnableControllerChanged()
{
    // A new path replaces the binding: the window never follows two parameters.
    enableControllerConnections_.clear();
    const std::optional<String> path = GetStringProperty(kEnableController);
    // An empty path, or no frame to search, only unbinds: the window keeps the enabled state it
    // had.
    if (!path || path->IsEmpty() || frame_ == nullptr)
        return;
    BindEnableController(this, Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(frame_, *path));
}

// Ties the enabled state to a boolean parameter: changes of the parameter and of the invert
// property both reapply it, and it is applied once right away. Both connections sit in
// enableControllerConnections_, so clearing that ends the binding.
void Window::BindEnableController(Window* window, Controller::BoolParam* param)
{
    if (window == nullptr || param == nullptr)
        return;
    window->enableControllerConnections_.clear();
    window->enableControllerConnections_.emplace_back(
        param->GetSignal().Connect(*window, [window](bool& value) { ApplyEnableController(window, value); }));
    // The parameter may go before the window: its token tells.
    const std::weak_ptr<qx_signal_detail::TrackableInternals> paramAlive = param->GetTrackableInternals();
    window->enableControllerConnections_.emplace_back(
        window->GetPropertyChangedSignal(kInvertEnableController).Connect(*window, [window, param, paramAlive] {
            if (!paramAlive.expired())
                ApplyEnableController(window, param->GetValue());
        }));
    ApplyEnableController(window, param->GetValue());
}

void Window::ApplyEnableController(Window* window, bool value)
{
    if (window == nullptr)
        return;
    const bool invert = window->GetBoolProperty(kInvertEnableController).value_or(false);
    // With inversion the window is enabled while the parameter is false: value true and invert
    // true disable it, value false and invert true enable it.
    window->SetEnabled(value != invert);
}

void Window::ShowToolTipText(const String& text)
{
    SetText(this, text);
}

bool Window::HasToolTip() const
{
    // Another window may supply the tooltip; when there is none, the window uses its own.
    const Window* const named = toolTipSource_.Get();
    const Window* const source = named != nullptr ? named : this;
    const std::optional<String> text = source->GetStringProperty(kToolTip);
    // dynamicToolTip_ counts without a text, so this can be true while GetToolTipText returns an
    // empty string.
    return (text && !text->IsEmpty()) || source->dynamicToolTip_;
}

String Window::GetToolTipText() const
{
    const Window* const named = toolTipSource_.Get();
    const Window* const source = named != nullptr ? named : this;
    return source->GetStringProperty(kToolTip).value_or(String());
}

// Invalidation and painting.

void Window::Invalidate(std::optional<Rect> rect, bool force)
{
    // force skips only the visibility test, for callers such as Hide whose window no longer counts
    // as visible; a frame is needed in any case.
    if (!force && !IsVisibleOnScreen())
        return;
    if (frame_ == nullptr)
        return;
    const Rect whole = GetFrameRect();
    // rect is relative to the window and is cut to it: 30..60 in a window covering 100..139
    // becomes 130..160 and then 130..139.
    const Rect area = rect ? rect->Translated(framePosition_).Intersect(whole) : whole;
    frame_->InvalidateRect(this, area, true);
}

// The base draws nothing of its own, only the children, in list order.
void Window::Paint(DrawContext& dc)
{
    const Point offset = DrawingOffsetOf(*this);
    // What is left of the window inside the current clip, in drawing coordinates; children outside
    // it are passed over.
    const Rect visible = GetFrameRect().Translated(offset).Intersect(dc.GetClipRect());
    // A child's paint may delete siblings or this window: the children as they were, each only
    // while it lives, and nothing more once this window is gone.
    const WindowRef self(this);
    for (const WindowRef& ref : WindowRef::Of(children_)) {
        Window* const child = ref.Get();
        // Passing over a child leaves out its whole subtree, since this walk reaches descendants
        // only through the child's own Paint.
        if (child != nullptr && child->visible_ && child->effectiveAlpha_ != 0 &&
            child->GetFrameRect().Translated(offset).Overlaps(visible))
            PaintChild(dc, child);
        if (!self)
            return;
    }
}

// Paints one child with origin and clip set for it and puts the caller's state back afterwards, so
// that siblings do not affect each other. The push and pop on the canvas must stay paired, with no
// return between them.
void Window::PaintChild(DrawContext& dc, Window* child)
{
    if (child == nullptr)
        return;
    Canvas* const canvas = child->GetCanvas();
    if (canvas != nullptr)
        canvas->PushPaintWindow(child);
    const Point offset = DrawingOffsetOf(*child);
    const Rect savedClip = dc.GetClipRect();
    Rect clip = savedClip;
    // The caller's clip is narrowed first to the parent and then to the child, so the child's clip
    // never reaches outside either.
    if (child->parent_ != nullptr)
        clip = clip.Intersect(child->parent_->GetFrameRect().Translated(offset));
    const Point savedOrigin = dc.GetOrigin();
    dc.SetOrigin(child->framePosition_ + offset);
    dc.SetClipRect(clip.Intersect(child->GetFrameRect().Translated(offset)));
    child->Paint(dc);
    // The child's paint may have deleted it, so its members are not read from here on; the pointer
    // only goes to the canvas.
    dc.SetClipRect(savedClip);
    dc.SetOrigin(savedOrigin);
    if (canvas != nullptr)
        canvas->PopPaintWindow(child);
}

// Alpha.

uint8_t Window::CombineAlpha(uint8_t a, uint8_t b)
{
    // Adds up the shortfalls from 255 instead of multiplying: 200 and 200 give 145, 100 and 100
    // give 0, and 255 leaves the other value as it is.
    return static_cast<uint8_t>(std::max(0, int{a} + int{b} - 255));
}

void Window::SetSubtreeAlpha(uint8_t alpha)
{
    if (alpha == subtreeAlpha_)
        return;
    subtreeAlpha_ = alpha;
    // The parent's inherited alpha itself: deriving it back from this window's own value loses
    // it whenever the combination was clamped at 0.
    SetInheritedAlpha(parent_ != nullptr ? parent_->GetAlphaForChildren() : 255);
    InvalidateWhole();
}

// The parent's alpha combined with subtreeAlpha_ gives the inherited one, and that with the
// window's own gives the effective one: a parent's 255, a subtree alpha of 200 and an own alpha of
// 155 give 200 and then 100. The subtree follows, but nothing is invalidated here; that is left to
// the caller.
void Window::SetInheritedAlpha(uint8_t parentAlpha)
{
    inheritedAlpha_ = CombineAlpha(parentAlpha, subtreeAlpha_);
    effectiveAlpha_ = CombineAlpha(ownAlpha_, inheritedAlpha_);
    for (Window* child : children_)
        child->SetInheritedAlpha(GetAlphaForChildren());
}

void Window::SetOwnAlphaReachesChildren(bool reaches)
{
    if (reaches == ownAlphaReachesChildren_)
        return;
    ownAlphaReachesChildren_ = reaches;
    for (Window* child : children_)
        child->SetInheritedAlpha(GetAlphaForChildren());
}

// Palette.

std::optional<uint32_t> Window::GetPaletteColor(const String& name) const
{
    Canvas* const canvas = GetCanvas();
    // Without a canvas or a palette the caller gets no colour, just as ResolvePaletteColor gives
    // none for an absent name.
    if (canvas == nullptr || canvas->GetPalette() == nullptr)
        return std::nullopt;
    return canvas->GetPalette()->GetColor(name);
}

std::optional<uint32_t> Window::ResolvePaletteColor(const std::optional<String>& name) const
{
    return name ? GetPaletteColor(*name) : std::nullopt;
}

void Window::UpdatePaletteColors(Window* window)
{
    if (window == nullptr)
        return;
    // Children are updated before their parent, hidden ones too, but only a window whose own flag
    // is visible is invalidated. The hook may delete windows, hence the references.
    const WindowRef self(window);
    for (const WindowRef& child : WindowRef::Of(window->children_)) {
        UpdatePaletteColors(child.Get());
        if (!self)
            return;
    }
    window->OnPaletteChanged();
    if (self && window->visible_)
        window->InvalidateWhole();
}

// Layout files.

namespace {

String LayoutPath(const Canvas& canvas, const String& key)
{
    return String("%3/%4").Arg(canvas.GetLayoutFolder()).Arg(key + ".layout");
}

}  // namespace

bool LoadLayoutFile(Frame* frame, Quendle::DesignInterface* design, const String& key)
{
    Canvas* const canvas = frame != nullptr ? frame->GetCanvas() : nullptr;
    if (key.IsEmpty() || canvas == nullptr)
        return false;
    const String path = LayoutPath(*canvas, key);
    Util::ResourceArchive& archive = canvas->GetResourceArchive();
    LayoutFileAccess& files = canvas->GetLayoutFiles();
    // With overrides on, the override folder is tried first; a failed load there is not final, as
    // the same path is tried once more below.
    if (archive.OverrideEnabled() && files.Load(archive.OverrideFolder(), path, frame, design))
        return true;
    return files.Load(FilePath::FromDirectoryText(""), path, frame, design);
}

bool SaveLayoutFile(Frame* frame, Quendle::DesignInterface* design, const String& key, const LayoutSaveOptions& options)
{
    Canvas* const canvas = frame != nullptr ? frame->GetCanvas() : nullptr;
    if (canvas == nullptr || key.IsEmpty())
        return false;
    Util::ResourceArchive& archive = canvas->GetResourceArchive();
    const FilePath folder = archive.OverrideFolder();
    // Saving goes only to the override folder: with overrides off or no folder set, nothing is
    // written and the answer is false.
    if (!archive.OverrideEnabled() || folder.IsEmpty())
        return false;
    return canvas->GetLayoutFiles().Save(folder, LayoutPath(*canvas, key), frame, design, options);
}

bool Window::LoadLayout(const String& key)
{
    return LoadLayoutFile(frame_, design_.get(), key);
}

bool Window::SaveLayout(bool flag)
{
    // One flag switches all five options together. The key is layoutKey_, while LoadLayout takes
    // its key from the caller.
    return SaveLayoutFile(frame_, design_.get(), layoutKey_, LayoutSaveOptions{flag, flag, flag, flag, flag});
}

// Deletes the windows a layout created, from the last child back. Children made otherwise stay,
// but are searched in turn for descendants that a layout created.
void Window::DeleteLayoutChildren()
{
    std::size_t index = children_.size();
    while (index > 0) {
        --index;
        // A deletion may take more than one child with it.
        if (index >= children_.size()) {
            // If deleting the last of five children takes two more with it, two are left: index 3
            // is past the end, is set to 2, and the walk goes on with child 1.
            index = children_.size();
            continue;
        }
        Window* const child = children_[index];
        if (child->createdByLayout_)
            delete child;
        else
            child->DeleteLayoutChildren();
    }
}

void Window::DisableSavePosition()
{
    // RegisterCommonProperties adds these flags as true, so saving the position has to be switched
    // off explicitly.
    AssignBoolProperty("SaveXPosition", false);
    AssignBoolProperty("SaveYPosition", false);
}

void Window::DisableSaveSize()
{
    AssignBoolProperty("SaveWidth", false);
    AssignBoolProperty("SaveHeight", false);
}

// Visits a window before its descendants. An answer other than Descend leaves out that window's
// subtree only; its siblings are still visited. The visitor may delete windows, the current one
// included.
void ApplyToWindowTree(Window* window, const std::function<Window::TraversalControl(Window*)>& visit)
{
    if (window == nullptr)
        return;
    const WindowRef self(window);
    if (visit(window) != Window::TraversalControl::Descend || !self)
        return;
    for (const WindowRef& child : WindowRef::Of(window->GetChildren())) {
        ApplyToWindowTree(child.Get(), visit);
        if (!self)
            return;
    }
}

}  // namespace UI
