#pragma once

#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/chain/Layouts/MultichannelBuffer.h"
#include "dsp/framework/DelayLine.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

// A light level meter: the peak or a smoothed RMS of each channel, measured on a copy of the
// block (the audio passes through untouched). The owner may delay what it measures through the
// per-channel delays, so that a reading taken before some processing lines up with one taken
// after it.
class SimpleLevelMeter : public ElementDispatcher {
public:
    enum DetectionMode : unsigned { kPeakDetection = 0, kRMSDetection = 1 };
    // Index of "Bypass".
    static constexpr unsigned kBypassParam = 0;

    // [ui-thread]
    SimpleLevelMeter(ElementHost* host, float sampleRate, ChannelConfig config, String name);
    ~SimpleLevelMeter() override;

    // [ui-thread, while not processed] Gives every delay room for up to `samples` samples; the
    // delays start off.
    void SetMaxDelaySamples(unsigned samples);
    // [processing-thread] One per channel; the owner sets their length before each block.
    std::vector<DelayLine>& GetDelays() { return delays_; }

    // [processing-thread] False when no new levels arrived since the last call.
    bool GetLevels(float* out);

    unsigned GetDetectionMode() const { return detectionMode_; }
    float GetRMSTimeMs() const { return rmsTimeMs_; }
    float GetCoefficient() const { return coefficient_; }
    bool IsBypassed() const { return bypass_; }

protected:
    void OnReset() override;
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    void OnBypassChanged(bool value);
    void OnRMSTimeChanged(float value);

    unsigned detectionMode_ = kPeakDetection;
    float rmsTimeMs_ = 25.0f;
    float coefficient_ = 1.0f;
    std::vector<float> levels_;
    bool newLevels_ = false;
    bool bypass_ = false;
    std::vector<DelayLine> delays_;
    MultichannelBuffer work_;
};

}  // namespace DSP
