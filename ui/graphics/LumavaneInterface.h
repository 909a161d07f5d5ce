#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include <boost/container/small_vector.hpp>

#include "ui/core/Geometry.h"
#include "ui/platform/DIBSection.h"

// The animation overlay platform: layers of images that it composes over a frame's background on
// a render thread of its own. The frame hands it the rendered background, one layer per overlay
// window and one per animation; the frame's renderer fills the animations once per display frame.
namespace Lumavane {

// One image patch with where its top-left corner goes, in device pixels.
struct PixelBuffer {
    std::unique_ptr<UI::Native::DIBSection> image;
    int32_t x = 0;
    int32_t y = 0;
};

// Patch lists are short (a meter's moving bar, its peak mark): two fit without allocating.
using PixelBufferList = boost::container::small_vector<PixelBuffer, 2>;

class LumavaneInterface {
public:
    // A frame's animations, filled once per display frame.
    class AnimationRenderer;

    // A layer drawn by a callback on the render thread, at a size in device pixels.
    struct CustomOpenGLFrame {
        std::function<void()> draw;
        int32_t width = 0;
        int32_t height = 0;
    };
    // The whole layer replaced.
    struct WholeImage {
        std::unique_ptr<UI::Native::DIBSection> image;
    };
    // Parts of the layer replaced, and optionally the layer moved.
    struct PatchList {
        PixelBufferList patches;
        std::optional<UI::Point> position;
    };
    using Content = std::variant<WholeImage, CustomOpenGLFrame, PatchList>;

    // What one request changes of a layer: only the parts present.
    struct OverlayUpdate {
        std::optional<Content> content;
        // Top-left corner in device pixels inside the host window.
        std::optional<std::pair<float, float>> position;
        std::optional<bool> visible;
        // Drawing order among the layers; the platform re-sorts when it changes.
        std::optional<float> zOrder;
    };
    using UpdateMap = std::map<uint32_t, OverlayUpdate>;

    // One layer. [ui-thread] throughout.
    class LayerInterface {
    public:
        virtual ~LayerInterface();
        // The key of the layer in a renderer's update map.
        virtual uint32_t GetId() const = 0;
        virtual void Update(OverlayUpdate update) = 0;
        virtual void UpdatePartial(PixelBufferList patches) = 0;
    };
    class OverlayInterface : public LayerInterface {};
    class AnimationInterface : public LayerInterface {};

    virtual ~LumavaneInterface();
    // [ui-thread] Not owned; null stops rendering.
    virtual void SetAnimationRenderer(AnimationRenderer* renderer) = 0;
    // [ui-thread] Display frames per second.
    virtual float GetRefreshRate() = 0;
    // [ui-thread] The whole background, and one part of it at its position.
    virtual void UpdateBackground(std::unique_ptr<UI::Native::DIBSection> image) = 0;
    virtual void UpdateBackgroundPart(PixelBuffer part) = 0;
    // [ui-thread]
    virtual std::unique_ptr<OverlayInterface> CreateOverlay() = 0;
    virtual std::unique_ptr<AnimationInterface> CreateAnimation() = 0;
};

class LumavaneInterface::AnimationRenderer {
public:
    virtual ~AnimationRenderer();
    // [ui-thread, called by the platform once per display frame] Fills the map with each changed
    // animation's content, keyed by its id; dt is the display frame period in seconds.
    virtual UpdateMap& Render(UpdateMap& updates, float dt) = 0;
    virtual void Idle() {}
};

}  // namespace Lumavane
