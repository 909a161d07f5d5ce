#include "ui/core/SmoothAnimationRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/core/SmoothAnimationWindow.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

using Layer = Lumavane::LumavaneInterface;

uint64_t SteadyNanoseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::unique_ptr<Native::DIBSection> CopyOf(const Native::DIBSection& section)
{
    auto copy = std::make_unique<Native::DIBSection>();
    copy->CopyFrom(section);
    return copy;
}

int32_t RoundToInt(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

}  // namespace

Frame::SmoothAnimationRenderer::SmoothAnimationRenderer(const OverlayTable& overlays,
                                                        const CustomDrawnTable& customDrawn, Frame* frame)
    : overlays_(overlays), customDrawn_(customDrawn), frame_(frame), clock_(&SteadyNanoseconds)
{
}

Frame::SmoothAnimationRenderer::UpdateMap& Frame::SmoothAnimationRenderer::Render(UpdateMap& updates, float dt)
{
    updates.clear();
    position_ = (position_ + 1) % static_cast<uint32_t>(pattern_.size());
    if (countdown_ > 0)
        --countdown_;
    const bool full = pattern_[position_];
    const uint64_t start = clock_();

    RenderOverlayAnimations(updates, dt, full);
    RenderCustomDrawn(updates, dt);

    if (full) {
        const float elapsed = static_cast<float>(static_cast<double>(clock_() - start) / 1e9);
        if (firstMeasurement_) {
            average_ = elapsed;
            firstMeasurement_ = false;
        }
        average_ += (elapsed - average_) * coefficient_;
        if (average_ > -1e-18f && average_ < 1e-18f)
            average_ = 0.0f;
    }
    if (countdown_ == 0 && position_ == 0) {
        countdown_ = kReevaluateEvery;
        // In double, so that a cost of exactly a whole number of budgets is not pushed over it by
        // float rounding.
        const double k = static_cast<double>(refreshRate_) * static_cast<double>(average_) / 0.3;
        const auto frames =
            static_cast<uint32_t>(std::min<double>(std::ceil(std::max(k, 1.0)), double{kMostSkippedFrames}));
        pattern_.assign(frames, false);
        pattern_[0] = true;
    }
    return updates;
}

void Frame::SmoothAnimationRenderer::RenderOverlayAnimations(UpdateMap& updates, float dt, bool full)
{
    for (const auto& [window, record] : overlays_) {
        SmoothAnimationWindow* const animated = record->animationWindow;
        if (animated == nullptr || record->animation == nullptr)
            continue;
        const uint32_t id = record->animation->GetId();
        OffscreenMemoryDrawContext& context = record->animationContext;
        if (record->animationClearedPending) {
            context.Clear();
            if (const std::shared_ptr<Native::DIBSection> section = context.GetDIBSection())
                updates[id].content = Layer::WholeImage{CopyOf(*section)};
            record->animationClearedPending = false;
            continue;
        }
        if (!animated->IsVisibleOnScreen())
            continue;
        AnimationRenderResult result;
        animated->RenderAnimation(result, context, dt, full);
        if (!result.position && result.patches.empty())
            continue;
        const std::shared_ptr<Native::DIBSection> section = context.GetDIBSection();
        if (section == nullptr)
            continue;
        const int32_t s = RoundToInt(section->scale);
        const AnimationRenderResult::Patch whole{0, 0, animated->GetWidth() * s, animated->GetHeight() * s, 0, 0};
        if (result.patches.size() == 1 && result.patches[0] == whole && result.position == Point(0, 0)) {
            updates[id].content = Layer::WholeImage{CopyOf(*section)};
            continue;
        }
        Layer::PatchList list;
        for (const AnimationRenderResult::Patch& patch : result.patches) {
            const Rect part(patch.sourceX, patch.sourceX + patch.width - 1, patch.sourceY,
                            patch.sourceY + patch.height - 1);
            if (std::unique_ptr<Native::DIBSection> cut = Native::DIBSection::Cut(*section, part))
                list.patches.push_back(Lumavane::PixelBuffer{std::move(cut), patch.destinationX, patch.destinationY});
        }
        list.position = result.position;
        if (list.patches.empty() && !list.position)
            continue;
        updates[id].content = std::move(list);
    }
}

void Frame::SmoothAnimationRenderer::RenderCustomDrawn(UpdateMap& updates, float dt)
{
    for (const auto& [window, registration] : customDrawn_) {
        if (registration.animation == nullptr)
            continue;
        const uint32_t id = registration.animation->GetId();
        const float scale = frame_->GetDisplayScale();
        const int32_t width = RoundToInt(static_cast<double>(window->GetWidth()) * scale);
        const int32_t height = RoundToInt(static_cast<double>(window->GetHeight()) * scale);
        if (registration.resetPending) {
            updates[id].content = Layer::CustomOpenGLFrame{std::function<void()>(), width, height};
            // The table is the frame's; the flag is the renderer's to clear.
            const_cast<CustomDrawnAnimation&>(registration).resetPending = false;
            continue;
        }
        if (!window->IsVisibleOnScreen())
            continue;
        SmoothAnimationWindow::DrawCallback callback;
        window->GetDrawCallback(callback, dt);
        const Size size(window->GetWidth(), window->GetHeight());
        auto draw = [callback = std::move(callback), size, scale] {
            if (callback)
                callback(size, scale);
        };
        updates[id].content = Layer::CustomOpenGLFrame{std::move(draw), width, height};
    }
}

}  // namespace UI
