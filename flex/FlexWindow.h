#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "QxBase/Util/String.h"
#include "flex/Geometry.h"
#include "platform/win/Window.h"
#include "ui/core/PlatformSupport.h"

namespace UI {
class Canvas;
class Frame;
class OverlayWindow;
namespace Native {
class HostWindow;
}
}  // namespace UI

namespace Brisvel {

class View;

// Roots one view tree inside a classic frame: the root view's backing window is the frame's
// content window, and the root view (with every tracked view) follows the frame's client size,
// within the window's size limits. Made by Create and held by a shared pointer, so that views can
// keep a weak reference to their window.
//
// UI thread only; the resize follows the frame's signal, which the UI thread emits.
class Window : public std::enable_shared_from_this<Window> {
public:
    using Rect = Geometry::RectType<float>;
    struct Size {
        float width = 0.0f;
        float height = 0.0f;
        friend bool operator==(const Size&, const Size&) = default;
    };
    // Where the host's native window opens: nowhere in particular, inside a native window (the
    // one a plug-in host hands its editor), under a classic host window, or under another flex
    // window's host (that window gets its default root view if it has none).
    using Parent = std::variant<std::monostate, Win::HWND, UI::Native::HostWindow*, std::shared_ptr<Window>>;

    // [ui-thread] Opens the host's native window at the rectangle (made integral) with the options
    // unless it is open already, switches the frame's own Tab walk off and its painting on, and
    // follows the frame's size from then on. The window keeps the canvas (which the host's frame
    // lives on) and the host alive. Null without a host.
    static std::shared_ptr<Window> Create(const Rect& rect, std::shared_ptr<UI::Canvas> canvas,
                                          std::shared_ptr<UI::Native::HostWindow> host,
                                          const UI::Native::HostWindowOptions& options = {},
                                          const Parent& parent = std::monostate{});
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // [ui-thread] The root's backing window leaves the frame before the root view is let go.
    ~Window();

    // [ui-thread] The root view; on first use a plain view with the window's rectangle, made the
    // frame's content window when the frame has none.
    std::shared_ptr<View> GetRootView();
    // [ui-thread] Installs the view as the root with the previous root's frame; the previous root
    // leaves the window and the frame, and the new one becomes the frame's content window. A view
    // inside another tree leaves its parent first. Null, or the current root, changes nothing.
    void SetRootView(std::shared_ptr<View> view);

    // [ui-thread] Applies a client size: clamped, it becomes the size of every tracked view that
    // still lives and of the root view.
    void UpdateLayout(Size size);
    // Each dimension raised to the minimum and then lowered to the maximum, so a maximum below a
    // minimum wins; a second limit, when set, takes the place of the first one.
    Size ClampSize(Size size) const;

    // [ui-thread] The limits, in the window's units; each change applies to the current client
    // size at once.
    void SetMinimumSize(std::optional<Size> size);
    void SetMaximumSize(std::optional<Size> size);
    void SetSecondMinimumSize(std::optional<Size> size);
    void SetSecondMaximumSize(std::optional<Size> size);

    // [ui-thread] The view follows the window's size from the next layout on; a view that has died
    // meanwhile is dropped then.
    void AddTrackedView(const std::shared_ptr<View>& view);
    std::size_t GetTrackedViewCount() const;

    // [ui-thread] A top-level overlay window of the frame with the name; the frame owns it.
    static UI::OverlayWindow* CreateOverlayHost(UI::Frame* frame, const String& name);

    const Rect& GetRect() const;
    UI::Frame* GetFrame() const;
    UI::Native::HostWindow* GetHostWindow() const;

private:
    class Impl;
    struct ConstructionKey {};

public:
    Window(ConstructionKey, std::unique_ptr<Impl> impl);

private:
    // The frame's client size changed: the window takes the host's rectangle and lays out again.
    void OnFrameResized();
    void ApplyCurrentClientSize();
    // The root's backing window joins the frame at the bottom of its top-level windows and becomes
    // its content window when the frame has none (or has it already).
    void InstallBackingWindow(View& root);

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<View> root_;
};

}  // namespace Brisvel
