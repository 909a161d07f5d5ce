#pragma once

// The frame's mouse side: capture, hit testing, mouse dispatch with its forwarding, the
// mouse-over set and tool-tip tracking. The frame owns one and forwards its input calls here.

#include <cstdint>
#include <set>

#include "platform/system/Clipboard.h"
#include "platform/win/Window.h"
#include "ui/core/Geometry.h"
#include "ui/core/WindowVisitor.h"

namespace UI {

class Frame;
class Window;

// UI thread only.
class FrameInput {
public:
    // Sets the frame's input source for one dispatch and restores the previous one on every exit.
    class InputSourceScope {
    public:
        InputSourceScope(Frame& frame, uint32_t now);
        ~InputSourceScope();
        InputSourceScope(const InputSourceScope&) = delete;
        InputSourceScope& operator=(const InputSourceScope&) = delete;
        // The frame went during the dispatch (a modal loop in which the host closed the editor):
        // nothing is written back.
        void Forget() { restore_ = false; }

    private:
        Frame& frame_;
        uint32_t saved_;
        bool restore_ = true;
    };
    // One level of mouse or key forwarding, for as long as the forwarded dispatch runs.
    class DepthScope {
    public:
        explicit DepthScope(FrameInput& input) : depth_(input.forwardDepth_) { ++depth_; }
        ~DepthScope() { --depth_; }
        DepthScope(const DepthScope&) = delete;
        DepthScope& operator=(const DepthScope&) = delete;

    private:
        uint32_t& depth_;
    };

    explicit FrameInput(Frame& frame) : frame_(frame) {}
    // The helper of the frame, for a caller that holds only the frame pointer; null for null.
    static FrameInput* Of(Frame* frame);
    FrameInput(const FrameInput&) = delete;
    FrameInput& operator=(const FrameInput&) = delete;

    // The frame keeps the platform's handle as an opaque pointer.
    static Win::HWND NativeWindow(Win::WindowHandle handle);

    void SetMouseCapture(Window* window);
    void ReleaseMouseCapture(Window* window);
    Window* GetCaptureWindow() const { return captureWindow_; }
    // The frame tears down: the capture is forgotten without telling anyone.
    void DropCapture() { captureWindow_ = nullptr; }

    bool HandleMouseEvent(uint32_t kind, const Point& hostPoint, uint32_t modifiers, float dx, float dy);
    bool DispatchMouseEvent(uint32_t kind, Window* window, const Point& point, uint32_t modifiers, float dx, float dy);
    void UpdateMouseOver(const Point& framePoint, uint32_t modifiers, bool mouseLeft);
    static void CollectHoverWindows(Window* window, std::set<Window*>& hover, const Point& framePoint);
    const std::set<Window*>& GetMouseOverSet() const { return mouseOverSet_; }
    // [ui-thread, called by the host window] Whether the mouse is over the host window.
    void SetMouseInside(bool inside) { mouseInside_ = inside; }
    bool IsMouseInside() const { return mouseInside_; }
    bool HitTestVisit(const Point& framePoint, WindowVisitor& visitor);
    bool VisitWindowsAt(Window* window, const Point& framePoint, WindowVisitor& visitor);

    // Where mouse and key events go first: the forwarding target, unless forwarding has gone
    // round in a cycle.
    Window* ForwardTargetOf(const Window* window) const;

    // A window leaves the frame: it leaves the mouse-over set.
    void ForgetHover(Window* window) { mouseOverSet_.erase(window); }
    // A window leaves the frame: a capture held by it or a descendant goes.
    void ForgetCapture(Window* window);

private:
    void ReleaseNativeCapture();
    // Tool-tip bookkeeping for one mouse event, at the frame point.
    void TrackToolTip(uint32_t kind, const Point& point);
    // The cursor window's cursor, or the arrow.
    static void ShowCursorOf(const Window* window);

    Frame& frame_;
    Window* captureWindow_ = nullptr;
    std::set<Window*> mouseOverSet_;
    bool mouseInside_ = false;
    bool mouseOverPending_ = false;
    // How deep mouse or key forwarding has gone: a forwarding cycle ends instead of recursing.
    uint32_t forwardDepth_ = 0;
};

}  // namespace UI
