#pragma once

#include <memory>

#include "views/shell/MainPluginWindow.h"

namespace UI {
class OverlayWindow;
class ResizeButton;
}  // namespace UI

namespace Controller {
class FloatParam;
}

namespace Brisvel {

class Window;

// The main plug-in window with a flex view host over its root frame, a resize handle in the
// bottom-right corner (shown when the host lets the editor resize itself) and the editor size kept
// in the "Global UI" parameters "PluginWidth" and "PluginHeight", so that it travels with the
// plug-in state and comes back when the editor opens again. UI thread only.
class MainPluginWindow : public UI::MainPluginWindow {
public:
    struct Size {
        float width = 0.0f;
        float height = 0.0f;
    };

    static constexpr const char* kResizeHandleImage = "UI/png/resize_handle.png";
    static constexpr const char* kResizeHandleHoverImage = "UI/png/resize_handle_hover.png";
    // Above every other overlay: the largest finite float.
    static constexpr float kResizeOverlayZOrder = 3.4028235e38f;

    // [ui-thread] The base window's arguments, unchanged; the stored size is read here and applied
    // at the first periodic update.
    MainPluginWindow(std::shared_ptr<UI::Canvas> canvas, Win::HWND parentWindow, int32_t x, int32_t y,
                     UI::EditorPlugin* plugin, const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState);
    // [ui-thread] Stores the last size, detaches the context and lets the flex host go.
    ~MainPluginWindow() override;

    // Applies the stored size once, when the host can resize the editor.
    void Update() override;
    void OnHostResized(int32_t width, int32_t height) override;

    // [ui-thread] Asks the host for the size (rounded) and records and stores the size the frame
    // then has.
    void SetEditorSize(float width, float height);
    // [ui-thread] Writes the size, held to each parameter's range; nothing when either is missing.
    void StoreEditorSize(int32_t width, int32_t height);

    const std::shared_ptr<Window>& GetFlexWindow() const { return window_; }
    UI::ResizeButton* GetResizeIndicator() const { return resizeIndicator_; }
    UI::OverlayWindow* GetResizeOverlay() const { return resizeOverlay_; }
    Size GetEditorSize() const { return editorSize_; }
    bool IsSizePending() const { return sizePending_; }

    // [any-thread] Nearest, halves away from zero.
    static int32_t RoundToPixel(float value);

private:
    bool HostCanResize() const;
    Controller::FloatParam* FindSizeParam(const char* name) const;
    // The overlay's place: the flex window's bottom-right corner.
    void PlaceResizeOverlay();
    void OnFrameResized();
    void OnDrag(int32_t dx, int32_t dy);

    std::shared_ptr<Window> window_;
    bool sizePending_ = false;
    Size editorSize_;
    UI::ResizeButton* resizeIndicator_ = nullptr;
    UI::OverlayWindow* resizeOverlay_ = nullptr;
};

}  // namespace Brisvel
