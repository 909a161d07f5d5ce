#pragma once

#include "QxBase/Util/String.h"
#include "ui/skin/CorvelThresholdSlider.h"

namespace Controller {
class FloatParam;
}

namespace UI {

class PelluxThresholdSlider;

// The product's threshold slider group: the family's threshold group over a product threshold
// slider, its scale "Mirrored Log", a readout that drops its decimals past three integer places,
// and five properties it hands on to its slider.
class PelluxThresholdSliderGroup : public CorvelThresholdSliderGroup {
public:
    static constexpr const char* kReadoutUnitLabelFont = "Readout Unit Label Font";
    static constexpr const char* kSliderHandleXOffset = "Slider Handle X Offset";
    static constexpr const char* kReadoutUnitLabelText = "Readout Unit Label Text";
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kSnapStepWhileDragging = "Snap Step While Dragging";
    // The readout shows no decimals once the rounded value's text is longer than this.
    static constexpr int kReadoutIntegerWidth = 3;

    // [ui-thread] The parameter may be null (a private one); handleOnLeft puts the slider's picture
    // on the left of its track.
    PelluxThresholdSliderGroup(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param,
                               bool handleOnLeft);

    String GetTypeName() const override { return "PelluxThresholdSliderGroup"; }
    PelluxThresholdSlider* GetThresholdSlider() const;

private:
    void AddProperties();
};

}  // namespace UI
