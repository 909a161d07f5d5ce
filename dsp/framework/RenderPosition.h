#pragma once

#include <cstdint>

namespace DSP {

// The source position of the block an element processes during an offline render. Valid only
// while the render runs; processing moves the sample position forward by each processed piece
// while `advances` is set, so that every sub-block sees its own position.
struct RenderPosition {
    int mode = 0;
    bool modePresent = false;
    uint64_t samplePosition = 0;
    bool advances = false;
    float value = 0.0f;
    bool valuePresent = false;
    bool valid = false;
};

}  // namespace DSP
