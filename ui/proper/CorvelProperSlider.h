#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SliderGroup.h"

namespace Controller {
class FloatParam;
}

namespace UI {

class CorvelLabel;

// The family's code-drawn slider: a groove of two parallel bars between two end caps, filled in
// the active colour from the start (or from the fill origin) up to a 23-pixel handle with a black
// outline and a black centre line. The handle's centre sits 12 pixels in from the start at
// position 0, so the travel is the track length less 25. The readout text lives beside the slider
// in the group's parent. Product subclasses may show a second marker (a second position in the
// handle's units, drawn in the palette's "TouchscreenPrimaryColor").
class CorvelProperSlider : public Slider {
public:
    static constexpr const char* kMarkerColorEntry = "TouchscreenPrimaryColor";
    static constexpr const char* kActiveColorEntry = "SliderGrooveActiveColor";
    static constexpr const char* kPassiveColorEntry = "SliderGroovesPassiveColor";
    static constexpr const char* kHandleColorEntry = "SliderHandleColor";
    // Pixels from the start of the track to the handle's centre at position 0.
    static constexpr int kHandleInset = 12;
    static constexpr int kDragMargin = 11;
    // The readout's pass-through alpha while the slider is disabled.
    static constexpr uint8_t kDisabledReadoutAlpha = 135;
    static constexpr uint32_t kHandleBackdrop = 0xFF3C3C3Cu;

    // [ui-thread] Orientation 0 is horizontal, anything else vertical.
    CorvelProperSlider(Frame* frame, Window* parent, const String& name, int orientation);
    ~CorvelProperSlider() override;

    // Emitted when the readout text is pressed, before the slider takes the press.
    Signal<> PressedOnReadout;

    // Pixels before and after the handle position that still grab the handle.
    virtual void GetDragMargins(int& before, int& after) const;

    // Colours as the last palette change read them.
    uint32_t GetActiveColor() const { return activeColor_; }
    uint32_t GetPassiveColor() const { return passiveColor_; }
    uint32_t GetHandleColor() const { return handleColor_; }

    String GetTypeName() const override { return "CorvelProperSlider"; }
    void Paint(DrawContext& dc) override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    // [ui-thread] Colours, readout heights and offset from the palette; then re-places the readout.
    void OnPaletteChanged() override;

    // [ui-thread] Keeps the travel at the track length less 25; a track shorter than 25 (or a
    // window under 3 pixels across) keeps the travel it has.
    void UpdatePositionRange() override;
    void GetHandleExtents(int& before, int& after) const override;
    Rect GetHorizontalReadoutRect() const override;
    Rect GetVerticalReadoutRect() const override;
    int PositionFromPoint(const Point& point, bool clamp) const override;
    void PlaceReadoutVertical() override;
    void PlaceReadoutHorizontal() override;
    void PlaceReadout() override;

    bool secondMarkerVisible = false;
    int secondMarkerPosition = 0;
    uint32_t secondMarkerColor = 0;
    // Where the readout goes and how far it is moved; subclasses give the modes their meaning.
    int readoutPlacementMode = 2;
    int readoutPlacementOffset = 0;

protected:
    Window* GetReadoutHome() const override;
    // [ui-thread] The second marker's colour; without a palette entry it stays what it was.
    void ReadMarkerColor();

private:
    void PaintHorizontal(DrawContext& dc, uint8_t activeAlpha, uint8_t passiveAlpha, uint32_t handleFill);
    void PaintVertical(DrawContext& dc, uint8_t activeAlpha, uint8_t passiveAlpha, uint32_t handleFill);
    // Moves the readout so that the point (slider coordinates) is its anchor.
    void MoveReadout(int32_t x, int32_t y, bool centreX, bool centreY);

    uint32_t activeColor_ = 0;
    uint32_t passiveColor_ = 0;
    uint32_t handleColor_ = 0;
};

// The family's slider group over one float parameter: a CorvelProperSlider that fills the group,
// a label in the group's parent (a line feed in "Label" puts the rest in a second label below it),
// a unit label and the slider's readout. Values, scales, steps, typed and pasted values are the
// base group's. A parameter whose minimum stands for minus infinity reads "-Inf" at the bottom.
class CorvelProperSliderGroup : public SliderGroup {
public:
    static constexpr const char* kLabel = "Label";
    static constexpr const char* kMinusInfinityText = "-Inf";
    static constexpr const char* kLabelColorEntry = "LabelTextColor";
    static constexpr const char* kAutoLabelColorEntry = "SliderAutoLabelColorBool";

    // [ui-thread] The label text is the default of "Label"; the parameter may be null (the view's
    // own). With noSlider the derived group makes the slider, connects it and lays out.
    CorvelProperSliderGroup(Frame* frame, Window* parent, const String& name, const String& labelText, int orientation,
                            Controller::FloatParam* param, bool noSlider = false);
    ~CorvelProperSliderGroup() override;

    // Re-emits the slider's pressed-on-readout signal.
    Signal<> SliderPressed;
    // A left press on the label.
    Signal<> LabelPressed;

    String GetLabelText() const override;
    String GetTypeName() const override { return "CorvelProperSliderGroup"; }
    void Layout() override;
    void OnColorChanged() override;
    void OnPaletteChanged() override;
    // [ui-thread] Goes through the typed-text rules of the base group.
    void SetValue(float value) override;
    void UpdateLabelVisibility() override;
    void ConnectSlider() override;
    void OnParamReplaced() override;

    bool GetAutoLabelColor() const { return autoLabelColor_; }

private:
    void SplitLabelText();
    CorvelLabel* MakeLabel(const char* suffix, const String& text);

    bool autoLabelColor_ = false;
};

}  // namespace UI
