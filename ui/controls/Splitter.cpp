#include "ui/controls/Splitter.h"

#include "ui/core/Cursor.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

Splitter::Splitter(Frame* frame, Window* parent, const String& name, Orientation orientation, bool live)
    : Window(frame, parent, name), orientation_(orientation), live_(live)
{
    const bool vertical = orientation_ == kVertical;
    SetOwnCursor(true);
    SetCursor(Cursor(vertical ? Cursor::ArrowNS : Cursor::ArrowWE), false);
    if (vertical)
        SetHeight(kThickness);
    else
        SetWidth(kThickness);
}

void Splitter::Paint(DrawContext& dc)
{
    dc.FillRect(GetClientRect(), DrawContext::kFill, GetPaintColor(), GetEffectiveAlpha());
    Window::Paint(dc);
}

int32_t Splitter::NewCoordinate(const Point& point) const
{
    return orientation_ == kVertical ? GetBounds().y1 + point.y - grabOffset_ : GetBounds().x1 + point.x - grabOffset_;
}

void Splitter::Report(int32_t coordinate)
{
    moved_.Emit(this, coordinate);
    afterMove_.Emit();
}

bool Splitter::OnLeftDown(const Point& point, uint32_t)
{
    CaptureMouse();
    grabOffset_ = orientation_ == kVertical ? point.y : point.x;
    dragging_ = true;
    return true;
}

bool Splitter::OnMouseMove(const Point& point, uint32_t)
{
    if (!HasMouseCapture() || !dragging_)
        return false;
    if (live_)
        Report(NewCoordinate(point));
    return true;
}

bool Splitter::OnLeftUp(const Point& point, uint32_t)
{
    if (!HasMouseCapture())
        return true;
    ReleaseMouse();
    const int32_t coordinate = NewCoordinate(point);
    const bool report = dragging_ && !live_;
    grabOffset_ = 0;
    dragging_ = false;
    if (report)
        Report(coordinate);
    return true;
}

}  // namespace UI
