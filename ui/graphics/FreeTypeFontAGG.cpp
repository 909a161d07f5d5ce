/*
 * Measures and paints UTF-16 text as glyph outlines through AGG's FreeType engine. One engine
 * serves the own face and up to three fallback faces, so SelectFace decides which is current, and
 * GetGlyph ends with the own face selected again because kerning reads the current face. Measure
 * and Draw walk the text with the same pen steps and horizontal kerning. FreeTypeFontAGG plugs
 * this into the base font: ApplyScale has to follow a change of scale, since it sizes both the
 * engine and the metrics, after which the base's DrawRun calls MeasureRun, TextGamma and
 * RasterizeRun in that order.
 */
#include "ui/graphics/FreeTypeFontAGG.h"

#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_transform.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>

#include FT_SIZES_H

#include "QxBase/Util/FilePath.h"
#include "ui/graphics/AGGRenderHelper.h"

namespace UI {
namespace {

// The engine finds its faces by name only, so a face of a collection other than the first gets a
// name of its own: the same path with one "./" per index before the file name.
std::string EngineFaceName(const FontDescription& faceFile)
{
    std::string path = FilePath(faceFile.fontFile).NativeText().Bytes();
    const std::size_t slash = path.rfind('/');
    std::string dots;
    for (int32_t i = 0; i < faceFile.faceIndex.value_or(0); ++i)
        dots += "./";
    // Index 2 of /fonts/a.ttc becomes /fonts/././a.ttc, which opens the same file under a
    // different name. A path without a slash gets the dots at its front, and index 0 leaves the
    // path as it is.
    path.insert(slash == std::string::npos ? 0 : slash + 1, dots);
    return path;
}

// A face's glyph for the character, not the face's stand-in for characters it lacks.
bool Maps(const agg::glyph_cache* glyph)
{
    return glyph != nullptr && glyph->glyph_index != 0;
}

// The rasteriser's gamma as a function of coverage 0 to 1, read from the renderer's table.
struct TableGamma {
    // Points at the renderer's table instead of copying it, so the table has to be filled before
    // the rasteriser calls this.
    const std::array<int32_t, 256>* table;
    double operator()(double x) const { return (*table)[static_cast<std::size_t>(std::lround(x * 255))] / 255.0; }
};

}  // namespace

AGGFontRenderer::AGGFontRenderer(bool, std::shared_ptr<FreeTypeFaceInstance> face, Canvas* canvas,
                                 const FontDescription& faceFile)
    : face_(std::move(face)), ownName_(faceFile.fontFile.IsEmpty() ? std::string() : EngineFaceName(faceFile)),
      ownIndex_(static_cast<unsigned>(faceFile.faceIndex.value_or(0))), canvas_(canvas)
{
    // Our bitmaps run top-down while outlines run upwards: Draw turns them over itself, so the
    // engine never flips.
    engine_.flip_y(false);
    engine_.hinting(true);
    // At 72 dots per inch a point is one pixel, so the sizes given to the engine count in pixels.
    engine_.resolution(72);
    // The table starts as the identity; Draw refills it for the exponent of each run.
    for (int32_t i = 0; i < 256; ++i)
        gammaTable_[static_cast<std::size_t>(i)] = i;
}

bool AGGFontRenderer::SelectFace(const FontDescription& faceFile, bool resetCache)
{
    return !faceFile.fontFile.IsEmpty() &&
           SelectFace(EngineFaceName(faceFile), static_cast<unsigned>(faceFile.faceIndex.value_or(0)), resetCache);
}

// The name does not record the size a face was loaded at, so a new pixelSize_ reaches a face that
// is already current only through resetCache.
bool AGGFontRenderer::SelectFace(const std::string& engineName, unsigned index, bool resetCache)
{
    // Sizing a face costs FreeType a new scaling each time: a face already current stays.
    if (engineName == currentFace_ && !resetCache)
        return true;
    // Cleared before loading, so that a failed load leaves no face marked as current and the next
    // call tries again.
    currentFace_.clear();
    if (engineName.empty() || !engine_.load_font(engineName.c_str(), index, agg::glyph_ren_outline))
        return false;
    engine_.height(pixelSize_);
    // At 16 pixels and an xScale_ of 1 the engine is asked for a height of 16 and a width of 1024.
    engine_.width(horizontalStretch_ * pixelSize_ * xScale_);
    // The signature depends on the face and its size, so the glyph cache is picked after both are
    // set.
    caches_.font(engine_.font_signature(), resetCache);
    currentFace_ = engineName;
    return true;
}

bool AGGFontRenderer::SelectOwnFace(bool resetCache)
{
    // Without a face instance nothing is selected; GetGlyph then returns null, and Measure and
    // Draw skip each character.
    return face_ && SelectFace(ownName_, ownIndex_, resetCache);
}

void AGGFontRenderer::SetSize(double pixels)
{
    const bool changed = pixels != pixelSize_;
    pixelSize_ = pixels;
    // The fallback faces share this size, so their cached outlines are stale too and are dropped
    // by reselecting each with a reset. The own face comes last, which leaves it current.
    if (changed)
        for (int32_t i = 0; i < 3; ++i)
            if (FreeTypeFont* fallback = FallbackRenderer(canvas_, i);
                fallback != nullptr && fallback->GetFaceInstance())
                SelectFace(fallback->GetDescription(), true);
    SelectOwnFace(changed);
}

// The returned glyph belongs to the glyph caches, so a pointer must not be kept across a size
// change, which empties them.
const agg::glyph_cache* AGGFontRenderer::GetGlyph(uint32_t code, bool* fromFallback)
{
    if (fromFallback != nullptr)
        *fromFallback = false;
    // Serves whichever face is current: the face has to be selected first, or the glyph is looked
    // up and stored under the wrong one.
    auto ask = [&]() -> const agg::glyph_cache* {
        if (const agg::glyph_cache* cached = caches_.find_glyph(code))
            return cached;
        if (!engine_.prepare_glyph(code))
            return nullptr;
        agg::glyph_cache* glyph =
            caches_.cache_glyph(code, engine_.glyph_index(), engine_.data_size(), engine_.data_type(), engine_.bounds(),
                                engine_.advance_x(), engine_.advance_y());
        // cache_glyph only reserves the room; the outline data is copied in here, while the engine
        // still holds the prepared glyph.
        if (glyph != nullptr)
            engine_.write_glyph_to(glyph->data);
        return glyph;
    };
    if (!SelectOwnFace())
        return nullptr;
    const agg::glyph_cache* own = ask();
    if (own != nullptr && own->glyph_index != 0)
        return own;
    // The first fallback that maps the code wins. One that is absent or cannot be opened is passed
    // over.
    const agg::glyph_cache* found = nullptr;
    for (int32_t i = 0; i < 3 && found == nullptr; ++i) {
        FreeTypeFont* fallback = FallbackRenderer(canvas_, i);
        if (fallback == nullptr || !SelectFace(fallback->GetDescription(), false))
            continue;
        if (const agg::glyph_cache* glyph = ask(); glyph != nullptr && glyph->glyph_index != 0)
            found = glyph;
    }
    // Back to the own face, as add_kerning in Measure and Draw takes glyph indices of the current
    // face.
    SelectOwnFace();
    // With no fallback match the own result goes back, which is null or a glyph with index 0;
    // callers filter both through Maps.
    if (found == nullptr)
        return own;
    if (fromFallback != nullptr)
        *fromFallback = true;
    return found;
}

double AGGFontRenderer::ExtraAdvance() const
{
    // With spacingFactor 0.1, 20 pixels and letterSpacing 1 the extra step is 0.8 + 1 = 1.8
    // pixels, which callers turn into 115.2 stretched units.
    return spacingFactor * 0.4 * pixelSize_ + letterSpacing;
}

int32_t AGGFontRenderer::Measure(const std::u16string& text)
{
    const double step = ExtraAdvance() * 64;
    int32_t widest = 0;
    std::size_t start = 0;
    // Equality is let through so that empty text, or the empty line after a final line feed, still
    // gets a pass; it adds a width of 0.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        // One line: its ink from the first glyph's left bound to the last glyph's right bound.
        double pen = 0;
        double low = 0;
        double high = 0;
        bool first = true;
        const agg::glyph_cache* previous = nullptr;
        bool previousFallback = false;
        // Trailing characters without a glyph are cut off, so that the last glyph left is the one
        // measured by its ink.
        std::size_t last = end;
        while (last > start && !Maps(GetGlyph(text[last - 1], nullptr)))
            --last;
        for (std::size_t i = start; i < last; ++i) {
            bool fallback = false;
            const agg::glyph_cache* glyph = GetGlyph(text[i], &fallback);
            if (!Maps(glyph))
                continue;
            // Kerning needs both glyphs from the own face, since the index of a fallback glyph
            // means nothing in that face.
            if (previous != nullptr && !fallback && !previousFallback) {
                double dx = 0;
                double dy = 0;
                if (engine_.add_kerning(previous->glyph_index, glyph->glyph_index, &dx, &dy))
                    pen += dx;
            }
            // low begins at 0, so a left bound of -32 adds half a pixel to the line while one of
            // 32 takes nothing off.
            if (first)
                low = std::min(low, static_cast<double>(glyph->bounds.x1));
            first = false;
            // Every glyph but the last counts with its advance and the extra step; the last ends
            // at its right bound, without trailing space.
            const double glyphEnd = i + 1 < last ? pen + step + glyph->advance_x : pen + glyph->bounds.x2;
            low = std::min(low, glyphEnd);
            high = std::max(high, glyphEnd);
            pen = glyphEnd;
            previous = glyph;
            previousFallback = fallback;
        }
        // An extent of 650 units is 10.16 pixels and is reported as 11, so that a partly covered
        // column counts.
        widest = std::max(widest, static_cast<int32_t>(std::ceil((high - low) / 64)));
        start = end + 1;
    }
    return widest;
}

