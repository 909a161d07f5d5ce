#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/SliderGroup.h"

namespace UI {

// The code-drawn slider group of the basic control set: a name label (a line feed in "Label" puts
// the rest in a second label), a unit label and a slider, laid out for either orientation. The
// labels are siblings of the group, placed around it in the parent's coordinates; the slider fills
// the group. A parameter whose minimum stands for minus infinity reads "-Inf" at the bottom.
class SimpleSliderGroup : public SliderGroup {
public:
    static constexpr const char* kLabel = "Label";
    static constexpr const char* kMinusInfinityText = "-Inf";

    // [ui-thread] The label text is the default of "Label".
    SimpleSliderGroup(Frame* frame, Window* parent, const String& name, const String& labelText = String(""),
                      Orientation orientation = kHorizontal, Controller::FloatParam* param = nullptr);

    String GetLabelText() const override;
    // [ui-thread] Goes through the typed-text rules: a positive value on a range that ends at 0
    // means its negative, ratios take negatives as inverses, the range clamps.
    void SetValue(float value) override;
    void SetLabel(const String& label) { SetStringProperty(kLabel, label); }
    // Whether a colour change reaches the label and the second label too (the slider takes it in
    // any case, the unit label never).
    void SetLabelColorFollows(bool follows) { labelColorFollows_ = follows; }
    bool GetLabelColorFollows() const { return labelColorFollows_; }

    Signal<>& GetLabelClickedSignal() { return labelClicked_; }

    void OnParamReplaced() override;
    void OnPaletteChanged() override;
    void OnColorChanged() override;
    void Layout() override;

private:
    void UpdateLabels();
    Text* MakeLabel(const String& suffix);

    Signal<> labelClicked_;
    bool labelColorFollows_ = false;
};

}  // namespace UI
