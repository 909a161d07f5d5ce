#pragma once

#include <cstdint>

#include "ui/core/Geometry.h"

namespace UI {

// Where windows paint: a clip rectangle and an origin, both in frame coordinates. The painting
// operations belong to the memory and offscreen contexts that derive from it; the window tree only
// moves the clip and the origin around each child it paints. UI thread only.
class DrawContext {
public:
    // Nothing clipped away until a caller narrows the clip.
    static constexpr Rect kUnclipped{-(1 << 29), 1 << 29, -(1 << 29), 1 << 29};

    DrawContext() = default;
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;
    virtual ~DrawContext();

    // [ui-thread]
    virtual Rect GetClipRect() const { return clip_; }
    virtual void SetClipRect(const Rect& clip) { clip_ = clip; }
    virtual Point GetOrigin() const { return origin_; }
    virtual void SetOrigin(const Point& origin) { origin_ = origin; }

    // [ui-thread] A line from one point to the other, both drawn, in the context's coordinates.
    // The base holds no pixels and draws nothing; the memory contexts rasterise it.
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
};

}  // namespace UI
