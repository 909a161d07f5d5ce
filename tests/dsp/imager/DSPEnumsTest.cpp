/*
 * Pins the names, order and numbering of enums by comparing their reflection data with texts
 * written out by hand. Two templates reduce an enum to a joined string and a yes or no, a table
 * holds those results beside the expected text, and one loop checks them. A last test ties the
 * product's own element index to the end of the shared one.
 */
#include "product/DSPEnums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A comma follows each name, the last one too, so an enum with Left and Right gives "Left,Right,"
// and two names cannot run together.
template <class E>
std::string JoinedNames()
{
    std::string joined;
    for (const char* name : EnumReflection<E>::Names())
        joined += std::string(name) + ",";
    return joined;
}

// True when the value at position i is i: values 0, 1, 3 fail at i = 2. An empty list also passes,
// so the comparison of names has to catch that.
template <class E>
bool NumberedFromZero()
{
    const auto values = EnumReflection<E>::Values();
    for (size_t i = 0; i < values.size(); ++i) {
        if (static_cast<size_t>(values[i]) != i)
            return false;
    }
    return true;
}

TEST(DSPEnums, ValueNamesAreTheListTextsAndValuesCountFromZero)
{
    struct Case {
        std::string names;
        bool fromZero;
        std::string expected;
    };
    // A renamed, moved, added or removed value changes the joined text and fails its row.
    const Case cases[] = {
        {JoinedNames<SharedElementQuickAccessIndex>(), NumberedFromZero<SharedElementQuickAccessIndex>(),
         "Global,SpectrumState,InputGain,InputLevelMeter,PresetState,OutputGain,OutputTrim,OutputLevelMeter,"
         "ChannelOps,AudioStreamer,SmoothAudioStreamer,Spectrum,Snapshot,ElementChain,"},
        {JoinedNames<StereoizerMode>(), NumberedFromZero<StereoizerMode>(), "Haas,Velvet,"},
        {JoinedNames<ThreadChannel>(), NumberedFromZero<ThreadChannel>(), "UI,Processing,"},
        {JoinedNames<UI::SmoothVectorscopeConstants::Mode>(), NumberedFromZero<UI::SmoothVectorscopeConstants::Mode>(),
         "Rectangular,PolarSample,PolarPeak,"},
        {JoinedNames<ImagerMeterView>(), NumberedFromZero<ImagerMeterView>(),
         "CorrelationTrace,StereoSpectrum,CrossoverMeter,"},
        {JoinedNames<StereoChannel>(), NumberedFromZero<StereoChannel>(), "Left,Right,Mid,Side,"},
        {JoinedNames<PanelEdge>(), NumberedFromZero<PanelEdge>(), "Top,Bottom,Left,Right,"},
        {JoinedNames<SpectrumFrequencyScale>(), NumberedFromZero<SpectrumFrequencyScale>(), "Mel,Log,ExtLog,FlatLog,"},
        {JoinedNames<FFTSize>(), NumberedFromZero<FFTSize>(), "SIZE_512,SIZE_1024,SIZE_2048,SIZE_4096,SIZE_8192,"},
        {JoinedNames<FFTWindow>(), NumberedFromZero<FFTWindow>(), "HAMMING,BLACKMAN,BARTLETT,KAISER,HANN,"},
        {JoinedNames<AverageWindowSize>(), NumberedFromZero<AverageWindowSize>(),
         "SIZE_REALTIME,SIZE_1,SIZE_3,SIZE_5,SIZE_10,SIZE_INFINITE,"},
        {JoinedNames<SpectrumType>(), NumberedFromZero<SpectrumType>(), "LINEAR,THIRD_OCTAVE,CRITICAL,FULL_OCTAVE,"},
        {JoinedNames<SpectrumFillMode>(), NumberedFromZero<SpectrumFillMode>(), "FillBelowLine,FillToZero,"},
        {JoinedNames<SpectrumChannelMode>(), NumberedFromZero<SpectrumChannelMode>(), "MidOrSum,Side,Left,Right,"},
        {JoinedNames<SpectrumHoldMode>(), NumberedFromZero<SpectrumHoldMode>(), "Max,Min,Mean,"},
        {JoinedNames<SpectrumCompareMode>(), NumberedFromZero<SpectrumCompareMode>(), "PreAndPost,Difference,"},
        {JoinedNames<SpectrumCurveVisibility>(), NumberedFromZero<SpectrumCurveVisibility>(), "HideCurve,ShowCurve,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.names, c.expected);
        EXPECT_TRUE(c.fromZero) << c.expected;
    }
}

TEST(DSPEnums, TheModuleEntryFollowsTheFixedEntries)
{
    EXPECT_EQ(EnumReflection<SharedElementQuickAccessIndex>::Count(), 14u);
    // The shared entries take 0 to 13, so the module's entry gets 14, equal to their count: it
    // neither collides with one of them nor leaves a gap.
    EXPECT_EQ(static_cast<uint32_t>(ProductElementQuickAccessIndex::Imager), 14u);
    EXPECT_EQ(JoinedNames<ProductElementQuickAccessIndex>(), "Imager,");
}

}  // namespace
