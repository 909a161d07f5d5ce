#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Object.h"
#include "controller/Signal.h"
#include "platform/win/Window.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupport.h"

namespace Util {
class ConfigFile;
}

namespace Lumavane {
class LumavaneInterface;
}

namespace UI {

class Canvas;
class DrawContext;
class Frame;

namespace Native {

// Runs a function when it goes, unless disarmed.
class ScopeGuard {
public:
    explicit ScopeGuard(std::function<void()> function) : function_(std::move(function)) {}
    ~ScopeGuard()
    {
        if (armed_ && function_)
            function_();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    void Disarm() { armed_ = false; }

private:
    std::function<void()> function_;
    bool armed_ = true;
};

// The work area of the monitor nearest to the rectangle (inclusive corners); the rectangle itself
// without monitor information.
Rect GetMonitorWorkArea(const Rect& rect);
// Narrows the rectangle to the work area where it is larger, then moves it inside. An empty work
// area leaves it as it is.
Rect ClampRectToMonitor(const Rect& rect);
// The same on the given work area.
Rect ClampRectToWorkArea(const Rect& rect, const Rect& work);
// How far a window placed beside another keeps from each of its edges, in pixels.
struct Clearance {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
// Where a window without a place of its own opens beside another, so that it covers none of it:
// `window` (only its size counts) moved to the first side of `owner` where the work area has room
// for it: right, left, below, above, its top (or left) edge in line with the owner's and kept
// inside the work area, the side's clearance from the owner. Where no side has room, the side
// with the most, with the window kept inside the work area. An empty work area: to the right.
Rect PlaceBeside(const Rect& owner, const Rect& window, const Rect& work, const Clearance& clearance);
// [ui-thread] PlaceBeside for the top-level window that holds `owner` (the host's, for an
// embedded editor), on the work area of the monitor nearest to it, 8 pixels from its frame (from
// where a frame like ours would be, for a window without one here, as a host's window that a
// window manager frames); the rectangle as it is without an owner.
Rect PlaceBesideOwner(Win::HWND owner, const Rect& window);
// The rectangle of a stored geometry text "[(%d,%d)-(%d,%d) %dx%d]", when all six numbers are there
// and fit 32 bits, the size matches the corners and the corners are in order; none otherwise.
std::optional<Rect> ParseGeometry(const String& text);

// The platform-neutral half of a native window that carries one frame: it owns the frame and the
// draw context, remembers its outer rectangle, options and client-size limits, stores and restores
// its geometry in the settings store, and announces activation, closing and moves through its
// signals. The platform subclass makes the native window and runs its procedure. UI thread only.
class HostWindow : public Object {
public:
    struct SizeLimits {
        std::optional<int32_t> minWidth;
        std::optional<int32_t> minHeight;
        std::optional<int32_t> maxWidth;
        std::optional<int32_t> maxHeight;
        bool Any() const { return minWidth || minHeight || maxWidth || maxHeight; }
    };

    using RawHandler = Win::LRESULT (*)(void* userData, Win::HWND window, uint32_t message, Win::WPARAM wParam,
                                        Win::LPARAM lParam);
    using RawFunction = std::function<Win::LRESULT(Win::HWND, uint32_t, Win::WPARAM, Win::LPARAM)>;

    static constexpr const char* kGeometryKey = "HostWindowGeometry";
    // Two update requests within this time post one message.
    static constexpr uint32_t kUpdateRenewMs = 3000;

    // [ui-thread] Without a frame, one is made on the canvas; a given frame becomes this window's.
    HostWindow(Canvas* canvas, const String& name, Frame* frame, Util::ConfigFile* settings);
    ~HostWindow() override;

    Signal<HostWindow*> AboutToClose;
    Signal<> CloseRequested;
    Signal<HostWindow*> Closing;
    Signal<> Activated;
    Signal<> Deactivated;
    Signal<> MoveSizeEnded;
    Signal<std::vector<String>&> FilesDropped;
    Signal<Point&> FileDragOver;
    Signal<> FileDragLeft;
    Signal<> SizeLimitsChanged;

