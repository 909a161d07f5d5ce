#pragma once

#include <any>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

// A draw context over a DIB section of its own (device pixels): size, clip and origin are logical,
// every drawing operation lands on the pixels at the surface's scale. At scale 1 it rasterises
// with integer code; rounded shapes, anti-aliased or wide lines and dotted lines at other scales go
// through the AGG painter. The section is made by Resize and shared with whoever takes it
// (GetDIBSection), so a reallocation makes a new one rather than changing a section someone still
// holds. Without a surface (before the first Resize, or when the system refused the section)
// nothing is drawn and Snapshot is empty. UI thread only.
class BaseMemoryDrawContext : public DrawContext {
public:
    explicit BaseMemoryDrawContext(String name);
    ~BaseMemoryDrawContext() override;

    using DrawContext::DrawLine;
    using DrawContext::Present;

    // Logical; (-1, -1) before the first Resize and after every Present.
    Size GetSize() const { return size_; }

    // [ui-thread] Keeps the surface and its pixels when its pixel size (each side round(side x
    // scale)) and scale are what they were, else AllocateSurface; then the clip is the whole size.
    void Resize(Size size, float scale) override;
    void Present(const std::vector<Rect>& rects, Win::WindowHandle window, Win::DeviceContextHandle dc) override = 0;
    void PresentRect(const Rect& rect, Win::WindowHandle window, Win::DeviceContextHandle dc) override = 0;
    void Clear() override;
    // [ui-thread] Stores the rectangle clamped to the logical size; off the size it is empty.
    void SetClipRect(const Rect& clip) override;
    float GetScale() const override;

    void DrawRect(const Rect& rect, int mode, uint32_t colour, uint8_t alpha) override;
    void DrawRoundRect(const Rect& rect, int radius, int mode, uint32_t colour, uint8_t alpha) override;
    void DrawRoundRectFrame(const Rect& rect, int radius, int thickness, uint32_t colour, uint8_t alpha) override;
    void DrawLine(const Point& from, const Point& to, uint32_t colour, bool antiAlias, uint8_t alpha,
                  float width) override;
    void DrawDottedLine(bool vertical, int position, int from, int to, uint32_t colour, uint8_t alpha) override;
    void DrawPixel(const Point& point, uint32_t colour, uint8_t alpha) override;
    void DrawTextInRect(StringDrawer& font, const Rect& rect, const Point& at, const String& text, uint32_t colour,
                        uint8_t alpha, int alignX, int alignY) override;
    void DrawText(StringDrawer& font, const Point& at, const String& text, uint32_t colour, uint8_t alpha) override;
    void DrawImagePart(Image& image, const Rect& source, const Point& at, uint8_t alpha) override;
    void DrawImage(Image& image, const Point& at, uint8_t alpha) override;
    void DrawContextContents(DrawContext& source, const Rect& sourceRect, const Point& at, bool useSourceAlpha,
                             uint8_t alpha) override;
    void DrawDIBSection(const std::shared_ptr<Native::DIBSection>& section, const Rect& sourceRect, const Point& at,
                        bool useSourceAlpha, uint8_t alpha) override;
    void DrawBits(const DIBits& bits, const Rect& source, const Point& at, uint8_t alpha) override;
    void DrawContextPixels(BaseMemoryDrawContext& source, const Rect& sourceRect, const Point& at, bool useSourceAlpha,
                           uint8_t alpha) override;
    void DrawBitsPixels(const DIBits& bits, const Rect& source, const Point& at, uint8_t alpha) override;
    void StretchBitsWithMode(const DIBits& bits, const Rect& source, const Rect& target, uint8_t alpha,
                             int resampleMode) override;

    // [ui-thread] A copy of the whole surface at its scale; an empty bitmap (-1 x -1, no pixels)
    // without a surface.
    virtual std::shared_ptr<DIBits> Snapshot();
    // [ui-thread] A copy of the area (device pixels) cut to the surface, at its scale, the area's
    // top-left pixel at (0, 0): for a reader of a few pixels of a large surface. An empty bitmap
    // without a surface or when the area misses it.
    std::shared_ptr<DIBits> Snapshot(const Rect& area);
    std::shared_ptr<Native::DIBSection> GetDIBSection() const override { return surface_; }
    // [ui-thread] A new surface of round(side x scale) pixels, opaque black, the AGG helper dropped;
    // none when the system refuses the section.
    virtual void AllocateSurface(Size size, float scale);
    // [ui-thread] Told the logical area a text operation drew; nothing here.
    virtual void HighlightDrawnArea(const String& text, const Rect& area);
    // [ui-thread] The rectangle (logical, moved by the origin, clipped) made transparent black, as
    // Clear makes the whole surface: a layer's repainted part starts empty.
    void ClearRect(const Rect& rect);

    // The AGG painter's helper over this surface (a shared AGGRenderHelperRGBA, made and read by
    // AGGPainter::AttachToDrawContext); emptied whenever the surface is reallocated, since the
    // helper's buffer points into it.
    std::any aggHelper;

protected:
    // What a present leaves: no logical size until the next Resize.
    void ForgetSize() { size_ = Size(-1, -1); }
    // The clip in device pixels, inside the surface; empty without one.
    Rect DeviceClip() const;
    // The surface when it has pixels to draw on.
    Native::DIBSection* Drawable() const;

private:
    // The resample path of the bitmap blits: sourceRect logical at the source's scale, cut to the
    // source's logical extent; the target the cut rectangle's size at `at` (moved and scaled).
    void ResampleInto(const uint32_t* pixels, int32_t stride, Size pixelSize, float sourceScale, const Rect& sourceRect,
                      const Point& at, uint8_t alpha);

    std::shared_ptr<Native::DIBSection> surface_;
    Size size_{-1, -1};
};

// The memory draw context of a window: its Present blits the rectangles to the window's device
// context, and its text operations feed the hot-draw highlight.
class MemoryDrawContext : public BaseMemoryDrawContext {
public:
    explicit MemoryDrawContext(String name) : BaseMemoryDrawContext(std::move(name)) {}

    using BaseMemoryDrawContext::Present;

    // [ui-thread] PresentRect of each rectangle onto the window's context (dc is not used); the
    // size is (-1, -1) afterwards, so the next pass must begin with Resize.
    void Present(const std::vector<Rect>& rects, Win::WindowHandle window, Win::DeviceContextHandle dc) override;
    // [ui-thread] The rectangle's pixels to the context at the present offset, as a plain copy.
    void PresentRect(const Rect& rect, Win::WindowHandle window, Win::DeviceContextHandle dc) override;
    // [ui-thread] Calls the text-draw hook; while hot-draw is active with the text-only flag, fills
    // the logical area in a random red, and leaves clip and origin as they were.
    void HighlightDrawnArea(const String& text, const Rect& area) override;
};

// A memory draw context whose pixels go nowhere by themselves: overlay layers, animation frames
// and pre-rendered content are taken from it.
class OffscreenMemoryDrawContext : public BaseMemoryDrawContext {
public:
    explicit OffscreenMemoryDrawContext(String name) : BaseMemoryDrawContext(std::move(name)) {}

    using BaseMemoryDrawContext::Present;

    void Present(const std::vector<Rect>&, Win::WindowHandle, Win::DeviceContextHandle) override {}
    void PresentRect(const Rect&, Win::WindowHandle, Win::DeviceContextHandle) override {}
};

}  // namespace UI
