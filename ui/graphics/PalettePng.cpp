/*
 * Encodes a planar float picture as a PNG, if asked after trying many encoder settings and keeping
 * those that gave the smallest file. WritePalettePng first checks the path, then builds a Picture,
 * which rounds the samples to 8-bit RGB and caches its palette forms, and a Writer, which encodes
 * one variant at a time through libpng into a scratch file. Search compares the sizes of such
 * files and returns settings, not a file, so the chosen variant is encoded once more and then
 * renamed over the target. The scratch counter and the test hook are the state shared between
 * calls.
 */
#include "ui/graphics/PalettePng.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace UI::Bmp {

namespace {

// Stands both for a size that could not be read and for the starting best. Comparisons are strict,
// so a trial without a readable file can never win.
constexpr int64_t kUnreadableSize = 1'000'000'000;
constexpr std::array<int, 3> kStrategies = {0, 1, 3};  // zlib's default, filtered and run-length
// Indexed by filterChoice: five single libpng filter bits, then their union, 0x08 | 0x10 | 0x20 |
// 0x40 | 0x80 = 0xF8, which lets libpng choose per row.
constexpr std::array<int, 6> kFilterMasks = {0x08, 0x10, 0x20, 0x40, 0x80, 0xF8};
constexpr size_t kMaxPaletteEntries = 256;

// Gives each call in this process its own scratch name, even for the same path; the process id in
// the name keeps other processes apart.
std::atomic<uint32_t> scratchCounter{0};

PngWriteHook& WriteHook()
{
    static PngWriteHook hook;
    return hook;
}

// Choices 0 to 5 go through the table and other values pass unchanged. Search relies on that: sub
// with Paeth is 0x10 | 0x80 = 0x90, which is above 5 and so reaches libpng as it is.
int FilterMask(int32_t choice)
{
    return choice >= 0 && choice < static_cast<int32_t>(kFilterMasks.size()) ? kFilterMasks[static_cast<size_t>(choice)]
                                                                             : static_cast<int>(choice);
}

// Gives 0x00RRGGBB, the layout CompareLuminance and the palette conversion in Writer::Write
// unpack: (255, 128, 0) becomes 0xFF8000.
uint32_t PackedColour(const uint8_t* rgb)
{
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// The picture's palette form: every pixel's entry, one byte a pixel.
struct Indexed {
    std::vector<uint32_t> entries;
    std::vector<uint8_t> indices;
    // Points into indices. Moving an Indexed keeps these pointers valid because the vector's
    // buffer moves along; the rows of a copy would still point into the original.
    std::vector<png_bytep> rows;
};

// The picture as libpng takes it, with the palette forms made once and kept for every trial.
class Picture {
public:
    explicit Picture(const Bitmap& bitmap) : width_(bitmap.Width()), height_(bitmap.Height())
    {
        // Sized once before any row pointer is taken, since a later reallocation would leave
        // rgbRows_ dangling. The product starts as size_t so that large sides do not overflow 32
        // bits.
        rgb_.resize(size_t{width_} * height_ * 3);
        rgbRows_.resize(height_);
        for (uint32_t y = 0; y < height_; ++y) {
            png_bytep out = rgb_.data() + size_t{y} * width_ * 3;
            rgbRows_[y] = out;
            const float* red = bitmap.RedRow(y);
            const float* green = bitmap.GreenRow(y);
            const float* blue = bitmap.BlueRow(y);
            for (uint32_t x = 0; x < width_; ++x, out += 3) {
                out[0] = ClampToByte(red[x]);
                out[1] = ClampToByte(green[x]);
                out[2] = ClampToByte(blue[x]);
            }
        }
    }

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    std::vector<png_bytep>& RgbRows() { return rgbRows_; }

    // Null when the picture has more colours than a palette holds.
    Indexed* Palette(bool sorted)
    {
        // The number of colours does not depend on their order, so one failed scan answers for
        // both forms and later trials skip it.
        if (tooManyColours_)
            return nullptr;
        std::optional<Indexed>& form = sorted ? sorted_ : unsorted_;
        if (!form) {
            std::optional<Indexed> made = MakeIndexed(sorted);
            if (!made) {
                tooManyColours_ = true;
                return nullptr;
            }
            form = std::move(made);
        }
        // The form lives inside the Picture, so the pointer stays good for the Picture's lifetime
        // and the caller does not own it.
        return &*form;
    }

private:
    // Entries in order of first appearance, sorted by luminance on request; then every pixel takes
    // its left neighbour's entry when that is its colour, else the entry of its colour.
    std::optional<Indexed> MakeIndexed(bool sorted) const
    {
        Indexed indexed;
        std::unordered_map<uint32_t, uint8_t> entryOf;
        for (const uint8_t* pixel = rgb_.data(); pixel != rgb_.data() + rgb_.size(); pixel += 3) {
            const uint32_t colour = PackedColour(pixel);
            if (entryOf.count(colour) != 0)
                continue;
            // Checked before inserting: the 256th colour still gets index 255, the largest a byte
            // holds, and a 257th distinct colour ends the attempt.
            if (indexed.entries.size() == kMaxPaletteEntries)
                return std::nullopt;
            entryOf.emplace(colour, static_cast<uint8_t>(indexed.entries.size()));
            indexed.entries.push_back(colour);
        }
        // Sorting moves the entries, so the map has to be renumbered before the pixels are indexed
        // below. The stable sort keeps colours of equal luminance in order of first appearance,
        // which makes the palette repeatable.
        if (sorted) {
            std::stable_sort(indexed.entries.begin(), indexed.entries.end(), CompareLuminance);
            for (size_t i = 0; i < indexed.entries.size(); ++i)
                entryOf[indexed.entries[i]] = static_cast<uint8_t>(i);
        }
        indexed.indices.resize(size_t{width_} * height_);
        indexed.rows.resize(height_);
        for (uint32_t y = 0; y < height_; ++y) {
            const uint8_t* pixel = rgbRows_[y];
            uint8_t* out = indexed.indices.data() + size_t{y} * width_;
            indexed.rows[y] = out;
            for (uint32_t x = 0; x < width_; ++x, pixel += 3) {
                const uint32_t colour = PackedColour(pixel);
                // The neighbour test only saves a hash lookup in runs of one colour. Entries are
                // distinct, so both branches give the same index.
                out[x] = x > 0 && indexed.entries[out[x - 1]] == colour ? out[x - 1] : entryOf[colour];
            }
        }
        return indexed;
    }

    uint32_t width_;
    uint32_t height_;
    std::vector<uint8_t> rgb_;
    std::vector<png_bytep> rgbRows_;
    std::optional<Indexed> unsorted_;
    std::optional<Indexed> sorted_;
    bool tooManyColours_ = false;
};

// libpng requires that its error callback does not return. This one drops the message and jumps to
// the setjmp in Encode, which cleans up.
[[noreturn]] void AbandonWrite(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Given to libpng in place of its default handler, which prints warnings to stderr.
void IgnoreWarning(png_structp, png_const_charp)
{
}

// Only C calls between the jump point and the jump: nothing here has a destructor to skip.
int32_t Encode(std::FILE* file, uint32_t width, uint32_t height, png_bytepp rows, const png_color* palette,
               int paletteSize, const PngOptions& options, bool fail)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbandonWrite, IgnoreWarning);
    if (png == nullptr)
        return kPngLibraryFailed;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return kPngLibraryFailed;
    }
    // Any libpng error below lands here a second time with a non-zero value. Both png and info are
    // set before this point and left unchanged up to the jump, so they can still be destroyed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return kPngLibraryFailed;
    }
    // The fewest bits that can number the entries: 2 colours take 1 bit, 3 take 2, 16 take 4 and
    // 17 take 8. Without a palette it is 8 bits per channel.
    const int depth = palette == nullptr ? 8 : paletteSize <= 2 ? 1 : paletteSize <= 4 ? 2 : paletteSize <= 16 ? 4 : 8;
    png_set_IHDR(png, info, width, height, depth, palette == nullptr ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr)
        png_set_PLTE(png, info, palette, paletteSize);
    png_init_io(png, file);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterMask(options.filterChoice));
    png_set_compression_strategy(png, kStrategies[static_cast<size_t>(std::clamp(options.strategyChoice, 0, 2))]);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, std::clamp(options.memoryLevel, 1, 9));
    png_set_compression_window_bits(png, 15);
    png_set_compression_buffer_size(png, 8192);
    png_write_info(png, info);
    // Raised after the header has been written, so a test sees a failure in the middle of a file
    // rather than before it.
    if (fail)
        png_error(png, "failure asked for by a test");
    // The index rows hold one byte per pixel whatever the depth. Packing tells libpng to squeeze
    // them; without it the bytes would be read as already packed pixels.
    if (depth < 8)
        png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return kPngWritten;
}

