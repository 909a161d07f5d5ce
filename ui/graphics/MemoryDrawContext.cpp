/*
 * Draws shapes, text, bitmaps and the contents of other contexts into a 32-bit section in memory,
 * and copies finished rectangles from it to a window. Coordinates are mostly logical: the origin
 * is added, the scale applied, and the result cut to the device clip. The clip itself is scaled
 * but not moved by the origin. Resize has to provide a section first; without one the drawing
 * calls return and change nothing. Several shapes are written pixel by pixel at scale 1 and go
 * through the AGG painter at other scales, while bitmaps whose scale differs from the context's
 * are resampled.
 */
#include "ui/graphics/MemoryDrawContext.h"

#include <algorithm>
#include <cmath>

#include "platform/win/DeviceContext.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/HotDraw.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/Rasterisers.h"
#include "ui/graphics/ResampleBlit.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

// Half away from zero, as every logical-to-pixel conversion here rounds.
int32_t Round(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

Win::HWND NativeWindow(Win::WindowHandle window)
{
    return static_cast<Win::HWND>(const_cast<void*>(window));
}

// Forces the top byte to 255 whatever the caller left in it, because opacity travels separately as
// the alpha argument: 0x00123456 becomes 0xFF123456.
uint32_t Opaque(uint32_t colour)
{
    return 0xFF000000u | (colour & 0x00FFFFFFu);
}

// The painter takes opacity inside the colour, so here alpha replaces the top byte: 0x123456 at
// 128 becomes 0x80123456 before the conversion.
agg::rgba8 PainterColour(uint32_t colour, uint8_t alpha)
{
    return AGGColor((colour & 0x00FFFFFFu) | (uint32_t{alpha} << 24));
}

// The logical extent of a bitmap of that pixel size at its scale.
Rect LogicalBounds(Size pixels, float scale)
{
    // Rectangle ends are inclusive, hence the minus one: 150 pixels at scale 1.5 are 100 units, 0
    // to 99. Rounding can push the extent past the last pixel, so ResampleInto and
    // StretchBitsWithMode cut again after scaling back.
    return Rect(0, Round(pixels.width / static_cast<double>(scale)) - 1, 0,
                Round(pixels.height / static_cast<double>(scale)) - 1);
}

}  // namespace

BaseMemoryDrawContext::BaseMemoryDrawContext(String name) : DrawContext(std::move(name))
{
    // An end below its start means an empty rectangle, so the clip lets nothing through until
    // Resize has set a size.
    DrawContext::SetClipRect(Rect(0, -1, 0, -1));
}

BaseMemoryDrawContext::~BaseMemoryDrawContext() = default;

Native::DIBSection* BaseMemoryDrawContext::Drawable() const
{
    // A section without pixels counts as no section, which leaves callers a single null test. The
    // pointer is borrowed from surface_ and must not be kept across a Resize, which may replace
    // the section.
    return surface_ != nullptr && surface_->pixels != nullptr ? surface_.get() : nullptr;
}

void BaseMemoryDrawContext::Resize(Size size, float scale)
{
    // The comparison is made in device pixels, so a resize that rounds to the same pixel size
    // keeps the section and its contents. The scale is compared as well, since 100 units at 2 and
    // 200 units at 1 both need 200 pixels.
    const Size pixels(Round(double{scale} * size.width), Round(double{scale} * size.height));
    if (surface_ == nullptr || surface_->width != pixels.width || surface_->height != pixels.height ||
        surface_->scale != scale)
        AllocateSurface(size, scale);
    // Stored even when the allocation failed; the missing surface then makes the next Resize try
    // again. The clip returns to the whole area, so a clip set earlier is lost even if the section
    // was kept.
    size_ = size;
    DrawContext::SetClipRect(Rect(0, size.width - 1, 0, size.height - 1));
}

