#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/Signal.h"
#include "platform/win/Clipboard.h"
#include "ui/core/Geometry.h"

namespace Command {
class CommandInvocation;
}

namespace UI {

namespace Native {
class HostWindow;
}

class Canvas;
class DrawContext;
class Window;

// The root of one window tree inside a native host window: the top-level windows, keyboard focus,
// mouse capture and the dirty rectangles that the next paint pass repaints. Key paths given to a
// frame resolve from its canvas.
//
// UI thread only. Input routing, the paint pipeline's overlays and the focus indicator are not
// built yet; what is here is what the window tree needs of its frame.
class Frame : public Object, public Controller::KeyValueCoding {
public:
    static constexpr uint32_t kColorSlotCount = 8;

    // [ui-thread] Joins the canvas's frame list; the dirty list starts as the whole rectangle.
    Frame(Canvas* canvas, const Point& origin, const Rect& rect);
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

    Canvas* GetCanvas() const { return canvas_; }

    // [ui-thread] The host window that carries the frame sets itself here (and null when it goes).
    void SetHostWindow(Native::HostWindow* host) { hostWindow_ = host; }
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    // [ui-thread] Binds the frame to a native window and the draw context it paints into; null
    // for both detaches it. The whole frame becomes dirty.
    void AttachHost(Win::WindowHandle handle, DrawContext* drawContext);
    Win::WindowHandle GetNativeHandle() const { return nativeHandle_; }
    DrawContext* GetDrawContext() const { return drawContext_; }
    // The host's display scale; 1 without a host window.
    float GetDisplayScale() const { return 1.0f; }

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    const Rect& GetRect() const { return rect_; }
    // [ui-thread] The host window's client area changed: the frame takes the rectangle and its size.
    void SetRect(const Rect& rect);
    const Point& GetOrigin() const { return origin_; }
    const Point& GetDrawingOffset() const { return drawingOffset_; }
    void SetDrawingOffset(const Point& offset) { drawingOffset_ = offset; }

    // [ui-thread] A root is kept until it is cleared; the root is sized to the whole frame.
    void SetRootWindow(Window* window);
    Window* GetRootWindow() const { return rootWindow_; }

    void SetBackground(uint32_t color, bool fill)
    {
        backgroundColor_ = color;
        fillBackground_ = fill;
    }
    uint32_t GetBackgroundColor() const { return backgroundColor_; }
    bool GetFillBackground() const { return fillBackground_; }

    // The first three: 0xFF000000, 0xFFFFFFFF, 0; a new window takes slot 2 as its colour.
    uint32_t GetColorSlot(uint32_t index) const { return index < kColorSlotCount ? colorSlots_[index] : 0; }
    void SetColorSlot(uint32_t index, uint32_t color)
    {
        if (index < kColorSlotCount)
            colorSlots_[index] = color;
    }

    bool IsPaintEnabled() const { return paintEnabled_; }
    void SetPaintEnabled(bool enabled) { paintEnabled_ = enabled; }
    bool IsPainting() const { return painting_; }
    bool IsTearingDown() const { return tearingDown_; }

    // Top-level windows, bottom first. Each does nothing while the frame tears down.
    void AddTopLevelWindow(Window* window);
    void PlaceTopLevelAbove(Window* window, Window* other);
    void PlaceTopLevelBelow(Window* window, Window* other);
    Window* GetTopLevelWindow(uint32_t index) const;
    const std::vector<Window*>& GetTopLevelWindows() const { return topLevelWindows_; }

    // [ui-thread, called by the window tree] A window joined the frame.
    void OnWindowAdded(Window* window);
    // [ui-thread, called by the window tree] A window leaves the frame or is destroyed: focus,
    // capture and the other references to it and its descendants are dropped; a top-level
    // window leaves the list.
    void OnWindowRemoved(Window* window);

    // Keyboard focus: the focused window gets its flags and its ancestors' focus-within flags.
    void SetFocusWindow(Window* window);
    Window* GetFocusWindow() const { return focusedWindow_; }
    Signal<Window*>& GetFocusSignal() { return focusSignal_; }
    const std::vector<Window*>& GetFocusChain() const { return focusChain_; }
    // No focus indicator exists yet: there is nothing to move.
    void UpdateFocusIndicator() {}

    // Mouse capture. Taking it from another window first sends that one a left-up at (0, 0).
    void SetMouseCapture(Window* window);
    void ReleaseMouseCapture(Window* window);
    Window* GetCaptureWindow() const { return captureWindow_; }

    // [ui-thread] Clips the rectangle (frame coordinates) to the frame and merges it into the dirty
    // list: rectangles that touch it merge when their bounding box is less than twice the areas
    // together, else it is appended.
    void InvalidateRect(Window* window, const Rect& rect, bool immediate);
    const std::vector<Rect>& GetDirtyRects() const { return dirtyRects_; }
    bool IsBackgroundDirty() const { return backgroundDirty_; }

    // [ui-thread] Repaints the dirty rectangles: for each, clip and origin are set and every
    // visible top-level window that meets it is painted. Nothing without a draw context, while
    // painting is off or when nothing is dirty.
    void Paint(bool allowHighlight);

private:
    void RemoveFromFocusChain(Window* window);

    Signal<Window*> focusSignal_;
    Canvas* canvas_ = nullptr;
    Native::HostWindow* hostWindow_ = nullptr;
    Win::WindowHandle nativeHandle_ = nullptr;
    DrawContext* drawContext_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool paintEnabled_ = false;
    Point drawingOffset_;
    Point origin_;
    Rect rect_;
    bool painting_ = false;
    Window* rootWindow_ = nullptr;
    std::vector<Window*> topLevelWindows_;
    bool tearingDown_ = false;
    Window* focusedWindow_ = nullptr;
    Window* pendingFocus_ = nullptr;
    std::vector<Window*> focusChain_;
    Window* captureWindow_ = nullptr;
    uint32_t backgroundColor_ = 0xFF000000u;
    bool fillBackground_ = true;
    std::vector<Rect> dirtyRects_;
    std::array<uint32_t, kColorSlotCount> colorSlots_{0xFF000000u, 0xFFFFFFFFu, 0, 0, 0, 0, 0xFFFFFFFFu, 0};
    std::set<Window*> mouseOverSet_;
    bool backgroundDirty_ = true;
};

}  // namespace UI
