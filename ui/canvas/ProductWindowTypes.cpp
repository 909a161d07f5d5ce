#include "ui/canvas/ProductWindowTypes.h"

#include <functional>
#include <typeinfo>

#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Edit.h"
#include "ui/graphics/ImageCache.h"
#include "ui/palette/QuendleComboBox.h"
#include "ui/styled/PelluxControls.h"
#include "ui/styled/VFSnapKnob.h"

namespace UI {

namespace {

using Maker = std::function<Window*(Frame*, Window*, const String&)>;

constexpr const char* kEllipsisImage = "UI/png/combo_button_ellipsis.png";

// The form the factory and the layout designer call: design interfaces in and out. An empty maker
// throws std::bad_function_call to the caller.
WindowFactory::Creator DesignAid(Maker make)
{
    return [make = std::move(make)](Frame* frame, Quendle::DesignInterface* parent,
                                    String& name) -> Quendle::DesignInterface* {
        Window* const window = make(frame, parent != nullptr ? parent->GetWindow() : nullptr, name);
        return window != nullptr ? window->GetDesignInterface() : nullptr;
    };
}

template <typename W>
void Register(WindowFactory& factory, const char* typeName, Maker make)
{
    if (factory.Contains(typeName))
        return;
    // Refused when the class has a name already; that is no error here.
    factory.RegisterWindowType(typeName, DesignAid(std::move(make)), typeid(W));
}

}  // namespace

void RegisterProductWindowTypes(WindowFactory& factory)
{
    Register<Edit>(factory, "Edit", [](Frame* frame, Window* parent, const String& name) -> Window* {
        return new Edit(frame, parent, name, String(""), false, std::nullopt);
    });
    Register<PelluxCheckBox>(
        factory, "PelluxCheckBox", [](Frame* frame, Window* parent, const String& name) -> Window* {
            return new PelluxCheckBox(frame, parent, name, String(""), nullptr, PelluxCheckBoxOptions{}, 0);
        });
    Register<PelluxComboBox>(factory, "PelluxComboBox",
                             [](Frame* frame, Window* parent, const String& name) -> Window* {
                                 return new PelluxComboBox(frame, parent, name, String(""), nullptr);
                             });
    Register<PelluxComboButton>(factory, "PelluxComboButton",
                                [](Frame* frame, Window* parent, const String& name) -> Window* {
                                    auto* button = new PelluxComboButton(frame, parent, name);
                                    button->buttonImage = LoadImageBits(kEllipsisImage, 0.0f);
                                    return button;
                                });
    Register<PelluxPushButton>(factory, "PelluxPushButon",
                               [](Frame* frame, Window* parent, const String& name) -> Window* {
                                   return new PelluxPushButton(frame, parent, name, String(""), 0);
                               });
    Register<PelluxSlider>(factory, "PelluxSlider", [](Frame* frame, Window* parent, const String& name) -> Window* {
        return new PelluxSlider(frame, parent, name, 0);
    });
    Register<PelluxSliderGroup>(factory, "PelluxSliderGroup",
                                [](Frame* frame, Window* parent, const String& name) -> Window* {
                                    return new PelluxSliderGroup(frame, parent, name, String(""), 0, nullptr);
                                });
    // No parameters or meter sources: the layout binds the slider groups by key path.
    Register<PelluxThresholdGroup>(factory, "PelluxThresholdGroup",
                                   [](Frame* frame, Window* parent, const String& name) -> Window* {
                                       return new PelluxThresholdGroup(frame, parent, name, ThresholdGroup::Settings());
                                   });
    Register<PelluxOnOffButton>(
        factory, "PelluxOnOffButton", [](Frame* frame, Window* parent, const String& name) -> Window* {
            return new PelluxOnOffButton(frame, parent, name, nullptr, PelluxOnOffButton::kNoIcon, true);
        });
    Register<VFSnapKnob>(factory, "VFSnapKnob", [](Frame* frame, Window* parent, const String& name) -> Window* {
        return new VFSnapKnob(frame, parent, name, String(""));
    });
    Register<Quendle::ComboBox>(factory, "QuendleComboBox",
                                [](Frame* frame, Window* parent, const String& name) -> Window* {
                                    return new Quendle::ComboBox(frame, parent, name, String(""));
                                });
}

}  // namespace UI
