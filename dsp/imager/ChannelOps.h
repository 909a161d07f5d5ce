#pragma once

#include <memory>
#include <vector>

#include "dsp/crossover/IIRFilter.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace ChannelOps {

// The stereo utility of the post-chain: left/right swap, polarity inversion of either channel and
// mono fold-down, which act on exactly two channels, and a phase rotation switch. It starts
// transparent: every switch off, amount 0.
class ChannelOps : public ElementDispatcher {
public:
    // [ui-thread]
    ChannelOps(ElementHost* host, float sampleRate, ChannelConfig config);
    ~ChannelOps() override;

    // Processing-side values.
    float GetRotationAmount() const { return amount_; }
    bool IsMono() const { return mono_; }
    bool IsSwapped() const { return swap_; }
    bool IsLeftInverted() const { return invertLeft_; }
    bool IsRightInverted() const { return invertRight_; }
    bool IsRotating() const { return rotate_; }

protected:
    void OnReset() override;
    // [processing-thread] In place; allocates nothing for blocks up to the host's largest.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    void OnRotationAmountChanged(float amount);

    // One per channel of the configuration: two identical second-order all-passes each, whose
    // poles sit at 100 Hz with a radius that grows with the amount.
    std::vector<std::shared_ptr<IIRFilter>> rotationFilters_;
    float amount_ = 0.0f;
    bool mono_ = false;
    bool swap_ = false;
    bool invertLeft_ = false;
    bool invertRight_ = false;
    bool rotate_ = false;
};

}  // namespace ChannelOps
}  // namespace DSP
