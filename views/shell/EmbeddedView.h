#pragma once

#include <memory>
#include <utility>

#include "QxBase/Util/String.h"
#include "flex/HasPropertiesBase.h"
#include "flex/View.h"
#include "flex/ViewDesignInterface.h"
#include "ui/core/Window.h"

namespace UI {
class Canvas;
class Frame;
}  // namespace UI

namespace Quendle {

// A flex view whose backing window is a classic window of type T, so that flex layout places,
// sizes and orders it like any view, while the window paints itself and takes its input as a
// classic window. The view owns the window; both share the window's property holder. UI thread
// only.
template <typename T>
class View : public Brisvel::View, public Brisvel::HasPropertiesBase, public UI::Window::ProvidesCustomDesignInterface {
public:
    // [ui-thread] The window leaves its parent and frame and belongs to the view from now on.
    View(T* window, const Rect& frame) : Brisvel::View(window, frame), Brisvel::HasPropertiesBase(window) {}
    ~View() override = default;

    // The window paints itself.
    void Draw(const Rect&, Brisvel::DrawContext&) override {}
    // [ui-thread] Keyboard focus of the window reaches the view's focus-listening ancestors.
    void Setup() override
    {
        GetWindow()->GetFocusSignal().ConnectOwned(GetLivenessToken(), [this](bool gained) {
            if (gained)
                NotifyFocusGained();
            else
                NotifyFocusLost();
        });
    }

    T* GetWindow() const { return static_cast<T*>(GetBackingWindow()); }
};

// [ui-thread] The canvas's holding frame: no host window, no name, the empty rectangle (0, 0,
// -1, -1); made on first use and kept by the canvas.
UI::Frame* GetHoldingFrame(UI::Canvas& canvas);

// [ui-thread] Builds a T in the frame, without a parent, as T(frame, nullptr, name, arguments...),
// and wraps it in a view of the window's size at the origin. A named window names its view too.
template <typename T, typename... Args>
std::shared_ptr<View<T>> MakeView(UI::Frame* frame, const String& name, Args&&... arguments)
{
    auto* window = new T(frame, nullptr, name, std::forward<Args>(arguments)...);
    const UI::Rect& bounds = window->GetBounds();
    const auto width = static_cast<float>(bounds.x2 - bounds.x1 + 1);
    const auto height = static_cast<float>(bounds.y2 - bounds.y1 + 1);
    std::shared_ptr<View<T>> view;
    try {
        view = std::make_shared<View<T>>(window, Brisvel::View::Rect{0.0f, 0.0f, width, height});
    } catch (...) {
        delete window;
        throw;
    }
    window->SetDesignInterface(std::make_unique<internal::ViewDesignInterface>(window, *view));
    if (!name.IsEmpty())
        view->SetName(name.Bytes());
    view->Setup();
    return view;
}

// [ui-thread] The same in the canvas's holding frame.
template <typename T, typename... Args>
std::shared_ptr<View<T>> MakeView(UI::Canvas& canvas, const String& name, Args&&... arguments)
{
    return MakeView<T>(GetHoldingFrame(canvas), name, std::forward<Args>(arguments)...);
}

}  // namespace Quendle
