#include "flex/Color.h"

#include <algorithm>
#include <cmath>

namespace Brisvel {

namespace {

uint32_t ToByte(float component)
{
    // NaN compares false both ways and lands on 0 rather than on an undefined conversion.
    const float held = component >= 0.0f ? std::min(component, 1.0f) : 0.0f;
    return static_cast<uint32_t>(std::lround(held * 255.0f));
}

}  // namespace

uint32_t Color::ToARGB(float globalAlpha) const
{
    return ToByte(alpha * globalAlpha) << 24 | ToByte(red) << 16 | ToByte(green) << 8 | ToByte(blue);
}

}  // namespace Brisvel
