#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "QxBase/Util/CriticalSection.h"
#include "platform/win/DeviceContext.h"
#include "ui/core/HostWindow.h"
#include "ui/core/KeyCodes.h"
#include "ui/platform/DIBSection.h"

namespace UI {
class SimpleTimer;
}

namespace UI::Native {

// A message the window procedure delivers once it has let go of its host window, so that the
// receiver may send messages back or destroy the host.
struct DeferredMessage {
    Win::HWND target = nullptr;
    uint32_t message = 0;
    Win::WPARAM wParam = 0;
    Win::LPARAM lParam = 0;
    // SendMessageW; else PostMessageW.
    bool send = true;
};
// What handling one message gives: its result, or a message to deliver.
using MessageResult = std::variant<Win::LRESULT, DeferredMessage>;
class HostWindowDropTarget;
class Menu;
struct DragSourceData;

// A point of the native window's pixels in the frame's own units at the display scale.
Point FramePointOf(const Point& device, float scale);

// The host window over platform/win: it makes the native window from the options and runs its
// procedure (activation, close with veto, moves and sizes, the canvas-update message that paints
// the frame). Its procedure holds the window's critical section while it handles a message.
// Headless, it keeps what the frame presented as an image, which it can write as a PNG.
class HostWindowWindows final : public HostWindow {
public:
    // The registered message that RequestUpdate posts.
    static uint32_t GetCanvasUpdateMessage();
    // The key that keypad Enter arrives as (Enter with the extended-key bit).
    static constexpr uint32_t kKeypadEnter = kKeypadEnterKey;
    // "Qx_<canvas name>_v<version>_Win32Window.<address of the procedure>": the canvas's windows
    // share it, and every loaded copy of the library has its own.
    static std::string ClassNameOf(const Canvas* canvas);

    // Around the frame's key handling: phase 0 before it, 1 after it. Handled: the key goes no
    // further; `forward` set: it goes to the unhandled-key ancestor at once.
    using KeyHook = std::function<bool(uint32_t phase, uint32_t kind, uint32_t key, char16_t character,
                                       uint32_t modifiers, bool repeat, bool& forward)>;
    // [ui-thread] Either may be empty.
    void SetKeyHooks(KeyHook pre, KeyHook post);
    // [ui-thread] Keys nobody handled go this many GetParent steps up (0: nowhere), sent or posted.
    void SetUnhandledKeyForwarding(uint32_t ancestorLevels, bool post);
    uint32_t GetUnhandledKeyLevels() const { return unhandledKeyLevels_; }
    // [ui-thread] Keys nobody handled go to this window instead (null: the ancestor rule).
    void SetUnhandledKeyTarget(Win::HWND target) { unhandledKeyTarget_ = target; }
    // [ui-thread] Owner-draw messages and Ctrl+Alt left clicks go to the root ancestor window.
    void SetForwardToRoot(bool forward) { forwardToRoot_ = forward; }

    // What a host's parent window id stands for when an editor opens in it.
    struct HostParent {
        // The window to open in; null when refused.
        Win::HWND window = nullptr;
        // The system's record of the host's window, made by this call: its taker destroys it once
        // the editor in it is gone. Null for a window of the window system, and for a foreign
        // window another taker adopted (it stays that taker's).
        Win::HWND adopted = nullptr;
        // Neither an X11 window that can hold an editor nor a window of the window system.
        bool refused = false;
    };
    // [ui-thread] On a display the host hands its X11 window id; without one (and for hosts of
    // this process) a window of the window system. Anything else is refused rather than used.
    static HostParent AdoptHostParent(uint64_t id);
    // The animation mode of a native window made where its maker names none: OpenGL where a
    // display can show it (software when GL cannot start), software without one.
    static int32_t DefaultAnimationMode();
    // [ui-thread] A host program that loaded the library pumps only its own copy of the display:
    // the library's windows hear of their display events through this timer of the calling
    // thread, which polls every `intervalMs`. Null without a display.
    static std::unique_ptr<SimpleTimer> MakeDisplayPoll(uint32_t intervalMs);

