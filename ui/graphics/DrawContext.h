#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "platform/system/Clipboard.h"
#include "platform/win/Bitmap.h"
#include "ui/core/Geometry.h"

namespace UI {

namespace Native {
struct DIBSection;
}

struct DIBits;
class Image;
class BaseMemoryDrawContext;

// A font's render operation, as the text operations of the draw contexts call it: the point and
// both rectangles in logical units, scaled by the section's scale by the font itself; the answer
// is the logical rectangle drawn, empty when nothing was. The editor's font derives from it.
class StringDrawer {
public:
    // [ui-thread] hAlign and vAlign: 0 left or top, 1 centre, 2 right or bottom; an empty layout
    // rectangle places the text at the point alone.
    virtual Rect DrawString(const Point& at, const String& text, uint32_t colour, uint8_t alpha, const Rect& clip,
                            Native::DIBSection& section, int32_t hAlign, int32_t vAlign, const Rect& layout) = 0;

protected:
    ~StringDrawer() = default;
};

// Where windows paint: a clip rectangle and an origin, both in logical (frame) coordinates, and
// the drawing operations of every classic window and control. The base holds no pixels: its
// drawing operations do nothing, and the window tree only moves the clip and the origin around
// each child it paints. The memory contexts that derive from it draw into a DIB section. Colours
// are RGB (the top byte is replaced by 0xff), with the alpha on its own. UI thread only.
class DrawContext {
public:
    // Nothing clipped away until a caller narrows the clip.
    static constexpr Rect kUnclipped{-(1 << 29), 1 << 29, -(1 << 29), 1 << 29};
    // DrawRect's and DrawRoundRect's modes: a frame, or the whole shape.
    enum FillMode : int { kFrame = 0, kFill = 1 };

    explicit DrawContext(String contextName = String());
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;
    virtual ~DrawContext();

    // For diagnostics ("%1 Memory DrawContext", " Overlay DrawContext").
    const String& GetName() const { return name_; }

    // [ui-thread] A size in logical units at a scale of device pixels per unit.
    virtual void Resize(Size size, float scale);
    // [ui-thread] Shows the rectangles (logical) in the native window; dc is not used by the
    // window's own present, which takes the window's context.
    virtual void Present(const std::vector<Rect>& rects, Win::WindowHandle window, Win::DeviceContextHandle dc);
    void Present(const std::vector<Rect>& rects, Win::WindowHandle window) { Present(rects, window, nullptr); }
    // [ui-thread] One rectangle (logical) onto the device context.
    virtual void PresentRect(const Rect& rect, Win::WindowHandle window, Win::DeviceContextHandle dc);
    // [ui-thread] Every pixel transparent.
    virtual void Clear();
    virtual Point GetPresentOffset() const { return presentOffset_; }
    virtual void SetPresentOffset(const Point& offset) { presentOffset_ = offset; }
    virtual Rect GetClipRect() const { return clip_; }
    virtual void SetClipRect(const Rect& clip) { clip_ = clip; }
    // [ui-thread] The area a paint pass is repainting; unset while none runs.
    virtual void SetPaintRect(const checked_value<Rect>& rect) { paintRect_ = rect; }
    virtual Rect GetTargetRect() const { return targetRect_; }
    virtual void SetTargetRect(const Rect& rect) { targetRect_ = rect; }
    virtual Point GetOrigin() const { return origin_; }
    virtual void SetOrigin(const Point& origin) { origin_ = origin; }
    virtual float GetScale() const { return 1.0f; }