    // [ui-thread] Replaces the carried frame (the old one is deleted); null leaves the native
    // window open without one.
    void SetFrame(Frame* frame);
    Frame* GetFrame() const { return frame_; }
    Canvas* GetCanvas() const { return canvas_; }
    Win::HWND GetNativeHandle() const { return nativeHandle_; }
    DrawContext* GetDrawContext() const { return drawContext_.get(); }

    // A host window's rectangles are in the display's pixels, the frame's sizes in its own units:
    // at display scale 2 a frame of 100 units is 200 pixels wide.

    // [ui-thread] A size in the frame's units in the display's pixels at this window's scale.
    Size PixelSize(Size units);
    // [ui-thread] An outer rectangle made for a frame at display scale 1, at this window's scale:
    // its client area the scale times as large, its top-left corner where it was.
    Rect AtDisplayScale(const Rect& outer, const HostWindowOptions& options, const String& title);

    // [ui-thread] Opens at the rectangle, owned by `owner`; geometry is not tracked.
    void OpenAt(Win::HWND parent, Win::HWND owner, const String& title, const Rect& rect, bool show,
                const HostWindowOptions& options, bool clampToMonitor);
    // [ui-thread] Opens at the stored geometry (or the default), with the size limits applied;
    // geometry is saved when it closes. Nothing without a frame or a settings store, or when open.
    // An owner keeps a top-level window above it. A geometry stored at another display scale
    // keeps its size in the frame's units.
    void Open(Win::HWND parent, const String& title, const Rect& defaultRect, bool show,
              const HostWindowOptions& options, bool fixedSize, Win::HWND owner = nullptr);
    // [ui-thread] Applies the size limits to the client area (after a menu bar came or went).
    void ApplySizeLimits();
    // [ui-thread] Writes the geometry (when tracked) and "FullScreen", and detaches the frame.
    void SaveGeometry();
    // [ui-thread] Both minimum limits; the maximum ones stay. Limits are client sizes in the
    // frame's units, the display scale times that in pixels.
    void SetMinimumSize(int32_t width, int32_t height);
    // [ui-thread] Replaces every limit.
    void SetSizeLimits(const SizeLimits& limits);
    const SizeLimits& GetSizeLimits() const { return limits_; }
    bool IsVisible() const { return visible_; }
    const Rect& GetWindowRect() const { return windowRect_; }
    const Rect& GetClientRect() const { return clientRect_; }
    const HostWindowOptions& GetOptions() const { return options_; }
    // Whether the native window was made here; not for a window of the host application's.
    bool OwnsNativeWindow() const { return ownsNativeWindow_; }
    void SetKeepSizeOnClamp(bool keep) { keepSizeOnClamp_ = keep; }
    // A CloseRequested handler sets it to keep the window open.
    void VetoClose() { vetoClose_ = true; }
    void SetIgnoreClose(bool ignore) { ignoreClose_ = ignore; }
    bool IsClosing() const { return closing_; }
    // Set on the window that carries a combo box's list, right after it is made.
    void SetPopupHost(bool popupHost) { popupHost_ = popupHost; }
    bool IsPopupHost() const { return popupHost_; }
    // From a close request until the native window is destroyed.
    bool IsClosePending() const { return closePending_; }
    // [ui-thread] The next RequestUpdate posts, pending or not (a newly attached frame).
    void ResetUpdateThrottle()
    {
        updatePending_ = false;
        lastUpdatePost_ = 0;
    }
    // The settings value name of one of "Geometry", "Maximized" and "FullScreen".
    String SettingName(const char* value) const;

