#pragma once

#include "controller/ParamTypes.h"
#include "controller/Signal.h"

namespace UI {

class Frame;
class Window;

namespace Native {
class HostWindow;
}

// The companion panel of design mode, shared by the canvas. Only what the frames rely on exists
// yet: the frame being designed, the frame a design tool is bound to, the pixel zoom's frame and
// its freeze switch, and the news that a window left its frame.
//
// UI thread only.
class DesignAid {
public:
    DesignAid() = default;
    DesignAid(const DesignAid&) = delete;
    DesignAid& operator=(const DesignAid&) = delete;

    void SetLiveDesignFrame(Frame* frame) { liveDesignFrame_ = frame; }
    Frame* GetLiveDesignFrame() const { return liveDesignFrame_; }
    // The frame a design tool works on (a window tree or property editor).
    void SetBoundFrame(Frame* frame) { boundFrame_ = frame; }
    Frame* GetBoundFrame() const { return boundFrame_; }

    bool IsShown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }
    // Not owned; null while the panel has no window of its own.
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    void SetHostWindow(Native::HostWindow* host) { hostWindow_ = host; }

    // Emitted with every window that leaves a frame, so that the tools drop it.
    Signal<Window*>& GetWindowRemovedSignal() { return windowRemoved_; }

    // The magnified view of a frame. While frozen it keeps showing the frame it had.
    struct PixelZoom {
        Frame* frame = nullptr;
        bool updating = false;
        Controller::BoolParamMemory freeze{false};
    };
    PixelZoom& GetPixelZoom() { return pixelZoom_; }

private:
    Frame* liveDesignFrame_ = nullptr;
    Frame* boundFrame_ = nullptr;
    bool shown_ = false;
    Native::HostWindow* hostWindow_ = nullptr;
    Signal<Window*> windowRemoved_;
    PixelZoom pixelZoom_;
};

}  // namespace UI
