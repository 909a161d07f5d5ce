#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/ParamView.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/PulseOverlayTimer.h"

namespace Controller {
class BoolParam;
}

namespace UI {

// A two-state image button bound to a bool parameter: an "on" and an "off" face (with pressed and
// disabled variants), an optional tint per state, an optional centred caption and a toggle of the
// parameter on every click. Alt-click resets the parameter to its default; every change the user
// makes is reported as "prefix: On" or "prefix: Off". "Inverted" swaps only the faces: caption
// colour, overlay and undo text always follow the parameter itself.
class OnOffButton : public PixmapButton, public ParamView<bool>, public PulseOverlayTimerClient {
public:
    static constexpr const char* kCaption = "Caption";
    static constexpr const char* kDisabledBits = "Disabled Bits";
    static constexpr const char* kDisabledOffBits = "Disabled Bits (Off)";
    static constexpr const char* kOnBits = "On Bits";
    static constexpr const char* kOffBits = "Off Bits";
    static constexpr const char* kOnBitsPressed = "On Bits Pressed";
    static constexpr const char* kOffBitsPressed = "Off Bits Pressed";
    static constexpr const char* kCaptionColorOn = "Caption Color (On)";
    static constexpr const char* kCaptionColorOff = "Caption Color (Off)";
    static constexpr const char* kDrawColorOverlay = "Draw Color Overlay";
    static constexpr const char* kOverlayOnColor = "Overlay On Color";
    static constexpr const char* kOverlayOffColor = "Overlay Off Color";
    static constexpr const char* kInverted = "Inverted";
    static constexpr const char* kClickableAreaExtension = "Clickable Area Extension";
    static constexpr const char* kCaptionFont = "Caption Font";

    // [ui-thread] Without a controller the button works on a private parameter.
    OnOffButton(Frame* frame, Window* parent, const String& name, Controller::BoolParam* controller = nullptr);
    // [ui-thread]
    ~OnOffButton() override;

    // [ui-thread] Sets the parameter when it differs, then emits the on-changed signal.
    void SetOn(bool on);
    bool IsOn() const { return GetParam()->GetValue(); }
    String GetCaption() const;
    // [ui-thread] Sets the parameter to its default without the on-changed signal; the undo text
    // only when that changed it.
    void ResetToDefault();
    // [ui-thread] The off face's 1x size grown by "Clickable Area Extension" to the right and below;
    // an off face that did not load keeps the size the button had.
    void ApplyClickableArea();

    // [ui-thread] Fires after SetOn changed the parameter (not for changes from elsewhere).
    Signal<>& GetOnChangedSignal() { return onChanged_; }

    // [ui-thread] Both on colours and both off colours of the caption; the properties keep theirs.
    virtual void SetCaptionColors(uint32_t onColor, uint32_t offColor);
    // Nothing here: skinned buttons that draw in code switch their outline, fill and circle.
    virtual void SetDrawOutline(bool) {}
    virtual void SetDrawFill(bool) {}
    virtual void SetDrawCircle(bool) {}
    // [ui-thread] A change made by the user: flips the parameter, repaints, emits the undo text.
    virtual void Toggle();
    virtual void OnCaptionChanged() { InvalidateWhole(); }
    // [ui-thread] "prefix: On" or "prefix: Off" for the parameter's value, when "UndoPrefix" is not
    // empty.
    virtual void EmitUndoText();

    void SetCaption(const String& caption) override { SetStringProperty(kCaption, caption); }
    // The overlays are the pixmap button's, the first (normal) one shown while the parameter is
    // false and the second while it is true; the pressed state only moves them down.
    std::shared_ptr<Image> GetCurrentImage() override;
    std::shared_ptr<Image> GetOverlayImage(Point& position) override;
    String GetTypeName() const override { return "OnOffButton"; }
    String GetAccessibleLabel() const override;
    void Paint(DrawContext& dc) override;
    void OnParamValueChanged(bool) override { InvalidateWhole(); }
    // Kept for the buttons that draw their blink in code; repaints.
    void OnPulse(int state, uint8_t alpha) override;
    // A timer that goes pulses nothing any more.
    void OnPulseTimerDestroyed(PulseOverlayTimer*) override { OnPulse(0, 0); }
    // The last pulse a timer gave: 0 while none pulses this button, and its overlay alpha.
    int GetPulseState() const { return pulseState_; }
    uint8_t GetPulseAlpha() const { return pulseAlpha_; }

protected:
    // The face's state: the parameter, negated while "Inverted" is set.
    bool IsShownOn() const;
    // [ui-thread] The caption's colour for the parameter and the pressed state, else "Color".
    uint32_t GetCaptionColor() const;

private:
    // The released and pressed caption colour of one state.
    struct CaptionColors {
        std::optional<uint32_t> released;
        std::optional<uint32_t> pressed;
    };

    void AddProperties();
    void AddFaceProperty(const char* name, std::shared_ptr<Image>& face, bool appliesClickableArea = false);
    void TakeCaptionColor(const char* name, CaptionColors& colors);

    std::shared_ptr<Image> onImage_;
    std::shared_ptr<Image> offImage_;
    std::shared_ptr<Image> onPressedImage_;
    std::shared_ptr<Image> offPressedImage_;
    std::shared_ptr<Image> disabledImage_;
    std::shared_ptr<Image> disabledOffImage_;
    CaptionColors onCaption_;
    CaptionColors offCaption_;
    std::optional<unsigned int> captionFont_;
    int pulseState_ = 0;
    uint8_t pulseAlpha_ = 0;
    Signal<> onChanged_;
};

}  // namespace UI
