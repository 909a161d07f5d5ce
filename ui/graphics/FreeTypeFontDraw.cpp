// The FreeType renderer's drawing: placement, the rendered-string cache, the two rasterising
// passes and the underline.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/core/Window.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/RenderedTextCache.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// The left edge of the glyph's grid-fitted control box in whole pixels.
int32_t InkLeft(FT_Glyph glyph)
{
    FT_BBox box{};
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &box);
    // The mask rounds towards minus infinity in 26.6 units: an xMin of -10 gives -1 and one of 70
    // gives 1.
    return static_cast<int32_t>((box.xMin & -64) >> 6);
}

// The first registered text-caching window that is the innermost painting window or one of its
// ancestors; null when none.
Window* TextCachingOwner(Canvas& canvas)
{
    const std::vector<Window*>& painting = canvas.GetPaintStack();
    if (painting.empty())
        return nullptr;
    // Registration order decides, not nearness: if both a window and its parent are registered,
    // the one registered first is returned.
    for (Window* registered : canvas.GetTextCachingWindows())
        for (Window* window = painting.back(); window != nullptr; window = window->GetParent())
            if (window == registered)
                return registered;
    return nullptr;
}

// Where a 1-bit or 8-bit glyph bitmap's pixels land, relative to the visible rectangle, clipped to
// the drawable limits.
template <class Visit>
void ForEachGlyphPixel(const FT_Bitmap& bitmap, int32_t left, int32_t top, int32_t limitX, int32_t limitY,
                       Visit&& visit)
{
    // The visitor gets the row's start and the column instead of a value, because a 1-bit and an
    // 8-bit bitmap are read differently. Both limits are checked before it is called, so it can
    // index its buffers directly.
    for (uint32_t r = 0; r < bitmap.rows; ++r) {
        const int32_t y = top + static_cast<int32_t>(r);
        if (y < 0 || y >= limitY)
            continue;
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        for (uint32_t c = 0; c < bitmap.width; ++c) {
            const int32_t x = left + static_cast<int32_t>(c);
            if (x >= 0 && x < limitX)
                visit(x, y, row, c);
        }
    }
}

}  // namespace

Rect PlaceTextRect(int32_t width, int32_t height, Point at, int32_t hAlign, int32_t vAlign, Rect layout,
                   int32_t roundedScale)
{
    const bool layoutValid = layout.x2 >= layout.x1 && layout.y2 >= layout.y1;
    // Without a layout a width of 11 is centred at -6 and one of 10 at -5; right alignment gives
    // -11 and -10, as the added 1 is lost in the division. In a layout from 0 to 99 a width of 20
    // starts at 40. Right alignment does not use the layout.
    const int32_t xOffset = layoutValid && hAlign == 1 ? (layout.x1 + layout.x2 - width + 1) / 2
                                                       : ((hAlign == 1   ? width
                                                           : hAlign == 2 ? 2 * width
                                                                         : 0) +
                                                          1) /
                                                             -2;
    // At a scale of about 1 an odd spare row goes above the text: 11 rows in a layout of 0 to 19
    // start at 5, at larger scales at 4.
    const int32_t extra = roundedScale <= 1 ? 1 : 0;
    const int32_t yOffset = layoutValid && vAlign == 1 ? (layout.y1 + layout.y2 + extra - height + 1) / 2
                                                       : (vAlign == 1   ? height
                                                          : vAlign == 2 ? 2 * height
                                                                        : 0) /
                                                             -2;
    const int32_t left = at.x + xOffset;
    const int32_t top = at.y + yOffset;
    // Rect takes x1, x2, y1, y2, with both ends inside, hence the -1.
    return Rect(left, left + width - 1, top, top + height - 1);
}

float FreeTypeFont::TextGamma(int32_t contrast)
{
    // Contrast 255 gives 0.7 and -255 gives 1.3. An exponent below 1 raises partial coverage, so
    // bright text on a dark ground comes out fuller and dark text on a bright one thinner.
    return 1.0f - static_cast<float>(contrast) * 0.3f / 255.0f;
}

