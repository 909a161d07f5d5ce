#pragma once

#include <optional>

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace Gain {

// Which of the element's gains act on the audio.
enum Stage : int { Input = 0, Output = 1, BypassGain = 2, OutputTrim = 3 };

// Parameter indices. The trim pair (13, 14) is registered before "Bypass Gain" (8).
enum : unsigned {
    FIRST_INPUT_PARAM = 0,
    kGainInputLocked = FIRST_INPUT_PARAM,
    kGainInputLockedOffset,
    kGainInputLeft,
    kGainInputRight,
    kGainOutputLocked,
    kGainOutputLockedOffset,
    kGainOutputLeft,
    kGainOutputRight,
    kBypassGain,
    kInputLock,
    kOutputLock,
    kAutoBypassGain,
    kBypass,
    kGainOutputTrim,
    kGainOutputTrimEnable,
    kNumGainParams,
};

// The gain stages of the plug-in on a mono or stereo block: input (left and right, or locked
// together), output (the same), output trim and bypass compensation. One class serves all of
// them; the stage chosen at construction selects the parameters that act. Every element
// carries all fifteen parameters, whatever its stage.
class Gain : public ElementDispatcher {
public:
    // [ui-thread] The element is named "%1Gain" with the prefix; without a level range the
    // gains span -144 to +10 dB.
    Gain(ElementHost* host, float sampleRate, ChannelConfig config, const String& namePrefix,
         std::optional<value_range<float>> levelRange, int stage, ElementImpl::Settings settings);
    ~Gain() override;

    int GetStage() const { return stage_; }

    // Inactive while "Bypass" is on: the framework then crossfades to the unprocessed signal.
    bool IsActive(int side) override;

protected:
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    const int stage_;
    float inputLocked_ = 0.0f;
    float inputLockedOffset_ = 0.0f;
    float inputLeft_ = 0.0f;
    float inputRight_ = 0.0f;
    float outputLocked_ = 0.0f;
    float outputLockedOffset_ = 0.0f;
    float outputLeft_ = 0.0f;
    float outputRight_ = 0.0f;
    float outputTrim_ = 0.0f;
    bool outputTrimEnable_ = false;
    float bypassGain_ = 0.0f;
    bool inputLock_ = true;
    bool outputLock_ = true;
    bool autoBypassGain_ = false;
    bool bypass_ = false;
};

}  // namespace Gain
}  // namespace DSP
