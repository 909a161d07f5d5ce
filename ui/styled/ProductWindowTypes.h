#pragma once

namespace UI {

class WindowFactory;

// [ui-thread] The product's layout types, in order: "Edit", "PelluxCheckBox", "PelluxComboBox",
// "PelluxComboButton", "PelluxPushButon" (so spelt in the product's layouts), "PelluxSlider",
// "PelluxSliderGroup", "PelluxThresholdGroup", "PelluxOnOffButton", "VFSnapKnob", "QuendleComboBox"; a
// name already registered keeps its creator, so a second run adds nothing.
void RegisterProductWindowTypes(WindowFactory& factory);

}  // namespace UI
