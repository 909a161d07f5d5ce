/*
 * Keeps a map from ids to child windows in step with the window tree and shows one of them at a
 * time. A child comes in through AddWindow or through OnChildAdded, which sizes it and passes it
 * on to AddWindow. While busy_ is set both child hooks do nothing, so a change of parent made by
 * the stack itself is not registered twice. ShowWindowById ends in ShowWindow, which hides the
 * others before it shows the chosen one and emits the signals.
 */
#include "ui/core/WindowStack.h"

namespace UI {

WindowStack::WindowStack(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
}

WindowStack::~WindowStack()
{
    // The children leave while the window part goes: nothing is to be registered or shown then.
    busy_ = true;
}

void WindowStack::Forget(const Window* window)
{
    for (auto entry = windows_.begin(); entry != windows_.end(); ++entry) {
        if (entry->second == window) {
            windows_.erase(entry);
            return;
        }
    }
}

void WindowStack::AddWindow(Window* window, std::optional<uint32_t> id)
{
    if (window == nullptr || window == this)
        return;
    // Puts the former value back on every way out, early returns included, so that a nested call
    // leaves the outer call's guard set.
    struct Busy {
        bool& flag;
        bool saved;
        explicit Busy(bool& f) : flag(f), saved(f) { flag = true; }
        ~Busy() { flag = saved; }
    } busy(busy_);
    if (window->GetParent() != this)
        SetParent(window, this);
    // A window that could not join (another frame, an ancestor of the stack) is not registered.
    if (window->GetParent() != this)
        return;
    // An older registration goes first, so a window has one id at most. Gaps are not filled: with
    // 2 and 5 taken, the next free choice is 6.
    Forget(window);
    const uint32_t chosen = id ? *id : windows_.empty() ? 0u : windows_.rbegin()->first + 1u;
    if (windows_.count(chosen) != 0)
        return;
    if (windows_.empty())
        window->Show();
    else
        window->Hide();
    windows_.emplace(chosen, window);
}

void WindowStack::ShowWindow(Window* window)
{
    // Walks a copy, so that a change to windows_ during Hide() cannot invalidate the loop.
    for (const auto& [id, registered] : std::map<uint32_t, Window*>(windows_)) {
        if (registered != window)
            registered->Hide();
    }
    const std::optional<uint32_t> id = GetWindowId(window);
    if (id)
        window->Show();
    // A window that is not registered emits id 0; null emits the window signal alone.
    if (window != nullptr)
        indexSignal_.Emit(id.value_or(0u));
    windowSignal_.Emit(window);
}

void WindowStack::ShowWindowById(uint32_t id)
{
    const auto found = windows_.find(id);
    ShowWindow(found != windows_.end() ? found->second : nullptr);
}

std::optional<uint32_t> WindowStack::GetWindowId(const Window* window) const
{
    for (const auto& [id, registered] : windows_) {
        if (registered == window)
            return id;
    }
    return std::nullopt;
}

void WindowStack::OnChildAdded(Window* child)
{
    if (busy_)
        return;
    child->SetBounds(0, 0, GetWidth(), GetHeight());
    AddWindow(child);
}

void WindowStack::OnChildRemoved(Window* child)
{
    if (!busy_)
        Forget(child);
}

void WindowStack::Layout()
{
    for (const auto& [id, window] : windows_)
        window->SetBounds(0, 0, GetWidth(), GetHeight());
}

}  // namespace UI
