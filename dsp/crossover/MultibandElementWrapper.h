#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

// Runs a one-band element on each band of a band-split signal: one sub-element per band (made by
// the factory and named after its band), or one shared sub-element when the first one handles
// several bands itself. Per band it adds a bypass and a solo switch; a bypassed band is delayed
// by the wrapper's latency so that it stays aligned with the processed ones, and while a band
// that can be heard is soloed the others are muted.
class MultibandElementWrapper : public ElementDispatcher {
public:
    struct Config {
        bool globalBypassDefault = false;
        bool soloDefault = false;
        bool bypassDefault = false;
        unsigned bandCount = 1;
        // 0: the audible bands are the first "Num Bands"; 1: the bands whose active flag the
        // owner set; otherwise: none counts as audible for solo.
        unsigned bandMode = 0;
    };
    // (host, element name, sample rate, channel configuration) -> a new band element.
    using Factory =
        std::function<std::shared_ptr<ElementDispatcher>(ElementHost*, const String&, float, ChannelConfig)>;

    // [ui-thread] Throws std::bad_function_call for an empty factory.
    MultibandElementWrapper(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                            const Factory& factory, const Config& settings);
    ~MultibandElementWrapper() override;

    String GetNumBandsParamName() override { return "Num Bands"; }
    unsigned GetBandCount() const override { return bandCount_; }
    // [processing-thread] In place, through the block entry (mailbox, sub-blocks); a band beyond
    // the sub-elements of a non-shared wrapper is left alone. A plain block is band 0.
    void ProcessBand(unsigned band, unsigned frames, float* const* channels) override;

    unsigned GetBandMode() const { return bandMode_; }
    bool IsShared() const { return shared_; }
    const std::vector<std::shared_ptr<ElementDispatcher>>& GetSubElements() const { return subElements_; }
    // [processing-thread] Band mode 1: whether the owner counts the band as running.
    void SetBandActive(unsigned band, bool active);
    bool IsBandActive(unsigned band) const;
    // Samples of the band's delay line of channel c; 0 when it is not set up.
    unsigned GetBandDelayLength(unsigned band, unsigned channel) const;

protected:
    unsigned DoGetLatency(int mode) override;
    unsigned DoGetMaxLatency() override;
    void OnReset() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    // Delays its channel by exactly its length by swapping each sample with the stored one.
    struct BandDelay {
        std::vector<float> buffer;
        unsigned length = 0;
        unsigned position = 0;
        bool setUp = false;

        void Resize(unsigned newLength);
        void Clear();
        void Process(unsigned frames, float* samples);
    };

    void OnBandBypassChanged(unsigned band, bool value);
    BandDelay& Delay(unsigned band, unsigned channel) { return delays_[band * GetNumChannels() + channel]; }
    bool SoloMutes(unsigned band) const;

    const unsigned bandCount_;
    unsigned currentBand_ = 0;
    const unsigned bandMode_;
    unsigned* numBands_ = nullptr;
    // Separately allocated, so that the owner may hold on to one flag.
    std::vector<std::unique_ptr<bool>> active_;
    std::vector<bool*> bypass_;
    std::vector<bool*> solo_;
    bool globalBypass_ = false;
    bool shared_ = false;
    std::vector<std::shared_ptr<ElementDispatcher>> subElements_;
    // Band b, channel c at b x channels + c.
    std::vector<BandDelay> delays_;
};

}  // namespace DSP
