/*
 * Applies the samples through kApplyNow, as kPostCommand would only post another command; a null
 * meter is skipped.
 */
#include "dsp/imager/SetIOMeterLatencyCommand.h"

#include "dsp/imager/PelluxLevelMeter.h"

namespace DSP {

bool SetIOMeterLatencyCommand::ExecuteLocked()
{
    if (meter_ != nullptr)
        meter_->SetLatency(PelluxLevelMeter::kApplyNow, samples_);
    return false;
}

}  // namespace DSP
