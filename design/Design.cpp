#include "design/Design.h"

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"

namespace UI {

Design::Design(Frame* frame) : frame_(frame)
{
    UpdateDesignModeState();
}

void Design::UpdateDesignModeState()
{
    const Canvas* canvas = frame_ != nullptr ? frame_->GetCanvas() : nullptr;
    designOn_ = !designExcluded_ && canvas != nullptr && canvas->IsDesignMode() && frame_->GetNativeHandle() != nullptr;
}

bool Design::OnMouseEvent(uint32_t, const Point&)
{
    return false;
}

bool Design::OnKeyDown(uint32_t kind, uint32_t key, bool)
{
    if (kind != Frame::kKeyDown || (key != kCenterGuidesKey && key != kEdgeGuidesKey))
        return false;
    RedrawMarks();
    bool& flag = key == kCenterGuidesKey ? showCenterGuides_ : showEdgeGuides_;
    flag = !flag;
    RedrawMarks();
    return true;
}

void Design::PaintOverlay(DrawContext&)
{
}

void Design::RedrawMarks()
{
    if (frame_ != nullptr)
        frame_->InvalidateRect(nullptr, frame_->GetRect(), false);
}

}  // namespace UI
