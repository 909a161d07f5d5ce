#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/framework/CrossfadeDelayLine.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/RunningExp.h"
#include "dsp/imager/MultibandParamMapper.h"
#include "dsp/imager/VelvetDecorrelator.h"

namespace DSP {
namespace Imager {

// The element that shapes the stereo image of one band at a time: a per-band delay of one
// channel, mid/side width, an optional antiphase limit on the width, and a stereoizer that adds a
// delayed (Haas) or velvet-filtered (Velvet) copy of the mid to the left channel and subtracts it
// from the right in proportion to how far the width exceeds 100 %. Band delay and the antiphase
// limit act in Haas mode only; Velvet mode works block-wise with vector routines.
//
// Everything per band exists bandCount times (at most 4). Delay lines, averages and decorrelator
// histories keep the sample rate and the host's largest block of construction: the element takes
// no new set-up in place. All members but the parameter declarations are touched under the
// processing lock only (or in the constructor): on the processing thread, and on the UI thread
// where a parameter change runs at once because the host is idle (a Width drag then calls
// SetBandWidth there); never while a block runs on the other thread.
class Imager : public ElementDispatcher {
public:
    static constexpr unsigned kMaxBands = 4;

    // Parameter indices; the per-band slots are band-interleaved after the global ones.
    enum ParamIndex : unsigned {
        kModuleAmount = 0,
        kStereoizerDelay = 1,
        kSoloMute = 2,
        kPreventAntiphase = 3,
        kEnableStereoizer = 4,
        kModuleAmountConfiguration = 5,
        kMeterView = 6,
        kBypass = 7,
        kStereoizeGain = 8,
        kStereoizeMode = 9,
        kVelvetSegmentCount = 10,
        kVelvetDensity = 11,
        kFirstSegmentGain = 12,
        kBandWidthSlot = 20,
        kBandDelaySlot = 21,
    };

    // [ui-thread] bandCount is clamped to 1..4.
    Imager(ElementHost* host, float sampleRate, ChannelConfig config, bool bypassDefault, unsigned bandCount);
    ~Imager() override;

    // [processing-thread] Processes `band` of a block through the framework's entry (mailbox,
    // sub-blocks); a band beyond the band count leaves the audio alone.
    void ProcessBand(unsigned band, unsigned frames, float* const* channels) override;

    bool IsActive(int) override { return !bypass_ && !soloMute_; }
    // Pool bytes a block borrows beyond the framework's own: every decorrelator's two sums and
    // the Velvet stereoizer's copy of the mid.
    unsigned GetExtraScratchBytes() const;

    unsigned GetBandCount() const override { return bandCount_; }
    // The parameter index of per-band slot kBandWidthSlot or kBandDelaySlot of a band.
    unsigned BandParamIndex(unsigned slot, unsigned band) const { return mapper_.BandParamIndex(slot, band); }
    // Processing-side derived values.
    float GetWidthFactor(unsigned band) const { return widthFactor_.at(band); }
    uint32_t GetBandDelaySamples(unsigned band) const { return delaySamples_.at(band); }
    const CrossfadeDelayLine<float>& GetBandLine(unsigned band, unsigned channel) const
    {
        return bandLines_.at(band * GetNumChannels() + channel);
    }
    const CrossfadeDelayLine<float>& GetStereoizerLine(unsigned band) const { return stereoizerLines_.at(band); }
    const VelvetDecorrelator& GetDecorrelator(unsigned band) const { return decorrelators_.at(band); }

    // The width limit of the antiphase prevention from the means of L², R² and L·R: the ratio of
    // the mid's RMS to the side's, floored at 0.5 and capped at 20.
    static double AntiphaseLimit(double meanLL, double meanRR, double meanLR);

protected:
    void OnReset() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;
    unsigned GetExtraProcessingMemorySize() override { return GetExtraScratchBytes(); }

private:
    void DeclareParams(bool bypassDefault);
    float EffectiveWidthPercent(unsigned band) const;
    float EffectiveDelayMs(unsigned band) const;
    void SetBandWidth(unsigned band);
    void SetBandDelay(unsigned band);
    void ApplyBandDelay(unsigned band);
    void OnModuleAmountChanged(float);
    void OnModuleAmountConfigurationChanged(unsigned);
    void OnStereoizerDelayChanged(float delayMs);
    void OnActiveStateChanged(bool);
    void OnPreventAntiphaseChanged(bool);
    void OnVelvetSegmentCountChanged(unsigned index);
    void OnVelvetDensityChanged(float density);
    void OnSegmentGainsChanged(float);
    void ProcessVelvet(unsigned band, float width, unsigned frames, float* left, float* right);
    void ProcessHaas(unsigned band, float width, unsigned frames, float* left, float* right);
    // False when the block's scratch cannot be had: the sample loop then does the work.
    bool ProcessHaasBlock(unsigned band, float width, unsigned frames, float* left, float* right);

    // Processing-side parameter variables.
    bool bypass_ = false;
    bool soloMute_ = false;
    bool preventAntiphase_ = false;
    bool enableStereoizer_ = false;
    float moduleAmount_ = 100.0f;
    float stereoizerDelayMs_ = 7.0f;
    unsigned moduleAmountConfiguration_ = 0;
    unsigned meterView_ = 0;
    float stereoizeGain_ = 1.0f;
    unsigned stereoizeMode_ = 0;
    unsigned velvetSegmentCount_ = 2;
    float velvetDensity_ = 1000.0f;
    std::array<float, VelvetDecorrelator::kMaxSegments> segmentGains_{};

    std::vector<VelvetDecorrelator> decorrelators_;
    unsigned currentBand_ = 0;
    unsigned bandCount_;
    MultibandParamMapper mapper_;
    // Per band; sized once, so the parameter variables keep their addresses.
    std::vector<float> widthPercent_;
    std::vector<float> delayMs_;
    std::vector<float> widthFactor_;
    std::vector<uint32_t> delaySamples_;
    // Band b, channel c at b x channels + c.
    std::vector<CrossfadeDelayLine<float>> bandLines_;
    RunningExps<double> meanLeftSquared_;
    RunningExps<double> meanRightSquared_;
    RunningExps<double> meanProduct_;
    std::vector<CrossfadeDelayLine<float>> stereoizerLines_;
};

}  // namespace Imager
}  // namespace DSP
