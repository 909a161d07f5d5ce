#include "ui/controls/StretchableBits.h"

#include "controller/CheckedValue.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"

namespace UI {

StretchableBits::StretchableBits(const String& name, int left, int right, int top, int bottom, float scale)
    : source_(Image::Create(name)), stretched_(Image::Create(name)), name_(name), left_(left), right_(right), top_(top),
      bottom_(bottom), scale_(scale)
{
    const Size natural = source_->GetSize1x();
    if (natural.width >= left_ + right_ && natural.height >= top_ + bottom_) {
        current_ = natural;
        BuildStretchedImage(natural.width, natural.height);
    }
}

StretchableBits::~StretchableBits() = default;

void StretchableBits::SetStretchSize(int width, int height)
{
    if (width < left_ + right_ || height < top_ + bottom_)
        return;
    const Size size(width, height);
    if (current_ == size)
        return;
    current_ = size;
    BuildStretchedImage(width, height);
}

void StretchableBits::SetStretchWidth(int width)
{
    SetStretchSize(width, stretched_->GetSize1x().height);
}

DIBits* StretchableBits::GetStretchedBits() const
{
    return stretched_->GetBits(1.0f).get();
}

Size StretchableBits::GetStretchedSize1x() const
{
    return stretched_->GetSize1x();
}

void StretchableBits::BuildStretchedImage(int width, int height)
{
    const Size source = source_->GetSize1x();
    const int sw = source.width;
    const int sh = source.height;
    const int l = left_;
    const int r = right_;
    const int t = top_;
    const int b = bottom_;
    // The regions cover every pixel only when the source has pixels for each of them: no bitmap, a
    // source smaller than its edges, or one without a middle to stretch into a wider (or taller)
    // middle would leave uninitialised memory on screen, so such a build starts transparent.
    const bool covered = source_->GetBits(scale_) != nullptr && (sw > l + r || (sw == l + r && width == l + r)) &&
                         (sh > t + b || (sh == t + b && height == t + b));
    const std::shared_ptr<DIBits> bits =
        DIBits::Create(Size(width, height), covered ? checked_value<uint32_t>() : checked_value<uint32_t>(0u));
    stretched_ = Image::FromBits(bits);

    const auto copy = [this](const Rect& from, const Rect& to) {
        Image::DrawImageInto(source_, from, stretched_, to, scale_);
    };
    const int w = width;
    const int h = height;
    // Rect(left, right, top, bottom), inclusive: corners, side edges, top and bottom edges, centre.
    if (l > 0 && t > 0)
        copy(Rect(0, l - 1, 0, t - 1), Rect(0, l - 1, 0, t - 1));
    if (r > 0 && t > 0)
        copy(Rect(sw - r, sw - 1, 0, t - 1), Rect(w - r, w - 1, 0, t - 1));
    if (l > 0 && b > 0)
        copy(Rect(0, l - 1, sh - b, sh - 1), Rect(0, l - 1, h - b, h - 1));
    if (r > 0 && b > 0)
        copy(Rect(sw - r, sw - 1, sh - b, sh - 1), Rect(w - r, w - 1, h - b, h - 1));
    if (l > 0)
        copy(Rect(0, l - 1, t, sh - b - 1), Rect(0, l - 1, t, h - b - 1));
    if (r > 0)
        copy(Rect(sw - r, sw - 1, t, sh - b - 1), Rect(w - r, w - 1, t, h - b - 1));
    if (t > 0)
        copy(Rect(l, sw - r - 1, 0, t - 1), Rect(l, w - r - 1, 0, t - 1));
    if (b > 0)
        copy(Rect(l, sw - r - 1, sh - b, sh - 1), Rect(l, w - r - 1, h - b, h - 1));
    copy(Rect(l, sw - r - 1, t, sh - b - 1), Rect(l, w - r - 1, t, h - b - 1));
    // Each copy hands on the source's alpha flag; an opaque source's flag would draw the cleared
    // pixels as black.
    if (!covered)
        bits->hasAlpha = true;
}

}  // namespace UI