void BaseMemoryDrawContext::AllocateSurface(Size size, float scale)
{
    // Dropped before the section changes, on the refusal path too, so that no helper from the old
    // surface stays behind beside the new one.
    aggHelper.reset();
    auto section = std::make_shared<Native::DIBSection>();
    // Has to round exactly as Resize does. If the two disagreed, the size test there would keep
    // failing and allocate again on each call.
    section->Create(Size(Round(double{scale} * size.width), Round(double{scale} * size.height)), scale);
    if (section->pixels == nullptr) {
        // Refused (or no pixels to make): nothing draws until a later Resize gets a section.
        surface_.reset();
        return;
    }
    // A new surface starts as opaque black, unlike an area passed to ClearRect, which ends up with
    // zero alpha.
    UI::FillRect(section->pixels, section->stride, section->Bounds(), section->Bounds(), 0xFF000000u, 255);
    surface_ = std::move(section);
}

void BaseMemoryDrawContext::Clear()
{
    if (Native::DIBSection* s = Drawable(); s != nullptr && size_.width > 0 && size_.height > 0)
        s->Clear();
}

void BaseMemoryDrawContext::ClearRect(const Rect& rect)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return;
    // The cut to DeviceClip is what keeps the raw writes below inside the section. Zeros are
    // stored rather than blended, so alpha is cleared together with the colour.
    const Rect area = rect.Translated(GetOrigin()).Scale(GetScale()).Intersect(DeviceClip());
    for (int32_t y = area.y1; y <= area.y2; ++y)
        std::fill_n(s->pixels + int64_t{y} * s->stride + area.x1, area.Width(), 0u);
}

void BaseMemoryDrawContext::SetClipRect(const Rect& r)
{
    // The clip is limited to the surface, and an end never falls more than one below its start, so
    // a rectangle outside becomes an empty one of width zero. With a width of 100, 120 to 150
    // turns into 120 to 119.
    const int32_t left = std::max(0, r.x1);
    const int32_t top = std::max(0, r.y1);
    const int32_t right = std::max(std::min(r.x2, size_.width - 1), left - 1);
    const int32_t bottom = std::max(std::min(r.y2, size_.height - 1), top - 1);
    DrawContext::SetClipRect(Rect(left, right, top, bottom));
}

float BaseMemoryDrawContext::GetScale() const
{
    // Without a surface the scale reads as 1, even if Resize asked for another one and its
    // allocation was refused.
    return surface_ != nullptr ? surface_->scale : 1.0f;
}

Rect BaseMemoryDrawContext::DeviceClip() const
{
    const Native::DIBSection* s = Drawable();
    if (s == nullptr || GetClipRect().IsEmpty())
        return Rect(0, -1, 0, -1);
    // The clip is already limited to the logical size, but scaling it may round past the last
    // pixel. The direct pixel loops index by this rectangle without further checks, so the cut to
    // the section's bounds must stay.
    return GetClipRect().Scale(GetScale()).Intersect(s->Bounds());
}

void BaseMemoryDrawContext::DrawRect(const Rect& rect, int mode, uint32_t colour, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    // A mode other than kFill or kFrame draws nothing.
    if (s == nullptr || (mode != kFill && mode != kFrame))
        return;
    const Rect clip = DeviceClip();
    if (clip.IsEmpty())
        return;
    const Rect device = rect.Translated(GetOrigin()).Scale(GetScale());
    if (mode == kFill) {
        UI::FillRect(s->pixels, s->stride, clip, device, Opaque(colour), alpha);
        return;
    }
    // Frames inset one pixel at a time, so that each frame pixel blends once.
    const int32_t thickness = std::max(Round(GetScale()), 1);
    // The frame is one logical unit thick but at least one pixel: 2 pixels at scale 1.5, 1 at
    // 1.25. A rectangle one pixel wide is used up after the first pass, and the loop stops there.
    for (int32_t i = 0; i < thickness; ++i) {
        const Rect inset(device.x1 + i, device.x2 - i, device.y1 + i, device.y2 - i);
        if (inset.IsEmpty())
            break;
        FrameRect(s->pixels, s->stride, clip, inset, Opaque(colour), alpha);
    }
}

