#pragma once

#include <array>
#include <cstdint>

#include <yoga/Yoga.h>

#include "flex/FlexEnums.h"

namespace Brisvel {

// One flex length as the flex-item properties hold it, laid out as Yoga's YGValue: the unit uses
// Yoga's numbering (0 undefined, 1 point, 2 percent, 3 auto).
struct FlexFloat {
    float value = 0.0f;
    int32_t unit = YGUnitUndefined;

    static FlexFloat Points(float points) { return {points, YGUnitPoint}; }
    static FlexFloat Percent(float percent) { return {percent, YGUnitPercent}; }

    bool operator==(const FlexFloat&) const = default;
};

// Nine lengths indexed by Yoga's edge numbers: left, top, right, bottom, start, end, horizontal,
// vertical, all. A new value has every edge undefined.
struct FlexEdgeValues {
    static constexpr std::size_t kEdgeCount = YGEdgeAll + 1;

    std::array<FlexFloat, kEdgeCount> values{};

    FlexFloat& operator[](FlexEdge edge) { return values[static_cast<std::size_t>(edge)]; }
    const FlexFloat& operator[](FlexEdge edge) const { return values[static_cast<std::size_t>(edge)]; }

    bool operator==(const FlexEdgeValues&) const = default;
};

}  // namespace Brisvel
