#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/controls/ScrubText.h"

namespace UI {

class Font;
class Text;

// The family's numeric readout: a scrub text with a caption in the parent window (the auto label),
// a unit text inside it at its right edge, colours from the palette, fonts chosen by default-font
// name and, on request, thousands abbreviated (1.23 with "kHz" for 1234.5 "Hz"). The control sizes
// itself to its text: the height is always the readout font's, the width too while the text is
// left-justified. Dragging, wheeling, keys, typed values and the number itself are the base's.
// UI thread only.
class CorvelScrubText : public ScrubText {
public:
    static constexpr const char* kFillColorPaletteId = "Fill Color Palette ID";
    static constexpr const char* kPaletteColorForUnits = "Palette Color For Units";
    static constexpr const char* kReadoutFont = "Readout Font";
    static constexpr const char* kAbbreviateThousands = "Abbreviate Thousands";
    static constexpr const char* kLabel = "Label";
    static constexpr const char* kLabelFont = "Label Font";
    static constexpr const char* kLabelColor = "LabelColor";
    static constexpr const char* kLabelXOffset = "Label X Offset";
    static constexpr const char* kLabelYOffset = "Label Y Offset";
    static constexpr const char* kUnits = "Units";
    static constexpr const char* kUnitsFont = "Units Font";
    static constexpr const char* kUnitsColor = "Units Color";
    static constexpr const char* kUnitsXOffset = "Units X Offset";
    static constexpr const char* kUnitsYOffset = "Units Y Offset";
    static constexpr const char* kNumDecimalPlaces = "Num Decimal Places";
    static constexpr const char* kMinDisplayedDigits = "Min Displayed Digits";
    static constexpr const char* kJustification = "Justification";
    static constexpr const char* kDefaultFontType = "Default Font";
    static constexpr const char* kJustificationType = "Justification";
    static constexpr const char* kTextColorEntry = "ScrubTextTextColor";
    // The palette's own spelling.
    static constexpr const char* kDisabledColorEntry = "SrubTextDisabledTextColor";
    static constexpr uint8_t kDisabledAlpha = 120;

    // [ui-thread] Bound to the view's own parameter until a "Controller Key Path" names one.
    CorvelScrubText(Frame* frame, Window* parent, const String& name);
    ~CorvelScrubText() override;

    // [ui-thread] Height to the readout font; width to number, gap and unit while left-justified.
    void FitToText();

    Text* GetAutoLabel() const { return autoLabel_.get(); }
    Text* GetUnitLabel() const { return unitLabel_.get(); }
    uint32_t GetFillColor() const { return fillColor_; }
    int GetUnitGap() const { return unitGap_; }

    String GetTypeName() const override { return "CorvelScrubText"; }
    void OnLayoutLoaded() override;
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnPaletteChanged() override;
    void UpdateText() override;

protected:
    // The readout text's width in the readout font at the frame's display scale.
    int32_t MeasureReadout() const;
    TextJustification CurrentJustification() const;

private:
    void AddProperties();
    void ApplyUnitsFont();
    // The abbreviated readout and unit of a value from 1000 up.
    void Abbreviate(float value);
    void SetUnitText(const String& text);

    uint32_t fillColor_ = 0;
    std::shared_ptr<Text> autoLabel_;
    std::shared_ptr<Text> unitLabel_;
    String constructionName_;
    int unitGap_ = 3;
    int unitYOffset_ = 0;
    int labelXOffset_ = 0;
    int labelYOffset_ = 0;
    bool paletteColorForUnits_ = true;
    bool abbreviateThousands_ = false;
    // "Units" and the kilo form of it, kept by the listener for the readout's every change.
    String units_{""};
    String kiloUnits_{"k"};
    // The last readout text measured, in which font and at which scale.
    struct Measured {
        const Font* font = nullptr;
        float scale = 0.0f;
        String text;
        int32_t width = 0;
    };
    mutable Measured measured_;
};

}  // namespace UI
