#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/imager/AutoGain.h"

namespace DSP {

// The outer behaviour that every module element of the family shares, whatever it processes:
// the switches "Bypass", "Global Bypass", "Preset Changing Bypass" and "Auto Gain Enable" at
// indices F.. and the activity rule built on them. The DSP set drives "Global Bypass" and
// "Preset Changing Bypass" from outside; neither is ever stored, so both start off.
//
// With the auto-gain stage, the element follows its level before and after its own processing
// and, while "Auto Gain Enable" is on, scales its output by the ratio of the two. Both followers
// are fed by the framework's bypass crossfade (the processed block and its latency-aligned dry
// copy), which a module element always has: it is also what makes an inactive element fall back
// to its input.
class PelluxElement : public ElementDispatcher {
public:
    struct Settings {
        bool bypassDefault = false;
        bool secondFlag = false;
        // Also decides whether "Auto Gain Enable" exists.
        bool createAutoGain = false;
        unsigned extraInputBuses = 0;
        unsigned extraOutputBuses = 0;
        // F: index of the first common parameter.
        unsigned firstParamIndex = 0;
        // Passed to the dispatcher as its number of inputs.
        unsigned bandCount = 1;
        bool registerParams = true;
    };

    // [ui-thread] Declares the common parameters when the settings ask for it; the derived
    // constructor finishes the registration.
    PelluxElement(ElementHost* host, String name, float sampleRate, ChannelConfig config, const Settings& settings);
    ~PelluxElement() override;

    const Settings& GetSettings() const { return settings_; }

    // [any-thread] Side 0 reads the processing-side value, any other side the editor's copy.
    bool IsBypassed(unsigned side) { return ReadCommonParam(0, side, bypass_); }
    bool IsGlobalBypassed(unsigned side) { return ReadCommonParam(1, side, globalBypass_); }
    bool IsPresetChangingBypassed(unsigned side) { return ReadCommonParam(2, side, presetChangingBypass_); }
    // [processing-thread]
    bool IsAutoGainEnabled() const { return autoGainEnable_; }

    // [ui-thread] The DSP set switches processing on for every module element before the
    // first block and off when it stops.
    void SetProcessingFlag(bool processing) { processing_ = processing; }
    bool GetProcessingFlag() const { return processing_; }

    // The element processes unless one of the three bypasses is set on that side.
    bool IsActive(int side) override;

    // Whatever a module may report beyond its parameters; nothing in this family answers.
    virtual bool QueryModuleExtra() { return false; }

    // Null without the auto-gain stage. [processing-thread] for its levels and ratio.
    AutoGain* GetAutoGain() { return autoGain_.get(); }
    const AutoGain* GetAutoGain() const { return autoGain_.get(); }

    // [processing-thread] The framework's view of a block: first the processed output, then the
    // dry input. They reach FollowInputLevel and ApplyAutoGain input first.
    void OnProcessedAudio(unsigned frames, float* const* channels) override;
    void OnDryAudio(unsigned frames, float* const* channels) override;

    Signal<> SuspendedSignal;
    Signal<> ResumedSignal;

protected:
    void OnSuspend() override { SuspendedSignal.Emit(); }
    void OnResume() override { ResumedSignal.Emit(); }
    void OnReset() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override { ProcessModule(frames, channels); }

    // [processing-thread] After a processed block: the unprocessed input into the input level,
    // then the processed output into the output level, scaled while "Auto Gain Enable" is on.
    virtual void FollowInputLevel(unsigned frames, float* const* channels);
    virtual void ApplyAutoGain(unsigned frames, float* const* channels);

    // [ui-thread, the derived constructor's, once its latency is known] Lets the framework fade
    // the element to its input while it is inactive and feed the auto-gain followers.
    void EnableBypassCrossfade();

    // [processing-thread] Parameter callbacks; empty here.
    virtual void OnBypassChanged(bool) {}
    virtual void OnGlobalBypassChanged(bool) {}
    virtual void OnAutoGainEnableChanged(bool) {}
    // [processing-thread] The module's own reset and in-place processing; empty here.
    virtual void ResetModule() {}
    virtual void ProcessModule(unsigned, float* const*) {}

private:
    // The processed output times the auto-gain ratio while "Auto Gain Enable" is on.
    void ScaleByRatio(unsigned frames, float* const* channels);
    bool ReadCommonParam(unsigned offset, unsigned side, bool dspValue);

    Settings settings_;
    std::unique_ptr<AutoGain> autoGain_;
    // The processed block of the current chunk, until its dry copy arrives.
    float* const* pendingOutput_ = nullptr;
    unsigned pendingFrames_ = 0;
    bool bypass_ = false;
    bool globalBypass_ = false;
    bool presetChangingBypass_ = false;
    bool autoGainEnable_ = false;
    // Set while "Auto Gain Enable" is off and the followers skip their blocks.
    bool followersResting_ = false;
    bool processing_ = false;
};

}  // namespace DSP
