#include "ui/controls/Slider.h"

#include <algorithm>

#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

Slider::Slider(Frame* frame, Window* parent, const String& name, uint32_t range)
    : Window(frame, parent, name), range_(range)
{
    Native::AnnounceControl(this);
}

void Slider::SetRange(uint32_t range)
{
    range_ = range;
    if (position_ > range_)
        SetPosition(range_);
}

void Slider::SetPosition(uint32_t value)
{
    const uint32_t position = std::min(value, range_);
    if (position == position_)
        return;
    position_ = position;
    Invalidate();
    positionChanged_.Emit(position_);
}

}  // namespace UI
