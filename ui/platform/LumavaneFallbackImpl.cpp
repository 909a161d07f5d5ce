#include "ui/platform/LumavaneFallbackImpl.h"

#include <algorithm>
#include <cmath>

#include "QxBase/Util/SystemInfo.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/SimpleTimer.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PixelOps.h"

namespace UI::Native {

namespace {

// Both results in 0 .. m - 1 for m > 0, for any value.
int32_t Modulo(int64_t value, int32_t m)
{
    const int64_t r = value % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

int32_t RoundHalfAway(float value)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(value)));
}

// Width and height of a content, (0, 0) without one; a custom frame keeps its own.
std::pair<float, float> SizeOf(const std::optional<Lumavane::OverlayContent>& content)
{
    if (!content)
        return {0.0f, 0.0f};
    if (const auto* buffer = std::get_if<Lumavane::PixelBuffer>(&*content))
        return {static_cast<float>(buffer->size.width), static_cast<float>(buffer->size.height)};
    return std::get<Lumavane::LumavaneInterface::CustomOpenGLFrame>(*content).size;
}

Lumavane::PixelBuffer* PixelsOf(std::optional<Lumavane::OverlayContent>& content)
{
    return content ? std::get_if<Lumavane::PixelBuffer>(&*content) : nullptr;
}

bool Shows(const auto& layer)
{
    return layer.visible && layer.content && std::holds_alternative<Lumavane::PixelBuffer>(*layer.content);
}

bool Usable(const Lumavane::PixelBuffer& buffer)
{
    return buffer.pixels != nullptr && buffer.size.width > 0 && buffer.size.height > 0 &&
           buffer.stride >= buffer.size.width;
}

}  // namespace

template <class Base>
class LumavaneFallbackImpl::LayerImpl : public Base {
public:
    LayerImpl(const std::shared_ptr<LumavaneFallbackImpl*>& service, bool animation, int32_t id)
        : service_(service), animation_(animation), id_(id)
    {
    }
    ~LayerImpl() override
    {
        if (const auto service = service_.lock())
            (*service)->RemoveLayer(animation_, id_);
    }
    void Update(Lumavane::OverlayProperties properties) override
    {
        if (const auto service = service_.lock())
            if (LayerState* layer = (*service)->FindLayer(animation_, id_))
                (*service)->ApplyProperties(*layer, std::move(properties));
    }
    void PartialUpdate(Lumavane::PartialUpdate update) override
    {
        if (const auto service = service_.lock())
            if (LayerState* layer = (*service)->FindLayer(animation_, id_))
                (*service)->ApplyPartialUpdate(*layer, std::move(update));
    }

protected:
    std::weak_ptr<LumavaneFallbackImpl*> service_;
    bool animation_;
    int32_t id_;
};

class LumavaneFallbackImpl::OverlayImpl final : public LayerImpl<OverlayInterface> {
public:
    using LayerImpl::LayerImpl;
};

class LumavaneFallbackImpl::AnimationImpl final : public LayerImpl<AnimationInterface> {
public:
    using LayerImpl::LayerImpl;
    int32_t GetId() const override { return id_; }
};

LumavaneFallbackImpl::LumavaneFallbackImpl(float frameRate, MemoryDrawContext& drawContext, HostWindow& hostWindow)
    : drawContext_(drawContext), hostWindow_(hostWindow), frameRate_(frameRate), clock_(&HighResolutionSeconds),
      self_(std::make_shared<LumavaneFallbackImpl*>(this))
{
    // A rate that is not positive would divide by zero: such a timer fires as often as it can.
    const double interval = frameRate > 0.0f ? 1000.0 / static_cast<double>(frameRate) + 0.5 : 1.0;
    timerInterval_ = static_cast<uint32_t>(std::clamp(interval, 1.0, 60000.0));
    lastTickTime_ = clock_();
    timer_ = std::make_unique<SimpleTimer>([this] { Tick(); }, timerInterval_, false, nullptr, 0);
}

LumavaneFallbackImpl::~LumavaneFallbackImpl()
{
    timer_.reset();
    self_.reset();
    drawingList_.clear();
    animations_.clear();
    overlays_.clear();
}

void LumavaneFallbackImpl::SetClock(Clock clock)
{
    clock_ = std::move(clock);
    lastTickTime_ = clock_();
}

void LumavaneFallbackImpl::UpdateBackground(Lumavane::PixelBuffer image)
{
    // The frame painted the window image into the draw context already: the layers go over it.
    redrawPending_ = true;
    Compose(std::nullopt);
    (void)image;
}

