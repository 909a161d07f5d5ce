#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/Signal.h"
#include "platform/system/Clipboard.h"
#include "ui/core/DropFormat.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/FrameHost.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/Geometry.h"
#include "ui/core/WindowRef.h"
#include "ui/core/WindowVisitor.h"

namespace Command {
class CommandInvocation;
}

namespace Quendle {
class CanFocus;
}

namespace Lumavane {
class LumavaneInterface;
}

namespace UI {

namespace Native {
class AccessibilityServerRoot;
class HostWindow;
}  // namespace Native

class Canvas;
class DrawContext;
class FocusIndicatorBase;
class FrameDropTargets;
class FrameFocus;
class FrameInput;
class FrameDialogInterface;
class FrameMenuInterface;
class FrameOverlays;
class FrameTool;
class Menu;
class OverlayWindow;
class SmoothAnimationWindow;
class Window;
class WindowAnimator;
class SmoothAnimationRenderer;
struct CustomDrawnAnimation;
struct DIBits;
struct OverlayRecord;

// The root of one window tree inside a native host window: the top-level windows, keyboard focus,
// mouse capture and the dirty rectangles that the next paint pass repaints. Key paths given to a
// frame resolve from its canvas. The focus and keys, the mouse's routing, the overlay layers and
// the drop targets are kept by helpers the frame owns and hands out (a caller holding only the
// frame pointer asks FrameFocus::Of and the like); its area, windows and host are FrameSurface's,
// its input codes FrameCodes'. It keeps painting, layout and the entry points of input; what a
// control asks of its frame, Window answers.
//
// UI thread only.
class Frame : public Object, public Controller::KeyValueCoding, public FrameCodes, public FrameSurface {
public:
    // The layer of one overlay window, an animation drawn by its window's own callback and the
    // renderer of the animation layers, kept by the overlay helper (ui/core/OverlayRecord.h,
    // ui/core/SmoothAnimationRenderer.h).
    using OverlayRecord = UI::OverlayRecord;
    using CustomDrawnAnimation = UI::CustomDrawnAnimation;
    using SmoothAnimationRenderer = UI::SmoothAnimationRenderer;
    using DropFormat = UI::DropFormat;
    // The walks over the windows under a point (ui/core/WindowVisitor.h).
    using WindowVisitor = UI::WindowVisitor;
    using FunctionWindowVisitor = UI::FunctionWindowVisitor;
    using CursorWindowVisitor = UI::CursorWindowVisitor;

    // [ui-thread] Joins the canvas's frame list; the dirty list starts as the whole rectangle.
    Frame(Canvas* canvas, const Point& origin, const Rect& rect, const String& name = String("Frame"));
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    // [ui-thread] Deletes the top-level windows that are owned, leaves the canvas's frame list.
    ~Frame() override;

    // 1, 2: a command goes to the canvas's command manager; false without a canvas.
    virtual bool PostCommand(const String& command, Window* sender);
    virtual bool HandleCommand(Command::CommandInvocation& invocation);
    // 3: a subclass may take any mouse event before the frame routes it; the base takes none.
    virtual bool PreviewMouseEvent(uint32_t kind, Point& framePoint, uint32_t modifiers, float dx, float dy);

    // Key-value coding: answered by the canvas.
    boost::any ValueForKey(const String& key) override;

    // The animations of this frame's windows, stepped by the canvas tick.
    WindowAnimator& GetWindowAnimator() { return *animator_; }
    // The tool installed from above the window core (the run-time designer); while it is on it
    // sees mouse and keys first. Null until one is installed.
    FrameTool* GetTool() const { return tool_.get(); }
    // [ui-thread] The installing layer's own, for a frame made before its creator was installed.
    void SetTool(std::unique_ptr<FrameTool> tool);

    // The helpers that keep the focus and keys, the mouse's routing, the overlay layers and the
    // drop targets: callers reach them here for what the frame does not answer itself.
    FrameFocus& GetFocus() { return *focus_; }
    const FrameFocus& GetFocus() const { return *focus_; }
    FrameInput& GetInput() { return *input_; }
    const FrameInput& GetInput() const { return *input_; }
    FrameOverlays& GetOverlays() { return *overlays_; }
    const FrameOverlays& GetOverlays() const { return *overlays_; }
    FrameDropTargets& GetDropTargets() { return *dropTargets_; }
    const FrameDropTargets& GetDropTargets() const { return *dropTargets_; }

