#include "ui/core/SmoothAnimationRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/core/Frame.h"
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

Lumavane::PixelBuffer CopyOf(const Native::DIBSection& section)
{
    auto copy = std::make_unique<Native::DIBSection>();
    copy->CopyFrom(section);
    return Lumavane::MakePixelBuffer(std::move(copy));
}

int32_t RoundToInt(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

}  // namespace

SmoothAnimationRenderer::SmoothAnimationRenderer(const OverlayTable& overlays, const CustomDrawnTable& customDrawn,
                                                 Frame* frame)
    : overlays_(overlays), customDrawn_(customDrawn), frame_(frame), clock_(&SteadyNanoseconds)
{
}

void SmoothAnimationRenderer::RenderAnimationFrames(Lumavane::AnimationFrames& frames, float dt)
{
    position_ = (position_ + 1) % static_cast<uint32_t>(pattern_.size());
    if (countdown_ > 0)
        --countdown_;
    const bool full = pattern_[position_];
    const uint64_t start = clock_();

    RenderOverlayAnimations(frames, dt, full);
    RenderCustomDrawn(frames, dt);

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
        const auto cycle =
            static_cast<uint32_t>(std::min<double>(std::ceil(std::max(k, 1.0)), double{kMostSkippedFrames}));
        pattern_.assign(cycle, false);
        pattern_[0] = true;
    }
}

void SmoothAnimationRenderer::RenderOverlayAnimations(Lumavane::AnimationFrames& frames, float dt, bool full)
{
    for (const auto& [window, record] : overlays_) {
        SmoothAnimationWindow* const animated = record->animationWindow;
        if (animated == nullptr || record->animation == nullptr)
            continue;
        const int32_t id = record->animation->GetId();
        OffscreenMemoryDrawContext& context = record->animationContext;
        if (record->animationClearedPending) {
            context.Clear();
            if (const std::shared_ptr<Native::DIBSection> section = context.GetDIBSection())
                frames[id].content = CopyOf(*section);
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
            frames[id].content = CopyOf(*section);
            continue;
        }
        Lumavane::PartialUpdate update;
        for (const AnimationRenderResult::Patch& patch : result.patches) {
            const Rect part(patch.sourceX, patch.sourceX + patch.width - 1, patch.sourceY,
                            patch.sourceY + patch.height - 1);
            if (std::unique_ptr<Native::DIBSection> cut = Native::DIBSection::Cut(*section, part))
                update.pieces.push_back(
                    Lumavane::MakePartialPixelBuffer(std::move(cut), Point(patch.destinationX, patch.destinationY)));
        }
        // The window's scroll offset: a whole content resets it, so only pieces carry it.
        if (result.position)
            update.viewOrigin = std::make_pair(result.position->x, result.position->y);
        if (update.pieces.empty() && !update.viewOrigin)
            continue;
        frames[id].content = std::move(update);
    }
}

void SmoothAnimationRenderer::RenderCustomDrawn(Lumavane::AnimationFrames& frames, float dt)
{
    for (const auto& [window, registration] : customDrawn_) {
        if (registration.animation == nullptr)
            continue;
        const int32_t id = registration.animation->GetId();
        const float scale = frame_->GetDisplayScale();
        const std::pair<float, float> size(
            static_cast<float>(RoundToInt(static_cast<double>(window->GetWidth()) * scale)),
            static_cast<float>(RoundToInt(static_cast<double>(window->GetHeight()) * scale)));
        if (registration.resetPending) {
            frames[id].content = Layer::CustomOpenGLFrame{std::function<void()>(), size};
            // The table is the frame's; the flag is the renderer's to clear.
            const_cast<CustomDrawnAnimation&>(registration).resetPending = false;
            continue;
        }
        if (!window->IsVisibleOnScreen())
            continue;
        SmoothAnimationWindow::DrawCallback callback;
        window->GetDrawCallback(callback, dt);
        const Size logical(window->GetWidth(), window->GetHeight());
        auto draw = [callback = std::move(callback), logical, scale] {
            if (callback)
                callback(logical, scale);
        };
        frames[id].content = Layer::CustomOpenGLFrame{std::move(draw), size};
    }
}

}  // namespace UI
