#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/graphics/DIBits.h"
#include "ui/platform/DIBSection.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace Quendle {

// Where a paint may land inside the bitmap and where the window's origin is, both in logical units
// (the canvas is already scaled by the bitmap's display scale when they apply).
struct SkiaTargetSettings {
    struct Clip {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
    struct Offset {
        float dx = 0.0f;
        float dy = 0.0f;
    };
    std::optional<Clip> clip;
    std::optional<Offset> offset;
};

// A drawing surface directly over a classic bitmap's pixels (BGRA, premultiplied: cairo's ARGB32 on
// a little-endian machine) and the context that draws on it. Holding the bitmap keeps the pixels
// alive for as long as the surface writes into them. Move-only: the context and surface are
// released once, by the last holder.
class SkiaSurface {
public:
    SkiaSurface() = default;
    SkiaSurface(SkiaSurface&& other) noexcept;
    SkiaSurface& operator=(SkiaSurface&& other) noexcept;
    SkiaSurface(const SkiaSurface&) = delete;
    SkiaSurface& operator=(const SkiaSurface&) = delete;
    ~SkiaSurface();

    // False when the bitmap could not be wrapped (no pixels, an empty or oversized bitmap).
    explicit operator bool() const { return canvas_ != nullptr; }
    cairo_surface_t* Surface() const { return surface_; }
    // The context with the display scale, the clip and the origin applied.
    cairo_t* Canvas() const { return canvas_; }
    // The bitmap whose pixels the surface draws into.
    const std::shared_ptr<const void>& Owner() const { return owner_; }

private:
    friend SkiaSurface WrapPixels(const SkiaTargetSettings& settings, std::shared_ptr<const void> owner,
                                  uint32_t* pixels, int32_t width, int32_t height, int32_t stride, float scale);
    void Release();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* canvas_ = nullptr;
    std::shared_ptr<const void> owner_;
};

// [ui-thread] Wraps premultiplied BGRA pixels (stride in pixels) that `owner` keeps alive.
SkiaSurface WrapPixels(const SkiaTargetSettings& settings, std::shared_ptr<const void> owner, uint32_t* pixels,
                       int32_t width, int32_t height, int32_t stride, float scale);

// [ui-thread] Wraps the bitmap without copying its pixels. An unusable bitmap gives an empty
// surface that still holds the bitmap.
SkiaSurface CreateSkiaSurface(const SkiaTargetSettings& settings, std::shared_ptr<UI::DIBits> bits);
// [ui-thread] The same over the section behind a classic memory draw context.
SkiaSurface CreateSkiaSurface(const SkiaTargetSettings& settings, std::shared_ptr<UI::Native::DIBSection> section);

}  // namespace Quendle
