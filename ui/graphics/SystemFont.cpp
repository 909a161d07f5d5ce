/*
 * Finds a font face by family name through fontconfig, or in a given font file, sizes it with
 * FreeType, and measures or composites text with it. The constructor tries the description's file
 * first and the installed family second, then derives the ascent, descent and height that later
 * placement relies on. DrawText calls MeasureString for the width of the text's box, then walks
 * the characters again to render them, so face_, pixels_ and style_ must be set before either is
 * useful. Two process-wide counters record starts and stops of the text services, apart from the
 * lifetime of the fontconfig configuration.
 */
#include "ui/graphics/SystemFont.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/registry/MachineStore.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/FreeTypeLibrary.h"
#include "ui/graphics/PixelOps.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// Bits of style_, combined with |: bold and underlined is 1 | 4 = 5. Bold and italic steer the
// choice of face, while underline is drawn by DrawText itself.
constexpr int32_t kBold = 1;
constexpr int32_t kItalic = 2;
constexpr int32_t kUnderline = 4;

// The services count as running while starts is greater than stops; there is no separate flag.
std::atomic<int32_t> systemTextStarts{0};
std::atomic<int32_t> systemTextStops{0};

// [any-thread] The process's fontconfig configuration, loaded on first use (loading reads every
// font folder) and released when the process ends.
FcConfig* FontConfig()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // unique_ptr does not call its deleter on null, so a failed load needs no special case at
    // exit.
    static const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                              &FcConfigDestroy);
    return config.get();
}

std::string AsciiLower(std::string text)
{
    // Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
    // through untouched.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Lower case, blanks trimmed at both ends and each inner run of them one blank: how a face's
// family name is compared with the one asked for.
std::string NormalFamilyName(const char* name)
{
    std::string result;
    bool blank = false;
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
            // A blank is only noted here and written before the next other character. Leading
            // blanks are dropped because result is still empty, trailing ones because nothing
            // follows: "  Segoe   UI " becomes "segoe ui". A null name gives an empty string.
            blank = !result.empty();
            continue;
        }
        if (blank)
            result += ' ';
        blank = false;
        result += *c;
    }
    return AsciiLower(result);
}

// The free family that stands in for a Windows family name, else the name itself.
std::string InstalledFamilyName(const std::string& family)
{
    const std::string lower = AsciiLower(family);
    for (const Registry::FamilyAlias& alias : Registry::FamilyAliases())
        if (AsciiLower(alias.windowsFamily) == lower)
            return alias.freeFamily;
    return family;
}

// Whether any of the pattern's family names is the family.
bool HasFamily(FcPattern* pattern, const std::string& family)
{
    FcChar8* name = nullptr;
    // A face can carry several family names, for instance one per language, so the index runs
    // until fontconfig reports no further value.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (NormalFamilyName(reinterpret_cast<const char*>(name)) == AsciiLower(family))
            return true;
    return false;
}

}  // namespace

