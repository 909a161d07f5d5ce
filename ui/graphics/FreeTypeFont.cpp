/*
 * Finds a font file for a description, opens its face through the canvas's face cache, and then
 * maps, loads, caches and measures glyphs. The constructor does the search and the sizing, and the
 * font stays invalid when one of these steps fails. To measure, a caller sets the scale, calls
 * ApplyScale, gets the entries from GetGlyphIndices and passes them to MeasureRun. Faces come from
 * a shared cache, so each font has a size object of its own, which must be the active one when its
 * glyphs are loaded. Characters the face lacks are looked up in fallback fonts through an
 * installed function.
 */
#include "ui/graphics/FreeTypeFont.h"

#include <cmath>
#include <string>
#include <vector>

#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "platform/registry/MachineStore.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/FontsDirectory.h"
#include "ui/graphics/FreeTypeFontFaceCache.h"

namespace UI {
namespace {

// Whether the name, upper-cased, starts with the texts one after the other.
bool StartsWith(const std::string& upperName, const std::string& target, const char* then = "")
{
    // The first comparison guards the second: it proves that the name is at least as long as the
    // target, so the second start position cannot be out of range and throw.
    return upperName.compare(0, target.size(), target) == 0 &&
           upperName.compare(target.size(), std::char_traits<char>::length(then), then) == 0;
}

// A kString's UTF-16 units up to the first NUL, or the end of the bytes.
String DecodeText(const std::vector<uint8_t>& bytes)
{
    std::vector<char16_t> units;
    // The low byte comes first, and an odd last byte is ignored: 41 00 42 00 43 gives "AB".
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == u'\0')
            break;
        units.push_back(unit);
    }
    units.push_back(u'\0');
    return String::FromWide(units.data());
}

// The first Fonts folder in which the file name names an existing file.
String InFontsFolder(const String& fileName)
{
    for (const FilePath& folder : Util::FontsDirectory()) {
        const String path = folder.NativeDirectoryText() + fileName;
        if (Util::File(FilePath(path)).Exists())
            return path;
    }
    return String();
}

// The glyphs every scale caches: what common Latin labels are made of.
const char16_t kPreloadText[] = u"1234567890-+:abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/?()<>[]&\"'. ";

// A grid-fitted control box in whole pixels.
FT_BBox PixelBox(FT_Glyph glyph)
{
    // FreeType gives the box in 1/64 pixels. The minimum is rounded down and the maximum up, so
    // that the whole ink is covered: xMin -10 becomes -1 and xMax 650 becomes 11.
    FT_BBox box{};
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &box);
    return FT_BBox{(box.xMin & -64) >> 6, (box.yMin & -64) >> 6, ((box.xMax + 63) & -64) >> 6,
                   ((box.yMax + 63) & -64) >> 6};
}

FallbackRendererLookup& InstalledFallbackLookup()
{
    // A local static is built on first use, so the lookup can be installed during start-up
    // whatever the order in which globals are constructed.
    static FallbackRendererLookup lookup;
    return lookup;
}

}  // namespace

void SetFallbackRendererLookup(FallbackRendererLookup lookup)
{
    InstalledFallbackLookup() = std::move(lookup);
}

FreeTypeFont* FallbackRenderer(Canvas* canvas, int32_t index)
{
    // Asking may make the fallback font, whose own glyph lookup must not ask again.
    static bool asking = false;
    if (canvas == nullptr || asking || !InstalledFallbackLookup())
        return nullptr;
    asking = true;
    FreeTypeFont* const renderer = InstalledFallbackLookup()(*canvas, index);
    asking = false;
    return renderer != nullptr && renderer->IsValid() ? renderer : nullptr;
}

