/*
 * Turns a slider's value into text, reads typed text back into a value, and maps values to handle
 * positions. The linear scale runs MapBetweenRanges both ways between the parameter's range and 0
 * to 1. FormatReadout builds the readout in one go, while the inline editor's text takes two
 * steps: a format string is made first and the value is put through it later. The parsers give no
 * value instead of throwing when the text is no number.
 */
#include "flex/SliderText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <boost/lexical_cast.hpp>

namespace Brisvel {

float MapBetweenRanges(float x, value_range<float> from, value_range<float> to)
{
    // Written as a negation so that a NaN bound also takes this exit; it keeps the division below
    // away from zero as well.
    if (!(from.maximum > from.minimum) || to.IsEmpty())
        return to.minimum;
    const float t = (x - from.minimum) / (from.maximum - from.minimum);
    return t * (to.maximum - to.minimum) + to.minimum;
}

int32_t RoundToNearestInt(float x)
{
    return static_cast<int32_t>(x >= 0.0f ? x + 0.5f : x - 0.5f);
}

FloatScale FloatScale::Linear()
{
    FloatScale scale;
    scale.toPosition = [](float value, value_range<float> range) {
        return MapBetweenRanges(value, range, value_range<float>(0.0f, 1.0f));
    };
    scale.fromPosition = [](float position, value_range<float> range) {
        return MapBetweenRanges(position, value_range<float>(0.0f, 1.0f), range);
    };
    scale.name = String("linear");
    return scale;
}

namespace {

// The decimal digits of the integer part: 0 below 1 in magnitude. Computed on the double, so a
// value beyond the integer range still counts its digits instead of overflowing a conversion.
int IntegerDigits(float value)
{
    double whole = std::trunc(std::fabs(static_cast<double>(value)));
    if (!std::isfinite(whole))
        return 0;
    int digits = 0;
    while (whole >= 1.0) {
        // 1234.5 is cut to 1234 and then goes 123, 12, 1, 0, which counts four digits.
        whole = std::trunc(whole / 10.0);
        ++digits;
    }
    return digits;
}

}  // namespace

std::string FormatReadout(float value, const ReadoutFormat& format)
{
    std::string units;
    if (!format.units.empty())
        units = format.blankBeforeUnits ? " " + format.units : format.units;
    const char* sign = format.leadingPlus && value > 0.0f ? "+" : "";
    int decimals = std::max(format.decimals, 0);
    // With a precision of 4 and 2 decimals, 12.345 keeps both decimals, 123.45 keeps one and 12345
    // keeps none, since the difference stops at 0.
    if (format.precision)
        decimals = std::min(decimals, std::max(*format.precision - IntegerDigits(value), 0));
    return fmt::format("{}{:.{}f}{}", sign, value, decimals, units);
}

std::string InlineEditFormat(int decimals)
{
    return "{:." + std::to_string(std::max(decimals, 0)) + "f}";
}

std::string FormatInlineEdit(const std::string& format, float value)
{
    // fmt parses this format at run time and throws on a malformed one; two decimals stand in
    // then.
    try {
        return fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error&) {
        return fmt::format("{:.2f}", value);
    }
}

std::optional<float> ParseValueWithUnits(const String& text, const String& units)
{
    const String t = text.ToLower().Simplified();
    const auto convert = [](const String& rest, float factor) -> std::optional<float> {
        const std::optional<float> number = rest.ToFloat();
        if (!number)
            return std::nullopt;
        return *number * factor;
    };
    if (t.EndsWith(String("k")))
        return convert(t.Replace(String("k"), String("")), 1000.0f);
    if (units.IsEmpty())
        return std::nullopt;
    // The prefixed unit is tried before the plain one: "2 khz" also ends in "hz", and cutting just
    // that would leave "2 k", which is no number.
    const String kiloUnits = String("%1%2").Arg("k").Arg(units).ToLower();
    if (t.EndsWith(kiloUnits))
        return convert(t.Replace(kiloUnits, String("")), 1000.0f);
    const String lowerUnits = units.ToLower();
    if (t.EndsWith(lowerUnits))
        return convert(t.Replace(lowerUnits, String("")), 1.0f);
    return std::nullopt;
}

std::optional<float> ParsePlainFloat(const String& text)
{
    const std::string& bytes = text.Bytes();
    if (bytes.empty())
        return std::nullopt;
    const char last = bytes.back();
    if (last == '+' || last == '-' || last == 'e' || last == 'E')
        return std::nullopt;
    try {
        return boost::lexical_cast<float>(bytes);
    } catch (const boost::bad_lexical_cast&) {
        return std::nullopt;
    }
}

}  // namespace Brisvel
