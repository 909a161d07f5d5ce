#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#include "ui/core/Geometry.h"
#include "ui/platform/DIBSection.h"

// The animation-overlay service of one host window: it composes the window image that the frame
// paints (the background), one layer per overlay window and one per animation, whose frames the
// frame's renderer fills at a steady rate. A software and an OpenGL implementation share this
// interface; its only client is the frame.
namespace Lumavane {

// Keeps a pixel buffer's memory alive; whoever holds the buffer last destroys it.
class PixelOwner {
public:
    virtual ~PixelOwner();
};

// One block of pixels handed to the service: 32-bit blue, green, red, alpha, rows top-down; the
// colour channels count as premultiplied where a layer is blended. Moved, never copied.
struct PixelBuffer {
    std::unique_ptr<PixelOwner> owner;
    uint32_t* pixels = nullptr;
    UI::Size size;
    // Pixels per row.
    int32_t stride = 0;
};

// A pixel buffer and where its top-left pixel goes in the pixels it updates.
struct PartialPixelBuffer : PixelBuffer {
    UI::Point destination;
};

// Pieces of a layer replaced, and optionally its view origin moved. A meter's bar and its peak
// mark fit in place without allocating.
struct PartialUpdate {
    boost::container::small_vector<PartialPixelBuffer, 2> pieces;
    std::optional<std::pair<int32_t, int32_t>> viewOrigin;
};

// Only the OpenGL implementation acts on them.
struct DebugFlags {
    bool showFrameRate = false;
    bool explodeLayers = false;
    bool hotdraw = false;
};

struct OverlayProperties;

class LumavaneInterface {
public:
    // A layer that draws itself with OpenGL calls; its size in device pixels.
    struct CustomOpenGLFrame {
        std::function<void()> draw;
        std::pair<float, float> size{0.0f, 0.0f};
    };
    class OverlayInterface;
    class AnimationInterface;
    class AnimationRenderer;

    // Destroying the service ends its ticks first.
    virtual ~LumavaneInterface();
    // [ui-thread] The complete window image, after a complete repaint.
    virtual void UpdateBackground(PixelBuffer image) = 0;
    // [ui-thread] One repainted rectangle of the window image, at its place in device pixels.
    virtual void UpdatePartialBackground(PartialPixelBuffer piece) = 0;
    // Whether the service reads the background's pixels. One that composes over the very draw
    // context the frame painted into answers false and is handed buffers that carry only the
    // size and place of what was repainted, so that no copy of the window image is made for it.
    virtual bool TakesBackgroundPixels() const { return true; }
    virtual bool IsHardwareAccelerated() = 0;
    // [ui-thread] A new layer with the next id of its kind; destroying it removes the layer.
    virtual std::unique_ptr<OverlayInterface> CreateOverlay() = 0;
    virtual std::unique_ptr<AnimationInterface> CreateAnimation() = 0;
    // [ui-thread] The producer of animation frames, not owned; null stops asking.
    virtual void SetAnimationRenderer(AnimationRenderer* renderer) = 0;
    // [ui-thread] The frame rate the client should assume.
    virtual float GetNominalFrameRate() = 0;
    virtual void SetNominalFrameRate(float rate) = 0;
    // [ui-thread] The rate at which animation frames are produced now.
    virtual float GetFrameRate() = 0;
    virtual DebugFlags GetDebugFlags() { return DebugFlags(); }
    virtual void SetDebugFlags(DebugFlags flags) { (void)flags; }
    // [ui-thread] What a window larger than the window image shows beyond it, 0xRRGGBB (black
    // until set); for a service that draws the whole window itself.
    virtual void SetSurroundColor(uint32_t color) { (void)color; }
};

// Exactly one of a pixel buffer or a custom OpenGL frame.
using OverlayContent = std::variant<PixelBuffer, LumavaneInterface::CustomOpenGLFrame>;
// An animation's frame: the whole content, a custom OpenGL frame, or pieces of its content.
using AnimationFrameContent = std::variant<PixelBuffer, LumavaneInterface::CustomOpenGLFrame, PartialUpdate>;

// What one update changes of a layer: only the fields that are set.
struct OverlayProperties {
    std::optional<OverlayContent> content;
    // Top-left corner in device pixels in the host window's client area, y downwards.
    std::optional<std::pair<float, float>> position;
    std::optional<bool> visible;
    // Lower values are drawn first.
    std::optional<float> zOrder;
    // Scroll offset of the content: the layer's pixel (i, j) shows the content's
    // ((i + x) mod W, (j + y) mod H).
    std::optional<std::pair<int32_t, int32_t>> viewOrigin;
};

struct AnimationFrame {
    std::optional<AnimationFrameContent> content;
    std::optional<std::pair<float, float>> position;
};

// One frame of all animations, by animation id.
using AnimationFrames = std::map<int32_t, AnimationFrame>;

// An overlay layer. [ui-thread] throughout.
class LumavaneInterface::OverlayInterface {
public:
    virtual ~OverlayInterface();
    virtual void Update(OverlayProperties properties) = 0;
    // Pieces go into a pixel-buffer content by the wrap-around rule; dropped for any other.
    virtual void PartialUpdate(Lumavane::PartialUpdate update) = 0;

