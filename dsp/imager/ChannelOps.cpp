#include "dsp/imager/ChannelOps.h"

#include <algorithm>

namespace DSP {
namespace ChannelOps {

ChannelOps::ChannelOps(ElementHost* host, float sampleRate, ChannelConfig config)
    : ElementDispatcher(host, "ChannelOps", sampleRate, config)
{
    scratch_.reserve(host->GetMaxBlockSize());
    AddFloatParam(0, "Phase Rotation Amount", {0.0f, 100.0f}, 0.0f, &amount_, &ChannelOps::OnRotationAmountChanged);
    AddBoolParam(1, "Mono", false, &mono_);
    AddBoolParam(2, "Switch L/R", false, &swap_);
    AddBoolParam(3, "Invert L", false, &invertLeft_);
    AddBoolParam(4, "Invert R", false, &invertRight_);
    AddBoolParam(5, "Rotate Phase", false, &rotate_);
    FinishParamRegistration();
}

ChannelOps::~ChannelOps() = default;

// The rotation all-pass filters come with the IIR filter; until then the rotation passes the
// signal through and there is no filter state to clear.
void ChannelOps::OnRotationAmountChanged(float)
{
}

void ChannelOps::OnReset()
{
}

void ChannelOps::ProcessInPlace(unsigned frames, float* const* channels)
{
    if (GetNumChannels() != 2 || channels == nullptr)
        return;
    float* left = channels[0];
    float* right = channels[1];
    if (swap_ && frames > 0)
        std::swap_ranges(left, left + frames, right);
    // After the swap: with both on, "Invert L" inverts what came in on the right.
    if (invertLeft_)
        std::transform(left, left + frames, left, [](float x) { return -x; });
    if (invertRight_)
        std::transform(right, right + frames, right, [](float x) { return -x; });
    if (mono_) {
        for (unsigned i = 0; i < frames; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;
        std::copy(left, left + frames, right);
    }
}

}  // namespace ChannelOps
}  // namespace DSP
