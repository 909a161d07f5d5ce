#pragma once

#include <cstdint>

#include "controller/Signal.h"
#include "ui/core/Geometry.h"

namespace UI {

class DrawContext;
class Frame;

// The run-time design object of one frame. While design mode is on for its frame, the frame hands
// it every mouse and key event before its windows see them. The editing tools are not built yet:
// the object decides whether design mode is on and keeps the overlay switches that [ and ] toggle;
// every other event passes through to the windows.
//
// UI thread only.
class Design {
public:
    // Key codes of the overlay switches.
    static constexpr uint32_t kCenterGuidesKey = 219;  // [
    static constexpr uint32_t kEdgeGuidesKey = 221;    // ]

    explicit Design(Frame* frame);
    Design(const Design&) = delete;
    Design& operator=(const Design&) = delete;
    virtual ~Design() = default;

    // Emitted by the frame after the design object took an event.
    Signal<>& GetSelectionChangedSignal() { return selectionChanged_; }

    bool IsDesignOn() const { return designOn_; }
    // Frames that show design tools keep design mode off on themselves.
    void SetDesignExcluded(bool excluded) { designExcluded_ = excluded; }
    bool IsDesignExcluded() const { return designExcluded_; }
    // [ui-thread, canvas tick] On while the canvas's design switch is on, the frame is not
    // excluded and it has a native window.
    void UpdateDesignModeState();

    // [ui-thread, called by the frame while design mode is on] True when the event was taken.
    bool OnMouseEvent(uint32_t kind, const UI::Point& framePoint);
    bool OnKeyDown(uint32_t kind, uint32_t key, bool repeat);
    void PaintOverlay(DrawContext& dc);

    bool GetShowCenterGuides() const { return showCenterGuides_; }
    bool GetShowEdgeGuides() const { return showEdgeGuides_; }

private:
    // The selection marks and guides are drawn over the whole frame.
    void RedrawMarks();

    Signal<> selectionChanged_;
    Frame* frame_;
    bool designOn_ = false;
    bool designExcluded_ = false;
    bool showCenterGuides_ = false;
    bool showEdgeGuides_ = false;
};

}  // namespace UI
