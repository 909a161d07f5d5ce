/*
 * Keeps a window enabled while an enum parameter found by key path is 0 and disabled at any other
 * value.
 */
#include "views/options/AssistantDisable.h"

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRef.h"

namespace UI {

namespace {

// The family's assistant element's state: non-zero while it works on the instance.
constexpr const char* kAssistantStateKeyPath = "dsp.Assistant.Assistant State";

}  // namespace

void BindAssistantDisable(Controller::KeyValueCoding* keys, Window* window)
{
    if (keys == nullptr || window == nullptr)
        return;
    auto* state =
        Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(keys, String(kAssistantStateKeyPath));
    if (state == nullptr)
        return;
    // The handler asks this reference for the window on each signal and does nothing when it
    // yields null.
    WindowRef target(window);
    state->GetSignal().Connect(*window, [target](unsigned int& value) {
        if (Window* shown = target.Get())
            shown->SetEnabled(value == 0);
    });
    // The handler runs on later signals only, so the present value is applied here.
    window->SetEnabled(state->GetValue() == 0);
}

}  // namespace UI
