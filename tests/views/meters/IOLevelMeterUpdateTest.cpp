/*
 * Follows delivered level records through IOLevelMeter to the results a user sees: row positions,
 * readout texts and colours, clip lights and painted pixels. Most tests build a MeterRig, set
 * parameters and hand one ChannelLevels per channel to rig.Deliver, then read the outcome
 * directly. Others skip that path and call UpdateReadouts or SetChannelPositions with ready
 * values. Levels in records are linear, while readouts work in decibels. The display type decides
 * which fields count and which scale applies, so it is set before delivering, and expected rows
 * are computed after it.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"

// The I/O level meter's moving parts: results turned into rows, clip lights and readouts, and the
// bars drawn from them.
namespace {

using DSP::Meter::Level::ChannelLevels;
using IOMeterTest::MeterRig;
using IOMeterTest::PixelAt;
using UI::IOLevelMeter;

// Colours are 32-bit values with alpha in the top byte, then red, green and blue. An untouched
// pixel of a painted meter is opaque black.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// The target gain is set to 1 so that the expected rows and texts can be worked out from the raw
// levels. Loudness and clip fields keep their defaults, and tests that need them fill them in
// afterwards.
ChannelLevels Peak(float peak, float held, float largest)
{
    ChannelLevels r;
    r.peak = peak;
    r.heldPeak = held;
    r.largestPeak = largest;
    r.targetGain = 1.0f;
    return r;
}

std::string Text(const MeterRig& rig, uint32_t index)
{
    // The characters are copied into a std::string, so comparing with a literal compares the text
    // and not two pointers, and the result does not depend on the readout's later changes.
    return rig.panel->GetReadout(index)->GetText().CString();
}
uint32_t ColourOf(const MeterRig& rig, uint32_t index)
{
    // The result is an index, not a colour value. The tests below expect 2 for a hold past its
    // limit and 1 for loudness outside its range.
    return rig.panel->GetReadout(index)->GetColourIndex();
}

TEST(IOLevelMeterReadouts, LevelsReadWithOneDecimalUnderAHundredAndInfBelowMinus120)
{
    struct Case {
        float value;
        const char* text;
    };
    // The sign and the number of digits follow the rounded value for negative input: -0.04 loses
    // its minus and reads 0.0, and -99.96 would round to -100.0, so it drops the decimal. A small
    // positive value keeps its plus, as 0.04 shows. The limit of -120 itself is still a number;
    // what lies below it reads as -Inf.
    const Case cases[] = {{-120.5f, "-Inf"}, {-120.0f, "-120"}, {-6.02f, "-6.0"},  {0.0f, "0.0"},
                          {-0.0f, "0.0"},    {-0.04f, "0.0"},   {3.5f, "+3.5"},    {99.94f, "+99.9"},
                          {100.2f, "+100"},  {-99.96f, "-100"}, {-400.0f, "-Inf"}, {0.04f, "+0.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(IOLevelMeter::ReadoutText(c.value).CString()), c.text) << c.value;
    // A range is a distance and has no plus sign, but it drops its decimal from a hundred on like
    // a level.
    EXPECT_EQ(std::string(IOLevelMeter::RangeText(5.0f).CString()), "5.0");
    EXPECT_EQ(std::string(IOLevelMeter::RangeText(120.3f).CString()), "120");
    struct Count {
        uint32_t count;
        const char* text;
    };
    // The clip text has room for two digits, so counts from 100 on turn into dots, and a count of
    // zero leaves it empty.
    for (const Count& c : {Count{0, ""}, Count{7, "7"}, Count{99, "99"}, Count{100, "..."}, Count{5000, "..."}})
        EXPECT_EQ(std::string(IOLevelMeter::ClipCountText(c.count).CString()), c.text) << c.count;
}

TEST(IOLevelMeterReadouts, TheReadoutTypePicksCurrentOrLargestValues)
{
    MeterRig rig;
    rig.Build();
    ASSERT_TRUE(rig.loaded);
    // Three different levels show which field each readout takes: 0.5 is -6.0 dB, 0.25 is -12.0 dB
    // and 1.0 is 0.0 dB.
    const ChannelLevels record = Peak(0.5f, 0.25f, 1.0f);
    rig.Deliver({record, record});
    // Readouts from 12 on show the level of each channel and those from 0 on its hold. The rig
    // starts with the current values, so these are the peak and the held peak.
    EXPECT_EQ(Text(rig, 12), "-6.0");
    EXPECT_EQ(Text(rig, 0), "-12.0");
    EXPECT_EQ(ColourOf(rig, 12), 3u);
    // With type 0 both move one step up: the level readout now shows the held peak and the hold
    // readout the largest. The record is delivered again so that the texts are written with the
    // new type.
    rig.params.readoutType.SetValue(0);
    rig.Deliver({record, record});
    EXPECT_EQ(Text(rig, 12), "-12.0");
    EXPECT_EQ(Text(rig, 0), "0.0");
    EXPECT_EQ(Text(rig, 13), "-12.0");
    // Readout 24 belongs to loudness and stays empty in a peak display.
    EXPECT_EQ(Text(rig, 24), "");
}

TEST(IOLevelMeterReadouts, HoldsTurnRedAtThePeakTargetAndLoudnessYellowOutsideItsTolerance)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    struct Case {
        uint32_t display;
        float target;
        float hold;
        uint32_t colour;
    };
    // The limits differ by display. In types 1 and 2 the hold changes colour once it exceeds the
    // target, so -6.0 at a target of -6 is still 1 and -5.9 is 2. In type 3 the limit is 4 dB
    // above the target and counts as reached, so -16.0 at a target of -20 is already 2.
    for (const Case& c : {Case{1, 0.0f, 0.0f, 1}, Case{1, 0.0f, 0.1f, 2}, Case{3, -20.0f, -16.5f, 1},
                          Case{3, -20.0f, -16.0f, 2}, Case{2, -6.0f, -6.0f, 1}, Case{2, -6.0f, -5.9f, 2}}) {
        SCOPED_TRACE(testing::Message() << c.display << " " << c.hold);
        rig.params.displayType.SetValue(c.display);
        rig.params.peakTarget.SetValue(c.target);
        // The values go in as decibels. The second argument is the level, the third the hold and
        // the fourth the loudness range.
        meter->UpdateReadouts(0, -30.0f, c.hold, -1.0f);
        EXPECT_EQ(ColourOf(rig, 0), c.colour);
    }
    // Loudness, target -23 absolute with a tolerance of 1.
    rig.params.displayType.SetValue(6);
    struct Loud {
        bool tolerance;
        float value;
        uint32_t colour;
    };
    // With the tolerance, the distance from -23 counts in both directions: -22.5 is 0.5 away and
    // stays 0, while -21.9 and -24.1 are 1.1 away and give 1. Without it, lying above the target
    // is what counts, so -23.1 is fine and -22.9 is not.
    for (const Loud& c : {Loud{true, -22.5f, 0}, Loud{true, -21.9f, 1}, Loud{true, -24.1f, 1}, Loud{false, -22.9f, 1},
                          Loud{false, -23.1f, 0}}) {
        SCOPED_TRACE(c.value);
        meter->SetBoolProperty("Show Loudness Tolerance", c.tolerance);
        meter->UpdateReadouts(0, c.value, -30.0f, 0.0f);
        EXPECT_EQ(ColourOf(rig, 24), c.colour);
        // The loudness displays have a single value for all channels, so the channel's own level
        // readout is emptied.
        EXPECT_EQ(Text(rig, 12), "");
    }
    // Relative: the target is 0.
    rig.params.targetType.SetValue(1);
    meter->UpdateReadouts(0, -0.5f, -30.0f, 0.0f);
    EXPECT_EQ(ColourOf(rig, 24), 0u);
    meter->UpdateReadouts(0, 0.5f, -30.0f, 0.0f);
    EXPECT_EQ(ColourOf(rig, 24), 1u);
    // The range between its targets 4 and 8, shown only in the integrated displays.
    rig.params.targetType.SetValue(0);
    rig.params.displayType.SetValue(7);
    meter->UpdateReadouts(0, -23.0f, -30.0f, 5.0f);
    EXPECT_EQ(Text(rig, 26), "5.0");
    EXPECT_EQ(ColourOf(rig, 26), 0u);
    // A range of 9 lies above the upper target of 8 and gives 2, not the 1 that loudness uses.
    meter->UpdateReadouts(0, -23.0f, -30.0f, 9.0f);
    EXPECT_EQ(ColourOf(rig, 26), 2u);
    rig.params.displayType.SetValue(6);
    meter->UpdateReadouts(0, -23.0f, -30.0f, 5.0f);
    EXPECT_EQ(Text(rig, 26), "");
}

TEST(IOLevelMeterUpdates, OutsideLoudnessThePeakAndHoldNeverLieBelowTheBar)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    // The held peak is deliberately below the peak, and both are below the RMS and momentary level
    // of 0.5, so the bar is the highest of them in either display.
    ChannelLevels record = Peak(0.25f, 0.1f, 0.1f);
    record.rms = 0.5f;
    record.momentary = 0.5f;
    rig.params.displayType.SetValue(2);
    rig.Deliver({record, record});
    const IOLevelMeter::Positions& p = meter->GetPositions(0);
    // Display 2 draws the bar from the RMS level. Peak and hold would fall inside it, so both are
    // raised to the bar's row.
    EXPECT_EQ(p.bar, meter->LevelToPixel(0.5f));
    EXPECT_EQ(p.peak, p.bar);
    EXPECT_EQ(p.hold, p.bar);
    // In a loudness display the peak is the raw one and may lie below.
    rig.params.displayType.SetValue(5);
    rig.Deliver({record, record});
    // The rows are computed again after the switch because the same level lies on another row of
    // the loudness scale.
    EXPECT_EQ(meter->GetPositions(0).bar, meter->LevelToPixel(0.5f));
    EXPECT_EQ(meter->GetPositions(0).peak, meter->LevelToPixel(0.25f));
    // On this scale, which ends at -14, levels of about -12 and -6 dB both lie past the top row.
    // They still differ, so positions are not cut to the bar height when they are stored.
    EXPECT_LT(meter->GetPositions(0).peak, meter->GetPositions(0).bar);
}

TEST(IOLevelMeterUpdates, ShortTermAndMaxPeakPutsTheLoudestHoldOnEveryBar)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    rig.params.displayType.SetValue(9);
    // The channels differ in both fields, so a hold taken from the wrong channel or a bar that was
    // shared by mistake would show.
    ChannelLevels left = Peak(0.5f, 0.5f, 0.5f);
    left.shortTerm = 0.3f;
    ChannelLevels right = Peak(0.25f, 0.25f, 0.25f);
    right.shortTerm = 0.2f;
    rig.Deliver({left, right});
    const int32_t loudest = meter->LevelToPixel(0.5f);
    for (uint32_t c = 0; c < 2; ++c) {
        // Channel 1 has a peak of 0.25 itself, but its mark sits at 0.5, the louder peak of
        // channel 0. The bars further down keep their own short-term levels.
        EXPECT_EQ(meter->GetPositions(c).peak, loudest) << c;
        EXPECT_EQ(meter->GetPositions(c).hold, loudest) << c;
    }
    EXPECT_EQ(meter->GetPositions(0).bar, meter->LevelToPixel(0.3f));
    EXPECT_EQ(meter->GetPositions(1).bar, meter->LevelToPixel(0.2f));
    // The text comes from the short-term level of 0.3, which is -10.46 dB, and not from the peak.
    // It lies far above the target of -23, hence colour 1.
    EXPECT_EQ(Text(rig, 24), "-10.5");
    EXPECT_EQ(ColourOf(rig, 24), 1u);
}

TEST(IOLevelMeterUpdates, AMonoStreamShowsTwoBarsOfItsOneRecord)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build(0);
    ASSERT_TRUE(rig.loaded);
    // The second record is different on purpose: if the meter used it for the second bar, that bar
    // would stand at 0.1 and not at 0.5.
    rig.Deliver({Peak(0.5f, 0.5f, 0.5f), Peak(0.1f, 0.1f, 0.1f)});
    EXPECT_EQ(meter->GetPositions(0), meter->GetPositions(1));
    EXPECT_EQ(meter->GetPositions(1).bar, meter->LevelToPixel(0.5f));
}

TEST(IOLevelMeterUpdates, AnUpdateWithoutNewResultsChangesNothingAndDoesNotRepaint)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    rig.Deliver({Peak(0.5f, 0.5f, 0.5f), Peak(0.5f, 0.5f, 0.5f)});
    // The baseline is taken after the first delivery, which itself may repaint, and the dirty
    // rectangles are cleared for the same reason.
    const uint32_t repaints = meter->GetUpdateRepaintCount();
    const IOLevelMeter::Positions before = meter->GetPositions(0);
    rig.ClearDirty();
    for (int k = 0; k < 3; ++k)
        meter->UpdateLevels();
    EXPECT_EQ(meter->GetUpdateRepaintCount(), repaints);
    EXPECT_TRUE(rig.frame.GetDirtyRects().empty());
    EXPECT_EQ(meter->GetPositions(0), before);
    // The same values again are no change either.
    rig.Deliver({Peak(0.5f, 0.5f, 0.5f), Peak(0.5f, 0.5f, 0.5f)});
    EXPECT_EQ(meter->GetUpdateRepaintCount(), repaints);
    // One bar moves while its hold stays, and that costs exactly one repaint for the meter, not
    // one for each channel.
    rig.Deliver({Peak(0.25f, 0.5f, 0.5f), Peak(0.5f, 0.5f, 0.5f)});
    EXPECT_EQ(meter->GetUpdateRepaintCount(), repaints + 1);
}

TEST(IOLevelMeterUpdates, AClipLatchesWhileCountedAndClearingClearsLightAndCount)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    ChannelLevels clipped = Peak(1.0f, 1.0f, 1.0f);
    clipped.clip = true;
    clipped.clipCount = 3;
    rig.Deliver({clipped, Peak(0.1f, 0.1f, 0.1f)});
    EXPECT_TRUE(meter->IsClipLatched(0));
    EXPECT_FALSE(meter->IsClipLatched(1));
    EXPECT_EQ(meter->GetClipCount(0), 3u);
    EXPECT_EQ(meter->GetClipTexts()[0]->GetText(), String("3"));
    // The light stays on after the clip while it is counted.
    clipped.clip = false;
    rig.Deliver({clipped, Peak(0.1f, 0.1f, 0.1f)});
    EXPECT_TRUE(meter->IsClipLatched(0));
    std::vector<std::pair<uint32_t, uint32_t>> cleared;
    Trackable tracker;
    meter->GetClearClipSignal().Connect(tracker,
                                        [&](uint32_t row, uint32_t channel) { cleared.emplace_back(row, channel); });
    meter->ClearClipIndicators();
    // Clearing reports every channel of row 0, including channel 1, which was not latched.
    // Listeners must accept a clear for a channel that has nothing to clear.
    EXPECT_EQ(cleared, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 1}}));
    // No new record is delivered before this update, so it is the clear itself that turns the
    // light and the text off.
    meter->UpdateLevels();
    EXPECT_FALSE(meter->IsClipLatched(0));
    EXPECT_EQ(meter->GetClipTexts()[0]->GetText(), String(""));
    // Without counters the light follows the record's clip.
    meter->SetBoolProperty("Show Clip Counters", false);
    clipped.clip = true;
    rig.Deliver({clipped, clipped});
    EXPECT_TRUE(meter->IsClipLatched(0));
    // The record still carries a count of 3, but with counters switched off the meter reports
    // zero.
    EXPECT_EQ(meter->GetClipCount(0), 0u);
    clipped.clip = false;
    rig.Deliver({clipped, clipped});
    EXPECT_FALSE(meter->IsClipLatched(0));
    // A clip text's press clears as well.
    meter->SetBoolProperty("Show Clip Counters", true);
    clipped.clip = true;
    rig.Deliver({clipped, clipped});
    ASSERT_TRUE(meter->IsClipLatched(1));
    // The press goes to the text of channel 1, and the effect is again read after an update.
    meter->GetClipTexts()[1]->OnLeftDown(UI::Point(1, 1), 0);
    meter->UpdateLevels();
    EXPECT_FALSE(meter->IsClipLatched(1));
}

TEST(IOLevelMeterUpdates, AReadoutPressAsksForAResetOfTheRowsChannels)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    std::vector<std::tuple<uint32_t, uint32_t, bool>> resets;
    Trackable tracker;
    meter->GetResetChannelSignal().Connect(
        tracker, [&](uint32_t row, uint32_t channel, bool loudness) { resets.emplace_back(row, channel, loudness); });
    // Readouts 24 and 25 are the loudness values of rows 0 and 1, so this press asks for row 1,
    // with one signal for each of its two channels.
    rig.panel->GetReadout(25)->OnLeftDown(UI::Point(1, 1), 0);
    rig.params.displayType.SetValue(1);
    rig.panel->GetReadout(12)->OnLeftDown(UI::Point(1, 1), 0);
    // Comparing the whole list also fixes the order and rules out extra signals. The flag is false
    // for both presses, even for the loudness readout 25, since the meter is in the peak display.
    EXPECT_EQ(resets, (std::vector<std::tuple<uint32_t, uint32_t, bool>>{
                          {1, 0, false}, {1, 1, false}, {0, 0, false}, {0, 1, false}}));
    // A reset marks the meter as having new data although nothing was delivered.
    EXPECT_TRUE(meter->HasNewData());
}

// Pixels of the meter alone (25 x 112: clip lights in rows 0 to 9, two free rows, bar rows 12 to
// 111), at -6 dB in the peak display.
TEST(IOLevelMeterDrawing, BarsHoldMarksAndClipLightsComeFromTheStrips)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    ChannelLevels clipped = Peak(0.5012f, 0.5012f, 0.5012f);
    clipped.clip = true;
    clipped.clipCount = 1;
    rig.Deliver({Peak(0.5012f, 0.5012f, 0.5012f), clipped});
    const int32_t bar = meter->LevelToPixel(0.5012f);
    // A level of 0.5012 is -6.0 dB, so on the scale from -60 to 0 it lies at 99 x 54 / 60 = 89.1,
    // which is row 89. The pixel rows below depend on this, so the test stops here if it differs.
    ASSERT_EQ(bar, 89);
    // Image row 99 - 89 = 10 is meter row 22; the hold mark, 4 rows high, starts 3 rows above.
    std::shared_ptr<UI::DIBits> pixels = IOMeterTest::PaintAlone(*meter);
    // Column 5 lies in the first bar and column 20 in the second. Only the second record clipped,
    // so the first light shows the inactive grey and the second red. Row 10 is in the free space
    // between lights and bars.
    EXPECT_EQ(PixelAt(*pixels, 5, 5), 0xFF414346u);
    EXPECT_EQ(PixelAt(*pixels, 20, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*pixels, 5, 10), kBlack);
    EXPECT_EQ(PixelAt(*pixels, 5, 111), kGreen);
    EXPECT_EQ(PixelAt(*pixels, 5, 22), kGreen);
    // Row 19 is the top row of the hold mark, which reaches from 19 to 22 and so joins the bar.
    EXPECT_EQ(PixelAt(*pixels, 5, 19), kGreen);
    const uint32_t faint = PixelAt(*pixels, 5, 15);
    // The mask takes out the green byte: alpha, red and blue must be those of opaque black, while
    // the green is compared with a margin of one for rounding in the blend.
    EXPECT_EQ(faint & 0xFFFF00FFu, kBlack);
    EXPECT_NEAR(static_cast<int>((faint >> 8) & 0xFFu), 15, 1);
    for (const int x : {11, 12, 13})
        EXPECT_EQ(PixelAt(*pixels, x, 60), kBlack) << x;
    EXPECT_EQ(PixelAt(*pixels, 14, 60), kGreen);

    // Without the background nothing shows above the bar; without "Enable" nothing at all.
    meter->SetBoolProperty("Draw Meter Background", false);
    pixels = IOMeterTest::PaintAlone(*meter);
    EXPECT_EQ(PixelAt(*pixels, 5, 15), kBlack);
    EXPECT_EQ(PixelAt(*pixels, 5, 60), kGreen);
    const auto blank = [&] {
        const std::shared_ptr<UI::DIBits> painted = IOMeterTest::PaintAlone(*meter);
        for (int y = 0; y < painted->height; ++y)
            for (int x = 0; x < painted->width; ++x)
                if (PixelAt(*painted, x, y) != kBlack)
                    return false;
        return true;
    };
    rig.params.enable.SetValue(false);
    EXPECT_TRUE(blank());
    // Unbound counts as off.
    rig.params.enable.SetValue(true);
    // The meter must paint again here; otherwise the last check could pass because it had stayed
    // off.
    EXPECT_FALSE(blank());
    meter->SetStringProperty("Enable Controller", "");
    EXPECT_TRUE(blank());
}

TEST(IOLevelMeterDrawing, NoLevelDrawsNoBar)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    // The second value is -420 dB, below the bottom of the scale but not zero, so both silence and
    // a tiny level are delivered.
    rig.Deliver({Peak(0.0f, 0.0f, 0.0f), Peak(1e-21f, 0.0f, 0.0f)});
    // Row 0 is already a visible row, so a bar without a level is stored as -1, one row below it,
    // and nothing is drawn.
    EXPECT_EQ(meter->GetPositions(0).bar, -1);
    meter->SetBoolProperty("Draw Meter Background", false);
    const std::shared_ptr<UI::DIBits> pixels = IOMeterTest::PaintAlone(*meter);
    // The loop starts below the clip light and the free rows, because the inactive light is
    // painted even without a level.
    for (int y = 12; y < pixels->height; ++y)
        EXPECT_EQ(PixelAt(*pixels, 5, y), kBlack) << y;
}

TEST(IOLevelMeterDrawing, TheLoudnessBarKeepsItsFaintBackgroundWithoutTheMeters)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    meter->SetBoolProperty("Draw Meter Background", false);
    rig.params.displayType.SetValue(5);
    ChannelLevels record;
    // Momentary loudness of 0.1 is -20 dB, which is 21 above the scale's bottom of -41.
    record.momentary = 0.1f;
    record.targetGain = 1.0f;
    rig.Deliver({record, record});
    // EBU +9, absolute: -20 LUFS is row 99 x 21 / 27 = 77 over the bottom, meter row 34.
    ASSERT_EQ(meter->GetPositions(0).bar, 77);
    const std::shared_ptr<UI::DIBits> pixels = IOMeterTest::PaintAlone(*meter);
    EXPECT_EQ(PixelAt(*pixels, 12, 40), kGreen);
    const uint32_t faint = PixelAt(*pixels, 12, 20);
    // Row 20 lies above the bar's top at row 34. The same faint green as behind the channel bars
    // is still there, although the meter's background is off.
    EXPECT_EQ(faint & 0xFFFF00FFu, kBlack);
    EXPECT_NEAR(static_cast<int>((faint >> 8) & 0xFFu), 15, 1);
    // No clip lights in a loudness display.
    EXPECT_EQ(PixelAt(*pixels, 2, 5), kBlack);
}

TEST(IOLevelMeterDrawing, TheBracketChangesColourAndPhaseWhereItLeavesTheBar)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    rig.params.displayType.SetValue(7);
    meter->SetTypedProperty(IOLevelMeter::kLRABarTypeName, IOLevelMeter::LRABarType::Bracket);
    // The rows are set directly, so the test does not depend on levels or scale. The range runs
    // from 30 to 70 and the bar ends at 50, which puts the change of colour in the middle of the
    // bracket.
    IOLevelMeter::Positions p;
    p.bar = p.peak = 50;
    p.rangeLow = 30;
    p.rangeHigh = 70;
    meter->SetChannelPositions(0, p, false, 0, false);
    const std::shared_ptr<UI::DIBits> pixels = IOMeterTest::PaintAlone(*meter);
    // The middle column of "LUFS 0" (5 to 19) is 13; the meter's bottom row 111.
    constexpr int m = 13;
    constexpr int bottom = 111;
    // The upright of the bracket is dotted, with every other row set. Inside the bar the dots are
    // black and fall on odd rows such as 31 and 49; above it they are green and fall on even rows
    // such as 52 and 70.
    EXPECT_EQ(PixelAt(*pixels, m, bottom - 31), 0xFF000000u);
    EXPECT_EQ(PixelAt(*pixels, m, bottom - 49), 0xFF000000u);
    EXPECT_EQ(PixelAt(*pixels, m, bottom - 52), 0xFF00C800u);
    EXPECT_EQ(PixelAt(*pixels, m, bottom - 70), 0xFF00C800u);
    // Row 30 keeps the bar's green in the middle column because the cap's middle pixel lies one
    // row lower.
    EXPECT_EQ(PixelAt(*pixels, m, bottom - 30), kGreen);
    // These rows lie between the dots. They need not be black, since a faint background may show
    // there, so the test just rules out the bracket's colour.
    EXPECT_NE(PixelAt(*pixels, m, bottom - 51), 0xFF00C800u);
    EXPECT_NE(PixelAt(*pixels, m, bottom - 53), 0xFF00C800u);
    // The lower cap: five pixels, every other one a row lower.
    for (const int j : {-2, 0, 2})
        EXPECT_EQ(PixelAt(*pixels, m + j, bottom - 30 + 1), 0xFF000000u) << j;
    for (const int j : {-1, 1})
        EXPECT_EQ(PixelAt(*pixels, m + j, bottom - 30), 0xFF000000u) << j;
}

TEST(IOLevelMeterDrawing, TheReferenceLineFollowsTheTarget)
{
    MeterRig rig;
    IOLevelMeter* const meter = rig.Build();
    ASSERT_TRUE(rig.loaded);
    meter->SetBoolProperty("Enable reference line", true);
    // Peak display with "Peak Target" 0: no line.
    const std::shared_ptr<UI::DIBits> without = IOMeterTest::PaintAlone(*meter);
    meter->SetBoolProperty("Enable reference line", false);
    const std::shared_ptr<UI::DIBits> off = IOMeterTest::PaintAlone(*meter);
    // The line is enabled in the first image and disabled in the second. Comparing every pixel
    // shows that a target of 0 draws nothing at all, wherever a line might have been expected.
    for (int y = 0; y < off->height; ++y)
        for (int x = 0; x < off->width; ++x)
            ASSERT_EQ(PixelAt(*without, x, y), PixelAt(*off, x, y)) << x << "," << y;
    meter->SetBoolProperty("Enable reference line", true);
    rig.params.peakTarget.SetValue(-6.0f);
    // Levels count from the bottom row 111 upwards, so -6 dB at row 89 is meter row 22.
    const int32_t row = 111 - meter->LevelToPixel(std::pow(10.0f, -6.0f / 20.0f));
    std::shared_ptr<UI::DIBits> line = IOMeterTest::PaintAlone(*meter);
    // The strips and the background have no blue, so the blue byte shows the line alone, blended
    // in at about half strength. The row above is unchanged, so the line does not spread upwards.
    EXPECT_NEAR(static_cast<int>(PixelAt(*line, 20, row) & 0xFFu), 128, 2);
    EXPECT_EQ(PixelAt(*line, 20, row - 1), PixelAt(*off, 20, row - 1));
    // A relative loudness target: the line lies at 0 dB, across the loudness strip's width.
    rig.params.targetType.SetValue(1);
    rig.params.displayType.SetValue(5);
    const int32_t zero = 111 - meter->LevelToPixel(1.0f);
    // The relative scale runs from -18 to 9, so 0 dB lies at 99 x 18 / 27 = 66.
    ASSERT_EQ(zero, 111 - 66);
    line = IOMeterTest::PaintAlone(*meter);
    // Column 24 is outside the loudness bar's columns 5 to 19. The line is expected there too,
    // while the row above it is plain black because the bar's background does not reach that far.
    EXPECT_NEAR(static_cast<int>(PixelAt(*line, 24, zero) & 0xFFu), 128, 2);
    EXPECT_EQ(PixelAt(*line, 24, zero - 1), kBlack);
}

}  // namespace
