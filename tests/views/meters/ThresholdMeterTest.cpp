/*
 * Feeds hand-made single-value results into a ThresholdMeter and compares the positions, readout
 * text, size and painted shapes that come out. The fixture bypasses the providers and hands each
 * batch straight to ProcessResults, where a result's source stream tells level, gain and readout
 * apart. Level positions count the unlit rows of the 132-row bar, so 0 is fully lit and 132 is
 * dark; gain positions grow with the reduction or boost. Painting is read back as text from a
 * recording context. The last test gets its meter from a ThresholdGroup instead.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "ui/controls/MagScale.h"
#include "ui/controls/Text.h"
#include "ui/controls/ThresholdGroup.h"
#include "views/meters/ThresholdMeter.h"

namespace UI {
namespace {

using DSP::Meter::SingleValueResult;
using Provider = MeterUITest::FakeProvider<SingleValueResult>;

using MeterUITest::NamedStream;

struct ThresholdMeterFixture : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Provider level{"Level"}, gain{"Gain"}, readout{"Readout Value"};
    // The meter is constructed with the providers, not with these streams; it meets them just as
    // the source of a result. Their names equal those of the providers.
    NamedStream levelStream{"Level"}, gainStream{"Gain"}, readoutStream{"Readout Value"};
    // Declared last, so it is destroyed first, while the providers and the frame it was given
    // still exist.
    std::unique_ptr<ThresholdMeter> meter =
        std::make_unique<ThresholdMeter>(&f.frame, nullptr, "Gate Meter", &level, &gain, &readout, false);

    // With the default channel of -1 the result carries no channel mark, and a level or gain then
    // applies to both bars. From 0 on it is marked for that one channel.
    SingleValueResult Make(NamedStream& stream, float value, int channel = -1)
    {
        SingleValueResult r;
        r.source = &stream;
        r.value = value;
        if (channel >= 0) {
            r.hasChannel = true;
            r.channelIndex = static_cast<uint32_t>(channel);
        }
        return r;
    }
    // The batch points into the by-value parameter, which is not resized after that and lives
    // until the call returns. The meter therefore has to be done with the results by then.
    void Process(std::vector<SingleValueResult> results)
    {
        std::vector<SingleValueResult*> batch;
        for (SingleValueResult& r : results)
            batch.push_back(&r);
        meter->ProcessResults(batch);
    }
    std::vector<std::string> Paint()
    {
        TestSupport::RecordingDrawContext dc;
        meter->Paint(dc);
        return dc.shapes;
    }
};

TEST_F(ThresholdMeterFixture, IsAsWideAsItsBarsAndKeepsItsFixedSize)
{
    EXPECT_EQ(meter->GetWidth(), 34);
    EXPECT_EQ(meter->GetHeight(), 150);
    EXPECT_EQ(meter->GetBarHeight(), 132);
    meter->SetUIntProperty("Level Meter Width", 13);
    // Two level bars grow from 7 to 13 pixels each: 34 + 2 * 6 = 46.
    EXPECT_EQ(meter->GetWidth(), 46);
    meter->SetBoolProperty("Draw Second Meters", false);
    EXPECT_EQ(meter->GetWidth(), 46) << "both channels count";
    meter->SetUIntProperty("Reduction Meter Width", 13);
    meter->SetUIntProperty("Reduction Meter X Spacing", 5);
    // The two reduction bars add 2 * 6 and the wider spacing adds 3 once: 46 + 12 + 3 = 61.
    EXPECT_EQ(meter->GetWidth(), 61);
    // The position is taken over, but the requested 300 x 40 is not: the size follows from the
    // properties.
    meter->SetBounds(10, 20, 300, 40);
    EXPECT_EQ(meter->GetWidth(), 61);
    EXPECT_EQ(meter->GetHeight(), 150);
    EXPECT_EQ(meter->GetBounds().x1, 10);
    // The last argument selects thinner bars, 22 pixels in all instead of 34. The null providers
    // show that a meter can be built without any.
    ThresholdMeter narrow(&f.frame, nullptr, "Narrow", nullptr, nullptr, nullptr, true);
    EXPECT_EQ(narrow.GetWidth(), (2 + 4) * 2 + 2 + 4 * 2);
}

TEST_F(ThresholdMeterFixture, LevelAndGainChangePositions)
{
    // In unlit, -1 means that the position is not compared; in gainPixels it means some positive
    // number of rows. Mode 1 is reduction, which unity gain also reports, and mode 0 is boost.
    struct Case {
        const char* what;
        float level;
        float gain;
        int32_t unlit;
        int32_t mode;
        int32_t gainPixels;
    };
    const Case cases[] = {
        {"silence lights nothing", 0.0f, 1.0f, 132, 1, 0},
        {"full scale lights the whole bar", 1.0f, 1.0f, 0, 1, 0},
        {"above full scale is clamped", 4.0f, 1.0f, 0, 1, 0},
        {"unity gain is a reduction of nothing", 0.5f, 1.0f, -1, 1, 0},
        {"a gain above unity is boost", 0.5f, 1.5f, -1, 0, -1},
        {"a gain below unity is reduction", 0.5f, 0.5f, -1, 1, -1},
    };
    // The cases share one meter, so their order counts: reduction follows boost and shows that the
    // mode switches back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Process({Make(levelStream, c.level), Make(gainStream, c.gain)});
        for (int ch = 0; ch < 2; ++ch) {
            if (c.unlit >= 0) {
                EXPECT_EQ(meter->GetLevelPositions()[ch], c.unlit);
            }
            EXPECT_EQ(meter->GetGainModes()[ch], c.mode);
            if (c.gainPixels >= 0) {
                EXPECT_EQ(meter->GetGainPositions()[ch], c.gainPixels);
            } else {
                EXPECT_GT(meter->GetGainPositions()[ch], 0);
            }
        }
    }
}

TEST_F(ThresholdMeterFixture, ABatchKeepsTheLargestValuePerStreamAndChannel)
{
    // The larger value of channel 0 comes first, so keeping the latest would fail. Channel 5 has
    // no bar; its full-scale value must not end up on channel 1, which would then read 0.
    Process({Make(levelStream, 1.0f, 0), Make(levelStream, 0.001f, 0), Make(levelStream, 0.001f, 1),
             Make(levelStream, 1.0f, 5)});
    EXPECT_EQ(meter->GetLevelPositions()[0], 0);
    EXPECT_GT(meter->GetLevelPositions()[1], 0) << "channel 1 has its own, smaller value";
    EXPECT_LT(meter->GetLevelPositions()[1], 132);
    const int32_t channel1 = meter->GetLevelPositions()[1];
    // The silent result comes last; if it won, the position would be 132.
    Process({Make(levelStream, 0.001f, 1), Make(levelStream, 0.0f, 1)});
    EXPECT_EQ(meter->GetLevelPositions()[1], channel1) << "the larger of the two";
}

TEST_F(ThresholdMeterFixture, ResultsOfUnknownStreamsOrWhileDisabledAreIgnored)
{
    NamedStream stranger("Stranger");
    Process({Make(stranger, 1.0f)});
    // A full-scale value that was accepted would give 0, so 132 shows that it was ignored.
    EXPECT_EQ(meter->GetLevelPositions()[0], 132);
    meter->SetEnabled(false);
    Process({Make(levelStream, 1.0f)});
    EXPECT_EQ(meter->GetLevelPositions()[0], 132);
    meter->SetEnabled(true);
    Process({Make(levelStream, 1.0f)});
    EXPECT_EQ(meter->GetLevelPositions()[0], 0);
    meter->SetEnabled(false);
    EXPECT_EQ(meter->GetLevelPositions()[0], 132) << "disabling clears the display";
}

TEST_F(ThresholdMeterFixture, TheReadoutShowsOnlyWhatReadsBackAsNonZero)
{
    meter->SetUIntProperty("Readout Number of Decimals", 1);
    struct Case {
        double decibels;
        const char* text;
        bool shown;
        uint32_t colour;
    };
    // With one decimal, -0.04 and 0.04 both round to zero and are hidden, while 0.1 either way is
    // shown, in one colour for negative and another for positive values. A null text is not
    // compared. The last case lies below the one before it, so a new batch replaces the readout
    // instead of holding a peak.
    const Case cases[] = {
        {-0.04, nullptr, false, 0},           {0.04, "0.0", false, 0},
        {-0.1, "-0.1", true, 0xFFCC0000u},    {0.1, "0.1", true, 0xFF00FF64u},
        {-12.34, "-12.3", true, 0xFFCC0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        Process({Make(readoutStream, static_cast<float>(DecibelsToAmplitude(c.decibels)))});
        if (c.text != nullptr) {
            EXPECT_EQ(meter->GetCurrentReadout(), String(c.text));
            EXPECT_EQ(meter->GetReadoutText()->GetText(), String(c.text));
        }
        EXPECT_EQ(meter->GetReadoutText()->IsVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(meter->GetReadoutText()->GetCachedColor(), c.colour);
        }
    }
    // Marked per channel, the readout's results are still one readout: the largest.
    Process({Make(readoutStream, static_cast<float>(DecibelsToAmplitude(-6.0)), 0),
             Make(readoutStream, static_cast<float>(DecibelsToAmplitude(-3.0)), 1)});
    EXPECT_EQ(meter->GetCurrentReadout(), String("-3.0"));
}

TEST_F(ThresholdMeterFixture, UnlitPartsUseTheBarColoursUntilABackgroundIsSet)
{
    // Looks for an exact match of the whole string. Rectangles read as first and last column, then
    // first and last row, both inclusive: 7,138 are the 132 rows of the bar. Lines read as two x,y
    // points.
    const auto has = [](const std::vector<std::string>& shapes, const std::string& shape) {
        return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
    };
    std::vector<std::string> shapes = Paint();
    // Nothing lit: the level track over the whole bar, the gain track under no reduction.
    EXPECT_TRUE(has(shapes, "rect fill 0,6 7,138 #59ffffff a26")) << testing::PrintToString(shapes);
    EXPECT_TRUE(has(shapes, "rect fill 27,33 7,138 #59ffffff a26"));
    EXPECT_TRUE(has(shapes, "rect fill 9,15 7,138 #ff800000 a52"));
    EXPECT_TRUE(has(shapes, "line 17,7 17,138 #ff262626 a255"));
    // Zero counts as a background that has been set: the same rectangles are still painted, now
    // with this colour and alpha 0, instead of falling back to the bar colours.
    meter->SetUIntProperty("Meter Background Color", 0);
    shapes = Paint();
    EXPECT_TRUE(has(shapes, "rect fill 0,6 7,138 #00000000 a0")) << testing::PrintToString(shapes);
    EXPECT_TRUE(has(shapes, "rect fill 9,15 7,138 #00000000 a0"));
    meter->SetBoolProperty("Draw Second Meters", false);
    meter->SetBoolProperty("Draw Center Line", false);
    shapes = Paint();
    EXPECT_FALSE(has(shapes, "rect fill 27,33 7,138 #00000000 a0"));
    // Line shapes start with "line", so counting a leading l proves that no line is left at all,
    // whatever its place or colour.
    EXPECT_EQ(std::count_if(shapes.begin(), shapes.end(), [](const std::string& s) { return s[0] == 'l'; }), 0);
}

TEST_F(ThresholdMeterFixture, DeepReductionIsClampedToTheBarArea)
{
    meter->SetUIntProperty("Reduction Meter Footer Y Margin", 14);
    meter->SetTypedProperty("Scale Type", SliderScaleType::Linear);
    Process({Make(gainStream, 0.0f)});
    // The position still covers the full 132 rows; the footer margin of 14 shortens just what is
    // painted, rows 7 to 124. Alpha 255 marks the lit part, against 52 for the unlit track.
    EXPECT_EQ(meter->GetGainPositions()[0], 132);
    const std::vector<std::string> shapes = Paint();
    // B - F = 118 rows of reduction from row 7.
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), "rect fill 9,15 7,124 #ff800000 a255"), shapes.end())
        << testing::PrintToString(shapes);
}

TEST(ThresholdMeterInGroup, AThresholdGroupBuildsTheDrawingMeter)
{
    // Registration comes before the group is constructed. The cast below then tests the concrete
    // type of the group's meter, which a check for non-null alone would leave open.
    RegisterMeterTypes();
    TestSupport::FrameOnCanvas f;
    Window root(&f.frame, nullptr, "Root");
    auto* group = new ThresholdGroup(&f.frame, &root, "Gate", ThresholdGroup::Settings());
    auto* meter = dynamic_cast<ThresholdMeter*>(group->GetMeter());
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetName(), String("Gate Meter"));
    EXPECT_NE(meter->FindProperty("Gain Reduction Result Delegate"), nullptr);
}

}  // namespace
}  // namespace UI
