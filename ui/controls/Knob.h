#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

// A rotary control of the layout catalogue; the accessibility tree knows it by its type.
class Knob : public Window {
public:
    // [ui-thread]
    Knob(Frame* frame, Window* parent, const String& name);

    String GetTypeName() const override { return "Knob"; }
    bool ReservedQuery11() const override { return true; }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }
};

}  // namespace UI
