#pragma once

#include <array>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/imager/MultibandParamMapper.h"
#include "dsp/imager/PelluxChainElement.h"

namespace DSP {

// The module element "Stereo Imager": the module's user parameters for B bands (1 to 4) and
// the processing behind them. Its own parameters take the indices 0 to 16 + 5B (per-band ones
// band-interleaved from slot 17); the chain base adds "Solo" and the common switches right
// after them: from 22 for one band, from 37 for four. Indices leave no gap for two or three
// bands either, since registration refuses unregistered indices below the last one.
//
// The parameters of the crossover, the imager and the crossover adaptation are the module's
// own for now, with the ranges and defaults those children give them; once the children are
// built they become forwarded parameters under the same names and indices.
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

    // Re-emits every change of the crossover display's data.
    Signal<> ChangedSignal;

protected:
    void ResetModule() override;
    void ProcessModule(unsigned frames, float* const* channels) override;

private:
    void DeclareModuleParams(unsigned stereoizerModeDefault);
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
    // "Band 1" .. "Band B" for "Num Bands"; read by the registration only.
    std::vector<String> bandCountNames_;
    std::vector<const char*> bandCountNamePointers_;
};

}  // namespace DSP
