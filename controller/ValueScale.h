#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"

// Translation between the integer position of a slider or knob and a float parameter value, along
// one of eight curves. The curve is picked per control by its "Scale Type" property.
namespace UI {

enum class SliderScaleType : uint32_t {
    Linear = 0,
    Log = 1,
    RatioLinear = 2,
    RatioLog = 3,
    SquareRoot = 4,
    CubeRoot = 5,
    QuarticRoot = 6,
    MirroredLog = 7,
};

// The names under which a scale type is written in layouts and the style sheet ("Ratio - Log" ...).
// Unknown values give a null text; unknown names give nothing.
String SliderScaleTypeName(SliderScaleType type);
std::optional<SliderScaleType> SliderScaleTypeFromName(const String& name);

// `inverseRatioPercent`: for the two ratio curves, the share (in percent) of the position range that
// lies below the position of the value 1; the other curves ignore it. Type values above 6 are taken
// as MirroredLog. The ratio curves need a positive value minimum.
// [any-thread] Pure functions.
float ScalePositionToValue(SliderScaleType type, unsigned int position, float inverseRatioPercent,
                           value_range<unsigned int> positions, value_range<float> values);
unsigned int ScaleValueToPosition(SliderScaleType type, float value, float inverseRatioPercent,
                                  value_range<unsigned int> positions, value_range<float> values);
// The knobs' variant with signed positions. It gives every type its own formula, the two curves
// that knobs do not offer (RatioLinear and SquareRoot) included.
int32_t ScaleValueToPositionPrecise(SliderScaleType type, float value, float inverseRatioPercent,
                                    value_range<int32_t> positions, value_range<float> values);

// Position -> value of single curves, for knobs, which work with signed positions.
float LogScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values);
float RatioLogScalePositionToValue(int32_t position, float inverseRatioPercent, value_range<int32_t> positions,
                                   value_range<float> values);
float CubeRootScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values);
float QuarticRootScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values);
float MirroredLogScalePositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values);

}  // namespace UI
