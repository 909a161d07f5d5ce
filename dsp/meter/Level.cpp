#include "dsp/meter/Level.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace DSP {
namespace Meter {
namespace Level {

namespace {

const char* const kScaleNames[] = {"dB (linear)", "dB (non-linear)", "BS.1771", "EBU +9", "EBU +18"};
const char* const kKSystemNames[] = {"K-20", "K-14", "K-12"};
const char* const kMeterSourceNames[] = {"Stereo", "Mid/Side"};
const char* const kRMSTimeNames[] = {"10 (PPM)", "50", "300 (VU)", "1475", "2650", "3825", "5000"};
const char* const kRMSStandardNames[] = {"0 dB is a full-scale sine wave (AES-17)", "0 dB is a full-scale square wave"};
const char* const kPeakHoldNames[] = {"5", "250", "500", "1000", "5000", "10000", "Infinite"};
const char* const kReadoutNames[] = {"Max Peak", "Current"};
// Without loudness only the first five are offered.
const char* const kDisplayTypeNames[] = {
    "RMS",       "Peak",       "RMS + Peak", "K-System",         "Single Peak",
    "Momentary", "Short Term", "Integrated", "Integrated (Dia)", "Short Term + Max Peak"};
const char* const kLeqWeightingNames[] = {"Leq(A)", "Leq(M)"};
const char* const kLUFSTargetNames[] = {"Absolute", "Relative"};
const char* const kTruePeakNames[] = {"Minimal BS.1770-3", "High-quality", "Safest"};

}  // namespace

Level::Level(ElementHost* host, float sampleRate, ChannelConfig config, String name, const LevelConfig& levelConfig)
    : ElementDispatcher(host, std::move(name), sampleRate, config, ElementImpl::Settings{})
{
    Setup(levelConfig);
}

Level::~Level() = default;

void Level::Setup(const LevelConfig& levelConfig)
{
    config_ = levelConfig;
    RegisterParams();
}

void Level::RegisterParams()
{
    // Rows without a fixed kind take the configuration's.
    const int kind = config_.parameterKind ? 1 : 0;
    struct BoolRow {
        const char* name;
        bool defaultValue;
        std::optional<int> fixedKind;
    };
    const BoolRow boolRows[] = {
        {"Enable", true, {}},
        {"Show Peak Hold", true, {}},
        {"Detect Intersample Peaks", config_.detectIntersamplePeaks.value_or(false), {}},
        {"Enable cubic interpolation for intersample peak detection", config_.cubicInterpolation.value_or(true), 0},
        {"Enable RMS", config_.enableRMS.value_or(true), {}},
        {"Enable Peak", config_.enablePeak.value_or(true), {}},
        {"Enable LUFS", config_.enableLUFS.value_or(false), {}},
        {"Enable Leq", false, {}},
        {"Enable LUFS gate", true, {}},
        {"Loudness Overflow", false, 0},
        {"Allow disabling intersample peak detection in LUFS", config_.allowDisabling.value_or(false), 1},
        {"Bypass", false, {}},
        {"Skip Settle", false, {}},
        {"Enable Loudness Automation Output", false, {}},
    };
    for (unsigned i = 0; i < std::size(boolRows); ++i) {
        bool* variable = i == kEnableLUFS && config_.noLoudness ? &spareLUFS_ : &bools_[i];
        AddBoolParam(i, boolRows[i].name, boolRows[i].defaultValue, variable)
            .SetAttribute(boolRows[i].fixedKind.value_or(kind));
    }

    struct EnumRow {
        const char* name;
        const char* const* names;
        unsigned count;
        unsigned defaultValue;
    };
    const EnumRow enumRows[] = {
        {"Peak/RMS Scale Type", kScaleNames, 5, 1},
        {"K-System Scale Type", kKSystemNames, 3, 1},
        {"LUFS Scale Type", kScaleNames, 5, 1},
        {"Meter Source", kMeterSourceNames, 2, 0},
        {"RMS Time", kRMSTimeNames, 7, 2},
        {"RMS Standard", kRMSStandardNames, 2, 0},
        {"Peak Hold Time", kPeakHoldNames, 7, 3},
        {"Readout Type", kReadoutNames, 2, 0},
        {"Display Type", kDisplayTypeNames, config_.noLoudness ? 5u : 10u, 2},
        {"Leq Weighting Filter", kLeqWeightingNames, 2, 0},
        {"LUFS Target Type", kLUFSTargetNames, 2, 0},
        {"True peak detection mode", kTruePeakNames, 3, std::min<unsigned>(config_.truePeakMode.value_or(2), 2)},
    };
    for (unsigned i = 0; i < std::size(enumRows); ++i) {
        const EnumRow& row = enumRows[i];
        AddEnumParam(kPeakRMSScaleType + i, row.name, value_range<unsigned>(0, row.count - 1), row.defaultValue,
                     row.names, &enums_[i])
            .SetAttribute(kind);
    }

    struct FloatRow {
        const char* name;
        value_range<float> range;
        float defaultValue;
        std::optional<int> fixedKind;
    };
    const FloatRow floatRows[] = {
        {"Integrated Loudness Value", value_range<float>(-180.0f, 0.0f), 0.0f, 0},
        {"Peak Target", value_range<float>(-20.0f, 0.0f), 0.0f, {}},
        {"Loudness Target", value_range<float>(-46.0f, 0.0f), config_.loudnessTarget.value_or(-23.0f), {}},
        {"Loudness Tolerance", value_range<float>(0.0f, 10.0f), 0.0f, 0},
    };
    for (unsigned i = 0; i < std::size(floatRows); ++i) {
        const FloatRow& row = floatRows[i];
        AddFloatParam(kIntegratedLoudnessValue + i, row.name, row.range, row.defaultValue, &floats_[i])
            .SetAttribute(row.fixedKind.value_or(kind));
    }
    FinishParamRegistration();
}

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
