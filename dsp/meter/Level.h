#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "dsp/framework/ElementDispatcher.h"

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

// The full level meter: peaks, RMS, K-System, clip counts and loudness per channel, published
// as result streams. It measures copies and never changes the audio it is given.
class Level : public ElementDispatcher {
public:
    // [ui-thread] Builds the dispatcher, then sets the meter up for the configuration.
    Level(ElementHost* host, float sampleRate, ChannelConfig config, String name, const LevelConfig& levelConfig);
    ~Level() override;

    // [ui-thread, at construction] Takes the configuration's flags and registers the
    // parameters for it.
    void Setup(const LevelConfig& levelConfig);
    using ElementDispatcher::Setup;

    const LevelConfig& GetConfig() const { return config_; }

protected:
    // A meter measures only for subscribers of its results; result delivery is not wired up
    // yet, so there are none and every block leaves the meter idle.
    bool ShouldProcess() override { return false; }
    void ProcessInPlace(unsigned, float* const*) override {}

private:
    void RegisterParams();

    LevelConfig config_;
    bool bools_[kEnableLoudnessAutomationOutput + 1] = {};
    // Written by "Enable LUFS" when the meter has no loudness measurement, which stays off.
    bool spareLUFS_ = false;
    unsigned enums_[kTruePeakDetectionMode - kPeakRMSScaleType + 1] = {};
    float floats_[kNumLevelParams - kIntegratedLoudnessValue] = {};
};

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
