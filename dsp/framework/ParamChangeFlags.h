#pragma once

#include "QxBase/Util/ThreadRoles.h"

namespace DSP {

// Sides of an element parameter's value (Util/ThreadRoles.h numbers them).
using Util::kDSPSide;
using Util::kUISide;

// Travels by value with every set of an element parameter.
struct ParamChangeFlags {
    // 1 when the host's automation made the change: the host is then not told back. Only 1 counts.
    int hostOrigin = 0;
    // The side on which the change started; links forward a change only on its origin side.
    int originSide = static_cast<int>(kUISide);

    // What a set on `side` carries when its caller gives nothing else.
    static constexpr ParamChangeFlags ForSide(unsigned int side) { return ParamChangeFlags{0, static_cast<int>(side)}; }

    friend constexpr bool operator==(const ParamChangeFlags&, const ParamChangeFlags&) = default;
};

}  // namespace DSP
