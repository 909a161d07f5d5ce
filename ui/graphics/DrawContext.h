#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/Clipboard.h"
#include "ui/core/Geometry.h"

namespace UI {

namespace Native {
struct DIBSection;
}

struct DIBits;

// Where windows paint: a clip rectangle and an origin, both in frame coordinates. The base holds no
// pixels: its drawing operations do nothing, and the window tree only moves the clip and the origin
// around each child it paints. The memory contexts that derive from it draw into a DIB section.
// UI thread only.
class DrawContext {
public:
    // Nothing clipped away until a caller narrows the clip.
    static constexpr Rect kUnclipped{-(1 << 29), 1 << 29, -(1 << 29), 1 << 29};
    // FillRect's modes: the whole rectangle, or a one-pixel outline.
    enum FillMode : int { kFrame = 0, kFill = 1 };

    DrawContext() = default;
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;
    virtual ~DrawContext();

    // [ui-thread]
    virtual Rect GetClipRect() const { return clip_; }
    virtual void SetClipRect(const Rect& clip) { clip_ = clip; }
    virtual Point GetOrigin() const { return origin_; }
    virtual void SetOrigin(const Point& origin) { origin_ = origin; }

    // [ui-thread] A size in logical units at a scale of device pixels per unit.
    virtual void Resize(Size size, float scale);
    // [ui-thread] Shows the rectangles (frame coordinates) in the native window.
    virtual void Present(const std::vector<Rect>& rects, Win::WindowHandle window);
    // [ui-thread] Every pixel transparent.
    virtual void Clear() {}
    // [ui-thread] Where the owning frame sits in its host window; not owned, may be null.
    virtual void SetOwnerOrigin(const Point* origin) { ownerOrigin_ = origin; }
    const Point* GetOwnerOrigin() const { return ownerOrigin_; }
    // [ui-thread] The area a paint pass is repainting; unset while none runs.
    virtual void SetUpdateRect(const Rect& rect, bool set)
    {
        updateRect_ = rect;
        hasUpdateRect_ = set;
    }
    bool HasUpdateRect() const { return hasUpdateRect_; }
    const Rect& GetUpdateRect() const { return updateRect_; }
    virtual float GetScale() const { return 1.0f; }
    // [ui-thread] A rectangle in the context's coordinates (moved by the origin, clipped by the
    // clip), filled or framed, in 0xAARRGGBB at an alpha.
    virtual void FillRect(const Rect& rect, int mode, uint32_t colour, uint8_t alpha);
    // [ui-thread] The part of the bitmap drawn with its top-left corner at the point (context
    // coordinates).
    virtual void DrawDIBits(const DIBits& bits, const Rect& part, const Point& at, uint8_t alpha);
    // [ui-thread] The pixels, when the context has any.
    virtual std::shared_ptr<Native::DIBSection> GetDIBSection() const { return nullptr; }

    // [ui-thread] A line from one point to the other, both drawn, in the context's coordinates.
    virtual void DrawLine(const Point& from, const Point& to, uint32_t colour, bool antialias, uint8_t alpha,
                          float width);
    // [ui-thread] The one-pixel line the window core draws with.
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, bool antialias, uint8_t alpha)
    {
        DrawLine(Point(x0, y0), Point(x1, y1), colour, antialias, alpha, 1.0f);
    }

private:
    Rect clip_ = kUnclipped;
    Point origin_;
    const Point* ownerOrigin_ = nullptr;
    Rect updateRect_;
    bool hasUpdateRect_ = false;
};

}  // namespace UI
