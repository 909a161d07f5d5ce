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

private:
    Rect clip_ = kUnclipped;
    Point origin_;
};

}  // namespace UI
