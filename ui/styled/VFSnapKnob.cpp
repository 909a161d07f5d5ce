#include "ui/styled/VFSnapKnob.h"

namespace UI {

VFSnapKnob::VFSnapKnob(Frame* frame, Window* parent, const String& name, const String& text)
    : Window(frame, parent, name), ParamView<unsigned int>(this, nullptr), text_(text)
{
    knob_ = new Knob(frame, this, name + " Knob");
}

}  // namespace UI