void BaseMemoryDrawContext::DrawRoundRect(const Rect& rect, int radius, int mode, uint32_t colour, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr || (mode != kFill && mode != kFrame))
        return;
    if (GetScale() == 1.0f) {
        const Rect clip = DeviceClip();
        const Rect moved = rect.Translated(GetOrigin());
        // The band is drawn for both modes. kFill then adds the middle, inset by the radius on
        // each side: for 0 to 19 with radius 4 it runs from 4 to 15 and leaves the outer pixels to
        // the band.
        FillRoundRectBand(s->pixels, s->stride, clip, moved, radius, Opaque(colour), alpha);
        if (mode == kFill)
            UI::FillRect(s->pixels, s->stride, clip,
                         Rect(moved.x1 + radius, moved.x2 - radius, moved.y1 + radius, moved.y2 - radius),
                         Opaque(colour), alpha);
        return;
    }
    // The painter gets the rectangle in the caller's logical coordinates, whereas the direct path
    // above has to add the origin itself.
    AGGPainter painter("Round Rectangle", *this);
    const auto r = static_cast<float>(radius);
    if (mode == kFill)
        painter.renderHelper->FillRoundedRect(rect, r, r, PainterColour(colour, alpha));
    else
        painter.renderHelper->StrokeRoundedRect(rect, r, r, 1.0f, PainterColour(colour, alpha), 1.0f);
}

void BaseMemoryDrawContext::DrawRoundRectFrame(const Rect& rect, int radius, int thickness, uint32_t colour,
                                               uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return;
    FrameRoundRect(s->pixels, s->stride, DeviceClip(), rect.Translated(GetOrigin()).Scale(GetScale()), radius,
                   thickness, Opaque(colour), alpha);
}

void BaseMemoryDrawContext::DrawLine(const Point& from, const Point& to, uint32_t colour, bool antiAlias, uint8_t alpha,
                                     float width)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return;
    // The pixel path needs all three conditions. A line with antiAlias off still goes through the
    // painter when the scale or the width is not 1.
    if (!antiAlias && GetScale() == 1.0f && width == 1.0f) {
        const Rect clip = DeviceClip();
        if (clip.IsEmpty())
            return;
        const Point a = from + GetOrigin();
        const Point b = to + GetOrigin();
        PixelLine line;
        line.x0 = a.x;
        line.y0 = a.y;
        line.x1 = b.x;
        line.y1 = b.y;
        line.colour = Opaque(colour);
        line.alpha = alpha;
        line.pixels = s->pixels;
        line.stride = s->stride;
        // The clip here is ordered left, top, right, bottom, while Rect is built as left, right,
        // top, bottom; swapping the two would compile without complaint.
        line.clip = PixelLine::Clip{clip.x1, clip.y1, clip.x2, clip.y2};
        line.Draw();
        return;
    }
    AGGPainter painter("Line", *this);
    // Pixel centres, so that a line from p to q covers both end pixels.
    painter.renderHelper->StrokeLine(static_cast<float>(from.x) + 0.5f, static_cast<float>(from.y) + 0.5f,
                                     static_cast<float>(to.x) + 0.5f, static_cast<float>(to.y) + 0.5f, width,
                                     PainterColour(colour, alpha));
}

