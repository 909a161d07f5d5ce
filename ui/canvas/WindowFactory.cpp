#include "ui/canvas/WindowFactory.h"

#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Window.h"

namespace UI {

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

void RegisterLayoutWidgetTypes(WindowFactory& factory)
{
    // Both optional texts unset: no caption, no label window.
    factory.RegisterIfNew<SimplePushButton>("SimplePushButton");
    // An empty text, not a null one.
    factory.RegisterIfNew<SimpleEdit>("SimpleEdit");
    factory.RegisterIfNew<Window>("Window");
    factory.RegisterIfNew<Box>("Box");
    // A label made by a layout is empty until its "Text" property is read.
    if (!factory.Contains("Text"))
        factory.RegisterWindowType(
            "Text",
            [](Frame* frame, Quendle::DesignInterface* parent, String& name) -> Quendle::DesignInterface* {
                Window* const text = new Text(frame, parent != nullptr ? parent->GetWindow() : nullptr, name, "");
                return text->GetDesignInterface();
            },
            typeid(Text));
    // Texts and colours unset: the push button's own defaults.
    factory.RegisterIfNew<PushButton>("PushButton");
    // No images until the layout's "NormalImage" and "PressedImage" are read.
    factory.RegisterIfNew<PixmapButton>("PixmapButton");
    // An empty label, not a null one.
    factory.RegisterIfNew<SimpleCheckBox>("SimpleCheckBox");
    // No controller: a private parameter until "Controller Key Path" binds one.
    factory.RegisterIfNew<OnOffButton>("OnOffButton");
    factory.RegisterIfNew<MouseOverPixmapButton>("MouseOverPixmapButton");
    factory.RegisterIfNew<Line>("Line");
    // Empty until its "Text" property is read, as a label.
    if (!factory.Contains("MultiText"))
        factory.RegisterWindowType(
            "MultiText",
            [](Frame* frame, Quendle::DesignInterface* parent, String& name) -> Quendle::DesignInterface* {
                Window* const text = new MultiText(frame, parent != nullptr ? parent->GetWindow() : nullptr, name, "");
                return text->GetDesignInterface();
            },
            typeid(MultiText));
    factory.RegisterIfNew<ListBox>("ListBox");
}

}  // namespace UI
