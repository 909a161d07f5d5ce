#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/graphics/LumavaneInterface.h"

// Pixel buffers for the OpenGL service's tests, kept in vectors of their own.
namespace TestSupport {

struct VectorPixels final : Lumavane::PixelOwner {
    std::vector<uint32_t> pixels;
};

// width x height pixels of one colour.
inline Lumavane::PixelBuffer FilledPixels(int32_t width, int32_t height, uint32_t colour)
{
    auto owner = std::make_unique<VectorPixels>();
    owner->pixels.assign(static_cast<size_t>(width) * height, colour);
    Lumavane::PixelBuffer buffer;
    buffer.pixels = owner->pixels.data();
    buffer.size = UI::Size(width, height);
    buffer.stride = width;
    buffer.owner = std::move(owner);
    return buffer;
}

// The same as a piece whose top-left pixel goes to (x, y).
inline Lumavane::PartialPixelBuffer FilledPiece(int32_t width, int32_t height, uint32_t colour, int32_t x, int32_t y)
{
    Lumavane::PartialPixelBuffer piece;
    static_cast<Lumavane::PixelBuffer&>(piece) = FilledPixels(width, height, colour);
    piece.destination = UI::Point(x, y);
    return piece;
}

}  // namespace TestSupport
