#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "controller/Signal.h"
#include "dsp/crossover/BandCascade.h"
#include "dsp/crossover/CrossOverDesign.h"
#include "dsp/crossover/LinearPhaseDesign.h"
#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/layouts/ZeroPageAllocator.h"

class Fir;

namespace DSP {
class Crossover2band;
class PartConvNoLock;
}  // namespace DSP

namespace DSP::CrossOver {

// Fir objects an owner shares between crossovers: one used only on the UI thread, one only on
// the processing thread.
struct SharedFir {
    std::shared_ptr<Fir> ui;
    std::shared_ptr<Fir> processing;
};

struct CrossOverSettings {
    // Null: the element makes its own pair.
    const SharedFir* sharedFir = nullptr;
    int defaultBands = 4;
    unsigned maxBands = 4;
    // kNoDigital, kNoHybrid.
    unsigned flags = 0;
    unsigned defaultType = 0;
    // False keeps the mute parameters out of the saved state.
    bool saveMute = false;
    // True: UI edits only store the value and refresh the curves.
    bool uiOnly = false;
};

class CrossOverSetParamsCommand;

// The band splitter: up to four bands of the input on the element's output buses (band k on bus
// k), by parallel Linkwitz-Riley filters ("Analog"), linear-phase FIR kernels ("Digital") or a
// cascade of delay-compensated two-band splits ("Hybrid"). Every coefficient change goes to the
// other of two complete filter sets and is crossfaded from the one that ran before, which keeps
// running unchanged until the crossfade ends.
class CrossOver : public ElementDispatcher {
public:
    static constexpr unsigned kNoDigital = 1u << 0;
    static constexpr unsigned kNoHybrid = 1u << 1;
    static constexpr unsigned kCurvePoints = 4096;

    enum ParamIndex : unsigned {
        kQ = 0,
        kCutoff1 = 1,
        kCutoff2 = 2,
        kCutoff3 = 3,
        kBandBypass1 = 4,
        kBandMute1 = 8,
        kType = 12,
        kBandCount = 13,
        kBufferSize = 14,
        kParamCount = 15,
    };
    // What one UI edit command carries, counted pending until it has run.
    static constexpr std::array<unsigned, 6> kCommandParams{kBandCount,   kType,        kCutoff1,
                                                            kCutoff1 + 1, kCutoff1 + 2, kQ};

    // One complete set of processing filters.
    class FilterSet {
    public:
        // [ui-thread, while the element is built] Pass-through band filters, gains 1.
        FilterSet(unsigned channels, float sampleRate, unsigned maxBlock, unsigned flags);
        ~FilterSet();

        // [processing-thread] The band filters, second stages and hybrid stages back to silence.
        void Reset();
        // [any-thread] The first stage's input-line and output-line histories; 0 without stages.
        uint32_t HybridLatency() const;

        // Per band, every channel: the band's low-pass pair, then for bands 1 and 2 the high-pass
        // pair of their lower cut-off.
        std::array<std::unique_ptr<BandCascade>, kMaxBands> bands;
        std::array<float, kMaxBands> displayGain{1.0f, 1.0f, 1.0f, 1.0f};
        std::array<float, kMaxBands> appliedGain{1.0f, 1.0f, 1.0f, 1.0f};
        std::vector<std::unique_ptr<Crossover2band>> stages;
        // What each stage was configured with, for Reset.
        HybridDesign stageDesigns{};
    };

    // [ui-thread]
    CrossOver(ElementHost* host, float sampleRate, ChannelConfig config, const CrossOverSettings& settings);
    ~CrossOver() override;

    // ---- Element ----
    String GetNumBandsParamName() override { return "Number of Bands"; }
    String GetCrossoverParamName(unsigned index) override;
    // [processing-thread] Band k's channel c is entry k * channels + c: the output buses.
    float* const* GetOutputBusBuffers() { return busPointers_.data(); }
    // [any-thread] Extra processing-pool bytes one block of the convolver takes.
    unsigned GetExtraScratchBytes() const;

