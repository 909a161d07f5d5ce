#include "dsp/spectrum/Spectrum.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "QxBase/Util/ThreadRoles.h"
#include "dsp/meter/FiniteSamples.h"
#include "dsp/spectrum/FrameAnalysis.h"
#include "platform/vmath/VMath.h"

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
constexpr unsigned kLargestWindowIndex = 4;
constexpr unsigned kSingleAnalysisMode = 1;
constexpr unsigned kFFTOrders[] = {9, 10, 11, 12, 13};

// Planning the transforms of every window size is a costly part of an instance's start-up, and
// an analysis runs only while someone subscribes (a host without an editor never does): they are
// planned at the first subscription instead of at construction, and the analyses' buffers are
// built then too. Both must be on their way before the count rises, since the processing thread
// starts feeding the moment it sees a subscriber with the buffers in and must never plan or
// allocate (the window size may change there, so every order is prepared, not just the current).
class PlanningResultDelegate final : public Spectrum::ResultDelegate {
public:
    // [ui-thread]
    PlanningResultDelegate(Spectrum* element, ElementHost* host, String name, SetupFunction setup)
        : Spectrum::ResultDelegate(element, std::move(name), std::move(setup)), element_(element), host_(host)
    {
    }

    // [ui-thread] A repeated preparation answers from the pool's mask and the element's flag.
    void Subscribe() override
    {
        for (unsigned order : kFFTOrders)
            host_->PrepareFFT(order);
        element_->PrepareAnalysisStorage();
        Spectrum::ResultDelegate::Subscribe();
    }

private:
    Spectrum* const element_;
    ElementHost* const host_;
};

}  // namespace

// Carries the analyses' buffers to the processing side. Built (reserved and touched) and deleted
// on the UI thread; the locked step only swaps them in, so the command goes back holding the
// element's empty ones.
class Spectrum::StorageCommand final : public DSPCommand {
public:
    // [ui-thread]
    explicit StorageCommand(Spectrum* element) : element_(element)
    {
        const AnalysisSettings settings = element->UISideSettings();
        for (unsigned i = 0; i < element->UsedAnalysisCount(); ++i) {
            ReserveAnalysis(prepared_[i], element->GetSampleRate());
            // Touches the pages the current settings use here rather than on the processing
            // thread; the locked step configures again for the settings found there.
            ConfigureAnalysis(prepared_[i], settings);
        }
    }

    // [any-thread, under the processing lock] Never allocates or frees.
    bool ExecuteLocked() override
    {
        if (element_->m_storageReady)
            return false;
        for (unsigned i = 0; i < element_->UsedAnalysisCount(); ++i)
            SwapAnalysisStorage(element_->m_analyses[i], prepared_[i]);
        element_->m_storageReady = true;
        element_->Reconfigure();
        return false;
    }

private:
    Spectrum* const element_;
    std::array<Analysis, kAnalysisCount> prepared_;
};

Spectrum::Spectrum(ElementHost* host, float sampleRate, ChannelConfig config, Options options)
    : ElementDispatcher(host, options.m_elementName.value_or(String("Spectrum Meter")), sampleRate, config),
      m_analysisMode(options.m_analysisMode), m_work(GetNumChannels(), host->GetMaxBlockSize()),
      streamName_(options.m_streamName.value_or(String("Spectrum meter stream")))
{
    const unsigned channels = GetNumChannels();
    m_preDelayLines.resize(channels);
    if (options.m_maxPreDelay != 0) {
        for (PreDelayLine& line : m_preDelayLines)
            line.m_buffer.reserve(options.m_maxPreDelay);
    }
    m_analysisInput.assign(channels, nullptr);
    m_inverseChannelCount = channels != 0 ? 1.0f / static_cast<float>(channels) : 1.0f;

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
    m_delegate = std::make_unique<PlanningResultDelegate>(this, host, streamName_,
                                                          [this](SpectrumMeterResult* r) { InitializeResult(r); });
}

