#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ui/controls/ScrollBar.h"

namespace UI {

class Image;

// The framework's own scroll bar: drawn from eight images (buttons, track and thumb pieces) or
// flat, as rounded rectangles in the palette's slider colours.
class SimpleScrollBar : public ScrollBar {
public:
    enum Style : int { kImages = 0, kFlat = 1 };
    enum ImageIndex : std::size_t {
        kDecreaseImage = 0,
        kIncreaseImage,
        kTrackStartImage,
        kTrackEndImage,
        kTrackMiddleImage,
        kThumbStartImage,
        kThumbEndImage,
        kThumbMiddleImage,
        kImageCount,
    };
    static constexpr int32_t kFlatMinimumThumb = 12;
    static constexpr uint32_t kFlatTrackFallback = 0xFFD5D5D5u;
    static constexpr uint32_t kFlatThumbFallback = 0xFF7F7F7Fu;

    // [ui-thread] The image style loads its orientation's images from the archive.
    SimpleScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation, int style = kFlat);

    // The archive path of one of the image style's pieces.
    static String ImagePath(Orientation orientation, ImageIndex index);

    int GetStyle() const { return style_; }
    // [ui-thread] Any other value draws nothing and has no areas.
    void SetStyle(int style);
    // [ui-thread] One piece of the image style; null leaves the piece out.
    void SetImage(ImageIndex index, std::shared_ptr<Image> image);

    Rect GetDecreaseButtonRect() const override;
    Rect GetIncreaseButtonRect() const override;
    Rect GetTrackRect() const override;
    int32_t GetMinimumThumbLength(int32_t page, int32_t maximum, double proposed) const override;
    void Paint(DrawContext& dc) override;

private:
    // The image's extent along the bar and across it; 0 without an image.
    Size ImageSize(ImageIndex index) const;
    int32_t ImageAlong(ImageIndex index) const;
    void PaintImages(DrawContext& dc);
    void PaintFlat(DrawContext& dc);
    void DrawPiece(DrawContext& dc, ImageIndex index, int32_t along, uint8_t alpha);

    std::array<std::shared_ptr<Image>, kImageCount> images_;
    int style_;
};

}  // namespace UI
