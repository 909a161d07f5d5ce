#pragma once

// What a frame asks of the tool that works on its windows from above the window core (the
// run-time designer and its aid). The window core knows no tool: the layer that has one installs
// a creator, and every frame made after that holds the tool the creator made for it.

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/core/Geometry.h"

namespace UI {

class Canvas;
class DrawContext;
class Frame;
class Window;

// UI thread only.
class FrameTool {
public:
    virtual ~FrameTool() = default;

    // While on, the tool sees mouse and keys before any window, and paints over them.
    virtual bool IsOn() const = 0;
    // [ui-thread] Follows what switches the tool on and off (settings, held keys); every canvas
    // tick asks it of every frame.
    virtual void UpdateOnState() = 0;
    // An excluded frame is one of the tools' own, or one being copied without the tool's marks.
    virtual bool IsExcluded() const = 0;
    virtual void SetExcluded(bool excluded) = 0;

    // True when the tool took the event; the frame may be gone when it returns.
    virtual bool OnMouseEvent(uint32_t kind, const Point& framePoint) = 0;
    virtual bool OnKeyDown(uint32_t kind, uint32_t key, bool repeat) = 0;
    // After the tool took an event (and the frame lives): its listeners hear of the selection.
    virtual void OnEventTaken() = 0;
    // Keys the tool answers while it is off (the loupe's freeze): true when taken.
    virtual bool OnToolKey(uint32_t kind, uint32_t key, bool altDown) = 0;
    // Its marks, in frame coordinates, over what the windows painted.
    virtual void PaintOverlay(DrawContext& dc) = 0;
    // The area a copy to the clipboard takes; none for the whole frame.
    virtual std::optional<Rect> GetCaptureArea() const = 0;

    // The mouse came into the frame's host window, which belongs to the canvas (not always the
    // frame's own).
    virtual void OnMouseEntered(Canvas* hostCanvas) = 0;
    // A window leaves the frame or is destroyed.
    virtual void OnWindowRemoved(Window* window) = 0;
    // The frame tears down, after it left its canvas: nothing the tool keeps may name it.
    virtual void OnFrameTearDown() = 0;
};

using FrameToolCreator = std::unique_ptr<FrameTool> (*)(Frame& frame);

// [ui-thread] The layer that has a tool installs its creator; null removes it. Frames made
// before keep what they hold.
void SetFrameToolCreator(FrameToolCreator creator);
FrameToolCreator GetFrameToolCreator();

}  // namespace UI
