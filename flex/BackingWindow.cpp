#include "flex/BackingWindow.h"

#include "flex/BackingView.h"
#include "ui/core/WindowDesignInterface.h"

namespace Brisvel::Private {

std::unique_ptr<UI::Window> CreateBackingWindow(View& view, const String& name)
{
    // The one place that decides the backing window's design interface: the default window
    // interface until views have one of their own.
    std::unique_ptr<UI::Window::DesignInterface> design;
    auto window = std::make_unique<Quendle::BackingView>(view, name, std::move(design));
    window->SetOwnedByParent(false);
    return window;
}

}  // namespace Brisvel::Private