// One write of one variant to the file, created or truncated.
class Writer {
public:
    Writer(Picture& picture, std::string scratch) : picture_(picture), scratch_(std::move(scratch)) {}
    // Removes a partial or unrenamed file on every way out of WritePalettePng. After a successful
    // rename the name is gone and the call does nothing.
    ~Writer() { std::remove(scratch_.c_str()); }
    // A copy would share the scratch name, and whichever was destroyed first would delete the
    // other's file.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    const std::string& Scratch() const { return scratch_; }

    int32_t Write(const PngOptions& options)
    {
        // Trials and the final write share this count. The hook is asked before the file is
        // opened, so a write that cannot open its file still uses up a number.
        const int32_t number = writes_++;
        const bool fail = WriteHook() && WriteHook()(number);
        std::FILE* const file = std::fopen(scratch_.c_str(), "wb");
        if (file == nullptr)
            return kPngCannotOpen;
        std::vector<png_color> palette;
        // A picture with too many colours gives null here and falls back to RGB without an error.
        Indexed* const indexed = options.paletteAllowed ? picture_.Palette(options.sortPalette) : nullptr;
        if (indexed != nullptr) {
            for (uint32_t entry : indexed->entries)
                palette.push_back(png_color{static_cast<png_byte>(entry >> 16), static_cast<png_byte>(entry >> 8),
                                            static_cast<png_byte>(entry)});
        }
        png_bytepp rows = indexed != nullptr ? indexed->rows.data() : picture_.RgbRows().data();
        int32_t result =
            Encode(file, picture_.Width(), picture_.Height(), rows, indexed != nullptr ? palette.data() : nullptr,
                   static_cast<int>(palette.size()), options, fail);
        // A file the system could not finish (a full disk) is no written file.
        if (std::ferror(file) != 0 && result == kPngWritten)
            result = kPngLibraryFailed;
        // Closing flushes what stdio still buffers, so a full disk may show only now. The close
        // runs whatever the result was; an earlier error code is kept.
        if (std::fclose(file) != 0 && result == kPngWritten)
            result = kPngLibraryFailed;
        return result;
    }

