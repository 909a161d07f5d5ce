/*
 * Runs tables of inputs through the text and scale helpers of a slider: formatting a value for
 * display or inline editing, parsing typed text back into a number, mapping values to positions
 * and rounding. The helpers are called directly, without a slider or a window. Parsing has two
 * entry points that divide the work: one handles units and the thousands suffix, the other takes a
 * bare number. Both report unusable text as an empty optional instead of a number.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "flex/SliderText.h"

namespace {

using Brisvel::ReadoutFormat;

TEST(SliderReadoutText, DecimalsPrecisionSignAndUnits)
{
    // Fills a format from positional arguments, so each table row shows all its settings; a
    // precision of nullopt leaves the number of decimals alone in charge.
    const auto format = [](int decimals, std::optional<int> precision, bool plus, std::string units, bool blank) {
        ReadoutFormat f;
        f.decimals = decimals;
        f.precision = precision;
        f.leadingPlus = plus;
        f.units = std::move(units);
        f.blankBeforeUnits = blank;
        return f;
    };
    struct Case {
        float value;
        ReadoutFormat format;
        const char* expected;
    };
    // The precision counts digits on both sides of the point, with the decimals as upper limit. At
    // precision 4, 123.449 has three digits before the point and keeps one decimal, 1234.6 keeps
    // none and rounds to 1235, and 0.5 still stops at two. Digits before the point are never
    // dropped: 123456 stays whole, and the largest float needs all of its 39 digits. Zero gets no
    // plus sign, and negative decimals count as none.
    const Case cases[] = {
        {12.3449f, format(2, 4, false, "", true), "12.34"},
        {123.449f, format(2, 4, false, "", true), "123.4"},
        {1234.6f, format(2, 4, false, "", true), "1235"},
        {0.5f, format(2, 4, false, "", true), "0.50"},
        {-12.5f, format(2, 3, false, "", true), "-12.5"},
        {123456.0f, format(2, 4, false, "", true), "123456"},
        {0.5f, format(2, std::nullopt, true, "", true), "+0.50"},
        {0.0f, format(2, std::nullopt, true, "", true), "0.00"},
        {-3.0f, format(2, std::nullopt, true, "", true), "-3.00"},
        {-3.0f, format(2, std::nullopt, false, "dB", true), "-3.00 dB"},
        {-3.0f, format(2, std::nullopt, false, "dB", false), "-3.00dB"},
        {7.25f, format(0, std::nullopt, false, "%", true), "7 %"},
        {7.25f, format(-3, std::nullopt, false, "", true), "7"},
        {std::numeric_limits<float>::max(), format(2, 4, false, "", true), "340282346638528859811704183484516925440"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Brisvel::FormatReadout(c.value, c.format), c.expected);
    }
}

TEST(SliderReadoutText, InlineEditFormatHasTheDecimalsAsked)
{
    EXPECT_EQ(Brisvel::InlineEditFormat(2), "{:.2f}");
    EXPECT_EQ(Brisvel::FormatInlineEdit(Brisvel::InlineEditFormat(2), 0.123f), "0.12");
    EXPECT_EQ(Brisvel::FormatInlineEdit(Brisvel::InlineEditFormat(4), 0.123f), "0.1230");
    // Negative decimals are taken as zero here too, so 2.6 rounds to 3.
    EXPECT_EQ(Brisvel::FormatInlineEdit(Brisvel::InlineEditFormat(-1), 2.6f), "3");
}

TEST(SliderValueParsing, UnitsAndThousands)
{
    struct Case {
        const char* text;
        const char* units;
        std::optional<float> expected;
    };
    // A match needs the units or a k, in either case: "12" is refused with and without units to
    // look for, while "2k" passes although its units are dB. Each k is taken out and the remaining
    // digits are joined before the multiplication, so "1k5k" becomes 15 and then 15000, not
    // 1005000.
    const Case cases[] = {
        {"2k", "", 2000.0f},           {"2K", "dB", 2000.0f},
        {"2 kHz", "Hz", 2000.0f},      {"  2   KHZ ", "Hz", 2000.0f},
        {"440 Hz", "Hz", 440.0f},      {"440hz", "Hz", 440.0f},
        {"-6 dB", "dB", -6.0f},        {"1k5k", "", 15000.0f},
        {"1.5k", "", 1500.0f},         {"abck", "", std::nullopt},
        {"k", "", std::nullopt},       {"12", "Hz", std::nullopt},
        {"12", "", std::nullopt},      {"twelve Hz", "Hz", std::nullopt},
        {"12 dB", "Hz", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.units);
        EXPECT_EQ(Brisvel::ParseValueWithUnits(String(c.text), String(c.units)), c.expected);
    }
}

TEST(SliderValueParsing, PlainNumbers)
{
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // The whole text has to be the number: a space at either end, a trailing unit or an exponent
    // without digits gives no value.
    const Case cases[] = {
        {"12", 12.0f},        {"-2.5", -2.5f},       {"1e3", 1000.0f},      {"1E-2", 0.01f},
        {"1e", std::nullopt}, {"1e+", std::nullopt}, {"3-", std::nullopt},  {" 5", std::nullopt},
        {"5 ", std::nullopt}, {"", std::nullopt},    {"abc", std::nullopt}, {"12dB", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Brisvel::ParsePlainFloat(String(c.text)), c.expected);
    }
    // The words for the values that are no numbers: the callers decide what to do with them.
    const std::optional<float> infinite = Brisvel::ParsePlainFloat(String("inf"));
    ASSERT_TRUE(infinite.has_value());
    EXPECT_TRUE(std::isinf(*infinite));
    const std::optional<float> nan = Brisvel::ParsePlainFloat(String("nan"));
    ASSERT_TRUE(nan.has_value());
    // NaN compares unequal even to itself, so it has to be tested by class and cannot sit in the
    // table above.
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(SliderScale, LinearOverOrdinaryZeroWidthAndEmptyRanges)
{
    const Brisvel::FloatScale scale = Brisvel::FloatScale::Linear();
    EXPECT_EQ(scale.name, String("linear"));
    EXPECT_EQ(scale.tag, 0);
    struct Case {
        value_range<float> range;
        float value;
        float position;
    };
    // Positions are not clamped: 150 in a range of 0 to 100 gives 1.5. A range of zero width or
    // with its maximum below its minimum gives 0 for any value tried, which avoids a division by
    // zero.
    const Case toPosition[] = {
        {{0.0f, 100.0f}, 25.0f, 0.25f}, {{0.0f, 100.0f}, 150.0f, 1.5f}, {{-24.0f, 24.0f}, 0.0f, 0.5f},
        {{5.0f, 5.0f}, 5.0f, 0.0f},     {{5.0f, 5.0f}, 9.0f, 0.0f},     {{5.0f, 1.0f}, 3.0f, 0.0f},
    };
    for (const Case& c : toPosition) {
        SCOPED_TRACE(c.value);
        EXPECT_FLOAT_EQ(scale.toPosition(c.value, c.range), c.position);
    }
    EXPECT_FLOAT_EQ(scale.fromPosition(0.5f, {0.0f, 100.0f}), 50.0f);
    // The way back: 0.25 of a width of 48 is 12, and -24 + 12 = -12.
    EXPECT_FLOAT_EQ(scale.fromPosition(0.25f, {-24.0f, 24.0f}), -12.0f);
    // Into an empty range: its minimum.
    EXPECT_FLOAT_EQ(Brisvel::MapBetweenRanges(0.5f, {0.0f, 1.0f}, {5.0f, 1.0f}), 5.0f);
}

TEST(SliderScale, RoundingIsHalfAwayFromZero)
{
    struct Case {
        float x;
        int32_t expected;
    };
    // 2.5 and -2.5 tell this rule from the others: rounding halves to even would give 2 and -2,
    // and rounding halves upwards would give -2 for the negative one.
    for (const Case c :
         {Case{2.5f, 3}, Case{-2.5f, -3}, Case{0.49f, 0}, Case{-0.49f, 0}, Case{1.5f, 2}, Case{3.0f, 3}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Brisvel::RoundToNearestInt(c.x), c.expected);
    }
}

}  // namespace
