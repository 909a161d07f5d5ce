#pragma once

#include <cstdint>

#include "controller/Signal.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/core/Window.h"

namespace UI {

// A bar 3 pixels thick that the user drags to resize its neighbours. It never moves itself: it
// reports the new coordinate along its axis, in the parent's coordinates, and its owner moves
// the windows (and with them the splitter).
class Splitter : public Window {
public:
    static constexpr int32_t kThickness = 3;

    // [ui-thread] Orientation 1 moves vertically (a horizontal bar with the up-down cursor), 0
    // horizontally. A live splitter reports every move of a drag, another one only the release.
    Splitter(Frame* frame, Window* parent, const String& name, Orientation orientation, bool live);

    Signal<Splitter*, int>& GetMovedSignal() { return moved_; }
    // Right after each moved emission.
    Signal<>& GetAfterMoveSignal() { return afterMove_; }
    Orientation GetOrientation() const { return orientation_; }
    bool IsLive() const { return live_; }
    bool IsDragging() const { return dragging_; }

    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;

protected:
    virtual uint32_t GetPaintColor() const { return 0xFFFFFFFFu; }

private:
    // Where the pressed point has gone, in the parent's coordinates.
    int32_t NewCoordinate(const Point& point) const;
    void Report(int32_t coordinate);

    Signal<Splitter*, int> moved_;
    Signal<> afterMove_;
    Orientation orientation_;
    bool live_;
    int32_t grabOffset_ = 0;
    bool dragging_ = false;
};

// The framework's grey splitter.
class SimpleSplitter : public Splitter {
public:
    // [ui-thread]
    SimpleSplitter(Frame* frame, Window* parent, const String& name, Orientation orientation, bool live)
        : Splitter(frame, parent, name, orientation, live)
    {
    }

protected:
    uint32_t GetPaintColor() const override { return 0xFFA0A0A0u; }
};

}  // namespace UI
