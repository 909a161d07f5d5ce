/*
 * Converts between control positions and values along eight curves, in both directions. The public
 * functions widen their positions to 64-bit pairs, run a shared routine, and saturate a resulting
 * position to its return type. Linear, logarithmic and root curves interpolate over the whole
 * range, while the ratio and mirrored curves split it at a centre, standing for 1 or 0, and
 * reflect the lower part onto a rising curve. Nothing is stored between calls.
 */
#include "controller/ValueScale.h"

#include <array>
#include <cmath>
#include <limits>

#include "QxBase/Util/SafeLog10.h"

namespace UI {

namespace {

// Positions are carried as 64-bit integers, so that the unsigned positions of sliders and the signed
// ones of knobs share one implementation and "pmin + C - p" cannot wrap. All value arithmetic is in
// 32-bit float, as the controls and their stored layouts expect.
using Pos = int64_t;

struct Positions {
    Pos minimum;
    Pos maximum;
};

// Floats hold every whole number only up to 16777216, so larger neighbouring positions can come
// out equal here.
float F(Pos p)
{
    return static_cast<float>(p);
}

// Halves away from zero. A NaN or a value beyond the integer range cannot be converted as such;
// NaN gives 0 and the rest saturates, so a degenerate range never produces undefined behaviour.
Pos Nearest(float x)
{
    if (std::isnan(x))
        return 0;
    // Lies below the 64-bit maximum of about 9.22e18, so the casts below stay in range.
    constexpr float limit = 4.0e18f;
    if (x >= limit)
        return static_cast<Pos>(limit);
    if (x <= -limit)
        return -static_cast<Pos>(limit);
    return x >= 0.0f ? static_cast<Pos>(x + 0.5f) : static_cast<Pos>(x - 0.5f);
}

// Maps x from [a0, a1] to [b0, b1] without clamping. The equal-ends test avoids a division by
// zero: a one-point source range gives b0.
float Lerp(float x, float a0, float a1, float b0, float b1)
{
    if (a0 == a1)
        return b0;
    return b0 + (x - a0) / (a1 - a0) * (b1 - b0);
}

Pos ClampPosition(Pos p, Positions range)
{
    if (p < range.minimum)
        return range.minimum;
    if (p > range.maximum)
        return range.maximum;
    return p;
}

// Written so that a NaN passes unchanged, like the parameters' own clamp.
float ClampValue(float v, float minimum, float maximum)
{
    if (v < minimum)
        return minimum;
    return maximum < v ? maximum : v;
}

// pow gives NaN for a negative base with a fractional exponent, so the magnitude's root is taken
// and the sign put back: -4 with k = 0.5 gives -2.
float SignedRoot(float x, float k)
{
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    return sign * std::pow(std::fabs(x), k);
}

constexpr float kSquareRoot = 0.5f;
constexpr float kCubeRoot = 0.33333334f;
constexpr float kQuarticRoot = 0.25f;

// A value range that starts at or below zero is moved up until its start is a tenth of its span,
// so that its logarithm exists; values are mapped back onto the original range afterwards.
struct LogRange {
    float a0, a1;  // adjusted range
    float l0, l1;  // its logarithms
};

LogRange MakeLogRange(float vmin, float vmax)
{
    LogRange r{vmin, vmax, 0.0f, 0.0f};
    // Both ends move by the same d, which keeps the span: -10 to 10 has d = 2 + 10 = 12 and
    // becomes 2 to 22. A range that starts above zero is used as it is.
    if (!(vmin > 0.0f)) {
        const float d = (vmax - vmin) / 10.0f - vmin;
        r.a0 = (vmax - vmin) / 10.0f;
        r.a1 = vmax + d;
    }
    r.l0 = SafeLog10(r.a0);
    r.l1 = SafeLog10(r.a1);
    return r;
}

// Interpolates in the logarithm, then undoes the shift of MakeLogRange. Values 0 to 10 are
// adjusted to 1 to 11, so position 50 of 0 to 100 gives 10^0.52, about 3.32, and returns about
// 2.32.
float LogToValue(Pos p, Positions positions, float vmin, float vmax)
{
    const LogRange r = MakeLogRange(vmin, vmax);
    p = ClampPosition(p, positions);
    const float t = Lerp(F(p), F(positions.minimum), F(positions.maximum), r.l0, r.l1);
    return Lerp(std::pow(10.0f, t), r.a0, r.a1, vmin, vmax);
}

// Inverse of LogToValue, left unrounded for the callers to round. Clamping comes before the shift,
// which keeps the logarithm's input inside the adjusted range.
float LogToPosition(float v, float vmin, float vmax, Positions positions)
{
    const LogRange r = MakeLogRange(vmin, vmax);
    const float c = ClampValue(v, vmin, vmax);
    const float a = Lerp(c, vmin, vmax, r.a0, r.a1);
    return Lerp(SafeLog10(a), r.l0, r.l1, F(positions.minimum), F(positions.maximum));
}

// The position that stands for value 1 on the ratio curves: 25 percent of positions 0 to 200 gives
// 50.
Pos RatioCentre(Positions p, float inverseRatioPercent)
{
    return Nearest(F(p.minimum) + (F(p.maximum) - F(p.minimum)) * inverseRatioPercent / 100.0f);
}

// The position of value 0, placed by the logarithms of both magnitudes: for values -100 to 1000
// they are 2 and 3, so positions 0 to 100 split at 40. An end that is itself zero takes the
// matching end position directly.
Pos MirroredCentre(Positions p, float vmin, float vmax)
{
    if (vmax == 0.0f)
        return p.maximum;
    if (vmin == 0.0f)
        return p.minimum;
    return Nearest(Lerp(0.0f, -SafeLog10(-vmin), SafeLog10(vmax), F(p.minimum), F(p.maximum)));
}

// The result is still in root space; PositionToValue raises it back to the power.
float RootPositionToValue(Pos p, Positions positions, float vmin, float vmax, float k)
{
    p = ClampPosition(p, positions);
    return Lerp(F(p), F(positions.minimum), F(positions.maximum), SignedRoot(vmin, k), SignedRoot(vmax, k));
}

float MirroredLogPositionToValue(Pos p, Positions positions, float vmin, float vmax)
{
    // Without a zero in the value range there is no centre to mirror about.
    if (vmin > 0.0f || vmax < 0.0f)
        return 0.0f;
    if (p < positions.minimum)
        return vmin;
    if (p > positions.maximum)
        p = positions.maximum;
    if (p == positions.minimum)
        return vmin;
    if (p == positions.maximum)
        return vmax;
    const Pos m = MirroredCentre(positions, vmin, vmax);
    if (p == m)
        return 0.0f;
    if (p > m)
        return LogToValue(p, {m, positions.maximum}, 0.0f, vmax);
    // The negative side reuses the rising curve: with minimum 0 and centre 40, position 10 is
    // reflected to 30, looked up in 0 to -vmin and negated.
    return -LogToValue(positions.minimum + m - p, {positions.minimum, m}, 0.0f, -vmin);
}

float RatioLogPositionToValue(Pos p, float inverseRatioPercent, Positions positions, float vmin, float vmax)
{
    p = ClampPosition(p, positions);
    const Pos c = RatioCentre(positions, inverseRatioPercent);
    if (p == c)
        return 1.0f;
    if (p > c)
        return LogToValue(p, {c, positions.maximum}, 1.0f, vmax);
    // Below the centre the reciprocal runs logarithmically from 1 to 1 / vmin. With vmin 0.1,
    // minimum 0 and centre 50, position 20 reflects to 30, gives 10^0.6, about 3.98, and returns
    // about 0.251.
    return 1.0f / LogToValue(positions.minimum + c - p, {positions.minimum, c}, 1.0f, 1.0f / vmin);
}

// Any number above 6 selects the mirrored logarithmic curve, so a value beyond the name table
// still converts.
uint32_t Curve(SliderScaleType type)
{
    const auto t = static_cast<uint32_t>(type);
    return t > 6 ? 7u : t;
}

float PositionToValue(SliderScaleType type, Pos p, float inverseRatioPercent, Positions positions,
                      value_range<float> values)
{
    const float vmin = values.minimum;
    const float vmax = values.maximum;
    const uint32_t curve = Curve(type);
    if (curve == 7)
        return MirroredLogPositionToValue(p, positions, vmin, vmax);
    p = ClampPosition(p, positions);
    switch (curve) {
    case 0:
        return Lerp(F(p), F(positions.minimum), F(positions.maximum), vmin, vmax);
    case 1:
        return LogToValue(p, positions, vmin, vmax);
    case 2: {
        const Pos c = RatioCentre(positions, inverseRatioPercent);
        if (p == c)
            return 1.0f;
        if (p > c)
            return Lerp(F(p), F(c), F(positions.maximum), 1.0f, vmax);
        // Here the reciprocal is linear: with vmin 0.25, minimum 0 and centre 50, position 25 lies
        // half way from 1 to 4, at 2.5, and returns 0.4.
        return 1.0f / Lerp(F(positions.minimum + c - p), F(positions.minimum), F(c), 1.0f, 1.0f / vmin);
    }
    case 3:
        return RatioLogPositionToValue(p, inverseRatioPercent, positions, vmin, vmax);
    case 4: {
        const float s = RootPositionToValue(p, positions, vmin, vmax, kSquareRoot);
        // An even power loses the sign, so it is multiplied back in: -1.4 becomes -1.96. The cube
        // below keeps its sign by itself.
        return (s < 0.0f ? -1.0f : 1.0f) * s * s;
    }
    case 5: {
        const float s = RootPositionToValue(p, positions, vmin, vmax, kCubeRoot);
        return s * s * s;
    }
    default: {
        const float s = RootPositionToValue(p, positions, vmin, vmax, kQuarticRoot);
        return (s < 0.0f ? -1.0f : 1.0f) * s * s * s * s;
    }
    }
}

Pos ValueToPosition(SliderScaleType type, float v, float inverseRatioPercent, Positions positions,
                    value_range<float> values)
{
    const float vmin = values.minimum;
    const float vmax = values.maximum;
    const Pos pmin = positions.minimum;
    const uint32_t curve = Curve(type);
    if (curve == 7 && (vmin > 0.0f || vmax < 0.0f))
        return 0;
    // A NaN would otherwise slip through the value clamp and become an undefined integer.
    if (std::isnan(v))
        return pmin;
    const float c = ClampValue(v, vmin, vmax);
    const float pminF = F(pmin);
    const float pmaxF = F(positions.maximum);
    switch (curve) {
    case 0:
        return Nearest(Lerp(c, vmin, vmax, pminF, pmaxF));
    case 1:
        return Nearest(LogToPosition(c, vmin, vmax, positions));
    case 2:
    case 3: {
        // The lower part works on 1 / c, which needs a value above zero; the rest goes to the
        // start.
        if (c <= 0.0f)
            return pmin;
        const Pos centre = RatioCentre(positions, inverseRatioPercent);
        if (c == 1.0f)
            return centre;
        if (curve == 2) {
            if (c > 1.0f)
                return Nearest(Lerp(ClampValue(c, 1.0f, vmax), 1.0f, vmax, F(centre), pmaxF));
            // Undoes the reflection of PositionToValue: 0.4 with vmin 0.25 has reciprocal 2.5,
            // half way from 1 to 4, hence 25 of a centre at 50, and 0 + 50 - 25 is 25 again.
            return pmin + centre -
                   Nearest(Lerp(ClampValue(1.0f / c, 1.0f, 1.0f / vmin), 1.0f, 1.0f / vmin, pminF, F(centre)));
        }
        if (c > 1.0f)
            return Nearest(LogToPosition(c, 1.0f, vmax, {centre, positions.maximum}));
        return pmin + centre - Nearest(LogToPosition(1.0f / c, 1.0f, 1.0f / vmin, {pmin, centre}));
    }
    case 4:
    case 5:
    case 6: {
        const float k = curve == 4 ? kSquareRoot : curve == 5 ? kCubeRoot : kQuarticRoot;
        return Nearest(Lerp(SignedRoot(c, k), SignedRoot(vmin, k), SignedRoot(vmax, k), pminF, pmaxF));
    }
    default: {
        const Pos m = MirroredCentre(positions, vmin, vmax);
        if (c == 0.0f)
            return m;
        if (c > 0.0f)
            return Nearest(LogToPosition(c, 0.0f, vmax, {m, positions.maximum}));
        return pmin + m - Nearest(LogToPosition(-c, 0.0f, -vmin, {pmin, m}));
    }
    }
}

Positions Signed(value_range<int32_t> p)
{
    return {p.minimum, p.maximum};
}
Positions Unsigned(value_range<unsigned int> p)
{
    return {p.minimum, p.maximum};
}

// Compares in 64 bits before narrowing, so -3 becomes 0 for an unsigned target instead of wrapping
// to a huge number.
template <typename T>
T Saturate(Pos p)
{
    if (p < static_cast<Pos>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (p > static_cast<Pos>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(p);
}

// The index is the numeric value of SliderScaleType, and the curve cases above follow the same
// numbers, so the order here must not change alone.
constexpr std::array<const char*, 8> kScaleTypeNames = {
    "Linear", "Log", "Ratio - Linear", "Ratio - Log", "Square Root", "Cube Root", "Quartic Root", "Mirrored Log",
};

}  // namespace

String SliderScaleTypeName(SliderScaleType type)
{
    const auto index = static_cast<uint32_t>(type);
    return index < kScaleTypeNames.size() ? String(kScaleTypeNames[index]) : String();
}

std::optional<SliderScaleType> SliderScaleTypeFromName(const String& name)
{
    for (uint32_t i = 0; i < kScaleTypeNames.size(); ++i) {
        if (name == kScaleTypeNames[i])
            return static_cast<SliderScaleType>(i);
    }
    return std::nullopt;
}

float ScalePositionToValue(SliderScaleType type, unsigned int position, float inverseRatioPercent,
                           value_range<unsigned int> positions, value_range<float> values)
{
    return PositionToValue(type, position, inverseRatioPercent, Unsigned(positions), values);
}

unsigned int ScaleValueToPosition(SliderScaleType type, float value, float inverseRatioPercent,
                                  value_range<unsigned int> positions, value_range<float> values)
{
    return Saturate<unsigned int>(ValueToPosition(type, value, inverseRatioPercent, Unsigned(positions), values));
}

int32_t ScaleValueToPositionPrecise(SliderScaleType type, float value, float inverseRatioPercent,
                                    value_range<int32_t> positions, value_range<float> values)
{
    return Saturate<int32_t>(ValueToPosition(type, value, inverseRatioPercent, Signed(positions), values));
}

float LogScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values)
{
    return LogToValue(position, Signed(positions), values.minimum, values.maximum);
}

float RatioLogScalePositionToValue(int32_t position, float inverseRatioPercent, value_range<int32_t> positions,
                                   value_range<float> values)
{
    return RatioLogPositionToValue(position, inverseRatioPercent, Signed(positions), values.minimum, values.maximum);
}

// The root curves do not use the ratio, so 0 is passed for it.
float CubeRootScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values)
{
    return PositionToValue(SliderScaleType::CubeRoot, position, 0.0f, Signed(positions), values);
}

float QuarticRootScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values)
{
    return PositionToValue(SliderScaleType::QuarticRoot, position, 0.0f, Signed(positions), values);
}

float MirroredLogScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values)
{
    return MirroredLogPositionToValue(position, Signed(positions), values.minimum, values.maximum);
}

}  // namespace UI
