/*
 * Keeps one picture's bitmaps by scale and fills the map on demand. GetBits answers from the map,
 * or else loads the variant that ScaledFileName names, applies the current brightness and tint,
 * and records the result. SetTintColor recolours what is already loaded, while SetBrightness
 * empties the map so that the next GetBits loads afresh.
 */
#include "ui/graphics/Image.h"

#include <cmath>

#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"
#include "ui/graphics/ResampleBlit.h"

namespace UI {

std::shared_ptr<Image> Image::Create(const String& name)
{
    std::shared_ptr<Image> image(new Image());
    image->name_ = name;
    // Only the size is kept; the map stays empty until GetBits asks.
    if (const std::shared_ptr<DIBits> bits = LoadImageBits(name))
        image->size1x_ = Size(bits->width, bits->height);
    return image;
}

std::shared_ptr<Image> Image::FromBits(const std::shared_ptr<DIBits>& bits)
{
    std::shared_ptr<Image> image(new Image());
    if (bits) {
        image->size1x_ = Size(bits->width, bits->height);
        image->bitmaps_[bits->scale] = bits;
    }
    return image;
}

std::shared_ptr<DIBits> Image::GetBits(float scale)
{
    // A NaN would never find its own entry and add one on every paint.
    if (std::isnan(scale))
        return nullptr;
    if (const auto found = bitmaps_.find(scale); found != bitmaps_.end())
        return found->second;
    // An image made from bits has no file to load from, so scales other than its own give null.
    if (name_.IsEmpty())
        return nullptr;
    // An unset brightness is passed as an explicit 0, so a cached bitmap decoded at another
    // brightness is not accepted.
    std::shared_ptr<DIBits> bits = LoadImageBits(ScaledFileName(scale), brightness_.value_or(0.0f));
    if (bits) {
        if (tinted_) {
            bits = bits->Clone();
            DIBits::Colorize(bits, tintColor_, false);
        }
        // Set on the shared bitmap too when untinted: every image of the file reads it at this scale.
        bits->scale = scale;
    }
    // A null result is stored as well, and ends the search for this scale until ClearBitmaps.
    bitmaps_[scale] = bits;
    return bits;
}

String Image::ScaledFileName(float scale) const
{
    if (scale == 1.0f)
        return name_;
    const std::string& bytes = name_.Bytes();
    const size_t dot = bytes.rfind('.');
    if (bytes.empty() || dot == std::string::npos || dot == 0)
        return String();
    return name_.Left(static_cast<uint32_t>(dot)) + "@" +
           String::Number(static_cast<double>(scale), std::nullopt, 'g') + "x" + name_.Mid(static_cast<uint32_t>(dot));
}

void Image::SetTintColor(uint32_t color)
{
    // Untinted bitmaps may be shared with the cache and other images, so they are copied before
    // being recoloured in place. Once tinted, the copies are private and a second tint needs no
    // new ones.
    if (!tinted_) {
        for (auto& [scale, bits] : bitmaps_) {
            if (bits)
                bits = bits->Clone();
        }
    }
    tintColor_ = color;
    tinted_ = true;
    for (auto& [scale, bits] : bitmaps_)
        DIBits::Colorize(bits, color, false);
}

void Image::ClearBitmaps()
{
    // Tint and brightness stay set and apply to whatever is loaded next.
    bitmaps_.clear();
}

void Image::SetBrightness(std::optional<float> brightness)
{
    // Unset and 0 compare as different, so changing from one to the other empties the map although
    // both load at 0.
    if (brightness == brightness_)
        return;
    brightness_ = brightness;
    ClearBitmaps();
}

void Image::DrawImageInto(const std::shared_ptr<Image>& source, const Rect& sourceRect,
                          const std::shared_ptr<Image>& target, const Rect& targetRect, float scale)
{
    if (!source || !target)
        return;
    const std::shared_ptr<DIBits> from = source->GetBits(scale);
    const std::shared_ptr<DIBits> into = target->GetBits(scale);
    if (from && into)
        ResampleBitsInto(from, sourceRect, into, targetRect);
}

}  // namespace UI
