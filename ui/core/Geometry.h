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

    friend constexpr bool operator==(const Point&, const Point&) = default;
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
