#include "ui/canvas/WindowFactory.h"

#include "ui/core/Window.h"

namespace UI {

WindowFactory::Creator WindowFactory::Wrap(WindowCreator create)
{
    return [create = std::move(create)](Frame* frame, Quendle::DesignInterface* parent,
                                        String& name) -> Quendle::DesignInterface* {
        Window* const window = create(frame, parent != nullptr ? parent->GetWindow() : nullptr, name);
        return window != nullptr ? window->GetDesignInterface() : nullptr;
    };
}

bool WindowFactory::RegisterWindowType(const String& typeName, Creator creator, const std::type_info& type)
{
    if (typeName.IsEmpty() || !creator || Contains(typeName) || typeNames_.count(std::type_index(type)) != 0)
        return false;
    creators_.emplace(typeName, std::move(creator));
    typeNames_.emplace(std::type_index(type), typeName);
    return true;
}

Quendle::DesignInterface* WindowFactory::CreateWindow(const String& typeName, Frame* frame,
                                                      Quendle::DesignInterface* parent, const String& name) const
{
    const auto found = creators_.find(typeName);
    if (found == creators_.end())
        return nullptr;
    String windowName = name;
    Quendle::DesignInterface* const window = found->second(frame, parent, windowName);
    if (window == nullptr)
        return nullptr;
    if (window->GetParent() == nullptr && parent != nullptr)
        parent->Reparent(window);
    window->SetCreatedByLayout(true);
    return window;
}

String WindowFactory::GetRegisteredTypeName(const Quendle::DesignInterface* window) const
{
    if (window == nullptr)
        return String();
    const auto found = typeNames_.find(std::type_index(window->GetTypeInfo()));
    return found != typeNames_.end() ? found->second : String();
}

}  // namespace UI
