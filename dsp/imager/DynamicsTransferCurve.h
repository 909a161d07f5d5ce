#pragma once

#include <vector>

namespace DSP {

// [any-thread] The static curve of an expander, a compressor and a limiter in series with a makeup
// gain, in dB: one output level per input level (outputs is resized to the input count). Each
// stage bends from its identity piece to its ratio piece through a sine-shaped knee of total
// width twice its knee value, joining both pieces with matching values and slopes; the stages'
// gain changes add up. A compressor ratio below 1 compresses upwards (quiet levels rise), the
// expander then stops that growth below its threshold. Inputs below
// L = Te - (Te - min(floor, Te)) / Re keep a fixed offset, and an expander cut of more than 100 dB
// gives -400 dB (silence).
void ComputeDynamicsTransferCurve(const std::vector<float>& inputs, std::vector<float>& outputs, float makeupGain,
                                  float expanderThreshold, float expanderRatio, float expanderKnee,
                                  float compressorThreshold, float compressorRatio, float compressorKnee,
                                  float limiterThreshold, float limiterRatio, float limiterKnee, float floor);

}  // namespace DSP
