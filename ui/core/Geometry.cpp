/*
 * Does the rounding part of point and rectangle arithmetic: coordinates are multiplied in double
 * and brought back through RoundToInt32, which Point::Scale and both branches of Rect::Scale
 * share.
 */
#include "ui/core/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UI {

namespace {

// Half away from zero, clamped to the 32-bit range so that no scaled coordinate is undefined.
int32_t RoundToInt32(double value)
{
    const double rounded = std::round(value);
    // Written as a negated comparison so that NaN, for which such a comparison is false, also ends
    // here rather than in the cast.
    if (!(rounded >= std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

}  // namespace

Point Point::Scale(float factor) const
{
    return Point(RoundToInt32(static_cast<double>(x) * factor), RoundToInt32(static_cast<double>(y) * factor));
}

Rect Rect::Union(const Rect& other) const
{
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return Rect(std::min(x1, other.x1), std::max(x2, other.x2), std::min(y1, other.y1), std::max(y2, other.y2));
}

Rect Rect::Scale(float factor) const
{
    if (factor == 1.0f)
        return *this;
    const double f = factor;
    // The size is scaled apart from the position, so its rounding does not depend on where the
    // rectangle lies: at 1.5, x 1 to 2 starts at 2 with width 3 and ends at 4.
    if (factor > 1.0f) {
        const int32_t left = RoundToInt32(x1 * f);
        const int32_t top = RoundToInt32(y1 * f);
        const double right = static_cast<double>(left) + std::round(static_cast<double>(Width()) * f) - 1.0;
        const double bottom = static_cast<double>(top) + std::round(static_cast<double>(Height()) * f) - 1.0;
        return Rect(left, RoundToInt32(right), top, RoundToInt32(bottom));
    }
    const auto cover = [f](int32_t low, int32_t high, int32_t& outLow, int32_t& outHigh) {
        const double a = std::floor(low * f);
        const double b = std::ceil((static_cast<double>(high) + 1.0) * f);
        // A negative factor swaps the two products; min and max put them back in order.
        outLow = RoundToInt32(std::min(a, b));
        outHigh = RoundToInt32(std::max(a, b));
    };
    Rect scaled;
    cover(x1, x2, scaled.x1, scaled.x2);
    cover(y1, y2, scaled.y1, scaled.y2);
    return scaled;
}

String Rect::ToString() const
{
    return String("[(%1,%2)-(%3,%4) %5x%6]").Arg(x1).Arg(y1).Arg(x2).Arg(y2).Arg(Width()).Arg(Height());
}

}  // namespace UI
