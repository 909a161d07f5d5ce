#pragma once

#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace Meter {
namespace SpectrumState {

// Four settings of the spectrum display, kept as element parameters so that they are saved and
// restored with the instance. It processes nothing.
class SpectrumState : public ElementDispatcher {
public:
    // [ui-thread]
    SpectrumState(ElementHost* host, float sampleRate, ChannelConfig config);
    ~SpectrumState() override;

    // Kept across a re-preparation: a new rate or layout is applied in place.
    bool AcceptsSetup(float, ChannelConfig) override { return true; }

private:
    bool musicalUnits_ = false;
    bool readout_ = true;
    bool enableEQSpectrum_ = true;
    bool enableMiniSpectrum_ = true;
};

}  // namespace SpectrumState
}  // namespace Meter
}  // namespace DSP