    // A trial's measure: the size of what it left, whatever its result.
    int64_t Trial(const PngOptions& options)
    {
        Write(options);
        std::error_code error;
        const auto size = std::filesystem::file_size(scratch_, error);
        // Nothing waits on disk between trials, even when the folder goes away during the search.
        std::remove(scratch_.c_str());
        return error ? kUnreadableSize : static_cast<int64_t>(size);
    }

private:
    Picture& picture_;
    std::string scratch_;
    int32_t writes_ = 0;
};

// Whether the path can take the file: an existing one is opened for writing without truncating
// it, and the folder must let the scratch file be made.
bool CanWrite(const std::string& target, const std::string& scratch)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as existing, and the open
    // below, which follows it, then fails and refuses the path.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        std::FILE* const file = std::fopen(target.c_str(), "r+b");
        if (file == nullptr)
            return false;
        std::fclose(file);
    }
    std::FILE* const file = std::fopen(scratch.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    std::remove(scratch.c_str());
    return true;
}

// The filter, strategy, palette, sort and memory-level choices that gave the smallest file.
PngOptions Search(Writer& writer, PngOptions chosen)
{
    // Keeps all eighteen sizes so that the partner filter below can be picked without encoding
    // again.
    std::array<std::array<int64_t, 6>, 3> sizes{};
    // The caller's filter and strategy are replaced, since the loops try every pair; palette, sort
    // and memory level serve as the starting point. If no trial yields a size, these two values
    // stand.
    chosen.filterChoice = 5;
    chosen.strategyChoice = 0;
    int64_t best = kUnreadableSize;
    for (int32_t strategy = 0; strategy < 3; ++strategy) {
        for (int32_t filter = 0; filter < 6; ++filter) {
            PngOptions trial = chosen;
            trial.filterChoice = filter;
            trial.strategyChoice = strategy;
            const int64_t size = writer.Trial(trial);
            sizes[static_cast<size_t>(strategy)][static_cast<size_t>(filter)] = size;
            if (size < best) {
                best = size;
                chosen.filterChoice = filter;
                chosen.strategyChoice = strategy;
            }
        }
    }
    // Wins only when strictly smaller: earlier settings keep ties.
    const auto tryChange = [&writer, &best, &chosen](const PngOptions& trial) {
        const int64_t size = writer.Trial(trial);
        if (size < best) {
            best = size;
            chosen = trial;
        }
    };
    PngOptions trial = chosen;
    trial.paletteAllowed = false;
    tryChange(trial);

    // Pairs the winning single filter with the runner-up under the same strategy. With sub 900, up
    // 950, average 980 and Paeth 870 bytes, Paeth is chosen, sub is its partner and the mask tried
    // is 0x90. A partner of 5 means no other size was readable, and the mask becomes all filters.
    if (chosen.filterChoice >= 1 && chosen.filterChoice <= 4) {
        const auto& recorded = sizes[static_cast<size_t>(chosen.strategyChoice)];
        int32_t partner = 5;
        for (int32_t filter = 1; filter <= 4; ++filter) {
            if (filter != chosen.filterChoice && recorded[static_cast<size_t>(filter)] < kUnreadableSize &&
                (partner == 5 || recorded[static_cast<size_t>(filter)] < recorded[static_cast<size_t>(partner)]))
                partner = filter;
        }
        trial = chosen;
        trial.filterChoice = FilterMask(chosen.filterChoice) | FilterMask(partner);
        tryChange(trial);
    }

    // With RGB output the order has no effect, so this trial ties and loses.
    trial = chosen;
    trial.sortPalette = !chosen.sortPalette;
    tryChange(trial);

    // The other levels compete among themselves first, while chosen stays fixed as their base, and
    // the winner is taken only if it also beats the best so far. Among equal levels the lowest is
    // kept.
    int64_t smallest = kUnreadableSize;
    int32_t level = chosen.memoryLevel;
    for (int32_t memoryLevel = 1; memoryLevel <= 9; ++memoryLevel) {
        if (memoryLevel == chosen.memoryLevel)
            continue;
        trial = chosen;
        trial.memoryLevel = memoryLevel;
        const int64_t size = writer.Trial(trial);
        if (size < smallest) {
            smallest = size;
            level = memoryLevel;
        }
    }
    if (smallest < best)
        chosen.memoryLevel = level;
    return chosen;
}

}  // namespace

