#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"

namespace UI {

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(int32_t px, int32_t py) : x(px), y(py) {}

    // Each coordinate rounded half away from zero.
    Point Scale(float factor) const;
    // The coordinate along an orientation: y when vertical, else x.
    constexpr int32_t Get(bool vertical) const { return vertical ? y : x; }

    friend constexpr bool operator==(const Point&, const Point&) = default;
    friend constexpr Point operator+(const Point& a, const Point& b) { return Point(a.x + b.x, a.y + b.y); }
    friend constexpr Point operator-(const Point& a, const Point& b) { return Point(a.x - b.x, a.y - b.y); }
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;

    constexpr Size() = default;
    constexpr Size(int32_t w, int32_t h) : width(w), height(h) {}

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// Inclusive corners: width = x2 - x1 + 1. Empty when x2 < x1 or y2 < y1; the default
// (0, -1, 0, -1) is the empty rectangle that stands for "nothing".
struct Rect {
    int32_t x1 = 0;
    int32_t x2 = -1;
    int32_t y1 = 0;
    int32_t y2 = -1;

    constexpr Rect() = default;
    constexpr Rect(int32_t left, int32_t right, int32_t top, int32_t bottom) : x1(left), x2(right), y1(top), y2(bottom)
    {
    }

    constexpr bool IsEmpty() const { return x2 < x1 || y2 < y1; }
    // 64-bit, so that no pair of corners overflows.
    constexpr int64_t Width() const { return int64_t{x2} - x1 + 1; }
    constexpr int64_t Height() const { return int64_t{y2} - y1 + 1; }

    // Each edge pair clipped; an empty result has a width or height of exactly 0.
    constexpr Rect Intersect(const Rect& other) const
    {
        Rect r(x1 > other.x1 ? x1 : other.x1, x2 < other.x2 ? x2 : other.x2, y1 > other.y1 ? y1 : other.y1,
               y2 < other.y2 ? y2 : other.y2);
        if (r.x2 < r.x1 - 1)
            r.x2 = r.x1 - 1;
        if (r.y2 < r.y1 - 1)
            r.y2 = r.y1 - 1;
        return r;
    }
    // The overlap has a non-zero area.
    constexpr bool Overlaps(const Rect& other) const { return !Intersect(other).IsEmpty(); }
    constexpr Rect Translated(const Point& by) const { return Rect(x1 + by.x, x2 + by.x, y1 + by.y, y2 + by.y); }
    constexpr bool Contains(const Point& p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
    constexpr Point TopLeft() const { return Point(x1, y1); }
    // Along an orientation: top and bottom when vertical, else left and right; the extent counts
    // both inclusive corners.
    constexpr int32_t GetStart(bool vertical) const { return vertical ? y1 : x1; }
    constexpr int32_t GetEnd(bool vertical) const { return vertical ? y2 : x2; }
    constexpr int32_t GetExtent(bool vertical) const { return GetEnd(vertical) - GetStart(vertical) + 1; }

    // left = x, right = x + width - 1, and the same downwards.
    static constexpr Rect FromPointAndSize(const Point& p, const Size& size)
    {
        return Rect(p.x, p.x + size.width - 1, p.y, p.y + size.height - 1);
    }
    // The same width and height, centred on the point (halves truncated toward zero).
    constexpr Rect CenterAt(const Point& p) const
    {
        const int32_t w = x2 - x1 + 1;
        const int32_t h = y2 - y1 + 1;
        const int32_t left = p.x - w / 2;
        const int32_t top = p.y - h / 2;
        return Rect(left, left + w - 1, top, top + h - 1);
    }

    // The bounding box; an empty operand gives the other one.
    Rect Union(const Rect& other) const;
    // Enlarging keeps the top-left corner's rounding and scales the size; any other factor covers
    // every scaled pixel the source touches. A factor of 1 changes nothing.
    Rect Scale(float factor) const;
    // "[(x1,y1)-(x2,y2) WxH]"
    String ToString() const;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace UI
