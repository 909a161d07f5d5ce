#include "ui/graphics/MemoryDrawContext.h"

#include <algorithm>
#include <cmath>

#include "ui/graphics/DIBits.h"
#include "ui/graphics/HotDraw.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/Rasterisers.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

int32_t DeviceExtent(int32_t logical, float scale)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(logical) * scale));
}

}  // namespace

BaseMemoryDrawContext::BaseMemoryDrawContext(String name)
    : name_(std::move(name)), rasterizer_(std::make_shared<AGGRenderHelperRGBA::Rasterizer>())
{
}

BaseMemoryDrawContext::~BaseMemoryDrawContext() = default;

void BaseMemoryDrawContext::Resize(Size size, float scale)
{
    if (section_ != nullptr && size == size_ && scale == scale_)
        return;
    size_ = size;
    scale_ = scale;
    const Size device(DeviceExtent(size.width, scale), DeviceExtent(size.height, scale));
    if (device.width < 1 || device.height < 1) {
        section_.reset();
        return;
    }
    auto section = std::make_shared<Native::DIBSection>();
    section->Create(device, scale);
    section_ = section->pixels != nullptr ? std::move(section) : nullptr;
}

void BaseMemoryDrawContext::Clear()
{
    if (section_ != nullptr)
        section_->Clear();
}

Rect BaseMemoryDrawContext::DeviceClip() const
{
    if (section_ == nullptr || section_->pixels == nullptr)
        return Rect();
    const Rect logical = GetClipRect().Intersect(Rect(0, size_.width - 1, 0, size_.height - 1));
    if (logical.IsEmpty())
        return Rect();
    return logical.Scale(scale_).Intersect(section_->Bounds());
}

void BaseMemoryDrawContext::FillRect(const Rect& rect, int mode, uint32_t colour, uint8_t alpha)
{
    const Rect clip = DeviceClip();
    if (clip.IsEmpty() || rect.IsEmpty())
        return;
    const Rect device = rect.Translated(GetOrigin()).Scale(scale_);
    if (mode == kFill)
        UI::FillRect(section_->pixels, section_->stride, clip, device, colour, alpha);
    else
        UI::FrameRect(section_->pixels, section_->stride, clip, device, colour, alpha);
    HighlightOperation(device.Intersect(clip));
}

void BaseMemoryDrawContext::DrawDIBits(const DIBits& bits, const Rect& part, const Point& at, uint8_t alpha)
{
    const Rect clip = DeviceClip();
    if (clip.IsEmpty() || bits.pixels == nullptr)
        return;
    const Point target = (at + GetOrigin()).Scale(scale_);
    bits.BlitInto(part, *section_, target, alpha, checked_value<Rect>(clip));
    HighlightOperation(Rect(target.x, static_cast<int32_t>(target.x + part.Width() - 1), target.y,
                            static_cast<int32_t>(target.y + part.Height() - 1))
                           .Intersect(clip));
}

void BaseMemoryDrawContext::DrawLine(const Point& from, const Point& to, uint32_t colour, bool antialias, uint8_t alpha,
                                     float width)
{
    const Rect clip = DeviceClip();
    if (clip.IsEmpty())
        return;
    const Rect box(std::min(from.x, to.x), std::max(from.x, to.x), std::min(from.y, to.y), std::max(from.y, to.y));
    // A straight one-unit line covers whole pixels: no coverage to compute.
    if (!antialias && width <= 1.0f && (from.x == to.x || from.y == to.y)) {
        FillRect(box, kFill, colour, alpha);
        return;
    }
    AGGRenderHelperRGBA helper(section_->pixels, section_->width, section_->height, section_->stride, scale_,
                               rasterizer_);
    helper.clipProvider = [clip] { return clip; };
    const Point offset = GetOrigin().Scale(scale_);
    helper.offsetProvider = [offset] { return offset; };
    // Pixel centres, so that a line from p to q covers both end pixels.
    helper.StrokeLine(static_cast<float>(from.x) + 0.5f, static_cast<float>(from.y) + 0.5f,
                      static_cast<float>(to.x) + 0.5f, static_cast<float>(to.y) + 0.5f, width,
                      AGGColor((colour & 0x00FFFFFFu) | (uint32_t{alpha} << 24)));
    HighlightOperation(box.Translated(GetOrigin()).Scale(scale_).Intersect(clip));
}

void BaseMemoryDrawContext::HighlightOperation(const Rect& device)
{
    if (!IsOperationHighlight() || device.IsEmpty())
        return;
    UI::FrameRect(section_->pixels, section_->stride, DeviceClip(), device, HotDrawColor(), 255);
}

}  // namespace UI
