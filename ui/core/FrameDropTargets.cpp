/*
 * Keeps a set of window, file flag and name entries, and gives the host window the distinct
 * formats in it. An update replaces one window's entries and then publishes the whole set. The
 * search for a drop target reads each window's own published entries instead, so it does not
 * depend on the set.
 */
#include "ui/core/FrameDropTargets.h"

#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"

namespace UI {

// Only erases: a caller that gets true still has to publish for the host to learn of it.
bool FrameDropTargets::RemoveDropTypes(Window* window)
{
    bool removed = false;
    for (auto it = dropTypes_.begin(); it != dropTypes_.end();) {
        if (std::get<0>(*it) == window) {
            it = dropTypes_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

void FrameDropTargets::UpdateDropTypes(Window* window)
{
    if (window == nullptr)
        return;
    const bool removed = RemoveDropTypes(window);
    const std::set<DropFormat>& entries = window->GetPublishedEntries();
    // A window whose last formats went still gets past this, so that the host drops them.
    if (!removed && entries.empty())
        return;
    for (const DropFormat& entry : entries)
        dropTypes_.emplace(window, entry.first, entry.second);
    PublishDropTypes();
}

std::set<DropFormat> FrameDropTargets::GetDropFormats() const
{
    std::set<DropFormat> formats;
    for (const auto& [window, file, name] : dropTypes_)
        formats.emplace(file, name);
    return formats;
}

void FrameDropTargets::PublishDropTypes()
{
    if (frame_.IsTearingDown())
        return;
    if (frame_.GetHostWindow() != nullptr)
        frame_.GetHostWindow()->SetDropFormats(GetDropFormats());
}

Window* FrameDropTargets::FindDropTarget(Window* window, const std::set<DropFormat>& formats, const Point& framePoint)
{
    if (window == nullptr || !window->IsVisible() || !window->IsEnabled() ||
        !window->GetFrameRect().Contains(framePoint))
        return nullptr;
    const std::vector<Window*>& children = window->GetChildren();
    // Where siblings overlap, the last child wins; a child's part outside its parent is never hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->IsEnabled()) {
            if (Window* const found = FindDropTarget(*it, formats, framePoint))
                return found;
        }
    }
    // Both sets are ordered: one walk over the two finds a shared entry.
    const std::set<DropFormat>& accepted = window->GetPublishedEntries();
    auto a = accepted.begin();
    auto b = formats.begin();
    // With {A, C} accepted and {B, C} dragged, A is skipped, then B, and C matches.
    while (a != accepted.end() && b != formats.end()) {
        if (*a < *b)
            ++a;
        else if (*b < *a)
            ++b;
        else
            return window;
    }
    return nullptr;
}

void FrameDropTargets::ForgetDropWindow(Window* window)
{
    // Runs while the drag's window is still alive, as it is asked for its ancestry.
    if (dropWindow_ != nullptr && dropWindow_->IsDescendantOf(window))
        dropWindow_ = nullptr;
}

}  // namespace UI
