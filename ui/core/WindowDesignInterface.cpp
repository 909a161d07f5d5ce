/*
 * Connects design tooling to live windows: most calls are passed on to the designed window, and
 * without one they do nothing or return null, empty or false. Parent and children are translated
 * from windows to their design interfaces, so a caller can walk the tree without handling windows.
 * The nested Window::DesignInterface does the work that needs the concrete window, such as its
 * runtime type, bounds, reparenting and deletion. A separate helper makes type names readable.
 */
#include "ui/core/WindowDesignInterface.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "ui/core/FrameDialogInterface.h"

namespace Quendle {

// The demangler allocates its result with malloc, which is why the pointer is released with
// std::free. "N2UI6WindowE" becomes "UI::Window"; if demangling fails, the raw name is returned.
std::string ReadableTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string(type.name());
}

}  // namespace Quendle

namespace UI {

void WindowDesignInterface::SetVisible(bool visible)
{
    if (designed_ != nullptr)
        designed_->SetVisible(visible);
}

void WindowDesignInterface::SetDesignerFlag(bool flag)
{
    if (designed_ != nullptr)
        designed_->SetDesignerFlag(flag);
}

void WindowDesignInterface::SetLayoutRect(const Rect& rect)
{
    if (designed_ != nullptr)
        designed_->SetLayoutRect(rect);
}

Quendle::DesignInterface* WindowDesignInterface::GetParent() const
{
    if (designed_ == nullptr || designed_->GetParent() == nullptr)
        return nullptr;
    return designed_->GetParent()->GetDesignInterface();
}

std::vector<Quendle::DesignInterface*> WindowDesignInterface::GetChildren() const
{
    std::vector<Quendle::DesignInterface*> children;
    if (designed_ == nullptr)
        return children;
    children.reserve(designed_->GetChildren().size());
    for (Window* child : designed_->GetChildren())
        children.push_back(child->GetDesignInterface());
    return children;
}

std::optional<String> WindowDesignInterface::GetLayoutKey() const
{
    // A null key means there is none and gives nullopt; an empty but non-null key is returned as a
    // value.
    if (designed_ == nullptr || designed_->GetLayoutKey().IsNull())
        return std::nullopt;
    return designed_->GetLayoutKey();
}

void WindowDesignInterface::ReloadLayout()
{
    if (designed_ == nullptr)
        return;
    // The layout children go even when there is no key to load from, in which case nothing is
    // loaded in their place.
    designed_->DeleteLayoutChildren();
    if (!designed_->GetLayoutKey().IsNull())
        designed_->ReloadLayout();
}

void WindowDesignInterface::SetDesignerMode(uint32_t mode)
{
    if (designed_ != nullptr)
        designed_->SetDesignerMode(mode);
}

void WindowDesignInterface::SetCreatedByLayout(bool created)
{
    if (designed_ != nullptr)
        designed_->SetCreatedByLayout(created);
}

bool WindowDesignInterface::SaveLayout(bool flag)
{
    // The flag is passed on inverted; without a window the result is false.
    return designed_ != nullptr && designed_->SaveLayout(!flag);
}

void WindowDesignInterface::OnLayoutLoaded()
{
    if (designed_ != nullptr)
        designed_->OnLayoutLoaded();
}

const std::type_info& Window::DesignInterface::GetTypeInfo() const
{
    // Dereferencing inside typeid yields the most derived class of the live window; the fallback
    // is plain Window.
    return window_ != nullptr ? typeid(*window_) : typeid(Window);
}

void Window::DesignInterface::SetBounds(const Rect& bounds)
{
    if (window_ != nullptr)
        window_->SetBounds(bounds.x1, bounds.y1, static_cast<int32_t>(bounds.Width()),
                           static_cast<int32_t>(bounds.Height()));
}

void Window::DesignInterface::Reparent(Quendle::DesignInterface* child)
{
    // The cast gives null for a null child and for any other kind of design interface, and the
    // call is then ignored.
    auto* const windowChild = dynamic_cast<WindowDesignInterface*>(child);
    if (windowChild == nullptr || window_ == nullptr)
        return;
    Window::SetParent(windowChild->GetWindow(), window_, nullptr);
}

void Window::DesignInterface::SetLayoutKey(const String& key)
{
    // A null key is stored as an empty string, so the window is not handed a null one here.
    if (window_ != nullptr)
        window_->SetLayoutKey(key.IsNull() ? String("") : key);
}

void Window::DesignInterface::DeleteWindow()
{
    delete window_;
}

bool Window::DesignInterface::SaveOption(const char* name) const
{
    // A property without a value counts as false.
    return window_ != nullptr && window_->GetBoolProperty(name).value_or(false);
}

bool WindowDesignInterface::IsControl() const
{
    return designed_ != nullptr && designed_->IsPickedWhole();
}

bool WindowDesignInterface::IsDialog() const
{
    // The in-window dialogs are the windows the frame routes input around as its active dialog.
    return dynamic_cast<const FrameDialogInterface*>(designed_) != nullptr;
}

}  // namespace UI
