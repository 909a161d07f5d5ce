#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"
#include "ui/controls/OnOffButton.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxListBox.h"
#include "ui/styled/PelluxPushButton.h"
#include "ui/styled/PelluxScrollBar.h"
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