    // [ui-thread] Binds the frame to a native window and the draw context it paints into; null
    // for both detaches it. The whole frame becomes dirty, and the focus indicator is made anew
    // by the canvas's factory, hidden.
    void AttachHost(Win::WindowHandle handle, DrawContext* drawContext);
    // The rate the service produced animation frames at, as of the last paint.
    float GetAnimationFrameRate() const { return frameRate_; }
    // Emitted when the overlay platform's nominal frame rate changed.
    Signal<>& GetRefreshRateSignal() { return refreshRateSignal_; }

    // [ui-thread] The host window's client area changed: the frame takes the rectangle and its size,
    // sizes the root window to it and, when the size changed, emits the resized signal. Every path
    // that resizes the client area (the host's own bounds, a native size message) ends here.
    void SetRect(const Rect& rect);

    // [ui-thread] Drawn under every window, from the frame's top-left corner; null for none.
    void SetBackgroundImage(std::shared_ptr<DIBits> image);

    // Top-level windows, bottom first. Each does nothing while the frame tears down.
    void AddTopLevelWindow(Window* window);
    // A top-level window that became a child of another window of the frame leaves the list.
    void RemoveTopLevelWindow(Window* window);
    void PlaceTopLevelAbove(Window* window, Window* other);
    void PlaceTopLevelBelow(Window* window, Window* other);
    Window* GetTopLevelWindow(uint32_t index) const;
    // [ui-thread, for the focus indicator] To the top of the list, with nothing else done.
    void MoveTopLevelToTop(Window* window);

    // [ui-thread, called by the window tree] A window joined the frame.
    void OnWindowAdded(Window* window);
    // [ui-thread, called by the window tree] A window leaves the frame or is destroyed: focus,
    // capture and the other references to it and its descendants are dropped; a top-level
    // window leaves the list.
    void OnWindowRemoved(Window* window);

    // [ui-thread] Keyboard focus: the window's focus proxy when it has one. While the canvas may
    // take the system focus and the host window lacks it, only the pending focus is set; the
    // host window applies it when it gains the focus.
    void SetFocusWindow(Window* window);
    // [ui-thread] Focuses the window behind the object (or what it redirects to in the direction)
    // and shows the indicator; null takes the focus away.
    void SetFocusTo(uint32_t direction, Quendle::CanFocus* focusable);
    // [ui-thread] Each non-null window (its proxy when it has one), in order; a focus that is no
    // longer visible is dropped.
    void SetFocusChain(const std::vector<Window*>& windows);
    // [ui-thread] One step along the chain to the next visible, enabled entry, wrapping; the first
    // step while the indicator is hidden only shows where the focus is.
    void MoveFocus(bool forward);
    // [ui-thread, called by the host window] The system focus went: the focus becomes pending.
    void OnHostFocusLost();

    // The focus indicator's state: shown while the keyboard is in use, hidden by the canvas tick
    // after the timeout since the last navigation.
    static constexpr uint32_t kFocusIndicatorTimeoutMs = 3000;
    void ShowFocusIndicator();
    // [ui-thread] Puts the indicator over the focused window while it is shown (sliding there when
    // it is visible already), else hides it.
    void UpdateFocusIndicator(bool immediate = false);
    // The indicator as a window; null without one.
    Window* GetFocusIndicatorWindow() const;

    // The shared context menu that controls fill and open on a right click; null while none is
    // set, and a control then leaves the right click alone. Forgotten when the menu is destroyed.
    void SetSharedContextMenu(FrameMenuInterface* menu);
    Menu* GetSharedContextMenu() const;

    // Mouse capture. Taking it from another window first sends that one a left-up at (0, 0); the
    // native capture follows the frame's.
    void SetMouseCapture(Window* window);
    void ReleaseMouseCapture(Window* window);