// The caller's description is also an output: it receives the font file that was found, but not
// the changed emboldening. The hash is taken before that, from the description as it was asked
// for.
FreeTypeFont::FreeTypeFont(Canvas* canvas, FontDescription& description)
    : description_(description), canvas_(canvas), descriptionHash_(description.Hash())
{
    // PreloadGlyphs fills only a map that is already there, so this one has to exist before it
    // runs.
    glyphs_[1.0f] = std::make_shared<GlyphMap>();
    if (description_.fontFile.IsEmpty()) {
        const String& family = description_.family;
        const String& fallback = description_.fallbackFamily;
        const bool bold = description_.bold;
        const bool italic = description_.italic;
        // In this order: the installed list, then the Fonts folders, each for the family and then
        // for the fallback family.
        bool fallbackTried = false;
        String file = FindInstalledFont(family, bold, italic);
        if (file.IsEmpty() && !fallback.IsEmpty()) {
            fallbackTried = true;
            file = FindInstalledFont(fallback, bold, italic);
        }
        if (file.IsEmpty())
            file = FindFontFile(family, bold, italic);
        if (file.IsEmpty() && !fallback.IsEmpty()) {
            fallbackTried = true;
            file = FindFontFile(fallback, bold, italic);
        }
        // The font stays invalid, which makes Font turn to the system renderer.
        if (file.IsEmpty())
            return;
        // A negative emboldening thickens fallback glyphs only; a fallback face is thickened whole.
        if (fallbackTried)
            description_.emboldening = std::fabs(description_.emboldening);
        description.fontFile = description_.fontFile = file;
    }
    if (canvas_ == nullptr)
        return;
    const uint32_t index = static_cast<uint32_t>(description_.faceIndex.value_or(0));
    face_ = canvas_->GetFontFaceCache().GetFace(description_, index);
    // A file that was found or given may still not load as a face. The fallback family then gets a
    // second chance, this time from the Fonts folders alone.
    if (!face_ && !description_.fallbackFamily.IsEmpty()) {
        const String file = FindFontFile(description_.fallbackFamily, description_.bold, description_.italic);
        description.fontFile = description_.fontFile = file;
        face_ = canvas_->GetFontFaceCache().GetFace(description_, index);
        description_.emboldening = std::fabs(description_.emboldening);
    }
    if (!face_)
        return;

    loadFlags_ = (description_.renderMode == 0 ? FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO : 0) |
                 (description_.autoHint ? FT_LOAD_FORCE_AUTOHINT : 0);
    {
        FreeTypeFaceHandle face(*face_);
        useKerning_ = description_.kerning && FT_HAS_KERNING(*face);
        if (FT_New_Size(*face, &sizeObject_) != 0) {
            sizeObject_ = nullptr;
            return;
        }
    }
    // In this mode the font counts as valid without a character size, metrics or preloaded glyphs
    // being set here. Font makes a FreeTypeFontAGG for it.
    if (description_.renderMode == 2) {
        valid_ = true;
        return;
    }
    // FT_Set_Char_Size changes the face's active size, so without this call it would resize
    // whichever size was active before and leave this font's own untouched.
    FT_Activate_Size(sizeObject_);
    // PreloadGlyphs makes further handles on the same face while this one is held, so handles on
    // one face must be able to nest.
    FreeTypeFaceHandle face(*face_);
    // Character sizes are in 1/64 points, and at 72 dots per inch a point is a pixel: 12.5 becomes
    // 800, which is 12.5 pixels.
    const auto height = static_cast<FT_F26Dot6>(std::lround(description_.size * 64));
    if (FT_Set_Char_Size(*face, 0, height, 72, 72) != 0)
        return;
    appliedSize_ = {height, 72};
    size_ = description_.size;
    // Adding 63 before the division makes Font's later cut to an integer round up: an ascender of
    // 650 gives 11.14 and so 11. The descender is negative below the baseline, hence its reversed
    // sign.
    ascent_ = static_cast<float>((*face)->size->metrics.ascender + 63) / 64;
    descent_ = static_cast<float>(63 - (*face)->size->metrics.descender) / 64;
    height_ = ascent_ + descent_;
    PreloadGlyphs();
    valid_ = true;
}

FreeTypeFont::~FreeTypeFont()
{
    // A size stays in its face's list until it is done, and the canvas keeps its faces for the
    // whole instance: every editor opening would add its fonts' sizes for good. The face's own
    // size stays in the list, so the face always has an active one.
    if (sizeObject_ != nullptr && face_) {
        FreeTypeFaceHandle face(*face_);
        FT_Done_Size(sizeObject_);
    }
}

void FreeTypeFont::ApplyScale()
{
    if (sizeObject_ == nullptr || !face_)
        return;
    // Done even when the size is already set, because another font on the same face may have
    // activated its own size since.
    FT_Activate_Size(sizeObject_);
    FreeTypeFaceHandle face(*face_);
    // The scale goes into the resolution while the point size stays: 1.25 gives 90, and 1.1 gives
    // 79 because the fraction is cut. The zero width and horizontal resolution passed below mean
    // the same as the vertical values.
    const auto resolution = static_cast<FT_UInt>(scale_ * 72);
    const auto height = static_cast<FT_F26Dot6>(std::lround(size_ * 64));
    // Only this font sizes its size object, so a size it already holds stays. Setting it again
    // would make the face run its hinting setup program anew on the next glyph load, which costs
    // more than the glyph: every measurement of a text with an unpreloaded glyph paid for it.
    if (appliedSize_.height == height && appliedSize_.resolution == resolution)
        return;
    // Cleared first, so that after a failure the next call tries again instead of relying on a
    // size that was not set.
    appliedSize_ = {0, 0};
    if (FT_Set_Char_Size(*face, 0, height, 0, resolution) == 0)
        appliedSize_ = {height, resolution};
}