void AGGFontRenderer::Draw(const std::u16string& text, double x, double baselineY, uint32_t colour, float gamma,
                           Size bitmapSize, int32_t stride, uint32_t* pixels, Rect clip)
{
    if (pixels == nullptr || clip.IsEmpty())
        return;
    // The stride comes in pixels and AGG wants bytes, hence the factor 4.
    agg::rendering_buffer rows(reinterpret_cast<agg::int8u*>(pixels), static_cast<unsigned>(bitmapSize.width),
                               static_cast<unsigned>(bitmapSize.height), stride * 4);
    AGGPixelFormatRGBA format(rows);
    agg::renderer_base<AGGPixelFormatRGBA> base(format);
    base.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
    agg::rasterizer_scanline_aa<> rasterizer;
    // The clip's far edges are inclusive pixels, while the rasteriser clips coordinates; one more
    // takes in the whole last column and row.
    rasterizer.clip_box(clip.x1, clip.y1, clip.x2 + 1, clip.y2 + 1);
    // With an exponent of 0.7 entry 64 becomes 97, so faint edges grow stronger; 0 and 255 keep
    // their values for a positive exponent. This precedes gamma(), which reads the table at once.
    for (int32_t i = 0; i < 256; ++i)
        gammaTable_[static_cast<std::size_t>(i)] =
            static_cast<int32_t>(std::floor(std::pow(i / 255.0, static_cast<double>(gamma)) * 255 + 0.5));
    rasterizer.gamma(TableGamma{&gammaTable_});
    agg::scanline_u8 scanline;
    const agg::rgba8 paint = AGGColor(colour);

    const double step = ExtraAdvance() * 64;
    const double shear = std::tan(skew / 3.0);
    double pen = 0;
    double baseline = baselineY;
    const agg::glyph_cache* previous = nullptr;
    bool previousFallback = false;
    agg::serialized_integer_path_adaptor<agg::int32, 6> outline;
    agg::conv_curve<agg::serialized_integer_path_adaptor<agg::int32, 6>> curves(outline);
    agg::conv_contour<agg::conv_curve<agg::serialized_integer_path_adaptor<agg::int32, 6>>> contour(curves);
    contour.auto_detect_orientation(true);
    for (char16_t unit : text) {
        if (unit == u'\n') {
            // At 16 pixels the next line lies 20 pixels lower. Forgetting the previous glyph keeps
            // kerning from reaching across the break.
            baseline += pixelSize_ * 1.25;
            pen = 0;
            previous = nullptr;
            continue;
        }
        bool fallback = false;
        const agg::glyph_cache* glyph = GetGlyph(unit, &fallback);
        if (!Maps(glyph))
            continue;
        // A negative value asks for thicker fallback glyphs only: the own ones stay as they are.
        const double thickening = fallback ? std::fabs(emboldening) : std::max(emboldening, 0.0f);
        if (previous != nullptr && !fallback && !previousFallback) {
            double dx = 0;
            double dy = 0;
            if (engine_.add_kerning(previous->glyph_index, glyph->glyph_index, &dx, &dy)) {
                pen += dx;
                baseline += dy;
            }
        }
        previous = glyph;
        previousFallback = fallback;
        // Other data types are not painted, but still move the pen below.
        if (glyph->data_type == agg::glyph_data_outline) {
            // Compressed back to the true width, slanted, turned over onto the rows (which run
            // down) and put at the pen on the pixel-rounded baseline.
            agg::trans_affine transform = agg::trans_affine_scaling((1 + spacingFactor) / 64.0, 1);
            // The slant is applied while y still points up, so a positive skew leans the tops to
            // the right; after the flip it would lean them the other way.
            transform *= agg::trans_affine(1, 0, shear, 1, 0, 0);
            transform *= agg::trans_affine_scaling(1, -1);
            transform *= agg::trans_affine_translation(x + pen / 64, std::floor(baseline + 0.5));
            outline.init(glyph->data, glyph->data_size, 0, 0, 1);
            rasterizer.reset();
            if (std::fabs(thickening) < 0.01) {
                agg::conv_transform<decltype(curves)> placed(curves, transform);
                rasterizer.add_path(placed);
            } else {
                // The contour is widened before the transform, in stretched units, so its
                // horizontal part is compressed along with the outline.
                contour.width(thickening * pixelSize_ / 30);
                agg::conv_transform<decltype(contour)> placed(contour, transform);
                rasterizer.add_path(placed);
            }
            agg::render_scanlines_aa_solid(rasterizer, scanline, base, paint);
        }
        // A positive advance points up in the outline's axes, but rows count downwards.
        baseline -= glyph->advance_y;
        pen += step + glyph->advance_x;
    }
}

