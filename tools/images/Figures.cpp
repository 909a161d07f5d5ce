#include "tools/images/Figures.h"

#include "tools/images/ScopeFigures.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "tools/images/GlyphStripFigures.h"

namespace ImageTool {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb ToRgb(uint32_t color)
{
    return {((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0, (color & 0xff) / 255.0};
}

// Figures draw in the entry's own units: (0, 0) to (width, height), whatever the scale.
using Figure = std::function<void(cairo_t*, double width, double height, Rgb color)>;

// A round badge with a question mark: the assistant's button.
void DrawAssistant(cairo_t* cr, double w, double h, Rgb color)
{
    const double size = std::min(w, h);
    const double cx = w / 2;
    const double cy = h / 2;
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_arc(cr, cx, cy, size * 0.46, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, cx, cy - size * 0.1, size * 0.15, M_PI, 2.4 * M_PI);
    cairo_line_to(cr, cx, cy + size * 0.1);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy + size * 0.27, size * 0.06, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A warning triangle with an exclamation mark.
void DrawAlert(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_move_to(cr, w / 2, h * 0.06);
    cairo_line_to(cr, w * 0.97, h * 0.92);
    cairo_line_to(cr, w * 0.03, h * 0.92);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_rectangle(cr, w * 0.45, h * 0.32, w * 0.1, h * 0.34);
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.45, h * 0.72, w * 0.1, h * 0.1);
    cairo_fill(cr);
}

// A filled triangle pointing the way a scroll bar's step button moves, on a solid square.
void DrawStepArrow(cairo_t* cr, double w, double h, Rgb color, double dx, double dy)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    const double cx = w / 2;
    const double cy = h / 2;
    const double r = std::min(w, h) * 0.3;
    // The tip along (dx, dy), the base across it.
    cairo_move_to(cr, cx + dx * r, cy + dy * r);
    cairo_line_to(cr, cx - dx * r - dy * r, cy - dy * r + dx * r);
    cairo_line_to(cr, cx - dx * r + dy * r, cy - dy * r - dx * r);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A bare triangle pointing along (dx, dy) on a transparent ground: an arrow that its user
// recolours, keeping the shape in the alpha channel.
void DrawArrowGlyph(cairo_t* cr, double w, double h, Rgb color, double dx, double dy)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    const double cx = w / 2;
    const double cy = h / 2;
    const double r = std::min(w, h) * 0.25;
    cairo_move_to(cr, cx + dx * r, cy + dy * r);
    cairo_line_to(cr, cx - dx * r - dy * r * 1.4, cy - dy * r + dx * r * 1.4);
    cairo_line_to(cr, cx - dx * r + dy * r * 1.4, cy - dy * r - dx * r * 1.4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A threshold handle: a flag across the whole height whose tip (the last third of the width)
// points along dx toward the track it marks, on a transparent ground.
void DrawPointer(cairo_t* cr, double w, double h, Rgb color, double dx)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    const double body = w * 2 / 3;
    if (dx > 0) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, body, 0);
        cairo_line_to(cr, w, h / 2);
        cairo_line_to(cr, body, h);
        cairo_line_to(cr, 0, h);
    } else {
        cairo_move_to(cr, w, 0);
        cairo_line_to(cr, w - body, 0);
        cairo_line_to(cr, 0, h / 2);
        cairo_line_to(cr, w - body, h);
        cairo_line_to(cr, w, h);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A combo box's drop-down arrow: a triangle pointing down across the whole width, on a transparent
// ground, so that it shows over any box colour.
void DrawCarrot(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w / 2, h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A menu row's submenu arrow: a triangle pointing right across the whole image, on a transparent
// ground; the menu recolours it to the row's text colour.
void DrawMenuArrow(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, h / 2);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The whole image in the colour: the pieces that a scroll bar's track and thumb are laid from.
void DrawSolid(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

Rgb Scaled(Rgb color, double factor)
{
    return {color.r * factor, color.g * factor, color.b * factor};
}

Rgb TowardsWhite(Rgb color, double amount)
{
    return {color.r + (1 - color.r) * amount, color.g + (1 - color.g) * amount, color.b + (1 - color.b) * amount};
}

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// A raised face with rounded corners: lit from the top left, shaded to the bottom right, so that
// every corner and edge of it differs (the faces of image buttons, and frames stretched from it).
void DrawBevel(cairo_t* cr, double w, double h, Rgb color)
{
    const double radius = std::min(2.5, std::min(w, h) / 4);
    RoundedRectangle(cr, 0, 0, w, h, radius);
    cairo_clip(cr);
    const Rgb shadow = Scaled(color, 0.55);
    cairo_set_source_rgb(cr, shadow.r, shadow.g, shadow.b);
    cairo_paint(cr);
    const Rgb light = TowardsWhite(color, 0.45);
    cairo_set_source_rgb(cr, light.r, light.g, light.b);
    cairo_rectangle(cr, 0, 0, w - 1, h - 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    cairo_fill(cr);
}

// A dialog's background panel for nine-slice stretching: a body in the colour with a darker rim
// and a light square mark in each corner, so that a stretched copy shows whether its corners kept
// their place. The marks lie within 8 units of the corners.
void DrawFramedPanel(cairo_t* cr, double w, double h, Rgb color)
{
    const Rgb rim = Scaled(color, 0.5);
    cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    cairo_fill(cr);
    const Rgb mark = TowardsWhite(color, 0.8);
    cairo_set_source_rgb(cr, mark.r, mark.g, mark.b);
    for (const double x : {3.0, w - 8}) {
        for (const double y : {3.0, h - 8}) {
            cairo_rectangle(cr, x, y, 5, 5);
            cairo_fill(cr);
        }
    }
}

// A product badge: a rounded square in the colour with a light ring inside; the centre keeps
// the colour.
void DrawBadge(cairo_t* cr, double w, double h, Rgb color)
{
    const double size = std::min(w, h);
    RoundedRectangle(cr, 0, 0, w, h, size * 0.22);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_fill(cr);
    const Rgb light = TowardsWhite(color, 0.8);
    cairo_set_source_rgb(cr, light.r, light.g, light.b);
    cairo_set_line_width(cr, size * 0.09);
    cairo_arc(cr, w / 2, h / 2, size * 0.3, 0, 2 * M_PI);
    cairo_stroke(cr);
}

// A word mark on a transparent ground: a band through the middle with upright strokes along it,
// like a row of letters; the middle row is the colour from end to end.
void DrawWordmark(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_rectangle(cr, 0, h * 0.4, w, h * 0.2);
    cairo_fill(cr);
    const double step = h * 0.6;
    for (double x = h * 0.1; x + h * 0.2 <= w; x += step) {
        RoundedRectangle(cr, x, h * 0.15, h * 0.2, h * 0.7, h * 0.08);
        cairo_fill(cr);
    }
}

// A name written out in the product's typeface (Roboto) on a transparent ground: the header's
// product name and maker's name. The text is as tall as the image allows and shrinks to fit its
// width, centred in the height and set from the left edge, where the header places it.
void DrawNameText(cairo_t* cr, double w, double h, Rgb color, const char* text, cairo_font_weight_t weight)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_select_font_face(cr, "Roboto", CAIRO_FONT_SLANT_NORMAL, weight);
    // Roboto's capitals stand about 0.71 of the size: these fill two thirds of the height.
    double size = h * 0.66 / 0.71;
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    if (extents.width > w - 1.0) {
        size *= (w - 1.0) / extents.width;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text, &extents);
    }
    // The capitals' middle on the image's middle: descenders may reach below it.
    const double capital = size * 0.71;
    cairo_move_to(cr, -extents.x_bearing, (h + capital) / 2.0);
    cairo_show_text(cr, text);
}

// A round lamp with a darker rim: the faces of on/off switches.
void DrawLamp(cairo_t* cr, double w, double h, Rgb color)
{
    const double size = std::min(w, h);
    const Rgb rim = Scaled(color, 0.5);
    cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
    cairo_arc(cr, w / 2, h / 2, size * 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_arc(cr, w / 2, h / 2, size * 0.33, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A radio button's face: a ring in the colour on a dark square, with a dot inside when checked.
void DrawRadioFace(cairo_t* cr, double w, double h, Rgb color, bool checked)
{
    const double size = std::min(w, h);
    const double cx = w / 2;
    const double cy = h / 2;
    cairo_set_source_rgb(cr, 0.1, 0.11, 0.13);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, size * 0.12);
    cairo_arc(cr, cx, cy, size * 0.38, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (checked) {
        cairo_arc(cr, cx, cy, size * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A radio button's ring, with its dot when checked, on a transparent ground: a colour overlay
// tints the picture, so only its alpha matters there.
void DrawRadioRing(cairo_t* cr, double w, double h, Rgb color, bool checked)
{
    const double size = std::min(w, h);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, size * 0.1);
    cairo_arc(cr, w / 2, h / 2, size * 0.4, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (checked) {
        cairo_arc(cr, w / 2, h / 2, size * 0.22, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A slider handle's frame: two arcs around the dot that the slider draws at (6..12, 6..12) of the
// 21 x 21 picture, opening left and right (horizontal) or up and down (vertical), on a transparent
// ground so that a colour overlay can tint them.
void DrawParentheses(cairo_t* cr, double w, double h, Rgb color, bool vertical)
{
    const double cx = w * 9.5 / 21;
    const double cy = h * 9.5 / 21;
    const double r = std::min(w, h) * 7.0 / 21;
    const double reach = M_PI / 3.2;
    const double first = vertical ? -M_PI / 2 : M_PI;
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, std::min(w, h) * 1.6 / 21);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const double middle : {first, first + M_PI}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, middle - reach, middle + reach);
        cairo_stroke(cr);
    }
}

// The crossover's power switch: a ring open at the top with a stroke through the gap, in one
// colour on a transparent ground, so that a tint recolours it whole.
void DrawPower(cairo_t* cr, double w, double h, Rgb color)
{
    const double size = std::min(w, h);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, size * 0.13);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2, h / 2 + size * 0.04, size * 0.34, -M_PI / 2 + 0.6, 1.5 * M_PI - 0.6);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, h * 0.1);
    cairo_line_to(cr, w / 2, h * 0.48);
    cairo_stroke(cr);
}

// The crossover's solo switch: a ring around an "S" of two half circles, in one colour on a
// transparent ground.
void DrawSolo(cairo_t* cr, double w, double h, Rgb color)
{
    const double size = std::min(w, h);
    const double cx = w / 2;
    const double cy = h / 2;
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, size * 0.1);
    cairo_arc(cr, cx, cy, size * 0.44, 0, 2 * M_PI);
    cairo_stroke(cr);
    const double r = size * 0.12;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The upper bow from its right end over the top to the middle, the lower one on to its left end.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy - r, r, 0, -1.5 * M_PI);
    cairo_arc(cr, cx, cy + r, r, -M_PI / 2, M_PI);
    cairo_stroke(cr);
}

// Two chain links across the diagonal, drawn as rings on a transparent ground: the check box
// tints the picture, so only its alpha matters.
void DrawLink(cairo_t* cr, double w, double h, Rgb color)
{
    const double side = std::min(w, h);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, side * 1.5 / 12);
    for (const double at : {0.36, 0.64}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * at, h * (1.0 - at), side * 0.22, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
}

// An external link: an open square with an arrow leaving it from the middle towards the top
// right, where the square is open.
void DrawExternalLink(cairo_t* cr, double w, double h, Rgb color)
{
    const double side = std::min(w, h);
    const double x0 = (w - side) / 2;
    const double y0 = (h - side) / 2;
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, side * 1.5 / 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x0 + side * 0.45, y0 + side * 0.2);
    cairo_line_to(cr, x0 + side * 0.15, y0 + side * 0.2);
    cairo_line_to(cr, x0 + side * 0.15, y0 + side * 0.85);
    cairo_line_to(cr, x0 + side * 0.8, y0 + side * 0.85);
    cairo_line_to(cr, x0 + side * 0.8, y0 + side * 0.55);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + side * 0.45, y0 + side * 0.55);
    cairo_line_to(cr, x0 + side * 0.88, y0 + side * 0.12);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + side * 0.6, y0 + side * 0.12);
    cairo_line_to(cr, x0 + side * 0.88, y0 + side * 0.12);
    cairo_line_to(cr, x0 + side * 0.88, y0 + side * 0.4);
    cairo_stroke(cr);
}

// The editor's resize grip: three diagonal ridges towards the bottom right corner.
void DrawResizeGrip(cairo_t* cr, double w, double h, Rgb color)
{
    const double side = std::min(w, h);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, side / 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const double at : {0.25, 0.5, 0.75}) {
        cairo_move_to(cr, w - side * 0.1, h - side * (1.0 - at));
        cairo_line_to(cr, w - side * (1.0 - at), h - side * 0.1);
        cairo_stroke(cr);
    }
}

// A knob's film strip: square frames one below the other, each the round body with its rim and a
// pointer, turned by 270 degrees clockwise from lower left (first frame) to lower right (last).
void DrawKnobStrip(cairo_t* cr, double w, double h, Rgb color)
{
    const double side = std::min(w, h);
    const int frames = std::max(1, static_cast<int>(h / w));
    for (int i = 0; i < frames; ++i) {
        const double cx = w / 2;
        const double cy = side * i + side / 2;
        const double share = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0;
        const double angle = 1.25 * M_PI - share * 1.5 * M_PI;
        cairo_set_source_rgb(cr, color.r, color.g, color.b);
        cairo_arc(cr, cx, cy, side * 0.44, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_set_line_width(cr, side * 0.05);
        cairo_arc(cr, cx, cy, side * 0.42, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, side * 0.1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx + std::cos(angle) * side * 0.1, cy - std::sin(angle) * side * 0.1);
        cairo_line_to(cr, cx + std::cos(angle) * side * 0.34, cy - std::sin(angle) * side * 0.34);
        cairo_stroke(cr);
    }
}

// A busy indicator's film strip: square frames side by side, as many as the strip's aspect gives
// (eight for the busy indicator's), each a ring of eight dots in which the frame's own dot is lit
// (clockwise from the top, round again after the eighth) and the others are faint.
void DrawBusyStrip(cairo_t* cr, double w, double h, Rgb color)
{
    constexpr int kDots = 8;
    const int frames = std::max(1, static_cast<int>(std::lround(w / h)));
    const double side = std::min(w / frames, h);
    for (int frame = 0; frame < frames; ++frame) {
        const double cx = side * (frame + 0.5);
        const double cy = h / 2;
        for (int dot = 0; dot < kDots; ++dot) {
            const double angle = 2 * M_PI * dot / kDots - M_PI / 2;
            cairo_set_source_rgba(cr, color.r, color.g, color.b, dot == frame % kDots ? 1.0 : 0.25);
            // At least half a pixel wide, so that a tiny strip drawn without smoothing keeps its dots.
            cairo_arc(cr, cx + std::cos(angle) * side * 0.34, cy + std::sin(angle) * side * 0.34,
                      std::max(side * 0.11, 0.75), 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
}

// A thumb wheel seen from its edge: a cylinder shaded darker towards its top and bottom, with
// ridges across it. Frame 1 to 6 turn the ridges by a sixth of their spacing each, so that the
// frames shown in turn make the wheel roll.
void DrawThumbWheel(cairo_t* cr, double w, double h, Rgb color, int frame)
{
    const double top = 1.0;
    const double bottom = h - 1.0;
    const double radius = (bottom - top) / 2;
    const double middle = top + radius;
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, top, 0, bottom);
    const Rgb dark = Scaled(color, 0.25);
    const Rgb light = TowardsWhite(color, 0.25);
    cairo_pattern_add_color_stop_rgb(shade, 0.0, dark.r, dark.g, dark.b);
    cairo_pattern_add_color_stop_rgb(shade, 0.5, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(shade, 1.0, dark.r, dark.g, dark.b);
    RoundedRectangle(cr, 3, top, w - 6, bottom - top, 3);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    // Ridges every 22.5 degrees of the wheel's turn, each a dark line with a light edge below.
    const double spacing = M_PI / 8;
    const double phase = spacing * (frame - 1) / 6.0;
    cairo_set_line_width(cr, 1.0);
    for (double angle = phase; angle < M_PI; angle += spacing) {
        if (angle <= 0.05)
            continue;
        const double y = middle - radius * std::cos(angle);
        const double depth = std::sin(angle);
        const Rgb ridge = Scaled(color, 0.15);
        cairo_set_source_rgba(cr, ridge.r, ridge.g, ridge.b, 0.35 + 0.6 * depth);
        cairo_move_to(cr, 4, y);
        cairo_line_to(cr, w - 4, y);
        cairo_stroke(cr);
        const Rgb edge = TowardsWhite(color, 0.5);
        cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, 0.5 * depth);
        cairo_move_to(cr, 4, y + 1);
        cairo_line_to(cr, w - 4, y + 1);
        cairo_stroke(cr);
    }
    // The frame the wheel turns in.
    cairo_set_source_rgb(cr, dark.r, dark.g, dark.b);
    RoundedRectangle(cr, 2.5, top - 0.5, w - 5, bottom - top + 1, 3);
    cairo_stroke(cr);
}

// A pair of arrows, one pointing up above one pointing down, across a narrow image: the sign that
// a thumb wheel turns both ways. The control recolours them.
void DrawThumbArrows(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    const double half = w / 2;
    cairo_move_to(cr, 0, h * 0.36);
    cairo_line_to(cr, half, h * 0.2);
    cairo_line_to(cr, w, h * 0.36);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 0, h * 0.64);
    cairo_line_to(cr, half, h * 0.8);
    cairo_line_to(cr, w, h * 0.64);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A dialog's common button: a rounded block in the colour with its word centred in white, or a
// question mark for the help button; without a word the block alone. The active picture is the
// same block in a brighter colour.
// The word centred in bold at that share of the height, shrunk to fit that share of the width.
void ShowCentredWord(cairo_t* cr, double w, double h, const char* word, double heightShare, double widthShare)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * heightShare);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, word, &extents);
    if (extents.width > w * widthShare) {
        cairo_set_font_size(cr, h * heightShare * w * widthShare / extents.width);
        cairo_text_extents(cr, word, &extents);
    }
    cairo_move_to(cr, (w - extents.width) / 2 - extents.x_bearing, (h - extents.height) / 2 - extents.y_bearing);
    cairo_show_text(cr, word);
}

void DrawCommonButton(cairo_t* cr, double w, double h, Rgb color, const char* word)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    RoundedRectangle(cr, 0, 0, w, h, std::min(w, h) * 0.3);
    cairo_fill(cr);
    if (word == nullptr)
        return;
    cairo_set_source_rgb(cr, 1, 1, 1);
    ShowCentredWord(cr, w, h, word, 0.42, 0.86);
}

