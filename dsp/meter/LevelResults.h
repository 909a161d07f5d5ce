#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dsp/meter/MeterResult.h"

namespace DSP {
namespace Meter {
namespace Level {

// Where in a stream a value was seen: frames since the stream's last settle.
struct SamplePosition {
    uint64_t sample = 0;
    bool valid = false;
    bool operator==(const SamplePosition&) const = default;
};

// One channel's readings in a level result. Levels are linear amplitudes, the range ends dB;
// loudness amplitudes are square roots of powers that carry the channel weights and the
// loudness offset, so 20 log10 of them reads LUFS. A new record holds the values below, which
// are also what a disabled measurement writes.
struct ChannelLevels {
    float peak = 0.0f;
    float heldPeak = 0.0f;
    float largestPeak = 0.0f;
    float singlePeak = 0.0f;
    float kPeak = 0.0f;
    float kHeldPeak = 0.0f;
    float kLargestPeak = 0.0f;
    float rms = 0.0f;
    float heldRMS = 0.0f;
    float largestRMS = 0.0f;
    float kRMS = 0.0f;
    float kHeldRMS = 0.0f;
    float rangeLow = -400.0f;
    float rangeHigh = -400.0f;
    float dialogueRangeLow = -400.0f;
    float dialogueRangeHigh = -400.0f;
    float momentary = 0.0f;
    float shortTerm = 0.0f;
    float integrated = 0.0f;
    float dialogueIntegrated = 0.0f;
    float heldMomentary = 0.0f;
    float largestMomentary = -400.0f;
    float largestShortTerm = -400.0f;
    float largestIntegrated = -400.0f;
    float largestDialogueIntegrated = -400.0f;
    float leqMomentary = 0.0f;
    float leqShortTerm = 0.0f;
    float leqLongTerm = 0.0f;
    float targetGain = 0.0f;
    bool clip = false;
    bool over = false;
    int32_t clipCount = 0;
    SamplePosition samplePeakPosition;
    SamplePosition truePeakPosition;
    SamplePosition largestMomentaryPosition;
    SamplePosition largestShortTermPosition;
    SamplePosition targetTruePeakPosition;
    SamplePosition powerMaximumPosition;
    SamplePosition powerMinimumPosition;
    float largestSampleMagnitude = 0.0f;
    float largestTruePeak = 0.0f;
    float meanSquare = 0.0f;
    float powerMaximum = 0.0f;
    float powerMinimum = 0.0f;
    float dc = 0.0f;

    bool operator==(const ChannelLevels&) const = default;
};

// The records a level result carries, whatever the element's channel count.
constexpr uint32_t kLevelRecordCount = 24;
// The loudness values of a loudness result, by index.
enum LoudnessValue : uint32_t {
    kMomentaryPower = 0,
    kShortTermPower,
    kIntegratedPower,
    kMeanRMSPower,
    kDialogueIntegratedPower,
    kLoudnessValueCount
};

// One block's per-channel levels of one measurement stream.
struct LevelResult : ResultBase {
    LevelResult() : records(kLevelRecordCount) {}
    // The pool size follows from it.
    uint32_t GetSize() const override { return 72 + 264 * static_cast<uint32_t>(records.size()); }

    uint32_t frameCount = 0;
    uint32_t channelCount = 0;
    std::vector<ChannelLevels> records;
};

// One block's loudness of the element's current stream (values by LoudnessValue).
struct LoudnessHistoryResult : ResultBase {
    LoudnessHistoryResult() : values(kLoudnessValueCount, 0.0f) {}
    uint32_t GetSize() const override { return 96 + 4 * static_cast<uint32_t>(values.size()); }

    uint32_t frameCount = 0;
    // The element's frames since its last settle before this block.
    uint64_t firstFrame = 0;
    std::vector<float> values;
    // Set on the first block after a settle.
    bool reset = false;
    std::optional<uint32_t> stream;
};

// One block's RMS level of every channel.
struct SurroundResult : ResultBase {
    SurroundResult() : levels(kLevelRecordCount, 0.0f) {}
    uint32_t GetSize() const override { return 80 + 4 * static_cast<uint32_t>(levels.size()); }

    uint32_t frameCount = 0;
    std::vector<float> levels;
    bool reset = false;
};

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
