/*
 * Adapts a window's stored properties to the Brisvel view interface and makes a canvas's holding
 * frame on first demand.
 */
#include "ui/shell/EmbeddedView.h"

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"

namespace Quendle {

namespace internal {

ViewDesignInterface::ViewDesignInterface(UI::Window* window, Brisvel::View& view)
    : Brisvel::ViewDesignInterface(window, view), window_(window)
{
}

bool ViewDesignInterface::Saved(const char* property, bool fallback) const
{
    return window_->GetBoolProperty(property).value_or(fallback);
}

}  // namespace internal

UI::Frame* GetHoldingFrame(UI::Canvas& canvas)
{
    // The frame is made once per canvas, which owns it. Rect bounds are inclusive, so 0 to -1 is
    // empty.
    if (canvas.GetHoldingFrame() == nullptr)
        canvas.SetHoldingFrame(std::make_unique<UI::Frame>(&canvas, UI::Point(), UI::Rect(0, -1, 0, -1), String("")));
    return canvas.GetHoldingFrame();
}

}  // namespace Quendle
