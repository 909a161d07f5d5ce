#include "ui/controls/Knob.h"

#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

Knob::Knob(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    Native::AnnounceControl(this);
}

}  // namespace UI