FT_Face FreeTypeFont::GetFace()
{
    if (!face_)
        return nullptr;
    FreeTypeFaceHandle face(*face_);
    return *face;
}

// The entries run parallel to the text's units up to its first NUL, and MeasureRun pairs the two
// by position. A unit that no font maps therefore keeps its place, with index 0.
void FreeTypeFont::GetGlyphIndices(const std::u16string& text, std::vector<GlyphEntry>& entries)
{
    entries.clear();
    FT_Face face = GetFace();
    for (char16_t unit : text) {
        if (unit == u'\0')
            break;
        uint32_t index = 0;
        if (face != nullptr) {
            FreeTypeFaceHandle lock(*face_);
            index = FT_Get_Char_Index(face, unit);
        }
        if (index != 0) {
            entries.push_back({index, this});
            continue;
        }
        GlyphEntry entry{0, this};
        // Up to three fallback fonts are asked in order, and the first that maps the unit wins.
        // The entry names that font, because a glyph index has a meaning only within its own face.
        for (int32_t fallback = 0; fallback < 3 && entry.index == 0; ++fallback) {
            FreeTypeFont* const renderer = FallbackRenderer(canvas_, fallback);
            if (renderer == nullptr || renderer == this || !renderer->face_)
                continue;
            FreeTypeFaceHandle lock(*renderer->face_);
            if (const uint32_t found = FT_Get_Char_Index(*lock, unit); found != 0)
                entry = {found, renderer};
        }
        entries.push_back(entry);
    }
}

std::shared_ptr<FreeTypeFont::freetype_glyph> FreeTypeFont::LoadGlyph(FT_Face face, uint32_t index)
{
    if (face == nullptr || FT_Load_Glyph(face, index, loadFlags_) != 0)
        return nullptr;
    // FT_Get_Glyph takes the glyph out of the face's slot, which the next load overwrites, so the
    // result can be cached. The advance comes from the slot in 1/64 pixels, the unit MeasureRun
    // rounds from; the FT_Glyph's own advance is in 1/65536.
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return nullptr;
    return std::make_shared<freetype_glyph>(glyph, face->glyph->advance);
}

std::shared_ptr<FreeTypeFont::freetype_glyph> FreeTypeFont::GetGlyph(FT_Face face, uint32_t index)
{
    auto& map = glyphs_[scale_];
    if (!map) {
        // The map must be in place before PreloadGlyphs is called, which otherwise returns at
        // once.
        map = std::make_shared<GlyphMap>();
        PreloadGlyphs();
    }
    // The maps hold glyphs of this font's own face only; the same index in a fallback face is a
    // different glyph.
    if (face == GetFace())
        if (const auto found = map->find(index); found != map->end())
            return found->second;
    // A glyph loaded here is not added to the map, so one outside the preload text is loaded again
    // at each request.
    return LoadGlyph(face, index);
}

void FreeTypeFont::PreloadGlyphs()
{
    const auto found = glyphs_.find(scale_);
    if (found == glyphs_.end() || !found->second)
        return;
    GlyphMap& map = *found->second;
    std::vector<GlyphEntry> entries;
    GetGlyphIndices(kPreloadText, entries);
    FT_Face face = GetFace();
    // Characters supplied by a fallback font are left out, and an index that two characters share
    // is loaded once.
    for (const GlyphEntry& entry : entries)
        if (entry.font == this && entry.index != 0 && map.find(entry.index) == map.end())
            if (auto glyph = LoadGlyph(face, entry.index))
                map.emplace(entry.index, std::move(glyph));
}

// The map stays owned by the font, and the result is null for a scale that has no map yet.
const std::map<uint32_t, std::shared_ptr<FreeTypeFont::freetype_glyph>>* FreeTypeFont::CachedGlyphs(float scale) const
{
    const auto found = glyphs_.find(scale);
    return found != glyphs_.end() && found->second ? found->second.get() : nullptr;
}

