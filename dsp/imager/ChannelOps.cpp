#include "dsp/imager/ChannelOps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/vmath/VMath.h"

namespace DSP {
namespace ChannelOps {

namespace {

void Scale(float* samples, unsigned n, float factor)
{
    VMath::MulC32fInPlace(factor, samples, static_cast<int>(n));
}

// Writes left[i] = toLeft(l, r) and right[i] = toRight(l, r) from the inputs l = left[i] and
// r = right[i], in blocks of a fixed count loaded whole before anything is stored: the shape that
// -O2 turns into vector instructions for two buffers that it cannot prove apart.
template <typename ToLeft, typename ToRight>
void MapPair(float* left, float* right, size_t n, ToLeft toLeft, ToRight toRight)
{
    constexpr size_t kBlock = 8;
    size_t i = 0;
    for (; n - i >= kBlock; i += kBlock) {
        float l[kBlock], r[kBlock];
        for (size_t k = 0; k < kBlock; ++k) {
            l[k] = left[i + k];
            r[k] = right[i + k];
        }
        for (size_t k = 0; k < kBlock; ++k)
            left[i + k] = toLeft(l[k], r[k]);
        for (size_t k = 0; k < kBlock; ++k)
            right[i + k] = toRight(l[k], r[k]);
    }
    for (; i < n; ++i) {
        const float l = left[i];
        const float r = right[i];
        left[i] = toLeft(l, r);
        right[i] = toRight(l, r);
    }
}

}  // namespace

ChannelOps::ChannelOps(ElementHost* host, float sampleRate, ChannelConfig config)
    : ElementDispatcher(host, "ChannelOps", sampleRate, config)
{
    // Before the declarations: registration runs the amount's callback, which sets them.
    for (unsigned c = 0; c < GetNumChannels(); ++c) {
        auto filter = std::make_shared<IIRFilter>();
        filter->Init(2, nullptr, 2, 1);
        rotationFilters_.push_back(std::move(filter));
    }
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
    if (left == nullptr || right == nullptr || frames == 0)
        return;
    // Swap, then inversion, then fold-down, as one pass: the inversion acts on the swapped
    // buffers, so with both on "Invert L" inverts what came in on the right, and the fold-down
    // sees the inverted channels. Multiplying by -1 is the exact negation.
    const float signLeft = invertLeft_ ? -1.0f : 1.0f;
    const float signRight = invertRight_ ? -1.0f : 1.0f;
    if (!swap_ && !mono_) {
        if (invertLeft_)
            Scale(left, frames, signLeft);
        if (invertRight_)
            Scale(right, frames, signRight);
        return;
    }
    if (!mono_) {
        MapPair(
            left, right, frames, [signLeft](float, float r) { return r * signLeft; },
            [signRight](float l, float) { return l * signRight; });
        return;
    }
    // After a swap the left input lands on the right side and takes the right side's sign; the
    // sum is the same either way round.
    const float fromLeft = swap_ ? signRight : signLeft;
    const float fromRight = swap_ ? signLeft : signRight;
    const auto fold = [fromLeft, fromRight](float l, float r) { return (l * fromLeft + r * fromRight) * 0.5f; };
    MapPair(left, right, frames, fold, fold);
}

}  // namespace ChannelOps
}  // namespace DSP