FreeTypeFontAGG::FreeTypeFontAGG(Canvas* canvas, FontDescription& description) : FreeTypeFont(canvas, description)
{
    // An invalid font gets no renderer; the overrides below test for that themselves.
    if (!IsValid())
        return;
    renderer_ = std::make_unique<AGGFontRenderer>(description.autoHint, GetFaceInstance(), canvas, GetDescription());
    renderer_->emboldening = GetDescription().emboldening;
    renderer_->skew = GetDescription().skew;
    renderer_->letterSpacing = GetDescription().letterSpacing;
    renderer_->spacingFactor = GetDescription().spacingFactor;
    ApplyScale();
}

void FreeTypeFontAGG::ApplyScale()
{
    if (!renderer_)
        return;
    const double pixels = static_cast<double>(GetDescription().size) * GetScale();
    renderer_->SetSize(pixels);
    double ascent = 0;
    double descent = 0;
    if (GetSizeObject() != nullptr && GetFaceInstance()) {
        // The own size object, sized as the engine sizes its face, gives the metrics.
        FT_Activate_Size(GetSizeObject());
        FreeTypeFaceHandle face(*GetFaceInstance());
        if (FT_Set_Char_Size(*face, static_cast<FT_F26Dot6>(64 * pixels * 64), static_cast<FT_F26Dot6>(pixels * 64), 72,
                             72) == 0) {
            // Metrics are in 1/64 pixel: an ascender of 960 gives 1023 / 64 = 15.98, and a
            // descender of -256 gives 319 / 64 = 4.98. Both stay 0 when sizing fails.
            ascent = static_cast<double>((*face)->size->metrics.ascender + 63) / 64;
            descent = static_cast<double>(63 - (*face)->size->metrics.descender) / 64;
        }
    }
    const double scale = GetScale();
    // Stored per unit of scale, because the base's drawing multiplies them by the scale again.
    SetMetrics(GetDescription().size, static_cast<float>(ascent / scale), static_cast<float>(descent / scale),
               static_cast<float>((ascent + descent) / scale));
}

