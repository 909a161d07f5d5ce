#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SliderGroup.h"

namespace UI {

class Image;
class Menu;
class Text;

// The family's code-drawn slider: a thin rounded track, a fill bar from an origin to the handle,
// a small round handle dot framed by a "parentheses" image, and the readout text, kept beside
// the slider group (in the group's parent) so that the number stands next to the group. Colours
// come from palette entries named by properties; the disabled look is colours and the "Inactive"
// images, not a dimmed alpha.
class PelluxSlider : public Slider {
public:
    static constexpr const char* kFillColorPaletteId = "Fill Color Palette ID";
    static constexpr const char* kTrackColorPaletteId = "Track Color Palette ID";
    static constexpr const char* kFillColor = "Fill Color";
    static constexpr const char* kDisabledFillAlpha = "Disabled Fill Alpha";
    static constexpr const char* kParenthesesHorizontal = "Parentheses Horizontal";
    static constexpr const char* kParenthesesHorizontalInactive = "Parentheses Horizontal Inactive";
    static constexpr const char* kParenthesesVertical = "Parentheses Vertical";
    static constexpr const char* kParenthesesVerticalInactive = "Parentheses Vertical Inactive";
    static constexpr const char* kHandleColorOverlay = "Slider Handle Color Overlay";
    static constexpr const char* kDefaultFillEntry = "BaseColor";
    static constexpr const char* kDefaultTrackEntry = "DialogGreyButtons";
    static constexpr const char* kInactiveHandleEntry = "BandViewInactiveButtonColor";
    static constexpr const char* kReadoutEntry = "SliderReadoutColor";
    static constexpr const char* kDisabledReadoutEntry = "SliderLabelColor";
    static constexpr unsigned int kHandleLength = 17;
    static constexpr int kCornerRadius = 4;

    // [ui-thread] Orientation 0 is horizontal, 1 vertical.
    PelluxSlider(Frame* frame, Window* parent, const String& name, int orientation);
    ~PelluxSlider() override;

    // [ui-thread] A press on the readout (or on the group's unit label): the handle goes to the
    // readout area's centre as a press there would put it, and a drag follows the pointer from
    // where it is. Nothing while disabled.
    void ReadoutPress();
    // [ui-thread] A double click on the readout (or the unit label) opens the inline entry.
    void ReadoutDoubleClick();
    // [ui-thread] Puts the readout back beside the slider's group; the group runs it when it moves.
    void FollowGroup() { AdoptReadout(); }

    Signal<>& GetReadoutPressedSignal() { return readoutPressed_; }

    // What the paint uses; unset colours draw as 0.
    std::optional<uint32_t> GetHandleColor() const { return handleColor_; }
    std::optional<uint32_t> GetTrackColor() const { return trackColor_; }
    std::optional<uint32_t> GetFillBarColor() const { return fillColor_; }
    // The picture the slider draws now: by orientation and enabled state; null when not loaded.
    const std::shared_ptr<Image>& GetCurrentImage() const;
    const std::shared_ptr<Image>& GetImage(int index) const { return images_[index]; }
    // Slider coordinates (inclusive), as Paint draws them; the fill bar may be empty.
    Rect GetTrackBar() const;
    Rect GetFillBar() const;
    Rect GetHandleDot() const;
    Point GetImageOrigin() const;

    void Paint(DrawContext& dc) override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void OnPaletteChanged() override;
    Rect GetHorizontalReadoutRect() const override { return ReadoutArea(); }
    Rect GetVerticalReadoutRect() const override { return ReadoutArea(); }
    void GetInlineEditPlacement(int& width, Point& centre) const override;
    void PlaceReadoutVertical() override;

protected:
    Window* GetReadoutHome() const override;

private:
    enum ImageIndex : int { kHorizontal = 0, kVertical = 1, kHorizontalInactive = 2, kVerticalInactive = 3 };

