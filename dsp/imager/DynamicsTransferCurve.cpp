/*
 * Works out each stage's output level from the raw input, so no stage sees another's result, and
 * then adds up how far each departs from that input. The slopes are prepared before the loop so
 * that this sum still comes out at the requested ratios.
 */
#include "dsp/imager/DynamicsTransferCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A sine-shaped knee from `start`, d measured from there: its slope runs from 1 to `slope` over
// d in [0, 2 knee], or from `slope` to 1 over d in [-2 knee, 0], matching both straight pieces.
// Its factors are worked out once per curve rather than once per input.
struct Knee {
    // A knee of 0 is never evaluated, because the straight pieces then meet at the threshold; the
    // zero phase merely avoids the division. With slope 0.25 and knee 6 around -20, At(-26, 6) is
    // -26 + 3.75 + 1.43 = -20.82.
    Knee(float slope, float knee)
        : half((1.0f + slope) / 2.0f), phase(knee > 0.0f ? kPi / (2.0f * knee) : 0.0f),
          swing(knee * (1.0f - slope) / kPi)
    {
    }
    float At(float start, float d) const { return start + d * half + std::sin(d * phase) * swing; }

    float half;
    float phase;
    float swing;
};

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
    // Gives back what the compressor already takes, so that above both thresholds the total slope
    // is 1/Rl: Rc 4 and Rl 10 make E 0.25 and S 0.85, and 0.25 + 0.85 + 1 - 2 = 0.1.
    const float S = 1.0f / Rl + (1.0f - E);
    const float J = 1.0f - std::min(1.0f, Rc) + Re;
    // The input at which a line of slope Re below Te reaches the floor: Te -40, Re 2 and floor -80
    // give L = -60 and belowL = G - 20. Re is a divisor and must not be 0.
    const float L = Te - (Te - std::min(floor, Te)) / Re;
    const float belowL = G + (Te - L) * (1.0f - Re);
    const bool upward = Rc < 1.0f;
    const Knee expanderBend(J, We);
    const Knee compressorBend(upward ? Rc : E, Wc);
    const Knee limiterBend(S, Wl);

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
            e = expanderBend.At(Te + We, x - (Te + We));
        // Makeup gain counts here: a cut of 110 dB with G at 12 is -98 and stays on the curve.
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
                c = compressorBend.At(Tc - Wc, x - (Tc - Wc));
        } else {
            if (x <= Tc - Wc)
                c = Tc + (x - Tc) * Rc;
            else if (x >= Tc + Wc)
                c = x;
            else
                c = compressorBend.At(Tc + Wc, x - (Tc + Wc));
        }
        float m;
        if (x <= Tl - Wl)
            m = x;
        else if (x >= Tl + Wl)
            m = Tl + (x - Tl) * S;
        else
            m = limiterBend.At(Tl - Wl, x - (Tl - Wl));
        outputs[i] = c + m + e - 2.0f * x + G;
    }
}

}  // namespace DSP
