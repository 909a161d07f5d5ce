#pragma once

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"

namespace UI {

class DrawContext;
class BaseMemoryDrawContext;

// 32-bit BGRA pixels with straight alpha, a colour blended over them.
using AGGPixelFormatRGBA =
    agg::pixfmt_alpha_blend_rgba<agg::blender_rgba<agg::rgba8, agg::order_bgra>, agg::rendering_buffer>;

// A system colour 0xAARRGGBB as AGG's colour, byte by byte.
inline agg::rgba8 AGGColor(uint32_t argb)
{
    return agg::rgba8((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff, argb >> 24);
}

// AGG's rendering objects over the 32-bit pixel memory of one draw context (not owned), for the
// anti-aliased shapes. Shapes are given in the context's logical coordinates: a logical point p
// lands on the device pixel p x scale + offset, and widths, radii and dash lengths grow with the
// scale. The providers ask the context for its clip (device pixels, inclusive) and drawing offset
// at every shape. The rasterizer's gamma is the only state that carries from shape to shape.
// [ui-thread] throughout, while a window paints.
template <class PixelFormat>
class AGGRenderHelper {
public:
    using Rasterizer = agg::rasterizer_scanline_aa<>;
    using RendererBase = agg::renderer_base<PixelFormat>;
    using ScanlineRenderer = agg::renderer_scanline_aa_solid<RendererBase>;

    // Shares the rasterizer, or makes one when it is empty. Null pixels give a helper that draws
    // nothing.
    AGGRenderHelper(uint32_t* pixels, int32_t pixelWidth, int32_t pixelHeight, int32_t stride, float pixelScale,
                    std::shared_ptr<Rasterizer> sharedRasterizer);
    virtual ~AGGRenderHelper();
    AGGRenderHelper(const AGGRenderHelper&) = delete;
    AGGRenderHelper& operator=(const AGGRenderHelper&) = delete;

    // Scaling by `scale`, then translation by the offset of the moment.
    agg::trans_affine CurrentTransform() const;

    // The pixel area [left, right + 1] x [top, bottom + 1] with rounded corners; gamma untouched.
    void FillRoundedRect(const Rect& rect, float leftRadius, float rightRadius, agg::rgba8 color);
    // An outline set half a device pixel in for crisp edges, radii limited to half the smaller side.
    void StrokeRoundedRect(const Rect& rect, float leftRadius, float rightRadius, float thickness, agg::rgba8 color,
                           float strokeGamma);
    void FillCircle(float x, float y, float radius, agg::rgba8 color);
    void StrokeCircle(float x, float y, float strokeWidth, float radius, float strokeGamma, agg::rgba8 color);
    void StrokeLine(float x0, float y0, float x1, float y1, float strokeWidth, agg::rgba8 color);
    void StrokeDashedLine(const float xs[2], const float ys[2], float strokeWidth, float dash, float gap,
                          float dashStart, float strokeGamma, agg::rgba8 color);

    // Fill the rasterizer only, for one or more RenderCoverage calls after. count is at least 1.
    void AddStrokedPolyline(const float* xs, const float* ys, unsigned count, float strokeWidth, float strokeGamma);
    void AddPolygon(const float* xs, const float* ys, unsigned count);

    // Renders what the rasterizer holds in one colour; the coverage stays for another call.
    void RenderCoverage(agg::rgba8 color);

    // Every shape begun on any helper takes the next number of one process-wide count, so that a
    // shape's number still being the latest means that its coverage is what the rasterizer holds
    // and that its gamma is the rasterizer's. 0 before this helper began a shape.
    uint64_t GetShapeSerial() const { return shapeSerial_; }
    static uint64_t GetLatestShapeSerial();

    int32_t width;
    int32_t height;
    agg::rendering_buffer buffer;
    PixelFormat pixelFormat;
    RendererBase rendererBase;
    ScanlineRenderer scanlineRenderer;
    std::shared_ptr<Rasterizer> rasterizer;
    float gamma = 1.0f;
    float scale;
    std::function<Rect()> clipProvider;
    std::function<Point()> offsetProvider;

private:
    // Empties the rasterizer and clips it to the clip of the moment; false when that is empty.
    bool BeginShape();
    void UseGamma(float value);
    // Adds the shape in device pixels, cut to the clip and a wide margin: AGG's fixed point takes
    // no coordinates far beyond the surface.
    template <class VertexSource>
    void AddTransformed(VertexSource& source);
    // Cuts a dashed line (logical) to the part that can reach the clip, its start moved on by whole
    // dash periods; false when no part can.
    bool CutDashedLine(double& x0, double& y0, double& x1, double& y1, float strokeWidth, float period) const;

    // The clip of the shape being built, in device pixels.
    Rect shapeClip_;
    uint64_t shapeSerial_ = 0;

    // Reused by every render, so that its cells grow once.
    agg::scanline_u8 scanline_;
    // Reused by every polyline and polygon: emptied, never freed, so that drawing the same
    // shapes paint after paint allocates nothing once they have been drawn.
    agg::path_storage path_;
    agg::conv_stroke<agg::path_storage> stroke_{path_};
};

class AGGRenderHelperRGBA : public AGGRenderHelper<AGGPixelFormatRGBA> {
public:
    using AGGRenderHelper<AGGPixelFormatRGBA>::AGGRenderHelper;
};

extern template class AGGRenderHelper<AGGPixelFormatRGBA>;

// The short-lived handle a paint routine holds on its draw context's helper.
class AGGPainter {
public:
    // [ui-thread] An empty helper makes a painter that draws nothing.
    AGGPainter(String painterName, std::shared_ptr<AGGRenderHelperRGBA> helper);
    // [ui-thread] The context's helper when it is a memory draw context; otherwise none.
    AGGPainter(String painterName, DrawContext& context);

    // [ui-thread] Shares the helper the context keeps, or makes one over its surface that follows
    // the context's clip and origin at every shape, and leaves it with the context. A context
    // without a surface gets a helper that draws nothing, which it does not keep.
    void AttachToDrawContext(BaseMemoryDrawContext& context);

    // [ui-thread] AddStrokedPolyline, then RenderCoverage in the colour (0xAARRGGBB).
    void DrawPolyline(const float* xs, const float* ys, unsigned count, float strokeWidth, uint32_t color,
                      float strokeGamma);

    // [ui-thread] True when the points, the helper and its clip, origin and scale of the moment
    // equal those of the painter's cached polyline; otherwise they become the cached ones. False
    // without a helper.
    bool IsPolylineUnchanged(const float* xs, const float* ys, unsigned count);
    // [ui-thread] DrawPolyline through the cache: while the polyline is unchanged, drawn with the
    // same width and gamma, and the rasterizer still holds its coverage (no shape was begun since),
    // only the coverage is rendered again, in the colour given now.
    void DrawCachedPolyline(const float* xs, const float* ys, unsigned count, float strokeWidth, uint32_t color,
                            float strokeGamma);
    // How many cached draws rendered the held coverage instead of adding the polyline again.
    uint64_t GetCacheHits() const { return cacheHits_; }

    // A label for the reader ("RGBASlider Renderer"); not otherwise used.
    String name;
    std::shared_ptr<AGGRenderHelperRGBA> renderHelper;

private:
    struct CachedPolyline {
        std::vector<float> xs;
        std::vector<float> ys;
        // Weak: a helper freed and another made at its address is not the same one.
        std::weak_ptr<AGGRenderHelperRGBA> helper;
        Rect clip;
        Point offset;
        float scale = 0.0f;
        float strokeWidth = 0.0f;
        float strokeGamma = 0.0f;
        // The shape that added it; 0 while the rasterizer has never held it.
        uint64_t shapeSerial = 0;
    };
    CachedPolyline cache_;
    uint64_t cacheHits_ = 0;
};

}  // namespace UI
