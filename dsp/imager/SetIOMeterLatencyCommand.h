#pragma once

#include <cstdint>

#include "dsp/framework/DSPCommand.h"

namespace DSP {

class PelluxLevelMeter;

// Carries a new latency compensation to the input level meter; the meter takes it under the
// processing lock, between two blocks.
class SetIOMeterLatencyCommand : public DSPCommand {
public:
    SetIOMeterLatencyCommand(PelluxLevelMeter* meter, uint32_t samples) : meter_(meter), samples_(samples) {}

    // [any-thread, under the processing lock] Applies the compensation; the command is then done.
    bool ExecuteLocked() override;

    PelluxLevelMeter* GetMeter() const { return meter_; }
    uint32_t GetSamples() const { return samples_; }

private:
    PelluxLevelMeter* meter_;
    uint32_t samples_;
};

}  // namespace DSP
