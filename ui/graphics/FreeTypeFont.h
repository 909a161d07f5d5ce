#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H

#include "QxBase/Util/String.h"
#include "ui/core/FontDescription.h"
#include "ui/graphics/FreeTypeLibrary.h"

namespace UI {

class Canvas;

// [ui-thread] The installed font file of a family and style, by the machine's installed-fonts list
// (Registry::LocalMachine) joined to the first Fonts folder (Util::FontsDirectory) that holds it;
// null when none.
String FindInstalledFont(const String& family, bool bold, bool italic);

// The software text renderer: measures runs of text with FreeType on a face shared through the
// canvas's face cache, with a size object of its own. UI thread only.
class FreeTypeFont {
public:
    // An unrendered glyph and the slot's advance (26.6) when it was loaded.
    class freetype_glyph {
    public:
        freetype_glyph(FT_Glyph loaded, FT_Vector slotAdvance) : glyph(loaded), advance(slotAdvance) {}
        virtual ~freetype_glyph() { FT_Done_Glyph(glyph); }
        freetype_glyph(const freetype_glyph&) = delete;
        freetype_glyph& operator=(const freetype_glyph&) = delete;

        FT_Glyph glyph;
        FT_Vector advance;
    };

    // One per UTF-16 code unit: the glyph index (0: none) and the font whose face holds it.
    struct GlyphEntry {
        uint32_t index = 0;
        FreeTypeFont* font = nullptr;
    };

    // [ui-thread] Resolves the font file (written back into the caller's description too), opens
    // the face and, except for the AGG mode 2, sizes it and preloads glyphs. IsValid tells whether
    // the font can be used.
    FreeTypeFont(Canvas* canvas, FontDescription& description);
    virtual ~FreeTypeFont() = default;
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    // [ui-thread] Makes this font's size current and sets the character size for the scale.
    virtual void ApplyScale();
    // [ui-thread] Width in pixels at the scale, from the first glyph's ink to the last's.
    virtual int32_t MeasureRun(const std::u16string& text, std::vector<GlyphEntry>& entries);

    // [ui-thread] One entry per code unit, from this font's face.
    void GetGlyphIndices(const std::u16string& text, std::vector<GlyphEntry>& entries);
    FT_Face GetFace();
    std::shared_ptr<freetype_glyph> GetGlyph(FT_Face face, uint32_t index);
    void PreloadGlyphs();

    // [ui-thread] family + "" / "bd" / "i" / "bi" (by bold and italic) + ".ttf" in the first Fonts
    // folder that holds it; empty when none.
    static String FindFontFile(const String& family, bool bold, bool italic);

    bool IsValid() const { return valid_; }
    const FontDescription& GetDescription() const { return description_; }
    float GetAscent() const { return ascent_; }
    float GetDescent() const { return descent_; }
    float GetHeight() const { return height_; }
    int32_t GetLoadFlags() const { return loadFlags_; }
    float GetScale() const { return scale_; }
    void SetScale(float scale) { scale_ = scale; }
    // The glyphs cached for a scale; null before the font was used at it.
    const std::map<uint32_t, std::shared_ptr<freetype_glyph>>* CachedGlyphs(float scale) const;

private:
    using GlyphMap = std::map<uint32_t, std::shared_ptr<freetype_glyph>>;

    std::shared_ptr<freetype_glyph> LoadGlyph(FT_Face face, uint32_t index);

    FT_Size sizeObject_ = nullptr;  // released with the face
    float size_ = 0;
    float ascent_ = 1;
    float descent_ = 1;
    float height_ = 1;
    FontDescription description_;
    std::shared_ptr<FreeTypeFaceInstance> face_;
    Canvas* canvas_;
    bool valid_ = false;
    int32_t loadFlags_ = 0;
    bool useKerning_ = false;
    std::map<float, std::shared_ptr<GlyphMap>> glyphs_;
    float scale_ = 1;
};

}  // namespace UI
