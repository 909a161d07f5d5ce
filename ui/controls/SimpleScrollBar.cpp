#include "ui/controls/SimpleScrollBar.h"

#include <algorithm>

#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

namespace {

constexpr int32_t kButtonGap = 4;
constexpr int32_t kFlatInsetAlong = 2;
constexpr int32_t kFlatInsetAcross = 3;
constexpr int kFlatRadius = 3;
constexpr int32_t kThumbAlphaRaise = 30;

}  // namespace

SimpleScrollBar::SimpleScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation, int style)
    : ScrollBar(frame, parent, name, orientation), style_(style)
{
    if (style_ == kImages) {
        for (std::size_t i = 0; i < kImageCount; ++i)
            images_[i] = Image::Create(ImagePath(orientation, static_cast<ImageIndex>(i)));
    }
}

String SimpleScrollBar::ImagePath(Orientation orientation, ImageIndex index)
{
    static const char* const pieces[kImageCount] = {"Decrease",    "Increase",   "TrackStart", "TrackEnd",
                                                    "TrackMiddle", "ThumbStart", "ThumbEnd",   "ThumbMiddle"};
    return String("UI/png/ScrollBar/") + (orientation == kVertical ? "Vertical" : "Horizontal") + "/" + pieces[index] +
           ".png";
}

void SimpleScrollBar::SetStyle(int style)
{
    if (style == style_)
        return;
    style_ = style;
    UpdateThumb();
    InvalidateWhole();
}

void SimpleScrollBar::SetImage(ImageIndex index, std::shared_ptr<Image> image)
{
    if (index >= kImageCount)
        return;
    images_[index] = std::move(image);
    UpdateThumb();
    InvalidateWhole();
}

Size SimpleScrollBar::ImageSize(ImageIndex index) const
{
    const std::shared_ptr<Image>& image = images_[index];
    if (image == nullptr)
        return Size(0, 0);
    const Size size = image->GetSize1x();
    return Size(std::max(size.width, 0), std::max(size.height, 0));
}

int32_t SimpleScrollBar::ImageAlong(ImageIndex index) const
{
    const Size size = ImageSize(index);
    return IsVertical() ? size.height : size.width;
}

Rect SimpleScrollBar::GetDecreaseButtonRect() const
{
    if (style_ != kImages)
        return Rect();
    return Rect::FromPointAndSize(Point(0, 0), ImageSize(kDecreaseImage));
}

Rect SimpleScrollBar::GetIncreaseButtonRect() const
{
    if (style_ != kImages)
        return Rect();
    const Size size = ImageSize(kIncreaseImage);
    // The vertical button starts a pixel lower than the horizontal one's mirror: kept as drawn.
    const Point at = IsVertical() ? Point(0, GetHeight() - size.height + 1) : Point(GetWidth() - size.width, 0);
    return Rect::FromPointAndSize(at, size);
}

Rect SimpleScrollBar::GetTrackRect() const
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (style_ == kImages) {
        const Rect decrease = GetDecreaseButtonRect();
        const Rect increase = GetIncreaseButtonRect();
        const int32_t first = (IsVertical() ? decrease.y2 : decrease.x2) + 1 + kButtonGap;
        const int32_t last = (IsVertical() ? increase.y1 : increase.x1) - 1 - kButtonGap;
        return IsVertical() ? Rect(0, w - 1, first, last) : Rect(first, last, 0, h - 1);
    }
    if (style_ == kFlat) {
        return IsVertical()
                   ? Rect(kFlatInsetAcross, w - 1 - kFlatInsetAcross, kFlatInsetAlong, h - 1 - kFlatInsetAlong)
                   : Rect(kFlatInsetAlong, w - 1 - kFlatInsetAlong, kFlatInsetAcross, h - 1 - kFlatInsetAcross);
    }
    return Rect();
}

