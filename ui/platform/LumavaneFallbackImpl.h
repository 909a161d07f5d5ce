#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/core/Geometry.h"
#include "ui/graphics/LumavaneInterface.h"

namespace UI {
class MemoryDrawContext;
class SimpleTimer;
}  // namespace UI

namespace UI::Native {

class HostWindow;

// The software animation-overlay service: it blends the pixel-buffer layers straight into the
// host window's draw context after the frame painted its background there, and leaves presenting
// to the context. A window timer asks the frame's renderer for animation frames and invalidates
// the layers' rectangles, so the repaint that follows composes them again. Custom OpenGL frames
// are kept but never drawn. UI thread only; no locks.
class LumavaneFallbackImpl final : public Lumavane::LumavaneInterface {
public:
    using Clock = std::function<double()>;

    // [ui-thread] Neither the draw context nor the host window is owned; both outlive the service.
    LumavaneFallbackImpl(float frameRate, MemoryDrawContext& drawContext, HostWindow& hostWindow);
    // The timer goes first, so that no tick runs while the layers go.
    ~LumavaneFallbackImpl() override;
    LumavaneFallbackImpl(const LumavaneFallbackImpl&) = delete;
    LumavaneFallbackImpl& operator=(const LumavaneFallbackImpl&) = delete;

    void UpdateBackground(Lumavane::PixelBuffer image) override;
    void UpdatePartialBackground(Lumavane::PartialPixelBuffer piece) override;
    // The window image is in the draw context already: only the repainted part's place counts.
    bool TakesBackgroundPixels() const override { return false; }
    bool IsHardwareAccelerated() override { return false; }
    std::unique_ptr<OverlayInterface> CreateOverlay() override;
    std::unique_ptr<AnimationInterface> CreateAnimation() override;
    void SetAnimationRenderer(AnimationRenderer* renderer) override { renderer_ = renderer; }
    float GetNominalFrameRate() override { return frameRate_; }
    // The software service keeps its construction rate.
    void SetNominalFrameRate(float) override {}
    float GetFrameRate() override { return frameRate_; }

    // [ui-thread, on every timer event] Asks the renderer for the animations' frames and
    // invalidates what the layers cover now and covered before.
    void Tick();
    // Milliseconds between timer events: 1000 / rate, rounded.
    uint32_t GetTimerInterval() const { return timerInterval_; }
    // [ui-thread] Replaces the high-resolution clock (seconds) that times the renderer's calls.
    void SetClock(Clock clock);
    // The order the layers are drawn in, bottom first: (is an animation, id).
    std::vector<std::pair<bool, int32_t>> GetDrawingOrder() const;

    // Copies the piece into the content by the wrap-around rule: its pixel (i, j) goes to
    // ((dx + i) mod W, (dy + j) mod H), the destination reduced modulo the content size and the
    // piece clipped to it; at most four rectangle copies.
    static void WritePiece(Lumavane::PixelBuffer& content, const Lumavane::PartialPixelBuffer& piece);
    // Blends a W x H content at the rounded position over the target inside the clip (which lies
    // inside the target), showing at layer pixel (i, j) the content's ((i + ox) mod W,
    // (j + oy) mod H); a layer left of or above the clip starts inside itself. At most four
    // rectangle blends.
    static void BlendLayer(const Lumavane::PixelBuffer& content, std::pair<float, float> position,
                           std::pair<int32_t, int32_t> viewOrigin, uint32_t* target, int32_t targetStride,
                           const Rect& clip);

private:
    struct LayerState {
        std::optional<Lumavane::OverlayContent> content;
        std::pair<float, float> position{0.0f, 0.0f};
        std::pair<int32_t, int32_t> viewOrigin{0, 0};
        bool visible = true;
        float zOrder = 0.0f;
    };
    using LayerMap = std::map<int32_t, LayerState>;
    class OverlayImpl;
    class AnimationImpl;
    template <class Base>
    class LayerImpl;

    LayerState* FindLayer(bool animation, int32_t id);
    void RemoveLayer(bool animation, int32_t id);
    void ApplyProperties(LayerState& layer, Lumavane::OverlayProperties properties);
    void ApplyPartialUpdate(LayerState& layer, Lumavane::PartialUpdate update);
    void ApplyFrame(LayerState& layer, Lumavane::AnimationFrame frame);
    void SortDrawingList();
    // Every shown layer in drawing order, over the whole section or only inside the area.
    void Compose(const std::optional<Rect>& area);
    // The rectangle a layer covers, in frame units, from its truncated position and size.
    Rect LayerRect(std::pair<float, float> position, std::pair<float, float> size) const;

    AnimationRenderer* renderer_ = nullptr;
    MemoryDrawContext& drawContext_;
    HostWindow& hostWindow_;
    int32_t nextOverlayId_ = 0;
    int32_t nextAnimationId_ = 0;
    float frameRate_;
    LayerMap overlays_;
    LayerMap animations_;
    std::vector<LayerState*> drawingList_;
    std::unique_ptr<SimpleTimer> timer_;
    bool redrawPending_ = false;
    double lastTickTime_ = 0.0;
    std::vector<Rect> dirtyRects_;
    uint32_t timerInterval_ = 0;
    Clock clock_;
    // Layers may outlive the service (a frame that lets go of them later): they reach it only
    // while this holds it.
    std::shared_ptr<LumavaneFallbackImpl*> self_;
};

}  // namespace UI::Native
