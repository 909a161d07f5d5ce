#pragma once

#include <memory>

#include "dsp/framework/ElementDispatcher.h"
#include "dsp/imager/GlobalBase.h"

namespace DSP {

// The instance-wide settings behind the DSP set's "Global" entry. Most of them belong to the
// global parameters element, its first child, whose parameters it mirrors so that key paths and
// host automation address this element; the two auto-gain settings are its own. It processes no
// audio.
class PelluxGlobal : public ElementDispatcher {
public:
    // [ui-thread]
    PelluxGlobal(ElementHost* host, float sampleRate, ChannelConfig config);
    ~PelluxGlobal() override;

    // A new rate or layout is applied to this element and its global parameters in place, so the
    // DSP set keeps them across a re-preparation.
    bool AcceptsSetup(float, ChannelConfig) override { return true; }

    // Child 0.
    GlobalBase::GlobalBase& GetGlobalBase() { return *record_->globalBase; }
    // Processing-side values of the element's own parameters.
    bool IsAutoGainEnabled() const { return record_->autoGainEnable; }
    bool IsAutoGainLegacyBehavior() const { return record_->autoGainLegacyBehavior; }

protected:
    void OnSetup() override;

private:
    struct Record {
        std::unique_ptr<GlobalBase::GlobalBase> globalBase;
        bool autoGainEnable = false;
        bool autoGainLegacyBehavior = false;
    };

    std::unique_ptr<Record> record_;
};

}  // namespace DSP
