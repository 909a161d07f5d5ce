/*
 * Sends each band of a split signal through its sub-element, a delay or a mute. ProcessBand notes
 * the band in currentBand_ and enters the base class's block processing, which works on that band
 * in ProcessInPlace: solo is tested first, then bypass, then the sub-element runs. The switches
 * are variables that the constructor registers as parameters and the processing code reads through
 * pointers. The delay lines, one per band and channel, advance only while their band is bypassed.
 */
#include "dsp/crossover/MultibandElementWrapper.h"

#include <algorithm>

namespace DSP {

// Restarts the line as silence; a length of 0 leaves it not set up, and Process then passes
// samples through.
void MultibandElementWrapper::BandDelay::Resize(unsigned newLength)
{
    // Within the reserved capacity: no allocation.
    buffer.assign(newLength, 0.0f);
    length = newLength;
    position = 0;
    setUp = newLength > 0;
}

void MultibandElementWrapper::BandDelay::Clear()
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    position = 0;
}

void MultibandElementWrapper::BandDelay::Process(unsigned frames, float* samples)
{
    if (!setUp)
        return;
    float* line = buffer.data();
    for (unsigned i = 0; i < frames; ++i) {
        // The sample swapped out was stored exactly length samples earlier: with length 3, the
        // input 1, 2, 3, 4, 5 comes out as 0, 0, 0, 1, 2.
        std::swap(samples[i], line[position]);
        if (++position == length)
            position = 0;
    }
}

MultibandElementWrapper::MultibandElementWrapper(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                                                 const Factory& factory, const Config& settings)
    : ElementDispatcher(host, name, sampleRate, config), bandCount_(settings.bandCount), bandMode_(settings.bandMode)
{
    if (!factory)
        throw std::bad_function_call();
    const unsigned bands = bandCount_;
    // Indices follow the order of registration: global bypass, the band count in mode 0, the
    // sub-element parameters, the bypasses, then the solos. Moving a block shifts the index of
    // everything after it.
    unsigned index = 0;
    AddBoolParam(index++, "Global Bypass", settings.globalBypassDefault, &globalBypass_);
    if (bandMode_ == 0) {
        numBands_ = NewUnsignedVariable();
        AddEnumParam(index++, "Num Bands", value_range<unsigned>(0, bands), bands, nullptr, numBands_);
    } else if (bandMode_ == 1) {
        for (unsigned b = 0; b < bands; ++b)
            active_.push_back(std::make_unique<bool>(true));
    }

    // Band 0's element is built first; if it reports several bands itself, the loop ends and it
    // serves them all.
    for (unsigned b = 0; b < bands && (b == 0 || !shared_); ++b) {
        std::shared_ptr<ElementDispatcher> sub = factory(host, name + String(" Band %1").Arg(b), sampleRate, config);
        shared_ = sub->GetBandCount() > 1;
        subElements_.push_back(sub);
        AddChild(sub.get());
        // Separate elements repeat the same parameter names, so the band number tells them apart;
        // a shared element needs no prefix.
        const String prefix = shared_ ? String() : String("Band %1 ").Arg(b);
        for (unsigned j = 0; j < sub->GetNumParams(); ++j) {
            const String childName = sub->GetParamName(j);
            if (!childName.IsEmpty())
                AddForwardedParam(index++, prefix + childName, sub.get(), childName);
        }
    }

    for (unsigned b = 0; b < bands; ++b) {
        bypass_.push_back(NewBoolVariable());
        AddBoolParamWithHandler(index++, String("Band %1 Bypass").Arg(b), settings.bypassDefault, bypass_[b],
                                [this, b](bool value) { OnBandBypassChanged(b, value); });
    }
    for (unsigned b = 0; b < bands; ++b) {
        solo_.push_back(NewBoolVariable());
        AddBoolParam(index++, String("Band %1 Solo").Arg(b), settings.soloDefault, solo_[b]);
    }

    const unsigned channels = GetNumChannels();
    delays_.resize(static_cast<size_t>(bands) * channels);
    for (unsigned b = 0; b < bands && !subElements_.empty(); ++b) {
        ElementDispatcher& sub = *subElements_[shared_ ? 0 : std::min<size_t>(b, subElements_.size() - 1)];
        // Reserved here because ProcessInPlace may resize the line later, on the processing
        // thread.
        const unsigned reserve = sub.GetMaxLatency();
        const unsigned latency = sub.GetLatency(0);
        for (unsigned c = 0; c < channels; ++c) {
            BandDelay& delay = Delay(b, c);
            delay.buffer.reserve(std::max(reserve, latency));
            if (latency > 0)
                delay.Resize(latency);
        }
    }
    FinishParamRegistration();
}