    // [ui-thread] The drawing operations; every coordinate is logical and moved by the origin
    // unless said otherwise, and every pixel written lies inside the clip.
    // A rectangle filled, or framed round(scale) pixels thick; another mode draws nothing.
    virtual void DrawRect(const Rect& rect, int mode, uint32_t colour, uint8_t alpha);
    virtual void DrawRoundRect(const Rect& rect, int radius, int mode, uint32_t colour, uint8_t alpha);
    // Radius and thickness in device pixels, at every scale.
    virtual void DrawRoundRectFrame(const Rect& rect, int radius, int thickness, uint32_t colour, uint8_t alpha);
    // Both end points drawn.
    virtual void DrawLine(const Point& from, const Point& to, uint32_t colour, bool antiAlias, uint8_t alpha,
                          float width);
    // Every second pixel from `from` to `to`, on the row (or, vertical, the column) `position`.
    virtual void DrawDottedLine(bool vertical, int position, int from, int to, uint32_t colour, uint8_t alpha);
    // A block of round(scale) x round(scale) pixels.
    virtual void DrawPixel(const Point& point, uint32_t colour, uint8_t alpha);
    virtual void DrawTextInRect(StringDrawer& font, const Rect& rect, const Point& at, const String& text,
                                uint32_t colour, uint8_t alpha, int alignX, int alignY);
    virtual void DrawText(StringDrawer& font, const Point& at, const String& text, uint32_t colour, uint8_t alpha);
    // The image's bitmap for the context's scale, else its 1x one; the source rectangle logical.
    virtual void DrawImagePart(Image& image, const Rect& source, const Point& at, uint8_t alpha);
    virtual void DrawImage(Image& image, const Point& at, uint8_t alpha);
    // Another context's pixels; resampled when the two scales differ.
    virtual void DrawContextContents(DrawContext& source, const Rect& sourceRect, const Point& at, bool useSourceAlpha,
                                     uint8_t alpha);
    virtual void DrawDIBSection(const std::shared_ptr<Native::DIBSection>& section, const Rect& sourceRect,
                                const Point& at, bool useSourceAlpha, uint8_t alpha);
    // The source rectangle logical at the bitmap's own scale; resampled when that is not the
    // context's.
    virtual void DrawBits(const DIBits& bits, const Rect& source, const Point& at, uint8_t alpha);
    // In device pixels at any scale: nothing scaled, the clip used as stored.
    virtual void DrawContextPixels(BaseMemoryDrawContext& source, const Rect& sourceRect, const Point& at,
                                   bool useSourceAlpha, uint8_t alpha);
    virtual void DrawBitsPixels(const DIBits& bits, const Rect& source, const Point& at, uint8_t alpha);
    // The source rectangle (logical at the bitmap's scale) resampled into the target rectangle:
    // mode 0 area average, 1 bilinear.
    virtual void StretchBitsWithMode(const DIBits& bits, const Rect& source, const Rect& target, uint8_t alpha,
                                     int resampleMode);
    virtual void StretchBits(const DIBits& bits, const Rect& source, const Rect& target, uint8_t alpha)
    {
        StretchBitsWithMode(bits, source, target, alpha, 0);
    }

    // [ui-thread] The pixels, when the context has any.
    virtual std::shared_ptr<Native::DIBSection> GetDIBSection() const { return nullptr; }

    // [ui-thread] The names the window core has painted with since before the draw contexts grew.
    void FillRect(const Rect& rect, int mode, uint32_t colour, uint8_t alpha) { DrawRect(rect, mode, colour, alpha); }
    void DrawDIBits(const DIBits& bits, const Rect& part, const Point& at, uint8_t alpha)
    {
        DrawBits(bits, part, at, alpha);
    }
    void SetUpdateRect(const Rect& rect, bool set) { SetPaintRect(checked_value<Rect>(rect, set)); }
    bool HasUpdateRect() const { return paintRect_.IsValid(); }
    const Rect& GetUpdateRect() const { return paintRect_.Get(); }
    const checked_value<Rect>& GetPaintRect() const { return paintRect_; }
    // [ui-thread] The one-pixel line the window core draws with.
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, bool antialias, uint8_t alpha)
    {
        DrawLine(Point(x0, y0), Point(x1, y1), colour, antialias, alpha, 1.0f);
    }

    // [ui-thread] Where the owning frame sits in its host window; not owned, may be null.
    virtual void SetOwnerOrigin(const Point* origin) { ownerOrigin_ = origin; }
    const Point* GetOwnerOrigin() const { return ownerOrigin_; }

private:
    template <class Context>
    friend class DrawContextRef;
    // What every DrawContextRef to this context watches; released with the context.
    std::shared_ptr<void> life_ = std::make_shared<char>();
    String name_;
    Rect clip_ = kUnclipped;
    Point origin_;
    Point presentOffset_;
    Rect targetRect_{0, -1, 0, -1};
    checked_value<Rect> paintRect_;
    const Point* ownerOrigin_ = nullptr;
};

// A reference to a draw context that its destruction clears: for a reader that is not the
// context's owner (a host window replaces its frame's context whenever it makes a new native
// window). UI thread only, as the contexts are.
template <class Context>
class DrawContextRef {
public:
    DrawContextRef() = default;
    explicit DrawContextRef(Context* context) : context_(context)
    {
        if (context != nullptr)
            life_ = static_cast<const DrawContext*>(context)->life_;
    }

    Context* Get() const { return life_.expired() ? nullptr : context_; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    Context* context_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace UI
