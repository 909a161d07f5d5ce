/*
 * Checks the three palette layers against tables written out by hand, then checks that dialogs are
 * painted in the product palette's colours. Expected builds a name-to-value map from those tables
 * for a mask of layers, Actual builds the same kind of map from a live palette, and Differences
 * turns the two into readable lines that the tests compare with an empty list. The dialog tests
 * depend on order: a palette is installed on the canvas, the canvas is told to update, and only
 * then are pixels read, first from an off-screen drawing and at the end from a PNG of a host
 * window.
 */
#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/controls/Box.h"
#include "ui/controls/DialogBase.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/CorvelPalette.h"
#include "ui/palette/IdrelPalette.h"
#include "ui/palette/Palette.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// The layer whose own list defines a name: Corvel, Idrel or the product's. A layer sets only what
// its bases do not, so each name has one; a mask of them selects every name of those layers.
enum Layers : unsigned { C = 1, I = 2, P = 4, kEveryLayer = C | I | P };

// One palette name and the bit of the layer that defines it. The tables below give a single bit to
// a name; combined masks appear only as the argument that selects entries.
struct Named {
    const char* name;
    unsigned layers;
};

template <typename V>
struct Group {
    V value;
    std::vector<Named> names;
};

// The ungrouped form, one name to one value, used for the short int and bool tables.
template <typename V>
struct Single {
    const char* name;
    V value;
    unsigned layers;
};

