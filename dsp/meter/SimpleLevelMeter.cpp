/*
 * Measures a peak or smoothed RMS level per channel on a delayed copy of the block and posts it to
 * subscribers. ProcessInPlace prepares the samples in work_, updates levels_, then calls
 * PostLevels, which reads them back through GetLevels into readout_. newLevels_ links the two: a
 * measured block sets it and a read clears it.
 */
#include "dsp/meter/SimpleLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dsp/meter/FiniteSamples.h"
#include "platform/vmath/Stats.h"
#include "platform/vmath/VMath.h"

namespace DSP {

namespace {

const char* const kDetectionModeNames[] = {"Peak Detection", "RMS Detection"};

}  // namespace

SimpleLevelMeter::SimpleLevelMeter(ElementHost* host, float sampleRate, ChannelConfig config, String name)
    : ElementDispatcher(host, std::move(name), sampleRate, config, ElementImpl::Settings{}),
      levels_(GetNumChannels(), 0.0f), work_(GetNumChannels(), host->GetMaxBlockSize()),
      readout_(GetNumChannels(), 0.0f)
{
    delegate_ = std::make_shared<ResultDelegate>(this, GetName() + "Results",
                                                 [](MeterResults::SimpleStereoLevelResult* result) {
                                                     result->left = 0.0f;
                                                     result->right = 0.0f;
                                                 });
    AddBoolParam(kBypassParam, "Bypass", false, &bypass_, &SimpleLevelMeter::OnBypassChanged);
    AddEnumParam(1, "Detection Mode", value_range<unsigned>(0, 1), kPeakDetection, kDetectionModeNames,
                 &detectionMode_);
    AddFloatParam(2, "RMS Time MS", value_range<float>(10.0f, 2000.0f), 25.0f, &rmsTimeMs_,
                  &SimpleLevelMeter::OnRMSTimeChanged);
    FinishParamRegistration();
    // Registration runs no change callback: the coefficient starts from the default time.
    OnRMSTimeChanged(rmsTimeMs_);
    delays_.reserve(GetNumChannels());
    for (unsigned c = 0; c < GetNumChannels(); ++c)
        delays_.emplace_back(sampleRate, 0.0f);
}

SimpleLevelMeter::~SimpleLevelMeter() = default;

void SimpleLevelMeter::SetMaxDelaySamples(unsigned samples)
{
    const float rate = GetSampleRate();
    // DelayLine takes its size in milliseconds: 480 samples at 48,000 Hz become 10 ms. Every line
    // is replaced, so its length setting and stored samples are lost.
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
            // The factor goes on the value handed out, not into levels_: scaled there, it would
            // feed back into the next block's smoothing.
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

void SimpleLevelMeter::ProcessInPlace(unsigned frames, float* const* channels)
{
    // Measuring is for the subscribers of the meter's results; with none the block leaves
    // everything as it was, the delays included.
    if (!delegate_->HasSubscribers())
        return;
    // Set before PostLevels runs: its GetLevels call would otherwise return at once and leave the
    // previous block's numbers in readout_.
    newLevels_ = true;
    if (bypass_) {
        // Bypassed blocks still post, so subscribers see the level go to zero rather than stay at
        // its last value.
        std::fill(levels_.begin(), levels_.end(), 0.0f);
        PostLevels();
        return;
    }
    // Frames beyond the capacity of work_ are left out of the measurement.
    const unsigned n = std::min(frames, work_.GetCapacity());
    float* const* work = work_.GetChannelPointers();
    const int length = static_cast<int>(n);
    for (size_t c = 0; c < levels_.size(); ++c) {
        if (n > 0) {
            VMath::Copy32f(channels[c], work[c], length);
            // A NaN or infinite sample counts as silence: in the smoothed RMS level it would stay
            // until a reset, and in the delay for the delay's length.
            if (!Meter::AllFinite(work[c], n))
                Meter::CopyFinite(work[c], work[c], n);
            delays_[c].Process(n, work[c]);
        }
    }
    if (detectionMode_ == kRMSDetection) {
        const double seconds = rmsTimeMs_ * 0.001;
        // One smoothing step per block, sized by its length: 512 frames at 48,000 Hz are 93.75
        // blocks a second, which with 25 ms gives g = 1 - exp(-1 / 2.344), about 0.35. A zero time
        // gives 1, so the level jumps straight to x.
        const float blocksPerSecond = GetSampleRate() / static_cast<float>(n);
        const double g = seconds > 0.0
                             ? 1.0 - std::exp(-1.0 / static_cast<float>(blocksPerSecond * static_cast<float>(seconds)))
                             : 1.0;
        for (size_t c = 0; c < levels_.size(); ++c) {
            // The block's root mean square: the reading must not depend on the block length.
            float norm = 0.0f;
            const float x = VMath::NormL2(work[c], length, &norm) == VMath::Status::kNoError
                                ? static_cast<float>(norm / std::sqrt(static_cast<double>(n)))
                                : 0.0f;
            levels_[c] = static_cast<float>(levels_[c] + (x - levels_[c]) * g);
        }
    } else if (detectionMode_ == kPeakDetection) {
        for (size_t c = 0; c < levels_.size(); ++c) {
            float minimum = 0.0f;
            float maximum = 0.0f;
            // The sample of largest magnitude may be negative: extremes of -0.9 and 0.4 read 0.9.
            // Peaks are not smoothed; each block replaces the last.
            levels_[c] = VMath::MinMax32f(work[c], length, &minimum, &maximum) == VMath::Status::kNoError
                             ? std::max(std::fabs(minimum), std::fabs(maximum))
                             : 0.0f;
        }
    } else {
        return;
    }
    PostLevels();
}

void SimpleLevelMeter::PostLevels()
{
    MeterResults::SimpleStereoLevelResult* const result = delegate_->AcquireResult();
    // Without a result the levels stay unread and newLevels_ stays set.
    if (result == nullptr)
        return;
    GetLevels(readout_.data());
    if (!readout_.empty())
        result->left = readout_[0];
    if (readout_.size() > 1)
        result->right = readout_[1];
    delegate_->SubmitResult(result);
}

void SimpleLevelMeter::OnBypassChanged(bool value)
{
    // Cleared on the way in, so that after bypass the RMS starts from zero and the delays hold no
    // old audio.
    if (value)
        OnReset();
}

void SimpleLevelMeter::OnRMSTimeChanged(float value)
{
    const double seconds = value * 0.001;
    const float product = static_cast<float>(seconds) * GetSampleRate();
    // A step per sample: 25 ms at 48,000 Hz give a product of 1200 and a coefficient of about
    // 0.00083. GetCoefficient reports it; ProcessInPlace works out its own step per block.
    coefficient_ = seconds > 0.0 ? static_cast<float>(1.0 - std::exp(-1.0 / product)) : 1.0f;
}

}  // namespace DSP
