#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "controller/Signal.h"
#include "platform/system/Clipboard.h"
#include "ui/core/FrameHost.h"
#include "ui/core/Geometry.h"

namespace Controller {
class KeyValueCoding;
}

namespace UI {

class DrawContext;
class Frame;
class FrameDialogInterface;
class Window;

// What a frame shows and what it is shown through: its client area, whether it paints, its
// background and colour slots, its root and top-level windows, the dialog active in it and its
// host. Frame derives from it and keeps the operations that do more than read or set these; a
// view or tool window that only asks these questions includes this header, not the frame's.
//
// UI thread only.
class FrameSurface {
public:
    static constexpr uint32_t kColorSlotCount = 8;

    // The frame's own, for a caller that holds only a frame pointer; null for null.
    static FrameSurface* Of(Frame* frame);
    static const FrameSurface* Of(const Frame* frame);
    // The frame as the root of key paths (it answers from its canvas); null for null.
    static Controller::KeyValueCoding* KeysOf(Frame* frame);

    FrameSurface(const FrameSurface&) = delete;
    FrameSurface& operator=(const FrameSurface&) = delete;

    Canvas* GetCanvas() const { return host_.canvas; }
    // [ui-thread] The host window that carries the frame sets itself here (and null when it goes).
    void SetHostWindow(Native::HostWindow* host) { host_.hostWindow = host; }
    Native::HostWindow* GetHostWindow() const { return host_.hostWindow; }
    // The canvas, host window and native handle together, as the designer's decision reads them.
    const FrameHost& GetHostState() const { return host_; }
    Win::WindowHandle GetNativeHandle() const { return host_.nativeHandle; }
    DrawContext* GetDrawContext() const { return drawContext_; }
    // The host's display scale; 1 without a host window.
    float GetDisplayScale() const;
    // [ui-thread] Gives the native window the system focus, when the canvas allows it.
    void ActivateHostWindow();

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    const Rect& GetRect() const { return rect_; }
    // Emitted after the client size changed, once the root window has the new size, so that a
    // listener's own sizing of the root is the last word.
    Signal<>& GetResizedSignal() { return resizedSignal_; }
    const Point& GetOrigin() const { return origin_; }
    const Point& GetDrawingOffset() const { return drawingOffset_; }
    void SetDrawingOffset(const Point& offset) { drawingOffset_ = offset; }

    // [ui-thread] A root is kept until it is cleared; the root is sized to the whole frame.
    void SetRootWindow(Window* window);
    Window* GetRootWindow() const { return rootWindow_; }
    // Top-level windows, bottom first.
    const std::vector<Window*>& GetTopLevelWindows() const { return topLevelWindows_; }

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

    // The dialog shown in this frame, written by the dialog's Show and Close. While it is visible
    // and showing or closing, mouse input is dropped unless a window holds the capture, and keys
    // stop after the root window; while it is shown it has key down and up before the focused
    // window, and a modal one is all the mouse can hit.
    FrameDialogInterface* GetActiveDialog() const { return activeDialog_; }
    void SetActiveDialog(FrameDialogInterface* dialog) { activeDialog_ = dialog; }
    // Emitted by the dialog when it stops being the active dialog.
    Signal<>& GetActiveDialogSignal() { return activeDialogSignal_; }

protected:
    FrameSurface(Canvas* canvas, const Point& origin, const Rect& rect)
        : host_{canvas, nullptr, nullptr}, width_(static_cast<int32_t>(rect.Width())),
          height_(static_cast<int32_t>(rect.Height())), origin_(origin), rect_(rect)
    {
    }
    ~FrameSurface() = default;

    Signal<> activeDialogSignal_;
    Signal<> resizedSignal_;
    FrameHost host_;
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
    FrameDialogInterface* activeDialog_ = nullptr;
    uint32_t backgroundColor_ = 0xFF000000u;
    bool fillBackground_ = true;
    std::array<uint32_t, kColorSlotCount> colorSlots_{0xFF000000u, 0xFFFFFFFFu, 0, 0, 0, 0, 0xFFFFFFFFu, 0};
};

}  // namespace UI
