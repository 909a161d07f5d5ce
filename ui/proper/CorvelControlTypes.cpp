#include "ui/proper/CorvelControlTypes.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"
#include "ui/proper/CorvelButtonGroup.h"
#include "ui/proper/CorvelDivider.h"
#include "ui/proper/CorvelEditBox.h"
#include "ui/proper/CorvelLabel.h"
#include "ui/proper/CorvelProperCheckBox.h"
#include "ui/proper/CorvelProperComboBox.h"
#include "ui/proper/CorvelProperComboButton.h"
#include "ui/proper/CorvelProperMenu.h"
#include "ui/proper/CorvelProperOnOffButton.h"
#include "ui/proper/CorvelProperPushButton.h"
#include "ui/proper/CorvelProperRadioButton.h"
#include "ui/proper/CorvelProperSlider.h"
#include "ui/proper/CorvelRadioButtonView.h"
#include "ui/proper/CorvelScrubText.h"
#include "ui/proper/CorvelThumbScrubText.h"

namespace UI {

namespace {

// Shows its children while the bound bool parameter equals "Visible When True". Layouts pair two
// on one parameter to swap a panel for another. Paints nothing of its own.
class ContainerVisibleOnBool : public Window, public ParamView<bool> {
public:
    static constexpr const char* kVisibleWhenTrue = "Visible When True";

    ContainerVisibleOnBool(Frame* frame, Window* parent, const String& name)
        : Window(frame, parent, name), ParamView<bool>(this)
    {
        // The rule is not applied here: until a parameter is bound or the rule is assigned, the
        // container stays visible.
        if (Signal<>* signal = GetAddedPropertySignal(AddBoolProperty(kVisibleWhenTrue, "Bool", true)))
            signal->Connect(*this, [this] { OnParamValueChanged(GetParam()->GetValue()); });
    }
    ~ContainerVisibleOnBool() override = default;

    void OnParamValueChanged(bool value) override
    {
        bool shown = value;
        if (const std::optional<bool> whenTrue = GetBoolProperty(kVisibleWhenTrue); whenTrue && !*whenTrue)
            shown = !shown;
        SetVisible(shown);
    }
};

// Shows its children while the bound enumeration's index equals "Visible When Equal To"; a set of
// them on one parameter shows one page at a time. Paints nothing of its own.
class ContainerVisibleOnEnum : public Window, public ParamView<unsigned int> {
public:
    static constexpr const char* kVisibleWhenEqualTo = "Visible When Equal To";

    ContainerVisibleOnEnum(Frame* frame, Window* parent, const String& name)
        : Window(frame, parent, name), ParamView<unsigned int>(this)
    {
        if (Signal<>* signal = GetAddedPropertySignal(AddIntProperty(kVisibleWhenEqualTo, "Int", 0)))
            signal->Connect(*this, [this] { OnParamValueChanged(GetParam()->GetValue()); });
    }
    ~ContainerVisibleOnEnum() override = default;

    // Compared as signed 32-bit numbers, so a negative rule matches no index.
    void OnParamValueChanged(unsigned int index) override
    {
        const int32_t wanted = GetIntProperty(kVisibleWhenEqualTo).value_or(0);
        SetVisible(static_cast<int32_t>(index) == wanted);
    }
};

// A slider group of one orientation: a class of its own for each, so that the factory names a
// horizontal and a vertical group by their own rows.
template <int Orientation>
class CorvelProperSliderGroupFixedOrientation : public CorvelProperSliderGroup {
public:
    CorvelProperSliderGroupFixedOrientation(Frame* frame, Window* parent, const String& name)
        : CorvelProperSliderGroup(frame, parent, name, String(""), Orientation, nullptr, false)
    {
    }
    ~CorvelProperSliderGroupFixedOrientation() override = default;
};

// A bool parameter on two buttons, " False Button" (id 0) and " True Button" (id 1), or an
// enumeration on one button per value, " 0 Button" upwards with the values as ids. The view is
// built after the group, so a new group has no buttons: they come with the first binding.
template <typename T>
class ParamButtonGroup : public CorvelButtonGroup, public ParamView<T> {
public:
    ParamButtonGroup(Frame* frame, Window* parent, const String& name)
        : CorvelButtonGroup(frame, parent, name), ParamView<T>(this)
    {
    }
    ~ParamButtonGroup() override = default;