MultibandElementWrapper::~MultibandElementWrapper() = default;

void MultibandElementWrapper::SetBandActive(unsigned band, bool active)
{
    if (band < active_.size())
        *active_[band] = active;
}

bool MultibandElementWrapper::IsBandActive(unsigned band) const
{
    return band < active_.size() && *active_[band];
}

unsigned MultibandElementWrapper::GetBandDelayLength(unsigned band, unsigned channel) const
{
    const BandDelay& delay = delays_.at(band * GetNumChannels() + channel);
    return delay.setUp ? delay.length : 0;
}

unsigned MultibandElementWrapper::DoGetLatency(int mode)
{
    unsigned latency = 0;
    // The slowest sub-element decides, since the bypassed bands have to line up with it.
    for (const auto& sub : subElements_)
        latency = std::max(latency, sub->GetLatency(mode));
    return latency;
}

unsigned MultibandElementWrapper::DoGetMaxLatency()
{
    unsigned latency = 0;
    for (const auto& sub : subElements_)
        latency = std::max(latency, sub->GetMaxLatency());
    return latency;
}

void MultibandElementWrapper::OnReset()
{
    for (const auto& sub : subElements_)
        sub->ForceReset();
}

void MultibandElementWrapper::OnBandBypassChanged(unsigned band, bool value)
{
    // Only switching the bypass on clears the lines. They stood still while the band was
    // processed, so they would otherwise replay audio from the previous bypass.
    if (!value || band >= bandCount_)
        return;
    for (unsigned c = 0; c < GetNumChannels(); ++c) {
        BandDelay& delay = Delay(band, c);
        if (delay.setUp)
            delay.Clear();
    }
}

bool MultibandElementWrapper::SoloMutes(unsigned band) const
{
    if (*solo_[band])
        return false;
    // Only a solo on an audible band mutes the others: in mode 0 with a band count of 3, a solo on
    // band 1 mutes bands 0 and 2, but a solo on band 4 mutes nothing.
    for (unsigned i = 0; i < bandCount_; ++i) {
        if (!*solo_[i])
            continue;
        if ((bandMode_ == 0 && i < *numBands_) || (bandMode_ == 1 && *active_[i]))
            return true;
    }
    return false;
}

void MultibandElementWrapper::ProcessBand(unsigned band, unsigned frames, float* const* channels)
{
    currentBand_ = band;
    ProcessInParentsBlock(frames, channels);
    // Back to 0, so that a block arriving without ProcessBand counts as band 0.
    currentBand_ = 0;
}

void MultibandElementWrapper::ProcessInPlace(unsigned frames, float* const* channels)
{
    const unsigned band = currentBand_;
    if ((!shared_ && band >= subElements_.size()) || band >= bandCount_)
        return;
    // Solo wins over bypass: a muted band returns here before its delay line or sub-element sees
    // the block.
    if (SoloMutes(band)) {
        for (unsigned c = 0; c < GetNumChannels() && frames > 0; ++c)
            std::fill_n(channels[c], frames, 0.0f);
        return;
    }
    if (*bypass_[band]) {
        const unsigned latency = GetLatency(0);
        for (unsigned c = 0; c < GetNumChannels(); ++c) {
            BandDelay& delay = Delay(band, c);
            // The latency can change between blocks, so the length is compared each time; a line
            // that already fits keeps its contents, and a resized one starts silent.
            if ((delay.setUp ? delay.length : 0) != latency) {
                if (latency > 0)
                    delay.Resize(latency);
                else
                    delay.setUp = false;
            }
            delay.Process(frames, channels[c]);
        }
        return;
    }
    if (shared_)
        subElements_[0]->ProcessBand(band, frames, channels);
    else
        ProcessChild(*subElements_[band], frames, channels);
}

}  // namespace DSP
