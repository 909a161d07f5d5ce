#pragma once

#include "QxBase/Util/String.h"
#include "ui/controls/SliderGroup.h"

namespace UI {

class ImageSlider;

// A slider group whose slider is the image-drawn one: the slider fills the group, and the caption
// and unit caption, siblings of the group in its parent, lie around it by the slider's orientation
// (above and below a vertical slider, from the centre of a horizontal one). Clicking the caption
// gives the slider the keyboard focus. The slider's readout shows the value.
class ImageSliderGroup : public SliderGroup {
public:
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kUnitLabelText = "Unit Label Text";

    // [ui-thread] Bound to a private parameter until "Controller Key Path" names one.
    ImageSliderGroup(Frame* frame, Window* parent, const String& name);
    ~ImageSliderGroup() override;

    ImageSlider* GetImageSlider() const;

    String GetLabelText() const override;
    void Layout() override;

private:
    Text* MakeLabel(const char* suffix);
};

}  // namespace UI
