#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

// A track with a position from 0 to its range (the largest position).
class Slider : public Window {
public:
    // [ui-thread]
    Slider(Frame* frame, Window* parent, const String& name, uint32_t range = 100);

    uint32_t GetPosition() const { return position_; }
    uint32_t GetRange() const { return range_; }
    // [ui-thread] A smaller range pulls the position in.
    void SetRange(uint32_t range);
    // [ui-thread] The position becomes the smaller of the value and the range; the position
    // signal follows a change, and the slider repaints.
    virtual void SetPosition(uint32_t value);
    Signal<uint32_t>& GetPositionSignal() { return positionChanged_; }
    // Emitted when the user moves the slider, with the position asked for.
    Signal<uint32_t>& GetUserChangeSignal() { return userChanged_; }

    String GetTypeName() const override { return "Slider"; }
    bool ReservedQuery11() const override { return true; }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }

private:
    Signal<uint32_t> positionChanged_;
    Signal<uint32_t> userChanged_;
    uint32_t range_;
    uint32_t position_ = 0;
};

}  // namespace UI
