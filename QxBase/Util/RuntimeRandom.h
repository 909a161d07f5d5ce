#pragma once

#include <cstdint>

namespace Util {

// One step of the C runtime's rand() sequence on a state of the caller's own: from the same seed
// the same 15-bit values (0 to 32767), so that dither, debug colours and dirty marks repeat the
// sequence their tests and stored results know.
inline uint32_t NextRuntimeRandom(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
}

}  // namespace Util
