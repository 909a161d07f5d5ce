#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "ui/graphics/LumavaneInterface.h"

// The render thread's drawing, behind an interface so that the service's commands and timing run
// the same with real OpenGL and with a drawing that only records (the thread tests under the
// thread sanitizer, which Mesa's own threads would trip).
namespace Lumavane {

// The smallest power of two at least `size` (1 for 0 and 1).
int32_t PowerOfTwoAtLeast(int32_t size);
// Where layer `number` of `count` (numbered from 1) sits in the exploded view.
float ExplodedDepth(int32_t number, int32_t count);

// One texture with the geometry to draw it. The texture is allocated in powers of two and only
// when a power changes; the quad hangs below its translation point.
class TextureQuad {
public:
    virtual ~TextureQuad() = default;

    void Resize(int32_t width, int32_t height);
    // Writes the pixels (top-down 0xAARRGGBB rows, `stride` apart) at the destination with
    // wrap-around; nothing before the quad is sized.
    void Upload(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t x, int32_t y);
    // Draws the quad with its top-left corner at (x, y) of the view (y upwards) and the view origin.
    virtual void Draw(float x, float y, int32_t originX, int32_t originY) = 0;
    // The GL names are left alone from here on (the context is gone).
    void Release() { released_ = true; }

    bool IsSized() const { return sized_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetTextureWidth() const { return textureWidth_; }
    int32_t GetTextureHeight() const { return textureHeight_; }
    float GetS() const { return s_; }
    float GetT() const { return t_; }
    bool IsReleased() const { return released_; }

protected:
    // The texture is bound and given this size, without data.
    virtual void AllocateTexture(int32_t textureWidth, int32_t textureHeight) = 0;
    // The vertices of the current size.
    virtual void WriteGeometry() = 0;
    // One rectangle of the pixels (already offset to its first pixel) into the texture.
    virtual void UploadPart(const uint32_t* pixels, int32_t stride, const UploadRect& part) = 0;

private:
    bool released_ = false;
    bool sized_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    float s_ = 0.0f;
    float t_ = 0.0f;
};

// What the frame-rate graph shows, newest last, each at most kLength entries.
struct FrameRateHistory {
    static constexpr size_t kLength = 400;
    std::deque<double> published;
    std::deque<double> measured;
    std::deque<uint32_t> queued;

    void Record(double publishedRate, const double* measuredRate, uint32_t queuedFrames);
};

// Where one layer goes in a frame.
struct LayerPlacement {
    float x = 0.0f;
    float y = 0.0f;
    int32_t originX = 0;
    int32_t originY = 0;
    // The drawable's size, for the outline and a custom frame's placement.
    float width = 0.0f;
    float height = 0.0f;
    // Exploded view: the layer's number among the drawn ones, from 1, and their count.
    bool explode = false;
    int32_t number = 1;
    int32_t count = 1;
};

// [render-thread] The drawing of one frame, between MakeCurrent and SwapBuffers.
class FrameDrawing {
public:
    virtual ~FrameDrawing() = default;
    // Projection, view and clear of a frame that is drawn; builds the shader program when there is
    // none yet.
    virtual void BeginFrame(int32_t width, int32_t height, bool explode) = 0;
    // The colour BeginFrame clears to, 0xRRGGBB; black until set.
    virtual void SetClearColor(uint32_t color) { (void)color; }
    // Also before a frame is begun (the commands of a frame come first), and in frames kept.
    virtual std::unique_ptr<TextureQuad> CreateQuad() = 0;
    virtual void DrawBackground(TextureQuad& quad) = 0;
    virtual void DrawQuadLayer(TextureQuad& quad, const LayerPlacement& placement) = 0;
    virtual void DrawCustomLayer(const std::function<void()>& draw, const LayerPlacement& placement) = 0;
    virtual void DrawFrameRateGraph(const FrameRateHistory& history) = 0;
};

// [render-thread, the context current] The drawing over OpenGL 2.0 with GLSL 1.10 shaders.
std::unique_ptr<FrameDrawing> MakeOpenGLDrawing();

}  // namespace Lumavane
