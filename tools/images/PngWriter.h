#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// PNG encoding for the build's image generator and for tests that need PNG bytes of every kind
// the decoder meets: any colour type and bit depth libpng writes, palettes with transparency,
// interlacing.
namespace ImageTool {

// libpng refused the image (a bad depth for its colour type, a palette index out of range, ...).
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Straight-alpha RGBA pixels, four bytes a pixel, rows top-down without padding.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The kinds the archive's images come in.
enum class PngKind {
    // 8-bit RGBA.
    Rgba,
    // 8-bit palette, with a tRNS chunk when any colour is translucent; at most 256 colours.
    Palette,
    // 8-bit RGB; the alpha is dropped.
    Rgb,
};

// An image as libpng takes it: packed rows of the colour type and bit depth (16-bit samples
// big-endian), and for palette images the palette and its transparency table.
struct RawPng {
    int32_t width = 0;
    int32_t height = 0;
    // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA.
    int colorType = 6;
    int bitDepth = 8;
    bool interlaced = false;
    // Rows of (width x bits per pixel + 7) / 8 bytes each.
    std::vector<uint8_t> rows;
    // RGB triples.
    std::vector<uint8_t> palette;
    // Alpha by palette index; for grey and RGB images, the one transparent colour's samples.
    std::vector<uint8_t> transparency;
    std::vector<uint16_t> transparentColor;
};

// The PNG file of the raw image; throws PngError when libpng refuses it.
std::vector<uint8_t> EncodePng(const RawPng& image);

// The raw form of the pixels in that kind; throws PngError for a palette image of more than 256
// colours.
RawPng ToRaw(const RgbaImage& image, PngKind kind);

}  // namespace ImageTool
