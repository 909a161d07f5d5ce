#include "dsp/framework/CrossfadeRamp.h"

#include <algorithm>
#include <cmath>

namespace DSP {

CrossfadeRamp::CrossfadeRamp(unsigned channels, int length) : channels_(channels) { SetLength(length); }

void CrossfadeRamp::SetLength(int length)
{
    const int samples = std::max(length, 1);
    constexpr float kPi = 3.1415927f;
    table_.resize(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        table_[static_cast<size_t>(i)] = 0.5f - 0.5f * std::cos(static_cast<float>(i) * kPi / static_cast<float>(samples));
}

}  // namespace DSP
