#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"

namespace Brisvel {

// x carried from range a to range b: b's minimum when a is empty or of zero width, or when b is
// empty; otherwise linear, without clamping (a value outside a lands outside b).
float MapBetweenRanges(float x, value_range<float> from, value_range<float> to);

// Half away from zero, then toward zero: 2.5 gives 3, -2.5 gives -3.
int32_t RoundToNearestInt(float x);

// How a slider's handle position (0..1) and its parameter's value correspond. Both functions
// must be set; the default is linear over the parameter's range.
struct FloatScale {
    using Mapping = std::function<float(float, value_range<float>)>;

    static constexpr const char* kTypeName = "FloatScale";

    Mapping toPosition;
    Mapping fromPosition;
    String name;
    int32_t tag = 0;

    // Named "linear", tag 0.
    static FloatScale Linear();
};

struct FloatScalePropertyType {
    using ValueType = FloatScale;
    static std::string TypeName() { return FloatScale::kTypeName; }
};

struct IntPropertyType {
    using ValueType = int;
    static std::string TypeName() { return "Int"; }
};

// What a float readout shows beside the number.
struct ReadoutFormat {
    int decimals = 2;
    // Limits the significant digits: the decimals shrink by the digits of the integer part.
    std::optional<int> precision;
    bool leadingPlus = false;
    // Empty: no unit is shown.
    std::string units;
    bool blankBeforeUnits = true;
};

// The readout of a float value: an optional "+" for positive values, the number in fixed point
// and the unit. Negative decimal counts show none.
std::string FormatReadout(float value, const ReadoutFormat& format);

// The inline editor's format for a number of decimals ("{:.2f}" for 2; negative counts as 0).
std::string InlineEditFormat(int decimals);
// The value in such a format.
std::string FormatInlineEdit(const std::string& format, float value);

// A typed value with a "k" (thousands) suffix or the parameter's unit, in any case and with
// blanks around it; "2k", "2 kHz" and "440 Hz" read as 2000, 2000 and 440. No value without
// such a suffix or when what is left is no number.
std::optional<float> ParseValueWithUnits(const String& text, const String& units);

// The whole text as one float: decimal and exponent forms and the infinity and not-a-number
// words, no blanks around it, nothing ending in a sign or an exponent mark.
std::optional<float> ParsePlainFloat(const String& text);

}  // namespace Brisvel
