#pragma once

#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/graphics/FreeTypeFont.h"

namespace UI {

// Draws glyph outlines with AGG's FreeType engine: hinted in the vertical direction only (the
// face is sized 64 times wider than high and compressed back when drawn), with a horizontal
// stretch, a slant, emboldening, letter spacing, several lines and a coverage gamma. Horizontal
// quantities are in stretched units, 1/64 of a pixel. UI thread only.
class AGGFontRenderer {
public:
    // [ui-thread] The engine opens the files of the shared faces itself: the own face's file and
    // index come with it, the fallback fonts' from their descriptions.
    AGGFontRenderer(bool flipY, std::shared_ptr<FreeTypeFaceInstance> face, Canvas* canvas,
                    const FontDescription& faceFile);
    virtual ~AGGFontRenderer() = default;
    AGGFontRenderer(const AGGFontRenderer&) = delete;
    AGGFontRenderer& operator=(const AGGFontRenderer&) = delete;

    // [ui-thread] Sizes the own face; a new size empties the glyph caches of every face.
    void SetSize(double pixels);
    // [ui-thread] The glyph of the code, from the own face or else fallback fonts 0 to 2; null or
    // index 0 when none maps it.
    const agg::glyph_cache* GetGlyph(uint32_t code, bool* fromFallback);
    // [ui-thread] The widest line's width in pixels; a line feed starts a new line.
    int32_t Measure(const std::u16string& text);
    // [ui-thread] Draws the text with its first baseline at baselineY; each line feed moves the
    // baseline 1.25 x pixels down and the pen back to x.
    void Draw(const std::u16string& text, double x, double baselineY, uint32_t colour, float gamma, Size bitmapSize,
              int32_t stride, uint32_t* pixels, Rect clip);

    const std::array<int32_t, 256>& GetGammaTable() const { return gammaTable_; }
    double GetPixelSize() const { return pixelSize_; }

    float emboldening = 0;
    float skew = 0;
    float letterSpacing = 0;
    float spacingFactor = 0;

private:
    // Makes the face current in the engine at the renderer's size; false when it cannot be opened.
    bool SelectFace(const FontDescription& faceFile, bool resetCache);
    bool SelectFace(const std::string& engineName, unsigned index, bool resetCache);
    bool SelectOwnFace(bool resetCache = false);
    // The pen step between glyphs, pixels.
    double ExtraAdvance() const;

    agg::font_engine_freetype_int32 engine_;
    agg::font_cache_pool caches_;
    std::array<int32_t, 256> gammaTable_{};
    double horizontalStretch_ = 64;
    double xScale_ = 1;
    std::shared_ptr<FreeTypeFaceInstance> face_;
    std::string ownName_;  // the own face's name in the engine
    unsigned ownIndex_ = 0;
    std::string currentFace_;  // the engine's current face at the renderer's size; empty: none
    Canvas* canvas_;
    double pixelSize_ = 0;
};

// The FreeType renderer whose glyphs AGG draws; placement, the background gamma and the
// rendered-string cache are the base's.
class FreeTypeFontAGG : public FreeTypeFont {
public:
    // [ui-thread] The base construction, then the AGG renderer with the description's four AGG
    // values, sized at scale 1.
    FreeTypeFontAGG(Canvas* canvas, FontDescription& description);

    void ApplyScale() override;
    int32_t MeasureRun(const std::u16string& text, std::vector<GlyphEntry>& entries) override;
    bool RasterizeRun(int32_t width, const std::u16string& text, std::vector<GlyphEntry>& entries, int32_t& penX,
                      int32_t baseline, Rect visible, Size bitmapSize, float gamma, uint32_t* pixels, int32_t stride,
                      uint32_t colour, float opacity) override;
    float TextGamma(int32_t contrast) override;

    AGGFontRenderer* GetRenderer() const { return renderer_.get(); }

private:
    std::unique_ptr<AGGFontRenderer> renderer_;
};

}  // namespace UI