    // ---- side reads (side kUISide: the UI copies; kDSPSide: the processing variables) ----
    CrossOverValues Values(unsigned side) const;
    unsigned EffectiveBandCount(unsigned side) const;
    bool CutoffsValid(unsigned side) const;
    CrossOverType ActiveType(unsigned side) const;
    unsigned GetBufferSizeIndex(unsigned side) const;

    // [ui-thread] Recomputes the display curves from the UI-side values.
    void RefreshDisplayCurves();
    // [ui-thread] The UI side's Fir, its FFT sizes prepared at the first call: only a Digital
    // display design uses them, so an instance that never shows one never plans them.
    Fir& UIFir();
    // [processing-thread]
    void UpdateLatency();
    void UpdateFixedBlockSize();
    void RebuildFromProcessingValues();

    // ---- display curves (UI thread) ----
    std::vector<float>& GetDisplayFrequencies() { return frequencies_; }
    const std::vector<float>& GetCurve(unsigned band) const { return curves_.at(band); }
    Signal<>& AnalogCurvesChanged() { return analogCurvesChanged_; }
    Signal<>& DigitalCurvesChanged() { return digitalCurvesChanged_; }
    Signal<>& CurvesChanged() { return curvesChanged_; }

    // ---- inspection ----
    unsigned GetActiveSetIndex() const { return activeSet_; }
    const FilterSet& GetFilterSet(unsigned index) const { return *filterSets_.at(index); }
    unsigned GetCrossfadeLength() const { return crossfadeLength_; }
    unsigned GetCrossfadeRemaining() const { return crossfadeRemaining_; }
    unsigned GetCrossfadeHold() const { return crossfadeHold_; }
    unsigned GetBusCount() const { return busCount_; }

protected:
    unsigned DoGetLatency(int side) override;
    unsigned DoGetMaxLatency() override;
    void OnReset() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;
    float* const* GetExtraOutputChannels() override { return GetOutputBusBuffers(); }
    void OnParamsChanged(bool changed) override;
    unsigned GetExtraProcessingMemorySize() override { return GetExtraScratchBytes(); }

private:
    friend class CrossOverSetParamsCommand;

    // Processing callbacks.
    void OnQChangedProcessing(float);
    void OnCutoffChangedProcessing(float);
    void OnBandCountChangedProcessing(unsigned);
    void OnTypeChangedProcessing(unsigned);
    void OnBufferSizeChangedProcessing(unsigned);
    // UI callbacks: the framework has stored the UI copy already.
    void OnQChanged(float value);
    void OnCutoffChanged(unsigned index, float value);
    void OnTypeChanged(unsigned value);
    void OnBandCountChanged(unsigned value);
    void PostParams(const CrossOverValues& values, bool keepConvolverState);

    // Toggles the active set unless a crossfade runs, and (re)starts the crossfade.
    void StartFilterSetChange(unsigned hold);
    void InstallAnalogBand(const BiquadTaps& band, float displayGain, float appliedGain, unsigned index,
                           bool keepState);
    void InstallHybridStage(const HybridStage& stage, unsigned index);
    void InstallKernels(const float* const* kernels, bool keepConvolverState);
    void RedesignKernelsProcessing(bool keepConvolverState);
    uint32_t ComputeLatency(unsigned side) const;

    // Band k's channel c of the block is bands[k * channels + c].
    void ProcessWithFilterSet(FilterSet& set, unsigned frames, float* const* input, float* const* bands);
    void ProcessDigital(unsigned frames, float* const* input, float* const* bands);
    void DrawAnalogCurves(const AnalogDesign& design, unsigned effective);
    void DrawHybridCurves(const HybridDesign& stages, unsigned effective);
    void DrawDigitalCurves(const std::array<std::vector<float>, kMaxBands>& kernels);
    void FillSilentCurves(unsigned from, unsigned to);