// Only the family is checked on the answer. Weight and slant are wishes to fontconfig, so a family
// installed without a bold face still yields its nearest face when bold is asked for.
std::optional<InstalledFaceFile> FindInstalledFace(const std::string& family, bool bold, bool italic)
{
    // The generic name is compared exactly and skips both the alias table and the family check,
    // since the face found for it bears its own family name.
    const bool generic = family == "sans-serif";
    const std::string wanted = generic ? family : InstalledFamilyName(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // fontconfig requires both substitutions before FcFontMatch: the first applies the
    // configuration's rules, the second fills in properties left unset.
    FcConfigSubstitute(FontConfig(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(FontConfig(), pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<InstalledFaceFile> face;
    FcChar8* file = nullptr;
    // fontconfig always answers with some face; only one of the family itself counts.
    if (found != nullptr && (generic || HasFamily(found, wanted)) &&
        FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        // Stays 0, the first face of the file, when the pattern has no index.
        int index = 0;
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        // The file string belongs to the found pattern, so it is copied into the result before
        // that pattern is destroyed below.
        face = InstalledFaceFile{reinterpret_cast<const char*>(file), index};
    }
    if (found != nullptr)
        FcPatternDestroy(found);
    return face;
}

int32_t GdiplusFont::StartCount()
{
    return systemTextStarts.load();
}

int32_t GdiplusFont::StopCount()
{
    return systemTextStops.load();
}

// With equal counts nothing changes, so a stop without a start is not counted. Two starts need two
// calls before the counts are level again.
void GdiplusFont::Shutdown()
{
    // The fontconfig configuration is the process's and stays loaded; only a running start ends.
    if (systemTextStops.load() < systemTextStarts.load())
        ++systemTextStops;
}

int32_t GdiplusFont::BoundsWidth(float x, float width)
{
    // One less than the width rounded up, never negative: 42.3 gives 43 - 1 = 42, exactly 42 gives
    // 41, and 0.5 gives 0.
    return std::max(static_cast<int32_t>(std::ceil(x + width)) - 1, 0);
}

// The description is both input and output: work is done on the copy in description_, and only its
// size is written back at the end.
GdiplusFont::GdiplusFont(FontDescription& description, bool first) : description_(description)
{
    // The configuration is loaded here so that its cost falls on the start. The start is counted
    // even if no face is found afterwards.
    if (first) {
        FontConfig();
        ++systemTextStarts;
    }
    style_ = (description_.bold ? kBold : 0) | (description_.italic ? kItalic : 0) |
             (description_.underline ? kUnderline : 0);
    bool made = !description_.fontFile.IsEmpty() && OpenFromFile(description_.fontFile.Bytes(), style_);
    if (!made)
        made = OpenInstalled(description_.family, style_);
    // The metrics keep their initial 1 and the caller's description is left as it was.
    if (!made)
        return;
    const float size = description_.size;
    // A face without scalable outlines can report 0 units per em; 1 keeps the divisions defined.
    const double em = face_->units_per_EM > 0 ? face_->units_per_EM : 1;
    // With ascender 1854, descender -434, 2048 units per em and size 12, the ascent is ceil(10.86)
    // + 1 = 12, the descent ceil(2.54) + 1 = 4 and the height 16. FreeType's descender is negative
    // below the baseline, hence the sign change.
    ascent_ = static_cast<int32_t>(std::ceil(face_->ascender * size / em)) + 1;
    descent_ = static_cast<int32_t>(std::ceil(-face_->descender * size / em)) + 1;
    height_ = std::max(ascent_ + descent_, 1);
    description.size = description_.size;
}

GdiplusFont::~GdiplusFont()
{
    if (face_ != nullptr) {
        FreeTypeLibraryHandle library(FreeTypeLibrary());
        FT_Done_Face(face_);
    }
}

// The new face is opened before the old one is released, so on failure the face, its file and its
// style remain as they were. The style stored is the one requested, not the one the face reports.
bool GdiplusFont::OpenFace(const std::string& path, long index, int32_t style)
{
    FT_Face face = nullptr;
    {
        FreeTypeLibraryHandle library(FreeTypeLibrary());
        if (library->Library() == nullptr || FT_New_Face(library->Library(), path.c_str(), index, &face) != 0)
            return false;
    }
    if (face_ != nullptr) {
        FreeTypeLibraryHandle library(FreeTypeLibrary());
        FT_Done_Face(face_);
    }
    face_ = face;
    faceFile_ = path;
    style_ = style;
    return true;
}

bool GdiplusFont::SizeFace(float pixels)
{
    // NaN and infinity are rejected first, because lround has no usable result for them.
    if (!std::isfinite(pixels) || pixels <= 0 || pixels > 4000)
        return false;
    FreeTypeLibraryHandle library(FreeTypeLibrary());
    // At 72 dots per inch a point is a pixel, so the size in 26.6 fixed point is pixels × 64: 13.5
    // pixels become 864.
    if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72) != 0)
        return false;
    pixels_ = pixels;
    return true;
}

bool GdiplusFont::OpenFromFile(const std::string& path, int32_t style)
{
    // The faces of the file's first family that matches, the one of the style preferred.
    FT_Long count = 0;
    std::vector<long> matching;
    std::string firstFamily;
    // The number of faces is known only once face 0 is open, so the first pass runs
    // unconditionally and sets count. A face that does not open ends the search, keeping the
    // matches so far.
    for (FT_Long index = 0; index == 0 || index < count; ++index) {
        FT_Face face = nullptr;
        FreeTypeLibraryHandle library(FreeTypeLibrary());
        if (library->Library() == nullptr || FT_New_Face(library->Library(), path.c_str(), index, &face) != 0)
            break;
        count = face->num_faces;
        const std::string name = NormalFamilyName(face->family_name);
        const bool wanted =
            name == AsciiLower(description_.family.Bytes()) && (firstFamily.empty() || name == firstFamily);
        if (wanted) {
            firstFamily = name;
            const bool styleMatches = ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) == ((style & kBold) != 0) &&
                                      ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) == ((style & kItalic) != 0);
            // A style match goes to the front, others to the back. With faces 0 regular, 1 bold
            // and 2 bold and bold wanted, the list becomes 2, 1, 0 and face 2 is opened; without
            // any style match the first face in file order is used.
            matching.insert(styleMatches ? matching.begin() : matching.end(), index);
        }
        FT_Done_Face(face);
    }
    // Returning false lets the constructor go on to the installed family of the same name.
    if (matching.empty())
        return false;
    if (OpenFace(path, matching.front(), style) && SizeFace(description_.size))
        return true;
    // The platform's generic sans-serif family stands in when the file's face cannot be made.
    return OpenInstalled(String("sans-serif"), style);
}

