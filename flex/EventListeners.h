#pragma once

#include "flex/Events.h"
#include "flex/Geometry.h"

namespace Brisvel {

// The interfaces through which a view hears input. A view mixes in those it wants; its backing
// window finds them by dynamic cast. Every operation does nothing, or answers 0, by default.
// Events come by reference: a listener declines one by setting its `ignored`.
class EventListener {
public:
    virtual ~EventListener() = default;
};

class MouseListener : public EventListener {
public:
    // [ui-thread] Whether a press at the point (the view's own coordinates) belongs to this view;
    // without it the press goes on to the window below. False by default.
    virtual bool HitTest(Point) { return false; }
    // [ui-thread] A left press, or the second press of a double click (clickCount 2).
    virtual void OnMouseDown(MouseCompositeEvent&) {}
    // [ui-thread] The release that ends a press this view accepted, wherever the mouse is now.
    virtual void OnMouseUp(MouseCompositeEvent&) {}
    virtual void OnMouseMove(MouseCompositeEvent&) {}
    virtual void OnMouseEnter(MouseCompositeEvent&) {}
    virtual void OnMouseExit(MouseCompositeEvent&) {}
    // [ui-thread] A right press, or the second press of a double click.
    virtual void OnRightMouseDown(MouseCompositeEvent&) {}
    virtual void OnRightMouseUp(MouseCompositeEvent&) {}
};

class ScrollListener : public EventListener {
public:
    // [ui-thread] A wheel movement over the view.
    virtual void OnScroll(ScrollCompositeEvent&) {}
};

class ModifierListener : public EventListener {
public:
    // [ui-thread] Not called by the backing window: modifiers reach views inside the other events.
    virtual void OnModifiersChanged(CompositeEvent<ModifierEvent>&) {}
};

class KeyboardListener : public ModifierListener {
public:
    static constexpr int kHandled = 1;

    // [ui-thread] Keys reach the view whose backing window holds the keyboard focus. kHandled takes
    // the key; any other answer leaves it to the classic frame (focus walk, shortcuts).
    virtual int OnKeyDown(KeyboardCompositeEvent&) { return 0; }
    virtual int OnKeyUp(KeyboardCompositeEvent&) { return 0; }
};

}  // namespace Brisvel
