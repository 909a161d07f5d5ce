#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/controls/OnOffButton.h"

namespace Controller {
class BoolParam;
}

namespace UI {

// The family's two-state button: drawn from its two images when it has them, otherwise from the
// palette's outline, fill and caption colour of each state, with an optional pill at its left edge
// in the caption colour. While disabled it lets the palette's disabled alpha through.
class CorvelProperOnOffButton : public OnOffButton {
public:
    static constexpr const char* kDrawCircleRadius = "Draw Circle Radius";
    static constexpr const char* kDrawCircleWidth = "Draw Circle Width";
    static constexpr const char* kShowOffBitsWhenDisabled = "Show Off Bits When Disabled";
    static constexpr const char* kButtonMode = "Button Mode";
    // Palette entries.
    static constexpr const char* kOutlineOnEntry = "ButtonOnOutlineColor";
    static constexpr const char* kOutlineOffEntry = "ButtonOffOutlineColor";
    static constexpr const char* kFillOnEntry = "ButtonOnFillColor";
    static constexpr const char* kFillOffEntry = "ButtonOffFillColor";
    static constexpr const char* kCaptionOnEntry = "ButtonOnTextColor";
    static constexpr const char* kCaptionOffEntry = "ButtonOffTextColor";
    static constexpr const char* kDisabledAlphaEntry = "OnOffButtonDisabledAlpha";
    // The disabled alpha of a palette without the entry.
    static constexpr uint8_t kDefaultDisabledAlpha = 90;
    static constexpr int32_t kWidth = 62;
    static constexpr int32_t kHeight = 16;

    // One state's colours.
    struct StateColors {
        uint32_t outline = 0;
        uint32_t fill = 0;
        uint32_t caption = 0;
    };

    // [ui-thread] No caption, bound to a private parameter.
    CorvelProperOnOffButton(Frame* frame, Window* parent, const String& name);
    // [ui-thread] An empty caption sets none.
    CorvelProperOnOffButton(Frame* frame, Window* parent, const String& name, const String& caption,
                            Controller::BoolParam* param);
    ~CorvelProperOnOffButton() override;

    // [ui-thread] Kept over later palette changes; repaints.
    void SetCaptionColors(uint32_t onColor, uint32_t offColor) override;
    // [ui-thread] The next paint uses them.
    void SetDrawOutline(bool draw) override { drawOutline_ = draw; }
    void SetDrawFill(bool draw) override { drawFill_ = draw; }
    void SetDrawCircle(bool draw) override { drawCircle_ = draw; }
    void OnCaptionChanged() override { InvalidateWhole(); }
    uint8_t GetDisabledAlpha() const override { return disabledAlpha_; }

    const StateColors& GetOnColors() const { return on_; }
    const StateColors& GetOffColors() const { return off_; }
    bool AreCaptionColorsSetByCode() const { return captionColorsSetByCode_; }

    // The caption, for accessibility.
    String GetValueText() const { return GetCaption(); }
    String GetTypeName() const override { return "CorvelProperOnOffButton"; }
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    // [ui-thread] Re-reads the colours (the caption's only until code set them) and the disabled
    // alpha; repaints nothing.
    void OnPaletteChanged() override;

private:
    void AddProperties(const String& caption);
    void PaintCaption(DrawContext& dc, uint32_t color, uint8_t alpha);

    StateColors on_;
    StateColors off_;
    uint8_t disabledAlpha_ = kDefaultDisabledAlpha;
    bool drawOutline_ = true;
    bool drawFill_ = true;
    bool captionColorsSetByCode_ = false;
    bool drawCircle_ = false;
    bool showOffBitsWhenDisabled_ = false;
};

}  // namespace UI
