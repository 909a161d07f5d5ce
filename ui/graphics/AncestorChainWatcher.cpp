#include "ui/graphics/AncestorChainWatcher.h"

#include "ui/core/Window.h"

namespace UI {

AncestorChainWatcher::AncestorChainWatcher(Window* window) : window_(window)
{
    visible_ = window_ != nullptr && window_->IsVisibleOnScreen();
    Subscribe();
}

AncestorChainWatcher::~AncestorChainWatcher()
{
    Stop();
}

void AncestorChainWatcher::Stop()
{
    stopped_ = true;
    ResetTracking();
}

void AncestorChainWatcher::Subscribe()
{
    // A fresh token expires the connections along the old chain at once.
    ResetTracking();
    if (stopped_)
        return;
    for (Window* w = window_; w != nullptr; w = w->GetParent()) {
        w->GetVisibilitySignal().Connect(*this, [this] { Reevaluate(); });
        w->GetParentChangedSignal().Connect(*this, [this] {
            Subscribe();
            Reevaluate();
        });
    }
}

void AncestorChainWatcher::Reevaluate()
{
    if (stopped_ || window_ == nullptr)
        return;
    bool visible = window_->IsVisibleOnScreen();
    if (visible == visible_)
        return;
    visible_ = visible;
    changed_.Emit(visible);
}

}  // namespace UI
