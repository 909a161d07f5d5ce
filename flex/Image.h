#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "flex/Color.h"
#include "ui/graphics/DIBits.h"

namespace Brisvel {

// One decoded variant: premultiplied BGRA pixels, ready to be wrapped by a drawing surface. Shared
// and never written once made, so every image of a path holds the same pixels.
using ImageBitmap = std::shared_ptr<const UI::DIBits>;

// A picture from the resource archive in all its display-scale variants. A plain value: copies
// share the decoded bitmaps and the resampled one.
class Image {
public:
    // Nine-patch insets in nominal pixels: the corners they cut off are never stretched.
    struct CenterInsets {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool operator==(const CenterInsets&) const = default;
    };

    class Exception : public std::exception {
    public:
        enum Kind : int { ResourceNotFound = 0, DecodeFailure = 1 };

        Exception(int kind, std::string path) : kind_(kind), path_(std::move(path)) {}
        int Kind() const { return kind_; }
        const std::string& Path() const { return path_; }
        const char* what() const noexcept override;

    private:
        int kind_;
        std::string path_;
        // Made on the first what(): a failure that nobody prints formats nothing.
        mutable std::string message_;
    };

    std::map<float, ImageBitmap> bitmaps;
    float nominalWidth = 0.0f;
    float nominalHeight = 0.0f;
    std::optional<CenterInsets> centerInsets;
    std::optional<Color> tint;

    // [ui-thread] The bitmap to draw at a display scale: the variant of that scale, else the
    // largest variant resampled to the scale (made once and kept until another scale is asked).
    // Null for an image without bitmaps.
    ImageBitmap GetBitmap(float scale) const;

private:
    friend std::optional<Image> LoadImage(
        const std::string& path, const std::function<std::pair<const uint8_t*, uint32_t>(const std::string&)>&);
    struct Rescaled {
        float scale = 0.0f;
        ImageBitmap bitmap;
    };
    std::shared_ptr<Rescaled> rescaled_ = std::make_shared<Rescaled>();
};

// Hands out a resource's bytes; a null pointer or size 0 when there is none. The bytes must stay
// valid for the rest of the process (they are decoded in place and the result is cached).
using ImageLoader = std::function<std::pair<const uint8_t*, uint32_t>(const std::string& path)>;

// [ui-thread] The image of a resource path (exact, case-sensitive) with its "@2x" variant; each
// (scale, path) is decoded once per process. Without a loader the resource archive is asked.
// Throws Image::Exception when neither variant exists or a variant's bytes do not decode.
std::optional<Image> LoadImage(const std::string& path, const ImageLoader& loader = {});

}  // namespace Brisvel
