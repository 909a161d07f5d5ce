#pragma once

#include <cstdint>

#include "dsp/meter/MeterResult.h"

namespace DSP {
namespace Meter {

// One meter value, with the frames it summarises and, when it belongs to one, its channel.
class SingleValueResult : public ResultBase {
public:
    uint32_t GetSize() const override { return 56; }
    // [ui-thread] "Time" (once set), "Value", "Sample Frames" and "Channel" (when it has one).
    Util::Dictionary ToDictionary() const override;

    float value = 0.0f;
    uint32_t sampleFrames = 0;
    uint32_t channelIndex = 0;
    bool hasChannel = false;
};

// One point of a meter trace and the samples it stands for.
class TraceResult : public ResultBase {
public:
    uint32_t GetSize() const override { return 48; }

    float value = 0.0f;
    uint32_t samplesPerPoint = 0;
};

namespace Phase {

// The stereo balance: -1 left only, 0 centre (or silence), 1 right only.
class BalanceResult : public ResultBase {
public:
    uint32_t GetSize() const override { return 48; }

    float balance = 0.0f;
};

// One decimated correlation value of the channel pair (r, c), r <= c.
class CorrelationResult : public ResultBase {
public:
    uint32_t GetSize() const override { return 56; }

    float correlation = 0.0f;
    uint32_t firstChannel = 0;
    uint32_t secondChannel = 0;
    uint32_t samplesPerValue = 0;
};

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
