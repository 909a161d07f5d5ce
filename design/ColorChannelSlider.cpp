/*
 * Paints a colour gradient one pixel column at a time and turns mouse presses and drags into a
 * position. Paint gets each column's value from ValueAtColumn and its colour from ColumnColor,
 * then places the mark from the current position. The mouse handlers share DragTo, which sets the
 * position and emits the signal, and dragging_, which holds from press to release.
 */
#include "design/ColorChannelSlider.h"

#include <cmath>

#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

constexpr uint32_t kDarkSquare = 0xFF646464u;
constexpr uint32_t kLightSquare = 0xFF969696u;
constexpr int32_t kSquare = 5;
// The track leaves room above for the position mark.
constexpr int32_t kTrackTop = 3;

// Replaces one byte of base by v, which must not exceed 255 because it is shifted unmasked.
// Channels 0 to 2 also force alpha to 255: base 0x80112233 with v 0xFF gives 0xFF11FF33 for
// channel 1.
uint32_t ColumnColor(int channel, uint32_t base, uint32_t v)
{
    switch (channel) {
    case 0:
        return 0xFF000000u | (v << 16) | (base & 0x0000FFFFu);
    case 1:
        return 0xFF000000u | (base & 0x00FF00FFu) | (v << 8);
    case 2:
        return 0xFF000000u | (base & 0x00FFFF00u) | v;
    case 3:
        return (v << 24) | (base & 0x00FFFFFFu);
    default:
        return base;
    }
}

}  // namespace

ColorChannelSlider::ColorChannelSlider(Frame* frame, Window* parent, const String& name, int channel)
    : Slider(frame, parent, name, 255), channel_(channel)
{
}

uint32_t ColorChannelSlider::ValueAtColumn(int32_t column, int32_t width)
{
    if (width <= 0)
        return 0;
    return static_cast<uint32_t>(std::lround(255.0f * static_cast<float>(column) / static_cast<float>(width)));
}

void ColorChannelSlider::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (channel_ == 3) {
        // Squares down each column alternate; a column starts where the one before would have
        // gone on, which gives a checkerboard for an even count of squares per column.
        bool dark = true;
        for (int32_t x = 0; x < w; x += kSquare) {
            for (int32_t y = kTrackTop; y < h - kTrackTop; y += kSquare) {
                dc.DrawRect(Rect(x, x + kSquare - 1, y, y + kSquare - 1), DrawContext::kFill,
                            dark ? kDarkSquare : kLightSquare, 255);
                dark = !dark;
            }
        }
    }
    for (int32_t i = 0; i < w; ++i) {
        const uint32_t color = ColumnColor(channel_, baseColor, ValueAtColumn(i, w));
        // The colour's own alpha byte is the line's opacity: 255 for channels 0 to 2, the column's
        // value for channel 3, so the squares fade out towards the right.
        dc.DrawLine(Point(i, kTrackTop), Point(i, h - kTrackTop), color, false, static_cast<uint8_t>(color >> 24),
                    1.0f);
    }
    // The mark: a small white wedge with a black edge, pointing down at the position.
    const int32_t p = w > 1 ? static_cast<int32_t>(GetPosition() * static_cast<uint32_t>(w - 1) / 255u) : 0;
    // Row 0 spans p - 5 to p + 5, and each further row loses one pixel on both sides, down to p
    // alone in row 5.
    for (int32_t row = 0; row < 6; ++row) {
        dc.DrawLine(Point(p - 5 + row, row), Point(p + 5 - row, row), 0xFFFFFFFFu, false, 255, 1.0f);
        dc.DrawPixel(Point(p - 6 + row, row), 0xFF000000u, 255);
        dc.DrawPixel(Point(p + 6 - row, row), 0xFF000000u, 255);
    }
}

void ColorChannelSlider::DragTo(const Point& point)
{
    const int32_t w = GetWidth();
    int32_t x = point.x < 0 ? 0 : (point.x >= w ? w - 1 : point.x);
    // Half the divisor is added to round to the nearest value: at width 101, column 50 gives
    // (12750 + 50) / 100 = 128, which Paint maps back to column 50.
    const uint32_t value = w > 1 ? static_cast<uint32_t>((static_cast<int64_t>(x) * 255 + (w - 1) / 2) / (w - 1)) : 0u;
    if (value == GetPosition())
        return;
    SetPosition(value);
    uint32_t reported = value;
    GetUserChangeSignal().Emit(reported);
}

bool ColorChannelSlider::OnLeftDown(const Point& point, uint32_t)
{
    dragging_ = true;
    if (Frame* frame = GetFrame())
        frame->SetMouseCapture(this);
    DragTo(point);
    return true;
}

bool ColorChannelSlider::OnMouseMove(const Point& point, uint32_t)
{
    if (!dragging_)
        return false;
    DragTo(point);
    return true;
}

bool ColorChannelSlider::OnLeftUp(const Point& point, uint32_t)
{
    if (!dragging_)
        return false;
    DragTo(point);
    dragging_ = false;
    if (Frame* frame = GetFrame())
        frame->ReleaseMouseCapture(this);
    return true;
}

}  // namespace UI