Spectrum::~Spectrum()
{
    m_destroyed.Emit();
    m_delegate.reset();
}

void Spectrum::InitializeResult(SpectrumMeterResult* result)
{
    std::vector<float>* const arrays[] = {&result->fMidResults, &result->fSideResults, &result->fLeftResults,
                                          &result->fRightResults};
    const unsigned sized = m_analysisMode == 0 ? unsigned{kAnalysisCount} : m_analysisMode == 1 ? 1u : 0u;
    for (unsigned i = 0; i < sized; ++i)
        arrays[i]->assign(kMostValues, 0.0f);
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
uint32_t Spectrum::EffectiveWindowIndex(uint32_t type, uint32_t windowSizeIndex)
{
    return type != kLinearType ? kLargestWindowIndex : std::min(windowSizeIndex, 4u);
}

AnalysisSettings Spectrum::MakeSettings(uint32_t type, uint32_t averageIndex, uint32_t effectiveWindowIndex,
                                        uint32_t windowType, uint32_t overlapIndex) const
{
    AnalysisSettings settings;
    settings.spectrumType = type;
    settings.averageIndex = std::min<uint32_t>(averageIndex, static_cast<uint32_t>(kAveragingTimesMs.size() - 1));
    settings.windowType = windowType;
    settings.windowLength = kWindowLengths[effectiveWindowIndex];
    settings.overlap = kOverlapFractions[std::min<size_t>(overlapIndex, kOverlapFractions.size() - 1)];
    settings.sampleRate = GetSampleRate();
    return settings;
}

void Spectrum::OnTypeOrSizeChanged(unsigned)
{
    m_effectiveWindowIndex = EffectiveWindowIndex(m_spectrumType, m_windowSizeIndex);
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

void Spectrum::PrepareAnalysisStorage()
{
    if (m_storagePosted)
        return;
    m_storagePosted = PostCommand(new StorageCommand(this));
}

AnalysisSettings Spectrum::UISideSettings() const
{
    const auto value = [this](const char* name) { return GetEnumValue(Util::kUISide, String(name)); };
    const uint32_t type = value("Spectrum Type");
    return MakeSettings(type, value("Spectrum Average Window Size"),
                        EffectiveWindowIndex(type, value("Spectrum Window Size")), value("Spectrum Window Type"),
                        value("Spectrum Overlap"));
}

AnalysisSettings Spectrum::CurrentSettings() const
{
    return MakeSettings(m_spectrumType, m_averageIndex, m_effectiveWindowIndex, m_windowType, m_overlapIndex);
}

// Empties the frames, clears the spectra and marks them for copying, so the display is cleared
// with the next result. Stays within the capacities reserved with the buffers; before they are in
// there is nothing to configure (they are configured as they arrive).
void Spectrum::Reconfigure()
{
    if (!m_storageReady)
        return;
    const AnalysisSettings settings = CurrentSettings();
    for (unsigned i = 0; i < UsedAnalysisCount(); ++i)
        ConfigureAnalysis(m_analyses[i], settings);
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

void Spectrum::ProcessInPlace(unsigned frames, float* const* channels)
{
    if (channels == nullptr || m_analysisInput.empty())
        return;
    // The framework's pieces never exceed the host's largest block; the copy is that long.
    for (unsigned done = 0; done < frames;) {
        const unsigned piece = std::min(frames - done, m_work.GetCapacity());
        if (piece == 0)
            return;
        RunPreDelays(done, piece, channels);
        if (!IsFeeding())
            return;
        const bool cleanOnDemand = MidTestsTheInput();
        if (!cleanOnDemand)
            CleanAnalysisInput(piece);
        Feed(piece, cleanOnDemand);
        done += piece;
    }
}

void Spectrum::RunPreDelays(unsigned offset, unsigned frames, float* const* channels)
{
    float* const* work = m_work.GetChannelPointers();
    for (size_t c = 0; c < m_analysisInput.size(); ++c) {
        PreDelayLine& line = m_preDelayLines[c];
        const uint32_t length = static_cast<uint32_t>(line.m_buffer.size());
        if (!line.m_active || length == 0) {
            m_analysisInput[c] = channels[c] + offset;
            continue;
        }
        const float* in = channels[c] + offset;
        float* out = work[c];
        float* stored = line.m_buffer.data();
        if (frames <= length) {
            // Out goes what was stored at the position, in comes the input in its place.
            unsigned done = 0;
            while (done < frames) {
                const unsigned run = std::min(frames - done, length - line.m_position);
                VMath::Copy32f(stored + line.m_position, out + done, static_cast<int>(run));
                VMath::Copy32f(in + done, stored + line.m_position, static_cast<int>(run));
                line.m_position = line.m_position + run == length ? 0 : line.m_position + run;
                done += run;
            }
        } else {
            // The stored samples in order, then the block's head; its tail is what stays stored.
            const uint32_t tail = length - line.m_position;
            VMath::Copy32f(stored + line.m_position, out, static_cast<int>(tail));
            if (line.m_position != 0)
                VMath::Copy32f(stored, out + tail, static_cast<int>(line.m_position));
            VMath::Copy32f(in, out + length, static_cast<int>(frames - length));
            VMath::Copy32f(in + (frames - length), stored, static_cast<int>(length));
            line.m_position = 0;
        }
        m_analysisInput[c] = out;
    }
}

void Spectrum::CleanAnalysisInput(unsigned frames)
{
    float* const* work = m_work.GetChannelPointers();
    for (size_t c = 0; c < m_analysisInput.size(); ++c) {
        if (!AllFinite(m_analysisInput[c], frames)) {
            // Into the channel's own work buffer: the delayed copy is cleaned in place, the block
            // itself is never written.
            CopyFinite(m_analysisInput[c], work[c], frames);
            m_analysisInput[c] = work[c];
        }
    }
}

bool Spectrum::MidTestsTheInput() const
{
    if (m_analysisInput.size() != 2 || m_analyses[kMid].m_useCount == 0)
        return false;
    for (unsigned i = kMid + 1; i < UsedAnalysisCount(); ++i) {
        if (m_analyses[i].m_useCount != 0)
            return false;
    }
    return true;
}

void Spectrum::Feed(unsigned frames, bool cleanOnDemand)
{
    const unsigned used = UsedAnalysisCount();
    const AnalysisSettings settings = CurrentSettings();
    const auto order = static_cast<unsigned>(std::countr_zero(settings.windowLength));
    for (unsigned offset = 0; offset < frames;) {
        unsigned chunk = frames - offset;
        for (unsigned i = 0; i < used; ++i) {
            const Analysis& analysis = m_analyses[i];
            chunk = std::min<unsigned>(chunk, static_cast<unsigned>(analysis.m_frame.size()) - analysis.m_fillPosition);
        }
        if (chunk == 0)
            return;
        if (!WriteChunk(offset, chunk, cleanOnDemand)) {
            // A finite sum means two finite samples, so the chunks before were written from what
            // the cleaned input holds there too.
            CleanAnalysisInput(frames);
            cleanOnDemand = false;
            WriteChunk(offset, chunk, false);
        }
        bool analysed = false;
        for (unsigned i = 0; i < used; ++i) {
            Analysis& analysis = m_analyses[i];
            analysis.m_fillPosition += chunk;
            if (analysis.m_fillPosition < analysis.m_frame.size())
                continue;
            if (analysis.m_useCount != 0) {
                DitherCounters dither{m_timeDither, m_spectrumDither};
                AnalyseFrame(analysis, settings, GetHost()->GetFFT(order), GetHost()->GetWorkBuffer(), dither);
                m_timeDither = dither.time;
                m_spectrumDither = dither.spectrum;
                analysed = true;
            } else {
                analysis.m_fillPosition = analysis.m_retained;
            }
        }
        if (analysed)
            Publish();
        offset += chunk;
    }
}

// Only running analyses are written: a stopped one drops every frame unread, so its samples
// would never be looked at.
bool Spectrum::WriteChunk(unsigned offset, unsigned count, bool test)
{
    const auto channels = static_cast<unsigned>(m_analysisInput.size());
    const float* first = m_analysisInput[0] + offset;
    const float* second = channels >= 2 ? m_analysisInput[1] + offset : first;
    const int length = static_cast<int>(count);
    auto target = [this](unsigned i) -> float* {
        Analysis& analysis = m_analyses[i];
        return analysis.m_useCount != 0 ? analysis.m_frame.data() + analysis.m_fillPosition : nullptr;
    };
    if (float* mid = target(kMid)) {
        if (channels == 2) {
            const bool finite =
                MidOfTwo(m_analyses[kMid].m_wideLanes, first, second, mid, count, m_inverseChannelCount);
            if (test && !finite)
                return false;
        } else if (channels > 2) {
            VMath::Add32f(first, second, mid, length);
            for (unsigned c = 2; c < channels; ++c)
                VMath::Add32fInPlace(m_analysisInput[c] + offset, mid, length);
            VMath::MulC32fInPlace(m_inverseChannelCount, mid, length);
        } else {
            VMath::Copy32f(first, mid, length);
        }
    }
    if (m_analysisMode == kSingleAnalysisMode)
        return true;
    if (float* side = target(kSide)) {
        if (channels >= 2) {
            VMath::Sub32f(first, second, side, length);
            VMath::MulC32fInPlace(m_inverseChannelCount, side, length);
        } else {
            VMath::Copy32f(first, side, length);
        }
    }
    if (float* left = target(kLeft))
        VMath::Copy32f(first, left, length);
    if (float* right = target(kRight))
        VMath::Copy32f(second, right, length);
    return true;
}

bool Spectrum::IsFeeding() const
{
    return m_storageReady && m_delegate != nullptr && m_delegate->HasSubscribers();
}

void Spectrum::Publish()
{
    // A newer spectrum overwrites the one still waiting; it keeps that one's time stamp.
    const std::vector<SpectrumMeterResult*>& waiting = m_delegate->GetManager().GetFilledResults();
    const bool retaken = !waiting.empty();
    SpectrumMeterResult* const result = retaken ? waiting.back() : m_delegate->AcquireResult();
    if (result == nullptr)
        return;
    std::vector<float>* const arrays[] = {&result->fMidResults, &result->fSideResults, &result->fLeftResults,
                                          &result->fRightResults};
    for (unsigned i = 0; i < UsedAnalysisCount(); ++i) {
        Analysis& analysis = m_analyses[i];
        if (analysis.m_useCount == 0 || !analysis.m_pendingCopy)
            continue;
        const auto count = static_cast<int>(std::min<size_t>(analysis.m_outputCount, arrays[i]->size()));
        if (count > 0)
            VMath::Copy32f(analysis.m_values.data(), arrays[i]->data(), count);
        analysis.m_pendingCopy = false;
        analysis.m_decayPending = true;
    }
    const Analysis& mid = m_analyses[kMid];
    result->uBands = mid.m_outputCount;
    result->uFFTSize = kWindowLengths[std::min(m_windowSizeIndex, kLargestWindowIndex)];
    if (mid.m_generationCounter != nullptr) {
        if (mid.m_countGenerations)
            ++*mid.m_generationCounter;
        result->uGenCount = *mid.m_generationCounter;
    } else {
        result->uGenCount = mid.m_generationValue;
    }
    if (!retaken)
        m_delegate->SubmitResult(result);
}

}  // namespace SpectrumMeter
}  // namespace Meter
}  // namespace DSP