    virtual void Close() = 0;
    // The animation-overlay service the native window carries; none with animation mode 1.
    virtual Lumavane::LumavaneInterface* GetAnimationService() { return nullptr; }
    // [ui-thread] Read when the native window is made: 0 OpenGL, else software; 2 software; any
    // other value none.
    void SetAnimationMode(int32_t mode) { animationMode_ = mode; }
    int32_t GetAnimationMode() const { return animationMode_; }
    virtual float GetDisplayScale() = 0;
    // [ui-thread] The canvas's display scale, for a window of the canvas (Canvas::SetDisplayScale).
    virtual void FollowDisplayScale(float scale) = 0;
    virtual bool IsMouseOver();
    virtual void RequestClose() = 0;
    virtual void RequestUpdate() = 0;
    virtual void InvalidateNative(const Rect& rect) = 0;
    virtual String GetTitle() = 0;
    virtual void SetTitle(const String& title, bool modified) = 0;
    virtual void SetResizable(bool resizable, bool force) = 0;
    virtual void SetTopmost(bool topmost, bool force) = 0;
    virtual Point GetContentOffset() = 0;
    virtual void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual Rect GetRootWindowRect() = 0;
    virtual Rect GetRestoredRect() = 0;
    virtual Point GetClientOrigin() = 0;
    virtual Point GetTopLevelClientOrigin() = 0;
    virtual bool IsMaximized() { return maximized_; }
    virtual void SetMaximized(bool maximized) = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual bool IsFullScreen() { return false; }
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    virtual void RaiseToTop(bool show, bool activate) = 0;
    virtual void LowerToBottom(bool show, bool activate) = 0;
    virtual bool IsActive() = 0;
    virtual void SetMessageHandler(RawHandler handler, void* userData, std::vector<unsigned> messages) = 0;
    virtual void SetMessageHandler(RawFunction handler, std::vector<unsigned> messages) = 0;
    virtual void EnableFileDrop() = 0;
    // Whether dropped files reach FilesDropped.
    bool AcceptsFileDrop() const { return acceptsFileDrop_; }
    // Each format: whether it is a file kind, and its name.
    virtual void SetDropFormats(const std::set<std::pair<bool, String>>& formats) = 0;
    virtual void SetOptionFlag(bool flag) { optionFlag_ = flag; }
    virtual bool GetOptionFlag() { return optionFlag_; }
    virtual void CreateNativeWindow(Win::HWND parent, Win::HWND owner, const String& title) = 0;
    virtual void DestroyNativeWindow(bool destroyHandle) = 0;
    virtual void OnMovedOrResized() = 0;
    virtual void UpdateFrameSize() = 0;
    virtual void RevokeDropTarget() = 0;

protected:
    // Attaches the frame to the native window and the draw context (null for both detaches it).
    void AttachFrame(bool attach);
    // The client rectangle (pixels) with the limits applied at the display scale; whether
    // anything changed.
    bool ApplyLimits(Rect& client);
    // The outer rectangle with its client area `factor` times as large, its top-left corner kept;
    // a child window has no frame of its own, its whole rectangle is its client area.
    static Rect ScaleClientArea(const Rect& outer, float factor, bool child, bool hasMenu,
                                const HostWindowOptions& options, const String& title);
    // A limit in the display's pixels.
    std::optional<int32_t> PixelLimit(const std::optional<int32_t>& limit);
    // The close request as the window procedure handles it: true when the window is to close.
    bool HandleCloseRequest();

    bool acceptsFileDrop_ = false;
    Canvas* canvas_ = nullptr;
    Util::ConfigFile* settings_ = nullptr;
    bool ownsNativeWindow_ = false;
    Win::HWND nativeHandle_ = nullptr;
    bool vetoClose_ = false;
    bool closing_ = false;
    bool popupHost_ = false;
    bool closePending_ = false;
    bool activating_ = false;
    bool deactivating_ = false;
    bool ignoreClose_ = false;
    bool applyingLimits_ = false;
    std::unique_ptr<DrawContext> drawContext_;
    Frame* frame_ = nullptr;
    bool visible_ = false;
    bool maximized_ = false;
    bool geometryTracked_ = false;
    bool keepSizeOnClamp_ = false;
    HostWindowOptions options_;
    Rect windowRect_;
    Rect clientRect_;
    bool optionFlag_ = true;
    std::shared_ptr<bool> inputBlocked_ = std::make_shared<bool>(false);
    RawFunction rawHandler_;
    std::vector<unsigned> rawMessages_;
    bool forwardToRoot_ = false;
    int32_t animationMode_ = 1;
    uint32_t lastUpdatePost_ = 0;
    bool updatePending_ = false;
    String title_;
    SizeLimits limits_;
};

}  // namespace Native

}  // namespace UI
