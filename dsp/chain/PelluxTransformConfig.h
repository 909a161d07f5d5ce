#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"

namespace DSP {

// The set-up a product hands to its transform when it makes one.
struct PelluxTransformConfig {
    // Milliseconds of audio that the transform's timed delays and per-channel delay buffer hold.
    uint32_t delayWindowMs = 0;
    // Archive paths of the automatable-parameter lists, read in this order: one line per host
    // parameter, "host name<TAB>element<TAB>element parameter", CR LF between lines.
    std::vector<String> automatableParamLists;
};

}  // namespace DSP
