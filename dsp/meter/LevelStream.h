#pragma once

#include <cstdint>
#include <vector>

#include "dsp/framework/DataTail.h"
#include "dsp/framework/RunningExp.h"
#include "dsp/meter/LevelResults.h"

namespace DSP {
namespace Meter {
namespace Level {

// One measurement stream of the level meter: the per-channel ballistics, the statistics since
// the last settle and the loudness of the channel set. Every vector is per channel and sized at
// set-up; processing only writes into them.
struct StreamState {
    bool fullResetRequested = false;
    // One per consumer that polls the stream; set whenever something changed.
    std::vector<bool> updateFlags;

    std::vector<int32_t> peakHoldCounters;
    // Linear amplitudes.
    std::vector<float> currentPeak, heldPeak, largestPeak;
    // The largest held peak over the channels.
    float singlePeak = 0.0f;
    // Mean squares.
    std::vector<float> currentRMS, heldRMS, largestRMS;

    // Loudness: range ends in dB, the rest powers (channel weights and offset applied).
    float rangeLow = -400.0f, rangeHigh = -400.0f;
    float dialogueRangeLow = -400.0f, dialogueRangeHigh = -400.0f;
    float momentary = 0.0f, shortTerm = 0.0f, integrated = 0.0f, dialogueIntegrated = 0.0f;
    float heldMomentary = 0.0f;
    float largestMomentary = 0.0f, largestShortTerm = 0.0f, largestIntegrated = 0.0f;
    float largestDialogueIntegrated = 0.0f;
    float leqMomentary = 0.0f, leqShortTerm = 0.0f, leqLongTerm = 0.0f;

    std::vector<int32_t> rmsHoldCounters, overCounters;
    uint32_t momentaryHoldCounter = 0;
    RunningExps<float> rmsAverages;

    // 128-sample chunks and frames measured since the last settle.
    uint64_t chunkCount = 0;
    uint64_t sampleCount = 0;

    std::vector<bool> clipFlags, overFlags;
    std::vector<int32_t> clipCounts;

    std::vector<SamplePosition> samplePeakPositions, truePeakPositions, targetTruePeakPositions;
    std::vector<SamplePosition> powerMinimumPositions, powerMaximumPositions;
    SamplePosition largestMomentaryPosition, largestShortTermPosition;

    // Sample statistics.
    std::vector<double> sumOfSquares, sumOfSamples;
    std::vector<float> largestSampleMagnitude, largestTruePeak;
    std::vector<double> powerMinimum, powerMaximum;

    // |x| of the block, for the chunks' peaks without true-peak detection.
    DataTailT<float> magnitudes;
};

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
