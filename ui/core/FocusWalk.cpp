/*
 * Finds the next or previous window that can take the focus by walking the window tree. A search
 * goes down into the start window first, then through the siblings beyond it and beyond each
 * ancestor in turn, and at last wraps round to the frame's root. Hidden or disabled children are
 * passed over together with everything inside them. The scan of a child list and the search inside
 * a window call each other, which makes the descent depth first.
 */
#include "ui/core/FocusWalk.h"

#include <vector>

#include "ui/core/Window.h"

namespace UI {

namespace {

bool TakesPart(const Window* window)
{
    return window != nullptr && window->IsVisible() && window->IsEnabled();
}

Quendle::CanFocus* Accepting(Window* window)
{
    Quendle::CanFocus* focusable = AsFocusable(window);
    return focusable != nullptr && focusable->AcceptsFocus() ? focusable : nullptr;
}

Quendle::CanFocus* SearchInside(uint32_t direction, Window* window);

// Scans the children of `parent` in the direction, beginning just after `after` (from the start
// when null). A reversed parent flips its own children's scan.
Quendle::CanFocus* ScanChildren(uint32_t direction, Window* parent, const Window* after)
{
    // A copy: nothing here changes the tree, but a child list is never walked by reference while
    // virtual calls run.
    std::vector<Window*> children = parent->GetChildren();
    bool forward = direction == kFocusForward;
    // The flip stays local: the recursion below still gets the caller's direction, so a reversed
    // parent does not reverse its grandchildren.
    if (parent->IsChildOrderReversed() == 1)
        forward = !forward;
    const auto n = static_cast<std::ptrdiff_t>(children.size());
    std::ptrdiff_t i = forward ? 0 : n - 1;
    if (after != nullptr) {
        std::ptrdiff_t at = -1;
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            if (children[static_cast<std::size_t>(k)] == after)
                at = k;
        }
        if (at < 0)
            return nullptr;
        // With three children and `after` at 1, forward starts at 2 and backward at 0. With
        // `after` at 2, forward starts at 3 and the loop does not run.
        i = forward ? at + 1 : at - 1;
    }
    for (; i >= 0 && i < n; i += forward ? 1 : -1) {
        Window* const child = children[static_cast<std::size_t>(i)];
        if (!TakesPart(child))
            continue;
        // A child is tried before its descendants in both directions.
        if (Quendle::CanFocus* found = Accepting(child))
            return found;
        if (Quendle::CanFocus* found = SearchInside(direction, child))
            return found;
    }
    return nullptr;
}

Quendle::CanFocus* SearchInside(uint32_t direction, Window* window)
{
    return ScanChildren(direction, window, nullptr);
}

Quendle::CanFocus* SearchAfter(uint32_t direction, Window* window)
{
    Window* const parent = window->GetParent();
    return parent != nullptr ? ScanChildren(direction, parent, window) : nullptr;
}

}  // namespace

Window* AsWindow(Quendle::CanFocus* focusable)
{
    return dynamic_cast<Window*>(focusable);
}

Quendle::CanFocus* AsFocusable(Window* window)
{
    return dynamic_cast<Quendle::CanFocus*>(window);
}

Quendle::CanFocus* FindFocusableWindow(uint32_t direction, Window* window)
{
    if (window == nullptr)
        return nullptr;
    Quendle::CanFocus* const self = AsFocusable(window);
    // A window that is not focusable is searched inside too; only a focusable one can close off
    // its children.
    if (self == nullptr || !self->SkipsOwnChildren()) {
        if (Quendle::CanFocus* found = SearchInside(direction, window))
            return found;
    }
    // A start window without a parent gets no wrap: its own subtree was the whole search.
    if (window->GetParent() == nullptr)
        return nullptr;
    // Climbs one level at a time, so the nearest relative in the direction wins. The topmost
    // window has no siblings and ends the climb.
    for (Window* w = window; w->GetParent() != nullptr; w = w->GetParent()) {
        if (Quendle::CanFocus* found = SearchAfter(direction, w))
            return found;
    }
    Window* const root = window->GetFrameRootWindow();
    if (root == nullptr)
        return nullptr;
    // The wrap covers the whole tree again, so the search can return the very window it started
    // from when no other accepts the focus.
    if (Quendle::CanFocus* found = Accepting(root))
        return found;
    return SearchInside(direction, root);
}

}  // namespace UI

namespace Quendle {

// An object that is not a window becomes null in AsWindow, and the search then answers null.
CanFocus* CanFocus::GetPreviousFocus()
{
    return UI::FindFocusableWindow(UI::kFocusBackward, UI::AsWindow(this));
}

CanFocus* CanFocus::GetNextFocus()
{
    return UI::FindFocusableWindow(UI::kFocusForward, UI::AsWindow(this));
}

CanFocus* CanFocus::RedirectFocus(uint32_t)
{
    return nullptr;
}

}  // namespace Quendle
