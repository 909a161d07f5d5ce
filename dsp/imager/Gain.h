#pragma once

#include <array>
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

    // The length of a gain change, and the raised-cosine shape it follows.
    static constexpr unsigned kRampLength = 32;
    using RampShape = std::array<float, kRampLength>;

    int GetStage() const { return stage_; }

    // Inactive while "Bypass" is on: the framework then crossfades to the unprocessed signal.
    bool IsActive(int side) override;

    // [processing-thread] The factors the next block moves to (left, right) for this element's
    // stage; unity for a stage that does not act.
    float GetTargetLeft() const;
    float GetTargetRight() const;

    static const RampShape& GetRampShape();

protected:
    // [processing-thread] The next block takes its targets at once, without a ramp.
    void OnReset() override;
    // [processing-thread] In place on one or two channels; any other count passes untouched.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    // Factors of one side: the locked pair (level; level plus offset) and the free pair.
    struct SideGains {
        float lockedLeft = 1.0f;
        float lockedRight = 1.0f;
        float freeLeft = 1.0f;
        float freeRight = 1.0f;
        float targetLeft = 1.0f;
        float targetRight = 1.0f;
        float appliedLeft = 1.0f;
        float appliedRight = 1.0f;
        bool appliedKnown = false;
    };
    // One stage's mono factor (trim, bypass compensation).
    struct SingleGain {
        float factor = 1.0f;
        float target = 1.0f;
        float applied = 1.0f;
        bool appliedKnown = false;
    };

    // [processing-thread] Change hooks, bound to the parameter's index.
    void OnGainParamChanged(unsigned index);
    void OnLockParamChanged(unsigned index);
    static void ChooseTargets(SideGains& side, bool locked);
    void ApplyGains(unsigned frames, float* left, float* right, float targetLeft, float targetRight, float& appliedLeft,
                    float& appliedRight, bool& appliedKnown);

    const int stage_;
    SideGains input_;
    SideGains output_;
    SingleGain trim_;
    SingleGain bypassCompensation_;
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

// A level in dB as a linear factor; below -400 dB the factor is 0. The lowest level the
// parameters reach (-174 dB on a locked right channel) still gives a factor above 0.
float DecibelsToFactor(float decibels);

// [processing-thread] In place on one channel: sample i times from + i * (to - from) / n. The
// factor `to` itself is first applied by what follows.
void ApplyLinearRamp(float* samples, unsigned n, float from, float to);
// [processing-thread] In place on one channel: sample i times from + (to - from) * shape[i], for
// n samples (at most the shape's length).
void ApplyShapedRamp(float* samples, unsigned n, float from, float to, const float* shape);

}  // namespace Gain
}  // namespace DSP
