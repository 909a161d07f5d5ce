#pragma once

#include <cmath>

#include "ui/core/Geometry.h"

namespace Brisvel {

// A point in logical units: a view's own coordinates when drawing and hit-testing, the frame's in
// mouse events.
struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

}  // namespace Brisvel

namespace Brisvel::Geometry {

// A rectangle by origin and size, in a parent's coordinates (a frame) or a view's own (bounds).
template <typename T>
struct RectType {
    T x{};
    T y{};
    T width{};
    T height{};

    // A negative extent moves the origin by it and turns positive, so that every rectangle has one
    // form with its origin at the top left.
    constexpr RectType Normalized() const
    {
        RectType r = *this;
        if (r.width < T{}) {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < T{}) {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    }

    friend constexpr bool operator==(const RectType& a, const RectType& b)
    {
        const RectType na = a.Normalized();
        const RectType nb = b.Normalized();
        return na.x == nb.x && na.y == nb.y && na.width == nb.width && na.height == nb.height;
    }
};

// Whether the point lies inside the normalised rectangle, its edges included.
inline bool ContainsWithEdges(const RectType<float>& rect, float x, float y)
{
    const RectType<float> n = rect.Normalized();
    return x >= n.x && y >= n.y && x <= n.x + n.width && y <= n.y + n.height;
}

// The smallest rectangle of whole units that covers the normalised rectangle: the origin rounded
// down, the far edges rounded up, so a fractional view is never clipped by its backing window.
inline RectType<float> IntegralRect(const RectType<float>& rect)
{
    const RectType<float> n = rect.Normalized();
    const float x = std::floor(n.x);
    const float y = std::floor(n.y);
    return {x, y, std::ceil(n.x + n.width) - x, std::ceil(n.y + n.height) - y};
}

// The classic inclusive form of the integral rectangle.
inline UI::Rect ToClassicRect(const RectType<float>& rect)
{
    const RectType<float> r = IntegralRect(rect);
    const auto left = static_cast<int32_t>(r.x);
    const auto top = static_cast<int32_t>(r.y);
    return UI::Rect(left, left + static_cast<int32_t>(r.width) - 1, top, top + static_cast<int32_t>(r.height) - 1);
}

}  // namespace Brisvel::Geometry
