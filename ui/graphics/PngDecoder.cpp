#include "ui/graphics/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "ui/graphics/DIBits.h"

namespace UI {

namespace {

// The bytes being read and how far: libpng pulls them through pngReadFunction.
struct PngReadingState {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
};

// The brightness range that the gamma curve spans.
constexpr std::array<float, 2> kBrightnessRange{-100.0f, 100.0f};

// libpng's read callback. It runs inside libpng's read and leaves by png_error's jump when the
// data ends early, so nothing here has a destructor.
void pngReadFunction(png_structp png, png_bytep target, size_t count)
{
    auto* state = static_cast<PngReadingState*>(png_get_io_ptr(png));
    if (count > state->size - state->position) {
        png_error(png, "pngReadFunction: Too many bytes requested");
    }
    std::copy_n(state->data + state->position, count, target);
    state->position += static_cast<uint32_t>(count);
}

// libpng's error path: back to the read's jump point, without libpng's own message on stderr,
// which a host's console would collect for every broken file.
void PngErrorHandler(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarningHandler(png_structp, png_const_charp)
{
}

// Images the editor could mean: a side beyond it, or more pixels than it, is a broken or hostile
// file that would stall the decoder and take gigabytes before its data ran out.
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxDecodedBytes = uint64_t{256} << 20;

// The parts of the read that libpng may leave by longjmp: plain values only in these frames. The
// header comes first, so that nothing of the image is allocated before its size is known.
bool ReadHeader(PngReadingState* state, png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, state, pngReadFunction);
    png_read_info(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadImage(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

void ApplyBrightness(DIBits& bits, float brightness)
{
    const float t = (brightness - kBrightnessRange[0]) / (kBrightnessRange[1] - kBrightnessRange[0]) * 0.8f;
    const float exponent = 1.4f - t;
    std::array<uint32_t, 256> table;
    for (uint32_t i = 0; i < 256; ++i) {
        table[i] = static_cast<uint32_t>(::powf(static_cast<float>(i) / 255.0f, exponent) * 255.0f + 0.5f) & 0xffu;
    }
    uint32_t* p = bits.pixels.get();
    const int64_t count = int64_t{bits.stride} * bits.height;
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t v = p[i];
        p[i] = (v & 0xff000000u) | table[(v >> 16) & 0xff] << 16 | table[(v >> 8) & 0xff] << 8 | table[v & 0xff];
    }
}

}  // namespace

PngRows::PngRows(png_struct_def* png, png_info_def* info) : png_(png), info_(info)
{
}

PngRows::~PngRows()
{
    png_destroy_read_struct(&png_, &info_, nullptr);
}

int32_t PngRows::Width() const
{
    return static_cast<int32_t>(png_get_image_width(png_, info_));
}

int32_t PngRows::Height() const
{
    return static_cast<int32_t>(png_get_image_height(png_, info_));
}

int PngRows::ColorType() const
{
    return png_get_color_type(png_, info_);
}

int PngRows::BitDepth() const
{
    return png_get_bit_depth(png_, info_);
}

const uint8_t* const* PngRows::Rows() const
{
    return rows_.data();
}

std::unique_ptr<PngRows> ReadPngRows(uint32_t byteCount, const uint8_t* bytes)
{
    if (bytes == nullptr)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return nullptr;
    png_set_error_fn(png, nullptr, PngErrorHandler, PngWarningHandler);
    // libpng refuses a wider or taller header itself, before it allocates anything.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_tRNS_to_alpha(png);
    // Without it 16-bit images would arrive as rows the conversion cannot take.
    png_set_strip_16(png);
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Destroys both structures on every way out.
    auto rows = std::make_unique<PngRows>(png, info);
    PngReadingState state{bytes, byteCount, 0};
    if (!ReadHeader(&state, png, info))
        return nullptr;
    const uint64_t width = png_get_image_width(png, info);
    const uint64_t height = png_get_image_height(png, info);
    const uint64_t rowBytes = png_get_rowbytes(png, info);
    // libpng refused an empty or too long side in the header. The bitmap takes four bytes a pixel,
    // libpng's rows (8-bit samples, at most four a pixel) no more than that.
    if (width * height * 4 > kMaxDecodedBytes)
        return nullptr;
    rows->pixels_.resize(static_cast<size_t>(rowBytes * height));
    rows->rows_.resize(static_cast<size_t>(height));
    for (uint64_t y = 0; y < height; ++y)
        rows->rows_[y] = rows->pixels_.data() + y * rowBytes;
    if (!ReadImage(png, info, rows->rows_.data()))
        return nullptr;
    return rows;
}

bool ConvertPngRows(int colorType, const uint8_t* const* rows, uint32_t* target, int32_t targetStride, int32_t width,
                    int32_t height, int bitDepth)
{
    if (bitDepth != 8)
        return false;
    if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_GRAY_ALPHA &&
        colorType != PNG_COLOR_TYPE_RGB_ALPHA)
        return false;
    bool translucent = false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = rows[y];
        uint32_t* d = target + int64_t{y} * targetStride;
        switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            for (int32_t x = 0; x < width; ++x)
                d[x] = 0xff000000u + s[x] * 0x010101u;
            break;
        case PNG_COLOR_TYPE_RGB:
            for (int32_t x = 0; x < width; ++x, s += 3)
                d[x] = 0xff000000u | uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            for (int32_t x = 0; x < width; ++x, s += 2) {
                d[x] = uint32_t{s[1]} << 24 | s[0] * 0x010101u;
                translucent = translucent || s[1] != 255;
            }
            break;
        default:
            for (int32_t x = 0; x < width; ++x, s += 4) {
                d[x] = uint32_t{s[3]} << 24 | uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
                translucent = translucent || s[3] != 255;
            }
            break;
        }
    }
    return translucent;
}

std::shared_ptr<DIBits> DecodePng(uint32_t byteCount, const uint8_t* bytes, float brightness)
{
    const std::unique_ptr<PngRows> rows = ReadPngRows(byteCount, bytes);
    if (!rows)
        return nullptr;
    const int colorType = rows->ColorType();
    // The expansions leave only these; anything else would give pixels that were never written.
    if (rows->BitDepth() != 8 || (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_RGB &&
                                  colorType != PNG_COLOR_TYPE_GRAY_ALPHA && colorType != PNG_COLOR_TYPE_RGB_ALPHA))
        return nullptr;
    std::shared_ptr<DIBits> bits = DIBits::Create(Size(rows->Width(), rows->Height()), checked_value<uint32_t>());
    bits->hasAlpha = ConvertPngRows(colorType, rows->Rows(), bits->pixels.get(), bits->stride, bits->width,
                                    bits->height, rows->BitDepth());
    if (brightness != 0.0f)
        ApplyBrightness(*bits, brightness);
    return bits;
}

}  // namespace UI
