#pragma once

#include <cstdint>
#include <functional>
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
#include "ui/core/Geometry.h"
#include "ui/graphics/FreeTypeLibrary.h"

namespace UI {

class Canvas;
class FreeTypeFont;

namespace Native {
struct DIBSection;
}

// Where text of a width and height lands for a point and the alignments (h: 0 left, 1 centre,
// 2 right; v: 0 top, 1 centre, 2 bottom); a valid layout rectangle centres it inside instead.
Rect PlaceTextRect(int32_t width, int32_t height, Point at, int32_t hAlign, int32_t vAlign, Rect layout,
                   int32_t roundedScale);

// How a renderer reaches the FreeType renderer of the canvas's fallback font 0, 1 or 2: each font
// owns its renderer, so the font code installs the lookup (null: the fallback has none). Without
// one installed no fallback font serves. [ui-thread]
using FallbackRendererLookup = std::function<FreeTypeFont*(Canvas& canvas, int32_t index)>;
void SetFallbackRendererLookup(FallbackRendererLookup lookup);
FreeTypeFont* FallbackRenderer(Canvas* canvas, int32_t index);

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
    virtual ~FreeTypeFont();
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    // [ui-thread] Makes this font's size current and sets the character size for the scale.
    virtual void ApplyScale();
    // [ui-thread] Width in pixels at the scale, from the first glyph's ink to the last's.
    virtual int32_t MeasureRun(const std::u16string& text, std::vector<GlyphEntry>& entries);
    // [ui-thread] Draws the text placed at the point (target pixels) into the section, through the
    // canvas's rendered-string cache while a text-caching window paints. The text's rectangle;
    // empty when nothing was drawn or the cache served.
    Rect DrawText(Point at, const String& text, uint32_t colour, uint8_t alpha, Rect clip, Native::DIBSection& target,
                  int32_t hAlign, int32_t vAlign, Rect layout);
    // [ui-thread] Draws straight into the pixels; fills the entries when they are empty. The
    // placed rectangle, or empty when nothing is visible or a glyph fails.
    virtual Rect DrawRun(Point at, const String& text, uint32_t colour, uint8_t alpha, Rect clip, Size bitmapSize,
                         int32_t stride, uint32_t* pixels, int32_t hAlign, int32_t vAlign, Rect layout,
                         std::vector<GlyphEntry>& entries);
    // [ui-thread] The glyphs' coverage composited into the visible rectangle of the pixels, pen and
    // baseline relative to its top-left; penX is moved to the first glyph's ink. False when a
    // glyph cannot be loaded or rendered.
    virtual bool RasterizeRun(int32_t width, const std::u16string& text, std::vector<GlyphEntry>& entries,
                              int32_t& penX, int32_t baseline, Rect visible, Size bitmapSize, float gamma,
                              uint32_t* pixels, int32_t stride, uint32_t colour, float opacity);
    // [ui-thread] The coverage exponent for a text that much brighter than its background.
    virtual float TextGamma(int32_t contrast);
    // How much of the anti-aliased coverage mixes into the monochrome one at the pixel size.
    float MixFactor() const;

    // [ui-thread] One entry per code unit: from this font's face, else from the first of the
    // canvas's fallback fonts 0 to 2 whose face maps it, else index 0.
    void GetGlyphIndices(const std::u16string& text, std::vector<GlyphEntry>& entries);
    FT_Face GetFace();
    std::shared_ptr<freetype_glyph> GetGlyph(FT_Face face, uint32_t index);
    void PreloadGlyphs();

    // [ui-thread] family + "" / "bd" / "i" / "bi" (by bold and italic) + ".ttf" in the first Fonts
    // folder that holds it; empty when none.
    static String FindFontFile(const String& family, bool bold, bool italic);

    bool IsValid() const { return valid_; }
    Canvas* GetCanvas() const { return canvas_; }
    uint32_t GetDescriptionHash() const { return descriptionHash_; }
    const std::shared_ptr<FreeTypeFaceInstance>& GetFaceInstance() const { return face_; }
    float GetSize() const { return size_; }
    const FontDescription& GetDescription() const { return description_; }
    float GetAscent() const { return ascent_; }
    float GetDescent() const { return descent_; }
    float GetHeight() const { return height_; }
    int32_t GetLoadFlags() const { return loadFlags_; }
    float GetScale() const { return scale_; }
    void SetScale(float scale) { scale_ = scale; }
    // The glyphs cached for a scale; null before the font was used at it.
    const std::map<uint32_t, std::shared_ptr<freetype_glyph>>* CachedGlyphs(float scale) const;

protected:
    // For renderers that size the face themselves.
    void SetMetrics(float size, float ascent, float descent, float height)
    {
        size_ = size;
        ascent_ = ascent;
        descent_ = descent;
        height_ = height;
    }
    FT_Size GetSizeObject() const { return sizeObject_; }

private:
    using GlyphMap = std::map<uint32_t, std::shared_ptr<freetype_glyph>>;

    std::shared_ptr<freetype_glyph> LoadGlyph(FT_Face face, uint32_t index);

    FT_Size sizeObject_ = nullptr;  // done with the font
    // The character height (26.6) and resolution the size object was last set to; 0 before.
    struct AppliedSize {
        FT_F26Dot6 height = 0;
        FT_UInt resolution = 0;
    } appliedSize_;
    float size_ = 0;
    float ascent_ = 1;
    float descent_ = 1;
    float height_ = 1;
    FontDescription description_;
    std::shared_ptr<FreeTypeFaceInstance> face_;
    Canvas* canvas_;
    uint32_t descriptionHash_ = 0;
    bool valid_ = false;
    int32_t loadFlags_ = 0;
    bool useKerning_ = false;
    std::map<float, std::shared_ptr<GlyphMap>> glyphs_;
    float scale_ = 1;
};

}  // namespace UI