// A link icon: the sign alone, bold and filling the picture, on a clear ground; the button tints
// whatever is opaque with its state's colour, so the sign must be the shape itself.
void DrawSignIcon(cairo_t* cr, double w, double h, Rgb color, const char* sign)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    ShowCentredWord(cr, w, h, sign, 0.9, 0.95);
}

// The I/O fader's cap: a bevelled block with a dark groove across its middle, where the gain is
// read off the scale.
void DrawFaderHandle(cairo_t* cr, double w, double h, Rgb color)
{
    DrawBevel(cr, w, h, color);
    const Rgb groove = Scaled(color, 0.35);
    cairo_set_source_rgb(cr, groove.r, groove.g, groove.b);
    cairo_rectangle(cr, 1, h / 2 - 1, w - 2, 2);
    cairo_fill(cr);
    const Rgb rib = Scaled(color, 0.7);
    cairo_set_source_rgb(cr, rib.r, rib.g, rib.b);
    for (const double at : {0.2, 0.32, 0.68, 0.8}) {
        cairo_rectangle(cr, 2, h * at, w - 4, 1);
        cairo_fill(cr);
    }
}

// The meters' scanlines: every other row a dark line, from the second row on, the rows between
// clear; the panel draws them at a quarter of its alpha.
void DrawScanlines(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    for (double y = 1; y < h; y += 2) {
        cairo_rectangle(cr, 0, y, w, 1);
        cairo_fill(cr);
    }
}

