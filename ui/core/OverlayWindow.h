#pragma once

#include <memory>

#include "controller/Signal.h"
#include "ui/core/Window.h"
#include "ui/graphics/AncestorChainWatcher.h"

namespace UI {

// A window that the frame paints into a layer of its own above the rest of the tree instead of in
// its normal pass: the frame keeps an overlay record for it and hands the layer to the animation
// overlay platform. Invalidations inside it reach that layer, as it is its own overlay host. UI
// thread only.
class OverlayWindow : public Window {
public:
    // [ui-thread] Registers with the frame when one is given, and with every frame it joins later.
    OverlayWindow(Frame* frame, Window* parent, const String& name);
    ~OverlayWindow() override;

    // The normal pass leaves overlay windows out.
    void Paint(DrawContext&) override {}
    Window* GetOverlayHost() const override { return const_cast<OverlayWindow*>(this); }

    // [ui-thread, the frame's overlay pass] The base paints the children as Window::Paint does.
    virtual void PaintOverlay(DrawContext& dc) { Window::Paint(dc); }
    // [ui-thread] After the window joined a new frame and registered there.
    virtual void OnFrameChanged() {}

    // Emitted when the window and all its ancestors become visible (true) or one of them hidden.
    Signal<bool>& GetVisibleChainChangedSignal() { return visibleChainChanged_; }
    bool IsChainVisible() const { return chainWatcher_ != nullptr && chainWatcher_->IsChainVisible(); }

    // [ui-thread] The layer's drawing order among the frame's overlays; kept for later frames.
    void SetOverlayZOrder(float z);
    bool HasOverlayZOrder() const { return hasOverlayZOrder_; }
    float GetOverlayZOrder() const { return overlayZOrder_; }

private:
    void OnOwnFrameChanged();

    Signal<bool> visibleChainChanged_;
    std::unique_ptr<AncestorChainWatcher> chainWatcher_;
    float overlayZOrder_ = 0.0f;
    bool hasOverlayZOrder_ = false;
};

}  // namespace UI