void LumavaneFallbackImpl::UpdatePartialBackground(Lumavane::PartialPixelBuffer piece)
{
    // Only the repainted rectangle: elsewhere the layers lie over the background already, and
    // blending them again would darken what they do not cover fully.
    redrawPending_ = true;
    Compose(Rect::FromPointAndSize(piece.destination, piece.size));
}

std::unique_ptr<Lumavane::LumavaneInterface::OverlayInterface> LumavaneFallbackImpl::CreateOverlay()
{
    const int32_t id = nextOverlayId_++;
    overlays_.emplace(id, LayerState());
    SortDrawingList();
    return std::make_unique<OverlayImpl>(self_, false, id);
}

std::unique_ptr<Lumavane::LumavaneInterface::AnimationInterface> LumavaneFallbackImpl::CreateAnimation()
{
    const int32_t id = nextAnimationId_++;
    animations_.emplace(id, LayerState());
    SortDrawingList();
    return std::make_unique<AnimationImpl>(self_, true, id);
}

LumavaneFallbackImpl::LayerState* LumavaneFallbackImpl::FindLayer(bool animation, int32_t id)
{
    LayerMap& layers = animation ? animations_ : overlays_;
    const auto found = layers.find(id);
    return found != layers.end() ? &found->second : nullptr;
}

void LumavaneFallbackImpl::RemoveLayer(bool animation, int32_t id)
{
    (animation ? animations_ : overlays_).erase(id);
    SortDrawingList();
}

void LumavaneFallbackImpl::ApplyProperties(LayerState& layer, Lumavane::OverlayProperties properties)
{
    // Any change is shown by the next tick's invalidations; a layer that moves, changes size or
    // stops showing gives its old place back to the background as well.
    const bool shown = Shows(layer);
    const std::pair<float, float> oldPosition = layer.position;
    const std::pair<float, float> oldSize = SizeOf(layer.content);
    const float oldZOrder = layer.zOrder;
    // Setting content keeps the view origin.
    if (properties.content)
        layer.content = std::move(properties.content);
    if (properties.position)
        layer.position = *properties.position;
    if (properties.visible)
        layer.visible = *properties.visible;
    if (properties.viewOrigin)
        layer.viewOrigin = *properties.viewOrigin;
    if (properties.zOrder) {
        layer.zOrder = *properties.zOrder;
        if (layer.zOrder != oldZOrder)
            SortDrawingList();
    }
    if (properties.content || properties.position || properties.visible || properties.viewOrigin ||
        layer.zOrder != oldZOrder)
        redrawPending_ = true;
    if (shown && (!Shows(layer) || layer.position != oldPosition || SizeOf(layer.content) != oldSize))
        dirtyRects_.push_back(LayerRect(oldPosition, oldSize));
}

void LumavaneFallbackImpl::ApplyPartialUpdate(LayerState& layer, Lumavane::PartialUpdate update)
{
    Lumavane::PixelBuffer* const content = PixelsOf(layer.content);
    if (content == nullptr)
        return;
    for (const Lumavane::PartialPixelBuffer& piece : update.pieces)
        WritePiece(*content, piece);
    if (update.viewOrigin)
        layer.viewOrigin = *update.viewOrigin;
    redrawPending_ = true;
}

void LumavaneFallbackImpl::ApplyFrame(LayerState& layer, Lumavane::AnimationFrame frame)
{
    if (frame.content) {
        redrawPending_ = true;
        std::visit(
            [this, &layer](auto& content) {
                using Content = std::decay_t<decltype(content)>;
                if constexpr (std::is_same_v<Content, Lumavane::PartialUpdate>) {
                    ApplyPartialUpdate(layer, std::move(content));
                } else {
                    // A whole new frame starts unscrolled; a custom frame keeps the origin.
                    if constexpr (std::is_same_v<Content, Lumavane::PixelBuffer>)
                        layer.viewOrigin = {0, 0};
                    layer.content = Lumavane::OverlayContent(std::move(content));
                }
            },
            *frame.content);
    }
    if (frame.position) {
        redrawPending_ = true;
        layer.position = *frame.position;
    }
}

void LumavaneFallbackImpl::SortDrawingList()
{
    Lumavane::SortDrawingList(drawingList_, animations_, overlays_);
}

std::vector<std::pair<bool, int32_t>> LumavaneFallbackImpl::GetDrawingOrder() const
{
    std::vector<std::pair<bool, int32_t>> order;
    for (const LayerState* drawn : drawingList_) {
        for (const auto* layers : {&animations_, &overlays_}) {
            for (const auto& [id, layer] : *layers) {
                if (&layer == drawn)
                    order.emplace_back(layers == &animations_, id);
            }
        }
    }
    return order;
}