// At 0 the text is purely monochrome, at 1 purely anti-aliased.
float FreeTypeFont::MixFactor() const
{
    if (description_.antialias == 0)
        return 0;
    if (description_.renderMode == 1 || description_.renderMode == 3)
        return 1;
    const float pixels = scale_ * description_.size;
    static const float kSteps[][2] = {{11, 0.6f}, {12, 0.65f}, {13, 0.7f}, {14, 0.75f}, {15, 0.8f}, {16, 0.85f}};
    // The bounds are exclusive: 12 pixels is not below 12 and takes 0.7 from the next step, and 16
    // or more falls through to 0.9.
    for (const auto& step : kSteps)
        if (pixels < step[0])
            return step[1];
    return 0.9f;
}

Rect FreeTypeFont::DrawText(Point at, const String& text, uint32_t colour, uint8_t alpha, Rect clip,
                            Native::DIBSection& target, int32_t hAlign, int32_t vAlign, Rect layout)
{
    // Comes before anything is measured, since the widths depend on the size that is current on
    // the face.
    ApplyScale();
    Window* owner = canvas_ != nullptr ? TextCachingOwner(*canvas_) : nullptr;
    if (owner == nullptr) {
        std::vector<GlyphEntry> entries;
        return DrawRun(at, text, colour, alpha, clip, Size(target.width, target.height), target.stride, target.pixels,
                       hAlign, vAlign, layout, entries);
    }

    RenderedTextCache& cache = canvas_->GetRenderedTextCache();
    // The scale enters the key in half steps, 1 giving 2 and 1.5 giving 3, combined with the hash
    // of the font description.
    const uint32_t key = static_cast<uint32_t>(static_cast<int32_t>(scale_ * 2)) ^ descriptionHash_;
    const auto textHeight = static_cast<int32_t>(scale_ * height_);
    std::shared_ptr<DIBits> bitmap = cache.Find(owner, key, text, colour);
    if (!bitmap) {
        std::vector<GlyphEntry> entries;
        const String::Wide wide = text.ToWide();
        const std::u16string units = wide ? std::u16string(wide.get()) : std::u16string();
        GetGlyphIndices(units, entries);
        const int32_t width = MeasureRun(units, entries);
        // Nothing visible to keep, so no bitmap is made or cached.
        if (width < 1 || textHeight < 1)
            return Rect();
        bitmap = DIBits::Create(Size(width, textHeight), 0u);
        bitmap->hasAlpha = true;
        DrawRun(Point(0, 0), text, colour, 255, Rect(0, width - 1, 0, textHeight - 1), Size(width, textHeight),
                bitmap->stride, bitmap->pixels.get(), 0, 0, Rect(), entries);
        cache.Insert(owner, key, text, colour, bitmap);
    }
    // The bitmap's width replaces measuring, so a cache hit loads no glyphs here.
    const Rect placed =
        PlaceTextRect(bitmap->width, textHeight, at, hAlign, vAlign, layout, static_cast<int32_t>(std::lround(scale_)));
    bitmap->BlitInto(Rect(0, bitmap->width - 1, 0, bitmap->height - 1), target, placed.TopLeft(), alpha, clip);
    return Rect();
}

