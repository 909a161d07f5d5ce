#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/RadioButton.h"

namespace Controller {
class EnumParam;
}

namespace UI {

class Image;

// The family's radio button: one choice of an enumeration, with the base's selection, label and
// click behaviour and a look of its own. It draws its "On Image" / "Off Image" (tinted with the
// colour overlay unless "Overlay Pixmap" is on), or a code-drawn dot with a halo when selected,
// or only its label. The label (a sibling in the parent) is dimmed while another value is chosen.
// Inside a CorvelRadioButtonView it asks the view to line its buttons up again whenever its size
// may have changed.
class CorvelProperRadioButton : public RadioButton {
public:
    enum ButtonStyle : int {
        FromImage = 0,
        ProgrammaticCircle = 1,
    };

    static constexpr const char* kOnImageFile = "UI/png/CorvelProperRadioButton_On.png";
    static constexpr const char* kOffImageFile = "UI/png/CorvelProperRadioButton_Off.png";
    static constexpr const char* kOverlayPixmap = "Overlay Pixmap";
    static constexpr const char* kOnImage = "On Image";
    static constexpr const char* kOffImage = "Off Image";
    static constexpr const char* kLabelXOffset = "Label X Offset";
    static constexpr const char* kLabelYOffset = "Label Y Offset";
    static constexpr const char* kReadoutFont = "Readout Font";
    static constexpr const char* kColorOverlay = "Color Overlay";
    static constexpr const char* kDisabledColorOverlay = "Disabled Color Overlay";
    static constexpr const char* kColorOn = "Color On";
    static constexpr const char* kColorOff = "Color Off";
    static constexpr const char* kAccentColor = "Accent Color";
    static constexpr const char* kCircleRadius = "Circle Radius";
    static constexpr const char* kCircleHaloThickness = "Circle Halo Thickness";
    static constexpr const char* kDrawLabelOnly = "Draw Label Only";
    static constexpr const char* kButtonStyle = "Button Style";
    static constexpr const char* kOverrideLabelOffsets = "Override Label Offsets with Layout";
    static constexpr const char* kBackdropCircleRadius = "Backdrop Circle Radius";
    static constexpr const char* kBackdropCircleColor = "Backdrop Circle Color";
    // Palette entries.
    static constexpr const char* kTextColorEntry = "TextColor";
    static constexpr const char* kOverlayEntry = "RadioButtonColor";
    // Label alphas: the chosen value's, the others', and any while disabled.
    static constexpr uint8_t kSelectedLabelAlpha = 255;
    static constexpr uint8_t kDimmedLabelAlpha = 120;
    static constexpr uint8_t kDisabledLabelAlpha = 135;

    // [ui-thread] A null parameter binds a private one; a non-empty label text is shown beside the
    // button. The overlay tints both images while enabled.
    CorvelProperRadioButton(Frame* frame, Window* parent, const String& name, const String& labelText,
                            Controller::EnumParam* param, unsigned int buttonNumber,
                            std::optional<uint32_t> colorOverlay);
    ~CorvelProperRadioButton() override;

    // The halo's radius for a button of the width, with the halo's thickness.
    static int HaloRadius(int32_t width, int thickness);

    const std::shared_ptr<Image>& GetOnImageFace() const { return onImage_; }
    const std::shared_ptr<Image>& GetOffImageFace() const { return offImage_; }
    std::optional<uint32_t> GetColorOverlay() const { return colorOverlay_; }
    bool IsOverlayPixmap() const { return overlayPixmap_; }
    bool IsDrawLabelOnly() const { return drawLabelOnly_; }

    // [ui-thread] Asks a surrounding view to arrange its buttons again.
    Signal<>& GetRearrangeSignal() { return rearrange_; }
    // [ui-thread] The new hover state, as the mouse comes and goes.
    Signal<bool>& GetHoverSignal() { return hover_; }

    String GetTypeName() const override { return "CorvelProperRadioButton"; }
    void OnLayoutLoaded() override;
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    // [ui-thread] Label colour and alpha, the images' tint; repaints.
    void OnPaletteChanged() override;
    void OnDisplayScaleChanged() override { InvalidateWhole(); }
    void MouseEnter(const Point& point, uint32_t modifiers) override;
    void MouseLeave(const Point& point, uint32_t modifiers) override;
    void LayoutLabel() override;

private:
    void AddCorvelProperties();
    void OnOverlayPixmapChanged();
    void OnImagePropertyChanged(const char* property, std::shared_ptr<Image>& image);
    std::optional<uint32_t> CheckedColor(const char* property) const;
    bool HoldsOwnValue() const;
    // 255 while the parameter holds the button's number, else the dimmed alpha.
    void UpdateLabelAlpha();
    void PaintCircle(DrawContext& dc, bool selected, uint32_t& offColor);

    Signal<> rearrange_;
    Signal<bool> hover_;
    std::shared_ptr<Image> offImage_;
    std::shared_ptr<Image> onImage_;
    std::optional<uint32_t> colorOverlay_;
    std::optional<uint32_t> disabledColorOverlay_;
    uint8_t dimmedLabelAlpha_ = kDimmedLabelAlpha;
    bool overlayPixmap_ = false;
    bool drawLabelOnly_ = false;
    qx_signal_detail::ScopedConnection viewConnection_;
};

}  // namespace UI
