#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/Object.h"
#include "controller/PropertyHolder.h"
#include "controller/Signal.h"
#include "platform/system/Clipboard.h"
#include "ui/core/Accessible.h"
#include "ui/core/Cursor.h"
#include "ui/core/DragInfo.h"
#include "ui/core/Geometry.h"
#include "ui/core/WindowRef.h"

namespace Command {
class CommandInvocation;
}

namespace Controller {
class BoolParam;
class KeyValueCoding;
}  // namespace Controller

namespace Quendle {
class DesignInterface;
}

namespace UI {

namespace Native {
class HostWindow;
}

class Canvas;
class DrawContext;
class Frame;
class Menu;
class WindowAnimator;
struct LayoutSaveOptions;

// The base of every classic control, panel and dialog: one node of a retained-mode tree rooted in
// a frame. A window has at most one parent, children in paint order (the first is at the bottom),
// bounds in its parent's coordinates (inclusive corners) and the common properties that layouts
// and the style sheet fill.
//
// Everything here runs on the UI thread of the window's frame; nothing locks.
class Window : public Object, public Util::PropertyHolder {
public:
    class DesignInterface;
    // The mark of a window type that installs a design interface of its own on its windows.
    class ProvidesCustomDesignInterface {};

    // What a window-tree walk does after a visit: Descend goes on into the visited window's children.
    enum class TraversalControl : int { Skip = 0, Descend = 1 };

    // The second visitor entry point's argument: what a key-value visitor does with a value.
    class ValueVisitor {
    public:
        virtual ~ValueVisitor() = default;
        virtual uint32_t Visit(const boost::any& value) = 0;
    };

    // [ui-thread] A window with the default design interface.
    Window(Frame* frame, Window* parent, const String& name);
    // [ui-thread] Takes ownership of the design interface (a default one when null). Joins the
    // parent (or, without one, the frame's top-level windows) before the common properties exist.
    Window(Frame* frame, Window* parent, const String& name, std::unique_ptr<Quendle::DesignInterface> design);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    ~Window() override;
    // After a .layout file was applied through the design interface.
    virtual void OnLayoutLoaded() {}
    // The base paints the visible children.
    virtual void Paint(DrawContext& dc);
    // 1 when the focus walk visits the children last to first.
    virtual int IsChildOrderReversed() const { return 0; }
    // Frame coordinates; the enabled "Focus Rect Override" shifted by the frame position.
    virtual Rect GetFocusRect() const;
    virtual int GetFocusStyle() const { return 0; }
    // The window that takes the focus in this one's place.
    virtual Window* GetFocusProxy() const { return nullptr; }
    // Adds the windows that belong to this one without being among its children to the list;
    // a control that wraps another adds the one it wraps.
    virtual void CollectExtraWindows(std::vector<Window*>&) {}
    // Whether the user changes the control's value by dragging it (sliders and knobs).
    virtual bool ChangesValueByDragging() const { return false; }
    // Whether the control takes typed text (edit fields).
    virtual bool TakesTextInput() const { return false; }
    // Whether the focused window takes the key itself, before a dialog's key handling.
    virtual bool ClaimsKey(uint32_t key, uint32_t modifiers, bool repeat);
    // (0, width - 1, 0, height - 1).
    virtual Rect GetClientRect() const;
    virtual String GetTypeName() const { return String(); }
    virtual String GetAccessibleLabel() const { return String(); }
    // How much of the window is one control, the one question behind IsContainer and
    // IsPickedWhole: a container (plain windows, the default), a control whose inside is still
    // windows of their own to the designer, or a control the designer picks whole.
    enum class ControlKind { kContainer, kControl, kWholeControl };
    virtual ControlKind GetControlKind() const { return ControlKind::kContainer; }
    // Whether the accessibility tree mirrors the window's children too: true for plain and
    // container windows, false for the interactive controls, which are mirrored whole.
    bool IsContainer() const { return GetControlKind() == ControlKind::kContainer; }
    // Whether the designer's hit test stops at the window instead of looking into its children.
    bool IsPickedWhole() const { return GetControlKind() == ControlKind::kWholeControl; }
    // Whether the window is a combo box's dropped list, the root of its popup frame: while that
    // frame has the activation, the editor's captions stay active.
    virtual bool IsDroppedList() const { return false; }
    // [ui-thread] Shows the text as the canvas's tool tip window, before the tip's host takes the
    // window's size: a plain window shows it as its "Text".
    virtual void ShowToolTipText(const String& text);