// The product palette as its table gives it, grouped by value, written out independently of the
// palette classes' own lists.
const Group<uint32_t> kColors[] = {
    {0xFFEBEBEBu,
     {{"BaseColor", P},
      {"ButtonOffTextColor", C},
      {"ButtonOnTextColor", C},
      {"ButtonTextColor", C},
      {"ComboBoxButtonMarkingColor", C},
      {"ComboBoxButtonOutlineColor", C},
      {"ComboBoxPopupSelectedTextColor", C},
      {"ComboBoxPopupTextColor", C},
      {"ComboBoxTextColor", C},
      {"ComboButtonCaptionNormalColor", I},
      {"ComboButtonCaptionPressedColor", I},
      {"DialogHeaderSecondaryColor", P},
      {"DialogSecondaryColor", I},
      {"DialogTextColor", P},
      {"DividerFillColor", P},
      {"EditBoxTextColor", C},
      {"ListBoxItemSelectedTextColor", C},
      {"ListBoxItemTextColor", C},
      {"MenuTextSelectedColor", C},
      {"OptionsTabTextColor", P},
      {"PelluxClay", P},
      {"PushButtonTextColor", I},
      {"ScrubTextTextColor", C},
      {"SliderHandleColor", C},
      {"SliderReadoutColor", P},
      {"SliderReadoutTextColor", C},
      {"TabTextActiveColor", C},
      {"TextColor", C},
      {"ThumbScrubTextTextColor", C},
      {"ThumbScrubTextWheelColor", C},
      {"TrackNameDefaultColor", P}}},
    {0xFF313A42u,
     {{"BoxDividerColor", I},
      {"ComboBoxButtonDownColor", I},
      {"ComboBoxButtonFillColor", C},
      {"ComboBoxFillColor", C},
      {"ComboBoxPopupFrameColor", C},
      {"ComboBoxPopupUnselectedColor", C},
      {"ComboButtonFillNormalColor", I},
      {"ComboButtonFillPressedColor", I},
      {"DialogButtonColor", C},
      {"DialogFieldArea", P},
      {"DialogGreyButtons", P},
      {"DialogPrimaryColor", I},
      {"FrameBackgroundColor", I},
      {"FrameInnerBackgroundColor", I},
      {"GridOverlayDottedLineColor", I},
      {"GridOverlayZeroLineColor", I},
      {"ListBoxItemHighlightedFillColor", C},
      {"ListBoxItemSelectedFillColor", C},
      {"MenuFrameColor", C},
      {"MenuSelectedColor", C},
      {"OptionsVerticalDividersColor", P},
      {"PanelDivLineColor", I},
      {"PushButtonOutlineColor", I},
      {"SeparatorColor", C},
      {"TouchscreenPrimaryColor", C},
      {"TouchscreenSecondaryColor", I}}},
    {0xFF000000u,
     {{"ComboBoxButtonUpColor", I},
      {"ControlCurvePointUnselectedFillColor", C},
      {"ControlCurveReadoutColor", C},
      {"ControlCurveTargetLineColor", C},
      {"EQInfoForegroundColor", I},
      {"HistogramBorderColor", C},
      {"HistogramTextColor", C},
      {"ScrollBarArrowColor", C},
      {"ScrollBarForegroundColor", I},
      {"ScrubTextBackgroundColor", C},
      {"SliderColor", C},
      {"SliderReadoutFillColor", C}}},
    {0xFF566068u,
     {{"ComboBoxPopupSelectedColor", C},
      {"ComboBoxPopupSeparatorColor", C},
      {"ComboButtonLabelColor", I},
      {"DialogForegroundColor", I},
      {"DialogHeaderColor", P},
      {"EditBoxBorderColor", C},
      {"LabelTextColor", C},
      {"MeterLabelColor", C},
      {"PelluxDustTan", P},
      {"ScrollBarTrackColor", C},
      {"ScrubTextLabelTextColor", C}}},
    {0xFFA5ACB2u,
     {{"DivLineSelectedColor", P},
      {"LightMeterColor", P},
      {"MaximizerMeterColor", P},
      {"MenuTextUnselectedColor", C},
      {"MeteringColor", I},
      {"PelluxLightGrey", P},
      {"SpectrumCriticalOutlineColor", I},
      {"SpectrumLinearColor", I},
      {"SpectrumThirdOctaveOutlineColor", I},
      {"StereoWidthBorderColor", P}}},
    {0xFFFFFFFFu,
     {{"ControlCurveConnectionLineColor", C},
      {"ControlCurveNumberOverlayColor", C},
      {"HistogramThresholdHandleColor", C},
      {"KnobHandleColor", C},
      {"KnobLabelColor", C},
      {"KnobOutlineColor", C},
      {"KnobReadoutColor", C},
      {"PanelDividerColor", C},
      {"RadioButtonColor", C},
      {"ScrollBarOutlineColor", C}}},
    {0xFF13161Au,
     {{"DialogBackgroundColor", I},
      {"ListBoxBorderColor", C},
      {"ListBoxItemUnselectedFillColor", I},
      {"MenuUnselectedColor", C},
      {"PushButtonFillColor", I},
      {"RulerLabelShadowColor", I}}},
    {0xA0A5ACB2u,
     {{"SpectrumCriticalFillColor", I},
      {"SpectrumCriticalPeakColor", I},
      {"SpectrumThirdOctaveFillColor", I},
      {"SpectrumThirdOctavePeakColor", I}}},
    {0xFF518AD9u, {{"Band3DynEQColor", P}, {"Band3EQColor", P}, {"Band6DynEQColor", P}, {"Band6EQColor", P}}},
    {0xFFBC79C9u, {{"Band1DynEQColor", P}, {"Band1EQColor", P}, {"Band4DynEQColor", P}, {"Band4EQColor", P}}},
    {0x807FD4FFu,
     {{"ControlCurveHandleColor", C}, {"ControlCurvePointSelectedBorderColor", C}, {"HistogramOutputBarColor", I}}},
    {0xC8313A42u, {{"DisabledButtonColor", P}, {"MenuItemSelectedColor", P}, {"PushButtonInactiveColor", P}}},
    {0xFF1BAED8u, {{"PelluxBlue", P}, {"SignalChainGainMeterActiveColor", P}, {"SliderFillColor", C}}},
    {0xFF808080u, {{"CheckBoxOutlineColor", C}, {"MeterViewIconNormalColor", I}, {"TabLineInactiveColor", C}}},
    {0xFF8ACDD4u, {{"Band2DynEQColor", P}, {"Band2EQColor", P}, {"Band7EQColor", P}}},
    {0xFFFC727Fu, {{"Band5DynEQColor", P}, {"Band5EQColor", P}, {"Band8EQColor", P}}},
    {0x00000000u, {{"ComboBoxOutlineColor", C}, {"RulerBackgroundColor", I}}},
    {0x00566068u, {{"ButtonFillColor", C}, {"SliderLabelColor", C}}},
    {0x33FFFFFFu, {{"ButtonOffOutlineColor", C}, {"ComboButtonOutlineNormalColor", I}}},
    {0x66FFFFFFu, {{"ButtonOnOutlineColor", C}, {"ComboButtonOutlinePressedColor", I}}},
    {0x80566068u, {{"SignalChainGainMeterTrackSelectedColor", P}, {"ThresholdMeterBackgroundColor", P}}},
    {0xC8A5ACB2u, {{"DisabledTextColor", I}, {"FocusIndicatorColor", C}}},
    {0xDC313A42u, {{"OptionsHorizontalDividersColor", P}, {"OptionsSectionHeadersColor", P}}},
    {0xFF595959u, {{"HistogramBackgroundColor", C}, {"TabFillActiveColor", C}}},
    {0xFF801313u, {{"EQButtonDeleteColor", I}, {"EQButtonStopCaptureColor", I}}},
    {0xFFCCCCCCu, {{"ScrollBarFillColor", C}, {"TabLineActiveColor", C}}},
    {0xFFFF0000u, {{"CheckBoxBypassOverlayColor", I}, {"CheckBoxSoloOverlayColor", I}}},
    {0xFFFF8000u, {{"EQButtonMatchColor", I}, {"EQButtonStartCaptureColor", I}}},
    {0xFFFF9702u, {{"FilterCurveCompositeColor", C}, {"HistogramBarColor", C}}},
    {0x00313A42u, {{"RulerOutlineColor", I}}},
    {0x0052585Du, {{"BandViewInactiveButtonColor", P}}},
    {0x007F7F7Fu, {{"CheckBoxFillColor", C}}},
    {0x00A5ACB2u, {{"DarkMeterColor", P}}},
    {0x00EBEBEBu, {{"ComboBoxLabelTextColor", C}}},
    {0x05566068u, {{"EQInfoBackgroundColor", I}}},
    {0x0D7FD4FFu, {{"TabLargeInactiveColor", C}}},
    {0x1A566068u, {{"ListSeparatorColor", C}}},
    {0x267FD4FFu, {{"TabLargeActiveColor", C}}},
    {0x287FD4FFu, {{"HistogramInputBarColor", I}}},
    {0x330000FFu, {{"SoloButtonOffFillColor", I}}},
    {0x33313A42u, {{"ButtonOffFillColor", C}}},
    {0x337FD4FFu, {{"ControlCurvePointUnselectedUnderlayColor", C}}},
    {0x33A09371u, {{"BackgroundFillColor", I}}},
    {0x33FF0000u, {{"BypassButtonOffFillColor", I}}},
    {0x407FD4FFu, {{"HeadingColor", C}}},
    {0x597FD4FFu, {{"ControlCurvePointSelectedUnderlayColor", C}}},
    {0x59A09371u, {{"BackgroundFrameColor", I}}},
    {0x66313A42u, {{"ButtonOnFillColor", C}}},
    {0x78566068u, {{"SrubTextDisabledTextColor", C}}},
    {0x7C313A42u, {{"RulerOnDialogWindowBackgroundColor", I}}},
    {0x80000000u, {{"ControlCurvePointSelectedFillColor", C}}},
    {0x801BAED8u, {{"PelluxLightBlue", P}}},
    {0x80595959u, {{"TabFillInactiveColor", C}}},
    {0x80A5ACB2u, {{"RulerTickColor", I}}},
    {0x80EBEBEBu, {{"TabTextInactiveColor", C}}},
    {0x866D6D6Du, {{"InactiveOverlayColor", I}}},
    {0x94566068u, {{"MeteringBackgroundColor", I}}},
    {0x96566068u, {{"SignalChainGainMeterTrackUnselectedColor", P}}},
    {0x96A5ACB2u, {{"SpectrumLinearPeakColor", I}}},
    {0xA0566068u, {{"EditBoxBackgroundColor", C}}},
    {0xBFA5ACB2u, {{"PrimarySpectrumColor", I}}},
    {0xDEA5ACB2u, {{"RulerLabelColor", I}}},
    {0xE1A5ACB2u, {{"SignalChainGainMeterInactiveColor", P}}},
    {0xE60000FFu, {{"SoloButtonOnFillColor", I}}},
    {0xE6FF0000u, {{"BypassButtonOnFillColor", I}}},
    {0xFF0000FFu, {{"FilterCurveActiveAuxColor", C}}},
    {0xFF09B2DEu, {{"Band1Color", P}}},
    {0xFF1D2833u, {{"PelluxDarkBlue", P}}},
    {0xFF212121u, {{"KnobBackingColor", C}}},
    {0xFF222222u, {{"SliderGroovesPassiveColor", C}}},
    {0xFF33231Du, {{"PelluxDarkDarkRed", P}}},
    {0xFF333333u, {{"ButtonOutlineColor", C}}},
    {0xFF3AD4BEu, {{"Band4Color", P}}},
    {0xFF444444u, {{"SliderGrooveActiveColor", C}}},
    {0xFF5F5F5Fu, {{"FilterCurveShadingColor", C}}},
    {0xFF7F4B01u, {{"FilterCurveActiveColor", C}}},
    {0xFF7FD4FFu, {{"ControlCurvePointUnselectedBorderColor", C}}},
    {0xFFA4A4A4u, {{"ListBoxAlternateBorderColor", I}}},
    {0xFFAAAAAAu, {{"SecondarySpectrumColor", I}}},
    {0xFFB30000u, {{"AlertTextColor", I}}},
    {0xFFBFE9FFu, {{"FiltergraphThumbnailTextColor", P}}},
    {0xFFD9D9D9u, {{"MeterViewIconPressedColor", I}}},
    {0xFFF8A529u, {{"Band2Color", P}}},
    {0xFFFF5766u, {{"ClippingColor", P}}},
    {0xFFFF687Cu, {{"Band3Color", P}}},
    {0xFFFFD700u, {{"FilterCurveExtraColor", C}}},
};