void BaseMemoryDrawContext::DrawDottedLine(bool vertical, int position, int from, int to, uint32_t colour,
                                           uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return;
    if (GetScale() != 1.0f) {
        AGGPainter painter("Dotted Line", *this);
        const auto p = static_cast<float>(position);
        const float along[2] = {static_cast<float>(from), static_cast<float>(to)};
        const float across[2] = {p, p};
        // The first array holds the x coordinates and the second the y coordinates, so a vertical
        // line passes the constant pair first.
        painter.renderHelper->StrokeDashedLine(vertical ? across : along, vertical ? along : across, 1.0f, 1.0f, 1.0f,
                                               0.0f, 1.0f, PainterColour(colour, alpha));
        return;
    }
    const Rect clip = DeviceClip();
    if (clip.IsEmpty())
        return;
    // The coordinate that stays constant along the line. GetStart and GetEnd pick the y axis for
    // true, which is why the test below negates vertical and the range along the line does not.
    const int32_t fixed = position + (vertical ? GetOrigin().x : GetOrigin().y);
    if (fixed < clip.GetStart(!vertical) || fixed > clip.GetEnd(!vertical))
        return;
    const int32_t shift = vertical ? GetOrigin().y : GetOrigin().x;
    // Widened to 64 bits before the origin is added, so that very large ends cannot overflow. Both
    // ends are inclusive, and a start beyond the end draws nothing.
    const int64_t start = int64_t{from} + shift;
    const int64_t end = std::min(int64_t{to} + shift, int64_t{clip.GetEnd(vertical)});
    int64_t first = start;
    if (start < clip.GetStart(vertical)) {
        // The dots keep the parity of the unclipped start.
        first = clip.GetStart(vertical);
        // Without this step the dots would jump between two patterns as the clip moves. From start
        // 3 with a clip starting at 10 the distance is 7, so the first dot goes to 11, in line
        // with 3, 5, 7 and 9.
        if ((first - start) % 2 != 0)
            ++first;
    }
    for (int64_t c = first; c <= end; c += 2) {
        uint32_t& pixel = vertical ? s->pixels[c * s->stride + fixed] : s->pixels[int64_t{fixed} * s->stride + c];
        pixel = BlendPixel(pixel, Opaque(colour), alpha);
    }
}

void BaseMemoryDrawContext::DrawPixel(const Point& point, uint32_t colour, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return;
    // One logical pixel becomes a square block: at scale 2 the point (3, 4) covers x 6 to 7 and y
    // 8 to 9. Cutting the block to the device clip keeps the loops inside the section.
    const int32_t n = Round(GetScale());
    const Point p = (point + GetOrigin()).Scale(GetScale());
    const Rect block = Rect(p.x, p.x + n - 1, p.y, p.y + n - 1).Intersect(DeviceClip());
    for (int32_t y = block.y1; y <= block.y2; ++y) {
        for (int32_t x = block.x1; x <= block.x2; ++x) {
            uint32_t& pixel = s->pixels[int64_t{y} * s->stride + x];
            pixel = BlendPixel(pixel, Opaque(colour), alpha);
        }
    }
}

void BaseMemoryDrawContext::DrawTextInRect(StringDrawer& font, const Rect& rect, const Point& at, const String& text,
                                           uint32_t colour, uint8_t alpha, int alignX, int alignY)
{
    if (surface_ == nullptr)
        return;
    // A centred axis places the text by the rectangle alone, which is moved already.
    const Point moved(at.x + (alignX == 1 ? 0 : GetOrigin().x), at.y + (alignY == 1 ? 0 : GetOrigin().y));
    // The font receives the logical clip and the surface itself, not device coordinates. The area
    // it returns is what the highlight hook gets, and an empty one skips the hook.
    const Rect drawn = font.DrawString(moved, text, Opaque(colour), alpha, GetClipRect(), *surface_, alignX, alignY,
                                       rect.Translated(GetOrigin()));
    if (!drawn.IsEmpty())
        HighlightDrawnArea(text, drawn);
}

void BaseMemoryDrawContext::DrawText(StringDrawer& font, const Point& at, const String& text, uint32_t colour,
                                     uint8_t alpha)
{
    if (surface_ == nullptr)
        return;
    // Alignment 0 on both axes places the text by the point alone, so the rectangle can be empty.
    const Rect drawn = font.DrawString(at + GetOrigin(), text, Opaque(colour), alpha, GetClipRect(), *surface_, 0, 0,
                                       Rect(0, -1, 0, -1));
    if (!drawn.IsEmpty())
        HighlightDrawnArea(text, drawn);
}

