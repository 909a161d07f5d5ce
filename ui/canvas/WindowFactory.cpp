#include "ui/canvas/WindowFactory.h"

#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/PixmapKnob.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimpleComboBox.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/Window.h"

namespace UI {

namespace {

// A simple slider group of one fixed orientation: a class of its own, so that the factory finds
// the type name back from the window. The label colour follows the group's colour.
template <int O>
class CanvasSimpleSliderGroupFixedOrientation : public SimpleSliderGroup {
public:
    CanvasSimpleSliderGroupFixedOrientation(Frame* frame, Window* parent, const String& name)
        : SimpleSliderGroup(frame, parent, name, String("SimpleSliderGroup"), static_cast<Orientation>(O), nullptr)
    {
        SetLabelColorFollows(true);
    }
};

}  // namespace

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

namespace {

// A type whose constructor takes a text after the name: made with an empty text, not a null one.
template <typename W>
void RegisterWithEmptyText(WindowFactory& factory, const String& typeName)
{
    if (factory.Contains(typeName))
        return;
    factory.RegisterWindowType(
        typeName,
        [](Frame* frame, Quendle::DesignInterface* parent, String& name) -> Quendle::DesignInterface* {
            Window* const window = new W(frame, parent != nullptr ? parent->GetWindow() : nullptr, name, String(""));
            return window->GetDesignInterface();
        },
        typeid(W));
}

}  // namespace

void RegisterLayoutWidgetTypes(WindowFactory& factory)
{
    // Both optional texts unset: no caption, no label window.
    factory.RegisterIfNew<SimplePushButton>("SimplePushButton");
    factory.RegisterIfNew<SimpleComboBox>("SimpleComboBox");
    // An empty text, not a null one.
    factory.RegisterIfNew<SimpleEdit>("SimpleEdit");
    factory.RegisterIfNew<Window>("Window");
    factory.RegisterIfNew<Box>("Box");
    // A label made by a layout is empty until its "Text" property is read.
    RegisterWithEmptyText<Text>(factory, "Text");
    // Texts and colours unset: the push button's own defaults.
    factory.RegisterIfNew<PushButton>("PushButton");
    // No label text until the layout gives "ButtonText".
    RegisterWithEmptyText<RadioButton>(factory, "RadioButton");
    // No images until the layout's "NormalImage" and "PressedImage" are read.
    factory.RegisterIfNew<PixmapButton>("PixmapButton");
    // An empty label, not a null one.
    factory.RegisterIfNew<SimpleCheckBox>("SimpleCheckBox");
    factory.RegisterIfNew<CanvasSimpleSliderGroupFixedOrientation<kHorizontal>>("SimpleSliderGroup Horizontal");
    factory.RegisterIfNew<CanvasSimpleSliderGroupFixedOrientation<kVertical>>("SimpleSliderGroup Vertical");
    // No controller: a private parameter until "Controller Key Path" binds one.
    factory.RegisterIfNew<OnOffButton>("OnOffButton");
    factory.RegisterIfNew<MouseOverPixmapButton>("MouseOverPixmapButton");
    // No strip until the layout's "Filmstrip Image" and "Filmstrip Frame Size" are read.
    factory.RegisterIfNew<PixmapKnob>("PixmapKnob");
    factory.RegisterIfNew<Line>("Line");
    // Empty until its "Text" property is read, as a label.
    RegisterWithEmptyText<MultiText>(factory, "MultiText");
    factory.RegisterIfNew<ListBox>("ListBox");
    // No parameter: its own until a key path binds one.
    factory.RegisterIfNew<ScrubText>("ScrubText");
}

}  // namespace UI
