#include "flex/Image.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "QxBase/Util/ResourceArchive.h"
#include "ui/graphics/PngDecoder.h"
#include "ui/graphics/ResampleBlit.h"

namespace Brisvel {

namespace {

constexpr float kVariantScales[] = {1.0f, 2.0f};

// Never evicted: the archive's images are few and every view of one path draws the same pixels.
struct BitmapCache {
    std::mutex mutex;
    std::map<std::pair<float, std::string>, ImageBitmap> bitmaps;
};

BitmapCache& Cache()
{
    static BitmapCache cache;
    return cache;
}

// "UI/png/ComboBox/carrot.png" at 2 is "UI/png/ComboBox/carrot@2x.png"; a name without an
// extension takes the suffix at its end.
std::string VariantPath(const std::string& path, float scale)
{
    if (scale == 1.0f)
        return path;
    const std::string suffix = "@" + std::to_string(static_cast<int>(scale)) + "x";
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

// The drawing surface blends premultiplied pixels; the decoder hands out straight alpha.
void Premultiply(UI::DIBits& bits)
{
    if (!bits.hasAlpha)
        return;
    uint32_t* pixel = bits.pixels.get();
    for (int64_t i = 0, n = int64_t{bits.stride} * bits.height; i < n; ++i) {
        const uint32_t p = pixel[i];
        const uint32_t a = p >> 24;
        auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
        pixel[i] = a << 24 | channel(p >> 16 & 0xFF) << 16 | channel(p >> 8 & 0xFF) << 8 | channel(p & 0xFF);
    }
}

ImageBitmap LoadBitmap(const std::string& path, float scale, const ImageLoader& loader)
{
    BitmapCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.bitmaps.find({scale, path});
        if (found != cache.bitmaps.end())
            return found->second;
    }
    const std::string variant = VariantPath(path, scale);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (loader) {
        std::tie(data, size) = loader(variant);
    } else {
        const auto member = Util::ResourceArchive::Instance().Find(String(std::string(variant)));
        data = member.data;
        size = member.size;
    }
    if (data == nullptr || size == 0)
        return nullptr;
    std::shared_ptr<UI::DIBits> decoded = UI::DecodePng(size, data, 0.0f);
    if (!decoded || decoded->width <= 0 || decoded->height <= 0)
        throw Image::Exception(Image::Exception::DecodeFailure, path);
    Premultiply(*decoded);
    decoded->scale = scale;
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Another thread may have decoded the same variant meanwhile: the first one stays shared.
    return cache.bitmaps.emplace(std::make_pair(scale, path), std::move(decoded)).first->second;
}

}  // namespace

const char* Image::Exception::what() const noexcept
{
    if (message_.empty()) {
        switch (kind_) {
        case ResourceNotFound:
            message_ = "Resource not found for path '" + path_ + "' in bundled resources.";
            break;
        case DecodeFailure:
            message_ = "Failed to decode '" + path_ + "'.";
            break;
        default:
            message_ = "Unknown error: " + path_;
            break;
        }
    }
    return message_.c_str();
}

ImageBitmap Image::GetBitmap(float scale) const
{
    const auto exact = bitmaps.find(scale);
    if (exact != bitmaps.end())
        return exact->second;
    if (bitmaps.empty() || !(scale > 0.0f) || !std::isfinite(scale))
        return nullptr;
    if (rescaled_->bitmap && rescaled_->scale == scale)
        return rescaled_->bitmap;
    const auto& [largestScale, largest] = *bitmaps.rbegin();
    const float factor = scale / largestScale;
    const int32_t width = std::max(static_cast<int32_t>(static_cast<float>(largest->width) * factor), 1);
    const int32_t height = std::max(static_cast<int32_t>(static_cast<float>(largest->height) * factor), 1);
    std::shared_ptr<UI::DIBits> resampled = UI::DIBits::Create(UI::Size{width, height}, 0u);
    // Area averaging premultiplied pixels keeps edges free of dark fringes.
    UI::ResampleBitsInto(std::const_pointer_cast<UI::DIBits>(largest),
                         UI::Rect{0, largest->width - 1, 0, largest->height - 1}, resampled,
                         UI::Rect{0, width - 1, 0, height - 1});
    resampled->scale = scale;
    rescaled_->scale = scale;
    rescaled_->bitmap = std::move(resampled);
    return rescaled_->bitmap;
}

std::optional<Image> LoadImage(const std::string& path, const ImageLoader& loader)
{
    Image image;
    for (const float scale : kVariantScales)
        if (ImageBitmap bitmap = LoadBitmap(path, scale, loader))
            image.bitmaps.emplace(scale, std::move(bitmap));
    if (image.bitmaps.empty())
        throw Image::Exception(Image::Exception::ResourceNotFound, path);
    const auto& [smallestScale, smallest] = *image.bitmaps.begin();
    if (smallestScale == 1.0f) {
        image.nominalWidth = static_cast<float>(smallest->width);
        image.nominalHeight = static_cast<float>(smallest->height);
    } else {
        image.nominalWidth = std::ceil(static_cast<float>(smallest->width) / smallestScale);
        image.nominalHeight = std::ceil(static_cast<float>(smallest->height) / smallestScale);
    }
    return image;
}

}  // namespace Brisvel
