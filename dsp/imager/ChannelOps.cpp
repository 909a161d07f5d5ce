#include "dsp/imager/ChannelOps.h"

#include <algorithm>
#include <cmath>

namespace DSP {
namespace ChannelOps {

ChannelOps::ChannelOps(ElementHost* host, float sampleRate, ChannelConfig config)
    : ElementDispatcher(host, "ChannelOps", sampleRate, config)
{
    // Before the declarations: registration runs the amount's callback, which sets them.
    for (unsigned c = 0; c < GetNumChannels(); ++c) {
        auto filter = std::make_shared<IIRFilter>();
        filter->Init(2, nullptr, 2, 1);
        rotationFilters_.push_back(std::move(filter));
    }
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

// The delay lines are cleared on every change: the new poles would ring with the old state.
void ChannelOps::OnRotationAmountChanged(float amount)
{
    if (amount == 0.0f) {
        for (const auto& filter : rotationFilters_)
            filter->UpdateCoefficients(nullptr, false);
        return;
    }
    const float p = amount * 0.01f;
    const float r = 0.9f * p * p;
    // 2 pi x 100 Hz over the rate.
    const float w = static_cast<float>(628.3185307179587 / static_cast<double>(GetSampleRate()));
    const float k = std::cos(w) * (-2.0f * r);
    const double r2 = static_cast<double>(r) * static_cast<double>(r);
    const double section[6] = {r2, k, 1.0, 1.0, k, r2};
    double coefficients[12];
    std::copy(section, section + 6, coefficients);
    std::copy(section, section + 6, coefficients + 6);
    for (const auto& filter : rotationFilters_)
        filter->UpdateCoefficients(coefficients, false);
}

void ChannelOps::OnReset()
{
    for (const auto& filter : rotationFilters_)
        filter->Reset();
}

void ChannelOps::ProcessInPlace(unsigned frames, float* const* channels)
{
    if (channels == nullptr)
        return;
    if (rotate_) {
        for (unsigned c = 0; c < GetNumChannels() && c < rotationFilters_.size(); ++c)
            rotationFilters_[c]->ProcessSingle(frames, channels[c]);
    }
    if (GetNumChannels() != 2)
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
