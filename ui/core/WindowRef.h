#pragma once

#include <memory>
#include <vector>

namespace UI {

class Window;

// A window pointer that knows when its window is destroyed. Handlers, paints and layouts may
// delete any window, their own included: whatever holds a window across such a call holds it
// through one of these and asks again after the call. Get() is null from the moment the window's
// destructor begins (when its destroyed signal is emitted), so nothing calls a window that is
// going, and the memory of one that went is never read.
class WindowRef {
public:
    WindowRef() = default;
    explicit WindowRef(Window* window);

    Window* Get() const { return life_.expired() ? nullptr : window_; }
    explicit operator bool() const { return Get() != nullptr; }
    // Whether this is a reference to that window, living or not: the window's own removal
    // bookkeeping runs after its references expired.
    bool Refers(const Window* window) const { return window != nullptr && window_ == window; }

    // One reference per window, in order.
    static std::vector<WindowRef> Of(const std::vector<Window*>& windows);

private:
    Window* window_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace UI
