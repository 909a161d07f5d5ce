#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

// Shows one of its registered children at a time, each under an unsigned id, and sizes all of
// them to fill itself. Children that a layout creates register themselves in creation order.
class WindowStack : public Window {
public:
    // [ui-thread]
    WindowStack(Frame* frame, Window* parent, const String& name);
    ~WindowStack() override;

    // [ui-thread] Makes the window a child when it is not one, then registers it under the id (the
    // largest id + 1 without one, 0 for the first). An id that another window holds leaves the
    // window an unregistered child. The only window is shown, any other is hidden.
    void AddWindow(Window* window, std::optional<uint32_t> id = std::nullopt);
    // [ui-thread] Hides every other registered window and shows this one when it is registered.
    void ShowWindow(Window* window);
    // [ui-thread] An id that no window holds hides them all.
    void ShowWindowById(uint32_t id);
    std::optional<uint32_t> GetWindowId(const Window* window) const;
    const std::map<uint32_t, Window*>& GetWindows() const { return windows_; }

    // With the id of the window ShowWindow selected (not for null).
    Signal<unsigned int>& GetIndexSignal() { return indexSignal_; }
    // With the window ShowWindow selected, also null.
    Signal<Window*>& GetWindowSignal() { return windowSignal_; }

    void OnChildAdded(Window* child) override;
    void OnChildRemoved(Window* child) override;
    void Layout() override;

private:
    void Forget(const Window* window);

    Signal<unsigned int> indexSignal_;
    Signal<Window*> windowSignal_;
    std::map<uint32_t, Window*> windows_;
    bool busy_ = false;
};

}  // namespace UI
