/*
 * Puts a cairo surface and context over pixels that a bitmap already owns. Both CreateSkiaSurface
 * overloads unpack their bitmap and end in WrapPixels, which checks the sizes, creates the pair
 * and sets up scale, clip and origin. The result carries the bitmap's owner with it, so the pixels
 * outlive the surface.
 */
#include "flex/SkiaSurface.h"

#include <cairo.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace Quendle {

SkiaSurface::SkiaSurface(SkiaSurface&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), canvas_(std::exchange(other.canvas_, nullptr)),
      owner_(std::move(other.owner_))
{
}

SkiaSurface& SkiaSurface::operator=(SkiaSurface&& other) noexcept
{
    if (this != &other) {
        // The old surface is released while the old owner_ still keeps its pixels alive.
        Release();
        surface_ = std::exchange(other.surface_, nullptr);
        canvas_ = std::exchange(other.canvas_, nullptr);
        owner_ = std::move(other.owner_);
    }
    return *this;
}

SkiaSurface::~SkiaSurface()
{
    Release();
}

void SkiaSurface::Release()
{
    // The context holds the surface; both go before the bitmap may.
    if (canvas_ != nullptr)
        cairo_destroy(std::exchange(canvas_, nullptr));
    if (surface_ != nullptr) {
        // Finishing ends cairo's access to the pixels even if someone else still holds a reference
        // to the surface.
        cairo_surface_finish(surface_);
        cairo_surface_destroy(std::exchange(surface_, nullptr));
    }
}

SkiaSurface WrapPixels(const SkiaTargetSettings& settings, std::shared_ptr<const void> owner, uint32_t* pixels,
                       int32_t width, int32_t height, int32_t stride, float scale)
{
    SkiaSurface result;
    // The owner is stored before the checks, so a result without a canvas still holds the bitmap.
    result.owner_ = std::move(owner);
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width)
        return result;
    // Rows a 32-bit int cannot address cannot be wrapped at all.
    const int64_t rowBytes = int64_t{4} * stride;
    if (rowBytes > std::numeric_limits<int32_t>::max())
        return result;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, static_cast<int>(rowBytes));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return result;
    }
    cairo_t* canvas = cairo_create(surface);
    if (cairo_status(canvas) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(canvas);
        cairo_surface_destroy(surface);
        return result;
    }
    result.surface_ = surface;
    result.canvas_ = canvas;

    // A zero, negative or NaN scale counts as 1.
    const double factor = scale > 0.0f ? scale : 1.0;
    cairo_scale(canvas, factor, factor);
    if (settings.clip) {
        // Hard pixel edges: a clip that blends its border would double-draw window seams.
        cairo_set_antialias(canvas, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(canvas, settings.clip->x, settings.clip->y, settings.clip->width, settings.clip->height);
        cairo_clip(canvas);
        cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
    }
    // The translation comes after the clip, which therefore stays in the bitmap's own logical
    // coordinates. With a scale of 1.5 and an offset of (10, 20), a view's origin lands on device
    // pixel (15, 30).
    if (settings.offset)
        cairo_translate(canvas, settings.offset->dx, settings.offset->dy);
    return result;
}

SkiaSurface CreateSkiaSurface(const SkiaTargetSettings& settings, std::shared_ptr<UI::DIBits> bits)
{
    // The raw pointer is taken first, because the call below moves the shared pointer away while
    // its other arguments still read the bitmap.
    UI::DIBits* b = bits.get();
    if (b == nullptr)
        return WrapPixels(settings, nullptr, nullptr, 0, 0, 0, 1.0f);
    return WrapPixels(settings, std::move(bits), b->pixels.get(), b->width, b->height, b->stride, b->scale);
}

SkiaSurface CreateSkiaSurface(const SkiaTargetSettings& settings, std::shared_ptr<UI::Native::DIBSection> section)
{
    UI::Native::DIBSection* s = section.get();
    if (s == nullptr)
        return WrapPixels(settings, nullptr, nullptr, 0, 0, 0, 1.0f);
    return WrapPixels(settings, std::move(section), s->pixels, s->width, s->height, s->stride, s->scale);
}

}  // namespace Quendle
