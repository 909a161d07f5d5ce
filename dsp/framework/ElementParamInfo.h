#pragma once

#include <memory>

#include "QxBase/Util/String.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {

// The description record of one element parameter.
struct ElementParamInfo {
    // Where the value persists: 0 in the element's saved state, 1 in the registry, 2 nowhere.
    int kind = 0;
    // A display text; gain parameters keep their unit ("dB") here.
    String text;
    // Shown by slider groups as "-Inf" at the bottom of the range when set.
    bool flag = false;
    int code = 25;
    std::shared_ptr<void> attachment;
};

}  // namespace DSP
