#include "ui/canvas/WindowFactory.h"

#include "ui/core/Window.h"

namespace UI {

bool WindowFactory::RegisterType(const String& typeName, const std::type_info& type, Creator creator)
{
    if (typeName.IsEmpty() || !creator || creators_.count(typeName.Bytes()) != 0)
        return false;
    creators_.emplace(typeName.Bytes(), std::move(creator));
    names_.try_emplace(std::type_index(type), typeName);
    return true;
}

Quendle::DesignInterface* WindowFactory::CreateWindow(const String& typeName, Frame* frame,
                                                      Quendle::DesignInterface* parent, const String& name) const
{
    const auto found = creators_.find(typeName.Bytes());
    if (found == creators_.end())
        return nullptr;
    Window* const parentWindow = parent != nullptr ? parent->GetWindow() : nullptr;
    Window* const window = found->second(frame, parentWindow, name);
    return window != nullptr ? window->GetDesignInterface() : nullptr;
}

String WindowFactory::GetTypeName(const Window* window) const
{
    if (window == nullptr)
        return String("");
    const auto found = names_.find(std::type_index(typeid(*window)));
    return found != names_.end() ? found->second : String("");
}

}  // namespace UI