    // What assistive clients read of the window and do with it; each control answers for itself
    // and the defaults are a plain window's. The platform's accessibility server asks these.
    virtual AccessibleRole GetAccessibleRole() const { return AccessibleRole::kClient; }
    // The accessible name: the window name less the suffix its kind adds (" Button").
    virtual String GetAccessibleName() const { return GetName(); }
    // The value a client reads; a null String where the window has none.
    virtual String GetAccessibleValueText() const { return String(); }
    // The least (maximum false) or greatest value of the control's range as text; empty where it
    // has no range.
    virtual String GetAccessibleRangeText(bool maximum) const;
    // Takes the text a client set as the value; false, and nothing changes, where the control
    // cannot take it.
    virtual bool TakeAccessibleValue(const String& text);
    // The AccessibleState flags of the control's own state.
    virtual uint32_t GetAccessibleStateFlags() const { return 0; }
    // The key that edits or presses the control; none by default.
    virtual std::optional<String> GetAccessibleShortcut() const { return std::nullopt; }
    // The name of the default action; none by default.
    virtual std::optional<String> GetAccessibleDefaultAction() const { return std::nullopt; }
    // Runs the default action; false where the window has none that runs.
    virtual bool DoAccessibleDefaultAction() { return false; }
    // The rectangle a client locates the window by, in its own coordinates.
    virtual Rect GetAccessibleRect() const { return GetClientRect(); }
    // The same, moved into frame coordinates.
    Rect GetAccessibleFrameRect() const { return GetAccessibleRect().Translated(GetFramePosition()); }
    // The window a client is told holds the focus while this one holds it.
    virtual Window* GetAccessibleFocus() { return this; }
    // Calls the slot, for as long as the tracker lives, each time the value a client reads
    // changes; nothing where the window has no value.
    virtual void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot);
    // The rows a list-like control shows as simple items; null for other windows.
    virtual AccessibleItems* GetAccessibleItems() { return nullptr; }

