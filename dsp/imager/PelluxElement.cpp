#include "dsp/imager/PelluxElement.h"

#include <algorithm>
#include <utility>

#include "dsp/framework/DispatchTable.h"
#include "dsp/framework/ParamChangeFlags.h"
#include "platform/vmath/VMath.h"

namespace DSP {

namespace {

ElementImpl::Settings BlockSettings(const PelluxElement::Settings& settings)
{
    ElementImpl::Settings block;
    block.extraInputBuses = settings.extraInputBuses;
    block.extraOutputBuses = settings.extraOutputBuses;
    // An element without inputs would never process; one band is the least.
    block.numInputs = std::max(settings.bandCount, 1u);
    return block;
}

}  // namespace

PelluxElement::PelluxElement(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                             const Settings& settings)
    : ElementDispatcher(host, std::move(name), sampleRate, config, BlockSettings(settings)), settings_(settings)
{
    if (settings_.createAutoGain)
        autoGain_ = std::make_unique<AutoGain>(GetNumChannels(), GetSampleRate());
    if (!settings_.registerParams)
        return;
    const unsigned first = settings_.firstParamIndex;
    // "Auto Gain Enable" is declared first but sits last: it comes back from the machine-wide
    // settings, the others are either saved with the state or never stored.
    if (settings_.createAutoGain) {
        AddBoolParam(first + 3, "Auto Gain Enable", false, &autoGainEnable_, &PelluxElement::OnAutoGainEnableChanged)
            .SetAttribute(1);
    }
    AddBoolParam(first, "Bypass", settings_.bypassDefault, &bypass_, &PelluxElement::OnBypassChanged);
    AddBoolParam(first + 1, "Global Bypass", false, &globalBypass_, &PelluxElement::OnGlobalBypassChanged)
        .SetAttribute(2);
    AddBoolParam(first + 2, "Preset Changing Bypass", false, &presetChangingBypass_).SetAttribute(2);
}

PelluxElement::~PelluxElement() = default;

bool PelluxElement::IsActive(int side)
{
    const unsigned s = static_cast<unsigned>(side);
    // The processing side, asked by the crossfade every block, reads the three switches directly.
    if (s == kDSPSide)
        return !bypass_ && !globalBypass_ && !presetChangingBypass_;
    return !IsBypassed(s) && !IsGlobalBypassed(s) && !IsPresetChangingBypassed(s);
}

void PelluxElement::OnReset()
{
    ResetModule();
    if (autoGain_)
        autoGain_->Reset();
}

void PelluxElement::OnProcessedAudio(unsigned frames, float* const* channels)
{
    pendingOutput_ = channels;
    pendingFrames_ = frames;
}

void PelluxElement::OnDryAudio(unsigned frames, float* const* channels)
{
    if (autoGain_ && !autoGainEnable_) {
        // Nothing reads the followers while the ratio is not applied: they rest, and start again
        // from silence, as in a new element, when "Auto Gain Enable" is switched on.
        followersResting_ = true;
        pendingOutput_ = nullptr;
        pendingFrames_ = 0;
        return;
    }
    if (autoGain_ && followersResting_) {
        autoGain_->Reset();
        followersResting_ = false;
    }
    if (autoGain_ && pendingOutput_ != nullptr && pendingFrames_ == frames) {
        // Both followers in one pass: each waits on its own level, side by side they wait once.
        autoGain_->FollowBoth(frames, channels, pendingOutput_);
        ScaleByRatio(frames, pendingOutput_);
    } else {
        FollowInputLevel(frames, channels);
        if (pendingOutput_ != nullptr)
            ApplyAutoGain(pendingFrames_, pendingOutput_);
    }
    pendingOutput_ = nullptr;
    pendingFrames_ = 0;
}

void PelluxElement::FollowInputLevel(unsigned frames, float* const* channels)
{
    if (autoGain_)
        autoGain_->FollowInput(frames, channels);
}

void PelluxElement::ApplyAutoGain(unsigned frames, float* const* channels)
{
    if (!autoGain_)
        return;
    autoGain_->FollowOutput(frames, channels);
    ScaleByRatio(frames, channels);
}

void PelluxElement::ScaleByRatio(unsigned frames, float* const* channels)
{
    if (!autoGainEnable_ || channels == nullptr)
        return;
    const float ratio = autoGain_->GetRatio();
    for (unsigned c = 0; c < GetNumChannels(); ++c) {
        if (channels[c] != nullptr)
            VMath::MulC32fInPlace(ratio, channels[c], static_cast<int>(frames));
    }
}

void PelluxElement::EnableBypassCrossfade()
{
    SetCrossfadeEnabled(true);
}

bool PelluxElement::ReadCommonParam(unsigned offset, unsigned side, bool dspValue)
{
    if (side == kDSPSide || !settings_.registerParams || !IsParamRegistrationFinished())
        return dspValue;
    const DispatchTable::Slot* slot = GetDispatchTable().GetSlot(settings_.firstParamIndex + offset);
    if (slot == nullptr)
        return dspValue;
    const ElementParamValue value = ReadDispatchInfoValue(*slot, side);
    return value.Holds<bool>() ? value.Get<bool>() : dspValue;
}

}  // namespace DSP
