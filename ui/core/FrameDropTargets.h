#pragma once

// The frame's drop side: the drop formats its windows registered, what the host window learns of
// them, the window a drag is over, and finding the window a drag may drop on. The frame owns one
// and forwards its drop calls here.

#include <set>
#include <tuple>

#include "QxBase/Util/String.h"
#include "ui/core/DropFormat.h"
#include "ui/core/Geometry.h"

namespace UI {

class Frame;
class Window;

// UI thread only.
class FrameDropTargets {
public:
    explicit FrameDropTargets(Frame& frame) : frame_(frame) {}
    FrameDropTargets(const FrameDropTargets&) = delete;
    FrameDropTargets& operator=(const FrameDropTargets&) = delete;

    void UpdateDropTypes(Window* window);
    // True when the window had registered formats.
    bool RemoveDropTypes(Window* window);
    void PublishDropTypes();
    std::set<DropFormat> GetDropFormats() const;
    static Window* FindDropTarget(Window* window, const std::set<DropFormat>& formats, const Point& framePoint);
    // [ui-thread] The window a drag is over, set and cleared by the host's drop target; cleared
    // too when the window leaves the frame.
    Window* GetDropWindow() const { return dropWindow_; }
    void SetDropWindow(Window* window) { dropWindow_ = window; }
    // A window leaves the frame: a drag over it or a descendant is over nothing any more.
    void ForgetDropWindow(Window* window);

private:
    Frame& frame_;
    Window* dropWindow_ = nullptr;
    std::set<std::tuple<Window*, bool, String>> dropTypes_;
};

}  // namespace UI
