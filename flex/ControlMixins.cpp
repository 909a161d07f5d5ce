#include "flex/ControlMixins.h"

#include "flex/View.h"
#include "ui/core/Window.h"

namespace Brisvel {
namespace {

template <typename Mixin>
const View* ViewOf(const Mixin* mixin)
{
    return dynamic_cast<const View*>(mixin);
}

UI::Window* BackingWindowOf(const View* view)
{
    return view != nullptr ? view->GetBackingWindow() : nullptr;
}

}  // namespace

View* CanFocus::FocusView() const
{
    return const_cast<View*>(ViewOf(this));
}

Geometry::RectType<float> CanFocus::GetFocusRect() const
{
    const View* const view = ViewOf(this);
    if (view == nullptr)
        return {};
    // Summed from the frames up to the root, not taken from the backing window, whose position
    // is rounded down: a view at a fractional place keeps it.
    Geometry::RectType<float> rect = view->GetBounds();
    const View* top = view;
    for (const View* at = view; at != nullptr; at = at->GetParent().lock().get()) {
        rect.x += at->GetFrame().x;
        rect.y += at->GetFrame().y;
        top = at;
    }
    // The root's frame is in the coordinates of the classic window that holds the tree, if any.
    if (const UI::Window* holder = top->GetBackingWindow()->GetParent()) {
        rect.x += static_cast<float>(holder->GetFramePosition().x);
        rect.y += static_cast<float>(holder->GetFramePosition().y);
    }
    return rect;
}

void CanDisable::SetEnabled(bool enabled)
{
    UI::Window* const window = BackingWindowOf(ViewOf(this));
    if (window == nullptr)
        return;
    window->SetEnabled(enabled);
    const uint8_t alpha = enabled ? kEnabledAlpha : kDisabledAlpha;
    if (window->GetOwnAlpha() == alpha)
        return;
    window->SetAlpha(alpha);
    // The whole subtree's effective alpha follows from the parent's down.
    const UI::Window* const parent = window->GetParent();
    window->SetInheritedAlpha(parent != nullptr ? parent->GetAlphaForChildren() : 255);
    window->InvalidateWhole();
}

Geometry::RectType<float> HasToolTip::GetToolTipArea() const
{
    const View* const view = ViewOf(this);
    return view != nullptr ? view->GetBounds() : Geometry::RectType<float>{};
}

void HasToolTip::SetToolTip(const String& text)
{
    if (UI::Window* window = BackingWindowOf(ViewOf(this)))
        window->SetStringProperty("ToolTip", text);
}

String UIControl::GetToolTipText() const
{
    const UI::Window* const window = BackingWindowOf(ViewOf(this));
    return window != nullptr ? window->GetToolTipText() : String();
}

}  // namespace Brisvel
