/*
 * Writes small pictures as PNG files and checks them in two ways: a walk over the raw chunks shows
 * the format, the palette and the chunk sizes, and a decoder gives the pixels back for comparison.
 * The fixture gives its tests a scratch folder and a hook that counts the writes, makes one fail
 * or runs an action in the middle of a search. That hook is global to the writer, so a test sets
 * it before the call it watches and the fixture removes it at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/PalettePng.h"
#include "ui/graphics/PngDecoder.h"

namespace {

using UI::Bmp::Bitmap;
using UI::Bmp::PngOptions;
using UI::Bmp::WritePalettePng;

std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps line-end bytes as they are, and the stream buffer iterators do not skip
    // white space, so the vector holds the file byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian(const uint8_t* bytes)
{
    // Each byte is widened before its shift, because a plain int would overflow for a first byte
    // of 0x80 or more.
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// What a walk over the file's chunks finds.
struct Chunks {
    std::vector<std::string> names;
    std::vector<uint32_t> idatSizes;
    int bitDepth = 0;
    int colourType = -1;
    std::vector<uint32_t> palette;
};

Chunks Walk(const std::vector<uint8_t>& png)
{
    Chunks chunks;
    EXPECT_GE(png.size(), 8u);
    // Starts behind the 8-byte signature. A chunk is a 4-byte length, a 4-byte name, the data and
    // a 4-byte checksum, hence at least 12 bytes; the checksum is not compared here.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian(&png[at]);
        const std::string name(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const uint8_t* data = &png[at + 8];
        // A run of IDAT chunks counts as one name, while another chunk that repeats is listed
        // again and so shows up in a comparison of the names.
        if (chunks.names.empty() || chunks.names.back() != name || name != "IDAT")
            chunks.names.push_back(name);
        if (name == "IHDR") {
            // Width and height take the first 8 bytes of IHDR, so the bit depth is byte 8 and the
            // colour type byte 9.
            chunks.bitDepth = data[8];
            chunks.colourType = data[9];
        } else if (name == "PLTE") {
            for (uint32_t i = 0; i + 2 < length; i += 3)
                chunks.palette.push_back((uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2]);
        } else if (name == "IDAT") {
            chunks.idatSizes.push_back(length);
        }
        at += 12 + length;
    }
    return chunks;
}

// A picture whose pixels are the colours 0x..RRGGBB given by the function.
std::unique_ptr<Bitmap> Picture(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& at)
{
    auto bitmap = std::make_unique<Bitmap>(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t colour = at(x, y);
            bitmap->RedRow(y)[x] = static_cast<float>((colour >> 16) & 0xFFu);
            bitmap->GreenRow(y)[x] = static_cast<float>((colour >> 8) & 0xFFu);
            bitmap->BlueRow(y)[x] = static_cast<float>(colour & 0xFFu);
        }
    }
    return bitmap;
}

// Something like a screenshot: flat panels, a gradient and a few lines of noise.
std::unique_ptr<Bitmap> Screenshot(uint32_t width, uint32_t height)
{
    std::mt19937 random(7);
    std::vector<uint32_t> noise(size_t{width} * height);
    // The noise is drawn up front from a constant seed, so a pixel depends only on its place and
    // each run gets the same picture.
    for (uint32_t& value : noise)
        value = random() & 0xFFFFFFu;
    return Picture(width, height, [&](uint32_t x, uint32_t y) -> uint32_t {
        if (y < height / 3)
            return 0x202830u;
        if (y < height / 2)
            return (x * 255 / width) * 0x010101u;
        if (y % 17 == 0)
            return noise[size_t{y} * width + x];
        return x < width / 2 ? 0xEEEEEEu : 0x3366CCu;
    });
}

std::vector<uint32_t> Decoded(const std::vector<uint8_t>& png)
{
    // A file that does not decode gives an empty vector, which differs from the pixels of a real
    // picture. The top byte is masked off below, since Picture sets only red, green and blue.
    const std::shared_ptr<UI::DIBits> bits = UI::DecodePng(static_cast<uint32_t>(png.size()), png.data(), 0.0f);
    if (bits == nullptr)
        return {};
    std::vector<uint32_t> pixels;
    for (int32_t i = 0; i < bits->width * bits->height; ++i)
        pixels.push_back(bits->pixels[i] & 0xFFFFFFu);
    return pixels;
}

class PalettePngTest : public ::testing::Test {
protected:
    // The hook set by CountWrites captures this fixture; left in place, it could be called by a
    // later test after the fixture is gone.
    ~PalettePngTest() override { UI::Bmp::SetPngWriteHookForTesting(nullptr); }

    std::filesystem::path At(const char* name) const { return folder_.Path() / name; }
    String Text(const std::filesystem::path& path) const { return String(path.string().c_str()); }
    // Counts the writes of each call; fails the one numbered `failing`.
    void CountWrites(int32_t failing = -1, std::function<void()> atFailing = nullptr)
    {
        writes = 0;
        // Returning true makes a write fail. With an action given, the numbered write runs it and
        // then goes on, so the action can change the folder in the middle of a search. With the
        // default of -1 the hook only counts.
        UI::Bmp::SetPngWriteHookForTesting([this, failing, atFailing](int32_t write) {
            ++writes;
            if (write == failing && atFailing)
                atFailing();
            return write == failing && !atFailing;
        });
    }
    std::vector<std::string> FolderNames(const std::filesystem::path& folder) const
    {
        std::vector<std::string> names;
        // The iterator's order is not specified, so callers compare a list of one name or just the
        // number of names.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TestSupport::ScratchFolder folder_{"qx-palette-png"};
    int32_t writes = 0;
};

TEST_F(PalettePngTest, TheColourCountPicksIndexedDepthOrRgbAndTheFileHoldsOnlyTheFourChunks)
{
    struct Case {
        uint32_t colours;
        int colourType;
        int bitDepth;
    };
    // An indexed file takes the smallest depth of 1, 2, 4 or 8 bits that can number the colours: 3
    // colours need 2 bits, 5 need 4, 17 need 8. For 257 colours a byte is too small, and the file
    // turns to colour type 2, plain RGB.
    const Case cases[] = {{1, 3, 1},  {2, 3, 1},  {3, 3, 2},   {4, 3, 2},  {5, 3, 4},
                          {16, 3, 4}, {17, 3, 8}, {256, 3, 8}, {257, 2, 8}};
    // Colours spread widely, so that the file outgrows one IDAT chunk.
    const auto colourOf = [](uint32_t index) { return (index * 0x9E3779B9u) & 0xFFFFFFu; };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        std::vector<uint32_t> expected;
        const auto bitmap = Picture(160, 120, [&](uint32_t x, uint32_t y) {
            // The first pixels run through each index once, so the picture has exactly the wanted
            // number of colours; only the rest is random. The multiplier in colourOf is odd, so
            // different indices below 2^24 cannot give the same 24-bit colour.
            const uint32_t index = y * 160 + x < c.colours ? y * 160 + x : random() % c.colours;
            expected.push_back(colourOf(index));
            return colourOf(index);
        });
        PngOptions options;
        options.sortPalette = false;
        ASSERT_EQ(WritePalettePng(Text(At("a.png")), *bitmap, false, options), UI::Bmp::kPngWritten);
        const std::vector<uint8_t> png = ReadAll(At("a.png"));
        const Chunks chunks = Walk(png);
        EXPECT_EQ(chunks.colourType, c.colourType);
        EXPECT_EQ(chunks.bitDepth, c.bitDepth);
        const std::vector<std::string> names = c.colourType == 3
                                                   ? std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}
                                                   : std::vector<std::string>{"IHDR", "IDAT", "IEND"};
        EXPECT_EQ(chunks.names, names);
        if (c.colourType == 3) {
            EXPECT_EQ(chunks.palette.size(), c.colours);
        }
        for (uint32_t size : chunks.idatSizes)
            EXPECT_LE(size, 8192u);
        if (c.colours == 257) {
            EXPECT_GT(chunks.idatSizes.size(), 1u) << "the case must reach the chunk limit";
        }
        EXPECT_EQ(Decoded(png), expected);
    }
}

TEST_F(PalettePngTest, ASortedPaletteStartsDarkestAndAnUnsortedOneFollowsFirstAppearance)
{
    const uint32_t row[] = {0xFFFFFFu, 0xFFFFFFu, 0x000000u, 0x808080u, 0x000000u, 0xFFFFFFu};
    // The second row is the first one moved by one step, so a mix-up of rows shows. In the decoded
    // list, pixel i lies at x = i % 6, y = i / 6.
    const auto bitmap = Picture(6, 2, [&](uint32_t x, uint32_t y) { return row[(x + y) % 6]; });
    for (bool sorted : {true, false}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        PngOptions options;
        options.sortPalette = sorted;
        ASSERT_EQ(WritePalettePng(Text(At("s.png")), *bitmap, false, options), 0);
        const std::vector<uint8_t> png = ReadAll(At("s.png"));
        const std::vector<uint32_t> entries = sorted ? std::vector<uint32_t>{0x000000u, 0x808080u, 0xFFFFFFu}
                                                     : std::vector<uint32_t>{0xFFFFFFu, 0x000000u, 0x808080u};
        EXPECT_EQ(Walk(png).palette, entries);
        const std::vector<uint32_t> pixels = Decoded(png);
        ASSERT_EQ(pixels.size(), 12u);
        for (uint32_t i = 0; i < 12; ++i)
            EXPECT_EQ(pixels[i], row[(i % 6 + i / 6) % 6]) << i;
    }
    EXPECT_TRUE(UI::Bmp::CompareLuminance(0x00FF00u, 0xFFFFFFu));
    EXPECT_FALSE(UI::Bmp::CompareLuminance(0x00FF00u, 0xFF0000u)) << "green weighs more than red";
}

TEST_F(PalettePngTest, SamplesRoundHalvesToEvenAndClamp)
{
    // Halves go to the even neighbour: 127.5 and 128.5 both give 128, 254.5 gives 254. Values
    // outside 0..255 go to the nearer end, and a NaN gives 0.
    const std::pair<float, uint8_t> cases[] = {{127.5f, 128}, {128.5f, 128}, {-3.0f, 0},
                                               {300.0f, 255}, {0.49f, 0},    {0.51f, 1},
                                               {254.5f, 254}, {255.0f, 255}, {std::nanf(""), 0}};
    for (const auto& [sample, expected] : cases)
        EXPECT_EQ(UI::Bmp::ClampToByte(sample), expected) << sample;
    // And so they reach the file.
    const auto bitmap = Picture(2, 1, [](uint32_t, uint32_t) { return 0u; });
    bitmap->RedRow(0)[0] = 127.5f;
    bitmap->GreenRow(0)[0] = 300.0f;
    bitmap->BlueRow(0)[0] = -3.0f;
    bitmap->RedRow(0)[1] = 128.5f;
    PngOptions options;
    options.paletteAllowed = false;
    ASSERT_EQ(WritePalettePng(Text(At("r.png")), *bitmap, false, options), 0);
    EXPECT_EQ(Decoded(ReadAll(At("r.png"))), (std::vector<uint32_t>{0x80FF00u, 0x800000u}));
}

TEST_F(PalettePngTest, APathThatCannotBeWrittenGivesOneRunsNoTrialAndTruncatesNothing)
{
    const auto bitmap = Screenshot(40, 30);
    std::filesystem::create_directory(At("folder"));
    {
        std::ofstream(At("folder") / "inside.txt") << "kept";
    }
    CountWrites();
    for (const std::filesystem::path& path : {At("missing") / "a.png", At("folder")}) {
        SCOPED_TRACE(path.string());
        for (bool search : {false, true})
            EXPECT_EQ(WritePalettePng(Text(path), *bitmap, search, PngOptions()), UI::Bmp::kPngCannotOpen);
    }
    EXPECT_EQ(WritePalettePng(String(""), *bitmap, true, PngOptions()), UI::Bmp::kPngCannotOpen);
    // No write at all shows that the target is tried before the search spends its trials.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(FolderNames(At("folder")), std::vector<std::string>{"inside.txt"});
    EXPECT_FALSE(std::filesystem::exists(At("missing")));
}

TEST_F(PalettePngTest, TheSearchMakesTwentyNineOrThirtyWritesAndNeverGrowsTheFile)
{
    PngOptions screenshot;  // filter 5, strategy 0, memory level 9, palette allowed and sorted
    // The second picture has 64 x 48 = 3072 different colours, far beyond what a palette can hold.
    for (const auto& bitmap : {Screenshot(120, 90), Picture(64, 48, [](uint32_t x, uint32_t y) {
                                   return (x * 4) << 16 | (y * 5) << 8 | ((x ^ y) & 0xFF);
                               })}) {
        UI::Bmp::SetPngWriteHookForTesting(nullptr);
        ASSERT_EQ(WritePalettePng(Text(At("plain.png")), *bitmap, false, screenshot), 0);
        CountWrites();
        ASSERT_EQ(WritePalettePng(Text(At("searched.png")), *bitmap, true, screenshot), 0);
        EXPECT_TRUE(writes == 29 || writes == 30) << writes;
        EXPECT_LE(std::filesystem::file_size(At("searched.png")), std::filesystem::file_size(At("plain.png")));
        EXPECT_EQ(Decoded(ReadAll(At("searched.png"))), Decoded(ReadAll(At("plain.png"))));
    }
    EXPECT_EQ(FolderNames(folder_.Path()).size(), 2u) << "no scratch file stays";
}

TEST_F(PalettePngTest, AWriteThatFailsLeavesTheEarlierFileAndNoScratchFile)
{
    const auto bitmap = Screenshot(60, 40);
    std::filesystem::create_directory(At("shots"));
    const std::filesystem::path target = At("shots") / "a.png";
    const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const auto writeEarlier = [&] {
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(earlier.data()), static_cast<std::streamsize>(earlier.size()));
    };
    struct Case {
        const char* name;
        bool search;
        int32_t failing;
    };
    // Write 29 of a search of that picture is the final one.
    const Case cases[] = {{"the only write", false, 0}, {"the final write", true, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeEarlier();
        CountWrites(c.failing);
        EXPECT_EQ(WritePalettePng(Text(target), *bitmap, c.search, PngOptions()), UI::Bmp::kPngLibraryFailed);
        EXPECT_EQ(ReadAll(target), earlier);
        EXPECT_EQ(FolderNames(At("shots")), std::vector<std::string>{"a.png"});
        // That is 1 write in the first case and 30 in the second: after the failure nothing is
        // tried again.
        ASSERT_EQ(writes, c.failing + 1) << "the failing write must be the last";
    }
    // A failed trial only counts with its size: the file is written all the same.
    CountWrites(3);
    EXPECT_EQ(WritePalettePng(Text(target), *bitmap, true, PngOptions()), UI::Bmp::kPngWritten);
    // The target still held the earlier bytes, which are no PNG, so a picture that decodes proves
    // that the file was replaced.
    EXPECT_FALSE(Decoded(ReadAll(target)).empty());

    // The folder is moved away in the middle of the search.
    writeEarlier();
    const std::filesystem::path moved = At("moved");
    // The rename happens inside write 10, and the hook lets that write go on, so the call has to
    // cope with a target folder that has gone. The check asks only for a result other than
    // success, not for a certain error.
    CountWrites(10, [&] { std::filesystem::rename(At("shots"), moved); });
    EXPECT_NE(WritePalettePng(Text(target), *bitmap, true, PngOptions()), UI::Bmp::kPngWritten);
    EXPECT_EQ(ReadAll(moved / "a.png"), earlier);
    EXPECT_EQ(FolderNames(moved), std::vector<std::string>{"a.png"});
    EXPECT_FALSE(std::filesystem::exists(At("shots")));
}

TEST(PalettePngBitmap, ResizeShapesThePlanesAndAZeroSideEmptiesThem)
{
    Bitmap bitmap(3, 2);
    EXPECT_EQ(bitmap.Width(), 3u);
    // Rows follow each other without padding: the distance between two rows is the width, and
    // after Resize(2, 4) rows 0 and 3 are 3 x 2 = 6 samples apart.
    EXPECT_EQ(bitmap.GreenRow(1) - bitmap.GreenRow(0), 3);
    bitmap.RedRow(1)[2] = 9.0f;
    bitmap.Resize(3, 2);
    EXPECT_EQ(bitmap.RedRow(1)[2], 9.0f) << "the same size keeps the samples";
    bitmap.Resize(2, 4);
    EXPECT_EQ(bitmap.BlueRow(3) - bitmap.BlueRow(0), 6);
    EXPECT_EQ(bitmap.RedRow(1)[1], 0.0f);
    EXPECT_FALSE(bitmap.HasAlpha());
    // A width of 0 is accepted and the height keeps its value; it is the writer that refuses such
    // a picture.
    bitmap.Resize(0, 4);
    EXPECT_EQ(bitmap.Height(), 4u);
    PngOptions options;
    EXPECT_EQ(WritePalettePng(String((std::filesystem::temp_directory_path() / "qx-never.png").string().c_str()),
                              bitmap, false, options),
              UI::Bmp::kPngLibraryFailed)
        << "an empty picture is no PNG";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "qx-never.png"));
}

}  // namespace
