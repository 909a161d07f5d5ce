#include "tools/images/ScopeFigures.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ImageTool {

namespace {

// The picture's half circle over its base line, stroked in the colour: its centre and radius.
struct HalfCircle {
    double cx, base, radius;
};
HalfCircle StrokeHalfCircle(cairo_t* cr, double w, double h, double lineWidth, double r, double g, double b)
{
    const HalfCircle circle{w / 2, h * 0.9, std::min(w / 2, h * 0.85) * 0.95};
    cairo_set_source_rgb(cr, r, g, b);
    cairo_set_line_width(cr, std::max(1.0, lineWidth));
    cairo_arc(cr, circle.cx, circle.base, circle.radius, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    return circle;
}

// Rays of different lengths fanning over a half circle from the middle of its base line.
void DrawPolarLevel(cairo_t* cr, double w, double h, double r, double g, double b)
{
    const auto [cx, base, radius] = StrokeHalfCircle(cr, w, h, h * 0.07, r, g, b);
    static constexpr double kLengths[] = {0.35, 0.6, 0.9, 0.7, 0.45};
    cairo_move_to(cr, cx, base);
    for (int k = 0; k < 5; ++k) {
        const double a = M_PI + M_PI * (k + 1) / 6.0;
        cairo_line_to(cr, cx + std::cos(a) * radius * kLengths[k], base + std::sin(a) * radius * kLengths[k]);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Dots scattered inside a half circle with its two 45 degree lines.
void DrawPolarSample(cairo_t* cr, double w, double h, double r, double g, double b)
{
    const auto [cx, base, radius] = StrokeHalfCircle(cr, w, h, h * 0.06, r, g, b);
    const double e = radius / std::sqrt(2.0);
    cairo_move_to(cr, cx - e, base - e);
    cairo_line_to(cr, cx, base);
    cairo_line_to(cr, cx + e, base - e);
    cairo_stroke(cr);
    static constexpr double kDots[][2] = {{-0.1, 0.5}, {0.15, 0.35}, {0.05, 0.7}, {-0.25, 0.3}, {0.3, 0.55}};
    for (const auto& dot : kDots) {
        cairo_arc(cr, cx + dot[0] * radius, base - dot[1] * radius, std::max(0.6, h * 0.06), 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A diamond with a narrow figure standing in it: the Lissajous picture of a nearly mono signal.
void DrawLissajous(cairo_t* cr, double w, double h, double r, double g, double b)
{
    const double cx = w / 2;
    const double cy = h / 2;
    const double c = std::min(w, h) * 0.46;
    cairo_set_source_rgb(cr, r, g, b);
    cairo_set_line_width(cr, std::max(1.0, h * 0.06));
    cairo_move_to(cr, cx, cy - c);
    cairo_line_to(cr, cx + c, cy);
    cairo_line_to(cr, cx, cy + c);
    cairo_line_to(cr, cx - c, cy);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, c * 0.25, c * 0.8);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
}

// A round slider handle: a filled disc with a darker ring and a grip line across it.
void DrawSliderHandle(cairo_t* cr, double w, double h, double r, double g, double b)
{
    const double size = std::min(w, h);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_arc(cr, w / 2, h / 2, size * 0.46, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, r * 0.45, g * 0.45, b * 0.45);
    cairo_set_line_width(cr, size * 0.08);
    cairo_arc(cr, w / 2, h / 2, size * 0.42, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.3, h / 2);
    cairo_line_to(cr, w * 0.7, h / 2);
    cairo_stroke(cr);
}

}  // namespace

const std::map<std::string, ComponentFigure>& ScopeFigures()
{
    static const std::map<std::string, ComponentFigure> figures = {
        {"scope-polar-level", DrawPolarLevel},
        {"scope-polar-sample", DrawPolarSample},
        {"scope-lissajous", DrawLissajous},
        {"slider-handle", DrawSliderHandle},
    };
    return figures;
}

}  // namespace ImageTool