void BaseMemoryDrawContext::DrawImagePart(Image& image, const Rect& source, const Point& at, uint8_t alpha)
{
    // Bits made for this context's scale are preferred. When there are none, those for scale 1 are
    // used and DrawBits resamples them; an image with neither draws nothing.
    std::shared_ptr<DIBits> bits = image.GetBits(GetScale());
    if (bits == nullptr)
        bits = image.GetBits(1.0f);
    if (bits != nullptr)
        DrawBits(*bits, source, at, alpha);
}

void BaseMemoryDrawContext::DrawImage(Image& image, const Point& at, uint8_t alpha)
{
    std::shared_ptr<DIBits> bits = image.GetBits(GetScale());
    if (bits == nullptr)
        bits = image.GetBits(1.0f);
    // The source rectangle is logical, so it is derived from the scale of the bits that were
    // found: 64 x 64 pixels at scale 2 give 0 to 31 on both axes, and the image keeps its logical
    // size after the fallback to scale 1.
    if (bits != nullptr)
        DrawBits(*bits, LogicalBounds(Size(bits->width, bits->height), bits->scale), at, alpha);
}

void BaseMemoryDrawContext::ResampleInto(const uint32_t* pixels, int32_t stride, Size pixelSize, float sourceScale,
                                         const Rect& sourceRect, const Point& at, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    const Rect clip = DeviceClip();
    if (s == nullptr || pixels == nullptr || clip.IsEmpty())
        return;
    // Cut to the source in its own units, and the target with it: what lies outside the bitmap is
    // neither read nor stretched over.
    const Rect cut = sourceRect.Intersect(LogicalBounds(pixelSize, sourceScale));
    if (cut.IsEmpty())
        return;
    // The target moves by as much as was cut from the left and top, so the remaining part stays
    // where it would have been. A source from -5 to 14 drawn at x 10 is cut to 0 to 14 and lands
    // at 15.
    const Point moved = at + GetOrigin() + Point(cut.x1 - sourceRect.x1, cut.y1 - sourceRect.y1);
    // Logical bounds are rounded, so scaling them back can overshoot: 5 pixels at scale 2 round to
    // 3 units, which would span 6 pixels. The second cut prevents reading past the bitmap.
    const Rect from = cut.Scale(sourceScale).Intersect(Rect(0, pixelSize.width - 1, 0, pixelSize.height - 1));
    const Rect to =
        Rect::FromPointAndSize(moved, Size(static_cast<int32_t>(cut.Width()), static_cast<int32_t>(cut.Height())))
            .Scale(GetScale());
    if (from.IsEmpty() || to.IsEmpty())
        return;
    // The target is not cut to the clip beforehand; the clip goes along separately, so that
    // clipping does not change the stretch ratio.
    ResampleBlit(pixels, stride, pixelSize.height, from, s->pixels, s->stride, s->height, to, checked_value<Rect>(clip),
                 true, alpha, kResampleAreaAverage);
}

void BaseMemoryDrawContext::DrawBits(const DIBits& bits, const Rect& source, const Point& at, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr || bits.pixels == nullptr)
        return;
    // The comparison is exact, so even a slight difference in scale takes the resampling path.
    // Past this point the two scales are equal, and scaling the source by the context's scale
    // gives the bitmap's own pixels.
    if (bits.scale != GetScale()) {
        ResampleInto(bits.pixels.get(), bits.stride, Size(bits.width, bits.height), bits.scale, source, at, alpha);
        return;
    }
    bits.BlitInto(source.Scale(GetScale()), *s, (at + GetOrigin()).Scale(GetScale()), alpha,
                  checked_value<Rect>(DeviceClip()));
}

