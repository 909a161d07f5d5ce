#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/spectrum/SpectrumMeterResult.h"

namespace DSP {
namespace Meter {
namespace SpectrumMeter {

struct AnalysisSettings;

// Measures the spectrum of the signal passing through, as up to four magnitude spectra (mid,
// side, left, right), and carries the spectrum display's settings as element parameters. The
// audio is never changed. An analysis runs only while its owner holds a use of it.
//
// Each block passes through the pre-delay lines into a copy of its own; while the results have a
// subscriber the copy feeds the analyses' frames, a full frame of a running analysis is analysed
// (FrameAnalysis.h) and the finished spectra are published.
//
// The analyses' buffers (a few hundred kilobytes an instance, most of it the averaging ring) are
// built at the first subscription, not at construction: a host without an editor never reads a
// spectrum and so never pays for them. Until they are in, nothing is fed, which is also what the
// analyses would see without them: a first subscriber finds them as construction would have left
// them, cleared and configured for the settings of that moment.
class Spectrum : public ElementDispatcher {
public:
    struct Options {
        // 0: the stereo set of four analyses (mid, side, left, right); 1: one analysis of the
        // mean of all channels.
        uint32_t m_analysisMode = 0;
        // Name of the result stream; "Spectrum meter stream" when absent.
        std::optional<String> m_streamName;
        // Upper bound of "Pre Spectrum Delay Time" in samples, and the capacity of each delay line.
        uint32_t m_maxPreDelay = 0;
        // Default of "Spectrum Average Window Size".
        uint32_t m_defaultAverageIndex = 1;
        // Element name; "Spectrum Meter" when absent.
        std::optional<String> m_elementName;
    };

    using ResultDelegate = MeterResultDelegate<SpectrumMeterResult>;

    enum AnalysisIndex : unsigned { kMid = 0, kSide = 1, kLeft = 2, kRight = 3, kAnalysisCount = 4 };

    struct PreDelayLine {
        std::vector<float> m_buffer;
        uint32_t m_position = 0;
        bool m_active = false;
    };

    struct Analysis {
        int32_t m_useCount = 0;
        std::vector<float> m_frame;
        std::vector<float> m_transform;
        // The frame passes run eight values at a time (AVX2), as decided when it was reserved.
        bool m_wideLanes = false;
        // The windowed frame that the transform reads; the frame itself keeps its samples.
        std::vector<float> m_windowed;
        std::vector<float> m_values;
        std::vector<float> m_historyStorage;
        std::vector<float> m_accumulator;
        std::vector<float*> m_historySlots;
        std::vector<float> m_window;
        uint32_t m_cachedWindowType = 5;
        uint32_t m_historyWrite = 0;
        uint32_t m_historyFilled = 0;
        uint32_t m_outputCount = 0;
        uint32_t m_retained = 0;
        uint32_t m_fillPosition = 0;
        uint32_t m_frameCount = 0;
        bool m_pendingCopy = false;
        bool m_decayPending = false;
        float m_infiniteCount = 0.0f;
        float m_fallRate = 120.0f;
        uint32_t m_generationValue = 0;
        uint32_t* m_generationCounter = nullptr;
        bool m_countGenerations = false;
        std::vector<float> m_bandSums;
        std::vector<uint32_t> m_bandCounts;
    };

    // Window lengths of "Spectrum Window Size", in value order.
    static constexpr std::array<uint32_t, 5> kWindowLengths = {512, 1024, 2048, 4096, 8192};
    // Fractions of "Spectrum Overlap", in value order.
    static constexpr std::array<float, 4> kOverlapFractions = {0.0f, 0.5f, 0.75f, 0.875f};
    // Averaging times of "Spectrum Average Window Size" in ms; "Infinite" is never used as a time.
    static constexpr std::array<uint32_t, 6> kAveragingTimesMs = {0, 1000, 3000, 5000, 10000, 0xFFFFFFFFu};
    // Values of the longest linear spectrum: the reserved room of every analysis's values, and
    // the length of a result's arrays.
    static constexpr uint32_t kMostValues = kWindowLengths.back() / 2 + 1;

    // [ui-thread]
    Spectrum(ElementHost* host, float sampleRate, ChannelConfig config, Options options);
    // [ui-thread] Emits the destroyed-analyser signal first.
    ~Spectrum() override;

    // [processing-thread] True while the results have a subscriber and the analyses' buffers are
    // in: only then are frames fed.
    bool IsFeeding() const;

    // [ui-thread] Builds the analyses' buffers, reserved for the largest settings and touched for
    // the current ones, and posts them to the processing side, once (again only after a refused
    // post). The result delegate calls it at a subscription, before the subscriber counts; their
    // locked step swaps them in and configures them for the settings there, allocating nothing.
    void PrepareAnalysisStorage();
    // [processing-thread, or under the processing lock] True once the buffers are in.
    bool HasAnalysisStorage() const { return m_storageReady; }

    // [ui-thread] Sizes a result's arrays for the largest spectrum of each analysis that the mode
    // uses (kMostValues, the reserved room of its values), zero-filled, so that publishing never
    // allocates.
    void InitializeResult(SpectrumMeterResult* result);
    // The stream under the stream name, through which subscribers receive the spectra.
    ResultDelegate& GetResultDelegate() { return *m_delegate; }

