#pragma once

#include <cstdint>

namespace Brisvel {

// A colour as flex views hold it: four components from 0 to 1, alpha not premultiplied.
struct Color {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    // [any-thread] 0xAARRGGBB with each component times 255 rounded half away from zero, the
    // alpha first multiplied by `globalAlpha`; components outside 0..1 are held to the range so a
    // stray value cannot spill into the next byte.
    uint32_t ToARGB(float globalAlpha = 1.0f) const;
    // [any-thread] An opaque colour from 8-bit components.
    static constexpr Color FromRgb(int red, int green, int blue)
    {
        return Color{static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                     static_cast<float>(blue) / 255.0f, 1.0f};
    }

    bool operator==(const Color&) const = default;
};

}  // namespace Brisvel
