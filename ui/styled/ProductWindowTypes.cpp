/*
 * Teaches a window factory the type names that product layouts use, so that a window can be built
 * from a name. Each registration pairs a name with a creator that gets only a frame, a parent and
 * the window's name; the remaining constructor arguments are fixed here, mostly neutral ones such
 * as empty captions and null pointers. The creators capture nothing, so they keep working after
 * the function has returned.
 */
#include "ui/styled/ProductWindowTypes.h"

#include <functional>
#include <typeinfo>

#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Edit.h"
#include "ui/graphics/ImageCache.h"
#include "ui/skin/QuendleComboBox.h"
#include "ui/styled/PelluxControls.h"
#include "ui/styled/VFSnapKnob.h"

namespace UI {

namespace {

constexpr const char* kEllipsisImage = "UI/png/combo_button_ellipsis.png";

}  // namespace

// Because an existing name wins, a caller that wants its own creator for one of these names has to
// register it before this call; offering it through RegisterIfNew afterwards has no effect.
void RegisterProductWindowTypes(WindowFactory& factory)
{
    factory.RegisterIfNew<Edit>("Edit", [](Frame* frame, Window* parent, const String& name) -> Window* {
        return new Edit(frame, parent, name, String(""), false, std::nullopt);
    });
    factory.RegisterIfNew<PelluxCheckBox>(
        "PelluxCheckBox", [](Frame* frame, Window* parent, const String& name) -> Window* {
            return new PelluxCheckBox(frame, parent, name, String(""), nullptr, PelluxCheckBoxOptions{}, 0);
        });
    factory.RegisterIfNew<PelluxComboBox>("PelluxComboBox",
                                          [](Frame* frame, Window* parent, const String& name) -> Window* {
                                              return new PelluxComboBox(frame, parent, name, String(""), nullptr);
                                          });
    factory.RegisterIfNew<PelluxComboButton>("PelluxComboButton",
                                             [](Frame* frame, Window* parent, const String& name) -> Window* {
                                                 // The constructor takes no picture, so the image is
                                                 // set on the finished button before the factory gets
                                                 // the window.
                                                 auto* button = new PelluxComboButton(frame, parent, name);
                                                 button->buttonImage = LoadImageBits(kEllipsisImage, 0.0f);
                                                 return button;
                                             });
    // The creator is found by this string and not by the class, so the two may differ; respelling
    // the key would leave the layouts that use it without a match.
    factory.RegisterIfNew<PelluxPushButton>("PelluxPushButon",
                                            [](Frame* frame, Window* parent, const String& name) -> Window* {
                                                return new PelluxPushButton(frame, parent, name, String(""), 0);
                                            });
    factory.RegisterIfNew<PelluxSlider>("PelluxSlider",
                                        [](Frame* frame, Window* parent, const String& name) -> Window* {
                                            return new PelluxSlider(frame, parent, name, 0);
                                        });
    factory.RegisterIfNew<PelluxSliderGroup>(
        "PelluxSliderGroup", [](Frame* frame, Window* parent, const String& name) -> Window* {
            return new PelluxSliderGroup(frame, parent, name, String(""), 0, nullptr);
        });
    // No parameters or meter sources: the layout binds the slider groups by key path.
    factory.RegisterIfNew<PelluxThresholdGroup>(
        "PelluxThresholdGroup", [](Frame* frame, Window* parent, const String& name) -> Window* {
            return new PelluxThresholdGroup(frame, parent, name, ThresholdGroup::Settings());
        });
    factory.RegisterIfNew<PelluxOnOffButton>(
        "PelluxOnOffButton", [](Frame* frame, Window* parent, const String& name) -> Window* {
            return new PelluxOnOffButton(frame, parent, name, nullptr, PelluxOnOffButton::kNoIcon, true);
        });
    factory.RegisterIfNew<VFSnapKnob>("VFSnapKnob", [](Frame* frame, Window* parent, const String& name) -> Window* {
        return new VFSnapKnob(frame, parent, name, String(""));
    });
    // The key joins the namespace and the class name, which keeps it apart from a plain combo box
    // type.
    factory.RegisterIfNew<Quendle::ComboBox>("QuendleComboBox",
                                             [](Frame* frame, Window* parent, const String& name) -> Window* {
                                                 return new Quendle::ComboBox(frame, parent, name, String(""));
                                             });
}

}  // namespace UI
