#pragma once

#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/framework/DelayLine.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/MeterResult.h"
#include "dsp/meter/MeterResultDelegate.h"

namespace MeterResults {

// The two levels of a simple level meter: channel 0 left, channel 1 right.
struct SimpleStereoLevelResult : DSP::Meter::ResultBase {
    uint32_t GetSize() const override { return 48; }

    float left = 0.0f;
    float right = 0.0f;
};

}  // namespace MeterResults

namespace DSP {

// A light level meter: the peak or a smoothed RMS of each channel, measured on a copy of the
// block (the audio passes through untouched). The owner may delay what it measures through the
// per-channel delays, so that a reading taken before some processing lines up with one taken
// after it. It measures only while its result stream has subscribers, and posts the first two
// channels' levels as one result per block.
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

    // [processing-thread] One level per channel into out, as read out (RMS levels times sqrt(2),
    // so that a full-scale sine reads 1); false when no new levels arrived since the last call.
    bool GetLevels(float* out);

    using ResultDelegate = Meter::MeterResultDelegate<MeterResults::SimpleStereoLevelResult>;
    // Named like the meter with "Results" appended directly.
    ResultDelegate& GetResultDelegate() { return *delegate_; }
    const std::shared_ptr<ResultDelegate>& GetSharedResultDelegate() const { return delegate_; }

    unsigned GetDetectionMode() const { return detectionMode_; }
    float GetRMSTimeMs() const { return rmsTimeMs_; }
    float GetCoefficient() const { return coefficient_; }
    bool IsBypassed() const { return bypass_; }

protected:
    void OnReset() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    void OnBypassChanged(bool value);
    void OnRMSTimeChanged(float value);
    void PostLevels();

    unsigned detectionMode_ = kPeakDetection;
    float rmsTimeMs_ = 25.0f;
    float coefficient_ = 1.0f;
    std::vector<float> levels_;
    bool newLevels_ = false;
    bool bypass_ = false;
    std::shared_ptr<ResultDelegate> delegate_;
    std::vector<DelayLine> delays_;
    MultichannelBuffer work_;
    // The read-out of GetLevels, for the result.
    std::vector<float> readout_;
};

}  // namespace DSP