const Group<uint8_t> kAlphas[] = {
    {255,
     {{"ButtonPressedAlpha", C},
      {"ButtonUnpressedAlpha", C},
      {"CheckBoxCheckedFillAlpha", C},
      {"CheckBoxCheckedOutlineAlpha", C},
      {"ComboBoxButtonPressedAlpha", C},
      {"ComboBoxButtonUnpressedAlpha", C},
      {"ControlCurveConnectionLineAlpha", I},
      {"ControlCurveSelectedNumberOverlayAlpha", C},
      {"ControlCurveUnselectedNumberOverlayAlpha", C},
      {"DialogBorderAlpha", C},
      {"DialogTextAlpha", C},
      {"LabelTextEnabledAlpha", C},
      {"PanelDivLineAlpha", I}}},
    {215, {{"FilterCurveShadingAlpha", I}}},
    {204, {{"NoteEditorMultiselectAlpha", I}}},
    {194, {{"SliderVInteriorAlpha", C}}},
    {191, {{"SpectrumActiveAlpha", I}}},
    {175, {{"PushButtonPressedInteriorAlpha", I}}},
    {150, {{"ControlCurveTargetLineAlpha", I}, {"OptionsSectionHeadersAlpha", P}}},
    {148, {{"HistogramBackgroundAlpha", I}}},
    {140, {{"OnOffButtonDisabledAlpha", C}}},
    {128, {{"LabelTextDisabledAlpha", C}}},
    {120, {{"PushButtonDisabledAlpha", I}}},
    {102, {{"DialogButtonPressedAlpha", C}}},
    {100, {{"OptionsHorizontalDividersAlpha", P}}},
    {89, {{"WaveformSelectionFillAlpha", P}}},
    {60, {{"PushButtonInteriorAlpha", I}, {"SliderHInteriorAlpha", C}, {"SliderReadoutTabAlpha", C}}},
    {51, {{"SpectrumBackgroundAlpha", I}}},
    {45, {{"PanelDividerAlpha", C}}},
    {38, {{"DialogButtonUnpressedAlpha", C}}},
    {15, {{"SliderHHandleAlpha", C}, {"SliderVHandleAlpha", C}}},
};

