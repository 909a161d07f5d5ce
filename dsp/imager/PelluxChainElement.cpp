#include "dsp/imager/PelluxChainElement.h"

#include <algorithm>
#include <utility>

#include "dsp/imager/ResultStreams.h"

namespace DSP {

PelluxElement::Settings PelluxChainElement::BaseSettings(const ChainSettings& settings)
{
    PelluxElement::Settings base;
    base.bypassDefault = false;
    base.secondFlag = true;
    base.createAutoGain = true;
    base.extraInputBuses = settings.extraInputBuses;
    base.extraOutputBuses = settings.extraOutputBuses;
    base.firstParamIndex = settings.firstParamIndex + 2;
    base.bandCount = settings.bandCount;
    base.registerParams = settings.registerParams;
    return base;
}

PelluxChainElement::PelluxChainElement(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                                       const ChainSettings& settings)
    : PelluxElement(host, name, sampleRate, config, BaseSettings(settings)), chainSettings_(settings)
{
    // Both names end in a blank; the meters' result streams are named after them.
    preMeter_ =
        std::make_unique<SimpleLevelMeter>(host, sampleRate, config, String("%1 Pre Element Level Meter ").Arg(name));
    postMeter_ =
        std::make_unique<SimpleLevelMeter>(host, sampleRate, config, String("%1 Post Element Level Meter ").Arg(name));
    AddChild(preMeter_.get());
    AddChild(postMeter_.get());
    // The editor finds the meters' results through the module.
    PublishChildResultStreams(GetKeyValueMap(), GetKeyValueObjects(), *preMeter_);
    PublishChildResultStreams(GetKeyValueMap(), GetKeyValueObjects(), *postMeter_);
    if (chainSettings_.registerParams) {
        AddBoolParam(chainSettings_.firstParamIndex, "Solo", false, &solo_).SetAttribute(2);
        AddBoolParam(chainSettings_.firstParamIndex + 1, "Solo Mute", false, &soloMute_).SetAttribute(2);
    }
}

PelluxChainElement::~PelluxChainElement()
{
    moduleChild_.reset();
    text_.reset();
    postMeter_.reset();
    preMeter_.reset();
}

bool PelluxChainElement::IsActive(int side)
{
    if (!PelluxElement::IsActive(side))
        return false;
    if (side == static_cast<int>(kDSPSide) || !chainSettings_.registerParams || !IsParamRegistrationFinished())
        return !soloMute_;
    const DispatchTable::Slot* slot = GetDispatchTable().GetSlot(chainSettings_.firstParamIndex + 1);
    if (slot == nullptr)
        return !soloMute_;
    const ElementParamValue value = ReadDispatchInfoValue(*slot, static_cast<unsigned>(side));
    return !(value.Holds<bool>() ? value.Get<bool>() : soloMute_);
}

bool PelluxChainElement::HasExtraBytes()
{
    bool any = false;
    for (unsigned i = 0; i < GetNumChildren(); ++i)
        any = GetChild(i)->HasExtraBytes() || any;
    return any;
}

unsigned PelluxChainElement::GetExtraBytesSize()
{
    unsigned size = 0;
    for (unsigned i = 0; i < GetNumChildren(); ++i)
        size += GetChild(i)->GetExtraBytesSize();
    return size;
}

unsigned PelluxChainElement::GetDefaultExtraBytesSize()
{
    unsigned size = 0;
    for (unsigned i = 0; i < GetNumChildren(); ++i)
        size += GetChild(i)->GetDefaultExtraBytesSize();
    return size;
}

void PelluxChainElement::WriteExtraBytes(std::span<uint8_t> buffer)
{
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    size_t offset = 0;
    for (unsigned i = 0; i < GetNumChildren(); ++i) {
        Element* child = GetChild(i);
        const unsigned size = child->GetExtraBytesSize();
        if (size == 0)
            continue;
        // A buffer shorter than the children's sum is a caller's mistake; nothing is written
        // past its end.
        if (offset + size > buffer.size())
            break;
        child->WriteExtraBytes(buffer.subspan(offset, size));
        offset += size;
    }
}

void PelluxChainElement::WriteDefaultExtraBytes(std::span<uint8_t> buffer)
{
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    size_t offset = 0;
    for (unsigned i = 0; i < GetNumChildren(); ++i) {
        Element* child = GetChild(i);
        const unsigned size = child->GetDefaultExtraBytesSize();
        if (size == 0)
            continue;
        if (offset + size > buffer.size())
            break;
        child->WriteDefaultExtraBytes(buffer.subspan(offset, size));
        offset += size;
    }
}

void PelluxChainElement::ReadExtraBytes(std::span<const uint8_t> buffer)
{
    // The slices lie one after the other, as WriteExtraBytes put them. A child of variable size
    // says only how large it is now, not how much it wrote: it can be handed the rest of the
    // buffer when it is the last child with bytes, and otherwise nothing after it can be found.
    bool found = false;
    bool variableBeforeLast = false;
    for (unsigned i = GetNumChildren(); i-- > 0;) {
        Element* child = GetChild(i);
        if (child->GetExtraBytesSize() == 0)
            continue;
        if (found && child->HasExtraBytes())
            variableBeforeLast = true;
        found = true;
    }

    size_t offset = 0;
    bool first = true;
    for (unsigned i = 0; i < GetNumChildren(); ++i) {
        Element* child = GetChild(i);
        const unsigned size = child->GetExtraBytesSize();
        if (size == 0)
            continue;
        // A record shorter than the children's sum (an older or damaged one) restores what it
        // holds; a child whose slice lies wholly past its end keeps its bytes.
        if (!first && offset >= buffer.size())
            return;
        const size_t rest = buffer.size() - std::min(offset, buffer.size());
        const size_t length = child->HasExtraBytes() ? rest : std::min<size_t>(size, rest);
        child->ReadExtraBytes(buffer.subspan(std::min(offset, buffer.size()), length));
        if (variableBeforeLast)
            return;
        offset += size;
        first = false;
    }
}

void PelluxChainElement::SetModuleChild(std::shared_ptr<ElementImpl> child)
{
    moduleChild_ = std::move(child);
}

void PelluxChainElement::OnReset()
{
    ResetModule();
    preMeter_->Reset();
    postMeter_->Reset();
    if (AutoGain* autoGain = GetAutoGain())
        autoGain->Reset();
}

void PelluxChainElement::ProcessInPlace(unsigned frames, float* const* channels)
{
    FollowLatency();
    ProcessChild(*preMeter_, frames, channels);
    ProcessModule(frames, channels);
    ProcessChild(*postMeter_, frames, channels);
}

void PelluxChainElement::OnSetup()
{
    preMeter_->Setup(GetSampleRate(), GetChannelConfig());
    postMeter_->Setup(GetSampleRate(), GetChannelConfig());
}

void PelluxChainElement::OnBypassChanged(bool value)
{
    SetMeterBypass(value && !IsAutoGainEnabled());
}

void PelluxChainElement::OnAutoGainEnableChanged(bool value)
{
    SetMeterBypass(!value && IsBypassed(kDSPSide));
}

void PelluxChainElement::SetMeterBypass(bool bypass)
{
    preMeter_->SetBoolParamValue(kDSPSide, SimpleLevelMeter::kBypassParam, bypass);
    postMeter_->SetBoolParamValue(kDSPSide, SimpleLevelMeter::kBypassParam, bypass);
}

void PelluxChainElement::ProcessModule(unsigned frames, float* const* channels)
{
    if (moduleChild_)
        ProcessChild(*moduleChild_, frames, channels);
}

void PelluxChainElement::SizePreMeterDelays()
{
    // The dry copy of the bypass crossfade is delayed by the latency too, up to the same maximum.
    EnableBypassCrossfade();
    const unsigned maximum = GetMaxLatency();
    std::vector<DelayLine>& delays = preMeter_->GetDelays();
    if (!delays.empty() && delays.front().GetMaxSamples() == maximum)
        return;
    preMeter_->SetMaxDelaySamples(maximum);
}

void PelluxChainElement::FollowLatency()
{
    const unsigned latency = GetProcessingLatency();
    for (DelayLine& delay : preMeter_->GetDelays()) {
        const unsigned samples = std::min(latency, delay.GetMaxSamples());
        if (samples != delay.GetDelaySamples())
            delay.SetDelaySamples(samples);
    }
}

}  // namespace DSP
