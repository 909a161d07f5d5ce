#include "flex/BackingWindow.h"

#include "flex/ViewDesignInterface.h"

namespace Brisvel::Private {
namespace {

// Until views draw and take input through their backing windows, a backing window is a plain
// classic window that the frame positions, orders, clips and paints with its children.
class PlainBackingWindow : public UI::Window {
public:
    PlainBackingWindow(View& view, const String& name) : UI::Window(nullptr, nullptr, name), view_(view) {}

private:
    [[maybe_unused]] View& view_;
};

}  // namespace

std::unique_ptr<UI::Window> CreateBackingWindow(View& view, const String& name)
{
    auto window = std::make_unique<PlainBackingWindow>(view, name);
    window->SetOwnedByParent(false);
    // The designer sees the view, not the window that mirrors it.
    window->SetDesignInterface(std::make_unique<ViewDesignInterface>(window.get(), view));
    return window;
}

}  // namespace Brisvel::Private
