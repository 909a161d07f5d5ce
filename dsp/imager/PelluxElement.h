#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

// The outer behaviour that every module element of the family shares, whatever it processes:
// the switches "Bypass", "Global Bypass", "Preset Changing Bypass" and "Auto Gain Enable" at
// indices F.. and the activity rule built on them. The DSP set drives "Global Bypass" and
// "Preset Changing Bypass" from outside; neither is ever stored, so both start off.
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

    Signal<> SuspendedSignal;
    Signal<> ResumedSignal;

protected:
    void OnSuspend() override { SuspendedSignal.Emit(); }
    void OnResume() override { ResumedSignal.Emit(); }
    void OnReset() override { ResetModule(); }
    void ProcessInPlace(unsigned frames, float* const* channels) override { ProcessModule(frames, channels); }

    // [processing-thread] Parameter callbacks; empty here.
    virtual void OnBypassChanged(bool) {}
    virtual void OnGlobalBypassChanged(bool) {}
    virtual void OnAutoGainEnableChanged(bool) {}
    // [processing-thread] The module's own reset and in-place processing; empty here.
    virtual void ResetModule() {}
    virtual void ProcessModule(unsigned, float* const*) {}

private:
    bool ReadCommonParam(unsigned offset, unsigned side, bool dspValue);

    Settings settings_;
    bool bypass_ = false;
    bool globalBypass_ = false;
    bool presetChangingBypass_ = false;
    bool autoGainEnable_ = false;
    bool processing_ = false;
};

}  // namespace DSP