    // [ui-thread] Input from the window procedure; the point is in the host window's client
    // coordinates. True when a window took the event (for moves and cursor refreshes: when a
    // window decided the cursor).
    bool HandleMouseEvent(uint32_t kind, const Point& hostPoint, uint32_t modifiers, float dx, float dy);
    // [ui-thread] Shortcuts, the root window, Tab, then the focused window and its ancestors; keys
    // nobody took go to the canvas's key frame.
    bool HandleKey(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat);
    // [ui-thread] One event to one window (its forwarding target first); the point is in the
    // window's coordinates.
    bool DispatchMouseEvent(uint32_t kind, Window* window, const Point& point, uint32_t modifiers, float dx, float dy);
    bool DispatchKeyEvent(uint32_t kind, Window* window, uint32_t key, char16_t character, uint32_t modifiers,
                          bool repeat);
    // [ui-thread] Moves the mouse-over set to the hover windows under the point (none when the
    // mouse left): leaves first, then enters. Only after an event found the mouse inside, or when
    // the mouse left.
    void UpdateMouseOver(const Point& framePoint, uint32_t modifiers, bool mouseLeft);
    static void CollectHoverWindows(Window* window, std::set<Window*>& hover, const Point& framePoint);
    // [ui-thread] Walks the visible, enabled top-level windows under the point, topmost first; the
    // focus indicator, always topmost, is never hit.
    bool HitTestVisit(const Point& framePoint, WindowVisitor& visitor);
    bool VisitWindowsAt(Window* window, const Point& framePoint, WindowVisitor& visitor);

    // [ui-thread] Puts the design object's capture area (the whole frame when none is set), as the
    // frame paints it without design drawing, on the clipboard as a device-independent bitmap;
    // the area is cut to the surface. The frame is painted twice at once: for the copy, then
    // again as it was.
    void CopyAreaToClipboard();

    // [ui-thread] Inline text entry over a point of the frame (its screen origin (0, 0) without a
    // native window): a native edit box, 29 pixels wide unless given, runs until the user accepts
    // (Enter, Tab, a click elsewhere, the focus leaving) or cancels (Esc, Alt with a key). True
    // when accepted: the text then holds what was entered, each replaced character as '-'.
    // Other messages of the thread are dispatched meanwhile.
    static bool EditTextInline(Frame* frame, const Point& point, String& text, std::optional<int32_t> width,
                               const std::vector<char>& replacedCharacters, int32_t alignment);
    // [ui-thread] The same box capturing one key combination: true when a key other than a lone
    // Shift, Ctrl, Alt or Caps Lock was pressed; the outputs are written only then.
    static bool CaptureKeyInline(Frame* frame, const Point& point, bool& ctrl, bool& shift, bool& alt, bool& win,
                                 int32_t& key, std::optional<int32_t> width);

    // Mouse and key handling answer false while input is disabled or blocked.
    void SetInputEnabled(bool enabled) { inputEnabled_ = enabled; }
    bool IsInputEnabled() const { return inputEnabled_; }
    void BlockInput() { ++inputBlockCount_; }
    void UnblockInput()
    {
        if (inputBlockCount_ > 0)
            --inputBlockCount_;
    }
    bool IsInputBlocked() const { return inputBlockCount_ != 0 || !inputEnabled_; }
    uint32_t GetInputSource() const { return inputSource_; }
    // [ui-thread, by the dispatching helper] Set for one dispatch, restored after it.
    void SetInputSource(uint32_t source) { inputSource_ = source; }

    // [ui-thread] Clips the rectangle (frame coordinates) to the frame and merges it into the dirty
    // list: rectangles that touch it merge when their bounding box is less than twice the areas
    // together, else it is appended.
    void InvalidateRect(Window* window, const Rect& rect, bool immediate);
    const std::vector<Rect>& GetDirtyRects() const { return dirtyRects_; }
    bool IsBackgroundDirty() const { return backgroundDirty_; }

    bool IsFullBackgroundUploadPending() const { return fullBackgroundPending_; }
    // [ui-thread] The next paint uploads the whole background again.
    void SetFullBackgroundUploadPending() { fullBackgroundPending_ = true; }

