#pragma once

#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "QxBase/Atomic/CriticalSection.h"
#include "platform/win/DeviceContext.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/DIBSection.h"

namespace UI::Native {

// The host window over platform/win: it makes the native window from the options and runs its
// procedure (activation, close with veto, moves and sizes, the canvas-update message that paints
// the frame). Its procedure holds the window's critical section while it handles a message.
// Headless, it keeps what the frame presented as an image, which it can write as a PNG.
class HostWindowWindows final : public HostWindow {
public:
    // The registered message that RequestUpdate posts.
    static uint32_t GetCanvasUpdateMessage();

    HostWindowWindows(Canvas* canvas, const String& name, Frame* frame, Util::ConfigFile* settings);
    ~HostWindowWindows() override;

    void Close() override;
    float GetDisplayScale() override { return displayScale_; }
    // [ui-thread] The display's scale, as the desktop reports it (1 unless told otherwise); the
    // frame relays out at its next paint.
    void SetDisplayScale(float scale);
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
    void EnableFileDrop() override { acceptsFileDrop_ = true; }
    void SetDropFormats(const std::set<std::pair<bool, String>>& formats) override { dropFormats_ = formats; }
    const std::set<std::pair<bool, String>>& GetDropFormats() const { return dropFormats_; }
    void CreateNativeWindow(Win::HWND parent, Win::HWND owner, const String& title) override;
    void DestroyNativeWindow(bool destroyHandle) override;
    void OnMovedOrResized() override;
    void UpdateFrameSize() override;
    void RevokeDropTarget() override {}

    // [ui-thread] What the frame presented last, in device pixels; null before the first present.
    const DIBSection* GetPresentedImage() const { return presented_.image.get(); }
    // [ui-thread] The presented image as a PNG file (see WritePNG): none on success, else why not.
    std::optional<String> WritePresentedImage(const String& path) const;

private:
    static Win::LRESULT WindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    Win::LRESULT Handle(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    // Mouse and key messages for the frame; nothing for any other message.
    std::optional<Win::LRESULT> HandleInput(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
    void ApplyStyles();

    Atomic::CriticalSection lock_;
    std::set<std::pair<bool, String>> dropFormats_;
    float displayScale_ = 1.0f;
    // What the window shows: its device context's blits land here, rectangle by rectangle, in
    // device pixels of the client area.
    struct PresentedImage final : Win::WindowSurface {
        void PutPixels(int32_t x, int32_t y, const uint32_t* pixels, int32_t stride, int32_t width,
                       int32_t height) override;

        Win::HWND window = nullptr;
        float scale = 1.0f;
        std::shared_ptr<DIBSection> image;
    };
    PresentedImage presented_;
    // Set while DestroyNativeWindow destroys the window, which has saved the geometry already.
    bool destroying_ = false;
};

}  // namespace UI::Native
