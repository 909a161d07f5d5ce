#pragma once

#include <cstdint>

namespace Win {

// Window positions and sizes are held to [-kCoordinateLimit, kCoordinateLimit] (2^24 pixels, far
// beyond any screen) before anything is added to them, so that no sum of a position, a size, the
// insets and a parent's origin leaves 32 bits, whatever a host or a window manager hands in.
constexpr int32_t kCoordinateLimit = 1 << 24;

// [any-thread]
constexpr int32_t ClampCoordinate(int64_t value)
{
    return static_cast<int32_t>(value < -kCoordinateLimit  ? -kCoordinateLimit
                                : value > kCoordinateLimit ? kCoordinateLimit
                                                           : value);
}

}  // namespace Win
