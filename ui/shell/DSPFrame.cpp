/*
 * Hands the geometry and name to Frame and keeps two plain pointers, which the defaulted
 * destructor leaves undeleted.
 */
#include "ui/shell/DSPFrame.h"

namespace UI {

DSPFrame::DSPFrame(Canvas* canvas, const Point& origin, const Rect& rect, const String& name, EditorPlugin* plugin,
                   MainPluginWindow* mainWindow)
    : Frame(canvas, origin, rect, name), plugin_(plugin), mainWindow_(mainWindow)
{
}

DSPFrame::~DSPFrame() = default;

}  // namespace UI