    const CrossOverSettings settings_;
    const unsigned channels_;
    const unsigned busCount_;
    const unsigned maxBlock_;

    // Processing-side parameter variables.
    float q_ = 5.0f;
    std::array<float, kMaxCutoffs> cutoffs_{120.0f, 2000.0f, 10000.0f};
    std::array<bool, kMaxBands> bypass_{};
    std::array<bool, kMaxBands> mute_{};
    unsigned type_ = 0;
    unsigned bandCount_ = 4;
    unsigned bufferSize_ = 3;
    unsigned effectiveBands_ = 1;

    std::array<std::shared_ptr<FilterSet>, 2> filterSets_;
    unsigned activeSet_ = 0;
    unsigned crossfadeLength_ = 64;
    unsigned crossfadeRemaining_ = 0;
    unsigned crossfadeHold_ = 0;
    std::vector<float> fadeIn_;
    std::vector<float> fadeOut_;
    // Set by Reset, cleared by every block: a crossfade started before it is dropped.
    bool resetPending_ = true;
    // Written by the processing thread, read by any: the reported latency and the active set's
    // hybrid latency.
    std::atomic<uint32_t> latency_{0};
    std::atomic<uint32_t> activeHybridLatency_{0};
    bool constructed_ = false;
    uint8_t inputCounter_ = 0;
    uint8_t outputCounter_ = 0;

    // Band k, channel c at (k * channels + c) * maxBlock. Sized for the Digital type's largest
    // fixed block whatever the type, so their pages stay unwritten (zero pages, made once, never
    // grown) until a block reaches them: a block of a few hundred frames touches the first few.
    using ZeroBuffer = ZeroedVector<float>;
    ZeroBuffer bandBuffer_;
    ZeroBuffer previousBuffer_;
    std::vector<float*> busPointers_;
    std::vector<float*> previousPointers_;
    // Two remainders of the hybrid cascade, one stage reading one while writing the other.
    std::array<ZeroBuffer, 2> remainderBuffer_;
    std::array<std::vector<float*>, 2> remainderPointers_;

    AnalogDesign analog_;
    HybridDesign hybrid_{};

    std::shared_ptr<Fir> uiFir_;
    bool uiFirPrepared_ = false;
    std::shared_ptr<Fir> processingFir_;
    std::unique_ptr<PartConvNoLock> convolver_;
    std::array<std::vector<float>, kMaxBands> kernels_;
    std::vector<float> uiMagnitudes_;
    std::vector<float> processingMagnitudes_;
    bool convolverClean_ = true;
    // Per kernel, the channel table the convolver writes: a band's buses, or the discard buffer
    // for kernels of bands that must stay silent.
    std::vector<float* const*> convolverOutputs_;

    std::vector<float> frequencies_;
    std::array<std::vector<float>, kMaxBands> curves_;
    Signal<> analogCurvesChanged_;
    Signal<> digitalCurvesChanged_;
    Signal<> curvesChanged_;
};

// Carries one UI edit, designed on the UI thread, to the processing side.
class CrossOverSetParamsCommand : public DSPCommand {
public:
    // [ui-thread] Counts the pending updates, shows the values in the UI copies, designs the
    // filters or kernels of the type and draws their curves.
    CrossOverSetParamsCommand(CrossOver* element, const CrossOverValues& values, bool keepConvolverState);
    // [any-thread, under the processing lock] Installs everything; never stays pending.
    bool ExecuteLocked() override;

    const CrossOverValues& GetValues() const { return values_; }

private:
    CrossOver* element_;
    CrossOverType type_;
    unsigned bandCount_;
    unsigned effectiveBands_;
    float q_;
    bool keepConvolverState_;
    std::vector<float> cutoffs_;
    std::array<std::vector<float>, kMaxBands> kernels_;
    AnalogDesign analog_;
    HybridDesign hybrid_{};
    CrossOverValues values_;
};

}  // namespace DSP::CrossOver