// A check mark across the image, in a round-capped stroke: the family check box draws it over
// its round box while checked.
void DrawTick(cairo_t* cr, double w, double h, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_set_line_width(cr, std::min(w, h) * 0.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, w * 0.12, h * 0.55);
    cairo_line_to(cr, w * 0.4, h * 0.85);
    cairo_line_to(cr, w * 0.88, h * 0.15);
    cairo_stroke(cr);
}

// Three dots a pixel wide with two pixels between them, along the top row: an ellipsis mark.
void DrawDots(cairo_t* cr, double w, double, Rgb color)
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    for (double x = 0; x + 1 <= w; x += 3)
        cairo_rectangle(cr, x, 0, 1, 1);
    cairo_fill(cr);
}

// An options page's tab: a block in the colour with its top corners rounded within the 3-pixel
// top edge and a lighter rim along the top, so that it stretches as a nine-patch of edges 5, 5,
// 3 and 3 without bending its corners.
void DrawOptionsTab(cairo_t* cr, double w, double h, Rgb color)
{
    const double r = 3;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, 0, r);
    cairo_arc(cr, r, r, r, M_PI, 1.5 * M_PI);
    cairo_line_to(cr, w - r, 0);
    cairo_arc(cr, w - r, r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    cairo_fill(cr);
    // The corner squares stay clear of the arcs' faint fringe, as every rounded figure's do.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_rectangle(cr, w - 1, 0, 1, 1);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const Rgb rim = TowardsWhite(color, 0.3);
    cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
    cairo_rectangle(cr, r, 0, w - 2 * r, 1);
    cairo_fill(cr);
}