// Zero and negative numbers are real entries here: an offset of 0 must be present in the palette,
// and -1 needs the signed type.
const Single<int32_t> kInts[] = {
    {"CheckBoxLabelXOffsetInt", 3, C},     {"CheckBoxLabelYOffsetInt", -1, C}, {"PianoRollLabelMaxSize", 12, I},
    {"PianoRollLabelMinSize", 9, I},       {"SliderHHandleWidthInt", 7, C},    {"SliderHReadoutHeightInt", 12, C},
    {"SliderHReadoutTextOffsetInt", 0, C}, {"SliderVHandleHeightInt", 7, C},   {"SliderVReadoutHeightInt", 12, C},
};

// An entry that is false still has to be present; a missing bool reads as no value, which is a
// different result from false.
const Single<bool> kBools[] = {
    {"CheckBoxFillWhenCheckedBool", false, C},
    {"SliderAutoLabelColorBool", true, C},
};

// The entries of one table that the layers of a mask define.
template <typename V>
std::map<std::string, V> Expected(const Group<V>* groups, size_t count, unsigned layer)
{
    // Keyed by name, so the order in which the table groups its names has no effect on the
    // comparison.
    std::map<std::string, V> entries;
    for (size_t i = 0; i < count; ++i) {
        for (const Named& named : groups[i].names) {
            if ((named.layers & layer) != 0) {
                // The insertion reports false when the name is already in the map, which catches a
                // name written under two values. It is a non-fatal check, so the first value stays
                // and the remaining names are still gathered.
                EXPECT_TRUE(entries.emplace(named.name, groups[i].value).second) << "listed twice: " << named.name;
            }
        }
    }
    return entries;
}

// Takes the array itself so that its length is deduced; the three-argument call inside picks the
// pointer version above.
template <typename V, size_t N>
std::map<std::string, V> Expected(const Group<V> (&groups)[N], unsigned layer)
{
    return Expected(groups, N, layer);
}

template <typename V, size_t N>
std::map<std::string, V> Expected(const Single<V> (&singles)[N], unsigned layer)
{
    std::map<std::string, V> entries;
    for (const Single<V>& single : singles) {
        if ((single.layers & layer) != 0)
            entries.emplace(single.name, single.value);
    }
    return entries;
}

// A table of the palette read back through its listing and its lookup.
template <typename V>
std::map<std::string, V> Actual(const Palette& palette, void (Palette::*list)(std::vector<String>&) const,
                                std::optional<V> (Palette::*get)(const String&) const)
{
    // Names come from the palette's own listing, not from the expected table, so an entry that
    // nobody expected turns up too.
    std::vector<String> names;
    (palette.*list)(names);
    std::map<std::string, V> entries;
    for (const String& name : names) {
        // The listing and the lookup are checked against each other: a name that is listed must
        // also be found by the getter of the same table.
        const std::optional<V> value = (palette.*get)(name);
        EXPECT_TRUE(value.has_value()) << "listed but not found: " << name.CString();
        // A listed name without a value is still entered, with a zero value, so that the run goes
        // on and the later comparison does not also call it missing.
        EXPECT_TRUE(entries.emplace(name.CString(), value.value_or(V{})).second) << "listed twice: " << name.CString();
    }
    return entries;
}

