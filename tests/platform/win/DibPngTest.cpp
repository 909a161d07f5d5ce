/*
 * Turns packed bitmaps, built byte by byte in memory, into PNG and reads the result back with
 * libpng, so the comparison is on colours and not on encoded bytes. One test covers the row
 * orders, depths and header sizes that are accepted, the other the blocks that must give no PNG.
 * Both build their input with the same helper, whose default arguments describe a plain
 * uncompressed bitmap, so a case spells out just what it changes.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/DibPng.h"

namespace {

// A packed bitmap of the header's fields and the rows' bytes.
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& rows,
                         uint32_t headerSize = 40, uint16_t planes = 1, uint32_t compression = 0)
{
    std::vector<uint8_t> bytes;
    // Writes the low byte first, as bitmap headers store numbers: 40 in four bytes becomes 28 00
    // 00 00.
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(headerSize, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(planes, 2);
    put(bits, 2);
    put(compression, 4);
    put(static_cast<uint32_t>(rows.size()), 4);
    put(72, 4);
    put(72, 4);
    put(0, 4);
    put(0, 4);
    // A header size above 40 is filled up with zeros so that the rows start where the size says. A
    // smaller one, such as 12, cuts nothing: the 40 bytes stay and only the size field differs.
    bytes.resize(std::max<size_t>(bytes.size(), headerSize), 0);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

struct Decoded {
    uint32_t width = 0;
    uint32_t height = 0;
    // 0xRRGGBB, top row first.
    std::vector<uint32_t> pixels;
};

// Gives nothing if libpng rejects the data. The format has to be set between the two read calls,
// because the buffer's size and the conversion both depend on it.
std::optional<Decoded> Decode(const std::string& png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0)
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, so the loop below can walk the buffer in steps
    // of three.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0)
        return std::nullopt;
    Decoded decoded{image.width, image.height, {}};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        decoded.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    return decoded;
}

TEST(DibPng, TheColoursComeOutTopRowFirstWhateverTheRowOrderAndDepth)
{
    // Blue, green, red(, unused) per pixel.
    const std::vector<uint8_t> bottomUp32 = {
        0xFF, 0, 0,    0, 0xFF, 0xFF, 0xFF, 0x00,  // bottom: blue, white
        0,    0, 0xFF, 0, 0,    0xFF, 0,    0x80,  // top: red, green
    };
    const std::vector<uint8_t> topDown32 = {
        0, 0, 0xFF, 0, 0, 0xFF, 0, 0x80, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00,
    };
    // Three pixels of three bytes, padded to 12.
    const std::vector<uint8_t> padded24 = {0, 0, 0xFF, 0x10, 0x20, 0x30, 0xFF, 0, 0, 0xEE, 0xEE, 0xEE};
    struct Case {
        const char* label;
        std::vector<uint8_t> dib;
        uint32_t width;
        uint32_t height;
        std::vector<uint32_t> pixels;
    };
    // The 24-bit case tells the channels apart: the bytes 10 20 30 are blue, green and red, hence
    // 0x302010. Its row has 9 bytes of colour and 3 of 0xEE padding, which must not turn up as a
    // pixel. The fourth byte of the 32-bit pixels varies and must not change a colour.
    const Case cases[] = {
        {"32 bits, bottom row first", Dib(2, 2, 32, bottomUp32), 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
        {"32 bits, top row first", Dib(2, -2, 32, topDown32), 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
        {"24 bits, padded rows", Dib(3, 1, 24, padded24), 3, 1, {0xFF0000, 0x302010, 0x0000FF}},
        {"a longer header", Dib(2, 2, 32, bottomUp32, 56), 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<std::string> png = Win::PngOfPackedDib(c.dib);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1A\n"));
        const std::optional<Decoded> decoded = Decode(*png);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
        EXPECT_EQ(decoded->pixels, c.pixels);
    }
}

TEST(DibPng, WhatIsNoUncompressedBitmapOfItsSizeIsRefused)
{
    // Sixteen bytes are exactly 2 x 2 pixels of 32 bits and also two padded 24-bit rows of 8, so
    // these cases are not refused merely for lacking data.
    const std::vector<uint8_t> rows(16, 0x40);
    struct Case {
        const char* label;
        std::vector<uint8_t> dib;
    };
    std::vector<uint8_t> cut = Dib(2, 2, 32, rows);
    cut.pop_back();
    std::vector<uint8_t> longHeader = Dib(2, 2, 32, rows);
    // Changes the second byte of the header size, so 40 becomes 0xFF28, or 65320, in a block of 56
    // bytes.
    longHeader[1] = 0xFF;
    // The two oversized bitmaps carry all of their 40000 * 4 = 160000 bytes, so it is the
    // dimension that is refused and not a short block.
    const Case cases[] = {
        {"shorter than a header", std::vector<uint8_t>(39, 0)},
        {"a header too short", Dib(2, 2, 32, rows, 12)},
        {"a header longer than the block", longHeader},
        {"rows missing", cut},
        {"two planes", Dib(2, 2, 32, rows, 40, 2)},
        {"16 bits", Dib(2, 2, 16, rows)},
        {"8 bits", Dib(2, 2, 8, rows)},
        {"bit fields", Dib(2, 2, 32, rows, 40, 1, 3)},
        {"compressed", Dib(2, 2, 24, rows, 40, 1, 1)},
        {"no width", Dib(0, 2, 32, rows)},
        {"a negative width", Dib(-2, 2, 32, rows)},
        {"no height", Dib(2, 0, 32, rows)},
        {"too wide", Dib(40000, 1, 32, std::vector<uint8_t>(160000, 0))},
        {"too high", Dib(1, -40000, 32, std::vector<uint8_t>(160000, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(Win::PngOfPackedDib(c.dib));
    }
}

}  // namespace
