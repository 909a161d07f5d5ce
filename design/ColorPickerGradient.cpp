/*
 * Converts colours between HSV and RGB, and paints and drives the colour picker's two gradient
 * controls. A press captures the mouse; the press and the moves that follow turn the pointer into
 * a row or marker counted from the bottom, which is clamped, stored, repainted and emitted as
 * fractions with fromUser true. Values set by the owner take the same path with fromUser false, so
 * that flag is how a listener tells the two apart. Painting reads the public mode and fixed
 * channel fields as they stand at that moment.
 */
#include "design/ColorPickerGradient.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/core/FrameCodes.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/DrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

// The clamp matters to the packing of pixels: a channel above 255 would spill into the bits of its
// neighbour, and a negative double has no defined conversion to uint32_t.
double Clamp255(double value)
{
    return std::clamp(value * 255.0, 0.0, 255.0);
}

double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Each channel truncated.
uint32_t Truncated(double r, double g, double b)
{
    // 127.5 becomes 127 here, while the field rounds the same channel to 128.
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// The window's capture ends with the button.
void EndCapture(Window& window)
{
    FrameInput* const input = FrameInput::Of(window.GetFrame());
    if (input != nullptr && input->GetCaptureWindow() != nullptr)
        input->ReleaseMouseCapture(input->GetCaptureWindow());
}

// A move counts as part of a drag while either button is down, or while this window holds the
// capture even if the modifiers name no button.
bool Tracks(const Window& window, uint32_t modifiers)
{
    const FrameInput* const input = FrameInput::Of(window.GetFrame());
    return (modifiers & (FrameCodes::kLeftButton | FrameCodes::kRightButton)) != 0 ||
           (input != nullptr && input->GetCaptureWindow() == &window);
}

}  // namespace

// Splits the hue circle into six sectors, in each of which one channel is v, one is p, and the
// third falls (q) or rises (t) with f. For h 0.25, s 1, v 1: scaled is 1.5, so sector 1 with f
// 0.5, q 0.5 and p 0, giving 127.5, 255, 0.
void HSVToRGB(double h, double s, double v, double& r, double& g, double& b)
{
    const double scaled = 6.0 * h;
    const double i = std::floor(scaled);
    const double f = scaled - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - f * s);
    const double t = v * (1.0 - (1.0 - f) * s);
    // A hue of 1 gives i 6 and folds to sector 0 with f 0, which is red again. The remainder of a
    // negative number is negative in C++, so a hue of -0.1 gives -1 and needs the 6 added to reach
    // sector 5.
    int sector = static_cast<int>(i) % 6;
    if (sector < 0)
        sector += 6;
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
}

// The largest channel picks the third of the circle and the difference of the other two places the
// hue within it. Pure blue gives 0 / 1 + 4 = 4, then 4 / 6, about 0.667.
void RGBToHSV(double r, double g, double b, double& h, double& s, double& v)
{
    r /= 255.0;
    g /= 255.0;
    b /= 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    v = max;
    s = max == 0.0 ? 0.0 : (max - min) / max;
    // Returning here also keeps the divisions by d below from dividing by zero.
    if (max == min) {
        h = 0.0;
        return;
    }
    const double d = max - min;
    // With red largest and blue above green the quotient is negative; adding 6 brings it to the
    // upper end of the circle, so the hue stays in [0, 1].
    if (max == r)
        h = (g - b) / d + (b > g ? 6.0 : 0.0);
    else if (max == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    h /= 6.0;
}

// --- The strip ---------------------------------------------------------------------------------------

void ColorPickerGradient1D::SetPosition(int position, bool fromUser)
{
    const int h = GetHeight();
    // The inner max keeps the upper bound from falling below 0 on a strip without height, where
    // std::clamp would be undefined.
    const int p = std::clamp(position, 0, std::max(0, h - 1));
    // Hue wraps: dragged past an end, the marker stays rather than jumping to the other.
    if (mode == 0 && h > 1 && ((p == 0 && position_ == h - 1) || (p == h - 1 && position_ == 0)))
        return;
    position_ = p;
    InvalidateWhole();
    ValueChanged.Emit(h > 1 ? Clamp01(static_cast<double>(p) / (h - 1)) : 0.0, fromUser);
}

// The value is truncated to a row and the row's own fraction is emitted: with a height of 101,
// 0.509 gives row 50 and emits 0.5. The end-to-end rule for hue holds here too, so 1 asked for
// while the marker is at row 0 moves and emits nothing.
void ColorPickerGradient1D::SetValue(double value)
{
    SetPosition(static_cast<int>((GetHeight() - 1) * value), false);
}

void ColorPickerGradient1D::Paint(DrawContext& dc)
{
    const int h = GetHeight();
    const int w = GetWidth();
    const uint8_t alpha = GetEffectiveAlpha();
    for (int i = 0; i < h; ++i) {
        const double value = h > 1 ? Clamp01(static_cast<double>(i) / (h - 1)) : 0.0;
        double r = 0.0, g = 0.0, b = 0.0;
        // The hue strip ignores the two other channels, so its hues stay visible when the current
        // colour is grey or black.
        if (mode == 0)
            HSVToRGB(value, 1.0, 0.5, r, g, b);
        else if (mode == 1)
            HSVToRGB(firstOther, value, secondOther, r, g, b);
        else
            HSVToRGB(firstOther, secondOther, value, r, g, b);
        dc.DrawLine(Point(3, h - 1 - i), Point(w - 4, h - 1 - i), Truncated(r, g, b), true, alpha, 1.0f);
    }
    // The marker spans the full width while the gradient is inset, so it shows at both sides even
    // over a pale row.
    dc.DrawLine(Point(0, h - 1 - position_), Point(w - 1, h - 1 - position_), 0xFFFFFFFFu, false, 255, 1.0f);
}

bool ColorPickerGradient1D::OnLeftDown(const Point& point, uint32_t)
{
    if (FrameInput* const input = FrameInput::Of(GetFrame()))
        input->SetMouseCapture(this);
    SetPosition(GetHeight() - 1 - point.y, true);
    return true;
}

bool ColorPickerGradient1D::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (!Tracks(*this, modifiers))
        return false;
    SetPosition(GetHeight() - 1 - point.y, true);
    return true;
}