// Gives the text of a value for a failure line: colours as eight hex digits, the rest as decimal
// numbers. A uint8_t is promoted to int on the way, so 255 prints as "255" and not as a character,
// and a bool prints as 0 or 1.
template <typename V>
std::string ValueText(V value)
{
    if constexpr (std::is_same_v<V, uint32_t>) {
        // The text needs 11 bytes: "0x", eight digits and the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", value);
        return text;
    } else {
        return std::to_string(value);
    }
}

// Readable differences: a missing, an extra or a wrong entry each give one line.
template <typename V>
std::vector<std::string> Differences(const std::map<std::string, V>& actual, const std::map<std::string, V>& expected,
                                     bool compareValues)
{
    // For example, with a=1 and b=2 expected but b=3 and c=4 held, the lines are "missing a", "b
    // is 3, not 2" and "extra c". Equal maps give an empty list, which is what the tests compare
    // against.
    std::vector<std::string> lines;
    // This pass finds missing names and wrong values, in name order because the map is sorted.
    // With compareValues false it would look at the names alone.
    for (const auto& [name, value] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end())
            lines.push_back("missing " + name);
        else if (compareValues && found->second != value)
            lines.push_back(name + " is " + ValueText(found->second) + ", not " + ValueText(value));
    }
    // The first pass cannot see names that only the palette holds, so they need a pass of their
    // own.
    for (const auto& entry : actual) {
        if (expected.count(entry.first) == 0)
            lines.push_back("extra " + entry.first);
    }
    return lines;
}

// Compares in both directions, so a name added to a palette class fails here until the tables list
// it as well.
TEST(ProductPalettes, ThePelluxPaletteHoldsExactlyTheProductTable)
{
    const PelluxPalette palette;
    const auto colors = Actual<uint32_t>(palette, &Palette::GetColorNames, &Palette::GetColor);
    const auto alphas = Actual<uint8_t>(palette, &Palette::GetAlphaNames, &Palette::GetAlpha);
    const auto ints = Actual<int32_t>(palette, &Palette::GetIntNames, &Palette::GetInt);
    const auto bools = Actual<bool>(palette, &Palette::GetBoolNames, &Palette::GetBool);
    EXPECT_EQ(Differences(colors, Expected(kColors, kEveryLayer), true), std::vector<std::string>{});
    EXPECT_EQ(Differences(alphas, Expected(kAlphas, kEveryLayer), true), std::vector<std::string>{});
    EXPECT_EQ(Differences(ints, Expected(kInts, kEveryLayer), true), std::vector<std::string>{});
    EXPECT_EQ(Differences(bools, Expected(kBools, kEveryLayer), true), std::vector<std::string>{});
    // The total is 219 colours, 35 alphas, 9 ints and 2 bools. It is a fixed number beside the
    // name-by-name comparison, so dropping an entry from both the palette and the table still
    // fails.
    EXPECT_EQ(colors.size() + alphas.size() + ints.size() + bools.size(), 265u);
    // Holds straight after construction: nothing in this test has written to the palette.
    EXPECT_TRUE(palette.IsModified());
}

// A snapshot of a palette's four tables. The maps own their strings and values, so later writes to
// the palette leave a snapshot as it was.
struct Tables {
    std::map<std::string, uint32_t> colors;
    std::map<std::string, uint8_t> alphas;
    std::map<std::string, int32_t> ints;
    std::map<std::string, bool> bools;
};

// Reads all four tables at once. The values fill the struct by position, so their order here must
// follow the order of its fields.
Tables Held(const Palette& palette)
{
    return {Actual<uint32_t>(palette, &Palette::GetColorNames, &Palette::GetColor),
            Actual<uint8_t>(palette, &Palette::GetAlphaNames, &Palette::GetAlpha),
            Actual<int32_t>(palette, &Palette::GetIntNames, &Palette::GetInt),
            Actual<bool>(palette, &Palette::GetBoolNames, &Palette::GetBool)};
}

