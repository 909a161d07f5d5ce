#include "ui/platform/AccessibilityServerRoot.h"

#include <algorithm>

#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace UI::Native {

AccessibilityServerRoot::~AccessibilityServerRoot() = default;

AccessibilityServerRootWin32::AccessibilityServerRootWin32(Frame* frame) : Object(kName), frame_(frame)
{
    if (frame_ == nullptr)
        return;
    for (Window* window : frame_->GetTopLevelWindows()) {
        ApplyToWindowTree(window, [this](Window* visited) {
            WindowAdded(visited);
            return Window::TraversalControl::Descend;
        });
    }
    focus_ = frame_->GetFocusWindow();
}

uint32_t AccessibilityServerRootWin32::Release()
{
    const uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

void AccessibilityServerRootWin32::WindowAdded(Window* window)
{
    if (frame_ == nullptr || window == nullptr ||
        std::find(servers_->begin(), servers_->end(), window) != servers_->end())
        return;
    auto servers = std::make_shared<std::vector<Window*>>(*servers_);
    servers->push_back(window);
    servers_ = std::move(servers);
    if (window->GetParent() == nullptr) {
        auto topLevel = std::make_shared<std::vector<Window*>>(*topLevel_);
        topLevel->push_back(window);
        topLevel_ = std::move(topLevel);
    }
}

void AccessibilityServerRootWin32::Remove(std::shared_ptr<std::vector<Window*>>& list, const Window* window)
{
    if (std::find(list->begin(), list->end(), window) == list->end())
        return;
    auto copy = std::make_shared<std::vector<Window*>>(*list);
    copy->erase(std::remove(copy->begin(), copy->end(), window), copy->end());
    list = std::move(copy);
}

void AccessibilityServerRootWin32::WindowRemoved(Window* window)
{
    Remove(servers_, window);
    Remove(topLevel_, window);
    if (focus_ == window)
        focus_ = nullptr;
}

void AccessibilityServerRootWin32::Detach()
{
    frame_ = nullptr;
    focus_ = nullptr;
    servers_ = std::make_shared<std::vector<Window*>>();
    topLevel_ = std::make_shared<std::vector<Window*>>();
}

}  // namespace UI::Native
