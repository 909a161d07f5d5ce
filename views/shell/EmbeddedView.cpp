/*
 * Gives a canvas its holding frame: built when the canvas has none, otherwise the one it already
 * keeps.
 */
#include "views/shell/EmbeddedView.h"

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"

namespace Quendle {

UI::Frame* GetHoldingFrame(UI::Canvas& canvas)
{
    if (canvas.GetHoldingFrame() == nullptr)
        canvas.SetHoldingFrame(std::make_unique<UI::Frame>(&canvas, UI::Point(), UI::Rect(0, -1, 0, -1), String("")));
    return canvas.GetHoldingFrame();
}

}  // namespace Quendle