// What the most derived layer's own list sets, on a palette that holds its bases' entries too:
// every colour and alpha is overwritten with a marker and every int and bool erased, then the
// list runs again; what it sets no longer holds the marker. Two markers, so that a value equal to
// one of them is still seen.
Tables SetByOwnList(Palette& palette)
{
    // Both rounds take their names from this first snapshot. The palette is left altered: entries
    // of the bases end up holding the second marker, and their ints and bools stay erased, so a
    // caller that wants the original contents must read them beforehand.
    const Tables before = Held(palette);
    Tables set;
    // Alphas use the low byte of the marker, 0x78 = 120 and then 0x21 = 33. An alpha of 120, such
    // as PushButtonDisabledAlpha, looks untouched in the first round but differs from 33 in the
    // second, so it is recorded after all.
    for (const uint32_t marker : {0x12345678u, 0x87654321u}) {
        for (const auto& entry : before.colors)
            palette.SetColor(entry.first.c_str(), marker);
        for (const auto& entry : before.alphas)
            palette.SetAlpha(entry.first.c_str(), static_cast<uint8_t>(marker));
        // Ints and bools are erased because no marker would do for a bool: with only two values,
        // one could not be told from a real entry.
        for (const auto& entry : before.ints)
            palette.SetInt(entry.first.c_str(), std::nullopt);
        for (const auto& entry : before.bools)
            palette.SetBool(entry.first.c_str(), std::nullopt);
        // Must run after the whole palette has been marked and before it is read again; what
        // differs from the marker afterwards was written by this call.
        palette.DefineEntries();
        const Tables after = Held(palette);
        // A name seen in both rounds is simply stored again under the same key, so the result
        // holds it once.
        for (const auto& [name, value] : after.colors) {
            if (value != marker)
                set.colors[name] = value;
        }
        for (const auto& [name, value] : after.alphas) {
            if (value != static_cast<uint8_t>(marker))
                set.alphas[name] = value;
        }
        // No value test is needed, since after the erasing whatever is present was put there by
        // the list. Inserting keeps entries from the first round, so the second adds no
        // duplicates.
        set.ints.insert(after.ints.begin(), after.ints.end());
        set.bools.insert(after.bools.begin(), after.bools.end());
    }
    return set;
}

// Compares all four tables with the entries chosen by the mask. The checks are non-fatal, so one
// call can report differences in several tables.
void ExpectEntries(const Tables& actual, unsigned mark)
{
    EXPECT_EQ(Differences(actual.colors, Expected(kColors, mark), true), std::vector<std::string>{});
    EXPECT_EQ(Differences(actual.alphas, Expected(kAlphas, mark), true), std::vector<std::string>{});
    EXPECT_EQ(Differences(actual.ints, Expected(kInts, mark), true), std::vector<std::string>{});
    EXPECT_EQ(Differences(actual.bools, Expected(kBools, mark), true), std::vector<std::string>{});
}

TEST(ProductPalettes, EachLayerDefinesTheNamesItIsMarkedWith)
{
    // One row for each layer. The factory builds a new palette inside the loop, so the markers
    // written for one layer cannot reach the next.
    struct Case {
        const char* layer;
        std::function<std::unique_ptr<Palette>()> make;
        unsigned own;   // the names its own list sets
        unsigned held;  // with those of its bases
        // In the order colours, alphas, ints, bools, the same order in which the array is built at
        // the end of the loop.
        std::array<size_t, 4> ownCounts;
        // A running sum of the own counts: 100 + 21 + 7 + 2 = 130, then 65 + 11 + 2 more gives
        // 208, then 54 + 3 more gives 265.
        size_t heldCount;
    };
    // The held masks grow from 1 to 3 to 7 as each layer adds its bit to those of its bases; the
    // own masks stay single bits.
    const Case cases[] = {
        {"Corvel", [] { return std::make_unique<CorvelPalette>(); }, C, C, {100, 21, 7, 2}, 130},
        {"Idrel", [] { return std::make_unique<IdrelPalette>(); }, I, C | I, {65, 11, 2, 0}, 208},
        {"Pellux", [] { return std::make_unique<PelluxPalette>(); }, P, kEveryLayer, {54, 3, 0, 0}, 265},
    };
    for (const Case& c : cases) {
        // Adds the layer's name to a failure inside this pass, which would otherwise look the same
        // for all three.
        SCOPED_TRACE(c.layer);
        // Held as the canvas holds it, so that the layer is destroyed through the base.
        const std::unique_ptr<Palette> palette = c.make();
        EXPECT_TRUE(palette->IsModified());
        // Has to be read before SetByOwnList, which overwrites the colours and alphas with markers
        // and erases ints and bools.
        const Tables held = Held(*palette);
        // Any name marked with this layer or a base: a mask that matches either mark bit.
        ExpectEntries(held, c.held);
        EXPECT_EQ(held.colors.size() + held.alphas.size() + held.ints.size() + held.bools.size(), c.heldCount);

        // No layer overrides a value of its bases: each entry holds the product's value from the layer
        // that defines it on.
        const Tables own = SetByOwnList(*palette);
        // The narrower mask makes this stricter than the check above: a name marked C but set by
        // the Idrel list passes there and shows up here as extra.
        ExpectEntries(own, c.own);
        // The counts the product gives for each layer, which also guard the marks written above.
        EXPECT_EQ((std::array<size_t, 4>{own.colors.size(), own.alphas.size(), own.ints.size(), own.bools.size()}),
                  c.ownCounts);
    }
}

