#include "ui/graphics/AGGRenderHelper.h"

#include <agg_arc.h>
#include <agg_conv_clip_polygon.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <utility>

#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

// AGG's rasterizer reads a vertex's coordinates before it knows whether the command carries any;
// inlined into this file, the compiler sees that as a possibly uninitialised read. It is not: the
// coordinates are only used for vertex commands, which always set them.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace UI {

namespace {

constexpr double kPi = std::numbers::pi;

// How far beyond the clip, in device pixels, a shape reaches AGG as it is. AGG turns coordinates
// into 24.8 fixed point before it clips, so that a shape must stay within about 2^22 pixels; a
// shape cut here to the clip and this margin is cut by the rasterizer to the clip once more, and
// whatever lies within the margin (every shape of a real window) arrives bit for bit as drawn.
constexpr double kShapeMargin = 65536.0;
// How far beyond the clip, in device pixels and besides the stroke's width, a dashed line is
// dashed: its dashes are generated one by one.
constexpr double kDashMargin = 4.0;

// A counter-clockwise arc joined onto the path with a line from where the path stands.
void JoinArc(agg::path_storage& path, double cx, double cy, double radius, double from, double to, double approximation)
{
    agg::arc arc(cx, cy, radius, radius, from, to, true);
    arc.approximation_scale(approximation);
    path.join_path(arc);
}

// Four corners on [left, right] x [top, bottom]: the outline of the rounded rectangles.
void RoundedOutline(agg::path_storage& path, double left, double right, double top, double bottom, double leftRadius,
                    double rightRadius, double approximation)
{
    path.move_to(left, top + leftRadius);
    JoinArc(path, left + leftRadius, top + leftRadius, leftRadius, -kPi, -kPi / 2, approximation);
    path.line_to(right - rightRadius, top);
    JoinArc(path, right - rightRadius, top + rightRadius, rightRadius, -kPi / 2, 0.0, approximation);
    path.line_to(right, bottom - rightRadius);
    JoinArc(path, right - rightRadius, bottom - rightRadius, rightRadius, 0.0, kPi / 2, approximation);
    path.line_to(left + leftRadius, bottom);
    JoinArc(path, left + leftRadius, bottom - leftRadius, leftRadius, kPi / 2, kPi, approximation);
}

void OpenPath(agg::path_storage& path, const float* xs, const float* ys, unsigned count)
{
    path.move_to(xs[0], ys[0]);
    for (unsigned i = 1; i < count; ++i)
        path.line_to(xs[i], ys[i]);
}

// Any helper on any UI thread counts here; a painter only compares for equality.
std::atomic<uint64_t> latestShapeSerial{0};

unsigned CircleSteps(float radius)
{
    return static_cast<unsigned>(std::round(std::sqrt(radius))) + 32;
}

}  // namespace

template <class PixelFormat>
AGGRenderHelper<PixelFormat>::AGGRenderHelper(uint32_t* pixels, int32_t pixelWidth, int32_t pixelHeight, int32_t stride,
                                              float pixelScale, std::shared_ptr<Rasterizer> sharedRasterizer)
    : width(pixels != nullptr ? std::max(pixelWidth, 0) : 0), height(pixels != nullptr ? std::max(pixelHeight, 0) : 0),
      buffer(reinterpret_cast<agg::int8u*>(pixels), static_cast<unsigned>(width), static_cast<unsigned>(height),
             stride * 4),
      pixelFormat(buffer), rendererBase(pixelFormat), scanlineRenderer(rendererBase),
      rasterizer(sharedRasterizer ? std::move(sharedRasterizer) : std::make_shared<Rasterizer>()), scale(pixelScale),
      clipProvider([w = width, h = height] { return Rect(0, w - 1, 0, h - 1); }),
      offsetProvider([] { return Point(0, 0); })
{
    rendererBase.clip_box(0, 0, width - 1, height - 1);
    rasterizer->gamma(agg::gamma_power(gamma));
}

template <class PixelFormat>
AGGRenderHelper<PixelFormat>::~AGGRenderHelper() = default;

