#include "dsp/spectrum/Spectrum.h"

#include <algorithm>
#include <cmath>

namespace DSP {
namespace Meter {
namespace SpectrumMeter {

namespace {

const char* const kTypeNames[] = {"Linear", "1/3 Octave", "Critical", "Full Octave"};
const char* const kAverageNames[] = {"Real Time", "1 sec", "3 secs", "5 secs", "10 secs", "Infinite"};
const char* const kWindowSizeNames[] = {"512", "1024", "2048", "4096", "8192"};
const char* const kOverlapNames[] = {"0%", "50%", "75%", "87.5%"};
const char* const kWindowTypeNames[] = {"Hamming", "Blackman", "Bartlett", "Kaiser", "Hann"};
const char* const kPeakHoldTimeNames[] = {"5", "250", "500", "1000", "5000", "Infinite"};
const char* const kDisplayModeNames[] = {"Follow Module",           "Stereo Average (Mid)", "Stereo Difference (Side)",
                                         "Average/Diff (Mid/Side)", "Left/Right",           "Stereo Maximum",
                                         "Hybrid Stereo Width"};

constexpr unsigned kLinearType = 0;
constexpr unsigned kRealTimeAverage = 0;
constexpr unsigned kInfiniteAverage = 5;
constexpr unsigned kLargestWindowIndex = 4;
constexpr uint32_t kLargestWindow = 8192;
// Values per band spectrum: 1/3 octave, critical, full octave.
constexpr uint32_t kBandCounts[] = {32, 26, 11};
constexpr uint32_t kLongestAveragingMs = 10000;

uint32_t OutputCount(unsigned type, uint32_t windowLength)
{
    return type == kLinearType ? windowLength / 2 + 1 : kBandCounts[std::min(type, 3u) - 1];
}

// Ring slots of sub-averages for an averaging time: a quarter of the frames it spans.
uint32_t RingSize(double averagingMs, double sampleRate, uint32_t hop)
{
    return static_cast<uint32_t>(std::ceil(std::max(0.0, averagingMs * 0.001 * sampleRate / hop * 0.25)));
}

}  // namespace

Spectrum::Spectrum(ElementHost* host, float sampleRate, ChannelConfig config, Options options)
    : ElementDispatcher(host, options.m_elementName.value_or(String("Spectrum Meter")), sampleRate, config),
      m_analysisMode(options.m_analysisMode),
      streamName_(options.m_streamName.value_or(String("Spectrum meter stream")))
{
    const unsigned channels = GetNumChannels();
    m_preDelayLines.resize(channels);
    if (options.m_maxPreDelay != 0) {
        for (PreDelayLine& line : m_preDelayLines)
            line.m_buffer.reserve(options.m_maxPreDelay);
    }
    m_inverseChannelCount = channels != 0 ? 1.0f / static_cast<float>(channels) : 1.0f;
    for (unsigned i = 0; i < UsedAnalysisCount(); ++i)
        InitializeAnalysis(m_analyses[i]);
    for (unsigned order = 9; order <= 13; ++order)
        host->PrepareFFT(order);

    const double maxPreDelay = options.m_maxPreDelay;
    AddBoolParam(1, "Spectrum Show Peak Hold", false, &m_showPeakHold);
    AddBoolParam(0, "Spectrum Fill", true, &m_fill).SetAttribute(1);
    AddBoolParam(2, "Spectrum Flip Channel Phase", false, &m_flipChannelPhase).SetAttribute(2);
    AddEnumParam(3, "Spectrum Type", {0u, 3u}, 0u, kTypeNames, &m_spectrumType, &Spectrum::OnTypeOrSizeChanged);
    AddEnumParam(4, "Spectrum Average Window Size", {0u, 5u}, options.m_defaultAverageIndex, kAverageNames,
                 &m_averageIndex, &Spectrum::OnSettingChanged);
    AddEnumParam(5, "Spectrum Window Size", {0u, 4u}, 3u, kWindowSizeNames, &m_windowSizeIndex,
                 &Spectrum::OnTypeOrSizeChanged);
    AddEnumParam(6, "Spectrum Overlap", {0u, 3u}, 1u, kOverlapNames, &m_overlapIndex, &Spectrum::OnSettingChanged);
    AddEnumParam(7, "Spectrum Window Type", {0u, 4u}, 4u, kWindowTypeNames, &m_windowType, &Spectrum::OnSettingChanged);
    AddEnumParam(8, "Spectrum Peak Hold Time", {0u, 5u}, 2u, kPeakHoldTimeNames, &m_peakHoldTimeIndex);
    AddEnumParam(10, "Spectrum Display Mode", {0u, 6u}, 0u, kDisplayModeNames, &m_displayMode,
                 &Spectrum::OnSettingChanged)
        .SetAttribute(1);
    AddFloatParam(9, "Pre Spectrum Delay Time", {0.0f, static_cast<float>(maxPreDelay)}, 0.0f, &m_preDelay,
                  &Spectrum::OnPreDelayChanged)
        .SetAttribute(1);
    FinishParamRegistration();

    OnTypeOrSizeChanged(m_spectrumType);
}

Spectrum::~Spectrum()
{
    m_destroyed.Emit();
}

void Spectrum::InitializeAnalysis(Analysis& analysis)
{
    analysis.m_frame.reserve(kLargestWindow);
    analysis.m_transform.reserve(kLargestWindow + 2);
    analysis.m_overlapSave.reserve(kLargestWindow);
    analysis.m_window.reserve(kLargestWindow);
    analysis.m_values.reserve(kLargestWindow / 2 + 1);
    analysis.m_accumulator.reserve(kLargestWindow / 2 + 1);
    analysis.m_bandSums.reserve(kBandCounts[0]);
    analysis.m_bandCounts.reserve(kBandCounts[0]);
    // The longest averaging with the shortest hop (N / 8) of every window length, so that no
    // setting sends a reconfiguration on the processing thread to the heap.
    const double fs = GetSampleRate();
    size_t slots = 0;
    size_t storage = 0;
    for (uint32_t n : kWindowLengths) {
        const size_t ring = RingSize(kLongestAveragingMs, fs, n / 8);
        slots = std::max(slots, ring);
        storage = std::max(storage, ring * (n / 2 + 1));
    }
    analysis.m_historySlots.reserve(slots);
    analysis.m_historyStorage.reserve(storage);
}

int32_t Spectrum::GetHopLength(unsigned side) const
{
    const unsigned sizeIndex = std::min<unsigned>(GetEnumValue(side, "Spectrum Window Size"), kLargestWindowIndex);
    const unsigned overlapIndex =
        std::min<unsigned>(GetEnumValue(side, "Spectrum Overlap"), static_cast<unsigned>(kOverlapFractions.size() - 1));
    const double n = kWindowLengths[sizeIndex];
    return static_cast<int32_t>(std::lround(n - n * kOverlapFractions[overlapIndex]));
}

void Spectrum::AddUse(unsigned analysis, int32_t delta)
{
    m_analyses.at(analysis).m_useCount += delta;
}

int32_t Spectrum::GetUseCount(unsigned analysis) const
{
    return m_analyses.at(analysis).m_useCount;
}

// Band spectra always analyse the longest frames.
void Spectrum::OnTypeOrSizeChanged(unsigned)
{
    m_effectiveWindowIndex = m_spectrumType != kLinearType ? kLargestWindowIndex : std::min(m_windowSizeIndex, 4u);
    Reconfigure();
}

void Spectrum::OnSettingChanged(unsigned)
{
    Reconfigure();
}

void Spectrum::OnPreDelayChanged(float value)
{
    const auto delay = static_cast<uint32_t>(value);
    for (PreDelayLine& line : m_preDelayLines) {
        if (delay != 0) {
            line.m_buffer.assign(delay, 0.0f);
            line.m_position = 0;
            line.m_active = true;
        } else {
            line.m_active = false;
        }
    }
}

// Empties the frames, clears the spectra and marks them for copying, so the display is cleared
// with the next result. Stays within the capacities reserved at construction.
void Spectrum::Reconfigure()
{
    const uint32_t n = kWindowLengths[m_effectiveWindowIndex];
    const float overlap = kOverlapFractions[std::min<size_t>(m_overlapIndex, kOverlapFractions.size() - 1)];
    const uint32_t outputCount = OutputCount(m_spectrumType, n);
    const unsigned averageIndex = std::min<unsigned>(m_averageIndex, kInfiniteAverage);
    for (unsigned i = 0; i < UsedAnalysisCount(); ++i) {
        Analysis& analysis = m_analyses[i];
        analysis.m_frame.assign(n, 0.0f);
        analysis.m_fillPosition = 0;
        analysis.m_outputCount = outputCount;
        analysis.m_values.assign(outputCount, 0.0f);
        analysis.m_accumulator.assign(outputCount, 0.0f);
        analysis.m_frameCount = 0;
        analysis.m_pendingCopy = true;
        analysis.m_infiniteCount = 0.0f;
        analysis.m_retained = static_cast<uint32_t>(static_cast<float>(n) * overlap);
        analysis.m_overlapSave.resize(analysis.m_retained);
        if (averageIndex == kRealTimeAverage || averageIndex == kInfiniteAverage)
            continue;
        const auto hop = static_cast<uint32_t>((1.0f - overlap) * static_cast<float>(n));
        const uint32_t ring = RingSize(kAveragingTimesMs[averageIndex], GetSampleRate(), hop);
        analysis.m_historySlots.resize(ring);
        analysis.m_historyStorage.resize(size_t{ring} * outputCount);
        for (uint32_t slot = 0; slot < ring; ++slot)
            analysis.m_historySlots[slot] = analysis.m_historyStorage.data() + size_t{slot} * outputCount;
        analysis.m_historyWrite = 0;
        analysis.m_historyFilled = 0;
    }
}

void Spectrum::OnReset()
{
    for (Analysis& analysis : m_analyses) {
        analysis.m_infiniteCount = 0.0f;
        std::fill(analysis.m_frame.begin(), analysis.m_frame.end(), 0.0f);
        std::fill(analysis.m_historyStorage.begin(), analysis.m_historyStorage.end(), 0.0f);
        std::fill(analysis.m_values.begin(), analysis.m_values.end(), 0.0f);
        std::fill(analysis.m_accumulator.begin(), analysis.m_accumulator.end(), 0.0f);
        analysis.m_frameCount = 0;
    }
    Reconfigure();
}

// Frames are fed only while the result stream has a subscriber, and there is none until result
// delivery exists.
void Spectrum::ProcessInPlace(unsigned, float* const*)
{
}

}  // namespace SpectrumMeter
}  // namespace Meter
}  // namespace DSP