void BaseMemoryDrawContext::DrawContextContents(DrawContext& source, const Rect& sourceRect, const Point& at,
                                                bool useSourceAlpha, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    // Holding the shared pointer keeps the other context's section alive until the copy is done.
    const std::shared_ptr<Native::DIBSection> from = source.GetDIBSection();
    if (s == nullptr || from == nullptr || from->pixels == nullptr)
        return;
    if (source.GetScale() != GetScale()) {
        ResampleInto(from->pixels, from->stride, Size(from->width, from->height), from->scale, sourceRect, at, alpha);
        return;
    }
    const Rect part = sourceRect.Scale(GetScale());
    BlitDIBSection(*from, part.TopLeft(), Size(static_cast<int32_t>(part.Width()), static_cast<int32_t>(part.Height())),
                   *s, (at + GetOrigin()).Scale(GetScale()), useSourceAlpha, alpha, checked_value<Rect>(DeviceClip()));
}

void BaseMemoryDrawContext::DrawDIBSection(const std::shared_ptr<Native::DIBSection>& section, const Rect& sourceRect,
                                           const Point& at, bool useSourceAlpha, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr || section == nullptr || section->pixels == nullptr)
        return;
    // The section's own scale is not consulted; the source rectangle is converted with this
    // context's scale. At 1.5 a source from 10 to 19 starts at pixel 15 and is 15 pixels wide.
    const double scale = GetScale();
    const Point from(Round(sourceRect.x1 * scale), Round(sourceRect.y1 * scale));
    const Size size(Round(static_cast<double>(sourceRect.Width()) * scale),
                    Round(static_cast<double>(sourceRect.Height()) * scale));
    BlitDIBSection(*section, from, size, *s, (at + GetOrigin()).Scale(GetScale()), useSourceAlpha, alpha,
                   checked_value<Rect>(DeviceClip()));
}

void BaseMemoryDrawContext::DrawContextPixels(BaseMemoryDrawContext& source, const Rect& sourceRect, const Point& at,
                                              bool useSourceAlpha, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    const Native::DIBSection* from = source.Drawable();
    if (s == nullptr || from == nullptr)
        return;
    // Nothing is scaled in this method: the source rectangle, the point, the origin and the clip
    // are all used as pixel values. Copies of both rectangles are made because the clipping below
    // adjusts them together.
    Rect part = sourceRect;
    Rect target = Rect::FromPointAndSize(
        at + GetOrigin(), Size(static_cast<int32_t>(sourceRect.Width()), static_cast<int32_t>(sourceRect.Height())));
    ClipBlitRects(part, target, Size(from->width, from->height), Size(s->width, s->height),
                  checked_value<Rect>(GetClipRect()));
    if (!target.IsEmpty())
        BlitPixelsThreshold(useSourceAlpha, from->pixels, from->stride, part, s->pixels, s->stride, target.TopLeft(),
                            alpha);
}

void BaseMemoryDrawContext::DrawBitsPixels(const DIBits& bits, const Rect& source, const Point& at, uint8_t alpha)
{
    Native::DIBSection* s = Drawable();
    if (s == nullptr || bits.pixels == nullptr)
        return;
    Rect part = source;
    Rect target = Rect::FromPointAndSize(
        at + GetOrigin(), Size(static_cast<int32_t>(source.Width()), static_cast<int32_t>(source.Height())));
    // Works in unscaled pixels like DrawContextPixels, but blits with dithering, and whether
    // source alpha counts comes from the bits instead of the caller.
    ClipBlitRects(part, target, Size(bits.width, bits.height), Size(s->width, s->height),
                  checked_value<Rect>(GetClipRect()));
    if (!target.IsEmpty())
        BlitPixelsDithered(bits.hasAlpha, bits.pixels.get(), bits.stride, part, s->pixels, s->stride, target.TopLeft(),
                           alpha);
}

