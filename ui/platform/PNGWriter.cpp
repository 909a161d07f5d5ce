#include "ui/platform/PNGWriter.h"

#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/platform/DIBSection.h"

namespace UI::Native {

namespace {

std::atomic<uint32_t> temporaryCounter{0};

// Premultiplied BGRA to straight RGBA, rounding to the nearest value.
uint8_t Straight(uint32_t channel, uint32_t alpha)
{
    if (alpha == 0)
        return 0;
    const uint32_t value = (channel * 255u + alpha / 2u) / alpha;
    return static_cast<uint8_t>(value > 255u ? 255u : value);
}

}  // namespace

std::optional<String> WritePNG(const DIBSection& image, const String& path)
{
    if (image.pixels == nullptr || image.width < 1 || image.height < 1)
        return String("no image to write");
    if (path.IsEmpty())
        return String("no path to write to");
    const std::string target = path.Bytes();
    const std::string temporary =
        target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter.fetch_add(1));

    std::vector<uint8_t> rgba(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* row = image.pixels + int64_t{y} * image.stride;
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4;
        for (int32_t x = 0; x < image.width; ++x, out += 4) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = pixel >> 24;
            out[0] = Straight((pixel >> 16) & 0xFFu, alpha);
            out[1] = Straight((pixel >> 8) & 0xFFu, alpha);
            out[2] = Straight(pixel & 0xFFu, alpha);
            out[3] = static_cast<uint8_t>(alpha);
        }
    }

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, temporary.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
        const String reason = String("cannot write %1: %2").Arg(String(target.c_str())).Arg(String(png.message));
        png_image_free(&png);
        std::remove(temporary.c_str());
        return reason;
    }
    png_image_free(&png);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const String reason =
            String("cannot rename to %1: %2").Arg(String(target.c_str())).Arg(String(std::strerror(errno)));
        std::remove(temporary.c_str());
        return reason;
    }
    return std::nullopt;
}

}  // namespace UI::Native