template <class PixelFormat>
agg::trans_affine AGGRenderHelper<PixelFormat>::CurrentTransform() const
{
    const Point offset = offsetProvider();
    return agg::trans_affine_scaling(scale) * agg::trans_affine_translation(offset.x, offset.y);
}

template <class PixelFormat>
bool AGGRenderHelper<PixelFormat>::BeginShape()
{
    shapeSerial_ = latestShapeSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    rasterizer->reset();
    const Rect clip = clipProvider();
    if (clip.IsEmpty())
        return false;
    // AGG would turn a reversed box around: an empty clip never reaches it.
    rasterizer->clip_box(clip.x1, clip.y1, static_cast<double>(clip.x2) + 1, static_cast<double>(clip.y2) + 1);
    shapeClip_ = clip;
    return true;
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::UseGamma(float value)
{
    if (value != gamma) {
        rasterizer->gamma(agg::gamma_power(value));
        gamma = value;
    }
}

template <class PixelFormat>
template <class VertexSource>
void AGGRenderHelper<PixelFormat>::AddTransformed(VertexSource& source)
{
    agg::trans_affine transform = CurrentTransform();
    agg::conv_transform<VertexSource> transformed(source, transform);
    // In double precision, after the transform: device pixels are what overflow.
    agg::conv_clip_polygon<agg::conv_transform<VertexSource>> clipped(transformed);
    clipped.clip_box(shapeClip_.x1 - kShapeMargin, shapeClip_.y1 - kShapeMargin,
                     static_cast<double>(shapeClip_.x2) + 1 + kShapeMargin,
                     static_cast<double>(shapeClip_.y2) + 1 + kShapeMargin);
    rasterizer->add_path(clipped);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::FillRoundedRect(const Rect& rect, float leftRadius, float rightRadius,
                                                   agg::rgba8 color)
{
    if (!BeginShape())
        return;
    agg::path_storage path;
    RoundedOutline(path, rect.x1, static_cast<double>(rect.x2) + 1, rect.y1, static_cast<double>(rect.y2) + 1,
                   leftRadius, rightRadius, 1.0);
    path.close_polygon();
    AddTransformed(path);
    RenderCoverage(color);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::StrokeRoundedRect(const Rect& rect, float leftRadius, float rightRadius,
                                                     float thickness, agg::rgba8 color, float strokeGamma)
{
    if (!BeginShape())
        return;
    // Half a device pixel in where the device width is odd, so that the stroke covers whole pixels.
    const bool odd = static_cast<int64_t>(std::round(scale * thickness)) % 2 != 0;
    const float inset = ((odd ? 1.0f : 0.0f) / scale + std::min(scale - 1.0f, 1.0f)) / 2.0f;
    const float left = static_cast<float>(rect.x1) + inset;
    const float right = static_cast<float>(rect.x2) + inset;
    const float top = static_cast<float>(rect.y1) + inset;
    const float bottom = static_cast<float>(rect.y2) + inset;
    const float most = static_cast<float>(std::min(int64_t{rect.y2} - rect.y1, int64_t{rect.x2} - rect.x1)) / 2.0f;
    const float a = std::min(leftRadius, most);
    const float c = std::min(rightRadius, most);
    agg::path_storage path;
    RoundedOutline(path, left, right, top, bottom, a, c, 32.0);
    path.line_to(left, top + a);
    path.close_polygon();
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(thickness);
    AddTransformed(stroke);
    UseGamma(strokeGamma);
    RenderCoverage(color);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::FillCircle(float x, float y, float radius, agg::rgba8 color)
{
    if (!BeginShape())
        return;
    agg::ellipse circle(x, y, radius, radius, CircleSteps(radius));
    AddTransformed(circle);
    RenderCoverage(color);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::StrokeCircle(float x, float y, float strokeWidth, float radius, float strokeGamma,
                                                agg::rgba8 color)
{
    if (!BeginShape())
        return;
    agg::ellipse circle(x, y, radius, radius, CircleSteps(radius));
    agg::conv_stroke<agg::ellipse> stroke(circle);
    stroke.width(strokeWidth);
    AddTransformed(stroke);
    UseGamma(strokeGamma);
    RenderCoverage(color);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::StrokeLine(float x0, float y0, float x1, float y1, float strokeWidth,
                                              agg::rgba8 color)
{
    if (!BeginShape())
        return;
    agg::path_storage path;
    path.move_to(x0, y0);
    path.line_to(x1, y1);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(strokeWidth);
    AddTransformed(stroke);
    RenderCoverage(color);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::StrokeDashedLine(const float xs[2], const float ys[2], float strokeWidth, float dash,
                                                    float gap, float dashStart, float strokeGamma, agg::rgba8 color)
{
    if (!BeginShape())
        return;
    double x0 = xs[0];
    double y0 = ys[0];
    double x1 = xs[1];
    double y1 = ys[1];
    if (!CutDashedLine(x0, y0, x1, y1, strokeWidth, dash + gap))
        return;
    agg::path_storage path;
    path.move_to(x0, y0);
    path.line_to(x1, y1);
    agg::conv_dash<agg::path_storage> dashes(path);
    dashes.add_dash(dash, gap);
    dashes.dash_start(std::abs(dashStart));
    agg::conv_stroke<agg::conv_dash<agg::path_storage>> stroke(dashes);
    stroke.width(strokeWidth);
    stroke.line_join(agg::miter_join_round);
    AddTransformed(stroke);
    UseGamma(strokeGamma);
    RenderCoverage(color);
}

template <class PixelFormat>
bool AGGRenderHelper<PixelFormat>::CutDashedLine(double& x0, double& y0, double& x1, double& y1, float strokeWidth,
                                                 float period) const
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || !(period > 0.0f) || !std::isfinite(length))
        return true;
    // The part of the line, as a share t of it from its start, that lies in the clip grown by the
    // stroke and a margin; in device pixels, where the transform is a scaling and a shift.
    const Point offset = offsetProvider();
    const double reach = std::abs(double{strokeWidth}) * scale + kDashMargin;
    const double low[2] = {shapeClip_.x1 - reach, shapeClip_.y1 - reach};
    const double high[2] = {shapeClip_.x2 + 1 + reach, shapeClip_.y2 + 1 + reach};
    const double start[2] = {x0 * scale + offset.x, y0 * scale + offset.y};
    const double delta[2] = {dx * scale, dy * scale};
    double from = 0.0;
    double to = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0.0) {
            if (start[axis] < low[axis] || start[axis] > high[axis])
                return false;
            continue;
        }
        double a = (low[axis] - start[axis]) / delta[axis];
        double b = (high[axis] - start[axis]) / delta[axis];
        if (a > b)
            std::swap(a, b);
        from = std::max(from, a);
        to = std::min(to, b);
    }
    if (from > to)
        return false;
    // The start moves on by whole periods, so that every dash stays where it was; along an axis
    // the unit step is exact, and so are the moved ends of a line of whole pixels.
    const double ux = dx / length;
    const double uy = dy / length;
    const double skipped = std::floor(from * length / period) * period;
    if (to < 1.0) {
        x1 = x0 + ux * (to * length);
        y1 = y0 + uy * (to * length);
    }
    if (skipped > 0.0) {
        x0 += ux * skipped;
        y0 += uy * skipped;
    }
    return true;
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::AddStrokedPolyline(const float* xs, const float* ys, unsigned count,
                                                      float strokeWidth, float strokeGamma)
{
    if (!BeginShape() || count == 0 || xs == nullptr || ys == nullptr)
        return;
    path_.remove_all();
    OpenPath(path_, xs, ys, count);
    stroke_.width(strokeWidth);
    stroke_.line_join(agg::miter_join_round);
    AddTransformed(stroke_);
    UseGamma(strokeGamma);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::AddPolygon(const float* xs, const float* ys, unsigned count)
{
    if (!BeginShape() || count == 0 || xs == nullptr || ys == nullptr)
        return;
    path_.remove_all();
    OpenPath(path_, xs, ys, count);
    AddTransformed(path_);
}

template <class PixelFormat>
void AGGRenderHelper<PixelFormat>::RenderCoverage(agg::rgba8 color)
{
    scanlineRenderer.color(color);
    agg::render_scanlines(*rasterizer, scanline_, scanlineRenderer);
}

template <class PixelFormat>
uint64_t AGGRenderHelper<PixelFormat>::GetLatestShapeSerial()
{
    return latestShapeSerial.load(std::memory_order_relaxed);
}

template class AGGRenderHelper<AGGPixelFormatRGBA>;

AGGPainter::AGGPainter(String painterName, std::shared_ptr<AGGRenderHelperRGBA> helper)
    : name(std::move(painterName)), renderHelper(std::move(helper))
{
}

AGGPainter::AGGPainter(String painterName, DrawContext& context) : name(std::move(painterName))
{
    if (auto* memory = dynamic_cast<BaseMemoryDrawContext*>(&context))
        AttachToDrawContext(*memory);
}

void AGGPainter::AttachToDrawContext(BaseMemoryDrawContext& context)
{
    using Held = std::shared_ptr<AGGRenderHelperRGBA>;
    if (const Held* held = std::any_cast<Held>(&context.aggHelper); held != nullptr && *held) {
        renderHelper = *held;
        return;
    }
    const std::shared_ptr<Native::DIBSection> surface = context.GetDIBSection();
    if (surface == nullptr || surface->pixels == nullptr) {
        renderHelper = std::make_shared<AGGRenderHelperRGBA>(nullptr, 0, 0, 0, 1.0f, nullptr);
        return;
    }
    auto helper = std::make_shared<AGGRenderHelperRGBA>(surface->pixels, surface->width, surface->height,
                                                        surface->stride, surface->scale, nullptr);
    // Asked at every shape, so that clip and origin changes between shapes are followed.
    helper->clipProvider = [&context] { return context.GetClipRect().Scale(context.GetScale()); };
    helper->offsetProvider = [&context] { return context.GetOrigin().Scale(context.GetScale()); };
    context.aggHelper = helper;
    renderHelper = std::move(helper);
}

void AGGPainter::DrawPolyline(const float* xs, const float* ys, unsigned count, float strokeWidth, uint32_t color,
                              float strokeGamma)
{
    if (!renderHelper)
        return;
    renderHelper->AddStrokedPolyline(xs, ys, count, strokeWidth, strokeGamma);
    renderHelper->RenderCoverage(AGGColor(color));
}

bool AGGPainter::IsPolylineUnchanged(const float* xs, const float* ys, unsigned count)
{
    if (!renderHelper || (count != 0 && (xs == nullptr || ys == nullptr)))
        return false;
    const Rect clip = renderHelper->clipProvider();
    const Point offset = renderHelper->offsetProvider();
    const bool same = cache_.helper.lock() == renderHelper && cache_.clip == clip && cache_.offset == offset &&
                      cache_.scale == renderHelper->scale && cache_.xs.size() == count &&
                      std::equal(xs, xs + count, cache_.xs.begin()) && std::equal(ys, ys + count, cache_.ys.begin());
    if (same)
        return true;
    cache_.xs.assign(xs, xs + count);
    cache_.ys.assign(ys, ys + count);
    cache_.helper = renderHelper;
    cache_.clip = clip;
    cache_.offset = offset;
    cache_.scale = renderHelper->scale;
    cache_.shapeSerial = 0;
    return false;
}

void AGGPainter::DrawCachedPolyline(const float* xs, const float* ys, unsigned count, float strokeWidth, uint32_t color,
                                    float strokeGamma)
{
    if (!renderHelper)
        return;
    const bool unchanged = IsPolylineUnchanged(xs, ys, count);
    if (unchanged && cache_.shapeSerial != 0 && cache_.shapeSerial == AGGRenderHelperRGBA::GetLatestShapeSerial() &&
        cache_.strokeWidth == strokeWidth && cache_.strokeGamma == strokeGamma) {
        ++cacheHits_;
        renderHelper->RenderCoverage(AGGColor(color));
        return;
    }
    renderHelper->AddStrokedPolyline(xs, ys, count, strokeWidth, strokeGamma);
    cache_.shapeSerial = renderHelper->GetShapeSerial();
    cache_.strokeWidth = strokeWidth;
    cache_.strokeGamma = strokeGamma;
    renderHelper->RenderCoverage(AGGColor(color));
}

}  // namespace UI
