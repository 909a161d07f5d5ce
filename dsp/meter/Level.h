#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/framework/DataTail.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/LevelResults.h"
#include "dsp/meter/LevelStream.h"
#include "dsp/meter/MeterResultDelegate.h"

namespace DSP {
namespace Meter {
namespace Level {

// How one level meter is built; its creator decides it once.
struct LevelConfig {
    uint32_t streamCount = 1;
    uint32_t consumerCount = 1;
    // The info kind given to most parameters (0 saved with the state, 1 machine-wide).
    bool parameterKind = false;
    bool noLoudness = false;
    bool sampleStatistics = false;
    bool rmsStatistics = false;
    bool countClips = false;
    bool basicTruePeak = false;
    uint8_t reserved = 0;
    std::optional<float> loudnessTarget;
    std::optional<bool> detectIntersamplePeaks;
    std::optional<bool> enableRMS;
    std::optional<bool> enablePeak;
    std::optional<bool> enableLUFS;
    std::optional<bool> cubicInterpolation;
    std::optional<bool> allowDisabling;
    std::optional<uint32_t> truePeakMode;
};

// Parameter indices: bools 0-13, enums 14-25, floats 26-29.
enum : unsigned {
    kEnable = 0,
    kShowPeakHold,
    kDetectIntersamplePeaks,
    kCubicInterpolation,
    kEnableRMS,
    kEnablePeak,
    kEnableLUFS,
    kEnableLeq,
    kEnableLUFSGate,
    kLoudnessOverflow,
    kAllowDisabling,
    kBypass,
    kSkipSettle,
    kEnableLoudnessAutomationOutput,
    kPeakRMSScaleType,
    kKSystemScaleType,
    kLUFSScaleType,
    kMeterSource,
    kRMSTime,
    kRMSStandard,
    kPeakHoldTime,
    kReadoutType,
    kDisplayType,
    kLeqWeightingFilter,
    kLUFSTargetType,
    kTruePeakDetectionMode,
    kIntegratedLoudnessValue,
    kPeakTarget,
    kLoudnessTarget,
    kLoudnessTolerance,
    kNumLevelParams,
};

// Histogram bins of the loudness gating: bin k stands for k / 40 - 70 dB.
constexpr uint32_t kHistogramBins = 4096;
// The level meter works in chunks of this many samples.
constexpr uint32_t kChunkLength = 128;
// More channels than this are neither measured nor posted.
constexpr uint32_t kMaxMeasuredChannels = 24;

// The full level meter: peaks, RMS, K-System, clip counts and loudness per channel, published
// as result streams. It measures copies and never changes the audio it is given.
class Level : public ElementDispatcher {
public:
    // [ui-thread] Builds the dispatcher, then sets the meter up for the configuration.
    Level(ElementHost* host, float sampleRate, ChannelConfig config, String name, const LevelConfig& levelConfig);
    ~Level() override;

    // [ui-thread, at construction] Takes the configuration's flags, sizes every stream for the
    // channel count and the host's largest block, and registers the parameters for it.
    void Setup(const LevelConfig& levelConfig);
    using ElementDispatcher::Setup;

    const LevelConfig& GetConfig() const { return config_; }

    // [ui-thread, takes the processing lock] Zeroes the channel's held and
    // largest peak and RMS and the stream's largest loudness values; full also asks for a full
    // settle before the stream's next block. A row or channel out of range changes nothing.
    void ResetChannel(uint32_t row, uint32_t channel, bool full);
    // [ui-thread, takes the processing lock] Clears the channel's clip and over
    // flags and its clip count; a row or channel out of range changes nothing.
    void ClearClip(uint32_t row, uint32_t channel);
    // [ui-thread] ResetChannel for every channel of every stream, then a full settle under the
    // processing lock.
    void ResetAll(bool full);

    // [processing-thread, or under the processing lock] One record per channel of the stream, as
    // a level result carries them; false, writing nothing, for a stream out of range or too few
    // records.
    bool FillLevels(uint32_t stream, std::vector<ChannelLevels>& records) const;

    // [processing-thread, or under the processing lock] Integrated loudness and loudness range of
    // the current stream from its histograms (or, with the gate off, the ungated mean); runs every
    // 16 chunks and when the gate is switched.
    void UpdateIntegrated();

    // Scratch the meter takes from the host's pool for one block.
    uint32_t GetScratchBytes() const;

    // [processing-thread, or under the processing lock] What the meter has measured.
    uint32_t GetStreamCount() const { return static_cast<uint32_t>(streams_.size()); }
    const StreamState& GetStream(uint32_t stream) const { return streams_.at(stream); }
    // Frames since the last settle.
    uint64_t GetTotalFrames() const { return totalFrames_; }

