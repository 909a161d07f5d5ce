#include "ui/controls/Box.h"

#include "ui/graphics/DrawContext.h"

namespace UI {

Box::Box(Frame* frame, Window* parent, const String& name, int mode) : Window(frame, parent, name), mode_(mode)
{
}

void Box::Paint(DrawContext& dc)
{
    const int fill = mode_ == kOutlined ? DrawContext::kFrame : DrawContext::kFill;
    dc.FillRect(GetClientRect(), fill, GetCachedColor(), GetEffectiveAlpha());
    Window::Paint(dc);
}

Line::Line(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
}

void Line::Paint(DrawContext& dc)
{
    if (GetWidth() > 0 && GetHeight() > 0)
        dc.DrawLine(0, 0, GetWidth() - 1, 0, GetCachedColor(), false, GetEffectiveAlpha());
    Window::Paint(dc);
}

}  // namespace UI