Bitmap::Bitmap(uint32_t width, uint32_t height)
{
    Resize(width, height);
}

Bitmap::~Bitmap() = default;

void Bitmap::Resize(uint32_t width, uint32_t height)
{
    // An unchanged size keeps the samples; getting past this test zeroes them all.
    if (width == width_ && height == height_ && alphaRows_.empty())
        return;
    width_ = width;
    height_ = height;
    // The given sides are still stored, so a 0 x 5 picture reports height 5 but has no row tables.
    // Check both sides before asking for a row, as WritePalettePng does.
    if (width == 0 || height == 0) {
        for (std::vector<float*>* rows : {&redRows_, &greenRows_, &blueRows_, &alphaRows_})
            rows->clear();
        for (std::vector<float>* plane : {&red_, &green_, &blue_, &alpha_})
            plane->clear();
        return;
    }
    const size_t count = size_t{width} * height;
    for (auto [plane, rows] : {std::pair{&red_, &redRows_}, {&green_, &greenRows_}, {&blue_, &blueRows_}}) {
        // The assignment may move the plane's buffer, so the row table is rebuilt after it.
        plane->assign(count, 0.0f);
        rows->resize(height);
        for (uint32_t y = 0; y < height; ++y)
            (*rows)[y] = plane->data() + size_t{y} * width;
    }
}

uint8_t ClampToByte(float sample)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(sample > 0.0f))
        return 0;
    if (sample >= 255.0f)
        return 255;
    auto whole = static_cast<uint32_t>(sample);
    const float fraction = sample - static_cast<float>(whole);
    // 2.5 stays 2 and 3.5 becomes 4. The sample is below 255 here, so rounding up reaches 255 at
    // most and the cast loses nothing.
    if (fraction > 0.5f || (fraction == 0.5f && (whole & 1u) != 0))
        ++whole;
    return static_cast<uint8_t>(whole);
}

// Weighs green most and blue least: pure blue scores about 29, red 76 and green 150. The strict
// comparison gives the sort the ordering it requires, with equal scores counting as neither
// darker.
bool CompareLuminance(uint32_t a, uint32_t b)
{
    const auto luminance = [](uint32_t colour) {
        float value =
            0.587f * static_cast<float>((colour >> 8) & 0xFFu) + 0.299f * static_cast<float>((colour >> 16) & 0xFFu);
        value += 0.114f * static_cast<float>(colour & 0xFFu);
        return value;
    };
    return luminance(a) < luminance(b);
}

int32_t WritePalettePng(const String& path, const Bitmap& bitmap, bool search, const PngOptions& options)
{
    const std::string target = path.Bytes();
    // Lies in the target's own folder, so the rename stays within one file system and can replace
    // the target in one step.
    const std::string scratch =
        target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(scratchCounter.fetch_add(1));
    if (target.empty() || !CanWrite(target, scratch))
        return kPngCannotOpen;
    // libpng refuses an image without pixels.
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        return kPngLibraryFailed;
    Picture picture(bitmap);
    Writer writer(picture, scratch);
    const PngOptions chosen = search ? Search(writer, options) : options;
    // Each trial deleted its file, so the winning settings are written again here, and only this
    // file is renamed.
    const int32_t result = writer.Write(chosen);
    if (result != kPngWritten)
        return result;
    if (std::rename(writer.Scratch().c_str(), target.c_str()) != 0)
        return kPngCannotOpen;
    return kPngWritten;
}

void SetPngWriteHookForTesting(PngWriteHook hook)
{
    WriteHook() = std::move(hook);
}

}  // namespace UI::Bmp
