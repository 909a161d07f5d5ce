#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/EnumReflection.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/ThreadRoles.h"

// The module family's DSP enumerations and constants, shared by the elements, the DSP set and the
// module view. Every unit that includes this header builds the name tables while the library
// loads (the first one does the work), so they are ready before the host's first call.

// The slots of the DSP set's fixed element entries.
QX_REFLECTED_ENUM(SharedElementQuickAccessIndex, uint32_t, Global, SpectrumState, InputGain, InputLevelMeter,
                  PresetState, OutputGain, OutputTrim, OutputLevelMeter, ChannelOps, AudioStreamer, SmoothAudioStreamer,
                  Spectrum, Snapshot, ElementChain)

// The product's module entries follow the fixed ones without a gap.
QX_REFLECTED_ENUM(ProductElementQuickAccessIndex, uint32_t,
                  Imager = EnumReflection<SharedElementQuickAccessIndex>::Count())

// The value names of the stereoizer mode parameters.
QX_REFLECTED_ENUM(StereoizerMode, uint32_t, Haas, Velvet)

// The two host threads' executor channels by name.
QX_REFLECTED_ENUM(ThreadChannel, uint32_t, UI, Processing)
static_assert(static_cast<Util::ExecutorChannel>(ThreadChannel::UI) == Util::kUIChannel);
static_assert(static_cast<Util::ExecutorChannel>(ThreadChannel::Processing) == Util::kProcessingChannel);

QX_REFLECTED_ENUM(ImagerMeterView, uint32_t, CorrelationTrace, StereoSpectrum, CrossoverMeter)
QX_REFLECTED_ENUM(StereoChannel, uint32_t, Left, Right, Mid, Side)
QX_REFLECTED_ENUM(PanelEdge, uint32_t, Top, Bottom, Left, Right)

// The spectrum display's settings.
QX_REFLECTED_ENUM(SpectrumFrequencyScale, uint32_t, Mel, Log, ExtLog, FlatLog)
QX_REFLECTED_ENUM(FFTSize, uint32_t, SIZE_512, SIZE_1024, SIZE_2048, SIZE_4096, SIZE_8192)
QX_REFLECTED_ENUM(FFTWindow, uint32_t, HAMMING, BLACKMAN, BARTLETT, KAISER, HANN)
QX_REFLECTED_ENUM(AverageWindowSize, uint32_t, SIZE_REALTIME, SIZE_1, SIZE_3, SIZE_5, SIZE_10, SIZE_INFINITE)
QX_REFLECTED_ENUM(SpectrumType, uint32_t, LINEAR, THIRD_OCTAVE, CRITICAL, FULL_OCTAVE)
QX_REFLECTED_ENUM(SpectrumFillMode, uint32_t, FillBelowLine, FillToZero)
QX_REFLECTED_ENUM(SpectrumChannelMode, uint32_t, MidOrSum, Side, Left, Right)
QX_REFLECTED_ENUM(SpectrumHoldMode, uint32_t, Max, Min, Mean)
QX_REFLECTED_ENUM(SpectrumCompareMode, uint32_t, PreAndPost, Difference)
QX_REFLECTED_ENUM(SpectrumCurveVisibility, uint32_t, HideCurve, ShowCurve)

namespace UI::SmoothVectorscopeConstants {
// The vectorscope's modes, the value names of the module's "SmoothVectorscope Mode".
QX_REFLECTED_ENUM(Mode, uint32_t, Rectangular, PolarSample, PolarPeak)
}  // namespace UI::SmoothVectorscopeConstants

// Text constants of the family's headers, one copy per including unit.
namespace DSPConstants {
inline const std::string kAuxInputPrefix = "Aux: ";
inline const std::string kSharedDataLibraryName = "TavrionDataMux";
inline const std::string kGlobalBypassParamName = "Global Bypass";
inline const std::string kPresetChangingBypassParamName = "Preset Changing Bypass";
}  // namespace DSPConstants

// The spectrum display's fixed grids and ranges.
namespace SpectrumConstants {

// Display names in SpectrumFrequencyScale order.
inline const std::array<String, 4> kFrequencyScaleNames = {String("Mel"), String("Log"), String("Ext-log"),
                                                           String("Flat-log")};
// Hz.
inline const std::vector<float> kFrequencyGrid = {60, 100, 300, 600, 1000, 3000, 6000, 10000};
inline const std::vector<float> kEmptyGrid;
// dB.
inline const std::vector<float> kLevelGrid = {-20, -40, -60, -80, -100};

struct FrequencyRange {
    std::optional<float> factor;
    float lowHz;
    float highHz;
};
inline const std::array<FrequencyRange, 4> kFrequencyRanges = {{
    {2.0f, 20, 200},
    {4.5f, 200, 800},
    {4.5f, 800, 7000},
    {std::nullopt, 8000, 20000},
}};

}  // namespace SpectrumConstants
