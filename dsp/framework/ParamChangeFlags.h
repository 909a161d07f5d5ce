#pragma once

namespace DSP {

// Sides of an element parameter's value: the UI copy that controls, the host and saved state see,
// and the DSP copy, the element's own member that its processing reads.
constexpr unsigned int kDSPSide = 0;
constexpr unsigned int kUISide = 1;

// Travels by value with every set of an element parameter.
struct ParamChangeFlags {
    // 1 when the host's automation made the change: the host is then not told back. Only 1 counts.
    int hostOrigin = 0;
    // The side on which the change started; links forward a change only on its origin side.
    int originSide = 1;

    // What a set on `side` carries when its caller gives nothing else.
    static constexpr ParamChangeFlags ForSide(unsigned int side) { return ParamChangeFlags{0, static_cast<int>(side)}; }

    friend constexpr bool operator==(const ParamChangeFlags&, const ParamChangeFlags&) = default;
};

}  // namespace DSP
