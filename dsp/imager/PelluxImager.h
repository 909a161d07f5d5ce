#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/crossover/CrossoverAdaptation.h"
#include "dsp/crossover/CrossoverElementWrapper.h"
#include "dsp/crossover/FadeSwitcher.h"
#include "dsp/imager/MultibandParamMapper.h"
#include "dsp/imager/PelluxChainElement.h"

namespace DSP {

// The module element "Stereo Imager": the module's user parameters for B bands (1 to 4) and
// the processing behind them. Its own parameters take the indices 0 to 16 + 5B (per-band ones
// band-interleaved from slot 17); the chain base adds "Solo" and the common switches right
// after them: from 22 for one band, from 37 for four. Indices leave no gap for two or three
// bands either, since registration refuses unregistered indices below the last one.
//
// Behind the parameters: a crossover wrapper that splits the block into the bands and runs a
// stereo imager on each, a crossover adaptation that learns cut-offs from the input, and two
// fade switchers that mute the output around the crossover changes that rebuild filters (type
// and buffer size), so that those changes never click. Most parameters pass every change on to
// a child; their names, indices, ranges and descriptions are the module's own, so the saved
// state and the host's parameter list do not depend on how the children name theirs.
class PelluxImager : public PelluxChainElement, public MultibandParamMapper {
public:
    static constexpr unsigned kMaxBands = 4;
    static constexpr unsigned kFirstBandSlot = 17;
    // Band slots, in the order of their per-band parameters.
    enum BandSlot : unsigned {
        kWidthPercentSlot = kFirstBandSlot,
        kBandDelaySlot,
        kBandBypassSlot,
        kBandSoloSlot,
        kBandActiveSlot,
    };
    enum Index : unsigned {
        kSmoothVectorscopeMode = 0,
        kCurrentlyVisibleMeter = 1,
        kEnableCrossoverLearn = 2,
        kEnableStereoizer = 3,
        kStereoizerMode = 4,
        kPreventAntiphase = 5,
        kStereoizerDelay = 6,
        kModuleAmount = 7,
        kCrossoverCutoff1 = 8,
        kNumBands = 11,
        kCrossoverType = 12,
        kCrossoverBufferSize = 13,
        kCrossoverQ = 14,
        kLinkAllBands = 15,
        kActiveBand = 16,
    };

    // [ui-thread] bandCount is clamped to 1..4; without a stereoizer-mode default the module
    // starts in Haas mode (0).
    PelluxImager(ElementHost* host, String name, float sampleRate, ChannelConfig config, unsigned bandCount,
                 std::optional<unsigned> stereoizerModeDefault = std::nullopt);
    ~PelluxImager() override;

    // Index of "Solo" (S) for a band count.
    static unsigned FirstChainParamIndex(unsigned bandCount) { return kFirstBandSlot + 5 * bandCount; }

    String GetNumBandsParamName() override { return "Num Bands"; }
    String GetCrossoverParamName(unsigned index) override { return String("Crossover Cutoff %1").Arg(index + 1); }

    // [processing-thread]
    unsigned GetStereoizerMode() const { return stereoizerMode_; }
    unsigned GetCrossoverTypeInForce() const { return crossoverTypeInForce_; }
    unsigned GetCrossoverBufferSizeInForce() const { return bufferSizeInForce_; }
    // What the crossover adaptation is told: one cut-off fewer than the active bands.
    unsigned GetActiveCutoffCount() const { return activeCutoffCount_; }

    CrossoverElementWrapper& GetCrossoverWrapper() { return *wrapper_; }
    CrossoverAdaptation::CrossoverAdaptation& GetAdaptation() { return *adaptation_; }
    FadeSwitcher& GetTypeSwitcher() { return *typeSwitcher_; }
    FadeSwitcher& GetBufferSizeSwitcher() { return *bufferSizeSwitcher_; }

    // Re-emits every change of the crossover display's data.
    Signal<> ChangedSignal;

protected:
    unsigned DoGetLatency(int side) override;
    unsigned DoGetMaxLatency() override;
    void ResetModule() override;
    // [processing-thread]
    void ProcessModule(unsigned frames, float* const* channels) override;

private:
    void DeclareModuleParams(unsigned stereoizerModeDefault);
    // The wrapper's index of a parameter of band b's imager.
    unsigned BandImagerParam(unsigned band, const char* name) const;
    // Passes every change of the declared parameter on to the wrapper's parameter of that index,
    // which starts at the declared default.
    template <typename T>
    void Forward(ParamHandle handle, unsigned wrapperIndex, T defaultValue);
    // The same for the parameter of that name of every band's imager.
    template <typename T>
    void ForwardToEveryBand(ParamHandle handle, const char* imagerName, T defaultValue);
    void OnStereoizerModeChanged(unsigned mode);
    void OnCrossoverTypeChanged(unsigned value);
    void OnCrossoverBufferSizeChanged(unsigned value);
    void ApplyCrossoverType();
    void ApplyCrossoverBufferSize();
    void OnBandActiveChanged(bool value);

    unsigned currentlyVisibleMeter_ = 0;
    unsigned numBands_ = 1;
    unsigned activeBand_ = 0;
    unsigned smoothVectorscopeMode_ = 0;
    unsigned stereoizerMode_ = 0;
    bool linkAllBands_ = false;
    unsigned crossoverType_ = 0;
    unsigned crossoverTypeInForce_ = 0;
    unsigned crossoverTypeRequested_ = 0;
    bool crossoverTypePending_ = false;
    unsigned bufferSize_ = 0;
    unsigned bufferSizeInForce_ = 0;
    unsigned bufferSizeRequested_ = 0;
    bool bufferSizePending_ = false;
    std::array<bool, kMaxBands> bandActive_{};
    unsigned activeCutoffCount_ = 0;
    std::unique_ptr<CrossoverElementWrapper> wrapper_;
    std::unique_ptr<CrossoverAdaptation::CrossoverAdaptation> adaptation_;
    std::unique_ptr<FadeSwitcher> typeSwitcher_;
    std::unique_ptr<FadeSwitcher> bufferSizeSwitcher_;
    // The wrapper's indices of every band's "Sterioze Mode" and "Sterioze Gain".
    std::vector<unsigned> stereoizeModeIndices_;
    std::vector<unsigned> stereoizeGainIndices_;
    // "Band 1" .. "Band B" for "Num Bands"; read by the registration only.
    std::vector<String> bandCountNames_;
    std::vector<const char*> bandCountNamePointers_;
};

}  // namespace DSP
