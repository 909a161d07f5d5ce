/*
 * Checks the two axis models that convert between pixels and values: frequency along columns, with
 * six selectable warps, and level along rows. Both spread their range from 0.4999 before the first
 * pixel's centre to 0.4999 after the last one's, so a value at an end still rounds to the outer
 * pixel. Both keep the range in a lower and an upper parameter, refuse a range narrower than 1 and
 * turn an inverted one into the empty range 1 to 0. The tests also count change signals, as a
 * range set in one call must emit once.
 */
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "ui/controls/FreqScale.h"
#include "ui/controls/MagScale.h"

namespace UI {
namespace {

// The spectrum view's axis: step 1, 100 columns, 20 Hz to 20 kHz.
struct FreqAxis : ::testing::Test {
    FreqScale scale{"Freq Scale", false};
    FreqScale reversed{"Reversed", true};
    Trackable tracker;
    int changed = 0;
    int typeChanged = 0;
    int forwarded = 0;

    void SetUp() override
    {
        // The limits come before the range, because SetRange clamps to them. Step 1 and extent 100
        // give the columns 0 to 99.
        for (FreqScale* s : {&scale, &reversed}) {
            s->step = 1;
            s->extent = 100;
            s->SetFrequencyLimits(value_range<float>(20.0f, 20000.0f));
            s->SetRange(20.0f, 20000.0f);
        }
        // Connected after the setup, so the counters start from 0 with the range already in place.
        scale.Changed.Connect(tracker, [this] { ++changed; });
        scale.ScaleTypeChanged.Connect(tracker, [this] { ++typeChanged; });
        scale.ChangedForwarded.Connect(tracker, [this] { ++forwarded; });
    }
};

TEST_F(FreqAxis, EndsOfTheAxisAreTheEndsOfTheRangeUnderEveryWarp)
{
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        scale.SetScaleType(type);
        // The two positions are the outer edges of columns 0 and 99, where a warp of whatever
        // shape must meet the ends of the range.
        EXPECT_NEAR(scale.PositionToFrequency(-0.4999), 20.0, 1e-6);
        EXPECT_NEAR(scale.PositionToFrequency(99.4999), 20000.0, 1e-6);
        EXPECT_EQ(scale.FrequencyToPixel(20000.0, false), std::make_pair(99, true));
        EXPECT_EQ(scale.FrequencyToPixel(20.0, false), std::make_pair(0, true));
        // Round trip through the position, and positions beyond the axis clamp to the range.
        for (double f : {25.0, 440.0, 1000.0, 12345.0})
            EXPECT_NEAR(scale.PositionToFrequency(scale.FrequencyToPosition(f)), f, f * 1e-9);
        EXPECT_EQ(scale.PositionToFrequency(-50.0), 20.0);
        EXPECT_EQ(scale.PositionToFrequency(500.0), 20000.0);
    }
}

TEST_F(FreqAxis, LinearMidpointAndReversedColumns)
{
    scale.SetScaleType(0);
    reversed.SetScaleType(0);
    // 10010 Hz is the middle of 20 to 20000, so it falls at -0.4999 + 99.9998 / 2 = 49.5.
    EXPECT_NEAR(scale.FrequencyToPosition(10010.0), 49.5, 1e-9);
    EXPECT_EQ(reversed.FrequencyToPixel(20000.0, false), std::make_pair(0, true));
    EXPECT_EQ(reversed.FrequencyToPixel(20.0, false), std::make_pair(99, true));
}

TEST_F(FreqAxis, OutsideTheRangeClampedOrNot)
{
    scale.SetScaleType(0);
    // Widens the limits but not the range, which still ends at 20000. Unclamped, 30000 Hz falls at
    // about position 149.5.
    scale.SetFrequencyLimits(value_range<float>(0.0f, 40000.0f));
    const auto [pixel, inside] = scale.FrequencyToPixel(30000.0, false);
    EXPECT_FALSE(inside);
    EXPECT_GT(pixel, 99);
    EXPECT_EQ(scale.FrequencyToPixel(30000.0, true), std::make_pair(99, true));
    EXPECT_EQ(scale.FrequencyToPixel(5.0, true), std::make_pair(0, true));
    // Half a pixel beyond either end still counts as inside.
    const auto frequencyAt = [](double position) { return 20.0 + (position + 0.4999) / 99.9998 * 19980.0; };
    // frequencyAt inverts the linear mapping, so the arguments are positions: 99.49 rounds to
    // column 99, while 99.51 rounds to 100 and is outside.
    EXPECT_EQ(scale.FrequencyToPixel(frequencyAt(99.49), false), std::make_pair(99, true));
    EXPECT_FALSE(scale.FrequencyToPixel(frequencyAt(99.51), false).second);
    EXPECT_EQ(scale.FrequencyToPixel(frequencyAt(-0.49), false), std::make_pair(0, true));
    EXPECT_FALSE(scale.FrequencyToPixel(frequencyAt(-0.51), false).second);
    // A frequency no logarithmic warp can place lands far before the axis, never on it.
    scale.SetScaleType(5);
    const auto [nanPixel, nanInside] = scale.FrequencyToPixel(-5.0, false);
    EXPECT_FALSE(nanInside);
    EXPECT_LT(nanPixel, -1000);
    EXPECT_EQ(scale.FrequencyToPixel(-5.0, true), std::make_pair(0, true));
}

TEST_F(FreqAxis, RangeChangesAndTheirSignals)
{
    struct Case {
        float lower, upper;
        std::pair<float, float> stored;
        int emissions;
    };
    // The rows run in order on one scale and build on each other. The second is unchanged because
    // the first was refused. The last emits again because the stored 20..20 is compared with the
    // empty range 1..0 before clamping.
    const Case cases[] = {
        {100.0f, 100.5f, {20.0f, 20000.0f}, 0},   // narrower than 1 Hz: refused
        {20.0f, 20000.0f, {20.0f, 20000.0f}, 0},  // unchanged
        {100.0f, 101.0f, {100.0f, 101.0f}, 1},
        {500.0f, 50.0f, {20.0f, 20.0f}, 1},  // inverted: the empty range, clamped to the limits
        {600.0f, 60.0f, {20.0f, 20.0f}, 1},  // 20..20 is not empty: stored (and clamped) again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper);
        changed = 0;
        scale.SetRange(c.lower, c.upper);
        EXPECT_EQ(scale.GetRange(), c.stored);
        EXPECT_EQ(changed, c.emissions);
    }
}

TEST(FreqScaleRange, InvertedRangeStoresTheEmptyRangeWithinWideLimits)
{
    FreqScale scale("Freq Scale", false);
    Trackable tracker;
    int changed = 0;
    scale.Changed.Connect(tracker, [&] { ++changed; });
    scale.SetRange(20.0f, 20000.0f);
    // The valid range set just before was counted too; from here on only the inverted one is.
    changed = 0;
    scale.SetRange(500.0f, 50.0f);
    EXPECT_EQ(scale.GetRange(), std::make_pair(1.0f, 0.0f));
    EXPECT_EQ(changed, 1);
    // A fresh scale starts empty (lower 1, upper 0) with its defaults 20 and 20000.
    FreqScale fresh("Fresh", false);
    EXPECT_EQ(fresh.GetRange(), std::make_pair(1.0f, 0.0f));
    EXPECT_EQ(fresh.GetLowerParam()->GetDefault(), 20.0f);
    EXPECT_EQ(fresh.GetUpperParam()->GetDefault(), 20000.0f);
    EXPECT_EQ(fresh.GetScaleType(), 1);
}

TEST_F(FreqAxis, ScaleTypeAndOutsideParameterChanges)
{
    // Type 6 lies beyond the last type, 5, and is ignored; setting the current type again is no
    // change either.
    scale.SetScaleType(6);
    scale.SetScaleType(scale.GetScaleType());
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(typeChanged, 0);
    scale.SetScaleType(3);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(typeChanged, 1);
    // A bound control moving one end emits once per change; SetRange once for both.
    scale.GetLowerParam()->SetValue(40.0f);
    EXPECT_EQ(changed, 2);
    scale.SetRange(30.0f, 15000.0f);
    EXPECT_EQ(changed, 3);
    // The forwarded signal must have fired along with each change above, whether it came from the
    // type, one parameter or SetRange.
    EXPECT_EQ(forwarded, changed);
}

TEST(FreqScaleAxis, StepZeroHasNoColumns)
{
    // Nothing sets step or extent here, unlike in the fixture, so the scale keeps its default
    // step.
    FreqScale scale("Freq Scale", false);
    scale.SetRange(20.0f, 20000.0f);
    scale.SetScaleType(0);
    // With step 0 the last index is -1: a clamped pixel lands on 1, counted from 1.
    EXPECT_EQ(scale.FrequencyToPixel(20.0, true).first, 2);
    FreqScale reversed("Reversed", true);
    reversed.SetRange(20.0f, 20000.0f);
    EXPECT_EQ(reversed.FrequencyToPixel(20.0, true).first, -1);
}

// The level axis: 101 rows over -120..0 dB.
struct MagAxis : ::testing::Test {
    MagScale scale{"Mag Scale"};
    Trackable tracker;
    int changed = 0;