// Measures, places and clips the run, derives the gamma from the pixels already there, then leaves
// the glyphs to the virtual RasterizeRun and adds the underline. The background has to be read
// before any glyph is painted, or the text would change its own contrast.
Rect FreeTypeFont::DrawRun(Point at, const String& text, uint32_t colour, uint8_t alpha, Rect clip, Size bitmapSize,
                           int32_t stride, uint32_t* pixels, int32_t hAlign, int32_t vAlign, Rect layout,
                           std::vector<GlyphEntry>& entries)
{
    if (text.IsEmpty() || pixels == nullptr)
        return Rect();
    const String::Wide wide = text.ToWide();
    const std::u16string units = wide ? std::u16string(wide.get()) : std::u16string();
    if (entries.empty())
        GetGlyphIndices(units, entries);
    const int32_t width = MeasureRun(units, entries);
    const Rect placed = PlaceTextRect(width, static_cast<int32_t>(scale_ * height_), at, hAlign, vAlign, layout,
                                      static_cast<int32_t>(std::lround(scale_)));
    const Rect visible = placed.Intersect(clip).Intersect(Rect(0, bitmapSize.width - 1, 0, bitmapSize.height - 1));
    if (visible.IsEmpty())
        return Rect();

    // The background's brightness, green weighing most, sets how much the coverage is bent.
    int64_t sum = 0;
    for (int32_t y = visible.y1; y <= visible.y2; ++y)
        for (int32_t x = visible.x1; x <= visible.x2; ++x) {
            const uint32_t p = pixels[static_cast<std::ptrdiff_t>(y) * stride + x];
            // The weights add up to 6, which the division below takes out: a pure green pixel
            // counts 3 * 255 / 6 = 127.
            sum += (p & 0xff) + 3 * ((p >> 8) & 0xff) + 2 * ((p >> 16) & 0xff);
        }
    int64_t average = sum / (6 * visible.Width() * visible.Height());
    // A black or still empty background counts as 64, which softens the contrast: white text on it
    // has 255 - 64 = 191 and, by the base's TextGamma, an exponent of about 0.775.
    if (average == 0)
        average = 64;
    const auto brightest = static_cast<int32_t>(std::max({(colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff}));
    const float gamma = TextGamma(brightest - static_cast<int32_t>(average));

    // Negative when the left part is clipped: text placed at -5 in a target starting at 0 has its
    // pen at -5, and the pixels before 0 are dropped later.
    int32_t penX = placed.x1 - visible.x1;
    const auto baseline =
        static_cast<int32_t>(std::floor(scale_ * ascent_ + static_cast<float>(placed.y1 - visible.y1)));
    const float opacity = static_cast<float>(alpha) / 255.0f;
    if (!RasterizeRun(width, units, entries, penX, baseline, visible, bitmapSize, gamma, pixels, stride, colour,
                      opacity))
        return Rect();

    if (description_.underline) {
        // One row below the baseline, or on the baseline itself when the scaled descent is under a
        // pixel.
        const int32_t row = baseline + std::min(static_cast<int32_t>(descent_ * scale_), 1);
        if (row >= 0 && row < visible.Height()) {
            uint32_t* line = pixels + static_cast<std::ptrdiff_t>(visible.y1 + row) * stride + visible.x1;
            // Uses penX as RasterizeRun left it. With penX -5, width 40 and 30 visible columns the
            // line covers columns 0 to 29.
            const int32_t from = std::max(penX, 0);
            const int32_t to = std::min<int64_t>(int64_t{penX} + width, visible.Width());
            for (int32_t x = from; x < to; ++x)
                line[x] = CompositePixelCoverage(line[x], colour, opacity);
        }
    }
    return placed;
}

// Works in two passes, because the final coverage blends two renderings of each glyph: the first
// collects the anti-aliased one in a buffer, the second renders in monochrome, mixes in the buffer
// and writes the pixels.
bool FreeTypeFont::RasterizeRun(int32_t width, const std::u16string& text, std::vector<GlyphEntry>& entries,
                                int32_t& penX, int32_t baseline, Rect visible, Size, float gamma, uint32_t* pixels,
                                int32_t stride, uint32_t colour, float opacity)
{
    const auto textHeight = static_cast<int32_t>(scale_ * height_);
    if (width < 1 || textHeight < 1)
        return true;
    std::vector<uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(textHeight), 0);
    // The smaller of buffer and visible rectangle, so that one check per pixel keeps both the
    // coverage buffer and the target within bounds.
    const int32_t limitX = static_cast<int32_t>(std::min<int64_t>(visible.Width(), width));
    const int32_t limitY = static_cast<int32_t>(std::min<int64_t>(visible.Height(), textHeight));
    const std::size_t count = std::min(entries.size(), text.size());

    // The run starts at the first glyph's ink, as measuring does.
    for (std::size_t i = 0; i < count && text[i] != u'\0'; ++i)
        if (entries[i].index != 0 && entries[i].font != nullptr)
            if (const auto glyph = GetGlyph(entries[i].font->GetFace(), entries[i].index)) {
                // A glyph whose ink starts 2 pixels right of its origin moves the pen 2 to the
                // left, which puts the ink on the placed edge.
                penX -= InkLeft(glyph->glyph);
                break;
            }

    // One pass over the run: each unit's face and glyph index (0: skip), kerned against the last
    // glyph of the same face, rendered, handed to the pass, advanced. False when a glyph fails.
    auto pass = [&](bool lookUpAgain, FT_Render_Mode mode, auto&& blend) {
        // Each pass starts from its own copy of the pen, so both put the glyphs at the same
        // places.
        int32_t x = penX;
        int32_t y = baseline;
        uint32_t previousIndex = 0;
        for (std::size_t i = 0; i < count && text[i] != u'\0'; ++i) {
            const GlyphEntry& entry = entries[i];
            if (entry.font == nullptr)
                continue;
            FT_Face face = entry.font->GetFace();
            if (face == nullptr)
                continue;
            uint32_t index = entry.index;
            if (lookUpAgain) {
                FreeTypeFaceHandle lock(*entry.font->GetFaceInstance());
                index = FT_Get_Char_Index(face, text[i]);
            }
            if (index == 0)
                continue;
            // Kerning values belong to one face, so a pair split between two fonts gets none.
            if (useKerning_ && i > 0 && previousIndex != 0 && entries[i - 1].font != nullptr &&
                entries[i - 1].font->GetFace() == face) {
                FT_Vector kerning{};
                FT_Get_Kerning(face, previousIndex, index, FT_KERNING_DEFAULT, &kerning);
                // Rounds to the nearest pixel: a kerning of -40 units becomes -1, and one of 20
                // becomes 0.
                x += static_cast<int32_t>((kerning.x + 32) >> 6);
            }
            previousIndex = index;
            // Each load overwrites the face's single glyph slot, so the bitmap is visited and the
            // advance read before the next one.
            if (FT_Load_Glyph(face, index, loadFlags_) != 0 || FT_Render_Glyph(face->glyph, mode) != 0)
                return false;
            const FT_GlyphSlot slot = face->glyph;
            // bitmap_top counts upwards from the baseline while rows count downwards, hence the
            // subtraction.
            ForEachGlyphPixel(slot->bitmap, x + slot->bitmap_left, y - slot->bitmap_top, limitX, limitY, blend);
            x += static_cast<int32_t>((slot->advance.x + 32) >> 6);
            y += static_cast<int32_t>((slot->advance.y + 32) >> 6);
        }
        return true;
    };

    const bool smooth =
        pass(false, FT_RENDER_MODE_NORMAL, [&](int32_t x, int32_t y, const unsigned char* row, uint32_t c) {
            uint8_t& cell = coverage[static_cast<std::size_t>(y) * width + x];
            // Where neighbouring glyphs overlap the stronger coverage stays; plain assignment
            // would let the later glyph's empty corner erase the earlier one's ink.
            cell = std::max(cell, row[c]);
        });
    // A failure in this pass leaves the target untouched, as only the buffer has been written so
    // far.
    if (!smooth)
        return false;
    const float mix = MixFactor();
    const uint32_t rgb = colour & 0xffffff;
    return pass(true, FT_RENDER_MODE_MONO, [&](int32_t x, int32_t y, const unsigned char* row, uint32_t c) {
        // Monochrome rows pack eight pixels to a byte, the leftmost in the highest bit: column 10
        // is bit 5 of byte 1.
        const float mono = (row[c >> 3] >> (7 - (c & 7))) & 1 ? 255.0f : 0.0f;
        const float smoothValue = coverage[static_cast<std::size_t>(y) * width + x];
        // With mix 0.6, a smooth value of 105 under a set bit gives 0.6 * (105 - 255) + 255 = 165
        // before the gamma is applied.
        const float value = std::pow((mix * (smoothValue - mono) + mono) / 255.0f, gamma);
        const auto a = static_cast<uint32_t>(std::lround(value * 255.0f));
        uint32_t& pixel = pixels[static_cast<std::ptrdiff_t>(visible.y1 + y) * stride + visible.x1 + x];
        // The computed coverage takes the place of the colour's own alpha byte; the opacity is
        // passed separately.
        pixel = CompositePixelCoverage(pixel, rgb | a << 24, opacity);
    });
}

}  // namespace UI
