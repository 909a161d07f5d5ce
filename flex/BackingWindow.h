#pragma once

#include <memory>

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace Brisvel {

class View;

namespace Private {

// [ui-thread] The classic window that mirrors a view, outside any frame and parent until the view
// joins a tree. Its parent window never deletes it: the view does. The one place that decides the
// backing window's class.
std::unique_ptr<UI::Window> CreateBackingWindow(View& view, const String& name);

}  // namespace Private
}  // namespace Brisvel
