/*
 * Ties a raw window pointer to the life token its window holds, so that the reference reads null
 * once that token has expired.
 */
#include "ui/core/WindowRef.h"

#include "ui/core/Window.h"

namespace UI {

WindowRef::WindowRef(Window* window) : window_(window)
{
    if (window != nullptr)
        life_ = window->life_;
}

std::vector<WindowRef> WindowRef::Of(const std::vector<Window*>& windows)
{
    std::vector<WindowRef> refs;
    refs.reserve(windows.size());
    for (Window* window : windows)
        refs.emplace_back(window);
    return refs;
}

}  // namespace UI