    void SetContent(PixelBuffer content);
    void SetPosition(float x, float y);
    void SetVisible(bool visible);
    void SetZOrder(float z);
};

// An animation layer: the renderer's frames reach it under its id.
class LumavaneInterface::AnimationInterface : public LumavaneInterface::OverlayInterface {
public:
    ~AnimationInterface() override;
    void Update(OverlayProperties properties) override = 0;
    void PartialUpdate(Lumavane::PartialUpdate update) override = 0;
    virtual int32_t GetId() const = 0;
};

class LumavaneInterface::AnimationRenderer {
public:
    virtual ~AnimationRenderer();
    // [ui-thread, called by the service once per animation frame] Adds an entry for every
    // animation that has something new, keyed by its id.
    virtual void RenderAnimationFrames(AnimationFrames& frames, float elapsedSeconds) = 0;
    // Never called by the service.
    virtual void Idle() {}
};

// The owner of a copied bitmap section: the window core hands its copies over in these.
class SectionOwner final : public PixelOwner {
public:
    explicit SectionOwner(std::unique_ptr<UI::Native::DIBSection> section) : section_(std::move(section)) {}
    const UI::Native::DIBSection& GetSection() const { return *section_; }

private:
    std::unique_ptr<UI::Native::DIBSection> section_;
};

// A pixel buffer over the section's pixels that owns it; an empty buffer for null.
PixelBuffer MakePixelBuffer(std::unique_ptr<UI::Native::DIBSection> section);
PartialPixelBuffer MakePartialPixelBuffer(std::unique_ptr<UI::Native::DIBSection> section, UI::Point destination);
// The section a buffer made by MakePixelBuffer holds, or null.
const UI::Native::DIBSection* SectionOf(const PixelBuffer& buffer);

// The wrap-around rule, as both services apply it to pieces and view origins.

// One rectangle of a piece that lands in one place of its layer's content.
struct UploadRect {
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
using UploadRects = boost::container::static_vector<UploadRect, 4>;

// A piece of width x height written at (x, y) into content of contentWidth x contentHeight by the
// wrap-around rule: the destination is reduced modulo the content's size and the piece is cut to
// it, so that no rectangle leaves the content, and it splits into at most four rectangles: in
// place, wrapped to column 0, wrapped to row 0, and wrapped in both. Empty parts are left out.
UploadRects SplitWrapped(int32_t contentWidth, int32_t contentHeight, int32_t width, int32_t height, int32_t x,
                         int32_t y);
// The view origin reduced into 0 .. size - 1 (0 for an empty size).
int32_t WrapOrigin(int32_t origin, int32_t size);

// The drawing order both services keep: every layer sorted by zOrder, ascending, by a stable sort
// over the animations then the overlays, each in ascending id, so that at equal zOrder
// animations lie below overlays and older layers below newer ones.
template <class Layer>
void SortDrawingList(std::vector<Layer*>& list, std::map<int32_t, Layer>& animations,
                     std::map<int32_t, Layer>& overlays)
{
    list.clear();
    for (auto* layers : {&animations, &overlays})
        for (auto& [id, layer] : *layers)
            list.push_back(&layer);
    std::stable_sort(list.begin(), list.end(), [](const Layer* a, const Layer* b) { return a->zOrder < b->zOrder; });
}

}  // namespace Lumavane
