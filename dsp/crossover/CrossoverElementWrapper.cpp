/*
 * Runs a crossover and a chain of band elements as one element: the crossover splits the block,
 * each band is processed in its own buffer, and the results are summed over the input. The
 * children's parameters are forwarded, except their band counts, which the wrapper drives itself.
 * It does so either from one "Num Bands" value or from a switch per band. With switches the
 * crossover makes only as many bands as are on, so its output slots have to be mapped to band
 * numbers. Changes are handled separately for the UI side and the processing side.
 */
#include "dsp/crossover/CrossoverElementWrapper.h"

#include <algorithm>
#include <optional>

namespace DSP {

bool CrossoverElementWrapper::SetBandActiveCommand::ExecuteLocked()
{
    // The chain's band is switched before the base command stores the value; a chain in another
    // band mode is left alone.
    if (chain_->GetBandMode() == 1)
        chain_->SetBandActive(band_, active_);
    return SetParamWithoutCallbacksCommand<bool>::ExecuteLocked();
}

CrossoverElementWrapper::CrossoverElementWrapper(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                                                 BandElementFactory bandElementFactory,
                                                 CrossoverFactory crossoverFactory, BandBufferGetter bandBufferGetter,
                                                 const MultibandElementWrapper::Config& chainConfig,
                                                 const std::vector<float>& defaultCutoffs, int bandActiveMode)
    : ElementDispatcher(host, name, sampleRate, config), bandElementFactory_(std::move(bandElementFactory)),
      crossoverFactory_(std::move(crossoverFactory)), bandBufferGetter_(std::move(bandBufferGetter)),
      bandActiveMode_(bandActiveMode != 0)
{
    // The crossover comes first because the range of its band count parameter decides how many
    // buses the wrapper has.
    crossover_ = crossoverFactory_(host, sampleRate, config, chainConfig.bandCount);
    MultibandElementWrapper::Config chain = chainConfig;
    // Overrides the caller's bandMode so that the chain agrees with the kind of band parameters
    // registered below.
    chain.bandMode = bandActiveMode_ ? 1 : 0;
    bandChain_ = std::make_shared<MultibandElementWrapper>(host, name, sampleRate, config, bandElementFactory_, chain);
    AddChild(crossover_.get());
    AddChild(bandChain_.get());

    const String crossoverBandCount = crossover_->GetNumBandsParamName();
    crossoverBandCountIndex_ = crossover_->GetParamIndex(crossoverBandCount);
    // At least 1, so that busCount_ - 1 below cannot wrap around.
    busCount_ = std::max(1u, GetElementEnumParamRange(*crossover_, crossoverBandCount).maximum);

    // One running index numbers the chain's parameters, then the crossover's, then the wrapper's
    // own. A parameter added to either child therefore shifts all that follow, which is why later
    // code keeps the indices it needs.
    unsigned index = 0;
    const String chainBandCount = bandChain_->GetNumBandsParamName();
    for (const auto& [paramName, param] : bandChain_->GetParams()) {
        if (paramName != chainBandCount)
            AddForwardedParam(index++, paramName, bandChain_.get(), paramName);
    }

    const unsigned cutoffCount = busCount_ - 1;
    // The defaults are taken as a whole or not at all: four buses need exactly three values, and a
    // list of any other length leaves the crossover's parameters forwarded without a new default.
    const bool cutoffDefaults = defaultCutoffs.size() == cutoffCount;
    for (const auto& [paramName, param] : crossover_->GetParams()) {
        if (paramName == crossoverBandCount)
            continue;
        const String forwardedName = String("Crossover %1").Arg(paramName);
        std::optional<unsigned> cutoff;
        // Matched by name, because the order of GetParams need not be the order of the cut-offs.
        for (unsigned i = 0; i < cutoffCount && cutoffDefaults; ++i) {
            if (crossover_->GetCrossoverParamName(i) == paramName)
                cutoff = i;
        }
        if (cutoff) {
            std::optional<float> defaultValue = defaultCutoffs[*cutoff];
            AddForwardedFloatParam(index++, forwardedName, crossover_.get(), paramName,
                                   GetElementFloatParamRange(*crossover_, paramName), defaultValue);
        } else {
            AddForwardedParam(index++, forwardedName, crossover_.get(), paramName);
        }
    }

    if (!bandActiveMode_) {
        for (unsigned b = 1; b <= busCount_; ++b)
            bandValueNames_.push_back(String("Band %1").Arg(b));
        // The pointers are collected only once the list is complete: a growing vector may move its
        // strings and leave earlier pointers dangling.
        for (const String& valueName : bandValueNames_)
            bandValueNamePointers_.push_back(valueName.CString());
        numBands_ = NewUnsignedVariable();
        numBandsIndex_ = index;
        // Linked to both children's band counts, so that one change reaches the split and the band
        // processing alike.
        AddEnumParam(index++, "Num Bands", value_range<unsigned>(1, busCount_), 1, bandValueNamePointers_.data(),
                     numBands_)
            .AddEnumHandler(bandChain_.get(), bandChain_->GetParamIndex(chainBandCount))
            .AddEnumHandler(crossover_.get(), crossoverBandCountIndex_);
    } else {
        firstActiveIndex_ = index;
        for (unsigned b = 0; b < busCount_; ++b) {
            active_.push_back(NewBoolVariable());
            // The first callback serves the processing side, the second the UI side. The names
            // count from zero, unlike the "Band 1" onwards of the value names above.
            AddBoolParamFn(
                index++, String("Band %1 Active").Arg(b), true, active_[b],
                [this, b](bool value) { OnBandActiveProcessing(b, value); },
                [this, b](bool value) { OnBandActiveChanged(b, value); });
        }
    }
    FinishParamRegistration();
    if (!bandActiveMode_) {
        // The links pass changes on; the start must agree as well, or the crossover would split
        // into more bands than are summed.
        for (unsigned side : {kDSPSide, kUISide}) {
            bandChain_->SetEnumParamValue(side, bandChain_->GetParamIndex(chainBandCount), *numBands_);
            crossover_->SetEnumParamValue(side, crossoverBandCountIndex_, *numBands_);
        }
    }

    maxFrames_ = std::max(1u, GetMaxBlockSize());
    bandChannels_.assign(busCount_, nullptr);
}

CrossoverElementWrapper::~CrossoverElementWrapper() = default;

String CrossoverElementWrapper::GetNumBandsParamName()
{
    // Empty with band switches, since no such parameter is registered then.
    return bandActiveMode_ ? String() : String("Num Bands");
}

String CrossoverElementWrapper::GetCrossoverParamName(unsigned index)
{
    // Has to build the same name that the constructor gave the forwarded parameter.
    return String("Crossover %1").Arg(crossover_->GetCrossoverParamName(index));
}

unsigned CrossoverElementWrapper::ActiveBandCount(unsigned side) const
{
    // The processing side reads the bound variables directly, while the UI side looks its own copy
    // up by parameter name.
    if (!bandActiveMode_) {
        if (side == kDSPSide)
            return *numBands_;
        return GetEnumValue(side, "Num Bands");
    }
    unsigned count = 0;
    for (unsigned b = 0; b < active_.size(); ++b) {
        const bool on = side == kDSPSide ? *active_[b] : GetBoolValue(side, String("Band %1 Active").Arg(b));
        count += on ? 1 : 0;
    }
    return count;
}

// Maps a crossover output slot to the band it feeds. With bands 0 and 2 on and band 1 off, slot 0
// gives band 0 and slot 1 gives band 2.
unsigned CrossoverElementWrapper::BandForSlot(unsigned slot) const
{
    if (!bandActiveMode_)
        return slot;
    unsigned seen = 0;
    for (unsigned b = 0; b < active_.size(); ++b) {
        // The short circuit matters: seen advances only on active bands.
        if (*active_[b] && seen++ == slot)
            return b;
    }
    // Fewer active bands than the slot asks for: the result is one past the last band.
    return static_cast<unsigned>(active_.size());
}

void CrossoverElementWrapper::OnBandActiveChanged(unsigned band, bool value)
{
    // The UI copy of this band already holds the value.
    crossover_->SetEnumParamValue(kUISide, crossoverBandCountIndex_, ActiveBandCount(kUISide));
    const unsigned index = firstActiveIndex_ + band;
    AddPendingUpdate(index);
    // The UI side is up to date by now; the command carries the band and its value to the chain.
    PostCommand(new SetBandActiveCommand(this, index, value, bandChain_, band, value));
}

void CrossoverElementWrapper::OnBandActiveProcessing(unsigned band, bool value)
{
    if (bandChain_->GetBandMode() == 1)
        bandChain_->SetBandActive(band, value);
    // Counted from the active_ variables, so this band's variable must already hold the new value.
    crossover_->SetEnumParamValue(kDSPSide, crossoverBandCountIndex_, ActiveBandCount(kDSPSide));
    GetHost()->RequestDeferredRefresh();
}

unsigned CrossoverElementWrapper::DoGetLatency(int side)
{
    // The bands run after the split, so the two latencies add up.
    return crossover_->GetLatency(side) + bandChain_->GetLatency(side);
}

unsigned CrossoverElementWrapper::DoGetMaxLatency()
{
    return crossover_->GetMaxLatency() + bandChain_->GetMaxLatency();
}

void CrossoverElementWrapper::OnReset()
{
    bandChain_->ForceReset();
    crossover_->ForceReset();
}

void CrossoverElementWrapper::ProcessInPlace(unsigned frames, float* const* channels)
{
    const unsigned channelCount = GetNumChannels();
    // The framework hands over at most the host's largest block, which the bands hold.
    frames = std::min(frames, maxFrames_);
    ProcessChild(*crossover_, frames, channels);
    // Each band is processed where the crossover put it, which it writes anew every block, and
    // the processed bands are summed into the output in one pass.
    const unsigned count = std::min(ActiveBandCount(kDSPSide), static_cast<unsigned>(bandChannels_.size()));
    // The count above is capped at the size of bandChannels_, which keeps this write inside it.
    for (unsigned slot = 0; slot < count; ++slot) {
        float* const* band = bandBufferGetter_(*crossover_, slot);
        bandChannels_[slot] = band;
        const unsigned target = BandForSlot(slot);
        // The hook gets the band split but not yet processed, under its band number and not its
        // slot.
        if (bandHook_)
            bandHook_(target, frames, band);
        bandChain_->ProcessBand(target, frames, band);
    }
    // Summing waits until the last band is done, because it reads all the processed buffers
    // together.
    for (unsigned c = 0; c < channelCount; ++c)
        SumBands(frames, c, count, channels[c]);
}

void CrossoverElementWrapper::SumBands(unsigned frames, unsigned channel, unsigned count, float* __restrict out) const
{
    // The output buffer also carried the input, so with no band on it must be cleared or old
    // samples would be heard.
    if (count == 0) {
        std::fill_n(out, frames, 0.0f);
        return;
    }
    // Added band after band from the first, as into a zeroed output; up to four bands in one
    // pass. The whole groups of eight are loops the compiler vectorises.
    const unsigned whole = frames & ~7u;
    // __restrict promises that out overlaps none of the band buffers; a crossover that returned
    // the output's own channels as a band would break this.
    const float* __restrict a = bandChannels_[0][channel];
    const float* __restrict b = count > 1 ? bandChannels_[1][channel] : nullptr;
    const float* __restrict d = count > 2 ? bandChannels_[2][channel] : nullptr;
    const float* __restrict e = count > 3 ? bandChannels_[3][channel] : nullptr;
    switch (std::min(count, 4u)) {
    case 1:
        std::copy_n(a, frames, out);
        break;
    case 2:
        for (unsigned i = 0; i < whole; ++i)
            out[i] = a[i] + b[i];
        for (unsigned i = whole; i < frames; ++i)
            out[i] = a[i] + b[i];
        break;
    case 3:
        // The brackets keep the order of adding one band at a time, and with it the same float
        // rounding.
        for (unsigned i = 0; i < whole; ++i)
            out[i] = (a[i] + b[i]) + d[i];
        for (unsigned i = whole; i < frames; ++i)
            out[i] = (a[i] + b[i]) + d[i];
        break;
    default:
        for (unsigned i = 0; i < whole; ++i)
            out[i] = ((a[i] + b[i]) + d[i]) + e[i];
        for (unsigned i = whole; i < frames; ++i)
            out[i] = ((a[i] + b[i]) + d[i]) + e[i];
        break;
    }
    // The default case has summed slots 0 to 3; with six bands this adds slots 4 and 5.
    for (unsigned slot = 4; slot < count; ++slot) {
        const float* __restrict in = bandChannels_[slot][channel];
        for (unsigned i = 0; i < whole; ++i)
            out[i] += in[i];
        for (unsigned i = whole; i < frames; ++i)
            out[i] += in[i];
    }
}

}  // namespace DSP