bool ColorPickerGradient1D::OnLeftUp(const Point&, uint32_t)
{
    EndCapture(*this);
    return true;
}

// --- The field ---------------------------------------------------------------------------------------

void ColorPickerGradient2D::SetPoint(const Point& point, bool fromUser)
{
    const int w = GetWidth();
    const int h = GetHeight();
    marker_ = Point(std::clamp(point.x, 0, std::max(0, w - 1)), std::clamp(point.y, 0, std::max(0, h - 1)));
    InvalidateWhole();
    PositionChanged.Emit(w > 1 ? static_cast<double>(marker_.x) / (w - 1) : 0.0,
                         h > 1 ? static_cast<double>(marker_.y) / (h - 1) : 0.0, fromUser);
}

void ColorPickerGradient2D::SetValues(double x, double y)
{
    // Rounded to the nearest pixel, unlike the strip's truncation.
    SetPoint(Point(static_cast<int32_t>(std::lround((GetWidth() - 1) * x)),
                   static_cast<int32_t>(std::lround((GetHeight() - 1) * y))),
             false);
}

void ColorPickerGradient2D::Paint(DrawContext& dc)
{
    const std::shared_ptr<Native::DIBSection> section = dc.GetDIBSection();
    const int w = GetWidth();
    const int h = GetHeight();
    if (section != nullptr && section->pixels != nullptr && w > 0 && h > 0) {
        // Only whole scales are used, and at least 1: a scale of 1.5 becomes 2.
        const int s = std::max(1, static_cast<int>(std::lround(dc.GetScale())));
        const Point origin = dc.GetOrigin();
        const int left = origin.x * s;
        const int top = origin.y * s;
        // Device rows and columns are cut at the bitmap's end, so the loops below cannot write
        // past it. An origin left of or above the bitmap skips the gradient altogether, and only
        // the cross is drawn.
        const int m = std::min(s * h, section->height - top);
        const int n = std::min(s * w, section->width - left);
        if (left >= 0 && top >= 0 && m > 0 && n > 0) {
            const double xDivisor = n > 1 ? n - 1 : 1;
            const double yDivisor = m > 1 ? m - 1 : 1;
            const double c = fixedValue;
            // One loop per mode, so that the inner loop carries no choice of channels.
            const auto fill = [&](auto place) {
                for (int i = 0; i < m; ++i) {
                    // The stride counts pixels, not bytes, since it is added to a uint32_t
                    // pointer.
                    uint32_t* const row = section->pixels + static_cast<ptrdiff_t>(top + i) * section->stride + left;
                    const double fy = m > 1 ? (s * h - 1 - i) / yDivisor : 0.0;
                    for (int j = 0; j < n; ++j) {
                        double r = 0.0, g = 0.0, b = 0.0;
                        place(j / xDivisor, fy, r, g, b);
                        row[j] = 0xFF000000u | static_cast<uint32_t>(std::lround(r)) << 16 |
                                 static_cast<uint32_t>(std::lround(g)) << 8 | static_cast<uint32_t>(std::lround(b));
                    }
                }
            };
            if (mode == 0)
                fill([c](double fx, double fy, double& r, double& g, double& b) { HSVToRGB(c, fx, fy, r, g, b); });
            else if (mode == 1)
                fill([c](double fx, double fy, double& r, double& g, double& b) { HSVToRGB(fx, c, fy, r, g, b); });
            else
                fill([c](double fx, double fy, double& r, double& g, double& b) { HSVToRGB(fx, fy, c, r, g, b); });
        }
    }
    // The marker counts from the bottom and drawing from the top, hence the flip. The black cross
    // goes first, one pixel right and down, so that the white one lies over it.
    const int x = marker_.x;
    const int y = h - 1 - marker_.y;
    dc.DrawLine(Point(x - 4, y + 1), Point(x + 6, y + 1), 0xFF000000u, false, 255, 1.0f);
    dc.DrawLine(Point(x + 1, y - 4), Point(x + 1, y + 6), 0xFF000000u, false, 255, 1.0f);
    dc.DrawLine(Point(x - 5, y), Point(x + 5, y), 0xFFFFFFFFu, false, 255, 1.0f);
    dc.DrawLine(Point(x, y - 5), Point(x, y + 5), 0xFFFFFFFFu, false, 255, 1.0f);
}

bool ColorPickerGradient2D::OnLeftDown(const Point& point, uint32_t)
{
    if (FrameInput* const input = FrameInput::Of(GetFrame()))
        input->SetMouseCapture(this);
    // Window coordinates grow downwards: in a field 100 high, y 99 becomes row 0.
    SetPoint(Point(point.x, GetHeight() - 1 - point.y), true);
    return true;
}

bool ColorPickerGradient2D::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (!Tracks(*this, modifiers))
        return false;
    SetPoint(Point(point.x, GetHeight() - 1 - point.y), true);
    return true;
}

bool ColorPickerGradient2D::OnLeftUp(const Point&, uint32_t)
{
    EndCapture(*this);
    return true;
}

}  // namespace UI