int32_t SimpleScrollBar::GetMinimumThumbLength(int32_t, int32_t, double) const
{
    if (style_ == kImages)
        return ImageAlong(kThumbStartImage) + ImageAlong(kThumbEndImage);
    return style_ == kFlat ? kFlatMinimumThumb : 0;
}

void SimpleScrollBar::Paint(DrawContext& dc)
{
    if (style_ == kImages)
        PaintImages(dc);
    else if (style_ == kFlat)
        PaintFlat(dc);
    Window::Paint(dc);
}

void SimpleScrollBar::DrawPiece(DrawContext& dc, ImageIndex index, int32_t along, uint8_t alpha)
{
    if (images_[index] != nullptr)
        dc.DrawImage(*images_[index], IsVertical() ? Point(0, along) : Point(along, 0), alpha);
}

void SimpleScrollBar::PaintImages(DrawContext& dc)
{
    const uint8_t alpha = GetEffectiveAlpha();
    if (images_[kDecreaseImage] != nullptr)
        dc.DrawImage(*images_[kDecreaseImage], GetDecreaseButtonRect().TopLeft(), alpha);
    if (images_[kIncreaseImage] != nullptr)
        dc.DrawImage(*images_[kIncreaseImage], GetIncreaseButtonRect().TopLeft(), alpha);
    const Rect track = GetTrackRect();
    const int32_t first = track.GetStart(IsVertical());
    const int32_t last = track.GetEnd(IsVertical());
    const int32_t endStart = last - ImageAlong(kTrackEndImage) + 1;
    // The middle pieces overlap, one pixel apart, so that any middle image fills the gap.
    DrawPiece(dc, kTrackStartImage, first, alpha);
    for (int32_t at = first + ImageAlong(kTrackStartImage); at < endStart; ++at)
        DrawPiece(dc, kTrackMiddleImage, at, alpha);
    DrawPiece(dc, kTrackEndImage, endStart, alpha);
    if (IsRangeEmpty() || GetThumbLength() <= 0)
        return;
    const uint8_t thumbAlpha = static_cast<uint8_t>(std::min(alpha + kThumbAlphaRaise, 255));
    const int32_t thumbFirst = first + GetThumbOffset();
    const int32_t thumbEnd = thumbFirst + GetThumbLength() - ImageAlong(kThumbEndImage);
    DrawPiece(dc, kThumbStartImage, thumbFirst, thumbAlpha);
    for (int32_t at = thumbFirst + ImageAlong(kThumbStartImage); at < thumbEnd; ++at)
        DrawPiece(dc, kThumbMiddleImage, at, thumbAlpha);
    DrawPiece(dc, kThumbEndImage, thumbEnd, thumbAlpha);
}

void SimpleScrollBar::PaintFlat(DrawContext& dc)
{
    const uint8_t alpha = GetEffectiveAlpha();
    const uint32_t trackColor = GetPaletteColor("SliderColor").value_or(kFlatTrackFallback);
    const uint32_t thumbColor = GetPaletteColor("SliderHandleColor").value_or(kFlatThumbFallback);
    dc.DrawRoundRect(GetTrackRect(), kFlatRadius, DrawContext::kFill, trackColor, ScaleAlpha(trackColor >> 24, alpha));
    if (IsRangeEmpty() || GetThumbLength() <= 0)
        return;
    const int32_t from = GetThumbOffset() + kFlatInsetAlong;
    const int32_t to = GetThumbOffset() + GetThumbLength() + kFlatInsetAlong - 1;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const Rect thumb = IsVertical() ? Rect(kFlatInsetAcross, w - 1 - kFlatInsetAcross, from, to)
                                    : Rect(from, to, kFlatInsetAcross, h - 1 - kFlatInsetAcross);
    dc.DrawRoundRect(thumb, kFlatRadius, DrawContext::kFill, thumbColor, ScaleAlpha(thumbColor >> 24, alpha));
}

}  // namespace UI