    // [any-thread] Samples between frames: N - N x overlap, from the given side's settings.
    int32_t GetHopLength(unsigned side) const;

    // [ui-thread, before processing] An analysis runs while its use count is not 0; the DSP set
    // raises the mid analysis's by one after construction.
    void AddUse(unsigned analysis, int32_t delta = 1);
    int32_t GetUseCount(unsigned analysis) const;

    const String& GetStreamName() const { return streamName_; }
    uint32_t GetAnalysisMode() const { return m_analysisMode; }
    uint32_t GetEffectiveWindowIndex() const { return m_effectiveWindowIndex; }
    const Analysis& GetAnalysis(unsigned analysis) const { return m_analyses.at(analysis); }
    const std::vector<PreDelayLine>& GetPreDelayLines() const { return m_preDelayLines; }
    Signal<>& GetDestroyedAnalyserSignal() { return m_destroyed; }

protected:
    // [processing-thread] Clears every analysis and configures them again.
    void OnReset() override;
    // [processing-thread] Reads the block; never writes it, never allocates.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    class StorageCommand;

    void OnTypeOrSizeChanged(unsigned);
    void OnSettingChanged(unsigned);
    void OnPreDelayChanged(float value);
    void Reconfigure();
    // The index into kWindowLengths that a type and a "Spectrum Window Size" analyse with.
    static uint32_t EffectiveWindowIndex(uint32_t type, uint32_t windowSizeIndex);
    // The analyses' settings from one side's parameter values, each kept within its table.
    AnalysisSettings MakeSettings(uint32_t type, uint32_t averageIndex, uint32_t effectiveWindowIndex,
                                  uint32_t windowType, uint32_t overlapIndex) const;
    // [processing-thread, or under the processing lock] The settings as the processing side's values give them.
    AnalysisSettings CurrentSettings() const;
    // [ui-thread] The settings as the UI side's parameter values give them.
    AnalysisSettings UISideSettings() const;
    unsigned UsedAnalysisCount() const { return m_analysisMode == 1 ? 1u : unsigned{kAnalysisCount}; }
    // [processing-thread] Passes `frames` frames from `offset` of the block through the active
    // delay lines and points the analysis input at them.
    void RunPreDelays(unsigned offset, unsigned frames, float* const* channels);
    // [processing-thread] A NaN or infinite sample counts as silence: one would stay in the
    // running means of the averaging modes for good. The analysis input of a channel that has
    // such samples is copied with 0 in their place.
    void CleanAnalysisInput(unsigned frames);
    // [processing-thread] True when the mid of two channels is the only running analysis: its
    // pass then tests the samples itself, and the input is cleaned only once that test fails.
    bool MidTestsTheInput() const;
    // [processing-thread] Feeds the analysis input to the frames in chunks that end where a frame
    // fills, analyses full frames and publishes after each chunk that analysed one. With
    // `cleanOnDemand` the input has not been cleaned yet: the first chunk that meets a NaN or an
    // infinity cleans it and is written again.
    void Feed(unsigned frames, bool cleanOnDemand);
    // [processing-thread] Writes `count` samples from `offset` of the analysis input at every
    // running analysis's fill position. With `test`, false when the mid met a NaN or an infinity
    // (or a sum that overflowed); only MidTestsTheInput's case writes nothing else.
    bool WriteChunk(unsigned offset, unsigned count, bool test);
    // [processing-thread] Copies the pending spectra into a result and hands it on: into the
    // result still waiting for the shuttle when there is one, so that at most one spectrum
    // waits, else into a free one. Without a result the spectra stay pending.
    void Publish();

    uint32_t m_analysisMode;
    bool m_showPeakHold = false;
    bool m_flipChannelPhase = false;
    bool m_fill = true;
    uint32_t m_spectrumType = 0;
    uint32_t m_averageIndex = 1;
    uint32_t m_windowSizeIndex = 3;
    uint32_t m_overlapIndex = 1;
    uint32_t m_windowType = 4;
    uint32_t m_peakHoldTimeIndex = 2;
    uint32_t m_displayMode = 0;
    float m_preDelay = 0.0f;
    std::vector<PreDelayLine> m_preDelayLines;
    MultichannelBuffer m_work;
    // Per channel: the delayed copy in m_work, or the block itself while its line is inactive.
    std::vector<const float*> m_analysisInput;
    uint32_t m_effectiveWindowIndex = 3;
    uint8_t m_timeDither = 0;
    uint8_t m_spectrumDither = 0;
    std::array<Analysis, kAnalysisCount> m_analyses;
    float m_inverseChannelCount = 1.0f;
    String streamName_;
    std::unique_ptr<ResultDelegate> m_delegate;
    Signal<> m_destroyed;
    // Processing side (under the lock): the analyses hold their buffers.
    bool m_storageReady = false;
    // UI side: the buffers were posted.
    bool m_storagePosted = false;
};

}  // namespace SpectrumMeter
}  // namespace Meter
}  // namespace DSP
