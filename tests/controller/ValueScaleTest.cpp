/*
 * Checks the conversions between slider positions and values for each scale type, in both
 * directions. Two tables pin single points of each curve, one per direction, and many rows of the
 * second are the first read backwards. A sweep over a list of scales then sends positions to
 * values and back, which catches directions that disagree between the pinned points. The remaining
 * tests cover a track with one position, signed positions and the texts that name the scales.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "controller/ValueScale.h"

namespace {

using UI::SliderScaleType;

// With this track a position is simply thousandths of the way along: 250 is a quarter and 500 the
// middle.
const value_range<unsigned int> kThousand{0, 1000};

struct ToValueCase {
    SliderScaleType type;
    // Used by the two ratio curves: the percentage of the track at which the value 1 sits. With 50
    // on this track, position 500 gives exactly 1.
    float inverseRatioPercent;
    value_range<float> values;
    unsigned int position;
    float expected;
    // Largest allowed difference, inclusive, so 0 demands the exact value.
    float tolerance;
};

TEST(ValueScaleTest, PositionToValueFollowsEachCurve)
{
    // Log at 500 is 20 * 1000^0.5 = 632.456. RatioLinear is even in 1/value below 1, so 250 lies
    // midway between 4 and 1, and 1/2.5 = 0.4; above 1 it is linear, so 700 gives 1 + 0.4 * 19 =
    // 8.6. The root curves raise the signed distance from the centre to a power: SquareRoot at 100
    // is 0.8 below centre, giving -0.64 * 100 = -64.
    const ToValueCase cases[] = {
        {SliderScaleType::Linear, 0, {-10, 10}, 250, -5.0f, 1e-5f},
        {SliderScaleType::Log, 0, {20, 20000}, 500, 632.456f, 0.01f},
        {SliderScaleType::Log, 0, {20, 20000}, 0, 20.0f, 1e-3f},
        {SliderScaleType::Log, 0, {20, 20000}, 1000, 20000.0f, 0.05f},
        // A range that starts at 0 is taken as [10, 110] and mapped back.
        {SliderScaleType::Log, 0, {0, 100}, 500, 23.166f, 0.01f},
        {SliderScaleType::Log, 0, {0, 100}, 0, 0.0f, 1e-4f},
        {SliderScaleType::Log, 0, {0, 100}, 1000, 100.0f, 1e-3f},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 250, 0.4f, 1e-5f},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 700, 8.6f, 1e-4f},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 500, 1.0f, 0.0f},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 0, 0.25f, 1e-6f},
        {SliderScaleType::RatioLog, 50, {0.25f, 20}, 250, 0.5f, 1e-5f},
        {SliderScaleType::RatioLog, 50, {0.25f, 20}, 1000, 20.0f, 1e-3f},
        {SliderScaleType::SquareRoot, 0, {-100, 100}, 100, -64.0f, 1e-3f},
        {SliderScaleType::SquareRoot, 0, {-100, 100}, 300, -16.0f, 1e-3f},
        {SliderScaleType::SquareRoot, 0, {-100, 100}, 700, 16.0f, 1e-3f},
        {SliderScaleType::CubeRoot, 0, {-8, 8}, 750, 1.0f, 1e-4f},
        {SliderScaleType::QuarticRoot, 0, {-100, 100}, 100, -40.96f, 1e-3f},
        {SliderScaleType::MirroredLog, 0, {-100, 100}, 500, 0.0f, 0.0f},
        {SliderScaleType::MirroredLog, 0, {-100, 100}, 300, -16.095f, 0.01f},
        {SliderScaleType::MirroredLog, 0, {-100, 100}, 700, 16.095f, 0.01f},
        {SliderScaleType::MirroredLog, 0, {-100, 100}, 0, -100.0f, 0.0f},
        {SliderScaleType::MirroredLog, 0, {-100, 100}, 1000, 100.0f, 0.0f},
        {SliderScaleType::MirroredLog, 0, {-10, 1000}, 250, 0.0f, 0.0f},
        {SliderScaleType::MirroredLog, 0, {1, 10}, 400, 0.0f, 0.0f},
        // Both logarithms are 0, so the centre is the bottom end and the rest is non-negative.
        {SliderScaleType::MirroredLog, 0, {-1, 1}, 1, 0.0f, 0.01f},
        // Type values past the last curve are read as the mirrored log.
        {static_cast<SliderScaleType>(42), 0, {-100, 100}, 700, 16.095f, 0.01f},
        // Positions outside the track are clamped first.
        {SliderScaleType::Linear, 0, {0, 1}, 5000, 1.0f, 0.0f},
    };
    // MirroredLog puts 0 where the logarithms of the two ends divide the track: for [-10, 1000]
    // they are 1 and 3, so 0 sits at 1/4, position 250. On each side the curve is a logarithm
    // shifted by 10: for [-100, 100] position 700 is 0.4 of the upper half, and 10 * (11^0.4 - 1)
    // = 16.095.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " position " << c.position
                                        << " over [" << c.values.minimum << ", " << c.values.maximum << "]");
        EXPECT_NEAR(UI::ScalePositionToValue(c.type, c.position, c.inverseRatioPercent, kThousand, c.values),
                    c.expected, c.tolerance);
    }
}

struct ToPositionCase {
    SliderScaleType type;
    float inverseRatioPercent;
    value_range<float> values;
    float value;
    // Positions are whole numbers, so they are compared exactly and need no tolerance.
    unsigned int expected;
};

TEST(ValueScaleTest, ValueToPositionFollowsEachCurve)
{
    // Values beyond the range land on the nearer end: 99 in [-10, 10] gives 1000, and 0.1 and -3
    // in [0.25, 20] give 0. The result has to be rounded, not cut off: 23.166 on the log scale
    // over [0, 100] comes out at about 499.997 and must give 500. RatioLog with 25 percent shows
    // the value 1 moving to position 250.
    const ToPositionCase cases[] = {
        {SliderScaleType::Linear, 0, {-10, 10}, -5, 250},
        {SliderScaleType::Linear, 0, {-10, 10}, 99, 1000},
        {SliderScaleType::Log, 0, {20, 20000}, 632.46f, 500},
        {SliderScaleType::Log, 0, {0, 100}, 23.166f, 500},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 0.4f, 250},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 1.0f, 500},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 8.6f, 700},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 0.25f, 0},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, 0.1f, 0},
        {SliderScaleType::RatioLinear, 50, {0.25f, 20}, -3.0f, 0},
        {SliderScaleType::RatioLog, 50, {0.25f, 20}, 0.5f, 250},
        {SliderScaleType::RatioLog, 25, {0.25f, 20}, 1.0f, 250},
        {SliderScaleType::SquareRoot, 0, {-100, 100}, -64, 100},
        {SliderScaleType::QuarticRoot, 0, {-100, 100}, -40.96f, 100},
        {SliderScaleType::MirroredLog, 0, {-100, 100}, 0, 500},
        {SliderScaleType::MirroredLog, 0, {-100, 100}, -16.095f, 300},
        {SliderScaleType::MirroredLog, 0, {-10, 1000}, 0, 250},
        {SliderScaleType::MirroredLog, 0, {1, 10}, 5, 0},
        // A NaN must not reach the integer conversion; it lands on the bottom end.
        {SliderScaleType::Linear, 0, {-10, 10}, NAN, 0},
        {SliderScaleType::Log, 0, {20, 20000}, NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " value " << c.value);
        EXPECT_EQ(UI::ScaleValueToPosition(c.type, c.value, c.inverseRatioPercent, kThousand, c.values), c.expected);
    }
}

struct Scale {
    SliderScaleType type;
    float inverseRatioPercent;
    value_range<float> values;
};

// The ranges differ in kind as well as in size: symmetric about 0, starting at 0, uneven about 0
// and wholly positive. Log over [-50, 50] is included because a logarithm cannot take such a range
// without shifting it first.
const Scale kScales[] = {
    {SliderScaleType::Linear, 0, {-24, 24}},        {SliderScaleType::Log, 0, {20, 20000}},
    {SliderScaleType::Log, 0, {-50, 50}},           {SliderScaleType::RatioLinear, 50, {0.25f, 20}},
    {SliderScaleType::RatioLinear, 30, {0.5f, 8}},  {SliderScaleType::RatioLog, 50, {0.25f, 20}},
    {SliderScaleType::SquareRoot, 0, {-100, 100}},  {SliderScaleType::SquareRoot, 0, {0, 4}},
    {SliderScaleType::CubeRoot, 0, {-100, 100}},    {SliderScaleType::QuarticRoot, 0, {-100, 100}},
    {SliderScaleType::MirroredLog, 0, {-100, 100}}, {SliderScaleType::MirroredLog, 0, {-10, 1000}},
    {SliderScaleType::MirroredLog, 0, {0, 100}},
};

// Every position maps to a value that maps back to the same position, up to one step for the
// float rounding on the way; the ends map to the ends of the value range.
TEST(ValueScaleTest, PositionsSurviveTheRoundTripAndEndsMeetEnds)
{
    for (const auto& s : kScales) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(s.type) << " over [" << s.values.minimum << ", "
                                        << s.values.maximum << "]");
        for (unsigned int p = 0; p <= 1000; p += 5) {
            const float v = UI::ScalePositionToValue(s.type, p, s.inverseRatioPercent, kThousand, s.values);
            const unsigned int back = UI::ScaleValueToPosition(s.type, v, s.inverseRatioPercent, kThousand, s.values);
            // Both sides become int before subtracting; in unsigned arithmetic 4 - 5 would wrap to
            // a huge number and one step down would look like a failure.
            ASSERT_LE(std::abs(static_cast<int>(back) - static_cast<int>(p)), 1) << "position " << p << " value " << v;
        }
        // The tolerance grows with the range, since float error does: about 0.2 for [20, 20000]
        // but 0.00048 for [-24, 24].
        const float span = s.values.maximum - s.values.minimum;
        EXPECT_NEAR(UI::ScalePositionToValue(s.type, 0, s.inverseRatioPercent, kThousand, s.values), s.values.minimum,
                    span * 1e-5f);
        EXPECT_NEAR(UI::ScalePositionToValue(s.type, 1000, s.inverseRatioPercent, kThousand, s.values),
                    s.values.maximum, span * 1e-5f);
        // The ends get no one-step allowance: the smallest and largest values must reach the very
        // first and last positions.
        EXPECT_EQ(UI::ScaleValueToPosition(s.type, s.values.minimum, s.inverseRatioPercent, kThousand, s.values), 0u);
        EXPECT_EQ(UI::ScaleValueToPosition(s.type, s.values.maximum, s.inverseRatioPercent, kThousand, s.values),
                  1000u);
    }
}

// With equal ends the track has length 0, so a position cannot be expressed as a fraction of it.
// The bottom value and the one position are expected, with no division by zero leaking out.
TEST(ValueScaleTest, SinglePositionTrackMapsEverythingToItsStart)
{
    const value_range<unsigned int> point{7, 7};
    const value_range<float> values{-100, 100};
    for (auto type : {SliderScaleType::Linear, SliderScaleType::Log, SliderScaleType::SquareRoot,
                      SliderScaleType::CubeRoot, SliderScaleType::QuarticRoot, SliderScaleType::MirroredLog}) {
        SCOPED_TRACE(static_cast<int>(type));
        // 0 and 100 lie outside [7, 7] and have to give the same value as 7 itself.
        for (unsigned int p : {0u, 7u, 100u})
            EXPECT_NEAR(UI::ScalePositionToValue(type, p, 0, point, values), -100.0f, 1e-3f);
        for (float v : {-100.0f, 0.0f, 55.0f})
            EXPECT_EQ(UI::ScaleValueToPosition(type, v, 0, point, values), 7u);
    }
}

// Positions may be negative here. On [-500, 500] position 0 is the middle, so it must give the
// same 632.456 as position 500 on the unsigned track.
TEST(ValueScaleTest, KnobVariantWorksWithSignedPositions)
{
    const value_range<int32_t> positions{-500, 500};
    const value_range<float> values{20, 20000};
    EXPECT_NEAR(UI::LogScalePositionToValue(0, positions, values), 632.456f, 0.01f);
    EXPECT_EQ(UI::ScaleValueToPositionPrecise(SliderScaleType::Log, 632.46f, 0, positions, values), 0);
    EXPECT_EQ(UI::ScaleValueToPositionPrecise(SliderScaleType::Linear, 20, 0, positions, values), -500);

    const value_range<float> mirrored{-100, 100};
    for (int32_t p = -500; p <= 500; p += 50) {
        SCOPED_TRACE(p);
        // The way out calls the function of the one curve directly, while the way back picks the
        // curve by its type, so the two entry points are checked against each other.
        const float v = UI::MirroredLogScalePositionToValue(p, positions, mirrored);
        EXPECT_NEAR(UI::ScaleValueToPositionPrecise(SliderScaleType::MirroredLog, v, 0, positions, mirrored), p, 1);
        const float q = UI::QuarticRootScalePositionToValue(p, positions, mirrored);
        EXPECT_NEAR(UI::ScaleValueToPositionPrecise(SliderScaleType::QuarticRoot, q, 0, positions, mirrored), p, 1);
        const float c = UI::CubeRootScalePositionToValue(p, positions, mirrored);
        EXPECT_NEAR(UI::ScaleValueToPositionPrecise(SliderScaleType::CubeRoot, c, 0, positions, mirrored), p, 1);
    }
    // -250 is a quarter of the way along and 50 percent puts the value 1 at position 0, so this is
    // the logarithmic midpoint of 0.25 and 1, which is 0.5.
    EXPECT_NEAR(UI::RatioLogScalePositionToValue(-250, 50, positions, {0.25f, 20}), 0.5f, 1e-5f);
}

TEST(ValueScaleTest, ScaleTypeNamesAreTheLayoutTexts)
{
    EXPECT_EQ(UI::SliderScaleTypeName(SliderScaleType::RatioLog), "Ratio - Log");
    EXPECT_EQ(UI::SliderScaleTypeName(SliderScaleType::MirroredLog), "Mirrored Log");
    // A value past the last type has no name and gives a null text, unlike the conversions, which
    // read such a value as the mirrored log.
    EXPECT_TRUE(UI::SliderScaleTypeName(static_cast<SliderScaleType>(8)).IsNull());
    EXPECT_EQ(UI::SliderScaleTypeFromName("Quartic Root"), SliderScaleType::QuarticRoot);
    // Names are matched with exact case; an unknown one gives nullopt and not a default scale.
    EXPECT_EQ(UI::SliderScaleTypeFromName("quartic root"), std::nullopt);
}

}  // namespace
