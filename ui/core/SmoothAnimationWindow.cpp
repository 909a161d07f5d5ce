/*
 * Attaches an animating window to its frame's renderer, at most once and only when the frame holds
 * a layer record for it, and builds the one-patch result that stands for a complete redraw.
 */
#include "ui/core/SmoothAnimationWindow.h"

#include <cmath>

#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/OverlayRecord.h"

namespace UI {

bool SmoothAnimationWindow::RegisterAnimation()
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return false;
    // The frame attaches the window only to its own layer record, and only once.
    const Frame::OverlayRecord* const record = frame->GetOverlays().FindOverlayRecord(this);
    if (record == nullptr || record->animationWindow != nullptr)
        return false;
    frame->AddSmoothAnimationWindow(this);
    // Reading the record back tells whether the frame really took the window.
    return record->animationWindow == this;
}

AnimationRenderResult SmoothAnimationWindow::GetFullUpdateRegion() const
{
    const Frame* const frame = GetFrame();
    const float scale = frame != nullptr ? frame->GetDisplayScale() : 1.0f;
    AnimationRenderResult result;
    AnimationRenderResult::Patch whole;
    // At scale 1.5 a width of 101 gives 151.5, which rounds to 152.
    whole.width = static_cast<int32_t>(std::lround(static_cast<float>(GetWidth()) * scale));
    whole.height = static_cast<int32_t>(std::lround(static_cast<float>(GetHeight()) * scale));
    result.patches.push_back(whole);
    return result;
}

}  // namespace UI
