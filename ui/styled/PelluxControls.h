#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"
#include "ui/controls/OnOffButton.h"
#include "ui/palette/CorvelProperScrollBar.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/styled/PelluxSlider.h"
#include "ui/styled/PelluxThresholdGroup.h"

namespace Controller {
class BoolParam;
class FloatParam;
class KVCObject;
}  // namespace Controller

namespace UI {

class DrawContext;
class Image;
struct DIBits;

// The product-styled controls that the product's creators and layout types make. Each is the
// basic control of its kind until the product's look is drawn; what the constructors are given is
// kept for it.

class PelluxPushButton : public PushButton {
public:
    // [ui-thread]
    PelluxPushButton(Frame* frame, Window* parent, const String& name, const String& caption, int option);
    String GetTypeName() const override { return "PelluxPushButton"; }
    int GetOption() const { return option_; }

private:
    int option_;
};

// What a product check box is set up with besides its label; all zero by default.
struct PelluxCheckBoxOptions {
    uint32_t flags = 0;
    uint32_t style = 0;
};

class PelluxCheckBox : public CheckBox {
public:
    // [ui-thread]
    PelluxCheckBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::BoolParam* param,
                   const PelluxCheckBoxOptions& options, int option);
    String GetTypeName() const override { return "PelluxCheckBox"; }
    const PelluxCheckBoxOptions& GetOptions() const { return options_; }

private:
    PelluxCheckBoxOptions options_;
    int option_;
};

class PelluxScrollBar : public CorvelProperScrollBar {
public:
    // [ui-thread]
    using CorvelProperScrollBar::CorvelProperScrollBar;
    String GetTypeName() const override { return "PelluxScrollBar"; }
};

class PelluxComboBox : public CorvelProperComboBox {
public:
    static constexpr const char* kDropDownArrowImage = "UI/png/Dialog/options_dropdown_arrow.png";

    // [ui-thread] Sets its appearance up at once.
    PelluxComboBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::EnumParam* param);
    String GetTypeName() const override { return "PelluxComboBox"; }
    // [ui-thread] Loads the drop-down arrow.
    void InitAppearance();
    const std::shared_ptr<DIBits>& GetArrowImage() const { return arrow_; }

private:
    std::shared_ptr<DIBits> arrow_;
};

class PelluxComboButton : public CorvelProperComboButton {
public:
    using CorvelProperComboButton::CorvelProperComboButton;
    String GetTypeName() const override { return "PelluxComboButton"; }

    // Drawn on the button; empty until set.
    std::shared_ptr<DIBits> buttonImage;
};

// The family's toggle with a picture per state (the power or solo icon, or a layout's "Bits On"
// and "Bits Off"), optionally tinted in the palette's grey, or a plain grey rounded block when it
// has no pictures at all.
class PelluxOnOffButton : public OnOffButton {
public:
    static constexpr const char* kBitsOn = "Bits On";
    static constexpr const char* kBitsOff = "Bits Off";
    static constexpr const char* kPowerImage = "UI/png/Crossover/powerbutton_white.png";
    static constexpr const char* kSoloImage = "UI/png/Crossover/solobutton_white.png";
    static constexpr const char* kGreyEntry = "DialogGreyButtons";
    enum IconType : int { kNoIcon = 0, kPowerIcon = 1, kSoloIcon = 2 };

    // [ui-thread] Without a parameter the button binds a private one; an icon type above 2 is
    // ignored.
    PelluxOnOffButton(Frame* frame, Window* parent, const String& name, Controller::BoolParam* param, int iconType,
                      bool drawColorOverlay);
    String GetTypeName() const override { return "PelluxOnOffButton"; }
    // [ui-thread] From now on the off picture shows while the parameter is true, and the on one
    // while it is false.
    void SetInverted() { SetBoolProperty(kInverted, true); }

    int GetIconType() const { return iconType_; }
    const std::shared_ptr<Image>& GetOnBits() const { return onBits_; }
    const std::shared_ptr<Image>& GetOffBits() const { return offBits_; }
    uint32_t GetOnColor() const { return onColor_; }
    uint32_t GetOffColor() const { return offColor_; }

    void Paint(DrawContext& dc) override;

private:
    void ApplyIconType(int type);
    void SetBitsImage(const String& name, std::shared_ptr<Image>& bits);

    uint32_t onColor_ = 0;
    uint32_t offColor_ = 0;
    std::shared_ptr<Image> onBits_;
    std::shared_ptr<Image> offBits_;
    int iconType_ = kNoIcon;
};

}  // namespace UI