bool GdiplusFont::OpenInstalled(const String& family, int32_t style)
{
    auto match = [&](int32_t matchStyle) {
        const std::optional<InstalledFaceFile> file =
            FindInstalledFace(family.Bytes(), (matchStyle & kBold) != 0, (matchStyle & kItalic) != 0);
        return file && OpenFace(file->path, file->index, matchStyle);
    };
    if (!match(style))
        return false;
    if (SizeFace(description_.size))
        return true;
    // A size the face refuses: 12 points (at the platform's 96 dots per inch), regular.
    description_.size = 12;
    // Masking with kUnderline drops bold and italic but keeps the underline. 12 points are 12 × 96
    // / 72 = 16 pixels, the value given to SizeFace.
    return match(style & kUnderline) && SizeFace(16);
}

float GdiplusFont::Advance(const std::u16string& text)
{
    // The pen counts in 1/64 pixel: two advances of 448 with a kerning of -64 make 832, which is
    // 13 pixels.
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (char16_t unit : text) {
        if (unit == u'\0')
            break;
        const FT_UInt index = FT_Get_Char_Index(face_, unit);
        // Glyph 0 is the face's missing glyph, so a pair containing it is not kerned; the same
        // test skips the first character.
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face_)) {
            FT_Vector kerning{};
            FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += kerning.x;
        }
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) == 0)
            pen += face_->glyph->advance.x;
        previous = index;
    }
    return static_cast<float>(pen) / 64;
}

int32_t GdiplusFont::MeasureString(const std::u16string& text)
{
    if (face_ == nullptr)
        return 10;
    if (text.empty() || text[0] == u'\0')
        return 0;
    // An advance of 13.0 pixels measures as 12, by the rule of BoundsWidth.
    return BoundsWidth(0, Advance(text));
}

