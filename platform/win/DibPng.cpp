/*
 * Turns a packed bitmap into PNG bytes in three steps: check the header against the block's real
 * size, repack the rows as tight top-down RGB, and let libpng encode them. Anything that fails on
 * the way gives no value.
 */
#include "platform/win/DibPng.h"

#include <png.h>

#include <cstdlib>

namespace Win {

namespace {

// Least significant byte first. The caller must make sure that four bytes exist at the offset.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t Read16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t BI_RGB = 0;
constexpr int64_t kLargestSide = 32768;

}  // namespace

std::optional<std::string> PngOfPackedDib(const std::vector<uint8_t>& dib)
{
    if (dib.size() < kHeaderSize)
        return std::nullopt;
    const uint32_t headerSize = Read32(dib, 0);
    // Passing through int32_t keeps the sign, which for the height gives the row order.
    const auto width = static_cast<int64_t>(static_cast<int32_t>(Read32(dib, 4)));
    const auto height = static_cast<int64_t>(static_cast<int32_t>(Read32(dib, 8)));
    const uint16_t planes = Read16(dib, 12);
    const uint16_t bits = Read16(dib, 14);
    const uint32_t compression = Read32(dib, 16);
    // Taken in 64 bits, so that even the lowest 32-bit height has a positive counterpart.
    const int64_t rows = std::llabs(height);
    // Bounding headerSize by the block keeps the later subtraction from wrapping, and the side
    // limit keeps the size products within 64 bits.
    if (headerSize < kHeaderSize || headerSize > dib.size() || planes != 1 || (bits != 24 && bits != 32) ||
        compression != BI_RGB || width <= 0 || width > kLargestSide || rows == 0 || rows > kLargestSide)
        return std::nullopt;
    // Rows are padded to whole 32-bit words.
    const int64_t stride = (width * bits + 31) / 32 * 4;
    // A 24-bit row 5 pixels wide has 15 bytes of colour but takes 16; the last row must have its
    // padding too.
    if (static_cast<int64_t>(dib.size() - headerSize) < stride * rows)
        return std::nullopt;

    const int64_t bytesPerPixel = bits / 8;
    std::vector<uint8_t> rgb(static_cast<size_t>(width * rows * 3));
    for (int64_t y = 0; y < rows; ++y) {
        // With 3 rows and a positive height, output row 0 reads stored row 2.
        const int64_t from = height > 0 ? rows - 1 - y : y;
        const uint8_t* row = dib.data() + headerSize + from * stride;
        uint8_t* out = rgb.data() + y * width * 3;
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* pixel = row + x * bytesPerPixel;
            // Blue, green, red in the bitmap's order.
            out[x * 3] = pixel[2];
            out[x * 3 + 1] = pixel[1];
            out[x * 3 + 2] = pixel[0];
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(rows);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A first pass without an output buffer only measures the PNG. The row stride of 0 tells
    // libpng that the rows have no padding.
    if (png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) == 0 || size == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::string png(size, '\0');
    const int written = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    if (written == 0)
        return std::nullopt;
    // The write puts the number of bytes it produced into size, so the string is cut to that.
    png.resize(size);
    return png;
}

}  // namespace Win
