/*
 * Keeps one link for each window from the watched one up to the top of its tree and recomputes the
 * combined flag when a linked window signals. A visibility signal leads straight to Recompute; a
 * parent change first replaces the links above the moved window. Recompute walks the live parent
 * pointers, not the links, so the links just say when to look again.
 */
#include "ui/graphics/AncestorChainWatcher.h"

#include <algorithm>

#include "ui/core/Window.h"

namespace UI {

AncestorChainWatcher::AncestorChainWatcher(Window* window) : window_(window)
{
    SubscribeChain();
}

AncestorChainWatcher::~AncestorChainWatcher()
{
    Stop();
}

void AncestorChainWatcher::Stop()
{
    links_.clear();
    aliveToken_.ResetTracking();
}

void AncestorChainWatcher::SubscribeChain()
{
    LinkFrom(window_);
    Recompute();
}

void AncestorChainWatcher::LinkFrom(Window* from)
{
    for (Window* w = from; w != nullptr; w = w->GetParent()) {
        Link link;
        link.parentChanged = w->GetParentChangedSignal().Connect(aliveToken_, [this, w] { OnChainChanged(w); });
        link.visibility = w->GetVisibilitySignal().Connect(aliveToken_, [this](bool) { Recompute(); });
        link.window = w;
        links_.push_back(std::move(link));
    }
}

void AncestorChainWatcher::OnChainChanged(Window* window)
{
    const auto found =
        std::find_if(links_.begin(), links_.end(), [&](const Link& link) { return link.window == window; });
    if (found == links_.end())
        return;
    // The slot running now belongs to the link kept here, so it outlives its own call.
    links_.erase(found + 1, links_.end());
    LinkFrom(window->GetParent());
    Recompute();
}

void AncestorChainWatcher::Recompute()
{
    if (window_ == nullptr)
        return;
    bool visible = true;
    for (const Window* w = window_; w != nullptr && visible; w = w->GetParent())
        visible = w->IsVisible();
    if (visible == effectivelyVisible_)
        return;
    // Stored before the emit, so that a slot calling IsChainVisible already reads the new value.
    effectivelyVisible_ = visible;
    visibilityChanged_.Emit(visible);
}

}  // namespace UI
