#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct png_struct_def;
struct png_info_def;

namespace UI {

struct DIBits;

// The rows of one PNG image as libpng read them, with libpng's read and info structures, which
// are destroyed with this object.
class PngRows {
public:
    PngRows(png_struct_def* png, png_info_def* info);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    int32_t Width() const;
    int32_t Height() const;
    // After libpng's expansions: 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA.
    int ColorType() const;
    int BitDepth() const;
    const uint8_t* const* Rows() const;

private:
    friend std::unique_ptr<PngRows> ReadPngRows(uint32_t byteCount, const uint8_t* bytes);

    png_struct_def* png_;
    png_info_def* info_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t*> rows_;
};

// [ui-thread] Reads a whole PNG from memory: palettes become RGB (RGBA with tRNS), grey of fewer
// than 8 bits becomes 8-bit grey, tRNS becomes an alpha channel and 16-bit samples become 8-bit.
// Null for bytes that are no PNG, truncated or corrupt, and, before anything of the image is
// allocated, for a header wider or taller than 16384 pixels or of more than 256 MiB as a 32-bit
// bitmap; libpng's warnings are ignored.
std::unique_ptr<PngRows> ReadPngRows(uint32_t byteCount, const uint8_t* bytes);

// [ui-thread] Fills width x height pixels 0xAARRGGBB (straight alpha, rows top-down, the target
// stride in pixels) from 8-bit rows of colour type 0, 2, 4 or 6, and answers whether any pixel is
// translucent. Any other colour type or bit depth writes nothing and answers false.
bool ConvertPngRows(int colorType, const uint8_t* const* rows, uint32_t* target, int32_t targetStride, int32_t width,
                    int32_t height, int bitDepth);

// [ui-thread] The PNG's pixels as a new bitmap of scale 1, hasAlpha set when a pixel is
// translucent; the colour channels brightened (brightness > 0) or darkened (< 0, down to -100)
// by a gamma curve. Null for anything ReadPngRows refuses and for rows not 8-bit after its
// expansions. Throws std::bad_alloc when the pixel memory is not there.
std::shared_ptr<DIBits> DecodePng(uint32_t byteCount, const uint8_t* bytes, float brightness);

}  // namespace UI