    // Whether the window is a text label whose "Text" property (SetText) is the text it shows:
    // the animator types into such a window and leaves others' texts alone.
    virtual bool TakesTypedText() const { return false; }
    // After the window animator wrote the animation value.
    virtual void OnAnimationValue() {}
    // PostCommand sends an invocation with the given sender to HandleCommand, whose
    // default hands it to the frame; false outside a frame.
    virtual bool PostCommand(const String& name, Window* sender);
    virtual bool HandleCommand(Command::CommandInvocation& invocation);
    // Before every paint pass; calls the hosted-view callback.
    virtual void PrePaint();
    // Tree and state notifications.
    virtual void OnChildAdded(Window* child);
    virtual void OnChildRemoved(Window* child);
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnEnabledChanged(bool enabled);
    virtual void Layout() {}
    // Re-read the "Color" and "Alpha" properties.
    virtual void ReadColorProperty();
    virtual void ReadAlphaProperty();
    virtual void OnColorChanged() {}
    virtual void OnAlphaChanged(uint8_t inheritedAlpha, int sum);
    virtual void OnPaletteChanged() {}
    virtual void OnFocusIn() {}
    virtual void OnFocusOut() {}
    virtual void OnFocusIndicatorChanged() {}
    virtual void OnTimer(uint32_t id);
    virtual void OnDisplayScaleChanged() {}
    // Mouse points are in window coordinates; true when handled.
    virtual bool OnLeftDown(const Point& point, uint32_t modifiers);
    virtual bool OnLeftUp(const Point& point, uint32_t modifiers);
    virtual bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) { return OnLeftDown(point, modifiers); }
    virtual bool OnRightDown(const Point& point, uint32_t modifiers);
    virtual bool OnRightUp(const Point& point, uint32_t modifiers);
    virtual bool OnRightDoubleClick(const Point& point, uint32_t modifiers) { return OnRightDown(point, modifiers); }
    virtual bool OnMouseMove(const Point& point, uint32_t modifiers);
    virtual void OnMouseEnter(const Point& point, uint32_t modifiers);
    virtual void MouseEnter(const Point& point, uint32_t modifiers) { OnMouseEnter(point, modifiers); }
    virtual void OnMouseLeave(const Point& point, uint32_t modifiers);
    virtual void MouseLeave(const Point& point, uint32_t modifiers) { OnMouseLeave(point, modifiers); }
    // A vertical movement (NaN counts as one) or no movement at all goes on as a rounded delta; a
    // purely horizontal one is not handled.
    virtual bool OnMouseWheel(const Point& point, float dx, float dy, uint32_t modifiers);
    virtual bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers);
    virtual bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat);
    virtual bool OnKeyUp(uint32_t key, uint32_t modifiers);
    // The lowest bit of the visitor's answer for the value.
    virtual bool Accept(const boost::any& value, ValueVisitor& visitor);
    virtual bool AcceptValue(const boost::any& value, ValueVisitor& visitor);
    // The overlay window this one paints into; the base asks its parent.
    virtual Window* GetOverlayHost() const;
    // Drags over the window (frame points): the effect it offers, by default a copy where the
    // source allows one; OnDrop answers whether the window took the drop.
    virtual uint32_t OnDragEnter(const Point&, Native::DragInfo& drag) { return drag.GetAllowedEffects() & 1u; }
    virtual uint32_t OnDragOver(const Point&, Native::DragInfo& drag) { return drag.GetAllowedEffects() & 1u; }
    virtual void OnDragLeave() {}
    virtual bool OnDrop(const Point&, Native::DragInfo&) { return false; }

    // Accessors.
    Frame* GetFrame() const { return frame_; }
    Canvas* GetCanvas() const;
    // [ui-thread] The scale this window's texts are measured at: its frame's display scale while
    // the frame is shown in a host window, else 1.
    float GetHostedDisplayScale() const;

    // What a control asks of its frame, answered here so that the control needs no frame header.
    // Without a frame each does nothing, or answers 1 or null.
    // [ui-thread] The frame's mouse capture to this window, or away from it (when it holds it).
    void CaptureMouse();
    void ReleaseMouse();
    bool HasMouseCapture() const;
    // The window of the frame that holds its mouse capture.
    Window* GetFrameCaptureWindow() const;
    // [ui-thread] The frame's keyboard focus to this window (its focus proxy when it has one).
    void RequestFocus();
    // [ui-thread] The frame's focus indicator follows the focused window's focus rectangle again
    // (a control whose rectangle changed while it had the focus asks for it).
    void UpdateFrameFocusIndicator();
    Window* GetFrameRootWindow() const;
    // The frame's display scale, whether or not a host window shows it.
    float GetFrameDisplayScale() const;
    Native::HostWindow* GetFrameHostWindow() const;
    Win::WindowHandle GetFrameNativeHandle() const;
    // The frame's shared context menu, when one is set.
    Menu* GetFrameContextMenu() const;
    WindowAnimator* GetFrameAnimator() const;
    // The frame as the root of key paths (it answers from its canvas).
    Controller::KeyValueCoding* GetFrameKeys() const;
    // [ui-thread] Frame::EditTextInline over this window's frame, at a point of the frame.
    bool EditTextInline(const Point& framePoint, String& text, std::optional<int32_t> width,
                        const std::vector<char>& replacedCharacters, int32_t alignment);

    Window* GetParent() const { return parent_; }
    const std::vector<Window*>& GetChildren() const { return children_; }
    Quendle::DesignInterface* GetDesignInterface() const { return design_.get(); }
    // [ui-thread] A flex view that this window backs answers the designer in the window's place;
    // a null interface is ignored. Whoever kept a pointer to the old interface must drop it.
    void SetDesignInterface(std::unique_ptr<Quendle::DesignInterface> design);
    const Rect& GetBounds() const { return bounds_; }
    const Point& GetFramePosition() const { return framePosition_; }
    int32_t GetWidth() const { return static_cast<int32_t>(bounds_.Width()); }
    int32_t GetHeight() const { return static_cast<int32_t>(bounds_.Height()); }
    // The bounds moved to frame coordinates.
    Rect GetFrameRect() const;
    const Rect& GetLayoutRect() const { return layoutRect_; }
    void SetLayoutRect(const Rect& rect) { layoutRect_ = rect; }
    bool IsVisible() const { return visible_; }
    // The window and every ancestor are visible.
    bool IsVisibleOnScreen() const;
    bool IsEnabled() const { return enabled_; }
    bool IsFocused() const { return focused_; }
    bool IsFocusWithin() const { return focusWithin_; }
    bool IsFixedWidth() const { return fixedWidth_; }
    bool IsFixedHeight() const { return fixedHeight_; }
    bool IsOwnedByParent() const { return ownedByParent_; }
    void SetOwnedByParent(bool owned) { ownedByParent_ = owned; }
    bool IsDestroying() const { return destroying_; }
    // True when this is the window or one of its ancestors.
    bool IsDescendantOf(const Window* ancestor) const;

    uint8_t GetEffectiveAlpha() const { return effectiveAlpha_; }
    uint8_t GetOwnAlpha() const { return ownAlpha_; }
    uint8_t GetSubtreeAlpha() const { return subtreeAlpha_; }
    uint8_t GetInheritedAlpha() const { return inheritedAlpha_; }
    // What the children inherit from this window: its inherited alpha, or its effective one where
    // its own alpha reaches its subtree too.
    uint8_t GetAlphaForChildren() const { return ownAlphaReachesChildren_ ? effectiveAlpha_ : inheritedAlpha_; }
    // The "Color" property; 0 when it is missing.
    uint32_t GetColor() const;
    uint32_t GetCachedColor() const { return color_; }

    uint32_t GetDesignerMode() const { return designerMode_; }
    void SetDesignerMode(uint32_t mode) { designerMode_ = mode; }
    bool GetDesignerFlag() const { return designerFlag_; }
    void SetDesignerFlag(bool flag) { designerFlag_ = flag; }
    bool IsCreatedByLayout() const { return createdByLayout_; }
    void SetCreatedByLayout(bool created) { createdByLayout_ = created; }
    bool GetSaveFlag() const { return saveFlag_; }
    void SetSaveFlag(bool save) { saveFlag_ = save; }
    bool WantsHoverMoves() const { return wantsHoverMoves_; }
    void SetWantsHoverMoves(bool wants) { wantsHoverMoves_ = wants; }
    bool HasDynamicToolTip() const { return dynamicToolTip_; }
    void SetDynamicToolTip(bool dynamic) { dynamicToolTip_ = dynamic; }
    bool HasNoToolTip() const { return noToolTip_; }
    // A window that takes the clicks over its area also hides the tips of the windows under it.
    bool BlocksMouseClicks() const { return blocksMouseClicks_; }
    void SetBlocksMouseClicks(bool blocks) { blocksMouseClicks_ = blocks; }
    void SetNoToolTip(bool none) { noToolTip_ = none; }
    bool IsToolTipChanged() const { return toolTipChanged_; }
    void ClearToolTipChanged() { toolTipChanged_ = false; }
    // Null once the source is destroyed.
    Window* GetToolTipSource() const { return toolTipSource_.Get(); }
    void SetToolTipSource(Window* source) { toolTipSource_ = WindowRef(source); }
    const std::optional<String>& GetHelpLayoutKey() const { return helpLayoutKey_; }
    bool HasOwnCursor() const { return ownCursor_; }
    void SetOwnCursor(bool own) { ownCursor_ = own; }
    // Null while the window shows the arrow.
    const Cursor* GetCursorOverride() const { return cursorOverride_.get(); }
    float GetAnimationValue() const { return animationValue_; }
    void SetAnimationValue(float value) { animationValue_ = value; }
    bool IsMouseForwarding() const { return mouseForwarding_; }
    // Null once the target is destroyed.
    Window* GetMouseForwardTarget() const { return mouseForwardTarget_.Get(); }
    void SetMouseForwarding(bool forwarding, Window* target)
    {
        mouseForwarding_ = forwarding;
        mouseForwardTarget_ = WindowRef(target);
    }
    // The drop formats the window accepts: whether each is a file kind, and its name. The frame
    // collects them when the window joins it.
    const std::set<std::pair<bool, String>>& GetPublishedEntries() const { return publishedEntries_; }
    void AddPublishedEntry(bool file, const String& name) { publishedEntries_.emplace(file, name); }
    const std::function<void()>& GetParamViewCallback() const { return paramViewCallback_; }
    // The control a helper window belongs to (a combo box's label points at its box); null for
    // none. A plain pointer: the control clears it when it goes before the helper.
    Window* GetOwningControl() const { return owningControl_; }
    void SetOwningControl(Window* control) { owningControl_ = control; }

    // Signals.
    Signal<>& GetDestroyedSignal() { return destroyedSignal_; }
    Signal<>& GetParentChangedSignal() { return parentChangedSignal_; }
    Signal<>& GetFrameChangedSignal() { return frameChangedSignal_; }
    Signal<bool>& GetVisibilitySignal() { return visibilitySignal_; }
    Signal<bool>& GetFocusSignal() { return focusSignal_; }
    Signal<Window*>& GetToolTipSignal() { return toolTipSignal_; }
    Signal<String&>& GetUndoTextSignal() { return undoTextSignal_; }
    Signal<>& GetBoundsSignal() { return boundsSignal_; }
    Signal<>& GetMovedSignal() { return movedSignal_; }

    // Tree. A null child is ignored; a later child of an indexed name is appended, not indexed.
    void AddChild(Window* child);
    // [ui-thread] The first indexed child of that name (byte-wise, case-sensitive), else null.
    Window* FindChild(const String& name) const;
    void CollectChildren(const String& name, std::vector<Window*>& found) const;
    // Null newParent makes a top-level window; a given frame is where the window must end up, and
    // a parent of another frame is then refused. Moving into itself or a descendant is refused.
    static void SetParent(Window* window, Window* newParent, Frame* frame = nullptr);
    static void SetFrame(Window* window, Frame* frame);
    void RemoveChild(Window* child);

    // Z-order: the last child is on top.
    static void PlaceAbove(Window* window, Window* sibling);
    static void SendToBack(Window* window);

    // Geometry, in the parent's coordinates.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // From inclusive corners: x = left, width = right - left + 1.
    void SetBounds(const Rect& r) { SetBounds(r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1); }
    void SetPosition(int32_t x, int32_t y) { SetBounds(x, y, GetWidth(), GetHeight()); }
    // [ui-thread] Moves the window so that its right edge is at x, keeping its size.
    void SetRight(int32_t x) { SetBounds(x - (bounds_.x2 - bounds_.x1), bounds_.y1, GetWidth(), GetHeight()); }
    void Resize(int32_t width, int32_t height) { SetBounds(bounds_.x1, bounds_.y1, width, height); }
    void ResizeWidth(int32_t width) { SetBounds(bounds_.x1, bounds_.y1, width, GetHeight()); }
    void ResizeHeight(int32_t height) { SetBounds(bounds_.x1, bounds_.y1, GetWidth(), height); }
    // These fix the extent: later SetBounds keep it.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetSize(int32_t width, int32_t height);
    // Lets later SetBounds change the extent again, without resizing now.
    void ReleaseFixedSize()
    {
        fixedWidth_ = false;
        fixedHeight_ = false;
    }
    void RestoreLayoutSize();
    // SetBounds at the current position with the size.
    static void SetSizeFrom(Window* window, Size size);
    static void UpdateFramePosition(Window* window);
    // The frame rectangle clipped by every ancestor's.
    Rect GetVisibleFrameRect() const;

    // State.
    void Show();
    void Hide();
    void SetVisible(bool visible) { visible ? Show() : Hide(); }
    void SetEnabled(bool enabled);
    // [ui-thread, called by the frame] Moves the focus flags of the window and its ancestors.
    void SetFocused(bool focused);

    void SetParamViewCallback(std::function<void()> callback) { paramViewCallback_ = std::move(callback); }
    void SetHostedViewCallback(std::function<void()> callback) { hostedViewCallback_ = std::move(callback); }

    // Typed property access beyond the holder's own.
    PropertyHandle AddCursorProperty(const String& name, const String& typeName, Cursor::CursorShape value);
    PropertyHandle AddCheckedRectProperty(const String& name, const String& typeName, checked_value<Rect> value);
    std::optional<checked_value<Rect>> GetCheckedRectProperty(const String& name) const
    {
        return GetTypedProperty<checked_value<Rect>>(name);
    }
    std::optional<Cursor::CursorShape> GetCursorShapeProperty(const String& name) const
    {
        return GetTypedProperty<Cursor::CursorShape>(name);
    }
    // Store and emit also for an equal value; a missing property or one of another type is left
    // as it was (false).
    bool SetUIntProperty(const String& name, unsigned int value) { return ReplaceTypedProperty(name, value); }
    bool SetCursorShapeProperty(const String& name, Cursor::CursorShape value)
    {
        return ReplaceTypedProperty(name, value);
    }
    // [ui-thread] The window's "Text" property; nothing for a null window or one without it.
    static void SetText(Window* window, const String& text);
    // The colour as the "Color" property; the window re-reads it.
    bool SetColorProperty(uint32_t color) { return SetUIntProperty("Color", color); }

    // Cursor.
    void SetCursor(const Cursor& cursor, bool force);
    void ResetCursor();

    // Enable/Disable controller.
    static void BindEnableController(Window* window, Controller::BoolParam* param);
    static void ApplyEnableController(Window* window, bool value);

    // Tool tips.
    bool HasToolTip() const;
    String GetToolTipText() const;

    // Invalidation, in window coordinates; clipped to the window.
    void Invalidate(std::optional<Rect> rect = std::nullopt, bool force = false);
    void InvalidateWhole() { Invalidate(); }

    // Painting: pushes the child on the paint stack and paints it in its own coordinates, clipped
    // to its parent and itself.
    static void PaintChild(DrawContext& dc, Window* child);

    // Alpha.
    void SetAlpha(uint8_t alpha) { SetUIntProperty("Alpha", alpha); }
    void SetSubtreeAlpha(uint8_t alpha);
    void SetInheritedAlpha(uint8_t parentAlpha);
    // [ui-thread] The window's own "Alpha" dims its whole subtree as well, as the subtree alpha
    // does (a window that draws its content through child windows looks one).
    void SetOwnAlphaReachesChildren(bool reaches);
    // max(0, a + b - 255)
    static uint8_t CombineAlpha(uint8_t a, uint8_t b);

    // [ui-thread] Palette colours; nothing without a canvas palette or entry, or without a name.
    std::optional<uint32_t> GetPaletteColor(const String& name) const;
    std::optional<uint32_t> ResolvePaletteColor(const std::optional<String>& name) const;
    // [ui-thread] OnPaletteChanged for the whole subtree, each window after its children, deepest
    // first; hidden windows re-read too but are not invalidated.
    static void UpdatePaletteColors(Window* window);

    // Layout files.
    void SetLayoutKey(const String& key) { layoutKey_ = key; }
    const String& GetLayoutKey() const { return layoutKey_; }
    bool LoadLayout(const String& key);
    bool ReloadLayout() { return LoadLayout(layoutKey_); }
    bool SaveLayout(bool flag);
    void DeleteLayoutChildren();
    void DisableSavePosition();
    void DisableSaveSize();

    static constexpr uint32_t kDetachedColor = 0x10101u;