    // [ui-thread] The update pass: repaints the dirty rectangles into the draw context (background,
    // then every visible top-level window that meets them, bottom to top) and presents them, then
    // repaints the dirty overlay layers and uploads them. Nothing without a draw context that can
    // draw, while painting is off or when nothing is dirty; the dirty list then stays. With
    // allowHighlight the list is emptied first, and the repaint highlight may run.
    void Paint(bool allowHighlight);
    // [ui-thread] After a display-scale change: everything dirty, every layer resized, every
    // window told and laid out again, children before parents.
    void Relayout();

    // [ui-thread, from the overlay window] Gives the window a layer of its own; nothing when it
    // has one.
    void RegisterOverlayWindow(OverlayWindow* window);
    // [ui-thread] The drawing order of the window's layer and animation; nothing without a record.
    void SetOverlayZOrder(float z, OverlayWindow* window);
    // [ui-thread, from the animation window after it registered as an overlay window] Attaches the
    // window to its record as its animation; nothing without a record or when one is attached.
    void AddSmoothAnimationWindow(SmoothAnimationWindow* window);

    // Drop formats. [ui-thread] A window joined: its formats replace what it had registered, and
    // the host learns the whole set when anything changed.
    void UpdateDropTypes(Window* window);
    // [ui-thread] The distinct formats of all windows to the host window; nothing while tearing
    // down.
    void PublishDropTypes();
    // [ui-thread] The deepest visible, enabled window under the frame point, from this one down,
    // that accepts one of the dragged formats; null for none.
    static Window* FindDropTarget(Window* window, const std::set<DropFormat>& formats, const Point& framePoint);

    // [ui-thread] The accessibility root of the tree, made on first use; the frame holds one
    // reference until it is destroyed.
    Native::AccessibilityServerRoot* GetAccessibilityRoot();
    Native::AccessibilityServerRoot* GetExistingAccessibilityRoot() const { return accessibilityRoot_; }

    // The frame's own layout file, under the canvas's layout folder.
    void SetLayoutKey(const String& key) { layoutKey_ = key; }
    const String& GetLayoutKey() const { return layoutKey_; }
    // [ui-thread] From the override folder when it is enabled, else (or when that fails) from the
    // resource archive; false for an empty key.
    bool LoadLayout();
    // [ui-thread] Into the override folder, when it is enabled and set, with every save option off.
    bool SaveLayout();
    // The visible active dialog; null when there is none or it is hidden.
    FrameDialogInterface* VisibleActiveDialog() const;
    // The visible active dialog while it is showing or closing.
    FrameDialogInterface* TransitioningDialog() const;

private:
    void DrawDirtyRects(const std::vector<Rect>& rects, bool highlight);
    // Within the area: the pixels beyond it keep the overlay they already hold.
    void PaintDesignOverlay(const Rect& area);

    // First, so that they outlive every other member: what those do as they go may still ask the
    // frame for its focus or capture. The overlay layers are emptied earlier, in the destructor.
    std::unique_ptr<FrameFocus> focus_;
    std::unique_ptr<FrameInput> input_;
    std::unique_ptr<FrameOverlays> overlays_;
    std::unique_ptr<FrameDropTargets> dropTargets_;
    std::unique_ptr<WindowAnimator> animator_;
    std::unique_ptr<FrameTool> tool_;
    bool inputEnabled_ = true;
    uint32_t inputBlockCount_ = 0;
    uint32_t inputSource_ = kNoInput;
    FrameMenuInterface* sharedMenu_ = nullptr;
    WindowRef sharedMenuRef_;
    std::vector<Rect> dirtyRects_;
    bool backgroundDirty_ = true;
    bool fullBackgroundPending_ = true;
    std::shared_ptr<DIBits> backgroundImage_;
    Signal<> refreshRateSignal_;
    bool refreshRateKnown_ = false;
    float refreshRate_ = 60.0f;
    float frameRate_ = 0.0f;
    bool scaleKnown_ = false;
    float displayScale_ = 1.0f;
    // What the repaint highlight was at the last pass: a change repaints the whole frame.
    bool lastHighlight_ = false;
    bool lastOperationHighlight_ = false;
    uint8_t lastHighlightMode_ = 0;
    Native::AccessibilityServerRoot* accessibilityRoot_ = nullptr;
    String layoutKey_;
};

}  // namespace UI
