#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/images/PngWriter.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/PngDecoder.h"

namespace {

using ImageTool::RawPng;

RawPng Raw(int32_t width, int32_t height, int colorType, int bitDepth, std::vector<uint8_t> rows)
{
    RawPng raw;
    raw.width = width;
    raw.height = height;
    raw.colorType = colorType;
    raw.bitDepth = bitDepth;
    raw.rows = std::move(rows);
    return raw;
}

RawPng Palette(int bitDepth, std::vector<uint8_t> rows, std::vector<uint8_t> transparency)
{
    RawPng raw = Raw(2, 2, 3, bitDepth, std::move(rows));
    raw.palette = {0x10, 0x20, 0x30, 0xff, 0x80, 0x00, 0x00, 0x00, 0xff};
    raw.transparency = std::move(transparency);
    return raw;
}

std::vector<uint32_t> Pixels(const UI::DIBits& bits)
{
    return std::vector<uint32_t>(bits.pixels.get(), bits.pixels.get() + int64_t{bits.stride} * bits.height);
}

std::shared_ptr<UI::DIBits> Decode(const std::vector<uint8_t>& png, float brightness = 0.0f)
{
    return UI::DecodePng(static_cast<uint32_t>(png.size()), png.data(), brightness);
}

// Every kind the expansions reduce to the four 8-bit ones, with their pixels and hasAlpha.
TEST(PngDecoder, DecodesEveryKindToStraightArgb)
{
    RawPng interlaced = Raw(2, 2, 6, 8, {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 255});
    interlaced.interlaced = true;
    RawPng greyKey = Raw(2, 2, 0, 8, {0x40, 0x41, 0x41, 0x42});
    greyKey.transparentColor = {0x41};
    RawPng rgbKey = Raw(2, 1, 2, 8, {1, 2, 3, 4, 5, 6});
    rgbKey.transparentColor = {4, 5, 6};
    struct Case {
        const char* name;
        RawPng raw;
        std::vector<uint32_t> pixels;
        bool hasAlpha;
    };
    const Case cases[] = {
        {"8-bit RGBA, translucent",
         Raw(2, 1, 6, 8, {0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xff}),
         {0x80112233, 0xff445566},
         true},
        {"8-bit RGBA, opaque", Raw(1, 2, 6, 8, {1, 2, 3, 255, 4, 5, 6, 255}), {0xff010203, 0xff040506}, false},
        {"8-bit RGB", Raw(2, 1, 2, 8, {0xaa, 0xbb, 0xcc, 0, 0, 0}), {0xffaabbcc, 0xff000000}, false},
        {"4-bit grey", Raw(2, 1, 0, 4, {0x7f}), {0xff777777, 0xffffffff}, false},
        {"1-bit grey", Raw(3, 1, 0, 1, {0xa0}), {0xffffffff, 0xff000000, 0xffffffff}, false},
        {"8-bit grey and alpha", Raw(2, 1, 4, 8, {0x30, 0xff, 0x90, 0x10}), {0xff303030, 0x10909090}, true},
        {"palette with tRNS",
         Palette(8, {0, 1, 2, 0}, {0xff, 0x00}),
         {0xff102030, 0x00ff8000, 0xff0000ff, 0xff102030},
         true},
        {"palette, tRNS all opaque",
         Palette(8, {0, 1, 2, 0}, {0xff, 0xff}),
         {0xff102030, 0xffff8000, 0xff0000ff, 0xff102030},
         false},
        {"2-bit palette", Palette(2, {0x10, 0x80}, {}), {0xff102030, 0xffff8000, 0xff0000ff, 0xff102030}, false},
        {"4-bit palette with tRNS",
         Palette(4, {0x01, 0x20}, {0xff, 0x40}),
         {0xff102030, 0x40ff8000, 0xff0000ff, 0xff102030},
         true},
        {"grey with a transparent value", greyKey, {0xff404040, 0x00414141, 0x00414141, 0xff424242}, true},
        {"RGB with a transparent colour", rgbKey, {0xff010203, 0x00040506}, true},
        {"16-bit RGBA", Raw(1, 1, 6, 16, {0x12, 0x99, 0x34, 0x99, 0x56, 0x99, 0x80, 0x99}), {0x80123456}, true},
        {"16-bit grey", Raw(2, 1, 0, 16, {0xab, 0x01, 0x05, 0xff}), {0xffababab, 0xff050505}, false},
        {"interlaced", interlaced, {0xff010203, 0x80040506, 0x00070809, 0xff0a0b0c}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<UI::DIBits> bits = Decode(ImageTool::EncodePng(c.raw));
        ASSERT_TRUE(bits);
        EXPECT_EQ(bits->width, c.raw.width);
        EXPECT_EQ(bits->height, c.raw.height);
        EXPECT_EQ(bits->stride, c.raw.width);
        EXPECT_EQ(bits->scale, 1.0f);
        EXPECT_EQ(bits->hasAlpha, c.hasAlpha);
        EXPECT_EQ(Pixels(*bits), c.pixels);
    }
}

// The gamma curve changes the colour bytes alone: -100 darkens, +100 brightens, 0 leaves them.
TEST(PngDecoder, BrightnessBendsTheColoursAndKeepsTheAlpha)
{
    const std::vector<uint8_t> png = ImageTool::EncodePng(Raw(2, 1, 6, 8, {0, 64, 128, 0x80, 255, 128, 64, 0x40}));
    struct Case {
        float brightness;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        {0.0f, {0x80004080, 0x40ff8040}},
        {-100.0f, {0x80002561, 0x40ff6125}},
        {50.0f, {0x80005493, 0x40ff9354}},
        {100.0f, {0x80006fa9, 0x40ffa96f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        const std::shared_ptr<UI::DIBits> bits = Decode(png, c.brightness);
        ASSERT_TRUE(bits);
        EXPECT_EQ(Pixels(*bits), c.pixels);
    }
}

// The conversion takes 8-bit rows of four colour types only and writes nothing for any other.
TEST(PngDecoder, TheRowConversionRefusesWhatIsNotEightBit)
{
    const uint8_t row[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t* rows[] = {row};
    struct Case {
        int colorType;
        int bitDepth;
    };
    for (const Case c : {Case{6, 16}, Case{0, 4}, Case{3, 8}, Case{5, 8}}) {
        SCOPED_TRACE(testing::Message() << c.colorType << "/" << c.bitDepth);
        uint32_t target[2] = {0xdeadbeef, 0xdeadbeef};
        EXPECT_FALSE(UI::ConvertPngRows(c.colorType, rows, target, 2, 2, 1, c.bitDepth));
        EXPECT_EQ(target[0], 0xdeadbeefu);
        EXPECT_EQ(target[1], 0xdeadbeefu);
    }
}

uint32_t Crc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Recomputes the CRC of every whole chunk, so that a mutation reaches the chunk's reader instead
// of failing the check.
void FixChunkCrcs(std::vector<uint8_t>& png)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length =
            uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
        if (length > png.size() - at - 12)
            return;
        const uint32_t crc = Crc(png.data() + at + 4, length + 4);
        for (int k = 0; k < 4; ++k)
            png[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        at += 12 + length;
    }
}

std::vector<uint8_t> SamplePng()
{
    std::vector<uint8_t> rows;
    for (int i = 0; i < 8 * 6 * 4; ++i)
        rows.push_back(static_cast<uint8_t>(i * 37));
    return ImageTool::EncodePng(Raw(8, 6, 6, 8, rows));
}

// Bytes that are no PNG, or a PNG cut short or damaged, give no bitmap; nothing is read past the
// given bytes (the sanitizer build watches the reads).
TEST(PngDecoder, BrokenBytesGiveNoBitmap)
{
    const std::vector<uint8_t> png = SamplePng();
    ASSERT_TRUE(Decode(png));
    EXPECT_FALSE(UI::DecodePng(0, nullptr, 0.0f));
    EXPECT_FALSE(Decode({}));
    const std::string text = "GIF89a, not a PNG at all";
    EXPECT_FALSE(Decode(std::vector<uint8_t>(text.begin(), text.end())));
    for (size_t length = 0; length < png.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Decode(std::vector<uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(length))));
    }
    std::vector<uint8_t> badCrc = png;
    badCrc[8 + 4 + 4 + 2] ^= 0x01;  // IHDR's width
    EXPECT_FALSE(Decode(badCrc));
    std::vector<uint8_t> badDepth = png;
    badDepth[8 + 8 + 8] = 7;  // IHDR's bit depth
    FixChunkCrcs(badDepth);
    EXPECT_FALSE(Decode(badDepth));
}

// The header decides: a side beyond 16384 pixels, or a bitmap beyond 256 MiB, is refused before
// anything of the image is allocated, even when the file is whole and would decode; what lies
// within the limits decodes as always.
TEST(PngDecoder, ImagesBeyondTheLimitsAreRefusedFromTheirHeader)
{
    // Over its edge in width and height, a few kilobytes of file: the 1-bit rows pack tight.
    const auto grey = [](int32_t width, int32_t height) {
        return ImageTool::EncodePng(
            Raw(width, height, 0, 1, std::vector<uint8_t>(static_cast<size_t>((width + 7) / 8) * height, 0x55)));
    };
    // A whole small file whose header claims a million pixels a side: its data ends long before.
    std::vector<uint8_t> million = SamplePng();
    for (const size_t at : {size_t{16}, size_t{20}}) {
        const uint32_t side = 1000000;
        for (int k = 0; k < 4; ++k)
            million[at + static_cast<size_t>(k)] = static_cast<uint8_t>(side >> (24 - 8 * k));
    }
    FixChunkCrcs(million);
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
    };
    const Case refused[] = {
        {"a million by a million", million},
        {"16385 x 1", grey(16385, 1)},
        {"1 x 16385", grey(1, 16385)},
        {"16384 x 4097: 64 KiB over 256 MiB", grey(16384, 4097)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Decode(c.png));
    }

    std::vector<uint8_t> rows(size_t{16384} * 16 * 4);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i / 4 % 251);
    const std::shared_ptr<UI::DIBits> widest = Decode(ImageTool::EncodePng(Raw(16384, 16, 6, 8, rows)));
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->width, 16384);
    EXPECT_EQ(widest->height, 16);
    EXPECT_FALSE(widest->hasAlpha);
    const size_t last = size_t{16384} * 16 - 1;
    EXPECT_EQ(widest->pixels[1], 0xff010101u);
    EXPECT_EQ(widest->pixels[last], 0xff000000u | (last % 251) * 0x010101u);
    EXPECT_TRUE(Decode(grey(1, 16384))) << "a side of 16384 is within";
}

// A few thousand mutations of a small PNG (flipped, replaced, removed and inserted bytes; half of
// them with mended chunk CRCs so that they reach libpng's chunk readers): no crash, and whatever
// decodes has the size its header gives.
TEST(PngDecoder, MutatedFilesNeverCrashTheDecoder)
{
    const std::vector<uint8_t> png = SamplePng();
    std::mt19937 random(20261216u);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes = png;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0:
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 2:
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random()));
                break;
            }
        }
        if (round % 2 == 0)
            FixChunkCrcs(bytes);
        const std::shared_ptr<UI::DIBits> bits = Decode(bytes, round % 3 == 0 ? 30.0f : 0.0f);
        if (bits) {
            ++decoded;
            EXPECT_GT(bits->width, 0);
            EXPECT_GT(bits->height, 0);
            EXPECT_EQ(bits->stride, bits->width);
        }
    }
    // Mostly refused, never all: the mutations hit ancillary bytes and filter bytes too.
    EXPECT_LT(decoded, 4000);
    ASSERT_TRUE(Decode(png));
    EXPECT_EQ(Decode(png)->pixels[0], 0x6f00254au);
}

}  // namespace
