#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "flex/ControlMixins.h"
#include "flex/EnumOrFloatController.h"
#include "flex/EventListeners.h"
#include "flex/FlexItemView.h"
#include "flex/PrimitiveEditText.h"
#include "flex/PrimitiveLabel.h"
#include "flex/PrimitiveSlider.h"
#include "flex/SliderProperties.h"
#include "flex/UIControlProperties.h"

namespace Brisvel {

// The readout under a flex slider: its value text, edited in place after a double click.
class SliderReadout : public Primitive::EditText {
public:
    // [ui-thread] Double click edits.
    explicit SliderReadout(const Rect& frame);
};

// The parameter slider of flex layouts: a column of the track and handle, the value readout and
// the label, the label laid over the readout's place so that one of the two shows at a time. It
// edits the float or enum parameter of its "Controller" property: drags are one gesture each,
// double click or Alt-click resets, the wheel and the arrow, page, Home and End keys step, F2 or
// the keypad's Enter (or a double click on the readout) types a value; the handle and the readout
// follow the parameter. With alwaysShowReadout cleared, the label shows while the slider is idle
// and the readout while the pointer rests on it or the user works it. Each of the user's changes
// that left the value other than it found it is reported once, as "name : readout": a drag at
// its release, a key at the release of the last key held, a reset, a wheel notch, a typed value.
class Slider : public FlexItemView,
               public KeyboardListener,
               public MouseListener,
               public UIControl,
               public HasProperties<Slider, SliderProperties::List>,
               public HasUIControlProperties<Slider> {
public:
    using SliderLevel = HasProperties<Slider, SliderProperties::List>;
    using ControlLevel = HasUIControlProperties<Slider>;

    enum DisplayState : uint8_t { Idle = 0, Hovered = 1, Active = 2 };

    // A keyboard step: kind 0 moves by delta, 1 goes to the minimum, 2 to the maximum.
    struct StepCommand {
        int kind = 0;
        float delta = 0.0f;
    };

    static constexpr uint32_t kHoverInPeriodMs = 250;
    static constexpr uint32_t kHoverInAfterMs = 124;
    static constexpr uint32_t kHoverOutPeriodMs = 100;
    static constexpr uint32_t kHoverOutAfterMs = 49;

    static constexpr int kPageUp = 33;
    static constexpr int kPageDown = 34;
    static constexpr int kEnd = 35;
    static constexpr int kHome = 36;
    static constexpr int kLeft = 37;
    static constexpr int kUp = 38;
    static constexpr int kRight = 39;
    static constexpr int kDown = 40;
    static constexpr int kF2 = 113;
    static constexpr int kKeypadEnter = 4096;

    // [ui-thread] Made shared, then Setup.
    static std::shared_ptr<Slider> Create(const Rect& frame);

    // [ui-thread] The properties and the three children; nothing is inserted or bound yet.
    explicit Slider(const Rect& frame);
    ~Slider() override;

    // The children draw themselves.
    void Draw(const Rect& bounds, DrawContext& context) override;
    // [ui-thread] Binds, applies the track's properties and the label text, inserts the children.
    void Setup() override;

    // [ui-thread] The refresh: the handle, the readout text and the inline format from the bound
    // parameter. Owners that change blankBeforeUnits call it.
    void UpdateInlineEditText();

    // [ui-thread] Reads "Label Font": label and readout, and the label's top margin.
    virtual void OnLabelFontChanged();
    // [ui-thread] Reads "Label Text Color": label and readout.
    virtual void OnLabelTextColorChanged();
    // [ui-thread] Shows the label or the readout for the display state.
    virtual void UpdateReadoutVisibility(uint8_t state);
    virtual bool ShowsUnits() const;

    // [ui-thread] Arrows, pages, Home and End step the parameter; F2 and the keypad's Enter open
    // the readout's editor on their release. Other keys are left to the host.
    int OnKeyDown(KeyboardCompositeEvent& event) override;
    int OnKeyUp(KeyboardCompositeEvent& event) override;
    // [ui-thread] Start the hover timers.
    void OnMouseEnter(MouseCompositeEvent& event) override;
    void OnMouseExit(MouseCompositeEvent& event) override;

    // One focus stop: the walk never enters the readout.
    bool SkipsChildrenInFocusWalk() const override { return true; }

    // The readout text of a float value for this slider's properties.
    std::string FormatFloatReadout(float value, const ::Controller::FloatParam& param) const;

    // [ui-thread] What the children's callbacks do; see the class comment.
    void BeginGesture();
    void ValueChanged(float position);
    void ResetValue();
    void EndGesture();
    void Step(StepCommand command);
    std::optional<String> TextForEditing();
    void Commit(const String& text);
    void Rebind();

    // The bound parameter's value (an enum's index as a float) and its handle position.
    float CurrentValue() const;
    float NormalisedPosition() const;
    EnumOrFloatController CurrentController() const;
    // [ui-thread] The bound float or enum parameter.
    std::vector<::Controller::KVCObject*> GetControllers() const override;

    void SetInteractionFinishedWithDesc(InteractionFinishedWithDesc callback) override;
    // [ui-thread] The name the slider's reports begin with; empty, it reports nothing.
    void SetInteractionName(const String& name);

    const std::shared_ptr<Primitive::Slider>& GetPrimitive() const { return primitive_; }
    const std::shared_ptr<SliderReadout>& GetReadout() const { return readout_; }
    const std::shared_ptr<Primitive::Label>& GetLabel() const { return label_; }
    uint8_t GetDisplayState() const;
    const std::string& GetInlineFormat() const;
    bool IsGestureOpen() const;

    // The change handlers.
    void ApplyProperty(const SliderProperties::TextImageSpacing&);
    void ApplyProperty(const SliderProperties::Sensitivity&);
    void ApplyProperty(const SliderProperties::Length&);
    void ApplyProperty(const SliderProperties::Angle&);
    void ApplyProperty(const SliderProperties::Handle&);
    void ApplyProperty(const SliderProperties::Track&);
    void ApplyProperty(const SliderProperties::LabelText&);
    void ApplyProperty(const SliderProperties::LabelTextColor&) { OnLabelTextColorChanged(); }
    void ApplyProperty(const SliderProperties::LabelFont&) { OnLabelFontChanged(); }
    void ApplyProperty(const SliderProperties::ReadoutPrecision&) { UpdateInlineEditText(); }
    void ApplyProperty(const SliderProperties::ReadoutDecimalPlaces&) { UpdateInlineEditText(); }
    void ApplyProperty(const SliderProperties::Controller&) { Rebind(); }
    void ApplyProperty(const SliderProperties::DisplayLeadingPlus&);
    void ApplyProperty(const SliderProperties::Scale&) { UpdateInlineEditText(); }
    void ApplyProperty(const SliderProperties::InlineEditDecimalPlaces&) { UpdateInlineEditText(); }
    void ApplyProperty(const SliderProperties::FillDirection&);

    // The readout puts one blank before the unit.
    bool blankBeforeUnits = true;
    // Period of the activity-end timer.
    int64_t activityTimeout = 1000;
    // The readout shows and the label hides in every display state.
    bool alwaysShowReadout = true;
    // The value the inline editor was opened with.
    float editValue = 0.0f;

    // [ui-thread] How wide the readout's text is at its widest over the parameter's range (its two
    // ends and the value it holds), in points: what a layout gives the slider so that the
    // readout always shows whole.
    float WidestReadoutWidth() const;

private:
    struct State;

    // The value at the primitive's position, through the parameter's own setter.
    void SetFromPosition(float position);
    float ReadFloat(const char* name) const;
    int ReadInt(const char* name, int fallback) const;
    const FloatScale& CurrentScale() const;
    // The property's value in the table, or null when it is missing or of another type.
    template <typename Tag>
    const typename Tag::ValueType* Peek() const;
    std::string ReadoutText() const;
    // Reports the readout when the value is no longer `before`.
    void ReportIfChanged(float before);
    void SetDisplayState(uint8_t state);
    void MarkActive();
    // Entering: the readout shows after the hover-in delay; leaving: it goes after the hover-out one.
    void StartHover(bool entering);
    void StartActivityEnd();
    void FitLabelOverReadout();
    void InvalidateWhole() const;

    std::shared_ptr<Primitive::Slider> primitive_;
    std::shared_ptr<SliderReadout> readout_;
    std::shared_ptr<Primitive::Label> label_;
    std::unique_ptr<State> state_;
};

}  // namespace Brisvel
