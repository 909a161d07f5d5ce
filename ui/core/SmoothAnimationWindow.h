#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <boost/container/small_vector.hpp>

#include "ui/core/OverlayWindow.h"

namespace UI {

class OffscreenMemoryDrawContext;

// What an animation window rendered in one display frame: the changed patches of its animation
// context and, optionally, where the whole animation now sits. Device pixels throughout.
struct AnimationRenderResult {
    struct Patch {
        int32_t sourceX = 0;
        int32_t sourceY = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t destinationX = 0;
        int32_t destinationY = 0;
        friend bool operator==(const Patch&, const Patch&) = default;
    };
    boost::container::small_vector<Patch, 2> patches;
    std::optional<Point> position;
};

// The base of the windows that animate through the frame's smooth animation renderer rather than
// through dirty rectangles: an overlay window whose animation layer the renderer fills once per
// display frame. The meters and scopes derive from it and draw their frames; the base draws
// nothing. UI thread only.
class SmoothAnimationWindow : public OverlayWindow {
public:
    using DrawCallback = std::function<void(Size size, float scale)>;

    using OverlayWindow::OverlayWindow;

    // [ui-thread] Hands the window to its frame's smooth-animation renderer and answers whether
    // the frame took it; false, and nothing happens, without a frame. The meters and scopes call
    // it once they are built.
    bool RegisterAnimation();
    // A window that joins another frame (a flex view's window does when its view is attached)
    // animates there from then on.
    void OnFrameChanged() override { RegisterAnimation(); }
    // [ui-thread] One patch over the whole window in device pixels (the host's display scale, 1
    // without a host), each side rounded half away from zero: what a window reports when it
    // redrew everything.
    AnimationRenderResult GetFullUpdateRegion() const;

    // [ui-thread, from the renderer] Draws the next frame into the context (device pixels at its
    // scale) and reports what changed; `full` is false on the display frames that pacing skips,
    // where only cheap work is expected.
    virtual void RenderAnimation(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc, float dt, bool full)
    {
        (void)result, (void)dc, (void)dt, (void)full;
    }
    // [ui-thread, from the renderer] For a window that draws with its own callback on the render
    // thread: the callback for this display frame.
    virtual void GetDrawCallback(DrawCallback& callback, float dt) { (void)callback, (void)dt; }
};

}  // namespace UI
