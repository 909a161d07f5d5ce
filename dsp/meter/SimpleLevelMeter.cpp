#include "dsp/meter/SimpleLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace DSP {

namespace {

const char* const kDetectionModeNames[] = {"Peak Detection", "RMS Detection"};

}  // namespace

SimpleLevelMeter::SimpleLevelMeter(ElementHost* host, float sampleRate, ChannelConfig config, String name)
    : ElementDispatcher(host, std::move(name), sampleRate, config, ElementImpl::Settings{}),
      levels_(GetNumChannels(), 0.0f), work_(GetNumChannels(), host->GetMaxBlockSize())
{
    AddBoolParam(kBypassParam, "Bypass", false, &bypass_, &SimpleLevelMeter::OnBypassChanged);
    AddEnumParam(1, "Detection Mode", value_range<unsigned>(0, 1), kPeakDetection, kDetectionModeNames,
                 &detectionMode_);
    AddFloatParam(2, "RMS Time MS", value_range<float>(10.0f, 2000.0f), 25.0f, &rmsTimeMs_,
                  &SimpleLevelMeter::OnRMSTimeChanged);
    FinishParamRegistration();
    delays_.reserve(GetNumChannels());
    for (unsigned c = 0; c < GetNumChannels(); ++c)
        delays_.emplace_back(sampleRate, 0.0f);
}

SimpleLevelMeter::~SimpleLevelMeter() = default;

void SimpleLevelMeter::SetMaxDelaySamples(unsigned samples)
{
    const float rate = GetSampleRate();
    const float milliseconds = rate > 0.0f ? static_cast<float>(samples) / rate * 1000.0f : 0.0f;
    for (DelayLine& delay : delays_)
        delay = DelayLine(rate, milliseconds);
}

bool SimpleLevelMeter::GetLevels(float* out)
{
    if (!newLevels_)
        return false;
    static const float kSqrt2 = std::sqrt(2.0f);
    for (size_t i = 0; i < levels_.size(); ++i) {
        if (detectionMode_ == kRMSDetection) {
            const float value = levels_[i] * kSqrt2;
            out[i] = std::isfinite(value) ? value : 0.0f;
        } else {
            out[i] = levels_[i];
        }
    }
    newLevels_ = false;
    return true;
}

void SimpleLevelMeter::OnReset()
{
    std::fill(levels_.begin(), levels_.end(), 0.0f);
    for (DelayLine& delay : delays_)
        delay.Clear();
}

void SimpleLevelMeter::ProcessInPlace(unsigned, float* const*)
{
    // Measuring is for the subscribers of the meter's results; with none the block leaves
    // everything as it was, the delays included. Result delivery is not wired up yet, so no
    // meter has a subscriber.
}

void SimpleLevelMeter::OnBypassChanged(bool value)
{
    if (value)
        OnReset();
}

void SimpleLevelMeter::OnRMSTimeChanged(float value)
{
    const double seconds = value * 0.001;
    const float product = static_cast<float>(seconds) * GetSampleRate();
    coefficient_ = seconds > 0.0 ? static_cast<float>(1.0 - std::exp(-1.0 / product)) : 1.0f;
}

}  // namespace DSP