void BaseMemoryDrawContext::StretchBitsWithMode(const DIBits& bits, const Rect& source, const Rect& target,
                                                uint8_t alpha, int resampleMode)
{
    Native::DIBSection* s = Drawable();
    const Rect clip = DeviceClip();
    if (s == nullptr || bits.pixels == nullptr || clip.IsEmpty())
        return;
    // Only the source is cut here. Unlike in ResampleInto the target keeps its size, so a source
    // from -10 to 9 is reduced to 0 to 9 and that half is stretched over the entire target.
    const Rect from = source.Intersect(LogicalBounds(Size(bits.width, bits.height), bits.scale))
                          .Scale(bits.scale)
                          .Intersect(Rect(0, bits.width - 1, 0, bits.height - 1));
    const Rect to = target.Translated(GetOrigin()).Scale(GetScale());
    if (from.IsEmpty() || to.IsEmpty())
        return;
    ResampleBlit(bits.pixels.get(), bits.stride, bits.height, from, s->pixels, s->stride, s->height, to,
                 checked_value<Rect>(clip), true, alpha, resampleMode);
}

std::shared_ptr<DIBits> BaseMemoryDrawContext::Snapshot()
{
    const Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return DIBits::Create(Size(-1, -1), checked_value<uint32_t>());
    return Snapshot(s->Bounds());
}

std::shared_ptr<DIBits> BaseMemoryDrawContext::Snapshot(const Rect& area)
{
    // The area is in device pixels, and neither origin nor clip affects it. A missing section
    // yields an empty part, so the early return below also guards the later uses of s.
    const Native::DIBSection* s = Drawable();
    const Rect part = s != nullptr ? area.Intersect(s->Bounds()) : Rect(0, -1, 0, -1);
    if (part.IsEmpty())
        return DIBits::Create(Size(-1, -1), checked_value<uint32_t>());
    std::shared_ptr<DIBits> bits = DIBits::Create(
        Size(static_cast<int32_t>(part.Width()), static_cast<int32_t>(part.Height())), checked_value<uint32_t>());
    // Records the scale the pixels were drawn at, so that DrawBits can copy the snapshot straight
    // into a context of the same scale.
    bits->scale = GetScale();
    BlitPixels(false, s->pixels, s->stride, part, bits->pixels.get(), bits->stride, Point(0, 0), 255);
    return bits;
}

// Does nothing here; MemoryDrawContext supplies the version that reports and highlights text.
void BaseMemoryDrawContext::HighlightDrawnArea(const String&, const Rect&)
{
}

void MemoryDrawContext::Present(const std::vector<Rect>& rects, Win::WindowHandle window, Win::DeviceContextHandle)
{
    // The device context passed by the caller is ignored. One is obtained from the window for the
    // whole batch and has to be released after the last rectangle.
    const Win::HDC dc = Win::GetDC(NativeWindow(window));
    for (const Rect& rect : rects)
        PresentRect(rect, window, dc);
    Win::ReleaseDC(NativeWindow(window), dc);
    ForgetSize();
}

void MemoryDrawContext::PresentRect(const Rect& rect, Win::WindowHandle window, Win::DeviceContextHandle dc)
{
    const Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return;
    const Rect part = rect.Scale(GetScale());
    // The present offset is in device pixels and is added after scaling: at scale 2 with an offset
    // of 5, a rectangle starting at x 10 lands at 25.
    const Point at(GetPresentOffset().x + part.x1, GetPresentOffset().y + part.y1);
    Native::PlatformSupportFactoryImpl::Get().BlitDIBSectionToDC(*s, NativeWindow(window), dc, at, part, Point(0, 0));
}

void MemoryDrawContext::HighlightDrawnArea(const String& text, const Rect& area)
{
    // The hook hears of the text before the hot-draw test, so it is told even when no highlight
    // follows.
    NotifyTextDrawHook(text);
    if (!IsHotDrawActive() || !IsOperationHighlight())
        return;
    // The area is logical, as the clip and DrawRect take it; the caller's clip and origin stay.
    const Rect clip = GetClipRect();
    const Point origin = GetOrigin();
    SetClipRect(area);
    // DrawRect adds the origin, and the area already contains it, so a leftover origin would shift
    // the highlight a second time.
    SetOrigin(Point(0, 0));
    DrawRect(area, kFill, HotDrawColor(), 255);
    // The base version puts the saved clip back as it was, without limiting it to the surface
    // again.
    DrawContext::SetClipRect(clip);
    SetOrigin(origin);
}

}  // namespace UI
