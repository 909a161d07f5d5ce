#pragma once

#include "QxBase/Util/String.h"
#include "ui/controls/SliderGroup.h"

namespace UI {

class RGBASlider;

// A slider group over one colour channel (0 red, 1 green, 2 blue, 3 alpha) whose slider shows the
// channel's gradient and whose readout shows whole numbers. Its one-letter label is a sibling
// placed left of the group; clicking it focuses the slider. UI thread only.
class RGBASliderGroup : public SliderGroup {
public:
    // [ui-thread] Bound to the parameter, which the slider follows from the start.
    RGBASliderGroup(Frame* frame, Window* parent, const String& name, int channel, Controller::FloatParam* param);

    RGBASlider* GetRGBASlider() const;
    Text* GetLetterLabel() const { return label_; }

    String GetLabelText() const override { return String(""); }
    String GetTypeName() const override { return "RGBASliderGroup"; }
    void Layout() override;
};

}  // namespace UI
