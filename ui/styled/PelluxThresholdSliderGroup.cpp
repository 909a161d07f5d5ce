/*
 * Builds a slider group around a PelluxThresholdSlider and passes its own properties down to it.
 * The base constructor gets a factory for the slider, and AddProperties then wires it up and adds
 * the group's properties. A changed group property is copied to the slider's property of the same
 * purpose, whose own reaction updates the text or the picture offset. The snap step is the
 * exception: it stays in the group as a member.
 */
#include "ui/styled/PelluxThresholdSliderGroup.h"

#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/styled/PelluxThresholdSlider.h"

namespace UI {

PelluxThresholdSliderGroup::PelluxThresholdSliderGroup(Frame* frame, Window* parent, const String& name,
                                                       Controller::FloatParam* param, bool handleOnLeft)
    : CorvelThresholdSliderGroup(frame, parent, name, param, handleOnLeft,
                                 [handleOnLeft, name](Frame* f, CorvelThresholdSliderGroup* group) -> Slider* {
                                     // The side and name are captured by value for the factory. A
                                     // virtual function could not take its place, since one called
                                     // while the base is being constructed does not reach this
                                     // class.
                                     return new PelluxThresholdSlider(f, group, name + " Slider", handleOnLeft);
                                 })
{
    AddProperties();
}

PelluxThresholdSlider* PelluxThresholdSliderGroup::GetThresholdSlider() const
{
    // Gives null when the slider is absent or of another type, so the property reactions test the
    // result on each run.
    return dynamic_cast<PelluxThresholdSlider*>(GetSlider());
}

void PelluxThresholdSliderGroup::AddProperties()
{
    // Used unchecked from here on, which relies on the base constructor having run the factory.
    PelluxThresholdSlider* const slider = GetThresholdSlider();
    slider->UserPositionChanged.Connect(*this, [this](unsigned int) { SliderMoved.Emit(); });
    ConnectSlider();
    // The family's scale for thresholds, as the stored value: nothing listens to it yet.
    if (Property* scale = FindProperty(kScaleType))
        AssignPropertyValue(scale->second, boost::any(SliderScaleType::MirroredLog), boost::any());
    digitsLimit_ = kReadoutIntegerWidth;
    UpdateReadoutText();
    UpdateReadoutText();
    UpdateSliderPosition();
    UpdateFillOrigin();
    // The slider could not follow the group's "Readout Font" before the group had it.
    slider->FollowGroupReadoutFont();

    // The type has to be registered before AddTypedProperty names it just below.
    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<DefaultFont>(canvas->GetPropertyTypeRegistry(), kReadoutUnitLabelFont,
                                              DefaultFontNames());
    const auto connect = [this](const PropertyHandle& added, auto reaction) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, reaction);
    };
    connect(AddTypedProperty(kReadoutUnitLabelFont, kReadoutUnitLabelFont, DEFAULTFONT_NORMAL), [this] {
        if (PelluxThresholdSlider* s = GetThresholdSlider())
            s->SetTypedProperty(PelluxThresholdSlider::kReadoutUnitLabelFont,
                                GetTypedProperty<DefaultFont>(kReadoutUnitLabelFont).value_or(DEFAULTFONT_NORMAL));
    });
    // The slider repaints itself: the group stays as it is.
    connect(AddIntProperty(kSliderHandleXOffset, "Int", 0), [this] {
        if (PelluxThresholdSlider* s = GetThresholdSlider())
            s->SetIntProperty(PelluxThresholdSlider::kHandleXOffset, GetIntProperty(kSliderHandleXOffset).value_or(0));
    });
    // The text takes two steps: this writes the slider's property, and the slider's reaction to
    // that property sets the unit text.
    connect(AddStringProperty(kReadoutUnitLabelText, "String", String("")), [this] {
        if (PelluxThresholdSlider* s = GetThresholdSlider())
            s->SetStringProperty(PelluxThresholdSlider::kReadoutUnitLabelText,
                                 GetStringProperty(kReadoutUnitLabelText).value_or(String("")));
        InvalidateWhole();
    });
    connect(AddStringProperty(kLabelText, "String", String("")), [this] {
        if (PelluxThresholdSlider* s = GetThresholdSlider())
            s->SetStringProperty(PelluxThresholdSlider::kLabelText, GetStringProperty(kLabelText).value_or(String("")));
        InvalidateWhole();
    });
    const auto readSnapStep = [this] {
        const std::optional<float> step = GetFloatProperty(kSnapStepWhileDragging);
        // A missing property gives an empty optional, while the default gives one that holds 0.0.
        // Code that uses snapStep_ has to tell the two apart.
        snapStep_ = step ? std::optional<double>(static_cast<double>(*step)) : std::nullopt;
    };
    connect(AddFloatProperty(kSnapStepWhileDragging, "Float", 0.0f), readSnapStep);
    // Connecting does not run the reaction, so the starting value is read here.
    readSnapStep();
}

}  // namespace UI
