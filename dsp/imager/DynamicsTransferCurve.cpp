#include "dsp/imager/DynamicsTransferCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A sine-shaped knee from `start`, d measured from there: its slope runs from 1 to `slope` over
// d in [0, 2 knee], or from `slope` to 1 over d in [-2 knee, 0], matching both straight pieces.
inline float KneeUp(float start, float d, float slope, float knee)
{
    return start + d * (1.0f + slope) / 2.0f + std::sin(kPi * d / (2.0f * knee)) * knee * (1.0f - slope) / kPi;
}

}  // namespace

void ComputeDynamicsTransferCurve(const std::vector<float>& inputs, std::vector<float>& outputs, float makeupGain,
                                  float expanderThreshold, float expanderRatio, float expanderKnee,
                                  float compressorThreshold, float compressorRatio, float compressorKnee,
                                  float limiterThreshold, float limiterRatio, float limiterKnee, float floor)
{
    const float G = makeupGain;
    const float Te = expanderThreshold, Re = expanderRatio, We = expanderKnee;
    const float Tc = compressorThreshold, Rc = compressorRatio, Wc = compressorKnee;
    const float Tl = limiterThreshold, Rl = limiterRatio, Wl = limiterKnee;
    const float E = 1.0f / std::max(1.0f, Rc);
    const float S = 1.0f / Rl + (1.0f - E);
    const float J = 1.0f - std::min(1.0f, Rc) + Re;
    const float L = Te - (Te - std::min(floor, Te)) / Re;
    const float belowL = G + (Te - L) * (1.0f - Re);
    const bool upward = Rc < 1.0f;

    outputs.resize(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const float x = inputs[i];
        if (x < L) {
            outputs[i] = x + belowL;
            continue;
        }
        float e;
        if (x <= Te - We)
            e = Te + (x - Te) * J;
        else if (x >= Te + We)
            e = x;
        else
            e = KneeUp(Te + We, x - (Te + We), J, We);
        if (e + G - x < -100.0f) {
            outputs[i] = -400.0f;
            continue;
        }
        float c;
        if (!upward) {
            if (x <= Tc - Wc)
                c = x;
            else if (x >= Tc + Wc)
                c = Tc + (x - Tc) * E;
            else
                c = KneeUp(Tc - Wc, x - (Tc - Wc), E, Wc);
        } else {
            if (x <= Tc - Wc)
                c = Tc + (x - Tc) * Rc;
            else if (x >= Tc + Wc)
                c = x;
            else
                c = KneeUp(Tc + Wc, x - (Tc + Wc), Rc, Wc);
        }
        float m;
        if (x <= Tl - Wl)
            m = x;
        else if (x >= Tl + Wl)
            m = Tl + (x - Tl) * S;
        else
            m = KneeUp(Tl - Wl, x - (Tl - Wl), S, Wl);
        outputs[i] = c + m + e - 2.0f * x + G;
    }
}

}  // namespace DSP
