/*
 * Checks how IOLevelMeter turns properties and bound parameters into bar geometry, scales, colour
 * zones and rendered strips. Two set-ups serve this: a bare meter on a FrameOnCanvas with null
 * arguments, for defaults and for geometry computed from the width, and a MeterRig whose Build
 * loads a layout and binds controllers to rig.params. With the rig, a test writes a parameter
 * through SetValue and reads the meter's getters straight afterwards. Rig tests assert rig.loaded
 * right after Build, because their expectations rest on that layout. Many expected rows come from
 * LevelToPixel, so they follow the current scale and height.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"

// The I/O level meter's settings side: its property table and controllers, bar placement, the
// scales, the colour zones and strips, and the settings that exclude each other.
namespace {

using IOMeterTest::MeterRig;
using UI::IOLevelMeter;
using UI::Rect;

TEST(IOLevelMeter, ThePropertyTableHasItsThirtyNineRowsInIdOrder)
{
    // The meter gets null arguments and no layout, so the value checks at the end of this test
    // read its built-in defaults.
    TestSupport::FrameOnCanvas f;
    IOLevelMeter meter(&f.frame, nullptr, "Input IOLevelMeter", 1, nullptr, nullptr, nullptr, {-96.0f, 0.0f}, 0);
    const char* const expected[] = {"IOLevelMeter Red",
                                    "IOLevelMeter Yellow",
                                    "IOLevelMeter Green",
                                    "IOLevelMeter Inactive Clip",
                                    "Mid/Side Mid",
                                    "Mid/Side Side",
                                    "LUFS Bar",
                                    "LRA Indicator",
                                    "KSystem Yellow",
                                    "KSystem Green",
                                    "Show Clip Counters",
                                    "Enable reference line",
                                    "Draw Peaks in LUFS",
                                    "Draw Signals in LUFS",
                                    "Draw Meter Background",
                                    "Show Loudness Tolerance",
                                    "Use Warning Colors (Red/Yellow) in LUFS",
                                    "Clip Light Offset",
                                    "Clip Light Height",
                                    "Clip Text Hidden",
                                    "Enable Controller",
                                    "Show Peak Hold Controller",
                                    "Enable LUFS Controller",
                                    "Readout Type Controller",
                                    "Peak/RMS Scale Type Controller",
                                    "K-System Scale Type Controller",
                                    "LUFS Scale Type Controller",
                                    "Meter Source Controller",
                                    "LUFS Target Type Controller",
                                    "Display Type",
                                    "Peak Target Controller",
                                    "Loudness Target Controller",
                                    "Loudness Tolerance Controller",
                                    "LRA Target Low Controller",
                                    "LRA Target High Controller",
                                    "Signal Border Color",
                                    "Peak Indicator Height",
                                    "Peak Bar Alpha",
                                    "LRA Bar Type"};
    // Adding or removing a property without updating this list stops the build. It also keeps the
    // loop below within the array, because the loop runs to kPropertyCount and not to the size of
    // the list.
    static_assert(std::size(expected) == IOLevelMeter::kPropertyCount);
    for (uint32_t id = 0; id < IOLevelMeter::kPropertyCount; ++id)
        EXPECT_STREQ(IOLevelMeter::PropertyName(id), expected[id]) << id;
    // Ids run from 0 to kPropertyCount - 1; the first id past the end gives a null name, so a
    // caller has to check before using it as text.
    EXPECT_EQ(IOLevelMeter::PropertyName(IOLevelMeter::kPropertyCount), nullptr);
    EXPECT_EQ(meter.GetUIntProperty("IOLevelMeter Inactive Clip"), 0xFF414346u);
    EXPECT_EQ(meter.GetUIntProperty("Peak Bar Alpha"), 127u);
    EXPECT_EQ(meter.GetIntProperty("Clip Light Height"), 10);
    EXPECT_EQ(meter.GetStringProperty("Display Type"), String(""));
    EXPECT_EQ(meter.GetLRABarType(), IOLevelMeter::LRABarType::Bars);
    // This name is not among the thirty-nine rows, yet it reads as present: the meter answers to
    // more property names than its own table lists.
    EXPECT_TRUE(meter.GetStringProperty("LevelMeter Stream Level Result Delegate").has_value());
    // Nothing bound: no controller of any kind, and the wrong kind counts as none.
    EXPECT_EQ(meter.FindBoolController(IOLevelMeter::kEnableController), nullptr);
    // kRed is the id of a colour row, not of a controller row, and the lookup answers with null
    // there too.
    EXPECT_EQ(meter.FindFloatController(IOLevelMeter::kRed), nullptr);
}

TEST(IOLevelMeter, ControllersAreFoundByKeyPathAndOfTheirKindOnly)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    // The addresses are compared, not the values: a lookup has to return the very parameter object
    // the rig owns, so that writing to it reaches the meter.
    EXPECT_EQ(meter->FindBoolController(IOLevelMeter::kEnableController), &rig.params.enable);
    EXPECT_EQ(meter->FindEnumController(IOLevelMeter::kDisplayTypeController), &rig.params.displayType);
    EXPECT_EQ(meter->FindFloatController(IOLevelMeter::kLRATargetHighController), &rig.params.lraHigh);
    // Both of these controllers are bound, but to another kind of parameter. The lookup then gives
    // null, just as for an unbound one, so null alone does not tell the two cases apart.
    EXPECT_EQ(meter->FindEnumController(IOLevelMeter::kEnableController), nullptr);
    EXPECT_EQ(meter->FindBoolController(IOLevelMeter::kPeakTargetController), nullptr);
    // The layout's display type reached the meter.
    EXPECT_EQ(meter->GetDisplayType(), 1u);
    // Writing the parameter is enough to move the meter from display type 1 to 2; no property is
    // set and no update is called.
    rig.params.displayType.SetValue(2);
    EXPECT_EQ(meter->GetDisplayType(), 2u);
}

TEST(IOLevelMeter, BarsShareTheWidthWithGapsOfAtMostTwo)
{
    // One row holds a channel configuration and a meter width, then the left column of each bar
    // and the width the bars share.
    struct Case {
        DSP::ChannelConfig config;
        int32_t width;
        std::vector<int32_t> offsets;
        int32_t barWidth;
    };
    // With n bars the width comes out as (width - 2 x (n - 1)) / n, rounded down, and the next bar
    // starts two columns after it. For 25 columns and two bars that is 23 / 2 = 11, so the second
    // bar starts at 13 and one column stays free at the right. For five bars it is 17 / 5 = 3,
    // with starts 5 apart.
    const Case cases[] = {
        {1, 25, {0, 13}, 11},
        {17, 25, {0, 5, 10, 15, 20}, 3},
        // One channel still shows two bars.
        {0, 25, {0, 13}, 11},
        {1, 8, {0, 5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        TestSupport::FrameOnCanvas f;
        IOLevelMeter meter(&f.frame, nullptr, "Meter", c.config, nullptr, nullptr, nullptr, {-96.0f, 0.0f}, 0);
        meter.SetBounds(0, 0, c.width, 112);
        // The size checks are assertions because the loops below index these lists; going on with
        // a short list would read past its end.
        ASSERT_EQ(meter.GetDisplayChannelCount(), c.offsets.size());
        ASSERT_EQ(meter.GetClipTexts().size(), c.offsets.size());
        // There is one strip more than there are bars. The extra one comes last and belongs to the
        // loudness bar.
        ASSERT_EQ(meter.GetStrips().size(), c.offsets.size() + 1);
        ASSERT_EQ(meter.GetModuleStrips().size(), c.offsets.size() + 1);
        // The loop includes the index equal to the bar count, so that the names of the extra
        // strips are checked as well.
        for (uint32_t i = 0; i <= c.offsets.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            EXPECT_EQ(meter.GetStrips()[i]->GetName(), String("Master Meter Memory Context %1").Arg(index));
            EXPECT_EQ(meter.GetModuleStrips()[i]->GetName(), String("Module Meter Memory Context %1").Arg(index));
        }
        for (uint32_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(meter.GetBarX(i), c.offsets[i]);
            EXPECT_EQ(meter.GetBarWidth(i), c.barWidth);
            const UI::Window& text = *meter.GetClipTexts()[i];
            EXPECT_EQ(text.GetName(), String("Clip Text %1").Arg(static_cast<int32_t>(i)));
            // Rect takes left, right, top and bottom, with the edges included. A bar of width 11
            // at column 0 covers 0 to 10, while its clip text covers 1 to 11, so the text lies one
            // column to the right of its bar.
            EXPECT_EQ(text.GetBounds(), Rect(c.offsets[i] + 1, c.offsets[i] + c.barWidth, 0, 4));
            EXPECT_EQ(meter.GetChannelBarRect(i, 0), Rect(c.offsets[i], c.offsets[i] + c.barWidth - 1, 0, 111));
            // The second argument picks a second bar of the same channel. Outside Mid/Side a
            // channel has one bar, so the rectangle for index 1 is empty.
            EXPECT_TRUE(meter.GetChannelBarRect(i, 1).IsEmpty());
        }
        // The loudness bar does not share the width with the channel bars: its strip is as wide as
        // the whole meter.
        EXPECT_EQ(meter.GetLoudnessBarWidth(), c.width);
    }
}

TEST(IOLevelMeter, NamedPlaceholdersPlaceTheBarsAndMidSideHasTwoSideBars)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    // The layout's placeholders decide here, not the computed placement: the second bar starts at
    // column 14 and leaves a gap of three, where the same width of 25 without placeholders gives
    // 13 and a gap of two.
    EXPECT_EQ(meter->GetChannelBarRect(0, 0), Rect(0, 10, 0, 111));
    EXPECT_EQ(meter->GetChannelBarRect(1, 0), Rect(14, 24, 0, 111));
    EXPECT_TRUE(meter->GetChannelBarRect(1, 1).IsEmpty());
    EXPECT_EQ(meter->GetBarRectByName("LUFS", 0, 0), Rect(5, 19, 0, 111));

    // Source 1 is Mid/Side. Channel 0 becomes the single middle bar in columns 8 to 16, and
    // channel 1 is drawn twice, at 0 to 5 on its left and 19 to 24 on its right.
    rig.params.meterSource.SetValue(1);
    EXPECT_EQ(meter->GetChannelBarRect(0, 0), Rect(8, 16, 0, 111));
    EXPECT_TRUE(meter->GetChannelBarRect(0, 1).IsEmpty());
    EXPECT_EQ(meter->GetChannelBarRect(1, 0), Rect(0, 5, 0, 111));
    EXPECT_EQ(meter->GetChannelBarRect(1, 1), Rect(19, 24, 0, 111));
}

TEST(IOLevelMeter, WithoutALoudnessPlaceholderTheLoudnessBarTakesColumnsFiveToNineteen)
{
    TestSupport::FrameOnCanvas f;
    IOLevelMeter meter(&f.frame, nullptr, "Meter", 1, nullptr, nullptr, nullptr, {-96.0f, 0.0f}, 0);
    // The meter is 15 columns wide, yet the fallback rectangle below ends at column 19: the fixed
    // columns are not cut to the meter's width.
    meter.SetBounds(0, 0, 15, 112);
    EXPECT_EQ(meter.GetBarRectByName("LUFS", 0, 0), Rect(5, 19, 0, 111));
    // The fallback is for the loudness name; other names without a placeholder give an empty
    // rectangle.
    EXPECT_TRUE(meter.GetBarRectByName("Side", 1, 1).IsEmpty());
    EXPECT_TRUE(meter.GetBarRectByName("Channel7", 0, 7).IsEmpty());
}

TEST(IOLevelMeter, MidSideAndTheLoudnessDisplaysExcludeEachOther)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    std::vector<uint32_t> sources;
    int typeChanges = 0;
    // The tracker is declared after the locals that the handlers capture, so it is destroyed
    // before them. Keep this order when adding captures.
    Trackable tracker;
    meter->GetSourceChangedSignal().Connect(tracker, [&](uint32_t source) { sources.push_back(source); });
    meter->GetDisplayTypeChangedSignal().Connect(tracker, [&] { ++typeChanges; });

    // Choosing a loudness display also switches on the separate LUFS parameter; the meter writes
    // to its bound parameters as well as reading them.
    rig.params.displayType.SetValue(5);
    EXPECT_TRUE(rig.params.enableLUFS.GetValue());
    EXPECT_EQ(typeChanges, 1);
    // Mid/Side while "Momentary": back to "RMS + Peak".
    rig.params.meterSource.SetValue(1);
    EXPECT_EQ(rig.params.displayType.GetValue(), 2u);
    EXPECT_EQ(meter->GetDisplayType(), 2u);
    EXPECT_FALSE(rig.params.enableLUFS.GetValue());
    // A loudness display while Mid/Side: back to stereo.
    rig.params.displayType.SetValue(6);
    EXPECT_EQ(rig.params.meterSource.GetValue(), 0u);
    EXPECT_EQ(meter->GetDisplayType(), 6u);
    EXPECT_TRUE(rig.params.enableLUFS.GetValue());
    // The first and last reports are compared, not the whole list, so the test fixes where the
    // source started and ended but not how many reports came between.
    EXPECT_EQ(sources.front(), 1u);
    EXPECT_EQ(sources.back(), 0u);
    // Mid/Side names the bars "Mid" and "Side" in a loudness display too.
    rig.params.displayType.SetValue(5);
    rig.params.meterSource.SetValue(1);
    rig.params.displayType.SetValue(5);
    EXPECT_EQ(rig.params.meterSource.GetValue(), 0u);
}

TEST(IOLevelMeter, ScalesRunBetweenTheirTopsAndBottoms)
{
    // The target type is 0 for absolute and 1 for relative loudness; kScale matters in the
    // K-System rows, which use display 3.
    struct Case {
        uint32_t display, scale, targetType, kScale;
        float top, bottom;
    };
    // Each absolute loudness scale from 2 to 4 is its relative one moved down by the target of
    // -23: 9 - 23 = -14 and -18 - 23 = -41 for scale 3. The K-System rows differ in their top, 20,
    // 14 or 12, and share a bottom of -400.
    const Case cases[] = {
        {1, 0, 0, 0, 0.0f, -60.0f},   {3, 0, 0, 0, 20.0f, -400.0f}, {3, 0, 0, 1, 14.0f, -400.0f},
        {3, 0, 0, 2, 12.0f, -400.0f}, {5, 3, 0, 0, -14.0f, -41.0f}, {5, 3, 1, 0, 9.0f, -18.0f},
        {6, 2, 0, 0, -14.0f, -44.0f}, {6, 2, 1, 0, 9.0f, -21.0f},   {7, 4, 0, 0, -5.0f, -59.0f},
        {7, 4, 1, 0, 18.0f, -36.0f},  {5, 0, 1, 0, 20.0f, -60.0f},  {5, 1, 0, 0, 0.0f, -60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display << "/" << c.scale << "/" << c.targetType << "/" << c.kScale);
        // A fresh rig for each case keeps the linked settings of one case from leaking into the
        // next.
        MeterRig rig;
        IOLevelMeter* const meter = rig.Build();
        ASSERT_TRUE(rig.loaded);
        // The same index goes to the peak and the loudness scale parameter, since the display type
        // decides which one applies.
        rig.params.peakRMSScale.SetValue(c.scale);
        rig.params.lufsScale.SetValue(c.scale);
        rig.params.targetType.SetValue(c.targetType);
        rig.params.kSystemScale.SetValue(c.kScale);
        rig.params.displayType.SetValue(c.display);
        EXPECT_EQ(meter->GetScaleTop(), c.top);
        EXPECT_EQ(meter->GetScaleBottom(), c.bottom);
    }
    // Without a target type the scale is the absolute one; its top is 0.
    TestSupport::FrameOnCanvas f;
    IOLevelMeter bare(&f.frame, nullptr, "Meter", 1, nullptr, nullptr, nullptr, {-96.0f, 0.0f}, 0);
    bare.SetDisplayType(5);
    EXPECT_EQ(bare.GetScaleTop(), 0.0f);
    EXPECT_EQ(bare.GetScaleBottom(), -60.0f);
    // A zoom of 7 is not taken over: it reads back as 1, which keeps the bottom of -60. A zoom of
    // 0 is valid and lowers the bottom to -90.
    bare.SetZoom(7);
    EXPECT_EQ(bare.GetZoom(), 1);
    bare.SetZoom(0);
    EXPECT_EQ(bare.GetScaleBottom(), -90.0f);
    // The pair holds the bottom first and the top second, and follows the zoom.
    EXPECT_EQ(bare.GetLevelRange(), std::make_pair(-90.0f, 0.0f));
}

TEST(IOLevelMeter, LevelsMapToRowsLinearlyInDecibelsOrOnTheZoomFloorsCurve)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    // 113 rows: bar rows 0 to 100 under the clip light and its offset.
    meter->SetBounds(0, 0, 25, 113);
    // The clip light takes 10 rows and its offset 2, leaving 101 bar rows. GetBarHeight gives the
    // index of the top one, 100, not the number of rows.
    ASSERT_EQ(meter->GetBarHeight(), 100);
    EXPECT_EQ(meter->LevelToPixel(1.0f), 100);
    // Rows count upwards from the bottom. On a scale from -60 to 0 dB, -30 dB lies halfway, so 100
    // x 30 / 60 = 50.
    EXPECT_EQ(meter->LevelToPixel(std::pow(10.0f, -30.0f / 20.0f)), 50);
    EXPECT_EQ(meter->LevelToPixel(0.001f), 0);
    // A level of 1e-20 is -400 dB, which would be row -566 on a straight line. The result stops at
    // -10 instead, and silence, which has no logarithm, gives the same row.
    EXPECT_EQ(meter->LevelToPixel(1e-20f), -10);
    EXPECT_EQ(meter->LevelToPixel(0.0f), -10);
    // "dB (non-linear)": level 0 at the bottom, the top at the top, finer towards it.
    rig.params.peakRMSScale.SetValue(1);
    EXPECT_EQ(meter->LevelToPixel(0.0f), 0);
    EXPECT_EQ(meter->LevelToPixel(1.0f), 100);
    EXPECT_GT(meter->LevelToPixel(0.005f), 0);
    // Order is checked, not exact rows, so the curve may be retuned as long as small levels stay
    // above row 0 and rise with the level.
    EXPECT_LT(meter->LevelToPixel(0.005f), meter->LevelToPixel(0.01f));
    // A short meter maps as if it had 99 rows.
    meter->SetBounds(0, 0, 25, 9);
    EXPECT_EQ(meter->GetBarHeight(), 99);
}

TEST(IOLevelMeter, TheKSystemDisplayWarnsFromThePeakTargetAndFourDecibelsAbove)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    // The K-System display has its own yellow and green. Red is not set here, so the third zone
    // shows the meter's ordinary red.
    meter->SetUIntProperty("KSystem Yellow", 0xFFFFC000u);
    meter->SetUIntProperty("KSystem Green", 0xFF008000u);
    rig.params.peakTarget.SetValue(-20.0f);
    rig.params.displayType.SetValue(3);
    const IOLevelMeter::ColourZones& zones = meter->GetColourZones();
    EXPECT_EQ(zones.base, 0xFF008000u);
    EXPECT_EQ(zones.first, 0xFFFFC000u);
    EXPECT_EQ(zones.second, 0xFFFF0000u);
    // The peak target of -20 dB is the level 0.1, where yellow begins. Red begins 4 dB higher, at
    // -16 dB.
    EXPECT_EQ(zones.firstStart, meter->LevelToPixel(0.1f));
    EXPECT_EQ(zones.secondStart, meter->LevelToPixel(std::pow(10.0f, -16.0f / 20.0f)));
    // The strip is red at the top and green at the bottom, rendered from them.
    const std::shared_ptr<UI::DIBits> strip = rig.meter->GetStrips()[0]->Snapshot();
    // The bar height is the index of the top row, so the image needs one row more. Its row 0 is
    // the top, while levels count from the bottom.
    ASSERT_EQ(strip->height, meter->GetBarHeight() + 1);
    EXPECT_EQ(IOMeterTest::PixelAt(*strip, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(IOMeterTest::PixelAt(*strip, 0, strip->height - 1), 0xFF008000u);
}

TEST(IOLevelMeter, WithoutWarningColoursALoudnessBarIsItsBaseColourOverItsWholeHeight)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    meter->SetUIntProperty("LUFS Bar", 0xFF20A0F0u);
    rig.params.displayType.SetValue(5);
    for (size_t s = 0; s < meter->GetStrips().size(); ++s) {
        const std::shared_ptr<UI::DIBits> strip = meter->GetStrips()[s]->Snapshot();
        // The last strip is the loudness one and takes the LUFS colour; the channel strips before
        // it keep the ordinary green.
        const uint32_t base = s + 1 == meter->GetStrips().size() ? 0xFF20A0F0u : 0xFF00FF00u;
        for (int y = 0; y < strip->height; ++y)
            ASSERT_EQ(IOMeterTest::PixelAt(*strip, 0, y), base) << s << "/" << y;
    }
    EXPECT_EQ(meter->GetLoudnessColours(),
              std::vector<uint32_t>(static_cast<size_t>(meter->GetBarHeight() + 1), 0xFF20A0F0u));
    // With them, the red zone starts at the target.
    meter->SetBoolProperty("Use Warning Colors (Red/Yellow) in LUFS", true);
    // The red zone starts at the loudness target turned into a level: -23 dB is about 0.071, which
    // lies on row 66 of 99.
    EXPECT_EQ(meter->GetColourZones().secondStart,
              meter->LevelToPixel(std::pow(10.0f, rig.params.loudnessTarget.GetValue() / 20.0f)));
    // Without the target type the zones stay as they were.
    const IOLevelMeter::ColourZones before = meter->GetColourZones();
    // The path leads to no parameter, so the target type cannot be found. The new red set next
    // then does not reach the zones, which shows that the controller must be bound for them to be
    // worked out.
    meter->SetStringProperty("LUFS Target Type Controller", "dsp.Level Meter Input.Missing");
    meter->SetUIntProperty("IOLevelMeter Red", 0xFF800000u);
    EXPECT_EQ(meter->GetColourZones().second, before.second);
}

TEST(IOLevelMeter, StripsAreRenderedAgainOnlyForSizeColoursScaleOrTargets)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    uint32_t renders = meter->GetStripRenderCount();
    // Each call reports whether strips were rendered since the previous call and then moves the
    // baseline, so every check below covers just the step before it.
    const auto rendered = [&] {
        const bool again = meter->GetStripRenderCount() != renders;
        renders = meter->GetStripRenderCount();
        return again;
    };
    // New levels, updates and reapplied settings are the frequent steps, and none of them may
    // render a strip again. Switching the meter off and on is held to the same rule.
    for (int k = 0; k < 5; ++k) {
        rig.Deliver({DSP::Meter::Level::ChannelLevels{}});
        meter->UpdateLevels();
        meter->ApplySettings();
    }
    rig.params.enable.SetValue(false);
    rig.params.enable.SetValue(true);
    EXPECT_FALSE(rendered());
    // The height drops from 112 to 100 rows while the width stays 25, so the height alone is
    // enough to need new strips.
    meter->SetBounds(0, 0, 25, 100);
    EXPECT_TRUE(rendered());
    meter->SetUIntProperty("IOLevelMeter Green", 0xFF10F010u);
    EXPECT_TRUE(rendered());
    rig.params.peakRMSScale.SetValue(3);
    EXPECT_TRUE(rendered());
    // The scale stays as it was set above; the target by itself moves the colour zones, and the
    // strips have those baked in.
    rig.params.peakTarget.SetValue(-3.0f);
    EXPECT_TRUE(rendered());
}

TEST(IOLevelMeter, TheLRABarTypeReadsWithoutCaseAndAPrefixIsNoName)
{
    TestSupport::FrameOnCanvas f;
    IOLevelMeter meter(&f.frame, nullptr, "Meter", 1, nullptr, nullptr, nullptr, {-96.0f, 0.0f}, 0);
    const Util::PropertySerializer& registry = f.canvas.GetPropertyTypeRegistry();
    struct Case {
        const char* text;
        std::optional<IOLevelMeter::LRABarType> value;
    };
    const Case cases[] = {
        {"BARS", IOLevelMeter::LRABarType::Bars},
        {"bracket", IOLevelMeter::LRABarType::Bracket},
        {"Vertical Line", IOLevelMeter::LRABarType::VerticalLine},
        {"Bar", std::nullopt},
        {"Vertical", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = registry.Deserialize(IOLevelMeter::kLRABarTypeName, c.text);
        // This has to be an assertion: once both sides agree, a successful read means that the
        // expected value exists, so it can be dereferenced below.
        ASSERT_EQ(read.has_value(), c.value.has_value());
        if (read) {
            // The registry returns the value type-erased. The cast throws if the stored type is
            // not exactly LRABarType, so it checks the type along with the value.
            EXPECT_EQ(boost::any_cast<IOLevelMeter::LRABarType>(read->value), *c.value);
        }
    }
    // A new bar type waits for the next repaint.
    meter.SetBounds(0, 0, 25, 112);
    // Earlier dirty rectangles, such as those from sizing the meter, are dropped here, so that
    // what remains at the end can come from the property change alone.
    f.ClearDirty();
    meter.SetTypedProperty(IOLevelMeter::kLRABarTypeName, IOLevelMeter::LRABarType::VerticalLine);
    EXPECT_EQ(meter.GetLRABarType(), IOLevelMeter::LRABarType::VerticalLine);
    EXPECT_TRUE(f.frame.GetDirtyRects().empty());
}

TEST(IOLevelMeter, HiddenClipTextsTakeAlphaZeroAndComeBackWithTheMetersAlpha)
{
    TestSupport::FrameOnCanvas f;
    IOLevelMeter meter(&f.frame, nullptr, "Meter", 1, nullptr, nullptr, nullptr, {-96.0f, 0.0f}, 0);
    // Hiding leaves the text windows in the meter's list and works through their own alpha, so
    // indices into GetClipTexts stay valid.
    meter.SetBoolProperty("Clip Text Hidden", true);
    for (const auto& text : meter.GetClipTexts())
        EXPECT_EQ(text->GetOwnAlpha(), 0u);
    meter.SetBoolProperty("Clip Text Hidden", false);
    for (const auto& text : meter.GetClipTexts())
        EXPECT_EQ(text->GetOwnAlpha(), meter.GetOwnAlpha());
}

}  // namespace
