#include "dsp/spectrum/AntiDenormal.h"

#include <algorithm>

void AddAntiDenormalOffset(int count, float* samples, uint8_t* counter, bool keep)
{
    if (count <= 0 || samples == nullptr || counter == nullptr)
        return;
    constexpr float kOffset = 1e-10f;
    // The sign changes every 128 samples, so the samples go in runs of one offset each.
    uint8_t position = *counter;
    int i = 0;
    while (i < count) {
        const int run = std::min(count - i, 128 - (position & 127));
        const float offset = (position & 0x80) != 0 ? -kOffset : kOffset;
        // Fixed blocks, the loop shape that -O2 vectorises; the run's rest one by one.
        constexpr int kBlock = 8;
        float* run0 = samples + i;
        int k = 0;
        for (; run - k >= kBlock; k += kBlock) {
            for (int b = 0; b < kBlock; ++b)
                run0[k + b] += offset;
        }
        for (; k < run; ++k)
            run0[k] += offset;
        i += run;
        position = static_cast<uint8_t>(position + run);
    }
    if (keep)
        *counter = position;
}
