/*
 * Paints flex views with cairo into the memory bitmap behind a classic draw context.
 * SkiaDrawTarget wraps that bitmap once, when the context is built, and the drawing calls share
 * its one canvas. A shape call turns the public colour, alpha and width fields into a Paint, lets
 * Apply set it on the canvas, lays a path and fills or strokes it, which also empties the path for
 * the next call. Images, gradients and text set their own source between a cairo save and restore.
 * Without a bitmap the canvas is null, and the calls that draw through cairo do nothing.
 */
#include "flex/SkiaDrawContext.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "flex/TextConversion.h"
#include "platform/win/Utf8.h"
#include "ui/graphics/DrawContext.h"

namespace Quendle {

namespace {

using Rect = Brisvel::DrawContext::Rect;

// Unpacks 0xAARRGGBB into the 0 to 1 components cairo takes, with the colour not premultiplied:
// 0x80FF0000 becomes red 1.0 at alpha 128/255, about 0.502.
void SetSource(cairo_t* canvas, uint32_t argb)
{
    cairo_set_source_rgba(canvas, (argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

// Skia's corner rule: when two radii along one side do not fit, every radius shrinks by one factor.
std::array<double, 4> FittedRadii(const Rect& r, const Brisvel::CornerRadii& radii)
{
    // The order is upper left, upper right, lower right, lower left, so neighbours in the array
    // share a side and the last meets the first again.
    std::array<double, 4> c{};
    if (const float* one = std::get_if<float>(&radii.radii))
        c = {*one, *one, *one, *one};
    else {
        const auto& four = std::get<Brisvel::CornerRadii::Four>(radii.radii);
        c = {four.upperLeft, four.upperRight, four.lowerRight, four.lowerLeft};
    }
    // A negative, infinite or NaN radius counts as a square corner; left in, it would spoil the
    // sums and the common factor below.
    for (double& v : c)
        v = std::isfinite(v) && v > 0.0 ? v : 0.0;
    const double w = std::fabs(r.width);
    const double h = std::fabs(r.height);
    double scale = 1.0;
    // Keeps the smallest ratio found over the four sides. With a width of 100 and upper radii of
    // 80 and 80, the sum 160 does not fit and the factor becomes 100 / 160 = 0.625, which makes
    // both radii 50.
    auto fit = [&scale](double side, double a, double b) {
        if (a + b > side && a + b > 0.0)
            scale = std::min(scale, side / (a + b));
    };
    fit(w, c[0], c[1]);
    fit(h, c[1], c[2]);
    fit(w, c[2], c[3]);
    fit(h, c[3], c[0]);
    for (double& v : c)
        v *= scale;
    return c;
}

// Lays the outline clockwise from the upper left corner and leaves it as the current path for the
// caller to fill or stroke. Cairo joins each arc to the one before with a straight line, which
// makes the sides.
void RoundedRectPath(cairo_t* canvas, const Rect& rect, const Brisvel::CornerRadii& radii)
{
    const Rect r = rect.Normalized();
    const auto c = FittedRadii(r, radii);
    const double x = r.x, y = r.y, right = r.x + r.width, bottom = r.y + r.height;
    constexpr double pi = std::numbers::pi;
    cairo_new_sub_path(canvas);
    // y grows downwards, so angles run clockwise and pi to 1.5 pi is the upper left quarter. A
    // radius of 0 reduces the arc to the corner point itself.
    cairo_arc(canvas, x + c[0], y + c[0], c[0], pi, 1.5 * pi);
    cairo_arc(canvas, right - c[1], y + c[1], c[1], 1.5 * pi, 2 * pi);
    cairo_arc(canvas, right - c[2], bottom - c[2], c[2], 0, 0.5 * pi);
    cairo_arc(canvas, x + c[3], bottom - c[3], c[3], 0.5 * pi, pi);
    cairo_close_path(canvas);
}

void OvalPath(cairo_t* canvas, const Rect& rect)
{
    const Rect r = rect.Normalized();
    // A scale of zero would put the cairo context into an error state, after which it ignores
    // further drawing.
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    cairo_save(canvas);
    cairo_translate(canvas, r.x + r.width / 2.0, r.y + r.height / 2.0);
    cairo_scale(canvas, r.width / 2.0, r.height / 2.0);
    cairo_new_sub_path(canvas);
    cairo_arc(canvas, 0, 0, 1, 0, 2 * std::numbers::pi);
    // The path survives the restore, because cairo keeps it outside the saved state with its
    // points already transformed. Restoring before the caller strokes keeps the line equally thick
    // all round instead of stretched with the ellipse.
    cairo_restore(canvas);
}

// Draws `part` (bitmap pixels) of the bitmap surface into `into` (logical units), stretched.
void DrawPart(cairo_t* canvas, cairo_surface_t* bitmap, double sx, double sy, double sw, double sh, double dx,
              double dy, double dw, double dh, double alpha)
{
    // This also guards the divisions below. A nine-part image with less room than its corners need
    // arrives here with a negative size for its middle parts.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    cairo_save(canvas);
    // The clip limits the paint to the target rectangle, since the padded pattern covers the whole
    // plane.
    cairo_rectangle(canvas, dx, dy, dw, dh);
    cairo_clip(canvas);
    cairo_translate(canvas, dx, dy);
    cairo_scale(canvas, dw / sw, dh / sh);
    // Under the scaled matrix one unit is one bitmap pixel, so moving the surface by -sx, -sy puts
    // the wanted part at the origin. A part 20 pixels wide drawn 10 units wide has the scale 0.5.
    cairo_set_source_surface(canvas, bitmap, -sx, -sy);
    cairo_pattern_t* pattern = cairo_get_source(canvas);
    // Pieces of one bitmap must not blend in the transparent outside at their cut edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, dw == sw && dh == sh ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(canvas, alpha);
    cairo_restore(canvas);
}

// The tint's colour matrix on premultiplied pixels: every channel scaled by its component, the
// colour channels also by the alpha component, because they carry the alpha in them.
void TintInto(const UI::DIBits& source, std::vector<uint32_t>& target, const Brisvel::Color& tint)
{
    // Clamping keeps a channel from overflowing its 8 bits into the next one; a NaN or infinite
    // component counts as 0.
    auto factor = [](float f) { return std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f); };
    const float a = factor(tint.alpha);
    // With alpha 0.5 and red 1.0 the red factor is 0.5, so the opaque red pixel 0xFFFF0000 becomes
    // 0x80800000: 127.5 rounds to 128 in both channels.
    const float r = factor(tint.red) * a, g = factor(tint.green) * a, b = factor(tint.blue) * a;
    // Whole rows with their stride padding are converted, so the copy can be wrapped with the
    // source's own stride.
    const size_t count = static_cast<size_t>(source.stride) * static_cast<size_t>(source.height);
    target.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source.pixels[i];
        auto scaled = [p](int shift, float f) {
            return static_cast<uint32_t>(std::lround(static_cast<float>(p >> shift & 0xFF) * f)) << shift;
        };
        target[i] = scaled(24, a) | scaled(16, r) | scaled(8, g) | scaled(0, b);
    }
}

}  // namespace

// Copies the scale, clip and origin once; later changes to the classic context's clip or origin do
// not reach this target.
SkiaDrawTarget::SkiaDrawTarget(UI::DrawContext& classic) : classic_(classic)
{
    std::shared_ptr<UI::Native::DIBSection> section = classic.GetDIBSection();
    if (!section)
        return;
    scale_ = section->scale > 0.0f ? section->scale : 1.0f;
    const UI::Rect clip = classic.GetClipRect();
    const UI::Point origin = classic.GetOrigin();
    SkiaTargetSettings settings;
    // An empty or inverted clip becomes a size of 0, which lets nothing through; a negative size
    // would describe a rectangle on the other side of its corner.
    settings.clip = SkiaTargetSettings::Clip{static_cast<float>(clip.x1), static_cast<float>(clip.y1),
                                             static_cast<float>(std::max<int64_t>(clip.Width(), 0)),
                                             static_cast<float>(std::max<int64_t>(clip.Height(), 0))};
    settings.offset = SkiaTargetSettings::Offset{static_cast<float>(origin.x), static_cast<float>(origin.y)};
    surface_ = CreateSkiaSurface(settings, std::move(section));
}

DrawContext::DrawContext(UI::DrawContext& classic) : target_(classic)
{
}

Paint DrawContext::MakeFillPaint() const
{
    return Paint{fillColor.ToARGB(globalAlpha), antiAlias, Paint::Style::Fill, -1.0f};
}

Paint DrawContext::MakeStrokePaint() const
{
    return Paint{strokeColor.ToARGB(globalAlpha), antiAlias, Paint::Style::Stroke, strokeWidth};
}

// Source, antialiasing and line width stay set on the canvas after the call, so each shape applies
// its own paint first. The width is looked at for strokes alone.
cairo_t* DrawContext::Apply(const Paint& paint)
{
    cairo_t* canvas = target_.Canvas();
    if (canvas == nullptr)
        return nullptr;
    SetSource(canvas, paint.color);
    cairo_set_antialias(canvas, paint.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (paint.style == Paint::Style::Stroke) {
        // A negative width keeps the hairline: one device pixel whatever the scale.
        double width = paint.strokeWidth;
        // Zero and NaN go the same way as a negative width. At a display scale of 2, one device
        // pixel becomes a width of 0.5 units.
        if (!(width >= 0.0) || width == 0.0) {
            width = 1.0;
            double unused = 0.0;
            cairo_device_to_user_distance(canvas, &width, &unused);
        }
        cairo_set_line_width(canvas, width);
    }
    return canvas;
}

void DrawContext::Clear()
{
    target_.Classic().Clear();
}

void DrawContext::FillRect(const Rect& rect)
{
    if (cairo_t* canvas = Apply(MakeFillPaint())) {
        cairo_rectangle(canvas, rect.x, rect.y, rect.width, rect.height);
        cairo_fill(canvas);
    }
}

void DrawContext::FillRoundedRect(const Rect& rect, const Brisvel::CornerRadii& radii)
{
    if (cairo_t* canvas = Apply(MakeFillPaint())) {
        RoundedRectPath(canvas, rect, radii);
        cairo_fill(canvas);
    }
}

// Paints the colours as evenly spaced stops from start to end, clipped to the rectangle. Of the
// fill colour just the alpha counts, together with globalAlpha: it fades the gradient as a whole.
void DrawContext::FillLinearGradient(const Rect& rect, Brisvel::Point start, Brisvel::Point end,
                                     const std::vector<Brisvel::Color>& colors)
{
    cairo_t* canvas = target_.Canvas();
    if (canvas == nullptr || colors.empty())
        return;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    const size_t last = colors.size() - 1;
    for (size_t i = 0; i < colors.size(); ++i) {
        const uint32_t argb = colors[i].ToARGB();
        // Three colours land at 0, 0.5 and 1. A single colour sits at 0, without a division by
        // zero.
        const double offset = last == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(last);
        cairo_pattern_add_color_stop_rgba(gradient, offset, (argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0,
                                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
    }
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
    const Paint paint = MakeFillPaint();
    cairo_save(canvas);
    cairo_set_antialias(canvas, paint.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(canvas, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(canvas);
    cairo_set_source(canvas, gradient);
    cairo_paint_with_alpha(canvas, (paint.color >> 24) / 255.0);
    cairo_restore(canvas);
    // cairo_set_source took its own reference, so the one from the creation has to be released
    // here.
    cairo_pattern_destroy(gradient);
}

void DrawContext::FillOval(const Rect& rect)
{
    if (cairo_t* canvas = Apply(MakeFillPaint())) {
        OvalPath(canvas, rect);
        cairo_fill(canvas);
    }
}

void DrawContext::StrokeRect(const Rect& rect)
{
    if (cairo_t* canvas = Apply(MakeStrokePaint())) {
        cairo_rectangle(canvas, rect.x, rect.y, rect.width, rect.height);
        cairo_stroke(canvas);
    }
}

void DrawContext::StrokeRoundedRect(const Rect& rect, const Brisvel::CornerRadii& radii)
{
    if (cairo_t* canvas = Apply(MakeStrokePaint())) {
        RoundedRectPath(canvas, rect, radii);
        cairo_stroke(canvas);
    }
}

void DrawContext::StrokeOval(const Rect& rect)
{
    if (cairo_t* canvas = Apply(MakeStrokePaint())) {
        OvalPath(canvas, rect);
        cairo_stroke(canvas);
    }
}

void DrawContext::DrawPoint(Brisvel::Point point)
{
    cairo_t* canvas = Apply(MakeStrokePaint());
    if (canvas == nullptr)
        return;
    // A point is a square of the stroke width centred on it.
    const double width = cairo_get_line_width(canvas);
    // The width comes from the canvas and not from strokeWidth, so a hairline is already resolved
    // to one device pixel. A width of 4 at (10, 10) fills 8 to 12 both ways.
    cairo_rectangle(canvas, point.x - width / 2, point.y - width / 2, width, width);
    cairo_fill(canvas);
}

void DrawContext::DrawLine(Brisvel::Point start, Brisvel::Point end)
{
    cairo_t* canvas = Apply(MakeStrokePaint());
    if (canvas == nullptr)
        return;
    cairo_move_to(canvas, start.x, start.y);
    cairo_line_to(canvas, end.x, end.y);
    cairo_stroke(canvas);
}

void DrawContext::DrawLines(const std::vector<Brisvel::LineSegment>& lines)
{
    for (const Brisvel::LineSegment& line : lines)
        DrawLine(line.start, line.end);
}

// With centre insets the image is cut into nine parts and source is not used; otherwise source, in
// nominal units, picks the part that is stretched into destination.
void DrawContext::DrawImage(const Brisvel::Image& image, const Rect& source, const Rect& destination)
{
    cairo_t* canvas = target_.Canvas();
    if (canvas == nullptr)
        return;
    const Brisvel::ImageBitmap bitmap = image.GetBitmap(target_.Scale());
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || image.nominalWidth <= 0.0f)
        return;
    // The bitmap's own scale: its pixels per nominal unit.
    const double r = bitmap->width / static_cast<double>(image.nominalWidth);
    uint32_t* pixels = bitmap->pixels.get();
    std::vector<uint32_t> tinted;
    // Tinting goes into a copy, so the image's own bitmap keeps its colours. The copy has to
    // outlive the surface made over it.
    if (image.tint) {
        TintInto(*bitmap, tinted, *image.tint);
        pixels = tinted.data();
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                            bitmap->width, bitmap->height, bitmap->stride * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    // Rounded to whole 255ths: 0.5 gives 127.5, then 128, so an alpha of 128/255.
    const double alpha = std::lround(std::clamp(globalAlpha, 0.0f, 1.0f) * 255.0f) / 255.0;
    const Rect d = destination;
    if (image.centerInsets) {
        const auto& in = *image.centerInsets;
        // The centre in bitmap pixels, as whole pixels; the corners keep their nominal size.
        const double cl = static_cast<int>(in.left * r), ct = static_cast<int>(in.top * r);
        const double cr = static_cast<int>(bitmap->width - in.right * r);
        const double cb = static_cast<int>(bitmap->height - in.bottom * r);
        // A bitmap 40 pixels wide for 20 nominal units has r = 2. Insets of 5 left and right cut
        // it at 10 and 30, and in a destination 100 wide at x 0 the cuts fall at 5 and 95: the
        // corners keep 5 units and the middle stretches to 90.
        const double sx[] = {0, cl, cr, static_cast<double>(bitmap->width)};
        const double sy[] = {0, ct, cb, static_cast<double>(bitmap->height)};
        const double dx[] = {d.x, d.x + cl / r, d.x + d.width - (bitmap->width - cr) / r, d.x + d.width};
        const double dy[] = {d.y, d.y + ct / r, d.y + d.height - (bitmap->height - cb) / r, d.y + d.height};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                // Each piece on its own, so that stretching one never samples its neighbours.
                const double sw = sx[column + 1] - sx[column], sh = sy[row + 1] - sy[row];
                if (sw <= 0 || sh <= 0)
                    continue;
                cairo_surface_t* piece = cairo_surface_create_for_rectangle(surface, sx[column], sy[row], sw, sh);
                DrawPart(canvas, piece, 0, 0, sw, sh, dx[column], dy[row], dx[column + 1] - dx[column],
                         dy[row + 1] - dy[row], alpha);
                cairo_surface_destroy(piece);
            }
    } else {
        DrawPart(canvas, surface, source.x * r, source.y * r, source.width * r, source.height * r, d.x, d.y, d.width,
                 d.height, alpha);
    }
    // Finishing makes cairo let go of the pixels before the tinted copy goes out of scope, even if
    // a reference to the surface remained.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// The destination takes the image's full nominal size, so a smaller source is enlarged to it.
void DrawContext::DrawImage(const Brisvel::Image& image, const Rect& source, Brisvel::Point destination)
{
    DrawImage(image, source, Rect{destination.x, destination.y, image.nominalWidth, image.nominalHeight});
}

void DrawContext::DrawImage(const Brisvel::Image& image, Brisvel::Point at)
{
    DrawImage(image, Rect{0.0f, 0.0f, image.nominalWidth, image.nominalHeight}, at);
}

// Works as a ring of four: a face already held stays in its place, and a fifth different face
// overwrites the first.
void DrawContext::Hold(const std::shared_ptr<const Brisvel::FontFace>& face)
{
    if (!face)
        return;
    for (const auto& held : recentFaces_)
        if (held == face)
            return;
    recentFaces_[nextRecent_] = face;
    nextRecent_ = (nextRecent_ + 1) % recentFaces_.size();
}

// The point is on the baseline, not at the top of the text. Alignment 1 centres the text on at.x,
// 2 ends it there, and other values start it there.
void DrawContext::DrawTextWith(const Brisvel::FontFace* face, float size, std::string_view text, Brisvel::Point at,
                               int alignment)
{
    cairo_t* canvas = target_.Canvas();
    if (canvas == nullptr || face == nullptr || text.empty())
        return;
    // cairo wants a NUL-terminated text; a view's text is a std::string, the fallback's the
    // scratch buffer, and both end in one.
    const char* bytes = text.data();
    cairo_save(canvas);
    cairo_set_font_face(canvas, face->CairoFace());
    cairo_set_font_size(canvas, size);
    SetSource(canvas, strokeColor.ToARGB(globalAlpha));
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
    double x = at.x;
    if (alignment == 1 || alignment == 2) {
        cairo_text_extents_t extents;
        cairo_text_extents(canvas, bytes, &extents);
        // The advance is used rather than the inked width, so spaces at the ends count. With an
        // advance of 30 and x at 100, centred text starts at 85 and text that ends there starts at
        // 70.
        x -= alignment == 1 ? extents.x_advance / 2.0 : extents.x_advance;
    }
    cairo_move_to(canvas, x, at.y);
    cairo_show_text(canvas, bytes);
    cairo_restore(canvas);
}

void DrawContext::DrawText(const Brisvel::FontSpec& font, const std::string& text, Brisvel::Point at, int alignment)
{
    Brisvel::Typeface typeface(
        std::visit([](const auto& family) { return Brisvel::Typeface::FamilyEntry(family); }, font.family), font.size);
    typeface.SetWeight(font.weight);
    typeface.SetSlant(font.slant);
    const std::shared_ptr<const Brisvel::FontFace> face = typeface.ResolveSkTypeface();
    Hold(face);
    DrawTextWith(face.get(), font.size, text, at, alignment);
}

void DrawContext::DrawText(const Brisvel::Typeface& typeface, const std::string& text, Brisvel::Point at, int alignment)
{
    std::shared_ptr<const Brisvel::FontFace> face = typeface.ResolveSkTypeface();
    if (!face)
        return;
    // The first face is held before the fallback may replace it, and the second call holds the
    // replacement, so both stay open for the next label.
    Hold(face);
    const std::string_view drawn = ApplyCJKFallback(text, face, typeface);
    Hold(face);
    DrawTextWith(face.get(), typeface.GetSize(), drawn, at, alignment);
}

// Gives the size of the inked box, not the advance that DrawTextWith aligns by.
Brisvel::TextSize DrawContext::MeasureText(const Brisvel::Typeface& typeface, const std::string& text)
{
    cairo_t* canvas = target_.Canvas();
    const std::shared_ptr<const Brisvel::FontFace> face = typeface.ResolveSkTypeface();
    if (canvas == nullptr || !face || text.empty())
        return {};
    Hold(face);
    cairo_save(canvas);
    cairo_set_font_face(canvas, face->CairoFace());
    cairo_set_font_size(canvas, typeface.GetSize());
    cairo_text_extents_t extents;
    cairo_text_extents(canvas, text.c_str(), &extents);
    cairo_restore(canvas);
    return {static_cast<float>(extents.width), static_cast<float>(extents.height)};
}

cairo_t* DrawContext::GetCanvas()
{
    return target_.Canvas();
}

}  // namespace Quendle

namespace Brisvel {

// The returned view may point into scratchText_, so it must be used before the next call
// overwrites that buffer. If the fallback does not resolve, the composed text is returned all the
// same and is drawn with the original face.
std::string_view DrawsWithSkia::ApplyCJKFallback(std::string_view text, std::shared_ptr<const FontFace>& face,
                                                 const Typeface& typeface)
{
    if (!face || face->ContainsText(text))
        return text;
    const std::u16string wide = Win::Utf16FromUtf8(text);
    scratchText_ = WideToUtf8String(NormalizeToNFC(wide)).Bytes();
    Typeface fallback(FontFamilyName{"Microsoft JhengHei"}, typeface.GetSize());
    fallback.SetSlant(typeface.GetSlant());
    if (std::shared_ptr<const FontFace> resolved = fallback.ResolveSkTypeface())
        face = std::move(resolved);
    return scratchText_;
}

}  // namespace Brisvel
