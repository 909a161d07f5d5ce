/*
 * Fills the product's layer of the palette: construction runs the base layers first, then writes
 * this layer's colours and alphas into the inherited tables and marks the palette as modified.
 */
#include "ui/palette/PelluxPalette.h"

namespace UI {

// The qualified call runs exactly this class's list, even while a further derived skin is being
// constructed; such a skin has to call its own list from its own constructor.
PelluxPalette::PelluxPalette()
{
    // This layer runs once its bases have run theirs and sets only what they do not.
    PelluxPalette::DefineEntries();
}

// Does not call the base's version, so calling it again on a finished palette replaces this
// layer's entries and leaves the others alone.
void PelluxPalette::DefineEntries()
{
    SetColor("Band1Color", 0xFF09B2DEu);
    // For bands 1 to 6 the DynEQ and EQ entries hold equal values, but nothing links them: a
    // change to one must be repeated in the other.
    SetColor("Band1DynEQColor", 0xFFBC79C9u);
    SetColor("Band1EQColor", 0xFFBC79C9u);
    SetColor("Band2Color", 0xFFF8A529u);
    SetColor("Band2DynEQColor", 0xFF8ACDD4u);
    SetColor("Band2EQColor", 0xFF8ACDD4u);
    SetColor("Band3Color", 0xFFFF687Cu);
    SetColor("Band3DynEQColor", 0xFF518AD9u);
    SetColor("Band3EQColor", 0xFF518AD9u);
    SetColor("Band4Color", 0xFF3AD4BEu);
    SetColor("Band4DynEQColor", 0xFFBC79C9u);
    SetColor("Band4EQColor", 0xFFBC79C9u);
    SetColor("Band5DynEQColor", 0xFFFC727Fu);
    SetColor("Band5EQColor", 0xFFFC727Fu);
    SetColor("Band6DynEQColor", 0xFF518AD9u);
    SetColor("Band6EQColor", 0xFF518AD9u);
    SetColor("Band7EQColor", 0xFF8ACDD4u);
    SetColor("Band8EQColor", 0xFFFC727Fu);
    // The top byte is the alpha, so 0x00 makes this entry fully transparent although its colour
    // bytes are set.
    SetColor("BandViewInactiveButtonColor", 0x0052585Du);
    SetColor("BaseColor", 0xFFEBEBEBu);
    SetColor("ClippingColor", 0xFFFF5766u);
    SetColor("DarkMeterColor", 0x00A5ACB2u);
    SetColor("DialogFieldArea", 0xFF313A42u);
    SetColor("DialogGreyButtons", 0xFF313A42u);
    SetColor("DialogHeaderColor", 0xFF566068u);
    SetColor("DialogHeaderSecondaryColor", 0xFFEBEBEBu);
    SetColor("DialogTextColor", 0xFFEBEBEBu);
    SetColor("DisabledButtonColor", 0xC8313A42u);
    SetColor("DivLineSelectedColor", 0xFFA5ACB2u);
    SetColor("DividerFillColor", 0xFFEBEBEBu);
    SetColor("FiltergraphThumbnailTextColor", 0xFFBFE9FFu);
    SetColor("LightMeterColor", 0xFFA5ACB2u);
    SetColor("MaximizerMeterColor", 0xFFA5ACB2u);
    SetColor("MenuItemSelectedColor", 0xC8313A42u);
    SetColor("OptionsHorizontalDividersColor", 0xDC313A42u);
    SetColor("OptionsSectionHeadersColor", 0xDC313A42u);
    SetColor("OptionsTabTextColor", 0xFFEBEBEBu);
    SetColor("OptionsVerticalDividersColor", 0xFF313A42u);
    SetColor("PelluxBlue", 0xFF1BAED8u);
    SetColor("PelluxClay", 0xFFEBEBEBu);
    SetColor("PelluxDarkBlue", 0xFF1D2833u);
    SetColor("PelluxDarkDarkRed", 0xFF33231Du);
    SetColor("PelluxDustTan", 0xFF566068u);
    // The same RGB as PelluxBlue with alpha 0x80, which is 128 of 255 or about half.
    SetColor("PelluxLightBlue", 0x801BAED8u);
    SetColor("PelluxLightGrey", 0xFFA5ACB2u);
    SetColor("PushButtonInactiveColor", 0xC8313A42u);
    SetColor("SignalChainGainMeterActiveColor", 0xFF1BAED8u);
    SetColor("SignalChainGainMeterInactiveColor", 0xE1A5ACB2u);
    SetColor("SignalChainGainMeterTrackSelectedColor", 0x80566068u);
    SetColor("SignalChainGainMeterTrackUnselectedColor", 0x96566068u);
    SetColor("SliderReadoutColor", 0xFFEBEBEBu);
    SetColor("StereoWidthBorderColor", 0xFFA5ACB2u);
    SetColor("ThresholdMeterBackgroundColor", 0x80566068u);
    SetColor("TrackNameDefaultColor", 0xFFEBEBEBu);
    // Alphas run from 0 to 255 and live in their own table: this 100 does not alter the 0xDC alpha
    // inside OptionsHorizontalDividersColor.
    SetAlpha("OptionsHorizontalDividersAlpha", 100);
    SetAlpha("OptionsSectionHeadersAlpha", 150);
    SetAlpha("WaveformSelectionFillAlpha", 89);
    SetModifiedFlag();
}

}  // namespace UI
