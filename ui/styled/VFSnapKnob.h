#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"
#include "ui/styled/VFPixmapKnob.h"

namespace UI {

// An enumeration parameter shown as a film-strip knob whose positions snap to the choices. The
// child knob's float value is only a drawing and input surface: the snap knob turns the index into
// a child value for display, the child value into the nearest index while the user drags, and takes
// over the child's arrow keys, resets and readout. Without "Snap Knob Invert Params" the lowest
// choice sits at the knob's highest value. Without a parameter it works on a private one.
//
// All drawing is the child's. UI thread only.
class VFSnapKnob : public Window, public ParamView<unsigned int> {
public:
    static constexpr const char* kImage = "Snap Knob Image";
    static constexpr const char* kCenterFrame = "Snap Knob Center Frame";
    static constexpr const char* kShowReadout = "Snap Knob Show Readout";
    static constexpr const char* kInvertMouse = "Snap Knob Invert Mouse";
    static constexpr const char* kInvertParams = "Snap Knob Invert Params";
    static constexpr const char* kOverrideLabel = "Snap Knob Override Label With Readout";
    static constexpr const char* kNonOverrideLabel = "Snap Knob Label (in non-override mode)";
    static constexpr const char* kChildName = "Child Knob";

    // [ui-thread] Builds the child knob and the properties last, once the view exists.
    VFSnapKnob(Frame* frame, Window* parent, const String& name, const String& text);
    ~VFSnapKnob() override;

    void OnLayoutLoaded() override;
    // The child knob.
    void CollectExtraWindows(std::vector<Window*>& windows) override;
    void OnEnabledChanged(bool enabled) override;
    void OnParamReplaced() override;
    void OnParamValueChanged(unsigned int index) override;

    // [ui-thread] Turns the child onto the choice; false (and nothing changes) outside the range.
    bool ShowIndex(unsigned int index);
    // [ui-thread] The child's frames: the centre frame minus half the choices, one per choice.
    void UpdateChildFrameRange();
    // [ui-thread] The child's keys: arrows step one choice, anything else is not handled.
    bool OnArrowKey(uint32_t key, uint32_t modifiers);
    // [ui-thread] The child's Alt-click and double-click: the parameter's default.
    void ResetToDefault();

    VFPixmapKnob* GetKnob() const { return knob_; }
    const String& GetText() const { return text_; }

    // Follows every change of the bound value.
    Signal<> changed;
    // Just before the user changes the value.
    Signal<> interaction;

private:
    void AddProperties();
    // While the child is dragged: the nearest choice of its value.
    void OnChildValueChanged(float value);
    bool ChildIsDragged() const;
    void SetChildLabel(const String& text);
    void FollowChildSize();

    String text_;
    String nonOverrideLabel_{""};
    VFPixmapKnob* knob_ = nullptr;
    unsigned int centerFrame_ = 3;
    bool overrideLabel_ = true;
    bool invertParams_ = false;
};

}  // namespace UI