    HostWindowWindows(Canvas* canvas, const String& name, Frame* frame, Util::ConfigFile* settings);
    ~HostWindowWindows() override;

    void Close() override;
    Lumavane::LumavaneInterface* GetAnimationService() override { return animationService_.get(); }
    float GetDisplayScale() override { return displayScale_; }
    // [ui-thread] The display's scale for this window (made at its canvas's): the native window
    // keeps its pixels, the frame takes their size at the scale and relays out at its next paint.
    void SetDisplayScale(float scale);
    // [ui-thread] A top-level window of its own keeps its frame's size in the frame's units (its pixels
    // follow the scale); any other window is SetDisplayScale's.
    void FollowDisplayScale(float scale) override;
    void RequestClose() override;
    void RequestUpdate() override;
    void InvalidateNative(const Rect&) override {}
    String GetTitle() override;
    void SetTitle(const String& title, bool modified) override;
    void SetResizable(bool resizable, bool force) override;
    void SetTopmost(bool topmost, bool force) override;
    Point GetContentOffset() override { return Point(0, 0); }
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    Rect GetRootWindowRect() override;
    Rect GetRestoredRect() override;
    Point GetClientOrigin() override;
    Point GetTopLevelClientOrigin() override;
    void SetMaximized(bool maximized) override;
    void Minimize() override;
    void Restore() override;
    void Show(bool activate) override;
    void Hide() override;
    void RaiseToTop(bool show, bool activate) override;
    void LowerToBottom(bool show, bool activate) override;
    bool IsActive() override;
    void SetMessageHandler(RawHandler handler, void* userData, std::vector<unsigned> messages) override;
    void SetMessageHandler(RawFunction handler, std::vector<unsigned> messages) override;
    // Drag and drop (HostWindowWindowsDragDrop.cpp).
    void EnableFileDrop() override;
    void SetDropFormats(const std::set<std::pair<bool, String>>& formats) override;
    const std::set<std::pair<bool, String>>& GetDropFormats() const { return dropFormats_; }
    void CreateNativeWindow(Win::HWND parent, Win::HWND owner, const String& title) override;
    void DestroyNativeWindow(bool destroyHandle) override;
    void OnMovedOrResized() override;
    void UpdateFrameSize() override;
    void RevokeDropTarget() override;
    // [ui-thread] An outgoing drag of the described items, or of one file; returns when it ends.
    void DoDragDrop(const DragSourceData& description);
    void DragFile(const String& path);
    // The drop target, made by the first drop operation; null before.
    HostWindowDropTarget* GetDropTarget() const { return dropTarget_; }
    // [ui-thread] The menu bar whose commands WM_COMMAND delivers (not owned); null for none.
    void SetMenuBar(Menu* menu) { menuBar_ = menu; }
    Menu* GetMenuBar() const { return menuBar_; }