// Pixel figures: whatever the scale, each unit square is filled whole.
void FillPixels(cairo_t* cr, Rgb color, void (*add)(cairo_t*))
{
    cairo_set_source_rgb(cr, color.r, color.g, color.b);
    add(cr);
    cairo_fill(cr);
}

// A dynamics curve's joint: a disc in the colour with a dark rim, a letter in the middle when it
// names its stage ("C", "L"); selected, a light ring around it.
void DrawCurveNode(cairo_t* cr, double w, double h, Rgb color, const char* letter, bool selected)
{
    const double size = std::min(w, h);
    const double cx = w / 2;
    const double cy = h / 2;
    const Rgb rim = Scaled(color, 0.45);
    cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
    cairo_arc(cr, cx, cy, size * 0.46, 0, 2 * M_PI);
    cairo_fill(cr);
    const Rgb face = selected ? TowardsWhite(color, 0.35) : color;
    cairo_set_source_rgb(cr, face.r, face.g, face.b);
    cairo_arc(cr, cx, cy, size * 0.36, 0, 2 * M_PI);
    cairo_fill(cr);
    if (selected) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, size * 0.08);
        cairo_arc(cr, cx, cy, size * 0.42, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    if (letter == nullptr)
        return;
    cairo_set_source_rgb(cr, 0.08, 0.09, 0.1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size * 0.5);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, letter, &extents);
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    cairo_show_text(cr, letter);
}