    void SetUp() override
    {
        scale.pixelCount = 101;
        // pixelCount is a plain field, so the scale is told to update after it is assigned. The
        // signal is connected later and does not count this.
        scale.UpdateRange();
        scale.Changed.Connect(tracker, [this] { ++changed; });
    }
};

TEST_F(MagAxis, RowsAndLevels)
{
    struct Case {
        double pixel;
        double decibels;
    };
    // Row 0 is the top and holds the highest level. Row 50 is the middle: 50.4999 of 100.9998 is
    // half of the 120 dB, so -60.
    for (const Case& c : {Case{-0.4999, 0.0}, Case{100.4999, -120.0}, Case{50.0, -60.0}}) {
        EXPECT_NEAR(scale.PixelToDecibels(c.pixel, false), c.decibels, 1e-9);
        EXPECT_NEAR(scale.PixelToValue(c.pixel, false), c.decibels, 1e-9);
        EXPECT_NEAR(scale.DecibelsToPixel(c.decibels, false), c.pixel, 1e-9);
    }
    // Clamping a level gives the whole outer rows 0 and 100, not the edges 0.4999 beyond them.
    // Clamping a pixel gives the end levels themselves.
    EXPECT_EQ(scale.DecibelsToPixel(-130.0, true), 100.0);
    EXPECT_EQ(scale.ValueToPixel(10.0, true), 0.0);
    EXPECT_EQ(scale.PixelToDecibels(200.0, true), -120.0);
    EXPECT_EQ(scale.PixelToDecibels(-20.0, true), 0.0);
    EXPECT_LT(scale.PixelToDecibels(200.0, false), -120.0);
    EXPECT_NEAR(scale.PixelToAmplitude(-0.4999, false), 1.0, 1e-12);
    // 0.001 is 20 * log10(0.001) = -60 dB, the middle row again.
    EXPECT_NEAR(scale.AmplitudeToPixel(0.001, false), 50.0, 1e-9);
}

TEST(AmplitudeToDecibels, KnownValues)
{
    struct Case {
        double amplitude;
        double decibels;
    };
    // The result is 20 * log10(amplitude) with a floor of -400 dB. 1e-21 would be -420, and zero
    // and negative amplitudes have no logarithm, so all three end on the floor.
    for (const Case& c : {Case{1.0, 0.0}, Case{10.0, 20.0}, Case{0.5, -6.020599913279624}, Case{1e-21, -400.0},
                          Case{0.0, -400.0}, Case{-1.0, -400.0}}) {
        EXPECT_NEAR(AmplitudeToDecibels(c.amplitude), c.decibels, 1e-12) << c.amplitude;
    }
    // Below the floor the result is exactly 0, not the tiny power of ten the formula would give.
    EXPECT_EQ(DecibelsToAmplitude(-401.0), 0.0);
    EXPECT_NEAR(DecibelsToAmplitude(-6.020599913279624), 0.5, 1e-15);
}

TEST_F(MagAxis, RangeChangesAndTheirSignals)
{
    // Half a decibel is too narrow, so the default -120 to 0 stays and nothing is emitted. A width
    // of exactly 1, as in -60 to -59 below, is accepted.
    scale.SetRange(-60.0f, -59.5f);
    EXPECT_EQ(scale.GetRange(), std::make_pair(-120.0f, 0.0f));
    EXPECT_EQ(changed, 0);
    scale.SetRange(-120.0f, 0.0f);
    EXPECT_EQ(changed, 0);
    scale.SetRange(-60.0f, -59.0f);
    EXPECT_EQ(scale.GetRange(), std::make_pair(-60.0f, -59.0f));
    EXPECT_EQ(changed, 1);
    scale.SetRange(0.0f, -10.0f);
    EXPECT_EQ(scale.GetRange(), std::make_pair(1.0f, 0.0f));
    EXPECT_EQ(changed, 2);
    // A bound control moving one end emits once per change.
    scale.GetLowerParam()->SetValue(-90.0f);
    scale.GetUpperParam()->SetValue(6.0f);
    EXPECT_EQ(changed, 4);
    // An equal pair of levels puts every level on the bottom row's edge.
    scale.GetLowerParam()->SetValue(-30.0f);
    scale.GetUpperParam()->SetValue(-30.0f);
    // A range of zero width leaves nothing to divide by, so the level goes to the bottom edge,
    // 100.4999, even when clamping is asked for.
    EXPECT_EQ(scale.DecibelsToPixel(-30.0, false), 100 + 0.4999);
    EXPECT_EQ(scale.DecibelsToPixel(-80.0, true), 100 + 0.4999);
}

}  // namespace
}  // namespace UI
