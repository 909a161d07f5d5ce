/*
 * Converts RGBA pixels to the layout of a chosen PNG kind and encodes such raw images into a PNG
 * in memory through libpng. ToRaw builds the rows and, for palette images, the colour tables;
 * EncodePng checks the sizes, sets up row pointers and calls Encode, which alone drives libpng.
 * Errors inside libpng travel by longjmp to Encode, which frees the structs and returns false, and
 * only then does EncodePng throw. The WriteState owned by EncodePng carries both the output and
 * the message across that jump.
 */
#include "tools/images/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <map>

namespace ImageTool {

namespace {

// What the error handler leaves for the writer: libpng's message, carried out past its jump.
struct WriteState {
    std::vector<uint8_t>* output;
    char message[256];
};

// Called by libpng for each piece of the file; the pieces are appended in order, so the output
// grows into the complete PNG.
void WriteBytes(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->output->insert(state->output->end(), data, data + length);
}

// The output is in memory, so there is nothing to flush; passing a function keeps libpng from
// using its default, which expects a C file.
void Flush(png_structp)
{
}

// libpng requires that its error handler not return, hence the jump. The message is copied first,
// cut to 255 characters and a terminator if longer.
void Fail(png_structp png, png_const_charp message)
{
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp)
{
}

// Samples per pixel; grey and palette images fall to the default of one.
int ChannelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The part that libpng may leave by longjmp: no object with a destructor lives in its frame.
bool Encode(const RawPng& image, png_bytep* rowPointers, WriteState& state)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, Fail, IgnoreWarning);
    if (png == nullptr) {
        std::snprintf(state.message, sizeof state.message, "no memory for libpng");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first reached, and a later libpng error comes back here with 1, so one
    // branch cleans up for both cases. It must precede the calls below, which may jump to it. The
    // destroy call accepts a null info.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, WriteBytes, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bitDepth, image.colorType, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) {
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(image.palette.data()),
                     static_cast<int>(image.palette.size() / 3));
    }
    // The alpha table wins over the single transparent colour when both are set. One sample serves
    // a grey image; three or more also fill red, green and blue.
    if (!image.transparency.empty()) {
        png_set_tRNS(png, info, image.transparency.data(), static_cast<int>(image.transparency.size()), nullptr);
    } else if (!image.transparentColor.empty()) {
        png_color_16 color{};
        color.gray = image.transparentColor[0];
        if (image.transparentColor.size() >= 3) {
            color.red = image.transparentColor[0];
            color.green = image.transparentColor[1];
            color.blue = image.transparentColor[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_set_rows(png, info, rowPointers);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const RawPng& image)
{
    if (image.width <= 0 || image.height <= 0)
        throw PngError("an image needs a width and a height");
    // Bits are rounded up to whole bytes per row: 10 grey pixels of 1 bit take (10 + 7) / 8 = 2
    // bytes. The size check that follows keeps the row pointers within the buffer.
    const size_t rowBytes = (static_cast<size_t>(image.width) * ChannelsOf(image.colorType) * image.bitDepth + 7) / 8;
    if (image.rows.size() != rowBytes * static_cast<size_t>(image.height))
        throw PngError("the rows do not match the image's size");
    std::vector<png_bytep> rowPointers(static_cast<size_t>(image.height));
    // libpng's row type isn't const, so the cast is needed; the pointers borrow from image.rows,
    // which must stay unchanged until Encode returns.
    for (size_t y = 0; y < rowPointers.size(); ++y)
        rowPointers[y] = const_cast<png_bytep>(image.rows.data() + y * rowBytes);
    std::vector<uint8_t> output;
    WriteState state{&output, {}};
    if (!Encode(image, rowPointers.data(), state))
        throw PngError(std::string("libpng: ") + state.message);
    return output;
}

RawPng ToRaw(const RgbaImage& image, PngKind kind)
{
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.width < 0 || image.height < 0 || image.rgba.size() != count * 4)
        throw PngError("the pixels do not match the image's size");
    RawPng raw;
    raw.width = image.width;
    raw.height = image.height;
    switch (kind) {
    case PngKind::Rgba:
        raw.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        raw.rows = image.rgba;
        break;
    case PngKind::Rgb:
        raw.colorType = PNG_COLOR_TYPE_RGB;
        raw.rows.reserve(count * 3);
        for (size_t i = 0; i < count; ++i)
            raw.rows.insert(raw.rows.end(), image.rgba.begin() + i * 4, image.rgba.begin() + i * 4 + 3);
        break;
    case PngKind::Palette: {
        raw.colorType = PNG_COLOR_TYPE_PALETTE;
        // Indices in order of first appearance, so that the same pixels always give the same file.
        std::map<uint32_t, uint8_t> indices;
        bool translucent = false;
        raw.rows.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = image.rgba.data() + i * 4;
            // Alpha is part of the key, so the same RGB with two alphas takes two palette entries.
            const uint32_t key = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
            auto found = indices.find(key);
            if (found == indices.end()) {
                // Tested before adding, so the new index, which is the size before insertion, is
                // at most 255 and fits a byte.
                if (indices.size() == 256)
                    throw PngError("more than 256 colours for a palette image");
                found = indices.emplace(key, static_cast<uint8_t>(indices.size())).first;
                raw.palette.insert(raw.palette.end(), p, p + 3);
                raw.transparency.push_back(p[3]);
                translucent = translucent || p[3] != 255;
            }
            raw.rows.push_back(found->second);
        }
        // With every colour opaque the table is emptied, and Encode then writes no tRNS chunk.
        if (!translucent)
            raw.transparency.clear();
        break;
    }
    }
    return raw;
}

}  // namespace ImageTool