// Adds up the width from the first glyph's left ink edge to the last one's right edge, in whole
// pixels. With a first xMin of 1, kerning of -1, a first advance of 10 and a last xMax of 9, the
// sum goes -1, -2, 8, 17. A run without a loadable glyph gives 0.
int32_t FreeTypeFont::MeasureRun(const std::u16string& text, std::vector<GlyphEntry>& entries)
{
    int32_t sum = 0;
    uint32_t previousIndex = 0;
    std::shared_ptr<freetype_glyph> previousGlyph;
    const std::size_t count = std::min(entries.size(), text.size());
    for (std::size_t i = 0; i < count && text[i] != u'\0'; ++i) {
        const GlyphEntry& entry = entries[i];
        if (entry.index == 0 || entry.font == nullptr)
            continue;
        FT_Face face = entry.font->GetFace();
        // Kerning pairs exist only within one face, so none is applied where the text changes to
        // or from a fallback font.
        if (useKerning_ && i > 0 && entries[i - 1].font != nullptr && face == entries[i - 1].font->GetFace() &&
            previousIndex != 0) {
            FT_Vector kerning{};
            FT_Get_Kerning(face, previousIndex, entry.index, FT_KERNING_DEFAULT, &kerning);
            sum += static_cast<int32_t>((kerning.x + 32) >> 6);
        }
        previousIndex = entry.index;
        const std::shared_ptr<freetype_glyph> glyph = GetGlyph(face, entry.index);
        if (!glyph)
            continue;
        // The first glyph's ink starts the run and the last glyph's ink ends it, also when units no
        // face maps come before or after them.
        if (!previousGlyph)
            sum -= static_cast<int32_t>(PixelBox(glyph->glyph).xMin);
        else
            sum += static_cast<int32_t>((previousGlyph->advance.x + 32) >> 6);
        previousGlyph = glyph;
    }
    if (previousGlyph)
        sum += static_cast<int32_t>(PixelBox(previousGlyph->glyph).xMax);
    return sum;
}

String FindInstalledFont(const String& family, bool bold, bool italic)
{
    const std::shared_ptr<Registry::Store> machine = Registry::LocalMachine();
    const std::vector<std::string> names = machine->ValueNames(Registry::kInstalledFontsKey);
    if (names.empty())
        return String();
    // Bold comes before italic, so both styles of "Arial" look for "ARIAL BOLD ITALIC".
    const std::string target = Registry::AsciiUpper(family.Bytes()) + (bold ? " BOLD" : "") + (italic ? " ITALIC" : "");
    const bool styled = bold || italic;
    auto plainFamily = [&](const std::string& name) {
        return !StartsWith(name, target, " BOLD") && !StartsWith(name, target, " ITALIC");
    };

    // Points into names, which must therefore stay unchanged until the value has been read.
    const std::string* chosen = nullptr;
    for (const std::string& name : names) {
        const std::string upper = Registry::AsciiUpper(name);
        if (!StartsWith(upper, target))
            continue;
        // A styled request takes the first name with its prefix. A plain one wants the format
        // right after the family, so "Arial" passes over "Arial Black (TrueType)" and takes "Arial
        // (TrueType)".
        if (styled || (plainFamily(upper) &&
                       (StartsWith(upper, target, " (TRUETYPE)") || StartsWith(upper, target, " (OPENTYPE)")))) {
            chosen = &name;
            break;
        }
    }
    // This pass matters for plain requests only, since a styled one would have matched above. It
    // accepts other text after the family, but still no name that goes on with bold or italic.
    for (std::size_t i = 0; chosen == nullptr && i < names.size(); ++i) {
        const std::string upper = Registry::AsciiUpper(names[i]);
        if (StartsWith(upper, target) && (styled || plainFamily(upper)))
            chosen = &names[i];
    }
    if (chosen == nullptr)
        return String();
    const std::optional<Registry::Data> value = machine->ReadValue(Registry::kInstalledFontsKey, *chosen);
    if (!value || value->type != Registry::kString)
        return String();
    const String fileName = DecodeText(value->bytes);
    if (fileName.IsEmpty())
        return String();
    const String path = InFontsFolder(fileName);
    return path.IsEmpty() ? String() : path;
}

String FreeTypeFont::FindFontFile(const String& family, bool bold, bool italic)
{
    static const char* const suffixes[] = {"", "bd", "i", "bi"};
    // Bold counts 1 and italic 2, so both together pick entry 3 and "Arial" becomes "Arialbi.ttf".
    // The family is used as it is spelled.
    return InFontsFolder(family + suffixes[(bold ? 1 : 0) + (italic ? 2 : 0)] + ".ttf");
}

}  // namespace UI
