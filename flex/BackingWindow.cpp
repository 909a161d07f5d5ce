#include "flex/BackingWindow.h"

#include "flex/BackingView.h"
#include "flex/ViewDesignInterface.h"

namespace Brisvel::Private {

std::unique_ptr<UI::Window> CreateBackingWindow(View& view, const String& name)
{
    auto window = std::make_unique<Quendle::BackingView>(view, name);
    window->SetOwnedByParent(false);
    // The designer sees the view, not the window that mirrors it.
    window->SetDesignInterface(std::make_unique<ViewDesignInterface>(window.get(), view));
    return window;
}

}  // namespace Brisvel::Private
