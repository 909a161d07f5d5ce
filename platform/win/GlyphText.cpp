/*
 * Loads one sans-serif font file that fontconfig picks and uses FreeType to measure UTF-16 text or
 * blend it into a pixel buffer. Each public call locks the shared face, sets the pixel size for
 * its scale, then reads metrics or walks the text one code point at a time. Measuring and drawing
 * both move by whole-pixel advances without kerning, so a measured width can be used to place
 * drawn text. The size is state left on the face between calls, so it has to be set again under
 * the same lock.
 */
#include "platform/win/GlyphText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace Win {

namespace {

// At 100 % display scale.
constexpr FT_UInt kPixelSize = 13;

// The one face, loaded on first use and kept to the end of the process. FreeType's objects are
// not for two threads at once: every use is under the mutex.
struct Face {
    std::mutex mutex;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The size last set on the face with success; At compares against it to skip needless changes.
    FT_UInt pixelSize = kPixelSize;

    // Whichever step fails, the face ends up null, and At then reports false to the callers. The
    // object is a static built once, so a failed load is not tried again.
    Face()
    {
        if (FT_Init_FreeType(&library) != 0)
            return;
        const std::string file = MatchedFile();
        if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0 ||
            FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0)
            face = nullptr;
    }

    // The face at the scale's pixel size, under the mutex; false without a face.
    bool At(float scale)
    {
        if (face == nullptr)
            return false;
        // Rounds to whole pixels and stays at 1 or more: a scale of 1.5 gives 19.5, so 20.
        const auto wanted = static_cast<FT_UInt>(std::max(1.0f, std::round(static_cast<float>(kPixelSize) * scale)));
        // If the face refuses the size, the text goes on at the previous one, and the next call
        // tries again because pixelSize is unchanged.
        if (wanted != pixelSize && FT_Set_Pixel_Sizes(face, 0, wanted) == 0)
            pixelSize = wanted;
        return true;
    }

    static std::string MatchedFile()
    {
        std::string file;
        // A configuration of our own, destroyed at once: the process keeps no fontconfig state.
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (config == nullptr)
            return file;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        if (pattern == nullptr) {
            FcConfigDestroy(config);
            return file;
        }
        // Both substitutions fill in the pattern from the configuration and the defaults;
        // FcFontMatch expects them done first.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            // The path points into the match, so it is copied into the string before the match is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        return file;
    }
};

Face& TheFace()
{
    // The language makes the first construction run once even with several threads; the mutex
    // inside the object could not guard that.
    static Face face;
    return face;
}

// The code points of UTF-16 text; a lone surrogate stands as itself (and draws as the face's
// missing glyph).
template <class Each>
void ForEachCodePoint(std::u16string_view text, Each each)
{
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        // The bounds test comes before the look at the next unit. The pair D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600, and the extra step skips its second half.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        each(code);
    }
}

// Mixes the three colour channels by coverage out of 255 and makes the result opaque whatever the
// alphas were. The 127 rounds to nearest: 100 under 200 at coverage 128 gives 38427 / 255 = 150.
uint32_t Blend(uint32_t under, uint32_t over, uint32_t coverage)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = under >> shift & 0xFF;
        const uint32_t b = over >> shift & 0xFF;
        out |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

int32_t MeasureGlyphText(std::u16string_view text, float scale)
{
    Face& face = TheFace();
    const std::lock_guard<std::mutex> held(face.mutex);
    if (!face.At(scale))
        return 0;
    int32_t advance = 0;
    ForEachCodePoint(text, [&](uint32_t code) {
        // Advances are in 1/64 pixel, so 448 counts as 7. A character that fails to load adds
        // nothing.
        if (FT_Load_Char(face.face, code, FT_LOAD_DEFAULT) == 0)
            advance += static_cast<int32_t>(face.face->glyph->advance.x >> 6);
    });
    return advance;
}

int32_t GlyphTextAscent(float scale)
{
    Face& face = TheFace();
    const std::lock_guard<std::mutex> held(face.mutex);
    // Without a face the nominal size stands in, so a caller's layout still gets a line of some
    // height.
    return face.At(scale) ? static_cast<int32_t>(face.face->size->metrics.ascender >> 6)
                          : static_cast<int32_t>(std::round(static_cast<float>(kPixelSize) * scale));
}

int32_t GlyphTextLineHeight(float scale)
{
    Face& face = TheFace();
    const std::lock_guard<std::mutex> held(face.mutex);
    return face.At(scale) ? static_cast<int32_t>(face.face->size->metrics.height >> 6)
                          : static_cast<int32_t>(std::round(static_cast<float>(kPixelSize) * scale));
}

void DrawGlyphText(const PixelTarget& target, int32_t x, int32_t y, std::u16string_view text, uint32_t color,
                   float scale)
{
    Face& face = TheFace();
    const std::lock_guard<std::mutex> held(face.mutex);
    if (target.pixels == nullptr || !face.At(scale))
        return;
    int32_t pen = x;
    ForEachCodePoint(text, [&](uint32_t code) {
        if (FT_Load_Char(face.face, code, FT_LOAD_RENDER) != 0)
            return;
        const FT_GlyphSlot glyph = face.face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // A bitmap in another format is not drawn, but the pen still moves past it.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const int32_t left = pen + glyph->bitmap_left;
            // bitmap_top counts upwards from the baseline while y grows downwards, hence the
            // subtraction.
            const int32_t top = y - glyph->bitmap_top;
            for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
                const int32_t ty = top + row;
                if (ty < 0 || ty >= target.height)
                    continue;
                const unsigned char* coverage = bitmap.buffer + row * bitmap.pitch;
                for (int32_t column = 0; column < static_cast<int32_t>(bitmap.width); ++column) {
                    const int32_t tx = left + column;
                    // Clipping goes pixel by pixel, so text may start left of the target or run
                    // past its right edge.
                    if (tx < 0 || tx >= target.width || coverage[column] == 0)
                        continue;
                    uint32_t& pixel = target.pixels[ty * target.stride + tx];
                    pixel = Blend(pixel, color, coverage[column]);
                }
            }
        }
        pen += static_cast<int32_t>(glyph->advance.x >> 6);
    });
}

}  // namespace Win
