#include "ui/proper/CorvelControlTypes.h"

#include <typeinfo>
#include <utility>

#include "ui/canvas/WindowFactory.h"
#include "ui/core/Window.h"
#include "ui/proper/CorvelProperCheckBox.h"
#include "ui/proper/CorvelProperMenu.h"
#include "ui/proper/CorvelProperPushButton.h"

namespace UI {

namespace {

// The factory's form of a creator: design interfaces in and out.
WindowFactory::Creator Adapt(CorvelControlCreator create)
{
    return [create = std::move(create)](Frame* frame, Quendle::DesignInterface* parent,
                                        String& name) -> Quendle::DesignInterface* {
        Window* const window = create(frame, parent != nullptr ? parent->GetWindow() : nullptr, name);
        return window != nullptr ? window->GetDesignInterface() : nullptr;
    };
}

template <typename W>
void Register(WindowFactory& factory, const char* displayName, CorvelControlCreator create)
{
    if (factory.Contains(displayName))
        return;
    // A class registered under another name already leaves this row out; that is no error.
    factory.RegisterWindowType(displayName, Adapt(std::move(create)), typeid(W));
}

}  // namespace

void RegisterCorvelControlTypes(WindowFactory& factory)
{
    // In the family's order; each display name has a class of its own, so that a layout written
    // back names every window as it was read.
    Register<CorvelProperCheckBox>(factory, "Check Box", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelProperCheckBox(frame, parent, name, String(""), nullptr, CorvelCheckBoxOptions{});
    });
    Register<CorvelProperPushButton>(factory, "Push Button", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelProperPushButton(frame, parent, name, String(""));
    });
    Register<CorvelProperMenu>(factory, "Menu", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelProperMenu(frame, parent, name);
    });
}

}  // namespace UI
