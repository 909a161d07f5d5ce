#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/crossover/IIRFilter.h"
#include "dsp/framework/DataTail.h"
#include "dsp/framework/RunningExp.h"
#include "dsp/framework/RunningHanns.h"
#include "dsp/framework/RunningSums.h"
#include "dsp/layouts/ZeroPageAllocator.h"
#include "dsp/meter/LevelResults.h"
#include "dsp/meter/PeakUpsampler.h"

namespace DSP {
namespace Meter {
namespace Level {

// The loudness side of a stream: the weighting filters, the momentary and short-term windows of
// every channel, and the histograms from which integrated loudness and range are computed.
struct LoudnessState {
    // The two K-weighting stages, and the A and M weightings of Leq.
    IIRFilter kShelf, kHighPass, aFilter, mFilter;
    // Tapered window sums of the squared K-weighted signal, then Hann smoothing per chunk.
    RunningSums<double> momentarySums, shortTermSums;
    RunningHanns<double> momentarySmoothers, shortTermSmoothers;
    // During a chunk the window sums, after it the smoothed mean squares.
    std::vector<float> channelMomentary, channelShortTerm;
    // Bin k counts the chunks whose loudness rounded to k / 40 - 70 dB. Zeroed pages from the
    // system, made anew at set-up: a meter that never measures never writes them.
    using Histogram = DSP::ZeroedVector<uint64_t>;
    Histogram momentaryHistogram, shortTermHistogram, dialogueHistogram;
    // A chunk entered a histogram since they were last cleared; until then they hold zeros.
    bool histogramsFilled = false;
    double gatedMomentarySum = 0.0, gatedShortTermSum = 0.0;
    uint64_t gatedMomentaryCount = 0, gatedShortTermCount = 0;
    // Chunks since the settle that ended on a full window sum, up to the smoother's width: a
    // value enters its histogram only when the smoother holds full windows alone.
    uint32_t momentaryFullChunks = 0, shortTermFullChunks = 0;
    double dialogueSum = 0.0;
    uint64_t dialogueCount = 0;
    // Sums of squares of the K-weighted signal since the settle, for the ungated integrated value.
    std::vector<double> channelEnergy;

    // Leq keeps windows of its own over its own (A- or M-) weighted signal: sharing the loudness
    // windows would mix the two weightings and spoil both values.
    RunningSums<double> leqMomentarySums, leqShortTermSums;
    RunningHanns<double> leqMomentarySmoother, leqShortTermSmoother;
    double leqEnergy = 0.0;
    // The current chunk's window sums over the channels.
    double leqMomentaryChunk = 0.0, leqShortTermChunk = 0.0;
};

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
    // Smooths the squared samples for the power minimum and maximum (sample statistics only).
    RunningHanns<float> powerSmoother;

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
    std::unique_ptr<PeakUpsampler> truePeak;
    LoudnessState loudness;
};

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