    Rect ReadoutArea() const;
    // The vertical layout's handle dot top, p counted from the bottom.
    int32_t DotTop() const;
    void LoadImage(int index, const char* property);
    void ApplyOverlay();
    void UpdateEnabledColors();
    uint32_t PaletteOrZero(const String& name) const { return GetPaletteColor(name).value_or(0u); }

    Signal<> readoutPressed_;
    bool handleColorFromPaletteId_ = false;
    std::optional<uint32_t> handleColor_;
    std::optional<uint32_t> trackColor_;
    std::optional<uint32_t> fillColor_;
    std::shared_ptr<Image> images_[4];
};

// The family's slider group: a PelluxSlider filling the group, a label that may run over two
// lines, a unit label and the slider's readout, all over one float parameter. The labels and the
// readout are siblings of the group in its parent and follow it to another parent. A right click
// on the handle, the readout area or the label's box opens the group's own menu of "Copy", "Paste"
// (when the clipboard holds a number) and "Edit".
class PelluxSliderGroup : public SliderGroup {
public:
    static constexpr const char* kReadoutFont = "Readout Font";
    static constexpr const char* kFillFromCenter = "Fill From Center";
    static constexpr const char* kSecondLabelXOffset = "Second Label X Offset";
    static constexpr const char* kSecondLabelYOffset = "SecondLabel Y Offset";
    static constexpr const char* kMouseWheelScrollDelta = "Mouse Wheel Scroll Delta";
    static constexpr const char* kRefuseMouseWheels = "Refuse Mouse Wheels";
    static constexpr const char* kSliderFillColor = "Slider Fill Color";
    static constexpr const char* kIgnoreDecimalsAtEnds = "Ignore Decimal Digits on Min/Max";
    static constexpr const char* kSnapStepWhileDragging = "Snap Step While Dragging";
    static constexpr const char* kLabel = "Label";
    static constexpr const char* kLabelColorProperty = "LabelColor";
    static constexpr const char* kUnits = "Units";
    static constexpr const char* kUnitsFont = "Units Font";
    static constexpr const char* kUnitsColor = "Units Color";
    static constexpr const char* kNumDecimalPlaces = "Num Decimal Places";
    static constexpr const char* kLabelEntry = "SliderLabelColor";
    static constexpr const char* kMenuName = "PelluxSlider Context Menu";
    static constexpr uint8_t kDisabledLabelAlpha = 90;
    static constexpr uint8_t kDisabledReadoutAlpha = 120;

    // [ui-thread] Orientation 0 is horizontal, 1 vertical; the parameter may be null (a private
    // one is bound until "Controller Key Path" names one).
    PelluxSliderGroup(Frame* frame, Window* parent, const String& name, const String& labelText, int orientation,
                      Controller::FloatParam* param);
    ~PelluxSliderGroup() override;

    PelluxSlider* GetPelluxSlider() const;
    Text* GetLabelWindow() const { return label_; }
    Menu* GetContextMenu() const { return menu_; }
    Signal<>& GetLabelPressedSignal() { return labelPressed_; }
    const std::optional<float>& GetFillOriginValue() const { return fillOrigin_; }

    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnColorChanged() override;
    void OnPaletteChanged() override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    String GetLabelText() const override;
    void UpdateReadoutText() override;

private:
    void SplitLabelText();
    void FillFromCenter();
    void FollowParent();
    void ApplyReadoutFont();
    void ApplySliderFillColor();
    void ApplyLabelColorProperty();
    void ApplyUnitsFont();
    Text* MakeLabel(const char* suffix, const String& text);

    Signal<> labelPressed_;
    Menu* menu_ = nullptr;
    bool refuseWheel_ = false;
    bool ignoreDecimalsAtEnds_ = false;
    int secondLabelOffsetX_ = 0;
    int secondLabelOffsetY_ = 0;
    bool copyPasteAllowed_ = true;
    bool editAllowed_ = true;
    qx_signal_detail::ScopedConnection parentConnection_;
    qx_signal_detail::ScopedConnection frameConnection_;
};

}  // namespace UI
