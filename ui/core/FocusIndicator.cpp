#include "ui/core/FocusIndicator.h"

#include "ui/core/WindowAnimator.h"

namespace UI {

void FocusIndicatorBase::MoveTo(const Rect& rect, int style, bool immediate)
{
    Window* const window = dynamic_cast<Window*>(this);
    WindowAnimator* const frameAnimator = window != nullptr ? window->GetFrameAnimator() : nullptr;
    if (frameAnimator == nullptr)
        return;
    WindowAnimator& animator = *frameAnimator;
    if (moving_)
        animator.Finish(moveAnimation_);
    if (style != lastStyle_) {
        lastStyle_ = style;
        window->SetBounds(rect);
        return;
    }
    if (!animator.GetAnimateFocusIndicator() || immediate) {
        window->SetBounds(rect);
    } else {
        // A cancelled move's completion runs a tick later, perhaps after the indicator went or a
        // newer move began: it clears only its own move, and only while the indicator lives.
        const uint64_t move = ++moveCount_;
        const WindowRef alive(window);
        const uint32_t started = animator.StartMove(
            std::nullopt, window, kMoveDurationMs, window->GetBounds(), rect, std::nullopt,
            [this, move, alive] {
                if (alive && moveCount_ == move)
                    ClearMove();
            },
            true);
        moveAnimation_ = started;
        moving_ = true;
    }
    if (moving_ && moveAnimation_ == 0)
        moving_ = false;
}

FocusIndicator::FocusIndicator(Frame* frame, Window* parent) : Window(frame, parent, "FocusIndicator")
{
    SetDesignerMode(kDesignerMode);
}

}  // namespace UI