// A name resolves only in the table that defines it; asking another table for it gives no value
// rather than a zero or a converted one.
TEST(ProductPalettes, ReadersGetPresentEntriesOnlyFromTheirOwnTable)
{
    const PelluxPalette palette;
    struct Case {
        const char* name;
        std::optional<uint32_t> color;
        std::optional<uint8_t> alpha;
    };
    // Some rows are near misses. The spelling "SrubText..." is the key that exists, and
    // "ScrubText..." finds nothing, so correcting the spelling in the palette alone would break
    // this test and the tables above.
    const Case cases[] = {
        {"ButtonPressedAlpha", std::nullopt, 255},
        {"ComboBoxOutlineColor", 0x00000000u, std::nullopt},  // defined and transparent, not a fallback
        {"SrubTextDisabledTextColor", 0x78566068u, std::nullopt},
        {"ScrubTextDisabledTextColor", std::nullopt, std::nullopt},
        {"RadioButtonFillColor", std::nullopt, std::nullopt},
        {"RadioButtonColor", 0xFFFFFFFFu, std::nullopt},
        {"ListBoxAlternateItemTextColor", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals checks presence as well as value: two empty ones are equal, and an
        // empty one never equals a stored 0x00000000.
        EXPECT_EQ(palette.GetColor(c.name), c.color);
        EXPECT_EQ(palette.GetAlpha(c.name), c.alpha);
        // None of the rows names an int or a bool, so both getters must come back empty for all of
        // them.
        EXPECT_EQ(palette.GetInt(c.name), std::nullopt);
        EXPECT_EQ(palette.GetBool(c.name), std::nullopt);
    }
}

TEST(ProductPalettes, AValueCopyKeepsEveryTableAndTheFlag)
{
    // The palette editor keeps such a copy of the canvas palette to restore it.
    const PelluxPalette product;
    // Copies only the Palette part of the derived object. The checks that follow show that the
    // entries of all three layers, and the modified flag, live in that part and survive without
    // the derived type.
    Palette copy = product;
    EXPECT_TRUE(copy.IsModified());
    // One entry from each table. An optional compared with a plain value is equal only if it holds
    // that value, so an entry lost in the copy fails too.
    EXPECT_EQ(copy.GetColor("DialogBackgroundColor"), 0xFF13161Au);
    EXPECT_EQ(copy.GetAlpha("LabelTextDisabledAlpha"), uint8_t{128});
    EXPECT_EQ(copy.GetInt("CheckBoxLabelYOffsetInt"), -1);
    EXPECT_EQ(copy.GetBool("SliderAutoLabelColorBool"), true);
    // Writing to the copy and then reading the source shows that they do not share their tables.
    copy.SetColor("DialogBackgroundColor", 0xFF000000u);
    EXPECT_EQ(product.GetColor("DialogBackgroundColor"), 0xFF13161Au) << "the copy is independent";
}

// The dialog base reads "DialogForegroundColor" and "DialogBackgroundColor"; painted, its
// interior and its top bar show the installed palette's colours.
class PlainDialog : public Dialog::Base {
public:
    explicit PlainDialog(Frame* frame) : Dialog::Base(frame, "Options", "Caption", 0) {}
    // Adds no window to the chain; the tests only look at the dialog's colours and need no focus.
    void GetFocusChain(std::vector<Window*>&) override {}
};

// The test framework builds a new fixture for each test, so a palette installed in one is not seen
// by another.
struct InstalledPalette : ::testing::Test {
    TestSupport::FrameOnCanvas f;

    // Draws the dialog anew on every call, so the result reflects its colours at that moment and
    // not an earlier image. The point is in canvas coordinates and must lie within the 400 x 300
    // surface.
    uint32_t PixelAt(Dialog::Base& dialog, const Point& point)
    {
        OffscreenMemoryDrawContext dc("Palette");
        dc.Resize(Size(400, 300), 1);
        Window::PaintChild(dc, &dialog);
        // Kept in a local so that the section is still held while its pixel is read; the pixel
        // itself is returned by value.
        const auto section = dc.GetDIBSection();
        // The stride counts array elements, not bytes, and may differ from the width, so rows are
        // stepped by it. The cast makes the multiplication signed and pointer-sized.
        return section->pixels[static_cast<std::ptrdiff_t>(point.y) * section->stride + point.x];
    }
};

TEST_F(InstalledPalette, TheProductPaletteInstalledFirstColoursWhatIsBuiltAfter)
{
    // As the main window does: the product palette replaces the canvas's empty one before any
    // window is made, and once they are made every root hears of it.
    f.canvas.SetPalette(std::make_shared<PelluxPalette>());
    // A local of the test, so it is destroyed before the fixture's frame that it was given.
    PlainDialog dialog(&f.frame);
    f.canvas.UpdatePaletteColors();
    dialog.Show(false);
    // The boxes are asked for their colours first and the pixels read afterwards, which tells a
    // colour that was never taken over from one that was not painted.
    EXPECT_EQ(dialog.GetInteriorBox()->GetColor(), 0xFF13161Au);
    EXPECT_EQ(dialog.GetTopBox()->GetColor(), 0xFF566068u);
    // At (50, 50), 300 x 100: the top bar at rows 1 to 6, the interior below it.
    EXPECT_EQ(PixelAt(dialog, Point(200, 53)), 0xFF566068u);
    // With the dialog's top at row 50, point row 53 is its row 3, within the bar, and row 120 is
    // its row 70, well inside the interior.
    EXPECT_EQ(PixelAt(dialog, Point(200, 120)), 0xFF13161Au);
}

// Covers the other order, with the dialog already shown when the palette arrives: existing windows
// keep their colours until UpdatePaletteColors is called.
TEST_F(InstalledPalette, AReplacedPaletteShowsOnlyAfterTheUpdate)
{
    PlainDialog dialog(&f.frame);
    dialog.Show(false);
    // Taken under the canvas's first palette, as the reference for showing that SetPalette by
    // itself changes nothing on the dialog.
    const uint32_t before = PixelAt(dialog, Point(200, 120));
    EXPECT_EQ(dialog.GetInteriorBox()->GetColor(), Dialog::Base::kDefaultBackgroundColor);

    f.canvas.SetPalette(std::make_shared<PelluxPalette>());
    EXPECT_EQ(PixelAt(dialog, Point(200, 120)), before) << "installing alone tells no window";
    // Painting comes before the update so that the dirty rectangles checked next can be put down
    // to the update and not to the earlier Show.
    f.frame.Paint(true);
    f.canvas.UpdatePaletteColors();
    EXPECT_FALSE(f.frame.GetDirtyRects().empty()) << "the shown dialog asks to be repainted";
    // Same point as before, so the only difference between the readings is the update.
    EXPECT_EQ(PixelAt(dialog, Point(200, 120)), 0xFF13161Au);
}

// The main window's way, in a headless host window: the product palette goes in before the
// windows are made, the refresh runs once they are, and the presented image (written out as the
// PNG a reviewer looks at) shows the palette's colours.
TEST(PaletteOnAHostWindow, ThePresentedDialogShowsTheProductColours)
{
    // The settings are given this fake registry, so the test does not depend on values stored on
    // the machine.
    auto registry = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings("SOFTWARE/QxTest/PaletteHostWindow", registry);
    // Declared before the host window, which is opened on it, so it is also destroyed later, even
    // when a failed assertion leaves the test early.
    Canvas canvas("UI/Layouts");
    canvas.SetPalette(std::make_shared<PelluxPalette>());
    // The rectangle's bounds are inclusive and given as left, right, top, bottom: 0 to 399 makes
    // the 400 columns checked below. The last argument is the background colour expected outside
    // the dialog.
    auto host = TestSupport::OpenPopupHostWindow(canvas, settings, Rect(0, 399, 0, 199), 1, 0xFF000000u);
    {
        // The inner scope ends the dialog's life before the host, and with it the frame the dialog
        // was given, is released.
        PlainDialog dialog(host->GetFrame());
        canvas.UpdatePaletteColors();
        dialog.Show(false);
        // Lets queued window messages be handled before the presented image is written out.
        Win::PumpMessages();

        const TestSupport::ScratchFolder folder("qx-palette");
        const std::string path = folder.File("palette.png").string();
        // No value means success. This and the reading steps are fatal checks, because the pixel
        // reads further down would have nothing valid to look at.
        ASSERT_EQ(host->WritePresentedImage(path.c_str()), std::nullopt);
        // libpng's simplified interface expects a zeroed structure with its version set before the
        // first call.
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0);
        // Set after the header is read, which fills in the file's own format, and before the size
        // is computed, which depends on it. On little-endian Windows the bytes B, G, R, A read as
        // one 0xAARRGGBB number, the form of the expected colours.
        png.format = PNG_FORMAT_BGRA;
        // PNG_IMAGE_SIZE is in bytes and a pixel takes four, so the division gives the number of
        // pixels.
        std::vector<uint32_t> pixels(PNG_IMAGE_SIZE(png) / 4);
        // A row stride of 0 asks for tightly packed rows, which is why the lookup below can step
        // by the width.
        ASSERT_NE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr), 0);
        ASSERT_EQ(png.width, 400u);
        const auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * png.width + x]; };
        // At (50, 50), 300 x 100: the outline, the top bar below it, then the interior.
        EXPECT_EQ(at(50, 50), 0xFF566068u) << "DialogForegroundColor";
        // The presented image has the dialog at the same place as the off-screen tests, so row 53
        // is again in the top bar; row 140 is the dialog's row 90 of 100, in the interior.
        EXPECT_EQ(at(200, 53), 0xFF566068u);
        EXPECT_EQ(at(200, 140), 0xFF13161Au) << "DialogBackgroundColor";
        EXPECT_EQ(at(20, 20), 0xFF000000u) << "the frame's background outside the dialog";
    }
    // The host is closed while the canvas and settings still exist, and the messages left by
    // closing it are then handled within this test instead of reaching the next one.
    host.reset();
    Win::PumpMessages();
}

}  // namespace
}  // namespace UI