const std::map<std::string, Figure>& Figures()
{
    static std::map<std::string, Figure> figures = {
        {"assistant", DrawAssistant},
        {"alert", DrawAlert},
        {"arrow-up", [](cairo_t* cr, double w, double h, Rgb c) { DrawStepArrow(cr, w, h, c, 0, -1); }},
        {"arrow-down", [](cairo_t* cr, double w, double h, Rgb c) { DrawStepArrow(cr, w, h, c, 0, 1); }},
        {"arrow-left", [](cairo_t* cr, double w, double h, Rgb c) { DrawStepArrow(cr, w, h, c, -1, 0); }},
        {"arrow-right", [](cairo_t* cr, double w, double h, Rgb c) { DrawStepArrow(cr, w, h, c, 1, 0); }},
        {"glyph-up", [](cairo_t* cr, double w, double h, Rgb c) { DrawArrowGlyph(cr, w, h, c, 0, -1); }},
        {"glyph-down", [](cairo_t* cr, double w, double h, Rgb c) { DrawArrowGlyph(cr, w, h, c, 0, 1); }},
        {"glyph-left", [](cairo_t* cr, double w, double h, Rgb c) { DrawArrowGlyph(cr, w, h, c, -1, 0); }},
        {"glyph-right", [](cairo_t* cr, double w, double h, Rgb c) { DrawArrowGlyph(cr, w, h, c, 1, 0); }},
        {"pointer-left", [](cairo_t* cr, double w, double h, Rgb c) { DrawPointer(cr, w, h, c, -1); }},
        {"pointer-right", [](cairo_t* cr, double w, double h, Rgb c) { DrawPointer(cr, w, h, c, 1); }},
        {"solid", DrawSolid},
        {"bevel", DrawBevel},
        {"framed-panel", DrawFramedPanel},
        {"lamp", DrawLamp},
        {"radio-on", [](cairo_t* cr, double w, double h, Rgb c) { DrawRadioFace(cr, w, h, c, true); }},
        {"radio-off", [](cairo_t* cr, double w, double h, Rgb c) { DrawRadioFace(cr, w, h, c, false); }},
        {"ring-on", [](cairo_t* cr, double w, double h, Rgb c) { DrawRadioRing(cr, w, h, c, true); }},
        {"ring-off", [](cairo_t* cr, double w, double h, Rgb c) { DrawRadioRing(cr, w, h, c, false); }},
        {"carrot", DrawCarrot},
        {"menu-arrow", DrawMenuArrow},
        {"parentheses-h", [](cairo_t* cr, double w, double h, Rgb c) { DrawParentheses(cr, w, h, c, false); }},
        {"parentheses-v", [](cairo_t* cr, double w, double h, Rgb c) { DrawParentheses(cr, w, h, c, true); }},
        {"power", DrawPower},
        {"solo", DrawSolo},
        {"link", DrawLink},
        {"external-link", DrawExternalLink},
        {"resize-grip", DrawResizeGrip},
        {"badge", DrawBadge},
        {"wordmark", DrawWordmark},
        {"name-product", [](cairo_t* cr, double w, double h,
                            Rgb c) { DrawNameText(cr, w, h, c, "Pellux Imager", CAIRO_FONT_WEIGHT_BOLD); }},
        {"name-maker", [](cairo_t* cr, double w, double h,
                          Rgb c) { DrawNameText(cr, w, h, c, "Tavrion", CAIRO_FONT_WEIGHT_NORMAL); }},
        {"busy-strip", DrawBusyStrip},
        {"thumbwheel-1", [](cairo_t* cr, double w, double h, Rgb c) { DrawThumbWheel(cr, w, h, c, 1); }},
        {"thumbwheel-2", [](cairo_t* cr, double w, double h, Rgb c) { DrawThumbWheel(cr, w, h, c, 2); }},
        {"thumbwheel-3", [](cairo_t* cr, double w, double h, Rgb c) { DrawThumbWheel(cr, w, h, c, 3); }},
        {"thumbwheel-4", [](cairo_t* cr, double w, double h, Rgb c) { DrawThumbWheel(cr, w, h, c, 4); }},
        {"thumbwheel-5", [](cairo_t* cr, double w, double h, Rgb c) { DrawThumbWheel(cr, w, h, c, 5); }},
        {"thumbwheel-6", [](cairo_t* cr, double w, double h, Rgb c) { DrawThumbWheel(cr, w, h, c, 6); }},
        {"thumb-arrows", DrawThumbArrows},
        {"knob-strip", DrawKnobStrip},
        {"tick", DrawTick},
        {"dots", DrawDots},
        {"common-ok", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "OK"); }},
        {"common-cancel", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Cancel"); }},
        {"common-reset", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Reset"); }},
        {"common-help", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "?"); }},
        {"common-dont-save",
         [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Don't Save"); }},
        {"common-save", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Save"); }},
        {"common-delete", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Delete"); }},
        {"common-keep", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Keep"); }},
        // The history window's buttons and the header toolbar's, each a block with its word or sign.
        {"common-close", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Close"); }},
        {"common-clear", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Clear"); }},
        // The block alone, for a button that draws its caption over its picture (the history
        // window's recall and store buttons): a word of the picture's own would show twice.
        {"common-plain", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, nullptr); }},
        {"common-options", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "O"); }},
        {"common-history", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "H"); }},
        {"common-undo", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "<"); }},
        {"fader-handle", DrawFaderHandle},
        {"scanlines", DrawScanlines},
        {"caption-io", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "IO"); }},
        {"caption-bypass", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Bypass"); }},
        {"caption-plus", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "+"); }},
        {"caption-minus", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "-"); }},
        {"caption-ms", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "M/S"); }},
        {"caption-mono", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Mono"); }},
        {"caption-st", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "ST"); }},
        {"caption-lr", [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "L/R"); }},
        // The dynamics curve's joints: plain, and naming the compressor and the limiter stage.
        {"curve-node", [](cairo_t* cr, double w, double h, Rgb c) { DrawCurveNode(cr, w, h, c, nullptr, false); }},
        {"curve-node-selected",
         [](cairo_t* cr, double w, double h, Rgb c) { DrawCurveNode(cr, w, h, c, nullptr, true); }},
        {"curve-node-c", [](cairo_t* cr, double w, double h, Rgb c) { DrawCurveNode(cr, w, h, c, "C", false); }},
        {"curve-node-c-selected",
         [](cairo_t* cr, double w, double h, Rgb c) { DrawCurveNode(cr, w, h, c, "C", true); }},
        {"curve-node-l", [](cairo_t* cr, double w, double h, Rgb c) { DrawCurveNode(cr, w, h, c, "L", false); }},
        {"curve-node-l-selected",
         [](cairo_t* cr, double w, double h, Rgb c) { DrawCurveNode(cr, w, h, c, "L", true); }},
        // The I/O panel's glyph strips, in pixels of their own (GlyphStripFigures.cpp).
        {"glyphs-small", [](cairo_t* cr, double, double, Rgb c) { FillPixels(cr, c, AddSmallGlyphStrip); }},
        {"glyphs-smallest", [](cairo_t* cr, double, double, Rgb c) { FillPixels(cr, c, AddSmallestGlyphStrip); }},
        // The options pages' tab buttons.
        {"options-tab", DrawOptionsTab},
        // The General options page's update buttons and the Community page's link icons.
        {"caption-download-desk",
         [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Download Update Desk"); }},
        {"caption-check-now",
         [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Check Now"); }},
        {"caption-update-now",
         [](cairo_t* cr, double w, double h, Rgb c) { DrawCommonButton(cr, w, h, c, "Update Now"); }},
        {"community-facebook", [](cairo_t* cr, double w, double h, Rgb c) { DrawSignIcon(cr, w, h, c, "f"); }},
        {"community-twitter", [](cairo_t* cr, double w, double h, Rgb c) { DrawSignIcon(cr, w, h, c, "t"); }},
        {"community-instagram", [](cairo_t* cr, double w, double h, Rgb c) { DrawSignIcon(cr, w, h, c, "ig"); }},
        {"community-youtube", [](cairo_t* cr, double w, double h, Rgb c) { DrawSignIcon(cr, w, h, c, "yt"); }},
        {"community-maker", [](cairo_t* cr, double w, double h, Rgb c) { DrawSignIcon(cr, w, h, c, "T"); }},
    };
    static const bool joined = [] {
        for (const auto& [name, figure] : ScopeFigures())
            figures.emplace(name,
                            [figure](cairo_t* cr, double w, double h, Rgb c) { figure(cr, w, h, c.r, c.g, c.b); });
        return true;
    }();
    (void)joined;
    return figures;
}

}  // namespace

std::vector<std::string> FigureNames()
{
    std::vector<std::string> names;
    for (const auto& [name, figure] : Figures())
        names.push_back(name);
    return names;
}

RgbaImage DrawFigure(const ImageEntry& entry, int scale)
{
    const auto found = Figures().find(entry.figure);
    if (found == Figures().end())
        throw ListError("\"" + entry.path + "\": unknown figure \"" + entry.figure + "\"");
    RgbaImage image;
    image.width = entry.width * scale;
    image.height = entry.height * scale;
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw ListError("\"" + entry.path + "\": cairo has no surface for it");
    {
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
        if (entry.kind == PngKind::Palette)
            cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_scale(cr.get(), scale, scale);
        found->second(cr.get(), entry.width, entry.height, ToRgb(entry.color));
    }
    cairo_surface_flush(surface.get());

    // Cairo's pixels are native-endian premultiplied ARGB words; the PNG takes straight RGBA bytes.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    image.rgba.reserve(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            for (const int shift : {16, 8, 0}) {
                const uint32_t c = (p >> shift) & 0xff;
                image.rgba.push_back(a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)));
            }
            image.rgba.push_back(static_cast<uint8_t>(a));
        }
    }
    return image;
}

void ReleaseFigureFonts()
{
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace ImageTool
