#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace GlobalBase {

// The product-wide settings (opacity, frame rate, bypass, history depth ...) as element
// parameters. It processes no audio; the global element owns it as its first child and mirrors
// its parameters, so the rest of the system reaches them under the "Global" element.
class GlobalBase : public ElementDispatcher {
public:
    // [ui-thread] Without finishRegistration an element built on this one declares more
    // parameters and finishes the registration itself.
    GlobalBase(ElementHost* host, float sampleRate, ChannelConfig config, bool finishRegistration = true);
    ~GlobalBase() override;

    // A new rate and layout are taken in place: nothing here depends on them.
    bool AcceptsSetup(float, ChannelConfig) override { return true; }

    // [ui-thread] Never emitted by the element: the DSP set forwards the chain manager's
    // chain-changed announcement into it.
    Signal<>& GetChainChangedSignal() { return chainChanged_; }
    // [processing-thread] Emits the new "Global Bypass" on every processing-side change.
    Signal<bool>& GetBypassChangedSignal() { return bypassChanged_; }

    // Processing-side values.
    bool IsBypassed() const { return bypass_; }

private:
    void OnBypassChanged(bool bypass);

    Signal<> chainChanged_;
    Signal<bool> bypassChanged_;

    float opacity_ = 100.0f;
    float fps_ = 30.0f;
    float dirtyFlag_ = 0.0f;
    bool bypass_ = false;
    bool enableMeters_ = true;
    bool enableTooltips_ = true;
    bool lowLatencyBuffers_ = false;
    bool panelInactiveOverlay_ = true;
    unsigned historyDepth_ = 1;
    unsigned keyboardSupport_ = 1;
    unsigned soloBypassIndicatorMode_ = 1;
    bool autoGainLegacyBehavior_ = false;
};

}  // namespace GlobalBase
}  // namespace DSP
