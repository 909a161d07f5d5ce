/*
 * Adds a second set of named entries to the tables that the first layer has already filled. Both
 * layers write to the same tables, and none of the names here occurs in the first layer, so its
 * values survive. A name added to both would take the value given here, because this layer runs
 * later.
 */
#include "ui/palette/IdrelPalette.h"

namespace UI {

IdrelPalette::IdrelPalette()
{
    // This layer runs once its bases have run theirs and sets only what they do not.
    IdrelPalette::DefineEntries();
}

// Sets this layer's entries only and does not call the base version; the first layer's are in
// place because its constructor ran before.
void IdrelPalette::DefineEntries()
{
    SetColor("AlertTextColor", 0xFFB30000u);
    SetColor("BackgroundFillColor", 0x33A09371u);
    SetColor("BackgroundFrameColor", 0x59A09371u);
    SetColor("BoxDividerColor", 0xFF313A42u);
    // Off and on share a shade and differ in the top byte, 0x33 against 0xE6, or 51 against 230.
    // The solo button's pair further down uses the same two bytes.
    SetColor("BypassButtonOffFillColor", 0x33FF0000u);
    SetColor("BypassButtonOnFillColor", 0xE6FF0000u);
    SetColor("CheckBoxBypassOverlayColor", 0xFFFF0000u);
    SetColor("CheckBoxSoloOverlayColor", 0xFFFF0000u);
    SetColor("ComboBoxButtonDownColor", 0xFF313A42u);
    SetColor("ComboBoxButtonUpColor", 0xFF000000u);
    SetColor("ComboButtonCaptionNormalColor", 0xFFEBEBEBu);
    SetColor("ComboButtonCaptionPressedColor", 0xFFEBEBEBu);
    SetColor("ComboButtonFillNormalColor", 0xFF313A42u);
    SetColor("ComboButtonFillPressedColor", 0xFF313A42u);
    SetColor("ComboButtonLabelColor", 0xFF566068u);
    SetColor("ComboButtonOutlineNormalColor", 0x33FFFFFFu);
    SetColor("ComboButtonOutlinePressedColor", 0x66FFFFFFu);
    SetColor("DialogBackgroundColor", 0xFF13161Au);
    SetColor("DialogForegroundColor", 0xFF566068u);
    SetColor("DialogPrimaryColor", 0xFF313A42u);
    SetColor("DialogSecondaryColor", 0xFFEBEBEBu);
    SetColor("DisabledTextColor", 0xC8A5ACB2u);
    // Delete and stop capture share one value, match and start capture another; they are separate
    // entries and can be changed singly.
    SetColor("EQButtonDeleteColor", 0xFF801313u);
    SetColor("EQButtonMatchColor", 0xFFFF8000u);
    SetColor("EQButtonStartCaptureColor", 0xFFFF8000u);
    SetColor("EQButtonStopCaptureColor", 0xFF801313u);
    SetColor("EQInfoBackgroundColor", 0x05566068u);
    SetColor("EQInfoForegroundColor", 0xFF000000u);
    SetColor("FrameBackgroundColor", 0xFF313A42u);
    SetColor("FrameInnerBackgroundColor", 0xFF313A42u);
    SetColor("GridOverlayDottedLineColor", 0xFF313A42u);
    SetColor("GridOverlayZeroLineColor", 0xFF313A42u);
    SetColor("HistogramInputBarColor", 0x287FD4FFu);
    SetColor("HistogramOutputBarColor", 0x807FD4FFu);
    SetColor("InactiveOverlayColor", 0x866D6D6Du);
    SetColor("ListBoxAlternateBorderColor", 0xFFA4A4A4u);
    SetColor("ListBoxItemUnselectedFillColor", 0xFF13161Au);
    SetColor("MeterViewIconNormalColor", 0xFF808080u);
    SetColor("MeterViewIconPressedColor", 0xFFD9D9D9u);
    SetColor("MeteringBackgroundColor", 0x94566068u);
    SetColor("MeteringColor", 0xFFA5ACB2u);
    // A different entry from the first layer's PanelDividerColor: names are matched whole, so
    // setting one leaves the other as it was. The same holds for PanelDivLineAlpha, 255, and
    // PanelDividerAlpha, 45.
    SetColor("PanelDivLineColor", 0xFF313A42u);
    SetColor("PrimarySpectrumColor", 0xBFA5ACB2u);
    SetColor("PushButtonFillColor", 0xFF13161Au);
    SetColor("PushButtonOutlineColor", 0xFF313A42u);
    SetColor("PushButtonTextColor", 0xFFEBEBEBu);
    SetColor("RulerBackgroundColor", 0x00000000u);
    SetColor("RulerLabelColor", 0xDEA5ACB2u);
    SetColor("RulerLabelShadowColor", 0xFF13161Au);
    SetColor("RulerOnDialogWindowBackgroundColor", 0x7C313A42u);
    SetColor("RulerOutlineColor", 0x00313A42u);
    SetColor("RulerTickColor", 0x80A5ACB2u);
    SetColor("ScrollBarForegroundColor", 0xFF000000u);
    SetColor("SecondarySpectrumColor", 0xFFAAAAAAu);
    SetColor("SoloButtonOffFillColor", 0x330000FFu);
    SetColor("SoloButtonOnFillColor", 0xE60000FFu);
    // The critical and third-octave entries hold the same three values, fill and peak being equal;
    // a change to one set does not carry over to the other.
    SetColor("SpectrumCriticalFillColor", 0xA0A5ACB2u);
    SetColor("SpectrumCriticalOutlineColor", 0xFFA5ACB2u);
    SetColor("SpectrumCriticalPeakColor", 0xA0A5ACB2u);
    SetColor("SpectrumLinearColor", 0xFFA5ACB2u);
    SetColor("SpectrumLinearPeakColor", 0x96A5ACB2u);
    SetColor("SpectrumThirdOctaveFillColor", 0xA0A5ACB2u);
    SetColor("SpectrumThirdOctaveOutlineColor", 0xFFA5ACB2u);
    SetColor("SpectrumThirdOctavePeakColor", 0xA0A5ACB2u);
    SetColor("TouchscreenSecondaryColor", 0xFF313A42u);
    SetAlpha("ControlCurveConnectionLineAlpha", 255);
    SetAlpha("ControlCurveTargetLineAlpha", 150);
    SetAlpha("FilterCurveShadingAlpha", 215);
    SetAlpha("HistogramBackgroundAlpha", 148);
    SetAlpha("NoteEditorMultiselectAlpha", 204);
    SetAlpha("PanelDivLineAlpha", 255);
    SetAlpha("PushButtonDisabledAlpha", 120);
    SetAlpha("PushButtonInteriorAlpha", 60);
    SetAlpha("PushButtonPressedInteriorAlpha", 175);
    // Out of 255, 191 is about 75 per cent and 51 is 20 per cent.
    SetAlpha("SpectrumActiveAlpha", 191);
    SetAlpha("SpectrumBackgroundAlpha", 51);
    // The larger bound is set first, but the order has no effect: the two are independent entries.
    SetInt("PianoRollLabelMaxSize", 12);
    SetInt("PianoRollLabelMinSize", 9);
    // Called after the last entry, as the setters do not raise the flag themselves.
    SetModifiedFlag();
}

}  // namespace UI
