#pragma once

#include <cstdint>

namespace Quendle {

// How one drawing call colours its shape, made per call on the stack.
struct Paint {
    enum class Style { Fill, Stroke };

    // 0xAARRGGBB, not premultiplied.
    uint32_t color = 0xFF000000u;
    bool antiAlias = false;
    Style style = Style::Fill;
    // Device-independent width; a negative width keeps the surface's default (hairline) width.
    float strokeWidth = -1.0f;

    bool operator==(const Paint&) const = default;
};

}  // namespace Quendle
