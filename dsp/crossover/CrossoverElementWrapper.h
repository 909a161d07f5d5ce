#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controller/Signal.h"
#include "dsp/crossover/MultibandElementWrapper.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/SetParamWithoutCallbacksCommand.h"

namespace DSP {

// A multiband processor: a crossover splits each block into bands, a band chain runs one band
// element per band, and the processed bands are summed into the output. The crossover's and the
// band chain's parameters appear under this element's names. In the band-active mode each band
// can be switched off; the crossover then splits into as many bands as are on, and the i-th split
// band feeds the band element of the i-th band that is on.
class CrossoverElementWrapper : public ElementDispatcher {
public:
    using BandElementFactory = MultibandElementWrapper::Factory;
    // (host, sample rate, channel configuration, band count) -> the crossover element.
    using CrossoverFactory =
        std::function<std::shared_ptr<ElementDispatcher>(ElementHost*, float, ChannelConfig, unsigned)>;
    // (crossover, band) -> that band's channel pointers after the crossover's block.
    using BandBufferGetter = std::function<float* const*(ElementDispatcher&, unsigned)>;
    // (band, frames, channels) before the band element runs.
    using BandHook = std::function<void(unsigned, unsigned, float* const*)>;

    // [any-thread, under the processing lock] Sets the band chain's active flag and the
    // wrapper's processing-side value of "Band %1 Active" without callbacks.
    class SetBandActiveCommand : public SetParamWithoutCallbacksCommand<bool> {
    public:
        SetBandActiveCommand(ElementDispatcher* element, uint32_t index, bool value,
                             std::shared_ptr<MultibandElementWrapper> chain, unsigned band, bool active)
            : SetParamWithoutCallbacksCommand<bool>(element, index, value), chain_(std::move(chain)), band_(band),
              active_(active)
        {
        }
        bool ExecuteLocked() override;

    private:
        std::shared_ptr<MultibandElementWrapper> chain_;
        unsigned band_;
        bool active_;
    };

    // [ui-thread] `bandActiveMode` 0 selects the band-count mode ("Num Bands"), any other value
    // the band-active mode ("Band %1 Active"). The cutoffs get the given defaults when there is
    // one per cutoff.
    CrossoverElementWrapper(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                            BandElementFactory bandElementFactory, CrossoverFactory crossoverFactory,
                            BandBufferGetter bandBufferGetter, const MultibandElementWrapper::Config& chainConfig,
                            const std::vector<float>& defaultCutoffs, int bandActiveMode);
    ~CrossoverElementWrapper() override;

    String GetNumBandsParamName() override;
    String GetCrossoverParamName(unsigned index) override;

    // Side 1 UI, 0 processing.
    unsigned ActiveBandCount(unsigned side) const;
    // [processing-thread] The band that split band `slot` feeds.
    unsigned BandForSlot(unsigned slot) const;

    ElementDispatcher& GetCrossover() { return *crossover_; }
    MultibandElementWrapper& GetBandChain() { return *bandChain_; }
    bool IsBandActiveMode() const { return bandActiveMode_; }
    Signal<>& Changed() { return changed_; }
    // [ui-thread, while not processed]
    void SetBandHook(BandHook hook) { bandHook_ = std::move(hook); }

protected:
    unsigned DoGetLatency(int side) override;
    unsigned DoGetMaxLatency() override;
    void OnReset() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    void OnBandActiveChanged(unsigned band, bool value);
    void OnBandActiveProcessing(unsigned band, bool value);
    // Channel `channel` of the first `count` bands of this block, summed into out.
    void SumBands(unsigned frames, unsigned channel, unsigned count, float* out) const;

    Signal<> changed_;
    std::shared_ptr<ElementDispatcher> crossover_;
    std::shared_ptr<MultibandElementWrapper> bandChain_;
    BandElementFactory bandElementFactory_;
    CrossoverFactory crossoverFactory_;
    BandBufferGetter bandBufferGetter_;
    BandHook bandHook_;
    const bool bandActiveMode_;
    unsigned busCount_ = 1;
    unsigned crossoverBandCountIndex_ = kNoParamIndex;
    unsigned* numBands_ = nullptr;
    unsigned numBandsIndex_ = kNoParamIndex;
    std::vector<bool*> active_;
    unsigned firstActiveIndex_ = kNoParamIndex;
    std::vector<String> bandValueNames_;
    std::vector<const char*> bandValueNamePointers_;
    // The crossover's band buffers of this block, slot by slot.
    std::vector<float* const*> bandChannels_;
    unsigned maxFrames_ = 0;
};

}  // namespace DSP
