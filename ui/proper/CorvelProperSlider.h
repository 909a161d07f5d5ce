#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SliderGroup.h"

namespace Controller {
class FloatParam;
}

namespace UI {

// The product's slider: a plain slider with a second marker that product subclasses may show (a
// second position in the handle's units, drawn in the palette's "TouchscreenPrimaryColor") and a
// wider grab margin around the handle while dragging.
class CorvelProperSlider : public Slider {
public:
    static constexpr const char* kMarkerColorEntry = "TouchscreenPrimaryColor";
    static constexpr int kDragMargin = 11;

    // [ui-thread] Orientation 0 is horizontal, anything else vertical.
    CorvelProperSlider(Frame* frame, Window* parent, const String& name, int orientation);

    // Pixels before and after the handle that still hold a drag.
    virtual void GetDragMargins(int& before, int& after) const;

    // [ui-thread] Reads the marker colour; without a palette entry it stays what it was.
    void OnPaletteChanged() override;
    String GetTypeName() const override { return "CorvelProperSlider"; }

    bool secondMarkerVisible = false;
    int secondMarkerPosition = 0;
    uint32_t secondMarkerColor = 0;
    // Where the readout goes and how far it is moved; subclasses give the modes their meaning.
    int readoutPlacementMode = 2;
    int readoutPlacementOffset = 0;
};

// The product's slider group over one float parameter: it keeps its slider's handle at the
// parameter's value, sets the parameter from the user's moves and shows the value in the slider's
// readout, unless the value is the one the readout override names, whose text it shows instead.
class CorvelProperSliderGroup : public SliderGroupBase {
public:
    // Makes the group's slider as a child of the group.
    using SliderMaker = std::function<Slider*(Frame*, CorvelProperSliderGroup*)>;

    // [ui-thread] Without a maker the slider is a CorvelProperSlider of the orientation. The
    // parameter may be null (nothing bound).
    CorvelProperSliderGroup(Frame* frame, Window* parent, const String& name, const String& secondLabel,
                            int orientation, Controller::FloatParam* param, int option,
                            const SliderMaker& makeSlider = nullptr);

    Slider* GetSlider() const override { return slider_; }
    String GetLabelText() const override { return secondLabel_; }
    Window* GetFocusProxy() const override { return slider_; }
    String GetTypeName() const override { return "CorvelProperSliderGroup"; }

    // [ui-thread] The slider position that shows the value: the parameter's range mapped onto the
    // slider's travel; 0 while nothing is bound.
    int ValueToPosition(float value) const;
    // [ui-thread] The readout shows `text` while the parameter is at `value`.
    void SetReadoutOverride(std::optional<float> value, const String& text);
    // [ui-thread] Puts the handle at the parameter's value and writes the readout.
    void RefreshReadout();

    const String& GetSecondLabel() const { return secondLabel_; }
    int GetOption() const { return option_; }

    // The slider keeps the group's size.
    void Layout() override;

private:
    void OnUserPosition(unsigned int position);

    Slider* slider_;
    String secondLabel_;
    int option_;
    std::optional<float> overrideValue_;
    String overrideText_;
    // True while the group moves its own slider, so that the move is not taken as the user's.
    bool placing_ = false;
};

}  // namespace UI