Rect LumavaneFallbackImpl::LayerRect(std::pair<float, float> position, std::pair<float, float> size) const
{
    const auto x = static_cast<int32_t>(position.first);
    const auto y = static_cast<int32_t>(position.second);
    const Rect device(x, x + static_cast<int32_t>(size.first) - 1, y, y + static_cast<int32_t>(size.second) - 1);
    const float scale = hostWindow_.GetDisplayScale();
    return scale > 0.0f ? device.Scale(1.0f / scale) : device;
}

void LumavaneFallbackImpl::Tick()
{
    Frame* const frame = hostWindow_.GetFrame();
    if (frame == nullptr)
        return;
    if (!animations_.empty()) {
        if (renderer_ == nullptr)
            return;
        const double now = clock_();
        Lumavane::AnimationFrames frames;
        renderer_->RenderAnimationFrames(frames, static_cast<float>(now - lastTickTime_));
        lastTickTime_ = now;
        for (auto& [id, layer] : animations_) {
            const auto entry = frames.find(id);
            if (entry == frames.end())
                continue;
            const std::pair<float, float> oldPosition = layer.position;
            const std::pair<float, float> oldSize = SizeOf(layer.content);
            ApplyFrame(layer, std::move(entry->second));
            if (layer.position != oldPosition || SizeOf(layer.content) != oldSize)
                dirtyRects_.push_back(LayerRect(oldPosition, oldSize));
        }
    }
    if (!redrawPending_)
        return;
    // Stays pending: the repaint these cause ends in a background update, which composes.
    for (const LayerMap* layers : {&overlays_, &animations_}) {
        for (const auto& [id, layer] : *layers) {
            if (Shows(layer))
                frame->InvalidateRect(nullptr, LayerRect(layer.position, SizeOf(layer.content)), true);
        }
    }
    while (!dirtyRects_.empty()) {
        frame->InvalidateRect(nullptr, dirtyRects_.back(), true);
        dirtyRects_.pop_back();
    }
}

void LumavaneFallbackImpl::Compose(const std::optional<Rect>& area)
{
    if (!redrawPending_)
        return;
    redrawPending_ = false;
    const std::shared_ptr<DIBSection> section = drawContext_.GetDIBSection();
    if (section == nullptr || section->pixels == nullptr)
        return;
    const Rect clip = area ? area->Intersect(section->Bounds()) : section->Bounds();
    for (LayerState* layer : drawingList_) {
        if (!layer->visible)
            continue;
        if (const Lumavane::PixelBuffer* content = PixelsOf(layer->content))
            BlendLayer(*content, layer->position, layer->viewOrigin, section->pixels, section->stride, clip);
    }
}

void LumavaneFallbackImpl::WritePiece(Lumavane::PixelBuffer& content, const Lumavane::PartialPixelBuffer& piece)
{
    if (!Usable(content) || !Usable(piece))
        return;
    const Size size = content.size;
    for (const Lumavane::UploadRect& part :
         Lumavane::SplitWrapped(size.width, size.height, piece.size.width, piece.size.height,
                                Modulo(piece.destination.x, size.width), Modulo(piece.destination.y, size.height))) {
        const Rect source(part.sourceX, part.sourceX + part.width - 1, part.sourceY, part.sourceY + part.height - 1);
        BlitPixels(false, piece.pixels, piece.stride, source, content.pixels, content.stride, Point(part.x, part.y),
                   255);
    }
}

void LumavaneFallbackImpl::BlendLayer(const Lumavane::PixelBuffer& content, std::pair<float, float> position,
                                      std::pair<int32_t, int32_t> viewOrigin, uint32_t* target, int32_t targetStride,
                                      const Rect& clip)
{
    if (!Usable(content) || target == nullptr || clip.IsEmpty())
        return;
    const int32_t x = RoundHalfAway(position.first);
    const int32_t y = RoundHalfAway(position.second);
    const Rect region = Rect::FromPointAndSize(Point(x, y), content.size).Intersect(clip);
    if (region.IsEmpty())
        return;
    // Left of or above the clip, the layer shows from its first column or row inside it.
    const int32_t sx = Modulo(int64_t{viewOrigin.first} + (region.x1 - x), content.size.width);
    const int32_t sy = Modulo(int64_t{viewOrigin.second} + (region.y1 - y), content.size.height);
    for (const Lumavane::UploadRect& part :
         Lumavane::SplitWrapped(content.size.width, content.size.height, static_cast<int32_t>(region.Width()),
                                static_cast<int32_t>(region.Height()), sx, sy)) {
        const Rect source(part.x, part.x + part.width - 1, part.y, part.y + part.height - 1);
        BlendPremultipliedRect(content.pixels, content.stride, source, target, targetStride,
                               Point(region.x1 + part.sourceX, region.y1 + part.sourceY));
    }
}

}  // namespace UI::Native
