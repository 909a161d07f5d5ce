#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/meter/LevelIndicator.h"

namespace {

using UI::LevelIndicator;
using Colour = LevelIndicator::Colour;

constexpr int32_t kBelow = 1, kOutside = 2, kTarget = 3;

// Near gradient 100..109, far gradient 200..209, zones every few dB around -25..-20.
LevelIndicator MakeIndicator()
{
    LevelIndicator indicator;
    const float thresholds[] = {-60.0f, -40.0f, -30.0f, -25.0f, -20.0f, -15.0f, -10.0f};
    std::copy(std::begin(thresholds), std::end(thresholds), indicator.thresholds);
    indicator.belowColour = {kBelow, true};
    indicator.outsideColour = {kOutside, true};
    indicator.targetColour = {kTarget, true};
    for (int i = 0; i < 10; ++i) {
        indicator.nearGradient.push_back(100 + i);
        indicator.farGradient.push_back(200 + i);
    }
    return indicator;
}

TEST(LevelIndicatorZones, ThresholdsCloseTheZoneBelowThemExceptTheFloor)
{
    const LevelIndicator indicator = MakeIndicator();
    struct Case {
        float value;
        int32_t colour;
    };
    const Case cases[] = {
        {-60.01f, kBelow},
        // The floor itself is already outside (low).
        {-60.0f, kOutside},
        {-40.0f, kOutside},
        // Low gradient zones run from index 9 at their bottom to 0 at their top.
        {-39.9f, 209},
        {-30.0f, 200},
        {-29.9f, 109},
        {-25.0f, 100},
        {-24.9f, kTarget},
        {-20.0f, kTarget},
        {-19.9f, 100},
        {-15.0f, 109},
        // A high far zone three tenths of the way up: int(9 x 0.3) = 2.
        {-13.5f, 202},
        {-10.0f, 209},
        {-9.9f, kOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(indicator.ZoneColour(c.value), (Colour{c.colour, true}));
    }
}

TEST(LevelIndicatorZones, EqualBoundsAndDisorderedThresholds)
{
    LevelIndicator indicator = MakeIndicator();
    // A zone of zero width (its bottom and top equal) cannot hold a value; the next one up takes
    // the index from its own bounds.
    indicator.thresholds[LevelIndicator::kUpperMiddle] = -20.0f;
    EXPECT_EQ(indicator.ZoneColour(-20.0f), (Colour{kTarget, true}));
    EXPECT_EQ(indicator.ZoneColour(-18.0f), (Colour{201, true}));

    // Whatever the order of the thresholds, every number lies below the floor, above the top or
    // on a rising step between them; only a value that is no number is in no zone.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(indicator.FindZone(nan), LevelIndicator::Zone::kNone);
    EXPECT_FALSE(indicator.ZoneColour(nan).valid);
}

// The owner's part: store what was shown after every look-up.
Colour Show(LevelIndicator& indicator, float value)
{
    const Colour colour = indicator.AnimatedZoneColour(value);
    indicator.lastColour = colour.colour;
    indicator.lastValue = value;
    return colour;
}

TEST(LevelIndicatorAnimation, FallingIntoALowNearZoneStepsThroughItsGradientThenHolds)
{
    LevelIndicator indicator = MakeIndicator();
    Show(indicator, -22.0f);  // target band: holds the target colour while animating
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Show(indicator, -22.0f).colour, kTarget);
    ASSERT_FALSE(indicator.animating);

    std::vector<int32_t> shown;
    for (int i = 0; i < 11; ++i)
        shown.push_back(Show(indicator, -27.0f).colour);
    // From colour 1 up to 9 over eight further calls; then the stopped animation holds it.
    const std::vector<int32_t> expected = {101, 102, 103, 104, 105, 106, 107, 108, 109, 109, 101};
    EXPECT_EQ(shown, expected);
}

TEST(LevelIndicatorAnimation, TheDirectionOfTheMovePicksTheEndTheWalkStartsFrom)
{
    LevelIndicator indicator = MakeIndicator();
    indicator.lastValue = -35.0f;
    // Rising in a low zone moves towards the target band: the walk starts at the far end, where
    // the stop check (which comes before each step) ends it at once; the colour holds one call.
    std::vector<int32_t> shown;
    for (int i = 0; i < 4; ++i)
        shown.push_back(Show(indicator, -27.0f).colour);
    EXPECT_EQ(shown, (std::vector<int32_t>{109, 109, 101, 102}));

    // Rising in a high zone moves away: from 1 upwards.
    LevelIndicator high = MakeIndicator();
    high.lastValue = -22.0f;
    EXPECT_EQ(Show(high, -12.0f).colour, 201);
    EXPECT_EQ(Show(high, -12.0f).colour, 202);
}

TEST(LevelIndicatorAnimation, PlainZonesAnswerAtOnceAndInvalidColoursFallBack)
{
    LevelIndicator indicator = MakeIndicator();
    EXPECT_EQ(Show(indicator, -70.0f), (Colour{kBelow, true}));
    EXPECT_FALSE(indicator.animating);
    EXPECT_EQ(Show(indicator, -5.0f), (Colour{kOutside, true}));
    EXPECT_FALSE(indicator.animating);

    // An outside colour the owner left unset shows the last colour instead.
    indicator.outsideColour = {};
    EXPECT_EQ(Show(indicator, -50.0f), (Colour{kOutside, true}));
    indicator.lastColour = 77;
    EXPECT_EQ(indicator.AnimatedZoneColour(-50.0f), (Colour{77, true}));
}

}  // namespace