Rect GdiplusFont::DrawText(Point at, const String& text, uint32_t colour, uint8_t alpha, Rect clip,
                           Native::DIBSection& target, int32_t hAlign, int32_t vAlign, Rect layout)
{
    if (face_ == nullptr || text.IsEmpty() || target.pixels == nullptr)
        return Rect();
    const String::Wide wide = text.ToWide();
    // A null conversion becomes an empty text, which measures 0.
    const std::u16string units = wide ? std::u16string(wide.get()) : std::u16string();
    const int32_t width = MeasureString(units);
    const Rect placed = PlaceTextRect(width, height_, at, hAlign, vAlign, layout, 1);
    const Rect visible = placed.Intersect(clip).Intersect(target.Bounds());
    if (visible.IsEmpty())
        return Rect();

    // The text's box: the visible part one row down, clipped to the bitmap; its cell starts at
    // the box's top left.
    const Rect box = Rect(visible.x1, visible.x2, visible.y1 + 1, visible.y2 + 1).Intersect(target.Bounds());
    const uint32_t brush = static_cast<uint32_t>(alpha) << 24 | (colour & 0xffffff);
    const bool smooth = description_.antialias == 1;
    // The load flags and the render mode must agree, as hinting for monochrome suits only the
    // one-bit rasteriser. Any antialias value but 1 selects monochrome.
    const FT_Int32 loadFlags = smooth ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
    const FT_Render_Mode mode = smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    const double em = face_->units_per_EM > 0 ? face_->units_per_EM : 1;
    const int32_t baseline = visible.y1 + 1 + static_cast<int32_t>(std::ceil(face_->ascender * pixels_ / em));
    // Every pixel written, of glyphs and underline alike, passes the box test. As box lies within
    // the bitmap, glyphs that overhang it cannot write outside the pixel buffer.
    auto blend = [&](int32_t x, int32_t y, float coverage) {
        if (coverage > 0 && box.Contains(Point(x, y))) {
            uint32_t& pixel = target.pixels[static_cast<std::ptrdiff_t>(y) * target.stride + x];
            pixel = CompositePixelCoverage(pixel, brush, coverage);
        }
    };

    FT_Pos pen = static_cast<FT_Pos>(visible.x1) * 64;
    FT_UInt previous = 0;
    for (char16_t unit : units) {
        const FT_UInt index = FT_Get_Char_Index(face_, unit);
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face_)) {
            FT_Vector kerning{};
            FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += kerning.x;
        }
        // Set before loading, so a glyph that fails to load adds no advance but still takes part
        // in kerning with the next one.
        previous = index;
        if (FT_Load_Glyph(face_, index, loadFlags) != 0)
            continue;
        const FT_GlyphSlot slot = face_->glyph;
        if (FT_Render_Glyph(slot, mode) == 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            // Adding 32 rounds the pen to the nearest pixel: 672 (10.5) gives 11, 671 gives 10.
            // bitmap_left then shifts by the glyph's own bearing.
            const auto left = static_cast<int32_t>((pen + 32) >> 6) + slot->bitmap_left;
            const int32_t top = baseline - slot->bitmap_top;
            for (uint32_t r = 0; r < bitmap.rows; ++r) {
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
                for (uint32_t c = 0; c < bitmap.width; ++c) {
                    // Monochrome rows hold eight pixels a byte, highest bit first: column 10 is in
                    // byte 1 after a shift of 5. Grey rows hold a byte per pixel, scaled to 0..1.
                    const float coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                               ? static_cast<float>((row[c >> 3] >> (7 - (c & 7))) & 1)
                                               : static_cast<float>(row[c]) / 255.0f;
                    blend(left + static_cast<int32_t>(c), top + static_cast<int32_t>(r), coverage);
                }
            }
        }
        pen += slot->advance.x;
    }
    if ((style_ & kUnderline) != 0) {
        // Position and thickness are in font units, the position negative below the baseline. At
        // 13 pixels and 2048 units per em, -217 gives 1 row down and 150 a thickness of 1; both
        // are at least 1, so small sizes keep a visible line clear of the baseline.
        const auto offset = static_cast<int32_t>(std::lround(-face_->underline_position * pixels_ / em));
        const int32_t thickness =
            std::max(1, static_cast<int32_t>(std::lround(face_->underline_thickness * pixels_ / em)));
        for (int32_t y = baseline + std::max(offset, 1); y < baseline + std::max(offset, 1) + thickness; ++y)
            for (int32_t x = visible.x1; x < visible.x1 + width; ++x)
                blend(x, y, 1);
    }
    // Unlike box, this rectangle is not intersected with the bitmap again after the move down.
    return Rect(visible.x1, visible.x2, visible.y1 + 1, visible.y2 + 1);
}

}  // namespace UI