    void OnParamReplaced() override
    {
        auto* const param = ParamView<T>::GetParam();
        const Window& window = *this;
        if constexpr (std::is_same_v<T, bool>) {
            SetBoolParam(param);
            KeepParamConnection(param->GetSignal().Connect(window, [this] { SelectBoolValue(); }));
        } else {
            SetEnumParam(param);
            KeepParamConnection(param->GetSignal().Connect(window, [this] { SelectEnumValue(); }));
        }
        BuildButtons();
    }
};

// Two classes, so that each display name is written back as it was read.
using ButtonGroupBool = ParamButtonGroup<bool>;
using ButtonGroupEnum = ParamButtonGroup<unsigned int>;

}  // namespace

void RegisterCorvelControlTypes(WindowFactory& factory)
{
    // In the family's order; each display name has a class of its own, so that a layout written
    // back names every window as it was read.
    factory.RegisterIfNew<ContainerVisibleOnBool>("Container visible on bool",
                                                  [](Frame* frame, Window* parent, String& name) -> Window* {
                                                      return new ContainerVisibleOnBool(frame, parent, name);
                                                  });
    factory.RegisterIfNew<ContainerVisibleOnEnum>("Container visible on enum",
                                                  [](Frame* frame, Window* parent, String& name) -> Window* {
                                                      return new ContainerVisibleOnEnum(frame, parent, name);
                                                  });
    factory.RegisterIfNew<CorvelLabel>("Label", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelLabel(frame, parent, name, String(""));
    });
    factory.RegisterIfNew<CorvelThumbScrubText>("Thumb Scrub",
                                                [](Frame* frame, Window* parent, String& name) -> Window* {
                                                    return new CorvelThumbScrubText(frame, parent, name);
                                                });
    factory.RegisterIfNew<CorvelScrubText>(
        "Corvel Scrub Text",
        [](Frame* frame, Window* parent, String& name) -> Window* { return new CorvelScrubText(frame, parent, name); });
    factory.RegisterIfNew<ButtonGroupBool>(
        "Button Group bool",
        [](Frame* frame, Window* parent, String& name) -> Window* { return new ButtonGroupBool(frame, parent, name); });
    factory.RegisterIfNew<ButtonGroupEnum>(
        "Button Group enum",
        [](Frame* frame, Window* parent, String& name) -> Window* { return new ButtonGroupEnum(frame, parent, name); });
    factory.RegisterIfNew<CorvelProperOnOffButton>("On Off Button",
                                                   [](Frame* frame, Window* parent, String& name) -> Window* {
                                                       return new CorvelProperOnOffButton(frame, parent, name);
                                                   });
    factory.RegisterIfNew<CorvelProperSliderGroupFixedOrientation<0>>(
        "Slider (Horizontal)", [](Frame* frame, Window* parent, String& name) -> Window* {
            return new CorvelProperSliderGroupFixedOrientation<0>(frame, parent, name);
        });
    factory.RegisterIfNew<CorvelProperSliderGroupFixedOrientation<1>>(
        "Slider (Vertical)", [](Frame* frame, Window* parent, String& name) -> Window* {
            return new CorvelProperSliderGroupFixedOrientation<1>(frame, parent, name);
        });
    factory.RegisterIfNew<CorvelProperCheckBox>("Check Box", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelProperCheckBox(frame, parent, name, String(""), nullptr, CorvelCheckBoxOptions{});
    });
    factory.RegisterIfNew<CorvelProperComboBox>("Combo Box", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelProperComboBox(frame, parent, name, String(""), nullptr);
    });
    factory.RegisterIfNew<CorvelProperComboButton>("Combo Button",
                                                   [](Frame* frame, Window* parent, String& name) -> Window* {
                                                       return new CorvelProperComboButton(frame, parent, name);
                                                   });
    factory.RegisterIfNew<CorvelEditBox>("Edit Box", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelEditBox(frame, parent, name, String(""), 0, false);
    });
    factory.RegisterIfNew<CorvelProperPushButton>(
        "Push Button", [](Frame* frame, Window* parent, String& name) -> Window* {
            return new CorvelProperPushButton(frame, parent, name, String(""));
        });
    factory.RegisterIfNew<CorvelProperRadioButton>(
        "Corvel Radio Button", [](Frame* frame, Window* parent, String& name) -> Window* {
            return new CorvelProperRadioButton(frame, parent, name, String(), nullptr, 0u, std::nullopt);
        });
    factory.RegisterIfNew<CorvelRadioButtonView>("Radio Button View",
                                                 [](Frame* frame, Window* parent, String& name) -> Window* {
                                                     return new CorvelRadioButtonView(frame, parent, name);
                                                 });
    factory.RegisterIfNew<CorvelDivider>("Divider", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelDivider(frame, parent, name);
    });
    factory.RegisterIfNew<CorvelProperMenu>("Menu", [](Frame* frame, Window* parent, String& name) -> Window* {
        return new CorvelProperMenu(frame, parent, name);
    });
}

}  // namespace UI
