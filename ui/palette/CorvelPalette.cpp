/*
 * Fills the palette's tables with fixed colours, alphas, switches and numbers, each under a text
 * name. The constructor runs DefineEntries once, and each call there writes one entry into the
 * table of its kind, replacing a value already stored under that name. Controls find an entry by
 * its exact name, so a renamed entry is a missing one to whoever still asks for the old name.
 */
#include "ui/palette/CorvelPalette.h"

namespace UI {

// The call names its class, so it runs this layer's version and no override. When an IdrelPalette
// is built, this constructor finishes first and that layer's entries follow.
CorvelPalette::CorvelPalette()
{
    // This layer runs once its bases have run theirs, so its values win.
    CorvelPalette::DefineEntries();
}

// Can be run again: it puts every entry listed here back to its value and leaves other names
// alone. IdrelPalette's override does not call this one, so a virtual call on that class does not
// reset these entries.
void CorvelPalette::DefineEntries()
{
    // Each entry carries its own literal, even where many are equal: 0xFFEBEBEB and 0xFF313A42
    // recur throughout, and changing such a shade means changing each entry that should follow.
    SetColor("ButtonFillColor", 0x00566068u);
    // The Off and On entries for fill and outline differ only in the top byte, 0x33 against 0x66;
    // the text colour is the same for both.
    SetColor("ButtonOffFillColor", 0x33313A42u);
    SetColor("ButtonOffOutlineColor", 0x33FFFFFFu);
    SetColor("ButtonOffTextColor", 0xFFEBEBEBu);
    SetColor("ButtonOnFillColor", 0x66313A42u);
    SetColor("ButtonOnOutlineColor", 0x66FFFFFFu);
    SetColor("ButtonOnTextColor", 0xFFEBEBEBu);
    SetColor("ButtonOutlineColor", 0xFF333333u);
    SetColor("ButtonTextColor", 0xFFEBEBEBu);
    SetColor("CheckBoxFillColor", 0x007F7F7Fu);
    SetColor("CheckBoxOutlineColor", 0xFF808080u);
    SetColor("ComboBoxButtonFillColor", 0xFF313A42u);
    SetColor("ComboBoxButtonMarkingColor", 0xFFEBEBEBu);
    SetColor("ComboBoxButtonOutlineColor", 0xFFEBEBEBu);
    SetColor("ComboBoxFillColor", 0xFF313A42u);
    SetColor("ComboBoxLabelTextColor", 0x00EBEBEBu);
    // Zero is a stored value here: GetColor returns 0 for this name, while an unknown name returns
    // no value. A reader has to test for presence, not for zero.
    SetColor("ComboBoxOutlineColor", 0x00000000u);
    SetColor("ComboBoxPopupFrameColor", 0xFF313A42u);
    SetColor("ComboBoxPopupSelectedColor", 0xFF566068u);
    SetColor("ComboBoxPopupSelectedTextColor", 0xFFEBEBEBu);
    SetColor("ComboBoxPopupSeparatorColor", 0xFF566068u);
    SetColor("ComboBoxPopupTextColor", 0xFFEBEBEBu);
    SetColor("ComboBoxPopupUnselectedColor", 0xFF313A42u);
    SetColor("ComboBoxTextColor", 0xFFEBEBEBu);
    SetColor("ControlCurveConnectionLineColor", 0xFFFFFFFFu);
    // One base value, 7FD4FF, serves several of the curve entries, told apart by the top byte:
    // 0x80 here, 0x59 and 0x33 for the two underlays, 0xFF for the unselected border.
    SetColor("ControlCurveHandleColor", 0x807FD4FFu);
    SetColor("ControlCurveNumberOverlayColor", 0xFFFFFFFFu);
    SetColor("ControlCurvePointSelectedBorderColor", 0x807FD4FFu);
    SetColor("ControlCurvePointSelectedFillColor", 0x80000000u);
    SetColor("ControlCurvePointSelectedUnderlayColor", 0x597FD4FFu);
    SetColor("ControlCurvePointUnselectedBorderColor", 0xFF7FD4FFu);
    SetColor("ControlCurvePointUnselectedFillColor", 0xFF000000u);
    SetColor("ControlCurvePointUnselectedUnderlayColor", 0x337FD4FFu);
    SetColor("ControlCurveReadoutColor", 0xFF000000u);
    SetColor("ControlCurveTargetLineColor", 0xFF000000u);
    SetColor("DialogButtonColor", 0xFF313A42u);
    SetColor("EditBoxBackgroundColor", 0xA0566068u);
    SetColor("EditBoxBorderColor", 0xFF566068u);
    SetColor("EditBoxTextColor", 0xFFEBEBEBu);
    SetColor("FilterCurveActiveAuxColor", 0xFF0000FFu);
    SetColor("FilterCurveActiveColor", 0xFF7F4B01u);
    SetColor("FilterCurveCompositeColor", 0xFFFF9702u);
    SetColor("FilterCurveExtraColor", 0xFFFFD700u);
    SetColor("FilterCurveShadingColor", 0xFF5F5F5Fu);
    SetColor("FocusIndicatorColor", 0xC8A5ACB2u);
    SetColor("HeadingColor", 0x407FD4FFu);
    SetColor("HistogramBackgroundColor", 0xFF595959u);
    SetColor("HistogramBarColor", 0xFFFF9702u);
    SetColor("HistogramBorderColor", 0xFF000000u);
    SetColor("HistogramTextColor", 0xFF000000u);
    SetColor("HistogramThresholdHandleColor", 0xFFFFFFFFu);
    SetColor("KnobBackingColor", 0xFF212121u);
    SetColor("KnobHandleColor", 0xFFFFFFFFu);
    SetColor("KnobLabelColor", 0xFFFFFFFFu);
    SetColor("KnobOutlineColor", 0xFFFFFFFFu);
    SetColor("KnobReadoutColor", 0xFFFFFFFFu);
    SetColor("LabelTextColor", 0xFF566068u);
    SetColor("ListBoxBorderColor", 0xFF13161Au);
    SetColor("ListBoxItemHighlightedFillColor", 0xFF313A42u);
    SetColor("ListBoxItemSelectedFillColor", 0xFF313A42u);
    SetColor("ListBoxItemSelectedTextColor", 0xFFEBEBEBu);
    SetColor("ListBoxItemTextColor", 0xFFEBEBEBu);
    SetColor("ListSeparatorColor", 0x1A566068u);
    SetColor("MenuFrameColor", 0xFF313A42u);
    SetColor("MenuSelectedColor", 0xFF313A42u);
    SetColor("MenuTextSelectedColor", 0xFFEBEBEBu);
    SetColor("MenuTextUnselectedColor", 0xFFA5ACB2u);
    SetColor("MenuUnselectedColor", 0xFF13161Au);
    SetColor("MeterLabelColor", 0xFF566068u);
    SetColor("PanelDividerColor", 0xFFFFFFFFu);
    SetColor("RadioButtonColor", 0xFFFFFFFFu);
    SetColor("ScrollBarArrowColor", 0xFF000000u);
    SetColor("ScrollBarFillColor", 0xFFCCCCCCu);
    SetColor("ScrollBarOutlineColor", 0xFFFFFFFFu);
    SetColor("ScrollBarTrackColor", 0xFF566068u);
    SetColor("ScrubTextBackgroundColor", 0xFF000000u);
    SetColor("ScrubTextLabelTextColor", 0xFF566068u);
    SetColor("ScrubTextTextColor", 0xFFEBEBEBu);
    SetColor("SeparatorColor", 0xFF313A42u);
    SetColor("SliderColor", 0xFF000000u);
    SetColor("SliderFillColor", 0xFF1BAED8u);
    SetColor("SliderGrooveActiveColor", 0xFF444444u);
    SetColor("SliderGroovesPassiveColor", 0xFF222222u);
    SetColor("SliderHandleColor", 0xFFEBEBEBu);
    SetColor("SliderLabelColor", 0x00566068u);
    SetColor("SliderReadoutFillColor", 0xFF000000u);
    SetColor("SliderReadoutTextColor", 0xFFEBEBEBu);
    SetColor("SrubTextDisabledTextColor", 0x78566068u);
    // The fill, large and text pairs of the tabs change only the top byte between active and
    // inactive, such as 0xFF to 0x80 here. The line pair changes the shade instead, CCCCCC to
    // 808080.
    SetColor("TabFillActiveColor", 0xFF595959u);
    SetColor("TabFillInactiveColor", 0x80595959u);
    SetColor("TabLargeActiveColor", 0x267FD4FFu);
    SetColor("TabLargeInactiveColor", 0x0D7FD4FFu);
    SetColor("TabLineActiveColor", 0xFFCCCCCCu);
    SetColor("TabLineInactiveColor", 0xFF808080u);
    SetColor("TabTextActiveColor", 0xFFEBEBEBu);
    SetColor("TabTextInactiveColor", 0x80EBEBEBu);
    SetColor("TextColor", 0xFFEBEBEBu);
    SetColor("ThumbScrubTextTextColor", 0xFFEBEBEBu);
    SetColor("ThumbScrubTextWheelColor", 0xFFEBEBEBu);
    SetColor("TouchscreenPrimaryColor", 0xFF313A42u);
    // Alphas live in a table of their own and are stored as uint8_t, so a value must lie within 0
    // to 255. Setting one does not touch the colour of a similar name.
    SetAlpha("ButtonPressedAlpha", 255);
    SetAlpha("ButtonUnpressedAlpha", 255);
    SetAlpha("CheckBoxCheckedFillAlpha", 255);
    SetAlpha("CheckBoxCheckedOutlineAlpha", 255);
    SetAlpha("ComboBoxButtonPressedAlpha", 255);
    SetAlpha("ComboBoxButtonUnpressedAlpha", 255);
    SetAlpha("ControlCurveSelectedNumberOverlayAlpha", 255);
    SetAlpha("ControlCurveUnselectedNumberOverlayAlpha", 255);
    SetAlpha("DialogBorderAlpha", 255);
    // Out of 255, 102 is 40 per cent and 38 about 15 per cent.
    SetAlpha("DialogButtonPressedAlpha", 102);
    SetAlpha("DialogButtonUnpressedAlpha", 38);
    SetAlpha("DialogTextAlpha", 255);
    SetAlpha("LabelTextDisabledAlpha", 128);
    SetAlpha("LabelTextEnabledAlpha", 255);
    SetAlpha("OnOffButtonDisabledAlpha", 140);
    SetAlpha("PanelDividerAlpha", 45);
    SetAlpha("SliderHHandleAlpha", 15);
    SetAlpha("SliderHInteriorAlpha", 60);
    SetAlpha("SliderReadoutTabAlpha", 60);
    SetAlpha("SliderVHandleAlpha", 15);
    SetAlpha("SliderVInteriorAlpha", 194);
    // A stored false is not the same as a missing entry: GetBool returns false here and no value
    // for a name never set.
    SetBool("CheckBoxFillWhenCheckedBool", false);
    SetBool("SliderAutoLabelColorBool", true);
    SetInt("CheckBoxLabelXOffsetInt", 3);
    // Integers are signed, so a negative offset is kept as it is.
    SetInt("CheckBoxLabelYOffsetInt", -1);
    SetInt("SliderHHandleWidthInt", 7);
    SetInt("SliderHReadoutHeightInt", 12);
    SetInt("SliderHReadoutTextOffsetInt", 0);
    SetInt("SliderVHandleHeightInt", 7);
    SetInt("SliderVReadoutHeightInt", 12);
    // The setters only write to their tables and do not raise the flag, so one call follows the
    // whole batch.
    SetModifiedFlag();
}

}  // namespace UI
