#include "ui/controls/RGBASlider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/controls/Text.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

constexpr uint32_t kMarkerFill = 0xFFFFFFFFu;
constexpr uint32_t kMarkerEdge = 0xFF000000u;
// The checkerboard's squares, and the gradient's inset from the top and bottom edges.
constexpr int32_t kSquare = 5;
constexpr int32_t kInset = 3;

// Half away from zero in single precision, as the channel values and positions are rounded.
uint32_t RoundUnsigned(float value)
{
    return static_cast<uint32_t>(std::round(value));
}

}  // namespace

RGBASlider::RGBASlider(Frame* frame, Window* parent, const String& name, int channel)
    : Slider(frame, parent, name, 0), channel_(channel)
{
    if (Text* readout = GetReadout()) {
        readout->SetColorProperty(0xFFFFFFFFu);
        // A label takes no clicks by default; this one opens the editor on a double click.
        if (!readout->IsEnabled())
            readout->SetEnabled(true);
        readout->GetDoubleClickSignal().Connect(*this, [this] { OnReadoutDoubleClicked(); });
    }
}

Point RGBASlider::ReadoutBoxCentre() const
{
    const Rect box = GetHorizontalReadoutRect();
    return Point(box.x1 + static_cast<int32_t>(box.Width()) / 2, box.y1 + static_cast<int32_t>(box.Height()) / 2);
}

void RGBASlider::OnReadoutDoubleClicked()
{
    OnLeftDoubleClick(ReadoutBoxCentre(), 0);
}

void RGBASlider::UpdatePositionRange()
{
    if (GetWidth() < 3 || GetHeight() < 3)
        return;
    const Rect track = GetTrackRect();
    const auto range = static_cast<unsigned int>(std::max(track.x2 - track.x1, 0));
    if (range == GetRange())
        return;
    const unsigned int position = GetRange() == 0
                                      ? 0u
                                      : RoundUnsigned(static_cast<float>(GetPosition()) * static_cast<float>(range) /
                                                      static_cast<float>(GetRange()));
    StoreRange(range, position);
}

void RGBASlider::GetHandleExtents(int& before, int& after) const
{
    before = 1;
    after = 1;
}

int RGBASlider::PositionFromPoint(const Point& point, bool clamp) const
{
    const int64_t q = int64_t{point.x} - GetTrackRect().x1;
    if (clamp)
        return static_cast<int>(std::clamp<int64_t>(q, 0, GetRange()));
    return static_cast<int>(q);
}

void RGBASlider::GetInlineEditPlacement(int& width, Point& centre) const
{
    width = static_cast<int>(GetReadoutWidthOverride().ValueOr(IsVertical() ? 30 : 50));
    centre = ReadoutBoxCentre();
}

void RGBASlider::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (channel_ == kAlpha && w >= 1) {
        uint32_t color = kCheckerDark;
        const auto other = [](uint32_t c) { return c == kCheckerDark ? kCheckerLight : kCheckerDark; };
        for (int32_t x = 0; x < w; x += kSquare) {
            for (int32_t y = kInset; y < h - kInset; y += kSquare) {
                dc.FillRect(Rect(x, x + kSquare - 1, y, y + kSquare - 1), DrawContext::kFill, color, 255);
                color = other(color);
            }
            // Opposite to the square that would come next: a checkerboard for an even count of
            // squares a column, grey bands for an odd one.
            color = other(color);
        }
    }
    for (int32_t i = 0; i < w; ++i) {
        const uint32_t v = RoundUnsigned(255.0f * static_cast<float>(i) / static_cast<float>(w));
        uint32_t color = baseColor;
        switch (channel_) {
        case kRed:
            color = 0xFF000000u | v << 16 | (baseColor & 0x0000FFFFu);
            break;
        case kGreen:
            color = 0xFF000000u | (baseColor & 0x00FF00FFu) | v << 8;
            break;
        case kBlue:
            color = 0xFF000000u | (baseColor & 0x00FFFF00u) | v;
            break;
        case kAlpha:
            color = v << 24 | (baseColor & 0x00FFFFFFu);
            break;
        default:
            break;
        }
        dc.DrawLine(Point(i, kInset), Point(i, h - kInset), color, false, static_cast<uint8_t>(color >> 24), 1.0f);
    }

    AGGPainter painter("RGBASlider Renderer", dc);
    if (!painter.renderHelper)
        return;
    const auto p = static_cast<float>(GetPosition());
    const float fillX[3] = {p - 5.5f, p + 0.5f, p + 6.5f};
    const float fillY[3] = {0.0f, 6.0f, 0.0f};
    painter.renderHelper->AddPolygon(fillX, fillY, 3);
    painter.renderHelper->RenderCoverage(AGGColor(kMarkerFill));
    const float edgeY[3] = {0.5f, 6.5f, 0.5f};
    painter.DrawPolyline(fillX, edgeY, 3, 1.0f, kMarkerEdge, 1.0f);
}

}  // namespace UI