private:
    // Moves a window just above (or below) `anchor` among its siblings or its frame's top-level
    // windows, to the top (or bottom) without one, and repaints both.
    static void Restack(Window* window, Window* anchor, bool above);
    void RegisterCommonProperties();
    void OnCursorPropertyChanged();
    void OnEnableControllerChanged();
    void OnHelpLayoutKeyChanged();
    void OnSubtreeLeavingFrame();

    friend class WindowRef;
    // What every WindowRef to this window watches; released when destruction begins.
    std::shared_ptr<void> life_ = std::make_shared<char>();
    Signal<> destroyedSignal_;
    Signal<> parentChangedSignal_;
    Signal<> frameChangedSignal_;
    Signal<bool> visibilitySignal_;
    Signal<bool> focusSignal_;
    Signal<Window*> toolTipSignal_;
    Signal<String&> undoTextSignal_;
    Signal<> boundsSignal_;
    Signal<> movedSignal_;
    std::set<std::pair<bool, String>> publishedEntries_;
    Frame* frame_ = nullptr;
    Window* parent_ = nullptr;
    std::unique_ptr<Quendle::DesignInterface> design_;
    bool ownedByParent_ = true;
    bool mouseForwarding_ = false;
    WindowRef mouseForwardTarget_;
    uint32_t designerMode_ = 3;
    String layoutKey_;
    std::optional<String> helpLayoutKey_;
    std::vector<Window*> children_;
    // The window whose children list holds this one, so that listing it again costs no search.
    Window* listedIn_ = nullptr;
    std::map<String, Window*> childrenByName_;
    bool destroying_ = false;
    bool fixedWidth_ = false;
    bool fixedHeight_ = false;
    Rect bounds_{0, 0, 0, 0};
    Rect layoutRect_{0, 0, 0, 0};
    Point framePosition_;
    bool visible_ = true;
    bool enabled_ = true;
    bool focused_ = false;
    bool focusWithin_ = false;
    bool wantsHoverMoves_ = false;
    bool toolTipChanged_ = false;
    uint32_t color_ = kDetachedColor;
    uint8_t ownAlpha_ = 255;
    uint8_t subtreeAlpha_ = 255;
    uint8_t inheritedAlpha_ = 255;
    uint8_t effectiveAlpha_ = 255;
    bool ownAlphaReachesChildren_ = false;
    std::unique_ptr<Cursor> cursorOverride_;
    bool ownCursor_ = false;
    WindowRef toolTipSource_;
    bool dynamicToolTip_ = false;
    bool noToolTip_ = false;
    bool blocksMouseClicks_ = false;
    bool createdByLayout_ = false;
    bool designerFlag_ = false;
    float animationValue_ = 0.0f;
    std::function<void()> paramViewCallback_;
    Window* owningControl_ = nullptr;
    bool saveFlag_ = true;
    std::function<void()> hostedViewCallback_;
    // The enable controller's parameter connections; replaced as a whole on every re-binding.
    std::vector<qx_signal_detail::ScopedConnection> enableControllerConnections_;
};

// [ui-thread] The .layout file of the key under the canvas's layout folder, read into the frame
// through the design interface (none for the frame itself): from the override folder when it is
// enabled, else, or when that fails, from the resource archive. False for an empty key or a frame
// without a canvas.
bool LoadLayoutFile(Frame* frame, Quendle::DesignInterface* design, const String& key);
// [ui-thread] Written under the override folder, only while it is enabled and set.
bool SaveLayoutFile(Frame* frame, Quendle::DesignInterface* design, const String& key,
                    const LayoutSaveOptions& options);

// [ui-thread] Visits the window and, where the callable answers Descend, that window's children,
// in pre-order. The child lists are copied before they are walked.
void ApplyToWindowTree(Window* window, const std::function<Window::TraversalControl(Window*)>& visit);

}  // namespace UI