int32_t FreeTypeFontAGG::MeasureRun(const std::u16string& text, std::vector<GlyphEntry>&)
{
    // The entries go unused, as GetGlyph finds fallback glyphs by itself. Without a renderer the
    // run counts as one pixel wide, and RasterizeRun then refuses to draw it.
    return renderer_ ? renderer_->Measure(text) : 1;
}

bool FreeTypeFontAGG::RasterizeRun(int32_t, const std::u16string& text, std::vector<GlyphEntry>&, int32_t& penX,
                                   int32_t baseline, Rect visible, Size bitmapSize, float gamma, uint32_t* pixels,
                                   int32_t stride, uint32_t colour, float opacity)
{
    if (!renderer_)
        return false;
    // The colour's own alpha is multiplied by the opacity: 0xff at 0.5 becomes 128.
    const auto alpha = static_cast<uint32_t>(std::lround(static_cast<float>(colour >> 24) * opacity));
    // penX and baseline are relative to the visible rectangle, while Draw wants target pixels.
    // penX is left unmoved, so an underline starts at the placed left edge.
    renderer_->Draw(text, penX + visible.x1, baseline + visible.y1, (colour & 0xffffff) | alpha << 24, gamma,
                    bitmapSize, stride, pixels, visible);
    return true;
}

float FreeTypeFontAGG::TextGamma(int32_t contrast)
{
    // Larger or bolder text is bent less. At contrast 255, scale 1 and no emboldening, size 10
    // gives b = 1 and an exponent of 0.7, while size 20 gives b = 2 and 0.925. Below b = 1 the
    // divisor stays 1, so the exponent keeps within 0.7 to 1.3 for contrasts of -255 to 255.
    const double b = (std::fabs(GetDescription().emboldening) + 1) * GetDescription().size * 0.1 * GetScale();
    const double root = std::sqrt(std::fabs(contrast / 255.0));
    return static_cast<float>(1 - root * 0.3 * (contrast < 0 ? -1 : 1) / std::max(b * b, 1.0));
}

}  // namespace UI
