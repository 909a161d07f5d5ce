#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

// A block of 32-bit pixels, rows top-down with the width as stride, for tests that draw into
// memory and read the pixels back.
struct PixelMemory {
    PixelMemory(int32_t w, int32_t h, uint32_t fill)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill)
    {
    }
    uint32_t& at(int32_t x, int32_t y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint32_t* data() { return pixels.data(); }

    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
};

}  // namespace TestSupport
