/*
 * Registers four on/off parameters at indices 0 to 3, each bound to a bool member by address, then
 * ends registration.
 */
#include "dsp/imager/SpectrumState.h"

namespace DSP {
namespace Meter {
namespace SpectrumState {

SpectrumState::SpectrumState(ElementHost* host, float sampleRate, ChannelConfig config)
    : ElementDispatcher(host, "SpectrumState", sampleRate, config)
{
    // The defaults passed here repeat the members' initializers in the header, so change both
    // together.
    AddBoolParam(0, "Musical Units", false, &musicalUnits_);
    AddBoolParam(1, "Readout", true, &readout_);
    AddBoolParam(2, "Enable EQ Spectrum", true, &enableEQSpectrum_);
    AddBoolParam(3, "Enable Mini Spectrum", true, &enableMiniSpectrum_);
    FinishParamRegistration();
}

SpectrumState::~SpectrumState() = default;

}  // namespace SpectrumState
}  // namespace Meter
}  // namespace DSP