    // The result streams: "LevelMeter Stream Level <n>" per stream, "LevelMeter Loudness",
    // "LevelMeter Surround Level". Subscribers find them by key path in this element.
    MeterResultDelegate<LevelResult>& GetLevelDelegate(uint32_t stream) { return *levelDelegates_.at(stream); }
    MeterResultDelegate<LoudnessHistoryResult>& GetLoudnessDelegate() { return *loudnessDelegate_; }
    MeterResultDelegate<SurroundResult>& GetSurroundDelegate() { return *surroundDelegate_; }
    bool GetResultsResetFlag() const { return resultsReset_; }

protected:
    bool ShouldProcess() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;
    void OnReset() override;
    unsigned GetExtraProcessingMemorySize() override { return GetScratchBytes(); }

private:
    void RegisterParams();
    // The parameter handlers that derive values; run once after registration too.
    void OnRMSTime(unsigned index);
    void OnPeakHoldTime(unsigned index);
    void OnKSystemScaleType(unsigned index);
    void OnLUFSTarget();
    void OnTruePeakMode(unsigned mode);
    void OnLUFSGate();

    // [processing-thread] Back to the start of a measurement: a partial settle keeps the largest
    // values, clips and statistics since the last full one.
    void Settle(bool full);
    void SettleStream(StreamState& stream, bool full);
    void MeasureChunk(StreamState& stream, float* const* measured, unsigned offset, unsigned length, float target,
                      bool truePeak);
    void UpdatePeak(StreamState& stream, unsigned channel, float chunkPeak);
    // The RMS averages of every channel over the chunk.
    void UpdateRMSAverages(StreamState& stream, float* const* measured, unsigned offset, unsigned length);
    void UpdateRMS(StreamState& stream, unsigned channel, float meanSquare);
    void MeasureSampleStatistics(StreamState& stream, float* const* measured, unsigned frames, bool truePeak,
                                 float target, float* squares);

    // The loudness side (LevelLoudness.cpp).
    void SetupLoudness(StreamState& stream);
    void SettleLoudness(StreamState& stream);
    void WeightBlock(StreamState& stream, float* const* measured, unsigned frames);
    // Chunk steps: the window pushes of every channel, one channel after the chunk, the chunk
    // after all channels.
    void LoudnessPerSample(StreamState& stream, unsigned offset, unsigned length);
    void LoudnessAfterChannel(StreamState& stream, unsigned channel, unsigned offset, unsigned length);
    void LoudnessAfterChunk(StreamState& stream);
    void AddToHistogram(LoudnessState::Histogram& histogram, double& sum, uint64_t& count, float power) const;
    void UpdateAutomation(const StreamState& stream);
    // Hands the block's results to every stream that has a free one; adds the block to the total.
    void PostResults(const StreamState& stream, unsigned frames);

    // "Enable LUFS" stays off without loudness measurement (its variable is then a spare one).
    bool IsLUFSOn() const { return bools_[kEnableLUFS]; }
    bool IsLeqOn() const { return bools_[kEnableLeq] && !config_.noLoudness; }
    float RMSScale() const;

    LevelConfig config_;
    std::vector<StreamState> streams_;
    uint32_t currentStream_ = 0;
    DataTailT<float> midSide_;
    // The K-weighted signal of loudness, and the A- or M-weighted one of Leq.
    DataTailT<float> weighted_;
    DataTailT<float> leqWeighted_;
    // Window lengths in samples and smoother half widths in chunks.
    uint32_t momentaryWindow_ = 0, shortTermWindow_ = 0;
    uint32_t momentaryHalfWidth_ = 0, shortTermHalfWidth_ = 0;
    // The power of each histogram bin, one table for the whole process.
    std::shared_ptr<const std::vector<float>> binPowers_;
    uint32_t consumerCount_ = 1;
    bool resultsReset_ = false;
    // Every stream fully settled and nothing written to one since: a further settle would change
    // nothing (the parameter handlers of a new meter settle it some fourteen times over). Whatever
    // writes a stream other than a settle clears it.
    bool settled_ = false;

    bool bools_[kEnableLoudnessAutomationOutput + 1] = {};
    // Written by "Enable LUFS" when the meter has no loudness measurement, which stays off.
    bool spareLUFS_ = false;
    unsigned enums_[kTruePeakDetectionMode - kPeakRMSScaleType + 1] = {};
    float floats_[kNumLevelParams - kIntegratedLoudnessValue] = {};

    uint32_t peakHoldSamples_ = 0;
    // 0: holds never expire ("Infinite").
    uint32_t peakHoldChunks_ = 0;
    uint32_t overHoldBlocks_ = 0;
    // 64 bits: a 32-bit count wraps after about a day at 48 kHz.
    uint64_t totalFrames_ = 0;
    uint32_t integrationMask_ = 15;
    float rmsCoefficient_ = 1.0f;
    float rmsChunkDecay_ = 0.0f;
    float peakCoefficient_ = 0.0f;
    float peakChunkDecay_ = 0.0f;
    float kSystemGain_ = 10.0f;
    float lufsTargetGain_ = 1.0f;

    // How many of the streams below have a subscriber; shared with them, which may outlive the
    // element (a level stream is held by a shared pointer).
    const std::shared_ptr<std::atomic<int>> subscribedStreams_ = std::make_shared<std::atomic<int>>(0);
    std::vector<std::shared_ptr<MeterResultDelegate<LevelResult>>> levelDelegates_;
    std::unique_ptr<MeterResultDelegate<LoudnessHistoryResult>> loudnessDelegate_;
    std::unique_ptr<MeterResultDelegate<SurroundResult>> surroundDelegate_;
};

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