    // [ui-thread] What the frame presented last, in device pixels; null before the first present.
    const DIBSection* GetPresentedImage() const { return presented_.image.get(); }
    // [ui-thread] The presented image as a PNG file (see WritePNG): none on success, else why not.
    // A window larger than the frame is written whole, the page's colour beyond the frame.
    std::optional<String> WritePresentedImage(const String& path) const;
    // [ui-thread] Shows the page's colour in what of the part (device pixels of the client area)
    // the frame's pixels do not cover: a paint of a window larger than the editor's limits.
    void FillBeyondFrame(const Rect& part) const { presented_.FillBeyondFrame(part); }

private:
    static Win::LRESULT WindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    MessageResult HandleMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    // The registered messages, the message handler, then DefWindowProcW.
    Win::LRESULT DefaultHandling(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    MessageResult HandleKeyMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    MessageResult HandleMouseMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    // The same message to the ancestor the unhandled-key levels reach; DefWindowProcW without one.
    MessageResult ForwardKey(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    Win::LRESULT HandlePaint();
    Win::LRESULT HandleSizeLimits(Win::LPARAM lParam);
    // The display scale to the native window (Win::SetWindowDpi).
    void TellPlatformTheScale() const;
    // WM_NCACTIVATE: the canvas's captions stay active while one of its combo popups is active.
    Win::LRESULT HandleCaptionActivation(Win::WPARAM wParam, Win::LPARAM lParam);
    // The lParam of the WM_NCACTIVATE that a popup losing the activation sends the other windows.
    static constexpr Win::LPARAM kCaptionResync = -1;
    void HandleMouseLeave();
    void ApplyStyles();
    void InitialiseOle();
    // Makes the drop target and registers it for the native window, once.
    HostWindowDropTarget* EnsureDropTarget();
    // Revokes and lets go of the drop target (this object goes).
    void ReleaseDropTarget();
    // Registers an existing drop target for a new native window.
    void RegisterDropTarget();
    // WM_COMMAND from the menu bar; nothing for any other sender.
    std::optional<Win::LRESULT> HandleMenuCommand(Win::WPARAM wParam, Win::LPARAM lParam);

    Atomic::CriticalSection lock_;
    std::set<std::pair<bool, String>> dropFormats_;
    float displayScale_ = 1.0f;
    // What the window shows: its device context's blits land here, rectangle by rectangle, in
    // device pixels of the client area.
    struct PresentedImage final : Win::WindowSurface {
        void PutPixels(int32_t x, int32_t y, const uint32_t* pixels, int32_t stride, int32_t width,
                       int32_t height) override;

        // [ui-thread] Fills what of `within` (device pixels of the client area) lies beyond the
        // frame's pixels with the frame's background colour on the display: the frame keeps to
        // its size limits in a larger window, whose rest shows the page.
        void FillBeyondFrame(const Rect& within) const;
        // [ui-thread] The client area's size; none without a window.
        std::optional<Size> ClientSize() const;
        // [ui-thread] The part of the client area the frame's pixels cover, from the corner.
        Size FramePixels(Size client) const;
        // [ui-thread] The window's whole picture (the image and the page's colour beyond it);
        // null when the image covers the client area or the picture cannot be made.
        std::unique_ptr<DIBSection> WindowPicture() const;

        // [ui-thread] The host window's frame as it is now, or none.
        const Frame* CurrentFrame() const { return frameSlot != nullptr ? *frameSlot : nullptr; }

        Win::HWND window = nullptr;
        // The host window's own frame slot, not a copy of it: the window outlives the frames it
        // holds (a frame set anew after the old one was deleted), and its background colour
        // fills the rest.
        Frame* const* frameSlot = nullptr;
        float scale = 1.0f;
        std::shared_ptr<DIBSection> image;
    };
    PresentedImage presented_;
    // Set while DestroyNativeWindow destroys the window, which has saved the geometry already.
    bool destroying_ = false;
    bool mouseInside_ = false;
    KeyHook preKeyHook_;
    KeyHook postKeyHook_;
    uint32_t unhandledKeyLevels_ = 0;
    Win::HWND unhandledKeyTarget_ = nullptr;
    bool postUnhandledKeys_ = false;
    // Set while a forwarded key is delivered: a key the receiver sends back is not handled again.
    // Shared, as the procedure still holds it when the delivery destroyed this object.
    std::shared_ptr<bool> forwarding_ = std::make_shared<bool>(false);
    // One reference; the registration holds another.
    HostWindowDropTarget* dropTarget_ = nullptr;
    bool oleInitialised_ = false;
    Menu* menuBar_ = nullptr;
    // Made with the native window by the animation mode; the frame holds a plain pointer.
    std::shared_ptr<Lumavane::LumavaneInterface> animationService_;
};

}  // namespace UI::Native
