#pragma once

#include "ui/canvas/WindowFactory.h"

namespace UI {

// [ui-thread] The layout widget catalogue's types that exist ("SimplePushButton", "Window", "Box",
// "Text", "PushButton", "SimpleCheckBox", "Line" ...), each only when its name is free.
void RegisterLayoutWidgetTypes(WindowFactory& factory);

}  // namespace UI
